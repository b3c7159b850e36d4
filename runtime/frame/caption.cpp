// Window caption command (see caption.h). The program runs only while it is
// not paused, so the title it sets is never a pause title.
#include "frame/caption.h"

#include "frame/window.h"
#include "platform/platform.h"

namespace qbx {

void SetCaption(const char* caption) {
  SetStoredCaption(caption);
  platform::SetWindowTitle(StoredCaption());
}

}  // namespace qbx
