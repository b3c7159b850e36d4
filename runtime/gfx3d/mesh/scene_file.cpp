// Scene file parse (see scene_file.h).
#include "gfx3d/mesh/scene_file.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "files/key_text.h"

namespace qbx {
namespace {

const char* Find(const std::vector<KeySection>& sections, const char* section, const char* key) {
  const char* found = nullptr;
  for (const KeySection& s : sections) {
    if (!SameKeyName(s.name.Text(), section)) continue;
    for (const KeyPair& p : s.pairs) {
      if (SameKeyName(p.key.Text(), key)) found = p.value.Text();
    }
  }
  return found;
}

int32_t Number(const char* text) {
  if (!text) return 0;
  const long n = std::strtol(text, nullptr, 10);
  return n < 0 ? 0 : n > 1 << 20 ? 1 << 20 : static_cast<int32_t>(n);
}

std::string Relative(const std::string& folder, const char* name) {
  if (!name || !*name) return {};
  if (name[0] == '/' || std::strncmp(name, "mem://", 6) == 0) return name;
  return folder + name;
}

// A texture number of the file (1-based, 0 for the first) as an index.
int32_t TextureIndex(const char* value) {
  const int32_t n = Number(value);
  return n > 0 ? n - 1 : 0;
}

}  // namespace

bool IsSceneFile(const uint8_t* data, size_t size) {
  return size >= 4 && std::memcmp(data, kSceneFileMark, 4) == 0;
}

std::string FolderOf(const std::string& name) {
  const size_t slash = name.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

SceneFileContents ParseSceneFile(const char* data, size_t size, const std::string& folder) {
  const std::vector<KeySection> sections = ParseKeyText(data, size);
  SceneFileContents out;
  // Each entry takes a line of at least four bytes ("1=a\n").
  const int32_t most = static_cast<int32_t>(size / 4);
  const int32_t textures = std::min(Number(Find(sections, "textures", "count")), most);
  for (int32_t k = 1; k <= textures; ++k) {
    out.textures.push_back(Relative(folder, Find(sections, "textures", std::to_string(k).c_str())));
  }
  const int32_t objects = std::min(Number(Find(sections, "objects", "count")), most);
  for (int32_t k = 1; k <= objects; ++k) {
    const std::string key = std::to_string(k);
    SceneObjectEntry entry;
    entry.file = Relative(folder, Find(sections, "objects", key.c_str()));
    entry.texture_a = TextureIndex(Find(sections, "objects", (key + "ta").c_str()));
    // A second texture only when the file asks for one: the first texture
    // again on the second unit would only darken the object.
    const int32_t b = Number(Find(sections, "objects", (key + "tb").c_str()));
    entry.texture_b = b > 0 ? b - 1 : -1;
    out.objects.push_back(entry);
  }
  return out;
}

}  // namespace qbx
