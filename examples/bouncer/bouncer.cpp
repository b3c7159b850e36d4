// Sprite bouncer: the classic many-sprites demo. Balls fly about the window
// and bounce off its edges; Up and Down add and remove fifty, and the frame
// rate is shown on the screen and in the window's title.
//
// What it shows: loading a picture into a sprite slot, drawing it many times
// a frame, reading keys, random numbers, the frame clock, text and the
// caption. The runtime holds the frame rate at 60 frames a second, so the
// balls move a fixed distance each frame.
#include <quorbix/quorbix.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int kBallSlot = 1;       // sprite slots are numbered; we pick one
constexpr int kScreenWidth = 640;  // the window is 640 x 480 by default
constexpr int kScreenHeight = 480;
constexpr int kKeyUp = 200;        // keys go by their DIK numbers
constexpr int kKeyDown = 208;

struct Ball {
  double x, y;    // top-left corner, in pixels
  double dx, dy;  // pixels a frame
};

// A ball somewhere on the screen, flying in a random direction.
Ball NewBall(int size) {
  Ball b;
  b.x = qbx::Random(kScreenWidth - size);
  b.y = qbx::Random(kScreenHeight - size);
  b.dx = (qbx::Random(400) - 200) / 50.0;  // -4 .. 4
  b.dy = (qbx::Random(400) - 200) / 50.0;
  return b;
}

// Moves a ball one frame; at an edge it is put back inside and heads away.
void Move(Ball& b, int size) {
  b.x += b.dx;
  b.y += b.dy;
  const double right = kScreenWidth - size, bottom = kScreenHeight - size;
  if (b.x < 0) { b.x = 0; b.dx = std::abs(b.dx); }
  if (b.x > right) { b.x = right; b.dx = -std::abs(b.dx); }
  if (b.y < 0) { b.y = 0; b.dy = std::abs(b.dy); }
  if (b.y > bottom) { b.y = bottom; b.dy = -std::abs(b.dy); }
}

}  // namespace

void AppMain() {
  qbx::SetCaption("Sprite bouncer");
  qbx::ClearScreen(0x301808);  // every frame starts dark blue

  qbx::LoadSprite("ball.png", kBallSlot);
  int size = 0, height = 0;
  qbx::GetSpriteSize(kBallSlot, &size, &height);
  if (size == 0) {
    // A load that fails leaves the slot empty; say so instead of drawing
    // nothing. Escape still ends the program.
    for (;;) {
      qbx::PrintText("ball.png could not be loaded", 20, 20, 0);
      qbx::ShowScreen();
    }
  }

  std::vector<Ball> balls;
  for (int i = 0; i < 200; ++i) balls.push_back(NewBall(size));

  bool up_was_down = false, down_was_down = false;
  int frames = 0, fps = 0;
  double second_start = qbx::TimerMs();

  for (;;) {
    // Keys: act once when a key goes down, not on every frame it is held.
    const bool up = qbx::KeyState(kKeyUp), down = qbx::KeyState(kKeyDown);
    if (up && !up_was_down) {
      for (int i = 0; i < 50; ++i) balls.push_back(NewBall(size));
    }
    if (down && !down_was_down) balls.resize(balls.size() > 50 ? balls.size() - 50 : 0);
    up_was_down = up;
    down_was_down = down;

    for (Ball& b : balls) {
      Move(b, size);
      qbx::DrawSprite(kBallSlot, static_cast<int>(b.x), static_cast<int>(b.y));
    }

    // The frame rate: frames counted over each second.
    ++frames;
    const double now = qbx::TimerMs();
    if (now - second_start >= 1000) {
      fps = static_cast<int>(frames * 1000 / (now - second_start) + 0.5);
      frames = 0;
      second_start = now;
      const std::string caption = "Sprite bouncer: " + std::to_string(balls.size()) + " sprites, " +
                                  std::to_string(fps) + " fps";
      qbx::SetCaption(caption.c_str());
    }

    const std::string line = "FPS " + std::to_string(fps) + "   Sprites " + std::to_string(balls.size()) +
                             "   Up/Down: more/fewer   Esc: quit";
    qbx::DrawRect(0, 0, kScreenWidth, 14, 0);  // a black bar keeps the text readable
    qbx::PrintText(line.c_str(), 4, 3, 0);
    qbx::ShowScreen();
  }
}
