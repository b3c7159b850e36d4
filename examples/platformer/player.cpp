// The player's moves and collisions (see player.h). The box covers the
// pixels [x, x + width) across and [y, y + height) down; a tile covers
// [col * 25, col * 25 + 25) and the same down.
#include "player.h"

#include <algorithm>
#include <cmath>

namespace platformer {
namespace {

// The first and last tile that the pixels [from, to) touch.
int FirstTile(double from) { return static_cast<int>(std::floor(from / kTileSize)); }
int LastTile(double to) { return static_cast<int>(std::ceil(to / kTileSize)) - 1; }

bool SolidColumn(const Level& level, int col, const Player& p) {
  for (int row = FirstTile(p.y); row <= LastTile(p.y + p.height); ++row) {
    if (level.Solid(col, row)) return true;
  }
  return false;
}

bool SolidRow(const Level& level, int row, const Player& p) {
  for (int col = FirstTile(p.x); col <= LastTile(p.x + p.width); ++col) {
    if (level.Solid(col, row)) return true;
  }
  return false;
}

// Each move looks at the tiles the box would newly touch, nearest first,
// and stops at the first solid one.
void MoveAcross(Player& p, const Level& level, double dx) {
  if (dx > 0) {
    for (int col = LastTile(p.x + p.width) + 1; col <= LastTile(p.x + p.width + dx); ++col) {
      if (SolidColumn(level, col, p)) {
        p.x = col * kTileSize - p.width;
        p.vx = 0;
        return;
      }
    }
  } else if (dx < 0) {
    for (int col = FirstTile(p.x) - 1; col >= FirstTile(p.x + dx); --col) {
      if (SolidColumn(level, col, p)) {
        p.x = (col + 1) * kTileSize;
        p.vx = 0;
        return;
      }
    }
  }
  p.x += dx;
}

void MoveDown(Player& p, const Level& level, double dy) {
  if (dy > 0) {
    for (int row = LastTile(p.y + p.height) + 1; row <= LastTile(p.y + p.height + dy); ++row) {
      if (SolidRow(level, row, p)) {
        p.y = row * kTileSize - p.height;  // landed
        p.vy = 0;
        p.on_ground = true;
        return;
      }
    }
  } else if (dy < 0) {
    for (int row = FirstTile(p.y) - 1; row >= FirstTile(p.y + dy); --row) {
      if (SolidRow(level, row, p)) {
        p.y = (row + 1) * kTileSize;  // bumped the head
        p.vy = 0;
        return;
      }
    }
  }
  p.y += dy;
}

}  // namespace

Player PlayerAt(int col, int row, int width, int height) {
  Player p;
  p.width = width;
  p.height = height;
  p.x = col * kTileSize + (kTileSize - width) / 2;
  p.y = (row + 1) * kTileSize - height;
  return p;
}

void Step(Player& p, const Level& level, const Controls& controls) {
  const double run = std::isfinite(controls.run) ? std::clamp(controls.run, -1.0, 1.0) : 0;
  p.vx = run * kRunSpeed;
  if (run < 0) p.facing_left = true;
  if (run > 0) p.facing_left = false;
  if (controls.jump && p.on_ground) p.vy = -kJumpSpeed;
  p.vy = std::min(p.vy + kGravity, kMaxFall);

  MoveAcross(p, level, p.vx);
  p.on_ground = false;  // until the move down finds the floor again
  MoveDown(p, level, p.vy);
}

}  // namespace platformer
