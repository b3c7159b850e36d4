// The host's side of the session (see session_host.h).
//
// Rules the frames leave open, as this host keeps them:
// - A type-1 announcement is taken while joins are allowed and ids remain
//   (below 0xFF00); the type-2 answer carries the new id as receiver and
//   the announcement's token as sender, so the joiner knows which of its
//   players it is for.
// - A text to every player reaches each registered player but the sender
//   and the processes' own ("query") ids; a text to one id reaches that id's
//   link, and is dropped when no such player is registered.
// - Type 4 removes the sender's id, but only when it was registered on the
//   link the frame came on: a peer cannot remove another's players. A link
//   that ends takes its players with it.
// - Type 102 with a player id is answered with that player's name (empty
//   for an id not registered); 103 is accepted and needs no answer; 104
//   puts the joining process's own id, once, on the new-player queue.
// - Other types are dropped; a frame longer than 1024 bytes ends its link,
//   and so does a backlog of 4 MB that its peer has not taken.
#include "net/session_host.h"

#include <algorithm>

#include "net/net.h"
#include "net/socket_slots.h"

namespace qbx::net {
namespace {

HostedPlayer* FindHosted(SessionRecord& s, uint16_t id) {
  for (HostedPlayer& p : s.hosted) {
    if (p.id == id) return &p;
  }
  return nullptr;
}

SessionLink* FindLink(SessionRecord& s, uint32_t serial) {
  for (auto& link : s.links) {
    if (link->serial() == serial) return link.get();
  }
  return nullptr;
}

// A peer that lets its backlog fill up does not read; holding more for it
// would only grow the host without end.
void SendTo(SessionLink& link, const Frame& frame) {
  if (!link.Send(frame)) link.GiveUp();
}

void SendTo(SessionRecord& s, uint32_t serial, const Frame& frame) {
  if (SessionLink* link = FindLink(s, serial)) SendTo(*link, frame);
}

void Register(SessionRecord& s, SessionLink& link, const Frame& frame) {
  Announcement a;
  if (!s.allow_join || s.next_id >= kFirstInvalidId || !ReadAnnouncement(frame.payload, &a)) return;
  HostedPlayer p;
  p.id = s.next_id++;
  p.link = link.serial();
  p.query = a.query;
  p.name = a.name;
  s.hosted.push_back(p);
  SendTo(link, Frame{kFrameAssigned, p.id, static_cast<uint16_t>(a.token), {}});
}

void RouteText(SessionRecord& s, const Frame& frame) {
  if (frame.receiver != kEveryPlayer) {
    if (const HostedPlayer* p = FindHosted(s, frame.receiver)) SendTo(s, p->link, frame);
    return;
  }
  Frame copy = frame;
  for (const HostedPlayer& p : s.hosted) {
    if (p.query || p.id == frame.sender) continue;
    copy.receiver = p.id;
    SendTo(s, p.link, copy);
  }
}

void Answer(SessionLink& link, uint8_t type, uint16_t asker, std::string payload) {
  SendTo(link, Frame{type, asker, 0, std::move(payload)});
}

void Handle(SessionRecord& s, SessionLink& link, const Frame& frame) {
  switch (frame.type) {
    case kFrameAnnounce:
      Register(s, link, frame);
      break;
    case kFrameText:
      RouteText(s, frame);
      break;
    case kFrameRemove:
      std::erase_if(s.hosted, [&](const HostedPlayer& p) {
        return p.id == frame.sender && p.link == link.serial();
      });
      break;
    case kFrameCount: {
      const auto count = std::count_if(s.hosted.begin(), s.hosted.end(),
                                       [](const HostedPlayer& p) { return p.id < kFirstInvalidId; });
      Answer(link, kFrameCount, frame.sender, Payload16(static_cast<uint16_t>(count)));
      break;
    }
    case kFrameQuery:
      if (frame.payload.size() >= 2) {
        const HostedPlayer* p = FindHosted(s, Read16(frame.payload.data()));
        Answer(link, kFrameQuery, frame.sender, p ? p->name : std::string());
      }
      break;
    case kFrameJoin:
      if (HostedPlayer* p = FindHosted(s, frame.sender); p && p->link == link.serial() && !p->joined) {
        p->joined = true;
        s.new_players.push_back(p->id);
      }
      break;
    default:  // kFrameKeepAlive, and types this host does not know
      break;
  }
}

}  // namespace

bool AcceptJoiner(SessionRecord& s) {
  if (!s.allow_join || s.listen_slot < 0) return true;
  const int32_t slot = AcceptInto(SlotSocket(s.listen_slot));
  if (slot >= 0) {
    s.links.push_back(std::make_unique<SessionLink>(slot, s.next_link_serial++));
    return true;
  }
  return NetError() == platform::kSockWouldBlock;
}

void ServeLinks(SessionRecord& s) {
  std::vector<Frame> frames;
  // By index: handling a frame never adds or removes links.
  for (size_t i = 0; i < s.links.size(); ++i) {
    SessionLink& link = *s.links[i];
    frames.clear();
    link.Read(&frames);  // the frames before an end still count
    for (const Frame& frame : frames) Handle(s, link, frame);
  }
  for (auto& link : s.links) link->Flush();
  for (auto& link : s.links) {
    if (!link->broken()) continue;
    std::erase_if(s.hosted, [&](const HostedPlayer& p) { return p.link == link->serial(); });
    link->Close();
  }
  std::erase_if(s.links, [](const auto& link) { return !link->open(); });
}

}  // namespace qbx::net
