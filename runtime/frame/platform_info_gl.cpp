// GL entry points of the current context (see platform_info_gl.h). The table
// of providers is generated from the GL headers at configure time
// (gl_entry_points.cmake).
#include "frame/platform_info_gl.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstring>

#include "platform/platform.h"

namespace qbx {
namespace {

struct Provider {
  const char* name;          // "GL_VERSION_1_5" or an extension name
  const char* entry_points;  // names separated by zero bytes, ended by an empty one
};

const Provider kProviders[] = {
#include "gl_entry_points.inc"
};

bool ListHolds(const char* list, const char* name) {
  for (const char* entry = list; *entry; entry += std::strlen(entry) + 1) {
    if (std::strcmp(entry, name) == 0) return true;
  }
  return false;
}

// Whole space-separated names only: "GL_EXT_texture" is not offered by
// "GL_EXT_texture3D".
bool ExtensionListed(const char* extensions, const char* name) {
  if (!extensions) return false;
  const size_t length = std::strlen(name);
  for (const char* at = std::strstr(extensions, name); at; at = std::strstr(at + 1, name)) {
    if ((at == extensions || at[-1] == ' ') && (at[length] == ' ' || at[length] == 0)) return true;
  }
  return false;
}

bool ProviderOffered(const char* provider, int major, int minor, const char* extensions) {
  int need_major = 0, need_minor = 0;
  if (std::sscanf(provider, "GL_VERSION_%d_%d", &need_major, &need_minor) == 2) {
    return major > need_major || (major == need_major && minor >= need_minor);
  }
  return ExtensionListed(extensions, provider);
}

}  // namespace

bool GLEntryPointOffered(const char* name) {
  if (!name || !*name) return false;
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  int major = 0, minor = 0;
  if (!version || std::sscanf(version, "%d.%d", &major, &minor) != 2) return false;
  const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  for (const Provider& provider : kProviders) {
    if (ListHolds(provider.entry_points, name) && ProviderOffered(provider.name, major, minor, extensions)) {
      return platform::GLProcAddress(name) != nullptr;
    }
  }
  return false;
}

}  // namespace qbx
