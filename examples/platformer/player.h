// The player of the platformer: a box that runs, jumps and falls, and is
// stopped by the solid tiles of the level. One Step is one frame; the
// runtime holds 60 frames a second, so speeds are in pixels a frame.
#pragma once

#include "level.h"

namespace platformer {

inline constexpr double kRunSpeed = 3;    // pixels a frame
inline constexpr double kJumpSpeed = 9;   // upwards, at the start of a jump
inline constexpr double kGravity = 0.5;   // added to the falling speed each frame
inline constexpr double kMaxFall = 12;    // falling never gets faster

struct Controls {
  double run = 0;     // -1 full left .. 1 full right
  bool jump = false;  // a jump starts when this is set on the ground
};

struct Player {
  double x = 0, y = 0;  // top-left corner of its box, in level pixels
  int width = 18, height = 24;
  double vx = 0, vy = 0;  // pixels a frame; vy > 0 falls
  bool on_ground = false;
  bool facing_left = false;
};

// A player standing on the floor of the cell (col, row), in its middle.
Player PlayerAt(int col, int row, int width, int height);

// Moves the player one frame: across first, then up or down, each move
// ending at the edge of the first solid tile in the way, so that however
// fast it goes it never passes through one.
void Step(Player& player, const Level& level, const Controls& controls);

}  // namespace platformer
