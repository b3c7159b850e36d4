// Every session process's side towards the host: announcing the players
// registered here, and filing what the host sends into the players'
// message queues and the answer queue. Called by the session thread with
// the record's lock held.
#pragma once

#include "net/session_record.h"

namespace qbx::net {

// Sends a type-1 announcement for every player not yet announced.
void AnnouncePlayers(SessionRecord& s);

// Reads the link to the host and files its frames; a link that ended is
// closed (the session goes on without a host: sends fail, waits time out).
void ReadFromHost(SessionRecord& s);

}  // namespace qbx::net
