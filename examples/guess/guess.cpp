// Guess the number: a game played by typing. It asks for your name, thinks
// of a number from 1 to 100 and tells you after each guess whether it is
// too high or too low. Every try stays on the screen as a coloured square:
// red too high, blue too low, green right, grey not a number from 1 to 100.
//
// What it shows: the text prompt. InputPrompt and InputInt are modal: they
// run frames of their own until Enter, over a still picture of what the
// program drew before calling them, so a program draws its screen first and
// then asks. Escape ends the program, in a prompt too.
#include <quorbix/quorbix.h>

#include <string>
#include <vector>

namespace {

// Colours are red + green * 256 + blue * 65536.
constexpr int kBackground = 0x301c10;
constexpr int kTooHigh = 0x2020d0;
constexpr int kTooLow = 0xd06020;
constexpr int kRight = 0x20b020;
constexpr int kNotANumber = 0x808080;
constexpr int kKeyEnter = 28;  // DIK number of the Enter key

struct Try {
  int number;
  int colour;
};

void Text(const std::string& text, int x, int y) { qbx::PrintText(text.c_str(), x, y, 1); }

// The screen behind the prompt: the title, every try as a numbered square
// (sixteen to a row) and a line of news.
void DrawBoard(const std::string& name, const std::vector<Try>& tries, const std::string& news) {
  Text("Guess the number, " + name + "!", 40, 40);
  for (size_t i = 0; i < tries.size(); ++i) {
    const int x = 40 + static_cast<int>(i % 16) * 36, y = 80 + static_cast<int>(i / 16) * 32;
    qbx::DrawRect(x, y, 32, 24, tries[i].colour);
    Text(tries[i].colour == kNotANumber ? "?" : std::to_string(tries[i].number), x + 4, y + 8);
  }
  Text(news, 40, 260);
}

}  // namespace

void AppMain() {
  qbx::SetCaption("Guess the number");
  qbx::ClearScreen(kBackground);

  // A text prompt edits a StrValue in place; it starts empty here.
  Text("What is your name?", 40, 40);
  qbx::StrValue typed;
  qbx::InputPrompt(typed, 40, 60, 1);
  std::string name = typed.IsEmpty() ? "stranger" : typed.Text();
  if (name.size() > 24) name.resize(24);

  for (;;) {  // one round per secret number
    const int secret = qbx::Random(99) + 1;  // Random(n) gives 0 .. n
    std::vector<Try> tries;
    std::string news = "I am thinking of a number from 1 to 100.";
    int counted = 0;

    for (;;) {
      DrawBoard(name, tries, news);
      Text("Your guess:", 40, 300);
      int32_t guess = 0;
      qbx::InputInt(guess, 140, 300, 1);  // 0 when the line is not a number

      if (guess < 1 || guess > 100) {
        tries.push_back({guess, kNotANumber});
        news = "Type a whole number from 1 to 100.";
        continue;
      }
      ++counted;
      if (guess == secret) {
        tries.push_back({guess, kRight});
        break;
      }
      tries.push_back({guess, guess > secret ? kTooHigh : kTooLow});
      news = std::to_string(guess) + (guess > secret ? " is too high." : " is too low.");
    }

    // The last screen of the round stays until Enter goes down anew (the
    // Enter of the last answer may still be held). Each frame starts
    // cleared, so it is drawn every frame.
    const std::string won = "Right, it is " + std::to_string(secret) + "! You needed " +
                            std::to_string(counted) + (counted == 1 ? " try." : " tries.");
    bool enter_was_down = true;
    for (;;) {
      DrawBoard(name, tries, won);
      Text("Enter plays again, Escape quits.", 40, 300);
      qbx::ShowScreen();
      const bool enter = qbx::KeyState(kKeyEnter);
      if (enter && !enter_was_down) break;
      enter_was_down = enter;
    }
    // Keys also queue the characters they type, for the next prompt to
    // take; that Enter is not an answer, so the queue is emptied.
    while (!qbx::InKey().empty()) {
    }
  }
}
