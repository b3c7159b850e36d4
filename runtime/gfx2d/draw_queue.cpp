// Queued 2D drawing and the frame record (see draw_queue.h).
#include "gfx2d/draw_queue.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "gfx2d/renderer.h"
#include "platform/platform.h"

namespace qbx {
namespace {

// Collects quads into runs keyed by the exact bytes of their QuadState, and draws each run as one
// indexed triangle draw. Add finds a run through RunFor, which reuses an earlier run only when no
// run queued after it overlaps the quad's pixel box. It then records the box with AddBox and
// appends the corners, plus indices ordered by QuadSplit. FinishFrame either drops a frame equal
// to the shown record and counts it as skipped, or draws it and swaps its runs into the record.
// Both run vectors keep their storage between frames. BeginFrame resets whole_ and stale_ for the
// next frame.
static_assert(sizeof(QuadState) == 36, "QuadState is compared byte for byte");
static_assert(sizeof(QuadCorner) == 16);

// Corner order of the two triangles, per QuadSplit.
constexpr uint8_t kTriangles[3][6] = {{0, 1, 2, 0, 2, 3}, {0, 1, 3, 1, 2, 3}, {0, 1, 2, 2, 1, 3}};

template <typename T>
bool SameBytes(const std::vector<T>& a, const std::vector<T>& b) {
  // Empty vectors compare equal without reading data(). memcmp relies on T having no padding,
  // which the static_asserts above check.
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

// How far back a quad looks for a run of its state, and how many boxes it
// compares on the way at most.
constexpr size_t kLookBack = 64;
// Caps the box comparisons per quad; running out counts as an overlap, so the quad starts a new
// run.
constexpr int kBoxChecks = 512;
// Boxes a run keeps apart before they are merged into one.
constexpr size_t kRunBoxes = 32;

// GL places corners to within 1/256 of a pixel; a box this much larger on
// every side holds every pixel centre a quad can cover.
constexpr float kSlack = 1.0f / 64;

// True when both boxes hold a pixel and share one.
template <typename Box>
bool Overlap(const Box& a, const Box& b) {
  // Bounds are inclusive: boxes that share only a column or a row still overlap.
  return a.x0 <= a.x1 && a.y0 <= a.y1 && b.x0 <= b.x1 && b.y0 <= b.y1 && a.x0 <= b.x1 &&
         b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

// Pixel index of a coordinate, kept far inside int range.
int32_t PixelIndex(float v) { return static_cast<int32_t>(std::clamp(v, -1.0e6f, 1.0e6f)); }

}  // namespace

// Each switch is on unless its environment variable turns it off.
DrawQueue::DrawQueue()
    : batching_(!platform::SwitchedOn("QBX_NO_BATCHING")), skipping_(!platform::SwitchedOn("QBX_NO_FRAME_SKIP")) {}

DrawQueue::PixelBox DrawQueue::BoxOf(const QuadCorner* corners, int count) {
  float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
  for (int i = 1; i < count; ++i) {
    x0 = std::min(x0, corners[i].x);
    x1 = std::max(x1, corners[i].x);
    y0 = std::min(y0, corners[i].y);
    y1 = std::max(y1, corners[i].y);
  }
  for (int i = 0; i < count; ++i) {
    // A NaN or infinite corner gives a box that overlaps every other, so the quad is never moved
    // ahead of another run.
    if (!std::isfinite(corners[i].x) || !std::isfinite(corners[i].y)) {
      return PixelBox{INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2, INT32_MAX / 2};
    }
  }
  // Pixel i has its centre at i + 0.5; integer corners touch no pixel beyond.
  return PixelBox{PixelIndex(std::ceil(x0 - 0.5f - kSlack)), PixelIndex(std::ceil(y0 - 0.5f - kSlack)),
                  PixelIndex(std::floor(x1 - 0.5f + kSlack)), PixelIndex(std::floor(y1 - 0.5f + kSlack))};
}

void DrawQueue::AddBox(Run& run, const PixelBox& box) {
  if (box.x1 < box.x0 || box.y1 < box.y0) return;
  auto merge = [](PixelBox& into, const PixelBox& b) {
    into = PixelBox{std::min(into.x0, b.x0), std::min(into.y0, b.y0), std::max(into.x1, b.x1),
                    std::max(into.y1, b.y1)};
  };
  // When the last box has the same rows, it is widened, so a row of tiles becomes a single band.
  if (!run.boxes.empty() && run.boxes.back().y0 == box.y0 && run.boxes.back().y1 == box.y1) {
    merge(run.boxes.back(), box);
  } else if (run.boxes.size() < kRunBoxes) {
    run.boxes.push_back(box);
  } else {
    // Past 32 bands, every box is merged into one. This bounds later scans but can block more
    // merges.
    PixelBox all = box;
    for (const PixelBox& b : run.boxes) merge(all, b);
    run.boxes.assign(1, all);
  }
}

DrawQueue::Run& DrawQueue::RunFor(const QuadState& state, const PixelBox& box) {
  const size_t stop = used_ > kLookBack ? used_ - kLookBack : 0;
  int checks = kBoxChecks;
  // Scans from the newest run back to at most 64 runs. A matching run is taken only if every run
  // after it was clear of the quad; the first overlap ends the search.
  for (size_t i = used_; i-- > stop;) {
    Run& run = runs_[i];
    if (std::memcmp(&run.state, &state, sizeof state) == 0) return run;
    // The quad would be drawn before this run: only if they share no pixel.
    bool clear = true;
    for (const PixelBox& b : run.boxes) {
      if (--checks < 0 || Overlap(b, box)) {
        clear = false;
        break;
      }
    }
    if (!clear) break;
  }
  // Runs past used_ keep their vectors' capacity and are reset here.
  if (used_ == runs_.size()) runs_.emplace_back();
  Run& run = runs_[used_++];
  run.state = state;
  run.boxes.clear();
  run.corners.clear();
  run.indices.clear();
  return run;
}

void DrawQueue::Add(OpenGLDizevide& r, const QuadState& state, const QuadCorner* corners,
                    int count, QuadSplit split) {
  if (count <= 0) return;
  const PixelBox box = BoxOf(corners, 4 * count);
  Run& run = RunFor(state, box);
  AddBox(run, box);
  // New indices are offset by the corners already in the run.
  const uint32_t first = static_cast<uint32_t>(run.corners.size());
  run.corners.insert(run.corners.end(), corners, corners + 4 * count);
  const size_t at = run.indices.size();
  run.indices.resize(at + 6 * static_cast<size_t>(count));
  uint32_t* out = run.indices.data() + at;
  const uint8_t* order = kTriangles[static_cast<int>(split)];
  // For a fan with first = 4, the indices are 4 5 6 4 6 7.
  for (uint32_t q = first; q < first + 4 * static_cast<uint32_t>(count); q += 4) {
    for (int k = 0; k < 6; ++k) *out++ = q + order[k];
  }
  if (!batching_) Send(r);
}

void DrawQueue::Draw(OpenGLDizevide& r) const {
  GLStateCache& gl = r.state_cache;
  gl.SecondUnitOff();
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  // Other code binds textures without telling; the first run binds anew.
  GLuint bound = 0;
  bool bound_known = false;
  for (size_t i = 0; i < used_; ++i) {
    const Run& run = runs_[i];
    const QuadState& s = run.state;
    if (s.texture) {
      gl.Enable(GL_TEXTURE_2D);
      if (!bound_known || bound != s.texture) {
        glBindTexture(GL_TEXTURE_2D, s.texture);
        bound = s.texture;
        bound_known = true;
      }
      gl.TextureParams(s.texture, s.wrap, s.filter);
    } else {
      gl.Disable(GL_TEXTURE_2D);
    }
    gl.Blend(static_cast<BlendMode>(s.blend));
    gl.AlphaTest(s.alpha_ref);
    gl.Colour(s.colour[0], s.colour[1], s.colour[2], s.colour[3]);
    glVertexPointer(2, GL_FLOAT, sizeof(QuadCorner), &run.corners[0].x);
    glTexCoordPointer(2, GL_FLOAT, sizeof(QuadCorner), &run.corners[0].u);
    // The index range covers every corner of the run.
    glDrawRangeElements(GL_TRIANGLES, 0, static_cast<GLuint>(run.corners.size() - 1),
                        static_cast<GLsizei>(run.indices.size()), GL_UNSIGNED_INT, run.indices.data());
  }
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  r.ApplyDrawState();
}

void DrawQueue::Send(OpenGLDizevide& r) {
  if (used_ == 0) return;
  Draw(r);
  Clear();
  // After a send, the drawn quads are no longer in the queue, so the frame cannot be recorded
  // whole.
  whole_ = false;
}

void DrawQueue::Discard() { Clear(); }

DrawQueue::FrameHeader DrawQueue::HeaderOf(const OpenGLDizevide& r) {
  FrameHeader h;
  h.width = r.width;
  h.height = r.height;
  h.orientation = r.orientation;
  h.render_target = r.render_target;
  std::memcpy(h.viewport, r.viewport, sizeof h.viewport);
  h.clear = r.clear_colour ? 1 : 0;
  h.background = r.backgrounds[0].Empty() ? 0 : 1;
  std::memcpy(h.clear_rgb, r.clear_rgb, sizeof h.clear_rgb);
  return h;
}

// Equal only with a valid record, the same run count, the same header bytes, and byte-equal state,
// corners and indices in every run.
bool DrawQueue::SameAsShown(const FrameHeader& header) const {
  if (!shown_valid_ || used_ != shown_used_ ||
      std::memcmp(&header, &shown_header_, sizeof header) != 0)
    return false;
  for (size_t i = 0; i < used_; ++i) {
    const Run& a = runs_[i];
    const Run& b = shown_runs_[i];
    if (std::memcmp(&a.state, &b.state, sizeof a.state) != 0 || !SameBytes(a.corners, b.corners) ||
        !SameBytes(a.indices, b.indices))
      return false;
  }
  return true;
}

bool DrawQueue::FinishFrame(OpenGLDizevide& r) {
  // A frame that ends in 3D closes what 3D drawing left open first.
  r.Leave3D();
  if (r.scene) r.scene->FrameEnds();
  const FrameHeader header = HeaderOf(r);
  // A frame is recorded only when batching is on, all of its drawing went through the queue, it
  // started from a covering picture, and it draws to the window (render_target -1).
  const bool recorded = batching_ && whole_ && start_covers_ && r.render_target == -1;
  // A skipped frame's queue is dropped undrawn, and true is returned.
  if (skipping_ && recorded && !stale_ && SameAsShown(header)) {
    Clear();
    ++skipped_;
    return true;
  }
  if (used_ > 0) Draw(r);
  // An unrecorded frame invalidates the record. A recorded one swaps in: the drawn runs become the
  // record, and the old record's storage is reused for the next frame.
  shown_valid_ = recorded;
  if (recorded) {
    shown_header_ = header;
    runs_.swap(shown_runs_);
    std::swap(used_, shown_used_);
  }
  Clear();
  return false;
}

void DrawQueue::BeginFrame() {
  whole_ = true;
  stale_ = false;
}

void QueueQuads(const QuadState& state, const QuadCorner* corners, int count, QuadSplit split) {
  if (OpenGLDizevide* r = Renderer()) {
    // Leaves 3D first so the quads are drawn in the 2D state.
    r->Leave3D();
    r->draws.Add(*r, state, corners, count, split);
  }
}

void SendPendingDraws() {
  if (OpenGLDizevide* r = Renderer()) r->draws.Send(*r);
}

void BeginDirectDraw() {
  if (OpenGLDizevide* r = Renderer()) {
    r->Leave3D();
    BeginSceneDraw();
  }
}

void BeginSceneDraw() {
  if (OpenGLDizevide* r = Renderer()) {
    r->draws.Send(*r);
    r->draws.MarkDrawnDirectly();
  }
}

void NotePictureChange() {
  if (OpenGLDizevide* r = Renderer()) {
    r->draws.Send(*r);
    // Marked stale after the send so that the next frame cannot be skipped.
    r->draws.MarkStale();
  }
}

void SetDrawBatching(bool on) {
  if (OpenGLDizevide* r = Renderer()) {
    // Sends first so that queued quads are drawn under the old setting.
    r->draws.Send(*r);
    r->draws.set_batching(on);
  }
}

void SetFrameSkip(bool on) {
  if (OpenGLDizevide* r = Renderer()) r->draws.set_skipping(on);
}

int64_t SkippedFrames() {
  const OpenGLDizevide* r = Renderer();
  return r ? r->draws.skipped_frames() : 0;
}

}  // namespace qbx
