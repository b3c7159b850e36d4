// Scene files: a ";DDW" first line, then sections read as key files.
// [textures] count=N and 1..N image files; [objects] count=M, 1..M object
// files and, per object k, "kta" and "ktb" texture numbers (1-based, 0 or
// missing the first). Names are taken relative to the scene file's folder.
// This is the parse alone; loading what it names is the slot table's work.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qbx {

inline constexpr char kSceneFileMark[] = ";DDW";

struct SceneObjectEntry {
  std::string file;
  // 0-based; texture a is the first when the file gives 0 or nothing,
  // texture b is then none (-1).
  int32_t texture_a = 0, texture_b = -1;
};

struct SceneFileContents {
  std::vector<std::string> textures;
  std::vector<SceneObjectEntry> objects;
};

bool IsSceneFile(const uint8_t* data, size_t size);

// `folder` is the scene file's folder with its trailing slash (or empty).
// Counts beyond the entries the text could hold are cut to them.
SceneFileContents ParseSceneFile(const char* data, size_t size, const std::string& folder);

// The folder part of a file name, up to and including its last slash.
std::string FolderOf(const std::string& name);

}  // namespace qbx
