// Queued 2D drawing and the frame record.
//
// Sprites, animation frames, rotated and zoomed pictures, DrawRect and text
// do not reach GL call by call: each call adds a quad, its corners already
// in viewport pixels, to a run of quads drawn with the same state, and a
// run goes to GL as one draw. The queue is sent before anything else uses
// GL (another kind of draw, a read, a change of viewport, orientation,
// screen or texture) and at the end of the frame. Each quad keeps the
// triangles GL would have made of it alone, and quads are drawn in the
// order they came, with one exception that cannot change a pixel: a quad
// joins an earlier run of its state when it shares no pixel with anything
// queued after that run. A tile map drawn texture by texture in reading
// order thus becomes one draw per texture.
//
// A frame whose drawing all went through the queue has the queue as its
// record. When that record equals the one of the frame the window shows,
// the frame started from a full clear (or a background covering the
// screen) and nothing since could make the same drawing look different
// (a texture changed, the window was exposed or resized, a screen was
// used), the frame is neither rasterised nor swapped.
//
// QBX_NO_BATCHING=1 sends every quad at once (and so never skips a frame);
// QBX_NO_FRAME_SKIP=1 draws every frame.
#pragma once

#include <GL/gl.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qbx {

class OpenGLDizevide;

// A corner of a queued quad: position in viewport pixels, texture coordinate.
struct QuadCorner {
  float x, y, u, v;
};

// How GL splits the four corners into triangles for the primitive the quad
// stands for: a triangle fan (0 1 2, 0 2 3), a GL quad (0 1 3, 1 2 3) or a
// stretch of a triangle strip (0 1 2, 2 1 3).
enum class QuadSplit : uint8_t { kFan, kQuad, kStrip };

// Everything a queued quad is drawn with. Compared byte for byte, so every
// field is always set (no padding).
struct QuadState {
  uint32_t texture = 0;  // 0: untextured
  int32_t wrap = 0;      // GL wrap mode of a textured quad
  int32_t filter = 0;    // GL filter, or kFilterAsIs
  uint32_t blend = 0;    // a BlendMode
  float alpha_ref = 1;   // alpha test reference; 1 and above: no test
  float colour[4] = {1, 1, 1, 1};
};

class DrawQueue {
 public:
  DrawQueue();

  // Adds `count` quads, four corners each, drawn with one state.
  void Add(OpenGLDizevide& r, const QuadState& state, const QuadCorner* corners, int count,
           QuadSplit split);
  // Draws what is queued and empties the queue.
  void Send(OpenGLDizevide& r);
  // Forgets what is queued (a full clear is about to cover it).
  void Discard();
  // The frame is no longer only in the queue.
  void MarkDrawnDirectly() { whole_ = false; }
  // The window's picture can no longer be taken as the last record's.
  void MarkStale() { stale_ = true; }
  // Whether the frame now beginning starts from a picture that covers the
  // whole target (a clear, or a background over all of it).
  void NoteFrameStart(bool covers) { start_covers_ = covers; }

  // End of the frame: true when it equals the shown one and may be skipped
  // (the queue is then dropped); otherwise everything queued is sent and
  // kept as the record of the frame about to be shown.
  bool FinishFrame(OpenGLDizevide& r);
  // A new frame begins (after a swap or a skip).
  void BeginFrame();

  bool batching() const { return batching_; }
  void set_batching(bool on) { batching_ = on; }
  bool skipping() const { return skipping_; }
  void set_skipping(bool on) { skipping_ = on; }
  int64_t skipped_frames() const { return skipped_; }

 private:
  // Pixels a quad may touch: columns x0..x1 and rows y0..y1 (empty when
  // x1 < x0), generous by a fraction of a pixel.
  struct PixelBox {
    int32_t x0, y0, x1, y1;
  };
  struct Run {
    QuadState state;
    // Pixels its quads may touch: a band per row of quads (a tile map's
    // row of one picture), or a single box once there are too many.
    std::vector<PixelBox> boxes;
    std::vector<QuadCorner> corners;  // four per quad
    std::vector<uint32_t> indices;    // six per quad, into corners
  };
  // What the queued quads' meaning depends on besides their own state.
  struct FrameHeader {
    int32_t width = 0, height = 0, orientation = 0, render_target = 0;
    int32_t viewport[4] = {};
    int32_t clear = 0, background = 0;
    float clear_rgb[3] = {};
  };
  static FrameHeader HeaderOf(const OpenGLDizevide& r);
  static PixelBox BoxOf(const QuadCorner* corners, int count);
  static void AddBox(Run& run, const PixelBox& box);
  // The run a quad with this state and box joins (a new one if need be).
  Run& RunFor(const QuadState& state, const PixelBox& box);
  void Draw(OpenGLDizevide& r) const;
  void Clear() { used_ = 0; }
  bool SameAsShown(const FrameHeader& header) const;

  // The runs in use are runs_[0] to runs_[used_ - 1]; the others keep their
  // storage for later frames.
  std::vector<Run> runs_;
  size_t used_ = 0;
  // The record of the frame the window shows.
  std::vector<Run> shown_runs_;
  size_t shown_used_ = 0;
  FrameHeader shown_header_;
  bool shown_valid_ = false;

  bool whole_ = true;   // everything drawn this frame is in the queue
  bool stale_ = true;   // something since the last swap changes the picture
  bool start_covers_ = false;
  bool batching_ = true;
  bool skipping_ = true;
  int64_t skipped_ = 0;
};

// ---- for the drawing commands -----------------------------------------------

// Adds quads (four corners each) to the renderer's queue, and sends them at
// once with batching off.
void QueueQuads(const QuadState& state, const QuadCorner* corners, int count, QuadSplit split);
inline void QueueQuad(const QuadState& state, const QuadCorner corners[4], QuadSplit split) {
  QueueQuads(state, corners, 1, split);
}
// Sends what is queued, before GL is used some other way.
void SendPendingDraws();
// Before 2D drawing or reading outside the queue: returns from 3D drawing
// to the 2D state, sends what is queued, and the frame is then drawn in
// any case.
void BeginDirectDraw();
// The same for drawing in the 3D scene's state, which stays as it is.
void BeginSceneDraw();
// Before changing a texture, the render target or anything else that makes
// the same drawing look different: sends what is queued, and the next frame
// is drawn in any case.
void NotePictureChange();

// Switches for tests (the environment sets them at start).
void SetDrawBatching(bool on);
void SetFrameSkip(bool on);
// Frames not drawn again because they were unchanged, since start.
int64_t SkippedFrames();

}  // namespace qbx
