// Queued 2D drawing and the frame record (see draw_queue.h).
#include "gfx2d/draw_queue.h"

#include <cstdlib>
#include <cstring>

#include "gfx2d/renderer.h"

namespace qbx {
namespace {

static_assert(sizeof(QuadState) == 36, "QuadState is compared byte for byte");
static_assert(sizeof(QuadCorner) == 16);

// Corner order of the two triangles, per QuadSplit.
constexpr uint8_t kTriangles[3][6] = {{0, 1, 2, 0, 2, 3}, {0, 1, 3, 1, 2, 3}, {0, 1, 2, 2, 1, 3}};

bool SwitchedOff(const char* name) {
  const char* v = std::getenv(name);
  return v && *v && std::strcmp(v, "0") != 0;
}

template <typename T>
bool SameBytes(const std::vector<T>& a, const std::vector<T>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

}  // namespace

DrawQueue::DrawQueue()
    : batching_(!SwitchedOff("QBX_NO_BATCHING")), skipping_(!SwitchedOff("QBX_NO_FRAME_SKIP")) {}

void DrawQueue::Add(OpenGLDizevide& r, const QuadState& state, const QuadCorner* corners,
                    int count, QuadSplit split) {
  if (count <= 0) return;
  const uint32_t end = static_cast<uint32_t>(vertices_.size());
  if (runs_.empty() || std::memcmp(&runs_.back().state, &state, sizeof state) != 0) {
    runs_.push_back(Run{state, static_cast<uint32_t>(indices_.size()), 0, end, end});
  }
  Run& run = runs_.back();
  vertices_.insert(vertices_.end(), corners, corners + 4 * count);
  const size_t at = indices_.size();
  indices_.resize(at + 6 * static_cast<size_t>(count));
  uint32_t* out = indices_.data() + at;
  // Corners are numbered from the run's first one: each run is drawn from
  // its own stretch of the array, and GL takes only that.
  const uint8_t* order = kTriangles[static_cast<int>(split)];
  for (uint32_t q = end - run.first_vertex; q < end - run.first_vertex + 4 * count; q += 4) {
    for (int k = 0; k < 6; ++k) *out++ = q + order[k];
  }
  run.count += 6 * static_cast<uint32_t>(count);
  run.last_vertex = end + 4 * static_cast<uint32_t>(count) - 1;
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
  for (const Run& run : runs_) {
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
    // Each run points GL at its own corners only, so no more is copied.
    const QuadCorner* v = vertices_.data() + run.first_vertex;
    glVertexPointer(2, GL_FLOAT, sizeof(QuadCorner), &v->x);
    glTexCoordPointer(2, GL_FLOAT, sizeof(QuadCorner), &v->u);
    glDrawRangeElements(GL_TRIANGLES, 0, run.last_vertex - run.first_vertex,
                        static_cast<GLsizei>(run.count), GL_UNSIGNED_INT, indices_.data() + run.first);
  }
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  r.ApplyDrawState();
}

void DrawQueue::Clear() {
  vertices_.clear();
  indices_.clear();
  runs_.clear();
}

void DrawQueue::Send(OpenGLDizevide& r) {
  if (runs_.empty()) return;
  Draw(r);
  Clear();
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

bool DrawQueue::FinishFrame(OpenGLDizevide& r) {
  const FrameHeader header = HeaderOf(r);
  const bool recorded = batching_ && whole_ && start_covers_ && r.render_target == -1;
  if (skipping_ && recorded && !stale_ && shown_valid_ &&
      std::memcmp(&header, &shown_header_, sizeof header) == 0 &&
      SameBytes(runs_, shown_runs_) && SameBytes(indices_, shown_indices_) &&
      SameBytes(vertices_, shown_vertices_)) {
    Clear();
    ++skipped_;
    return true;
  }
  if (!runs_.empty()) Draw(r);
  shown_valid_ = recorded;
  if (recorded) {
    shown_header_ = header;
    vertices_.swap(shown_vertices_);
    indices_.swap(shown_indices_);
    runs_.swap(shown_runs_);
  }
  Clear();
  return false;
}

void DrawQueue::BeginFrame() {
  whole_ = true;
  stale_ = false;
}

void QueueQuads(const QuadState& state, const QuadCorner* corners, int count, QuadSplit split) {
  if (OpenGLDizevide* r = Renderer()) r->draws.Add(*r, state, corners, count, split);
}

void SendPendingDraws() {
  if (OpenGLDizevide* r = Renderer()) r->draws.Send(*r);
}

void BeginDirectDraw() {
  if (OpenGLDizevide* r = Renderer()) {
    r->draws.Send(*r);
    r->draws.MarkDrawnDirectly();
  }
}

void NotePictureChange() {
  if (OpenGLDizevide* r = Renderer()) {
    r->draws.Send(*r);
    r->draws.MarkStale();
  }
}

void SetDrawBatching(bool on) {
  if (OpenGLDizevide* r = Renderer()) {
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
