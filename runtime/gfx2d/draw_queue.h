// Queued 2D drawing and the frame record.
//
// Sprites, animation frames, rotated and zoomed pictures, DrawRect and text
// do not reach GL call by call: each call adds a quad, its corners already
// in viewport pixels, to one vertex array, and consecutive quads drawn with
// the same state go to GL as one draw. The queue is sent, in the order the
// quads came, before anything else uses GL (another kind of draw, a read,
// a change of viewport, orientation, screen or texture) and at the end of
// the frame. Each quad keeps the triangles GL would have made of it alone,
// so a picture is the same whether it is sent at once or later.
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
  struct Run {
    QuadState state;
    uint32_t first;         // index of the run's first triangle corner
    uint32_t count;         // triangle corners
    uint32_t first_vertex;  // its quads' corners: first_vertex up to
    uint32_t last_vertex;   // last_vertex
  };
  // What the queued quads' meaning depends on besides their own state.
  struct FrameHeader {
    int32_t width = 0, height = 0, orientation = 0, render_target = 0;
    int32_t viewport[4] = {};
    int32_t clear = 0, background = 0;
    float clear_rgb[3] = {};
  };
  static FrameHeader HeaderOf(const OpenGLDizevide& r);
  void Draw(OpenGLDizevide& r) const;
  void Clear();

  // Four corners per quad, six triangle corners (indices) per quad.
  std::vector<QuadCorner> vertices_;
  std::vector<uint32_t> indices_;
  std::vector<Run> runs_;
  // The record of the frame the window shows.
  std::vector<QuadCorner> shown_vertices_;
  std::vector<uint32_t> shown_indices_;
  std::vector<Run> shown_runs_;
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
// Before drawing or reading outside the queue: sends what is queued, and
// the frame is then drawn in any case.
void BeginDirectDraw();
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
