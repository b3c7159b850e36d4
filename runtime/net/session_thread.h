// The session thread: while a session runs it announces new players, reads
// the link to the host and, on the host, takes connections and serves
// them. It waits for any of its sockets between polls, so a frame is
// handled as soon as it arrives.
#pragma once

#include "net/session_record.h"

namespace qbx::net {

// Starts the thread; false when the system would not start one.
bool StartSessionThread(SessionRecord& s);
// Asks a running thread to stop and waits, polling every 50 ms, until it
// has finished. Call without holding the record's lock.
void StopSessionThread(SessionRecord& s);

}  // namespace qbx::net
