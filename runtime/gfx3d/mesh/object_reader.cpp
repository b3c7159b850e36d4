// Object file reader (see object_reader.h). The text form is ours to read:
//   DDDA version
//   [version <= 1.1]  T, T pairs "u v"; K, K faces "a b c n i0 t0 ... in tn"
//   F, per frame: n, n vertices "x y z" (and "nx ny nz" from version 1.1)
// A face's triple (a, b, c) is its normal, used for its corners when the
// vertices carry none (zero: computed from the corners); its corners are
// pairs (vertex index, texture pair index) and make a fan of triangles.
// Without faces the vertices of each frame are a triangle list themselves.
#include "gfx3d/mesh/object_reader.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gfx3d/mesh/normal_table.h"

namespace qbx {
namespace {

constexpr uint32_t kWhite = 0xFFFFFF;

// ---- binary form ------------------------------------------------------------

class ByteReader {
 public:
  // Every read first checks the bytes that remain. A read that would run past the end returns
  // false and leaves the position unchanged, so a short file shows up as a failed read.
  ByteReader(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
  size_t left() const { return static_cast<size_t>(end_ - p_); }
  bool Take(void* out, size_t n) {
    if (left() < n) return false;
    std::memcpy(out, p_, n);
    p_ += n;
    return true;
  }
  bool U32(uint32_t* v) {
    uint8_t b[4];
    if (!Take(b, 4)) return false;
    *v = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
    return true;
  }
  bool I32(int32_t* v) {
    uint32_t u;
    if (!U32(&u)) return false;
    *v = static_cast<int32_t>(u);
    return true;
  }
  bool F32(float* v) {
    uint32_t u;
    if (!U32(&u)) return false;
    std::memcpy(v, &u, 4);
    return true;
  }
  bool F64(double* v) {
    uint32_t lo, hi;
    if (!U32(&lo) || !U32(&hi)) return false;
    // The low word comes first, which is the order ObjectFileBytes writes a double's bits in.
    const uint64_t bits = lo | (static_cast<uint64_t>(hi) << 32);
    std::memcpy(v, &bits, 8);
    return true;
  }
  bool U8(uint8_t* v) { return Take(v, 1); }

 private:
  const uint8_t* p_;
  const uint8_t* end_;
};

ObjectReadResult Fail(std::string* message, const std::string& why) {
  *message = why;
  return ObjectReadResult::kReadError;
}

// A count read from the file that is negative or larger than `left` bytes
// could hold at `each` bytes per item.
bool CountFits(int32_t count, size_t left, size_t each) {
  // Dividing instead of multiplying keeps the test from overflowing. With 100 bytes left at 8
  // bytes per item, 12 items pass at most, and a count of two billion fails before any resize.
  return count >= 0 && static_cast<size_t>(count) <= left / each;
}

// Checks the colour index and gives the vertex its colour.
bool ApplyColour(MeshVertex* v, uint8_t index, const std::vector<uint32_t>& colours) {
  // The index is stored before it is checked. With no colour table the vertex is white and only
  // index 0 is accepted.
  v->colour_index = index;
  if (colours.empty()) {
    v->SetColour(kWhite);
    return index == 0;
  }
  if (index >= colours.size()) return false;
  v->SetColour(colours[index]);
  return true;
}

ObjectReadResult ReadBinary(const uint8_t* data, size_t size, MeshObject* mesh, std::string* message) {
  ByteReader in(data, size);
  uint32_t magic;
  double version;
  // The magic is read again from the start; ReadObject has already matched it.
  if (!in.U32(&magic) || !in.F64(&version)) return Fail(message, "# read error\n");
  // The test is written as a negation so that a NaN version, for which every comparison is false,
  // is rejected too.
  if (!(version >= 1.02 && version <= kNewestObjectVersion)) {
    char line[96];
    std::snprintf(line, sizeof line, "Wrong .ddd version: %.2f. Can use 1.02-%.2f\n", version,
                  kNewestObjectVersion);
    *message = line;
    return ObjectReadResult::kWrongVersion;
  }
  // Every accepted version below the newest is quantised: each frame carries an offset and a
  // scale, and each position is stored as three bytes.
  const bool quantised = version < kNewestObjectVersion;
  int32_t frames, colours, pairs;
  if (!in.I32(&frames) || !in.I32(&colours) || !in.I32(&pairs)) return Fail(message, "# read error\n");
  // The checks use the bytes left after the three counts, before anything is allocated: 4 bytes
  // per colour, 8 per texture pair (two floats), and at least the 4-byte count per frame.
  if (!CountFits(colours, in.left(), 4) || !CountFits(pairs, in.left(), 8) ||
      !CountFits(frames, in.left(), 4)) {
    return Fail(message, "# read error\n");
  }
  mesh->colours.resize(static_cast<size_t>(colours));
  // These unchecked reads cannot run short, because CountFits has just made sure that colours * 4
  // bytes remain.
  for (uint32_t& c : mesh->colours) in.U32(&c);
  mesh->has_colours = colours > 0;
  std::vector<float> uv(static_cast<size_t>(pairs) * 2);
  for (float& f : uv) {
    if (!in.F32(&f)) return Fail(message, "# read error\n");
  }
  // Bytes per vertex record: 3 position bytes plus the normal and colour bytes make 5; three
  // floats (12) plus the same two bytes make 14.
  const size_t record = quantised ? 5 : 14;
  mesh->frames.reserve(static_cast<size_t>(frames));
  for (int32_t f = 0; f < frames; ++f) {
    int32_t n;
    float offset[3] = {0, 0, 0}, scale[3] = {1, 1, 1};
    if (!in.I32(&n)) return Fail(message, "# read error\n");
    if (quantised) {
      for (float& o : offset) in.F32(&o);
      for (float& s : scale) {
        if (!in.F32(&s)) return Fail(message, "# read error\n");
      }
    }
    if (!CountFits(n, in.left(), record)) return Fail(message, "# read error\n");
    // Vertex i takes texture pair i, so a frame with more vertices than pairs would index past the
    // uv table.
    if (n > pairs) {
      return Fail(message, "# frame " + std::to_string(f) + " has " + std::to_string(n) +
                               " vertices but the file only " + std::to_string(pairs) +
                               " texture pairs\n");
    }
    // Every later frame must have as many vertices as the mesh already holds, so frames can be
    // blended vertex for vertex.
    if (f > 0 && n != mesh->vertex_count()) {
      return Fail(message, "# frame " + std::to_string(f) + " has " + std::to_string(n) +
                               " vertices, frame 0 " + std::to_string(mesh->vertex_count()) + "\n");
    }
    MeshFrame& frame = mesh->frames.emplace_back();
    frame.vertices.resize(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
      MeshVertex& v = frame.vertices[i];
      v = MeshVertex{};
      uint8_t normal = 0, colour = 0;
      if (quantised) {
        uint8_t q[3] = {};
        in.Take(q, 3);
        // For example, byte 200 with offset 100 and scale 0.01 gives a coordinate of 1.0.
        v.x = (static_cast<float>(q[0]) - offset[0]) * scale[0];
        v.y = (static_cast<float>(q[1]) - offset[1]) * scale[1];
        v.z = (static_cast<float>(q[2]) - offset[2]) * scale[2];
      } else {
        in.F32(&v.x);
        in.F32(&v.y);
        in.F32(&v.z);
      }
      in.U8(&normal);
      in.U8(&colour);
      float nv[3];
      NormalFromIndex(normal, nv);
      v.nx = nv[0];
      v.ny = nv[1];
      v.nz = nv[2];
      v.u = uv[2 * i];
      // v is negated only for quantised versions. Newest-version files, as ObjectFileBytes writes
      // them, keep v as stored, so a write followed by a read returns the same v.
      v.v = quantised ? -uv[2 * i + 1] : uv[2 * i + 1];
      if (!ApplyColour(&v, colour, mesh->colours)) {
        return Fail(message, "# frame " + std::to_string(f) + " vertex " + std::to_string(i) +
                                 ": colour index " + std::to_string(colour) + " beyond the " +
                                 std::to_string(colours) + " colours\n");
      }
    }
  }
  return ObjectReadResult::kOk;
}

// ---- text form --------------------------------------------------------------

class TokenReader {
 public:
  // Splits text into words separated by blanks and skips '#' comments up to the end of the line.
  TokenReader(const uint8_t* data, size_t size)
      : p_(reinterpret_cast<const char*>(data)), end_(p_ + size) {}
  size_t left() const { return static_cast<size_t>(end_ - p_); }

  bool Word(std::string* out) {
    for (;;) {
      while (p_ < end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\r' || *p_ == '\n')) ++p_;
      // Words stop at '#', so a comment that directly follows a number is still skipped here.
      if (p_ < end_ && *p_ == '#') {
        while (p_ < end_ && *p_ != '\n') ++p_;
        continue;
      }
      break;
    }
    if (p_ >= end_) return false;
    const char* start = p_;
    while (p_ < end_ && *p_ != ' ' && *p_ != '\t' && *p_ != '\r' && *p_ != '\n' && *p_ != '#') ++p_;
    out->assign(start, p_);
    return true;
  }
  bool Number(double* v) {
    std::string word;
    // A word longer than 64 characters is rejected before strtod ever sees it.
    if (!Word(&word) || word.size() > 64) return false;
    char* end = nullptr;
    *v = std::strtod(word.c_str(), &end);
    // The whole word must be the number: "1.5x" stops strtod at the x and fails, and infinities
    // and NaN are refused.
    return end && *end == '\0' && std::isfinite(*v);
  }
  bool Float(float* v) {
    double d;
    if (!Number(&d)) return false;
    *v = static_cast<float>(d);
    return true;
  }
  // A count that the remaining text could hold at `tokens` numbers an item
  // (each number at least one character and a blank).
  bool Count(int32_t* n, size_t tokens) {
    double d;
    // Only whole, non-negative values within int32 range are accepted as counts.
    if (!Number(&d) || d < 0 || d != std::floor(d) || d > 2147483647.0) return false;
    *n = static_cast<int32_t>(d);
    // left() is measured after the count itself has been read. For example, 9 bytes left ("1 2 3 4
    // 5") hold at most 9/2+1 = 5 one-digit numbers, so with 2 tokens per item any count above 2
    // fails.
    return static_cast<size_t>(*n) <= (left() / 2 + 1) / tokens;
  }
  bool Index(int32_t* n) {
    double d;
    if (!Number(&d) || d < 0 || d != std::floor(d) || d > 2147483647.0) return false;
    *n = static_cast<int32_t>(d);
    return true;
  }

 private:
  const char* p_;
  const char* end_;
};

// A vertex as read from the text: its position and, from version 1.1, its normal.
struct TextVertex {
  float p[3];
  float n[3];
};
// Index into the current frame's vertices, and index into the texture pair table.
struct TextCorner {
  int32_t vertex, pair;
};
struct TextFace {
  float normal[3];
  std::vector<TextCorner> corners;
};

// Gives the unit cross product of (b - a) and (c - a). A degenerate triangle leaves the zero
// vector instead of dividing by zero.
void FaceNormal(const float a[3], const float b[3], const float c[3], float out[3]) {
  const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const float v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  out[0] = u[1] * v[2] - u[2] * v[1];
  out[1] = u[2] * v[0] - u[0] * v[2];
  out[2] = u[0] * v[1] - u[1] * v[0];
  const float len = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
  if (len > 0) {
    for (int i = 0; i < 3; ++i) out[i] /= len;
  }
}

MeshVertex TextMeshVertex(const TextVertex& tv, const float normal[3], float u, float v) {
  MeshVertex m{};
  m.x = tv.p[0];
  m.y = tv.p[1];
  m.z = tv.p[2];
  m.nx = normal[0];
  m.ny = normal[1];
  m.nz = normal[2];
  m.u = u;
  m.v = v;
  m.SetColour(kWhite);
  return m;
}

ObjectReadResult ReadText(const uint8_t* data, size_t size, MeshObject* mesh, std::string* message) {
  TokenReader in(data, size);
  std::string word;
  if (!in.Word(&word) || word != "DDDA") return Fail(message, "# not an object file\n");
  float version;
  if (!in.Float(&version)) return Fail(message, "# read error\n");
  std::vector<float> uv;
  std::vector<TextFace> faces;
  // Version 1.1 passes both this test and the normals test below, so it has faces as well as
  // per-vertex normals.
  if (version <= 1.1f) {
    int32_t pairs, count;
    if (!in.Count(&pairs, 2)) return Fail(message, "# read error\n");
    uv.resize(static_cast<size_t>(pairs) * 2);
    for (float& f : uv) {
      if (!in.Float(&f)) return Fail(message, "# read error\n");
    }
    // Each face needs at least four numbers: three for its normal and one for its corner count.
    if (!in.Count(&count, 4)) return Fail(message, "# read error\n");
    faces.resize(static_cast<size_t>(count));
    for (TextFace& face : faces) {
      int32_t corners;
      if (!in.Float(&face.normal[0]) || !in.Float(&face.normal[1]) || !in.Float(&face.normal[2]) ||
          !in.Count(&corners, 2)) {
        return Fail(message, "# read error\n");
      }
      face.corners.resize(static_cast<size_t>(corners));
      for (TextCorner& c : face.corners) {
        if (!in.Index(&c.vertex) || !in.Index(&c.pair)) return Fail(message, "# read error\n");
        // Only the pair index can be checked here. Vertex indices are checked against each frame's
        // own count, which the file gives per frame.
        if (c.pair >= pairs) return Fail(message, "# face corner beyond the texture pairs\n");
      }
    }
  }
  const bool normals = version >= 1.1f;
  const size_t per_vertex = normals ? 6 : 3;
  int32_t frames;
  // Each frame holds at least its own vertex count, so the limit is one number per frame.
  if (!in.Count(&frames, 1)) return Fail(message, "# read error\n");
  // Faces may name the same few vertices again and again in every frame;
  // what they expand to is held to a multiple of the text's size.
  const size_t most_records = 8 * size + 3072;
  size_t records = 0;
  std::vector<TextVertex> vertices;
  for (int32_t f = 0; f < frames; ++f) {
    int32_t n;
    if (!in.Count(&n, per_vertex)) return Fail(message, "# read error\n");
    // One buffer is reused frame after frame, and only the current frame's vertices stay in it.
    vertices.assign(static_cast<size_t>(n), TextVertex{});
    for (TextVertex& v : vertices) {
      for (float& c : v.p) {
        if (!in.Float(&c)) return Fail(message, "# read error\n");
      }
      for (float& c : v.n) {
        // Without per-vertex normals the n entries stay zero and nothing is read for them.
        if (normals && !in.Float(&c)) return Fail(message, "# read error\n");
      }
    }
    MeshFrame& frame = mesh->frames.emplace_back();
    if (!faces.empty()) {
      for (const TextFace& face : faces) {
        for (const TextCorner& c : face.corners) {
          if (c.vertex >= n) return Fail(message, "# face corner beyond the frame's vertices\n");
        }
        // A face's corners form a fan around corner 0. Four corners give (0,1,2) and (0,2,3);
        // fewer than three corners give no triangles.
        for (size_t k = 2; k < face.corners.size(); ++k) {
          // The count runs over all frames together. A 1000-byte file, for example, may expand to
          // at most 11072 vertices.
          if ((records += 3) > most_records) return Fail(message, "# faces too many for the file\n");
          const TextCorner corner[3] = {face.corners[0], face.corners[k - 1], face.corners[k]};
          float flat[3] = {face.normal[0], face.normal[1], face.normal[2]};
          if (flat[0] == 0 && flat[1] == 0 && flat[2] == 0) {
            FaceNormal(vertices[corner[0].vertex].p, vertices[corner[1].vertex].p,
                       vertices[corner[2].vertex].p, flat);
          }
          for (const TextCorner& c : corner) {
            const TextVertex& tv = vertices[c.vertex];
            frame.vertices.push_back(
                TextMeshVertex(tv, normals ? tv.n : flat, uv[2 * c.pair], uv[2 * c.pair + 1]));
          }
        }
      }
    } else {
      // The vertices are taken three at a time. One or two vertices left over are dropped, and the
      // texture coordinates are zero.
      for (size_t t = 0; t + 2 < vertices.size(); t += 3) {
        float flat[3];
        FaceNormal(vertices[t].p, vertices[t + 1].p, vertices[t + 2].p, flat);
        for (size_t k = 0; k < 3; ++k) {
          frame.vertices.push_back(TextMeshVertex(vertices[t + k], normals ? vertices[t + k].n : flat, 0, 0));
        }
      }
    }
    // Without faces, frames with different vertex counts expand to different sizes and are refused
    // here.
    if (f > 0 && frame.vertices.size() != mesh->frames[0].vertices.size()) {
      return Fail(message, "# frame " + std::to_string(f) + " differs from frame 0 in size\n");
    }
  }
  // The text form has no colours: one white entry, with has_colours false so the drawer uses a
  // constant colour.
  mesh->colours = {kWhite};
  mesh->has_colours = false;
  return ObjectReadResult::kOk;
}

}  // namespace

ObjectReadResult ReadObject(const uint8_t* data, size_t size, MeshObject* mesh, std::string* message) {
  mesh->Clear();
  message->clear();
  uint32_t magic = 0;
  ByteReader head(data, size);
  // Only the first four bytes decide the form. Anything else, including data shorter than four
  // bytes, goes to the text reader, which fails unless the data starts with "DDDA".
  const bool binary = head.U32(&magic) && magic == kObjectMagic;
  const ObjectReadResult result =
      binary ? ReadBinary(data, size, mesh, message) : ReadText(data, size, mesh, message);
  // A read that failed partway leaves nothing behind in the mesh.
  if (result != ObjectReadResult::kOk) mesh->Clear();
  return result;
}

}  // namespace qbx
