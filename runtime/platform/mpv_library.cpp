// Loading libmpv on demand (see mpv_library.h).
#include "platform/mpv_library.h"

#include <dlfcn.h>

#include <mutex>

namespace qbx::platform {

bool LoadMpv(std::string* reason) {
  static std::once_flag once;
  static bool loaded = false;
  static std::string failure;
  // call_once makes the load happen once across threads, and the statics keep its outcome.
  std::call_once(once, [] {
    // RTLD_NOW resolves every symbol now, so a broken dependency fails here.
    void* library = dlopen("libmpv.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!library) library = dlopen("libmpv.so", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
      const char* why = dlerror();
      failure = std::string("the media player library is missing: ") + (why ? why : "libmpv.so.2");
      return;
    }
#define QBX_MPV_LOOKUP(name)                                                 \
  name = reinterpret_cast<decltype(name)>(dlsym(library, #name));            \
  if (!name) {                                                               \
    failure = "the media player library has no " #name;                      \
    return;                                                                  \
  }
    // One lookup per listed function. The first one missing ends the load with loaded false.
    QBX_MPV_FUNCTIONS(QBX_MPV_LOOKUP)
#undef QBX_MPV_LOOKUP
    loaded = true;
  });
  // reason may be null.
  if (!loaded && reason) *reason = failure;
  return loaded;
}

}  // namespace qbx::platform
