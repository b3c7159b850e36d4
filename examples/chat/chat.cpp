// Chat: two (or more) players talk through the runtime's message session.
// Start it twice. The first start hosts a chat on this machine; the next
// finds the port taken and joins it. Type a line and press Enter to send
// it; Escape leaves.
//
//   chat [--name NAME] [--port N] [--host | --join ADDRESS]
//
// --port picks another port than 27910, --join joins a chat hosted on
// another machine, --host only hosts (no joining when the port is taken).
// Without --name the chat asks for a name first.
//
// What it shows: the message session (NetHostSession, NetJoinSession,
// NetCreatePlayer, NetSendMessage, NetGetMessage), typing a line from the
// keys' characters (InKey) while the screen keeps moving, and a program
// that holds its quit requests to say goodbye before it ends.
//
// The session carries plain texts and does not say who sent one, so the
// chat puts what it needs into the text: the first letter tells what the
// message is, the sender's name follows.
//   "J" name            a player joined
//   "H" name            the answer to a join: a player who was already here
//   "L" name            a player left
//   "M" name "\n" line  a line someone typed
#include <quorbix/quorbix.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

namespace {

// ---- the command line ---------------------------------------------------------

enum class Mode { kHostOrJoin, kHostOnly, kJoin };

struct Options {
  std::string name;
  Mode mode = Mode::kHostOrJoin;
  std::string address = "127.0.0.1";
  int port = 27910;
  std::string problem;  // why the command line cannot be used, or empty
};

Options g_options;  // read by main, before the runtime starts

Options ReadOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    const bool has_value = i + 1 < argc;
    if (word == "--host") {
      o.mode = Mode::kHostOnly;
    } else if ((word == "--name" || word == "--join" || word == "--port") && !has_value) {
      o.problem = word + " needs a value";
    } else if (word == "--name") {
      o.name = argv[++i];
    } else if (word == "--join") {
      o.mode = Mode::kJoin;
      o.address = argv[++i];
    } else if (word == "--port") {
      const std::string port = argv[++i];
      const bool digits = !port.empty() && port.size() <= 5 &&
                          std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; });
      o.port = digits ? std::stoi(port) : 0;
      if (o.port < 1 || o.port > 65535) o.problem = "the port must be a number from 1 to 65535, not \"" + port + "\"";
    } else {
      o.problem = "unknown option \"" + word + "\"";
    }
    if (!o.problem.empty()) break;
  }
  return o;
}

// ---- what the window shows ------------------------------------------------------

// Colours are red + green * 256 + blue * 65536.
constexpr int kBackground = 0x302010;
constexpr int kNoticeMark = 0x30c0e0;  // joins, departures and problems
constexpr int kMineMark = 0x40c040;    // lines this player sent
constexpr int kTheirsMark = 0xe08040;  // lines from the others
constexpr int kTypingBar = 0x503828;

// The conversation fills the window from y 40 down to the typing bar.
constexpr int kTextX = 24, kTextRight = 620;
constexpr int kTop = 40, kBottom = 420, kTypingY = 444;
constexpr size_t kMaxLines = 200;        // older lines are forgotten
constexpr size_t kMaxTyped = 300;        // far below the session's 1024 bytes
constexpr size_t kMaxNameLength = 24;

// The network error of a send without a connection to the host: the host
// has gone.
constexpr int kNotConnected = 10057;

struct Line {
  int mark;  // the colour of the stripe in front of it
  std::string text;
};

std::deque<Line> g_lines;

void Say(int mark, const std::string& text) {
  g_lines.push_back({mark, text});
  if (g_lines.size() > kMaxLines) g_lines.pop_front();
}

int Width(const std::string& text) { return qbx::TextWidth(text.c_str(), 1); }

// A line too wide for the window, cut into rows: at the last blank that
// fits, or anywhere in a word longer than a row.
std::vector<std::string> Wrap(const std::string& text) {
  std::vector<std::string> rows;
  std::string rest = text;
  while (Width(rest) > kTextRight - kTextX) {
    size_t fit = 1;
    while (fit < rest.size() && Width(rest.substr(0, fit + 1)) <= kTextRight - kTextX) ++fit;
    const size_t blank = rest.rfind(' ', fit);
    const size_t cut = blank != std::string::npos && blank > 0 ? blank : fit;
    rows.push_back(rest.substr(0, cut));
    rest = rest.substr(cut + (rest[cut] == ' ' ? 1 : 0));
  }
  rows.push_back(rest);
  return rows;
}

// The newest lines at the bottom, as many as fit above the typing bar.
void DrawConversation() {
  int32_t font_width = 0, font_height = 0;
  qbx::GetFontSize(&font_width, &font_height);
  const int row_height = font_height + 4;
  int y = kBottom;
  for (auto line = g_lines.rbegin(); line != g_lines.rend(); ++line) {
    const std::vector<std::string> rows = Wrap(line->text);
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
      if (y - row_height < kTop) return;
      y -= row_height;
      qbx::DrawRect(12, y, 4, font_height, line->mark);
      qbx::PrintText(row->c_str(), kTextX, y, 1);
    }
  }
}

// What is being typed, with a blinking cursor (a long line shows its end),
// or how to use the chat while nothing is.
void DrawTyping(const std::string& typed) {
  qbx::DrawRect(0, kTypingY - 8, 640, 480 - (kTypingY - 8), kTypingBar);
  std::string shown = "> " + typed + (static_cast<int>(qbx::TimerMs() / 400) % 2 ? "_" : " ");
  if (typed.empty()) shown += "   Type a line, Enter sends it, Escape leaves.";
  while (Width(shown) > kTextRight - kTextX) shown.erase(2, 1);
  qbx::PrintText(shown.c_str(), kTextX, kTypingY, 1);
}

void DrawHeader(const std::string& where, const std::vector<std::string>& here) {
  std::string names;
  for (const std::string& name : here) names += (names.empty() ? "" : ", ") + name;
  qbx::PrintText(where.c_str(), kTextX, 8, 1);
  qbx::PrintText(("Here: " + names).c_str(), kTextX, 22, 1);
}

// A page with a reason on it, until Escape; for a chat that cannot start.
[[noreturn]] void ShowProblem(const std::string& problem) {
  for (;;) {
    if (qbx::TakeQuitRequest() != qbx::kQuitNone) qbx::EndProgram();
    qbx::PrintText("The chat cannot start:", kTextX, 40, 1);
    const std::vector<std::string> rows = Wrap(problem);
    for (size_t i = 0; i < rows.size(); ++i) qbx::PrintText(rows[i].c_str(), kTextX, 60 + 14 * static_cast<int>(i), 1);
    qbx::PrintText("chat [--name NAME] [--port N] [--host | --join ADDRESS]", kTextX, 120, 1);
    qbx::PrintText("Escape ends.", kTextX, 140, 1);
    qbx::ShowScreen();
  }
}

// ---- names and texts --------------------------------------------------------------

// Texts from the network are whatever another program sent: control
// characters would draw as odd glyphs and could fake a second line.
std::string Printable(std::string text) {
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 32) c = '?';
  }
  return text;
}

std::string CleanName(std::string name) {
  name = Printable(name);
  name.erase(0, name.find_first_not_of(' '));
  name.erase(name.find_last_not_of(' ') + 1);
  if (name.size() > kMaxNameLength) name.resize(kMaxNameLength);
  return name.empty() ? "Guest" : name;
}

std::string AskName() {
  qbx::PrintText("Your name:", kTextX, 40, 1);
  qbx::StrValue typed;
  // The cancelable prompt gives Escape back as 0 instead of waiting on.
  if (!qbx::InputPromptCancelable(typed, kTextX + 80, 40, 1)) qbx::EndProgram();
  return typed.Text();
}

// ---- the session ------------------------------------------------------------------

struct Chat {
  int32_t me = 0;  // our player id in the session
  std::string name;
  bool hosting = false;
  std::vector<std::string> here;  // everyone we know to be in the chat

  // To every other player (receiver 0 means all).
  bool Send(const std::string& text) const { return qbx::NetSendMessage(me, 0, text.c_str()); }

  void Receive(const std::string& text) {
    const char kind = text.empty() ? '?' : text[0];
    const std::string rest = text.empty() ? "" : text.substr(1);
    if (kind == 'J') {
      const std::string who = CleanName(rest);
      here.push_back(who);
      Say(kNoticeMark, who + " joined");
      Send("H" + name);  // so the newcomer learns who is here
    } else if (kind == 'H') {
      const std::string who = CleanName(rest);
      if (std::find(here.begin(), here.end(), who) != here.end()) return;
      here.push_back(who);
      Say(kNoticeMark, who + " is here");
    } else if (kind == 'L') {
      const std::string who = CleanName(rest);
      const auto it = std::find(here.begin(), here.end(), who);
      if (it != here.end()) here.erase(it);
      Say(kNoticeMark, who + " left");
    } else if (kind == 'M' && rest.find('\n') != std::string::npos) {
      const size_t end = rest.find('\n');
      Say(kTheirsMark, CleanName(rest.substr(0, end)) + ": " + Printable(rest.substr(end + 1)));
    } else {
      Say(kNoticeMark, "A message this chat does not know: " + Printable(text));
    }
  }

  void SendLine(const std::string& line) {
    if (Send("M" + name + "\n" + line)) {
      Say(kMineMark, name + ": " + line);
    } else if (qbx::NetError() == kNotConnected) {
      Say(kNoticeMark, "Not sent: the host has ended the chat.");
    } else {
      Say(kNoticeMark, std::string("Not sent: ") + qbx::NetErrorText().Text());
    }
  }

  // Says goodbye and ends the program; the session passes the goodbye on
  // before it closes.
  void Leave() {
    Send("L" + name);
    qbx::EndProgram();  // which also tells the host that our player left
  }
};

// Hosts or joins as the options say; the text for the top line, or an
// empty text with the reason in *problem.
std::string Connect(Chat& chat, std::string* problem) {
  const Options& o = g_options;
  const std::string port = std::to_string(o.port);
  if (o.mode != Mode::kJoin && qbx::NetHostSession(o.port)) {
    chat.hosting = true;
  } else if (o.mode == Mode::kHostOnly) {
    *problem = "port " + port + " cannot be hosted: " + qbx::NetErrorText().Text();
    return {};
  } else if (!qbx::NetJoinSession(o.address.c_str(), o.port)) {
    *problem = "no chat to join at " + o.address + ":" + port + ": " + qbx::NetErrorText().Text();
    return {};
  }
  chat.me = qbx::NetCreatePlayer(chat.name.c_str());
  if (chat.me == 0) {
    *problem = "the host gave no player id";
    return {};
  }
  return chat.hosting ? chat.name + " hosting on port " + port
                      : chat.name + " in the chat at " + o.address + ":" + port;
}

}  // namespace

void AppMain() {
  // A chat in the background still receives (by default a window that
  // loses the focus pauses the program), and Escape comes to the chat as a
  // request, so that it can say goodbye.
  qbx::AutoPause = 0;
  qbx::HoldQuitRequests(1);
  qbx::ClearScreen(kBackground);
  if (!g_options.problem.empty()) ShowProblem(g_options.problem);

  Chat chat;
  chat.name = CleanName(g_options.name.empty() ? AskName() : g_options.name);
  qbx::PrintText("Connecting...", kTextX, kTop, 1);
  qbx::ShowScreen();
  std::string problem;
  const std::string where = Connect(chat, &problem);
  if (where.empty()) ShowProblem(problem);
  qbx::SetCaption(("Chat: " + where).c_str());
  chat.here.push_back(chat.name);
  Say(kNoticeMark, chat.hosting ? "Waiting for others to join on port " + std::to_string(g_options.port)
                                : "You joined the chat");
  chat.Send("J" + chat.name);

  // The keys typed before are the prompt's, not the first line's.
  while (!qbx::InKey().empty()) {
  }
  std::string typed;
  for (;;) {
    if (qbx::TakeQuitRequest() != qbx::kQuitNone) chat.Leave();

    for (std::string text; !(text = qbx::NetGetMessage(chat.me).Text()).empty();) chat.Receive(text);

    // Every character typed since the last frame: Enter sends the line,
    // Backspace takes one back.
    for (std::string key; !(key = qbx::InKey()).empty();) {
      const unsigned char c = static_cast<unsigned char>(key[0]);
      if (c == 13 || c == 10) {
        if (!typed.empty()) chat.SendLine(typed);
        typed.clear();
      } else if (c == 8) {
        if (!typed.empty()) typed.pop_back();
      } else if (c >= 32 && typed.size() < kMaxTyped) {
        typed += static_cast<char>(c);
      }
    }

    DrawHeader(where, chat.here);
    DrawConversation();
    DrawTyping(typed);
    qbx::ShowScreen();
  }
}

// The runtime's own main (Quorbix::Main) takes no options; this program
// writes main itself to read its command line before the runtime starts.
int main(int argc, char** argv) {
  g_options = ReadOptions(argc, argv);
  qbx::RunApplication(argc, argv, AppMain, [] {
    qbx::Settings().hide_mouse = 0;
    qbx::ProjectName() = "Chat";
  });
}
