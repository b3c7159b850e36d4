// Drawing meshes (see mesh_drawable.h). Vertex records go to GL as
// interleaved arrays; the effects of the scene's effect light write their
// per-vertex values into a copy of the shape (the work buffer) first: the
// light direction in tangent space as the colour for bump shading, the
// ramp coordinates as the texture coordinates for cel shading.
#include "gfx3d/mesh_drawable.h"

#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <tuple>

#include "gfx2d/gl_extensions.h"
#include "gfx2d/renderer.h"
#include "gfx3d/scene.h"

namespace qbx {
namespace {

// Frames beyond this many bytes together stay in client memory.
constexpr size_t kMostStaticBytes = size_t{64} << 20;
constexpr int kRampWidth = 32;

// base is either a real pointer or a byte offset into a bound buffer; in both cases the field's
// offset is added to it.
const char* Field(const char* base, size_t offset) { return base + offset; }

// A zero vector is left as it is instead of being divided by zero.
void Normalise(float v[3]) {
  const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (len > 0) {
    for (int i = 0; i < 3; ++i) v[i] /= len;
  }
}

float Dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The cel ramp's brightness at x (0..1 of the light's strength): three
// flat bands, so that shading falls in steps.
float Band(float x) { return x < 0.4f ? 0.45f : x < 0.75f ? 0.75f : 1.0f; }

// The effect light in the mesh's own space (the inverse of the transform).
bool LocalLight(Dizevide3D& scene, float out[3]) {
  // The light is expressed in the mesh's own space by inverting the current transform. A singular
  // transform makes Draw skip the mesh.
  Mat4 inverse;
  if (!Invert(scene.transforms.Current(), &inverse)) return false;
  const float* l = scene.effect_position();
  const float world[4] = {l[0], l[1], l[2], 1};
  float local[4];
  Transform(inverse, world, local);
  // The position is transformed with w = 1 and then divided by the resulting w; a w of zero has no
  // finite point.
  if (local[3] == 0) return false;
  for (int i = 0; i < 3; ++i) out[i] = local[i] / local[3];
  return true;
}

void BindUnit(const MeshTexture& t, float offset_u, float offset_v, bool sphere_map) {
  glBindTexture(GL_TEXTURE_2D, t.name);
  glEnable(GL_TEXTURE_2D);
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  // GL applies the translate before the scale, so the coordinate becomes (u + offset) * u_max. For
  // example, u 1, offset 0.1 and u_max 0.5 give 0.55.
  glScalef(t.u_max, t.v_max, 1);
  glTranslatef(offset_u, offset_v, 0);
  glMatrixMode(GL_MODELVIEW);
  if (sphere_map) {
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
  }
}

// Undoes what BindUnit and the bump combiner set on the active unit: identity texture matrix, no
// texgen, and the modulate mode back.
void UnbindUnit() {
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glDisable(GL_TEXTURE_GEN_S);
  glDisable(GL_TEXTURE_GEN_T);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

}  // namespace

// One settings object shared by every draw, created on first use.
MeshDrawSettings& DrawSettings() {
  static MeshDrawSettings settings;
  return settings;
}

MeshObjectX::~MeshObjectX() { ReleaseGL(); }

// Buffer names are deleted only when the extension is present, but they are zeroed in every case.
// Zeroing ramp_ makes MakeRamp build a new ramp next time.
void MeshObjectX::ReleaseGL() {
  const GLExtensions& ext = GLExt();
  if (ext.DeleteBuffersARB) {
    if (static_buffer_) ext.DeleteBuffersARB(1, &static_buffer_);
    if (stream_buffer_) ext.DeleteBuffersARB(1, &stream_buffer_);
  }
  static_buffer_ = stream_buffer_ = 0;
  if (ramp_ && Renderer()) Renderer()->state_cache.DeleteTexture(&ramp_);
  ramp_ = 0;
}

// Prepare must follow any change to the frames. It drops the GL objects and the caches built from
// the old geometry: the shadow caster, the position groups and the work copy.
void MeshObjectX::Prepare() {
  ReleaseGL();
  caster_ready_ = false;
  same_position_.clear();
  work_.clear();
  const GLExtensions& ext = GLExt();
  const size_t frame_bytes = static_cast<size_t>(vertex_count()) * sizeof(MeshVertex);
  // With no renderer, no buffer extension, empty frames or more than kMostStaticBytes in total, no
  // static buffer is made and Draw streams the data or uses client memory.
  if (!Renderer() || !ext.GenBuffersARB || frame_bytes == 0 || frames.size() * frame_bytes > kMostStaticBytes) {
    return;
  }
  ext.GenBuffersARB(1, &static_buffer_);
  ext.BindBufferARB(GL_ARRAY_BUFFER_ARB, static_buffer_);
  std::vector<MeshVertex> all;
  all.reserve(frames.size() * static_cast<size_t>(vertex_count()));
  for (const MeshFrame& f : frames) all.insert(all.end(), f.vertices.begin(), f.vertices.end());
  // All frames go into one buffer back to back, so frame a starts at byte a * vertex_count *
  // sizeof(MeshVertex).
  ext.BufferDataARB(GL_ARRAY_BUFFER_ARB, static_cast<GLsizeiptrARB>(all.size() * sizeof(MeshVertex)),
                    all.data(), GL_STATIC_DRAW_ARB);
  ext.BindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
}

const MeshVertex* MeshObjectX::Shape(int a, int b, float t) {
  const std::vector<MeshVertex>& fa = frames[a].vertices;
  // Without blending, the result points into the frame itself, not into work_. Draw relies on this
  // to tell when the static buffer holds the shape.
  if (a == b || t == 0) return fa.data();
  const std::vector<MeshVertex>& fb = frames[b].vertices;
  work_.assign(fa.begin(), fa.end());
  for (size_t i = 0; i < work_.size(); ++i) {
    MeshVertex& v = work_[i];
    const MeshVertex& w = fb[i];
    // Linear blend: with t 0.25, x going from 0 to 4 gives 1. Normals are blended the same way and
    // are not renormalised here.
    v.x += t * (w.x - v.x);
    v.y += t * (w.y - v.y);
    v.z += t * (w.z - v.z);
    v.nx += t * (w.nx - v.nx);
    v.ny += t * (w.ny - v.ny);
    v.nz += t * (w.nz - v.nz);
  }
  return work_.data();
}

// Fills compact_ with blended positions and normals and takes texture coordinates and colour from
// frame a. It is used only when no per-vertex effect needs whole records.
void MeshObjectX::Blend(int a, int b, float t) {
  const std::vector<MeshVertex>& fa = frames[a].vertices;
  const std::vector<MeshVertex>& fb = frames[b].vertices;
  compact_.resize(fa.size());
  for (size_t i = 0; i < fa.size(); ++i) {
    const MeshVertex& v = fa[i];
    const MeshVertex& w = fb[i];
    compact_[i] = CompactVertex{v.x + t * (w.x - v.x),    v.y + t * (w.y - v.y),    v.z + t * (w.z - v.z),
                                v.nx + t * (w.nx - v.nx), v.ny + t * (w.ny - v.ny), v.nz + t * (w.nz - v.nz),
                                v.u, v.v, v.r, v.g, v.b, v.a};
  }
}

void MeshObjectX::MakeRamp() {
  if (ramp_) return;
  int rows = 1;
  while (rows < static_cast<int>(colours.size())) rows *= 2;
  row_scale_ = 1.0f / static_cast<float>(rows);
  // The fill with 255 leaves alpha opaque and the padding rows white.
  std::vector<uint8_t> pixels(static_cast<size_t>(rows) * kRampWidth * 4, 255);
  for (int row = 0; row < static_cast<int>(colours.size()); ++row) {
    // Colours at or above kFirstControlCode get a white row.
    const uint32_t c = colours[row] >= kFirstControlCode ? 0xFFFFFF : colours[row];
    for (int x = 0; x < kRampWidth; ++x) {
      const float band = Band((static_cast<float>(x) + 0.5f) / kRampWidth);
      uint8_t* p = &pixels[(static_cast<size_t>(row) * kRampWidth + x) * 4];
      // Channel k takes byte k of the colour, low byte first, scaled by the band.
      for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>(static_cast<float>((c >> (8 * k)) & 0xFF) * band);
    }
  }
  glGenTextures(1, &ramp_);
  glBindTexture(GL_TEXTURE_2D, ramp_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kRampWidth, rows, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  Renderer()->state_cache.NoteTextureParams(ramp_, GL_CLAMP_TO_EDGE, GL_NEAREST, GL_NEAREST);
}

void MeshObjectX::MakeTangents(bool smooth) {
  // Tangents are built for whole triangles only, so the count is cut to a multiple of three.
  const int count = vertex_count() / 3 * 3;
  for (int i = 0; i < count; i += 3) {
    // The triangle's axes along u and v, shared by its three corners.
    const MeshVertex* c = &work_[i];
    const float e1[3] = {c[1].x - c[0].x, c[1].y - c[0].y, c[1].z - c[0].z};
    const float e2[3] = {c[2].x - c[0].x, c[2].y - c[0].y, c[2].z - c[0].z};
    const float du1 = c[1].u - c[0].u, dv1 = c[1].v - c[0].v;
    const float du2 = c[2].u - c[0].u, dv2 = c[2].v - c[0].v;
    float det = du1 * dv2 - du2 * dv1;
    // When the u and v edges are nearly parallel, the determinant is replaced by 1 and the
    // normalisation below fixes the length.
    det = std::fabs(det) < 1e-12f ? 1 : 1 / det;
    float tan[3], bit[3];
    for (int k = 0; k < 3; ++k) {
      tan[k] = (e1[k] * dv2 - e2[k] * dv1) * det;
      bit[k] = (e2[k] * du1 - e1[k] * du2) * det;
    }
    Normalise(tan);
    Normalise(bit);
    for (int k = 0; k < 3; ++k) {
      std::copy(tan, tan + 3, work_[i + k].tangent);
      std::copy(bit, bit + 3, work_[i + k].bitangent);
    }
  }
  if (!smooth) return;
  // The groups of indices at exactly the same position in frame 0 are built once and kept in
  // same_position_ as runs ended by -1, for example 3, 7, 12, -1.
  if (same_position_.empty()) {
    using Key = std::tuple<float, float, float>;
    std::map<Key, std::vector<int>> at;
    for (int i = 0; i < count; ++i) {
      const MeshVertex& v = frames[0].vertices[i];
      at[Key{v.x, v.y, v.z}].push_back(i);
    }
    for (const auto& [key, group] : at) {
      same_position_.insert(same_position_.end(), group.begin(), group.end());
      same_position_.push_back(-1);
    }
  }
  // Each run's tangents and bitangents are summed, renormalised and written back to every member.
  size_t start = 0;
  for (size_t i = 0; i < same_position_.size(); ++i) {
    if (same_position_[i] >= 0) continue;
    float tan[3] = {0, 0, 0}, bit[3] = {0, 0, 0};
    for (size_t j = start; j < i; ++j) {
      for (int k = 0; k < 3; ++k) {
        tan[k] += work_[same_position_[j]].tangent[k];
        bit[k] += work_[same_position_[j]].bitangent[k];
      }
    }
    Normalise(tan);
    Normalise(bit);
    for (size_t j = start; j < i; ++j) {
      std::copy(tan, tan + 3, work_[same_position_[j]].tangent);
      std::copy(bit, bit + 3, work_[same_position_[j]].bitangent);
    }
    start = i + 1;
  }
}

void MeshObjectX::DrawShadow(Dizevide3D& scene, int a, int b, float t) {
  const int count = vertex_count() / 3 * 3;
  if (count == 0 || !scene.shadow_pass_open()) return;
  const MeshVertex* shape = Shape(a, b, t);
  // positions_ holds the blended shape as plain x, y, z triples, the form CastShadow takes.
  positions_.resize(static_cast<size_t>(count) * 3);
  for (int i = 0; i < count; ++i) {
    positions_[3 * i] = shape[i].x;
    positions_[3 * i + 1] = shape[i].y;
    positions_[3 * i + 2] = shape[i].z;
  }
  // The edges come from frame 0; every frame shares its layout.
  if (!caster_ready_) {
    std::vector<float> first(static_cast<size_t>(count) * 3);
    for (int i = 0; i < count; ++i) {
      const MeshVertex& v = frames[0].vertices[i];
      first[3 * i] = v.x;
      first[3 * i + 1] = v.y;
      first[3 * i + 2] = v.z;
    }
    // The caster is built once from frame 0's triangles, count / 3 of them, and reused for every
    // later frame and blend.
    caster_.Build(first.data(), count / 3);
    caster_ready_ = true;
  }
  CastShadow(scene, caster_, positions_.data());
}

void MeshObjectX::Draw(Dizevide3D& scene, int a, int b, float t, const MeshTexture* unit0,
                       const MeshTexture* unit1) {
  const int count = vertex_count() / 3 * 3;
  if (count == 0) return;
  OpenGLDizevide* r = scene.renderer();
  GLStateCache& gl = r->state_cache;
  const GLExtensions& ext = GLExt();
  const bool effect = scene.effect_on();
  // Bump shading needs a first texture and multitexture support. Without them the effect is
  // dropped and the mesh is drawn plainly.
  const bool bump = effect && scene.effect_mode() == LightEffect::kBump && unit0 && ext.ActiveTextureARB;
  const bool cel = effect && scene.effect_mode() == LightEffect::kCel;
  float light[3] = {0, 0, 1};
  if ((bump || cel) && !LocalLight(scene, light)) return;

  const bool per_vertex_effect = bump || cel;
  const bool blended = a != b && t != 0;
  // A plain blended shape goes out in the compact layout: less to write
  // and to stream than whole records.
  if (blended && !per_vertex_effect) Blend(a, b, t);
  // A null shape marks the compact layout from here on.
  const MeshVertex* shape = blended && !per_vertex_effect ? nullptr : Shape(a, b, t);
  if (per_vertex_effect) {
    // When the shape points into a frame, it is copied so the effect can overwrite values without
    // touching the frame.
    if (shape != work_.data()) work_.assign(shape, shape + vertex_count());
    if (cel) MakeRamp();
    if (bump) MakeTangents(scene.smoothing() == 2);
    for (int i = 0; i < count; ++i) {
      MeshVertex& v = work_[i];
      float to_light[3] = {light[0] - v.x, light[1] - v.y, light[2] - v.z};
      Normalise(to_light);
      float n[3] = {v.nx, v.ny, v.nz};
      Normalise(n);
      if (cel) {
        // The u coordinate is N·L clamped to 0.05..0.95, so it stays inside the ramp's first and
        // last texels.
        v.u = std::clamp(Dot(n, to_light), 0.05f, 0.95f);
        // The row's centre: with 8 rows, colour index 2 gives v = 2.5/8.
        v.v = (static_cast<float>(v.colour_index) + 0.5f) * row_scale_;
        continue;
      }
      const float in_tangent_space[3] = {Dot(to_light, v.tangent), Dot(to_light, v.bitangent), Dot(to_light, n)};
      // The tangent-space light direction is mapped from -1..1 to 0..1, so it can go out as a
      // colour for the DOT3 combiner.
      for (int k = 0; k < 3; ++k) v.light[k] = in_tangent_space[k] * 0.5f + 0.5f;
    }
    shape = work_.data();
  }

  // Where the vertices are: a frame of the static buffer, the stream
  // buffer, or client memory; as records or in the compact layout.
  const bool compact = shape == nullptr;
  const void* data = compact ? static_cast<const void*>(compact_.data()) : static_cast<const void*>(shape);
  const size_t size = static_cast<size_t>(count) * (compact ? sizeof(CompactVertex) : sizeof(MeshVertex));
  const char* base = static_cast<const char*>(data);
  bool buffered = false;
  if (ext.BindBufferARB) {
    // The static buffer is used only when the shape is still an untouched frame, meaning no blend
    // and no effect.
    if (!compact && shape != work_.data() && static_buffer_) {
      ext.BindBufferARB(GL_ARRAY_BUFFER_ARB, static_buffer_);
      base = reinterpret_cast<const char*>(static_cast<size_t>(a) * vertex_count() * sizeof(MeshVertex));
      buffered = true;
    } else if (ext.GenBuffersARB) {
      // Everything else is uploaded to the stream buffer again on each draw, and then the pointers
      // become offsets from 0.
      if (!stream_buffer_) ext.GenBuffersARB(1, &stream_buffer_);
      ext.BindBufferARB(GL_ARRAY_BUFFER_ARB, stream_buffer_);
      ext.BufferDataARB(GL_ARRAY_BUFFER_ARB, static_cast<GLsizeiptrARB>(size), data, GL_STREAM_DRAW_ARB);
      base = nullptr;
      buffered = true;
    }
  }
  const GLsizei stride = compact ? sizeof(CompactVertex) : sizeof(MeshVertex);
  const size_t at_position = compact ? offsetof(CompactVertex, x) : offsetof(MeshVertex, x);
  const size_t at_normal = compact ? offsetof(CompactVertex, nx) : offsetof(MeshVertex, nx);
  const size_t at_uv = compact ? offsetof(CompactVertex, u) : offsetof(MeshVertex, u);
  const size_t at_colour = compact ? offsetof(CompactVertex, r) : offsetof(MeshVertex, r);
  // Fixed-function lighting is used only without an effect, because the effects put their own
  // shading into colour or texture coordinates.
  const bool lit = !per_vertex_effect && scene.light_mask() != 0;
  const bool sphere_map = DrawSettings().sphere_map && !per_vertex_effect;
  gl.Set(GL_LIGHTING, lit);

  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, stride, Field(base, at_position));
  if (lit || sphere_map) {
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, stride, Field(base, at_normal));
  }
  bool colour_array = false;
  if (bump) {
    glEnableClientState(GL_COLOR_ARRAY);
    // Bump never uses the compact layout, so the light field's MeshVertex offset always holds
    // here.
    glColorPointer(3, GL_FLOAT, stride, Field(base, offsetof(MeshVertex, light)));
    colour_array = true;
  } else if (has_colours && !cel) {
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(4, GL_FLOAT, stride, Field(base, at_colour));
    colour_array = true;
  } else {
    // With no colour array, a constant white at the renderer's current alpha is used; cel takes
    // its colour from the ramp instead.
    gl.Colour(1, 1, 1, r->current_alpha);
  }

  // Texture units: the ramp alone for cel shading; else the mesh's pair.
  const MeshTexture ramp{ramp_, 1, 1};
  const MeshTexture* first = cel ? &ramp : unit0;
  const MeshTexture* second = cel ? nullptr : unit1;
  // The ramp is sampled without the settings' texture offset, so cel coordinates land on their
  // bands and rows.
  const float ou = cel ? 0 : DrawSettings().texture_offset[0], ov = cel ? 0 : DrawSettings().texture_offset[1];
  if (first) {
    BindUnit(*first, ou, ov, sphere_map);
    gl.Enable(GL_TEXTURE_2D);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, stride, Field(base, at_uv));
    if (bump) {
      glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
      glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_DOT3_RGB_ARB);
      glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB_ARB, GL_PRIMARY_COLOR_ARB);
      glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB_ARB, GL_SRC_COLOR);
      glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB_ARB, GL_TEXTURE);
      glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB_ARB, GL_SRC_COLOR);
    }
  } else {
    gl.Disable(GL_TEXTURE_2D);
  }
  // The second unit is used only when the first is bound and both multitexture entry points exist.
  // It reuses the same texture coordinates.
  const bool two_units = first && second && ext.ActiveTextureARB && ext.ClientActiveTextureARB;
  if (two_units) {
    ext.ActiveTextureARB(GL_TEXTURE1_ARB);
    ext.ClientActiveTextureARB(GL_TEXTURE1_ARB);
    BindUnit(*second, ou, ov, sphere_map);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, stride, Field(base, at_uv));
  }

  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  // The mesh's transform is applied around this draw only.
  glMultMatrixf(scene.transforms.Current().m);
  glDrawArrays(GL_TRIANGLES, 0, count);
  glPopMatrix();

  // The second unit is undone first, and then both selectors go back to unit 0, so the cleanup
  // below acts on the first unit.
  if (two_units) {
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    UnbindUnit();
    glDisable(GL_TEXTURE_2D);
    ext.ClientActiveTextureARB(GL_TEXTURE0_ARB);
    ext.ActiveTextureARB(GL_TEXTURE0_ARB);
  }
  if (first) {
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    UnbindUnit();
  }
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  if (colour_array) {
    glDisableClientState(GL_COLOR_ARRAY);
    // After a colour array the GL current colour is undefined, so the cache must not keep its
    // recorded colour.
    gl.ForgetColour();
  }
  // Unbinding the buffer keeps later client-memory pointers from being read as buffer offsets.
  if (buffered) ext.BindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
  // Binding a texture here went around the renderer's 2D binding.
  r->current_texture_slot = -1;
}

}  // namespace qbx
