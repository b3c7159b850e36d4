// Building meshes (see object_builder.h).
#include "gfx3d/mesh/object_builder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <tuple>

namespace qbx {
namespace {

enum class Group { kStrip, kFan, kList };

// Cross product of the triangle's edges: the face normal times twice its
// area, so larger faces weigh more in a smoothed normal.
void AreaNormal(const MeshVertex* t, float out[3]) {
  // Reads only t[0], t[1] and t[2]; the order they are given sets the direction of the normal.
  const float u[3] = {t[1].x - t[0].x, t[1].y - t[0].y, t[1].z - t[0].z};
  const float v[3] = {t[2].x - t[0].x, t[2].y - t[0].y, t[2].z - t[0].z};
  out[0] = u[1] * v[2] - u[2] * v[1];
  out[1] = u[2] * v[0] - u[0] * v[2];
  out[2] = u[0] * v[1] - u[1] * v[0];
}

void Normalise(float v[3]) {
  const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (len > 0) {
    for (int i = 0; i < 3; ++i) v[i] /= len;
  }
}

// The colour's index in the table, adding it while the table has room and
// else taking the closest colour already there.
uint8_t ColourIndex(uint32_t colour, std::vector<uint32_t>* table) {
  // The first 256 distinct colours each get their own index. After that, the squared distance over
  // the low three bytes picks the nearest, and on a tie the lowest index wins.
  auto it = std::find(table->begin(), table->end(), colour);
  if (it != table->end()) return static_cast<uint8_t>(it - table->begin());
  if (table->size() < 256) {
    table->push_back(colour);
    return static_cast<uint8_t>(table->size() - 1);
  }
  int best = 0, best_distance = 1 << 30;
  for (size_t i = 0; i < table->size(); ++i) {
    int distance = 0;
    for (int shift = 0; shift < 24; shift += 8) {
      const int d = static_cast<int>((colour >> shift) & 0xFF) - static_cast<int>(((*table)[i] >> shift) & 0xFF);
      distance += d * d;
    }
    if (distance < best_distance) {
      best_distance = distance;
      best = static_cast<int>(i);
    }
  }
  return static_cast<uint8_t>(best);
}

}  // namespace

void ObjectBuilder::Start() {
  active_ = true;
  current_ = 0;
  // Drops any unfinished build and restarts with one empty frame, current frame 0.
  frames_.assign(1, {});
}

void ObjectBuilder::Frame(int32_t frame) {
  if (!active_ || frame < 0) return;
  // Skipped frames become empty, and End refuses them unless frame 0 is empty too. Going back to
  // an earlier frame resumes appending to it.
  if (static_cast<size_t>(frame) >= frames_.size()) frames_.resize(static_cast<size_t>(frame) + 1);
  current_ = frame;
}

int32_t ObjectBuilder::current_count() const {
  return active_ ? static_cast<int32_t>(frames_[current_].size()) : 0;
}

void ObjectBuilder::AddVertex(float x, float y, float z, float u, float v, uint32_t colour) {
  if (!active_) return;
  MeshVertex m{};
  m.x = x;
  m.y = y;
  m.z = z;
  m.u = u;
  // v is stored negated.
  m.v = -v;
  m.SetColour(colour);
  frames_[current_].push_back(m);
}

std::vector<uint32_t> TrianglesOfGroups(const std::vector<MeshVertex>& entries) {
  std::vector<uint32_t> out;
  std::vector<uint32_t> group;
  // Entries before any control code form a strip.
  Group kind = Group::kStrip;
  auto flush = [&]() {
    // Groups of fewer than three entries give no triangles.
    for (size_t i = 0; i + 2 < group.size(); ++i) {
      switch (kind) {
        case Group::kStrip:
          // Every other strip triangle turns the other way round.
          if (i % 2 == 0) {
            // Swapping the first two in odd triangles keeps the winding consistent. Example: group
            // a,b,c,d gives (a,b,c) then (c,b,d).
            out.insert(out.end(), {group[i], group[i + 1], group[i + 2]});
          } else {
            out.insert(out.end(), {group[i + 1], group[i], group[i + 2]});
          }
          break;
        case Group::kFan:
          // Every triangle shares group[0]; five entries give three triangles.
          out.insert(out.end(), {group[0], group[i + 1], group[i + 2]});
          break;
        case Group::kList:
          // Takes whole threes only: seven entries give two triangles and drop the seventh.
          if (i % 3 == 0) out.insert(out.end(), {group[i], group[i + 1], group[i + 2]});
          break;
      }
    }
    group.clear();
  };
  for (size_t i = 0; i < entries.size(); ++i) {
    const uint32_t code = entries[i].packed;
    if (code == kNewStrip || code == kFanStart || code == kListStart) {
      flush();
      kind = code == kNewStrip ? Group::kStrip : code == kFanStart ? Group::kFan : Group::kList;
      continue;
    }
    // Control entries are never output; the result holds indices of ordinary entries only.
    group.push_back(static_cast<uint32_t>(i));
  }
  flush();
  return out;
}

// smoothing 0 gives each corner its face's normal. Any other value shares normals among corners at
// the same position, and 2 adds a crease test. Entries past the last whole triangle are left
// untouched.
void ComputeNormals(std::vector<MeshVertex>* vertices, int32_t smoothing) {
  std::vector<MeshVertex>& v = *vertices;
  const size_t triangles = v.size() / 3;
  std::vector<std::array<float, 3>> face(triangles);
  for (size_t t = 0; t < triangles; ++t) AreaNormal(&v[3 * t], face[t].data());
  if (smoothing == 0) {
    for (size_t i = 0; i < triangles * 3; ++i) {
      float n[3] = {face[i / 3][0], face[i / 3][1], face[i / 3][2]};
      Normalise(n);
      v[i].nx = n[0];
      v[i].ny = n[1];
      v[i].nz = n[2];
    }
    return;
  }
  // Vertices at one position share their faces' normals.
  using Key = std::tuple<float, float, float>;
  std::map<Key, std::vector<uint32_t>> at;
  // Keys compare with <, so only numerically equal positions merge (0 and −0 do); positions that
  // are merely close stay apart.
  for (size_t i = 0; i < triangles * 3; ++i) at[Key{v[i].x, v[i].y, v[i].z}].push_back(static_cast<uint32_t>(i));
  const float crease = 0.5f;  // cos 60 degrees
  for (const auto& [key, members] : at) {
    for (uint32_t i : members) {
      float own[3] = {face[i / 3][0], face[i / 3][1], face[i / 3][2]};
      Normalise(own);
      float sum[3] = {0, 0, 0};
      std::vector<size_t> seen;
      for (uint32_t j : members) {
        const size_t t = j / 3;
        // A triangle with two corners at one position is counted once.
        if (std::find(seen.begin(), seen.end(), t) != seen.end()) continue;
        seen.push_back(t);
        if (smoothing == 2) {
          float other[3] = {face[t][0], face[t][1], face[t][2]};
          Normalise(other);
          // The corner's own face is always kept; other faces count only within 60 degrees of it.
          // Example: faces at a cube corner have a dot product of 0, below 0.5, so they stay flat.
          if (t != i / 3 && own[0] * other[0] + own[1] * other[1] + own[2] * other[2] < crease) continue;
        }
        // Unnormalised face normals are added, so larger faces weigh more.
        for (int k = 0; k < 3; ++k) sum[k] += face[t][k];
      }
      Normalise(sum);
      v[i].nx = sum[0];
      v[i].ny = sum[1];
      v[i].nz = sum[2];
    }
  }
}

bool ObjectBuilder::End(int32_t smoothing, MeshObject* mesh, std::string* message) {
  message->clear();
  mesh->Clear();
  // Both were cleared first, so any false return leaves an empty mesh.
  if (!active_) return false;
  active_ = false;
  std::vector<std::vector<MeshVertex>> frames;
  // The builder is left empty, so after any End a new Start is needed.
  frames.swap(frames_);
  const size_t count = frames[0].size();
  // Fewer than three entries returns false with an empty message.
  if (count < 3) return false;
  for (size_t f = 1; f < frames.size(); ++f) {
    if (frames[f].size() != count) {
      *message = "Frame " + std::to_string(f) + " has " + std::to_string(frames[f].size()) +
                 " nodes, but must have (like frame 0) " + std::to_string(count) + " nodes\n";
      return false;
    }
  }
  // Frame 0's control codes decide the triangles for every frame; other frames supply the vertices
  // at the same indices.
  const std::vector<uint32_t> triangles = TrianglesOfGroups(frames[0]);
  if (triangles.empty()) return false;
  mesh->has_colours = true;
  mesh->frames.resize(frames.size());
  for (size_t f = 0; f < frames.size(); ++f) {
    std::vector<MeshVertex>& out = mesh->frames[f].vertices;
    // Each frame stores three vertices per triangle, with shared ones duplicated.
    out.reserve(triangles.size());
    for (uint32_t i : triangles) {
      MeshVertex v = frames[f][i];
      v.colour_index = ColourIndex(v.packed, &mesh->colours);
      out.push_back(v);
    }
    ComputeNormals(&out, smoothing);
  }
  mesh->ComputeSpheres();
  return true;
}

}  // namespace qbx
