// The process's one session record (see session_record.h).
#include "net/session_record.h"

namespace qbx::net {

SessionRecord& Session() {
  // Made once and never destroyed: no exit-time destructor can pull it from
  // under a session thread.
  static SessionRecord* record = new SessionRecord();
  return *record;
}

}  // namespace qbx::net
