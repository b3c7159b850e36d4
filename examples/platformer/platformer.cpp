// Platformer: a side-view game on a level made with the Zandrel editor. The
// level's tiles are drawn with the editor's own pictures; the player runs
// and jumps with the arrow keys and Space, or with a joystick, and is
// stopped by the solid tiles. The object named "start" is where the player
// begins, the one named "goal" where the level is won.
//
//   platformer            plays level.mil
//   platformer my.mil     plays another level (a path from the program's folder)
//
// A level file beside the program takes precedence over the one packed
// inside it, so a level saved by the editor can be tried at once.
//
// What it shows: reading a level with file channels (level.cpp), collisions
// against a tile grid (player.cpp), a camera that follows the player,
// keyboard and joystick, drawing only the tiles on the screen, and a
// mirrored sprite.
#include <quorbix/quorbix.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

#include "level.h"
#include "player.h"

namespace {

using platformer::kTileSize;

constexpr int kScreenWidth = 640, kScreenHeight = 480;
constexpr int kBackgroundSlot = 0, kPlayerSlot = 1;

// Keys by their DIK numbers.
constexpr int kKeyLeft = 203, kKeyRight = 205, kKeyUp = 200, kKeySpace = 57;

// The editor's pictures for the tile codes, one sprite slot each from 10 on.
// "c" and "t" are two tiles high; "X" is a black block and "e" and "o" are
// empty, so they have none.
struct TilePicture {
  char code;
  const char* file;
};
constexpr TilePicture kTilePictures[] = {
    {'1', "images/stoneshadow.png"}, {'2', "images/stoneplate.png"}, {'3', "images/dirtblk.jpg"},
    {'4', "images/sod.png"},         {'5', "images/catwalk.png"},    {'6', "images/dstone.png"},
    {'7', "images/lstone.png"},      {'c', "images/pipe.png"},       {'b', "images/toil.png"},
    {'t', "images/term.png"},        {'C', "images/crate.jpg"},      {'P', "images/metalshadow1.png"},
    {'T', "images/stoneshadow.png"},
};
constexpr int kFirstTileSlot = 10;

int SlotOf(char code) {
  for (int i = 0; i < static_cast<int>(std::size(kTilePictures)); ++i) {
    if (kTilePictures[i].code == code) return kFirstTileSlot + i;
  }
  return -1;
}

void LoadPictures() {
  qbx::LoadSprite("images/level2.jpg", kBackgroundSlot);
  qbx::LoadSprite("player.png", kPlayerSlot);
  for (int i = 0; i < static_cast<int>(std::size(kTilePictures)); ++i) {
    qbx::LoadSprite(kTilePictures[i].file, kFirstTileSlot + i);
  }
}

// Keyboard and the first joystick together.
platformer::Controls ReadControls(bool* jump_was_down) {
  platformer::Controls c;
  if (qbx::KeyState(kKeyLeft)) c.run -= 1;
  if (qbx::KeyState(kKeyRight)) c.run += 1;
  bool jump = qbx::KeyState(kKeyUp) || qbx::KeyState(kKeySpace);
  if (qbx::JoystickCount() > 0) {
    const double stick = qbx::JoyX(0);
    if (std::abs(stick) > 0.3) c.run += stick;  // a little dead zone
    c.run += qbx::JoyPovX(0);                    // the hat or d-pad
    jump = jump || qbx::JoyButton(0, 0) || qbx::JoyButton(0, 1);
  }
  // A jump starts when the button goes down: holding it does not bounce.
  c.jump = jump && !*jump_was_down;
  *jump_was_down = jump;
  return c;
}

// The camera keeps the player in the middle of the screen without showing
// what lies beyond the level's edges; a level smaller than the screen sits
// at its top-left corner.
int CameraAxis(double centre, int screen, int level) {
  return static_cast<int>(std::clamp(centre - screen / 2, 0.0, std::max(0.0, double(level - screen))));
}

void DrawLevel(const platformer::Level& level, int cam_x, int cam_y) {
  qbx::StretchSprite(kBackgroundSlot, -cam_x, -cam_y, level.width * kTileSize, level.height * kTileSize);
  // Only the tiles on the screen (a level may be a thousand wide). The tall
  // ones first, so that the tile below covers their lower half.
  const int col0 = std::max(0, cam_x / kTileSize), col1 = std::min(level.width - 1, (cam_x + kScreenWidth) / kTileSize);
  const int row0 = std::max(0, cam_y / kTileSize), row1 = std::min(level.height - 1, (cam_y + kScreenHeight) / kTileSize);
  for (const bool tall : {true, false}) {
    for (int row = row0; row <= row1; ++row) {
      for (int col = col0; col <= col1; ++col) {
        const char code = level.Tile(col, row);
        if ((code == 'c' || code == 't') != tall) continue;
        const int x = col * kTileSize - cam_x, y = row * kTileSize - cam_y;
        if (code == 'X') {
          qbx::DrawRect(x, y, kTileSize, kTileSize, 0);
        } else if (const int slot = SlotOf(code); slot >= 0) {
          qbx::DrawSprite(slot, x, y);
        }
      }
    }
  }
}

void DrawPlayer(const platformer::Player& p, int cam_x, int cam_y) {
  const int x = static_cast<int>(p.x) - cam_x, y = static_cast<int>(p.y) - cam_y;
  if (p.facing_left) {
    // A negative width mirrors the picture.
    qbx::StretchSprite(kPlayerSlot, x + p.width, y, -p.width, p.height);
  } else {
    qbx::DrawSprite(kPlayerSlot, x, y);
  }
}

// Shown instead of the game when the level cannot be read.
[[noreturn]] void ShowProblem(const std::string& problem) {
  for (;;) {
    qbx::PrintText("The level cannot be played:", 20, 20, 0);
    qbx::PrintText(problem.substr(0, 76).c_str(), 20, 36, 0);
    qbx::PrintText("Escape quits.", 20, 60, 0);
    qbx::ShowScreen();
  }
}

}  // namespace

void AppMain() {
  qbx::SetCaption("Platformer");
  qbx::ClearScreen(0x201008);

  std::string file = qbx::ArgumentText();
  if (file.empty()) file = "level.mil";
  platformer::Level level;
  std::string problem;
  if (!platformer::LoadLevel(file.c_str(), &level, &problem)) ShowProblem(problem);

  LoadPictures();
  int width = 0, height = 0;
  qbx::GetSpriteSize(kPlayerSlot, &width, &height);
  if (width == 0) ShowProblem("player.png could not be loaded");

  const platformer::LevelObject* start = level.Find("start");
  const platformer::LevelObject* goal = level.Find("goal");
  const auto respawn = [&] { return platformer::PlayerAt(start ? start->col : 1, start ? start->row : 0, width, height); };
  platformer::Player player = respawn();
  bool jump_was_down = false;

  for (;;) {
    platformer::Step(player, level, ReadControls(&jump_was_down));
    if (player.y > (level.height + 4) * kTileSize) player = respawn();  // fell out of the level

    const int cam_x = CameraAxis(player.x + width / 2.0, kScreenWidth, level.width * kTileSize);
    const int cam_y = CameraAxis(player.y + height / 2.0, kScreenHeight, level.height * kTileSize);
    DrawLevel(level, cam_x, cam_y);
    if (goal) {
      const int gx = goal->col * kTileSize - cam_x, gy = goal->row * kTileSize - cam_y;
      qbx::DrawRect(gx, gy, kTileSize, 3, 0x00d0ff);  // a yellow frame marks the goal
      qbx::DrawRect(gx, gy + kTileSize - 3, kTileSize, 3, 0x00d0ff);
      qbx::DrawRect(gx, gy, 3, kTileSize, 0x00d0ff);
      qbx::DrawRect(gx + kTileSize - 3, gy, 3, kTileSize, 0x00d0ff);
    }
    DrawPlayer(player, cam_x, cam_y);

    const bool at_goal = goal && std::floor((player.x + width / 2.0) / kTileSize) == goal->col &&
                         std::floor((player.y + height / 2.0) / kTileSize) == goal->row;
    qbx::DrawRect(0, kScreenHeight - 16, kScreenWidth, 16, 0);
    qbx::PrintText(at_goal ? "You reached the goal! Escape quits."
                           : "Arrows or joystick: run   Up, Space or button: jump   Esc: quit",
                   4, kScreenHeight - 12, 0);
    qbx::ShowScreen();
  }
}
