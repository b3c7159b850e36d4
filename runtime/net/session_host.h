// The hosting process's side of the session: it takes new connections
// while joins are allowed, registers players and hands out their ids,
// relays text frames to one player or to every player but the sender, and
// answers the questions addressed to it. Called by the session thread with
// the record's lock held.
#pragma once

#include "net/session_record.h"

namespace qbx::net {

// Takes one waiting connection while joins are allowed. False when one
// waits but cannot be taken now (the slot table is full), so the listener
// is not worth watching until the next poll.
bool AcceptJoiner(SessionRecord& s);

// Reads every accepted link and handles its frames, sends what is queued,
// and closes the links that ended, forgetting their players.
void ServeLinks(SessionRecord& s);

}  // namespace qbx::net
