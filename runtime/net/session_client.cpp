// A session process's side towards the host (see session_client.h).
#include "net/session_client.h"

#include <cstring>

namespace qbx::net {
namespace {

LocalPlayer* FindLocal(SessionRecord& s, uint16_t id) {
  if (id == 0 || id >= kFirstInvalidId) return nullptr;
  for (LocalPlayer& p : s.players) {
    if (p.id == id) return &p;
  }
  return nullptr;
}

// The host's answer finds its player by the token it hands back. An answer
// for a player that gave up waiting frees the id again at the host.
void TakeAssignedId(SessionRecord& s, const Frame& frame) {
  if (frame.receiver == 0 || frame.receiver >= kFirstInvalidId) return;
  for (LocalPlayer& p : s.players) {
    if (p.id == kAwaitingId && p.token == frame.sender) {
      p.id = frame.receiver;
      return;
    }
  }
  s.connection.Send(Frame{kFrameRemove, 0, frame.receiver, {}});
}

void File(SessionRecord& s, Frame& frame) {
  switch (frame.type) {
    case kFrameAssigned:
      TakeAssignedId(s, frame);
      break;
    case kFrameText:
      if (LocalPlayer* p = FindLocal(s, frame.receiver); p && p->messages.size() < kMaxQueuedMessages) {
        // The text ends at its first zero byte, as the program reads it.
        frame.payload.resize(std::strlen(frame.payload.c_str()));
        p->messages.push_back(std::move(frame.payload));
      }
      break;
    case kFrameCount:
    case kFrameQuery:
      if (s.answers.size() == kMaxQueuedAnswers) s.answers.pop_front();
      s.answers.push_back(std::move(frame));
      break;
    default:  // nothing else is addressed to a process
      break;
  }
}

}  // namespace

void AnnouncePlayers(SessionRecord& s) {
  for (LocalPlayer& p : s.players) {
    if (p.id != kUnannounced) continue;
    const Announcement a{p.token, p.id, p.query, s.hosting, p.name};
    if (!s.connection.Send(Frame{kFrameAnnounce, 0, s.own_id, AnnouncePayload(a)})) return;
    p.id = kAwaitingId;
  }
}

void ReadFromHost(SessionRecord& s) {
  if (!s.connection.open()) return;
  std::vector<Frame> frames;
  bool going_on = s.connection.Read(&frames);
  for (Frame& frame : frames) File(s, frame);
  if (going_on) going_on = s.connection.Flush();
  if (!going_on) s.connection.Close();
}

}  // namespace qbx::net
