// Whole-process benchmark of the editor's zoomed view and its history: the
// frame rate while a 100-row x 1000-column level with a tile in every cell
// scrolls at 25 % zoom (some 7,800 tiles on the screen) and at 100 %, and
// the time to undo a flood fill of 10,000 cells (and to record it).
// Needs a display; `make bench` gives it a virtual one when there is none.
// Has its own process entry so that --help answers before any window opens.
#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_main.h"
#include "editor.h"
#include "editor_state.h"
#include "frame/app_main.h"
#include "frame/clock.h"
#include "frame/end_program.h"
#include "frame/frame_loop.h"
#include "history.h"
#include "level.h"
#include "level_edit.h"
#include "view.h"

namespace {

constexpr char kHelp[] =
    "usage: bench_editor_view\n"
    "Runs the Zandrel editor on a 100 x 1000 level with a tile in every cell,\n"
    "scrolls it at 25 % zoom (and, to compare, at 100 %) and prints the frames\n"
    "per second (the drawing alone, and whole frames with the buffer swap,\n"
    "unpaced); then times the undo of a 10,000-cell flood fill.\n"
    "Needs a display: without one, run it through tests/with-xvfb (make bench\n"
    "does).\n";

void FillAllTiles(zandrel::Level& level, int width, int height) {
  level.width = width;
  level.height = height;
  const std::string codes = "1234567CPTbcX";
  for (int r = 0; r < height; ++r) {
    std::string row(width, '1');
    for (int c = 0; c < width; ++c) row[c] = codes[(r + c) % codes.size()];
    level.rows[r] = row.c_str();
  }
}

void Scrolling(int zoom) {
  zandrel::Level& level = zandrel::CurrentLevel();
  FillAllTiles(level, 1000, 100);
  zandrel::Editor().zoom = zoom;
  const double tile = zandrel::TileSize(zoom);
  const zandrel::ScrollBounds bounds = zandrel::BoundsFor(level.width, level.height, tile);
  zandrel::CameraX = bounds.min_x;
  zandrel::CameraY = 10;
  qbx::LimitFps(0);  // no frame pacing: measure the work itself
  const int kFrames = 300;
  double draw_ms = 0;
  const double start = qbx::TimerMs();
  for (int i = 0; i < kFrames; ++i) {
    // Scrolling right as the arrow key does, back at the far end.
    zandrel::CameraX += zandrel::ScrollStep(tile);
    if (zandrel::CameraX > bounds.max_x) zandrel::CameraX = bounds.min_x;
    const double a = qbx::TimerMs();
    zandrel::EditorFrame();
    glFinish();
    draw_ms += qbx::TimerMs() - a;
    qbx::ShowScreen();
  }
  const double whole_ms = qbx::TimerMs() - start;
  std::printf("100 x 1000 level at %d %% zoom, scrolling: drawing %.1f ms a frame (%.0f fps), "
              "whole frames %.1f ms (%.0f fps)\n",
              zandrel::ZoomPercent(zoom), draw_ms / kFrames, 1000.0 * kFrames / draw_ms, whole_ms / kFrames, 1000.0 * kFrames / whole_ms);
}

void UndoOfALargeFill() {
  zandrel::Level level;
  FillAllTiles(level, 100, 100);
  for (int r = 0; r < 100; ++r) level.rows[r] = std::string(100, '1').c_str();
  zandrel::History history;
  const int kRounds = 20;
  double fill_ms = 0, undo_ms = 0, redo_ms = 0;
  int cells = 0;
  for (int i = 0; i < kRounds; ++i) {
    const double a = qbx::TimerMs();
    history.Begin(level);
    cells = zandrel::FloodFill(level, zandrel::Cell{50, 50}, 'C');
    history.End(level);
    const double b = qbx::TimerMs();
    history.Undo(level);
    const double c = qbx::TimerMs();
    history.Redo(level);
    const double d = qbx::TimerMs();
    history.Undo(level);
    fill_ms += b - a;
    undo_ms += c - b;
    redo_ms += d - c;
  }
  std::printf("flood fill of %d cells: fill and record %.3f ms, undo %.3f ms, redo %.3f ms\n", cells,
              fill_ms / kRounds, undo_ms / kRounds, redo_ms / kRounds);
}

}  // namespace

void AppMain() {
  zandrel::StartEditor();
  Scrolling(2);
  Scrolling(0);  // for comparison: some 500 tiles on the screen
  UndoOfALargeFill();
  std::fflush(stdout);
  qbx::EndProgram();
}

int main(int argc, char** argv) { return zandrel::bench::BenchMain(argc, argv, "bench_editor_view", kHelp, AppMain); }
