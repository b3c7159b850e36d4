// Whole-process benchmark of drawing speed against plain GL: each workload
// is drawn through the runtime (DrawSprite, StretchSprite as the editor
// draws its tiles, DrawSpriteRotZoom, PrintText) and through a reference
// written here in plain GL that sends the same quads as one vertex array
// (indexed triangles) per frame, with the same texture, blending and alpha
// test, in the same context. The two alternate frame by frame; each
// frame is finished with glFinish, so the time includes the rasteriser's
// work (Mesa llvmpipe under Xvfb). Prints frames per second of both and
// their ratio (runtime / reference; 1.0 is as fast as plain GL).
// QBX_BENCH_ONLY=NAME measures only the workloads whose name holds NAME.
// Needs a display; `make bench` gives it a virtual one when there is none.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/str_value.h"
#include "core/value_array.h"
#include "frame/app_main.h"
#include "frame/clock.h"
#include "frame/end_program.h"
#include "frame/frame_loop.h"
#include "gfx2d/draw_queue.h"
#include "gfx2d/font.h"
#include "gfx2d/renderer.h"
#include "gfx2d/sprite_draw.h"
#include "gfx2d/sprite_slots.h"

namespace {

constexpr int kSpriteSlot = 1;
constexpr int kTileSize = 25;  // the editor's tiles: 32 x 32 pictures drawn 25 x 25
constexpr int kTextLine = 50;  // characters per PrintText call

enum class Workload { kDrawSprite, kStretchSprite, kRotZoom, kPrintText };

struct Corner {
  float x, y, u, v;
};

// Where sprite i of a frame goes: spread over the window, shifted each frame.
int SpriteX(int i, int frame) { return (i * 37 + frame * 3) % 600; }
int SpriteY(int i, int frame) { return (i * 53 + frame * 2) % 440; }
float Angle(int i, int frame) { return static_cast<float>((i * 7 + frame) % 360); }

// A keyed ring on an opaque square, so the alpha test has work to do.
bool MakeSprite() {
  qbx::ValueArray<int32_t> pixels;
  qbx::DimArray(pixels, 32 * 32);
  for (int i = 0; i < 32 * 32; ++i) {
    const int x = i % 32 - 16, y = i / 32 - 16;
    pixels[i] = (x * x + y * y > 200) ? 0 : static_cast<int32_t>(0xFF2080E0u);
  }
  return qbx::ArrayToSprite(pixels, kSpriteSlot, 32, 32);
}

const qbx::StrValue& TextLine() {
  static const qbx::StrValue line(
      std::string("The quick brown fox jumps over the lazy dog 0123456").substr(0, kTextLine).c_str());
  return line;
}

void DrawThroughRuntime(Workload w, int count, int frame) {
  switch (w) {
    case Workload::kDrawSprite:
      for (int i = 0; i < count; ++i) qbx::DrawSprite(kSpriteSlot, SpriteX(i, frame), SpriteY(i, frame));
      break;
    case Workload::kStretchSprite:
      for (int i = 0; i < count; ++i) {
        qbx::StretchSprite(kSpriteSlot, SpriteX(i, frame), SpriteY(i, frame), kTileSize, kTileSize);
      }
      break;
    case Workload::kRotZoom:
      for (int i = 0; i < count; ++i) {
        qbx::DrawSpriteRotZoom(kSpriteSlot, SpriteX(i, frame), SpriteY(i, frame), Angle(i, frame), 1.0);
      }
      break;
    case Workload::kPrintText:
      for (int i = 0; i < count / kTextLine; ++i) {
        qbx::PrintText(TextLine(), SpriteX(i, frame) % 300, SpriteY(i, frame), 1);
      }
      break;
  }
  qbx::SendPendingDraws();
}

// ---- the plain-GL reference ----------------------------------------------------

std::vector<Corner> g_quads;
std::vector<GLuint> g_indices;  // two triangles per quad

void Quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1) {
  g_quads.push_back({x0, y0, u0, v0});
  g_quads.push_back({x1, y0, u1, v0});
  g_quads.push_back({x1, y1, u1, v1});
  g_quads.push_back({x0, y1, u0, v1});
}

void BuildReferenceQuads(Workload w, int count, int frame) {
  const qbx::SpriteSlot& s = qbx::Renderer()->sprites[kSpriteSlot];
  g_quads.clear();
  g_indices.clear();
  switch (w) {
    case Workload::kDrawSprite:
    case Workload::kStretchSprite: {
      const float size = w == Workload::kDrawSprite ? 32.0f : kTileSize;
      for (int i = 0; i < count; ++i) {
        const float x = static_cast<float>(SpriteX(i, frame)), y = static_cast<float>(SpriteY(i, frame));
        Quad(x, y, x + size, y + size, 0, s.vMax, s.uMax, 0);
      }
      break;
    }
    case Workload::kRotZoom:
      for (int i = 0; i < count; ++i) {
        const float rad = Angle(i, frame) * 0.017453292f, c = std::cos(rad), sn = std::sin(rad);
        const float cx = static_cast<float>(SpriteX(i, frame) + 16), cy = static_cast<float>(SpriteY(i, frame) + 16);
        const float d[4][2] = {{-16, 16}, {16, 16}, {16, -16}, {-16, -16}};
        const float t[4][2] = {{0, 0}, {s.uMax, 0}, {s.uMax, s.vMax}, {0, s.vMax}};
        for (int k = 0; k < 4; ++k) {
          g_quads.push_back({cx + c * d[k][0] + sn * d[k][1], cy - sn * d[k][0] + c * d[k][1], t[k][0], t[k][1]});
        }
      }
      break;
    case Workload::kPrintText: {
      const qbx::SpriteSlot& font = qbx::Renderer()->sprites[qbx::kFontSlotBase + qbx::CurrentFont()];
      const qbx::GlyphMetrics* metrics = qbx::FontMetrics(qbx::CurrentFont());
      const float ch = static_cast<float>(font.height / 8), tr = font.vMax / 8;
      for (int i = 0; i < count / kTextLine; ++i) {
        float px = static_cast<float>(SpriteX(i, frame) % 300);
        const float py = static_cast<float>(SpriteY(i, frame));
        for (uint32_t k = 0; k < TextLine().Length(); ++k) {
          const int code = static_cast<unsigned char>(TextLine().Text()[k]) % 128;
          const float tb = tr * static_cast<float>(7 - code / 16);
          const qbx::GlyphMetrics& g = metrics[code];
          Quad(px, py, px + g.width, py + ch, g.u0, tb + tr, g.u1, tb);
          px += g.width;
        }
      }
      break;
    }
  }
  for (GLuint q = 0; q < g_quads.size(); q += 4) {
    for (GLuint k : {0u, 1u, 2u, 0u, 2u, 3u}) g_indices.push_back(q + k);
  }
}

void DrawReference(Workload w, int count, int frame) {
  BuildReferenceQuads(w, count, frame);
  qbx::OpenGLDizevide* r = qbx::Renderer();
  const bool text = w == Workload::kPrintText;
  const qbx::SpriteSlot& s = r->sprites[text ? qbx::kFontSlotBase + qbx::CurrentFont() : kSpriteSlot];
  // Every state a plain program would set for its frame, once.
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, s.texture);
  if (!text) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  }
  glDisable(GL_BLEND);
  glEnable(GL_ALPHA_TEST);
  glAlphaFunc(GL_GREATER, 0.05f);
  glColor4f(1, 1, 1, 1);
  glVertexPointer(2, GL_FLOAT, sizeof(Corner), &g_quads[0].x);
  glTexCoordPointer(2, GL_FLOAT, sizeof(Corner), &g_quads[0].u);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  // Indexed triangles: on this GL, faster than the same quads as GL_QUADS.
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(g_indices.size()), GL_UNSIGNED_INT,
                 g_indices.data());
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
}

// ---- measuring -------------------------------------------------------------------

// Milliseconds for `frames` frames of one side; the back buffer is cleared
// between frames, outside the time.
double TimeFrames(bool reference, Workload w, int count, int frames, int* frame) {
  double total = 0;
  for (int i = 0; i < frames; ++i, ++*frame) {
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
    const double start = qbx::TimerMs();
    if (reference) {
      DrawReference(w, count, *frame);
    } else {
      DrawThroughRuntime(w, count, *frame);
    }
    glFinish();
    total += qbx::TimerMs() - start;
    // The runtime's state cache must not trust what the reference set.
    if (reference) qbx::Renderer()->Reset2DState();
  }
  return total;
}

void Measure(const char* name, Workload w, int count, double goal) {
  // Frames of the two sides alternate one by one (which goes first
  // alternating too), so that a change in the machine's load falls on both;
  // the ratio is the median over the pairs.
  const int pairs = std::max(15, 30000 / count);
  int frame = 0;
  TimeFrames(false, w, count, 2, &frame);  // warm both paths up
  TimeFrames(true, w, count, 2, &frame);
  double runtime_ms = 0, reference_ms = 0;
  std::vector<double> ratios;
  for (int pair = 0; pair < pairs; ++pair) {
    const bool reference_first = pair % 2 == 1;
    const double first = TimeFrames(reference_first, w, count, 1, &frame);
    const double second = TimeFrames(!reference_first, w, count, 1, &frame);
    const double a = reference_first ? second : first, b = reference_first ? first : second;
    runtime_ms += a;
    reference_ms += b;
    ratios.push_back(b / a);
  }
  std::sort(ratios.begin(), ratios.end());
  const double ratio = ratios[ratios.size() / 2];
  std::printf("%-22s %6d  %8.1f  %8.1f  %6.2f  %s (goal %.2f)\n", name, count,
              1000.0 * pairs / runtime_ms, 1000.0 * pairs / reference_ms, ratio,
              ratio >= goal ? "ok  " : "LOW ", goal);
  std::fflush(stdout);
}

}  // namespace

void AppMain() {
  qbx::LimitFps(0);
  if (!MakeSprite()) {
    std::printf("could not make the sprite\n");
    qbx::EndProgram();
  }
  qbx::SetFont(0);
  qbx::ShowScreen();
  std::printf("%-22s %6s  %8s  %8s  %6s\n", "workload", "/frame", "runtime", "plain GL", "ratio");
  std::printf("%-22s %6s  %8s  %8s\n", "", "", "fps", "fps");
  struct Row {
    const char* name;
    Workload w;
    double goal;
  } rows[] = {{"DrawSprite 32x32", Workload::kDrawSprite, 0.95},
              {"StretchSprite 25x25", Workload::kStretchSprite, 0.9},
              {"DrawSpriteRotZoom", Workload::kRotZoom, 0.8},
              {"PrintText (glyphs)", Workload::kPrintText, 0.95}};
  const char* only = std::getenv("QBX_BENCH_ONLY");
  for (const Row& row : rows) {
    if (only && !std::strstr(row.name, only)) continue;
    for (int count : {500, 2000, 8000}) Measure(row.name, row.w, count, row.goal);
  }
  qbx::EndProgram();
}
