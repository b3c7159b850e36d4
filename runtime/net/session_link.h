// One connection of the message session: a TCP socket slot, the frames
// coming in through a FrameReader and the bytes still to go out.
//
// Nothing here waits. Frames come in as far as they have arrived, a frame
// cut short waits for the rest in the reader, and what the socket cannot
// take now stays in the backlog for the next poll; so a peer that stalls,
// stops reading or sends half a frame holds up only its own link.
// Depends on the slot table (socket_slots.h) and the frame format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "net/session_frame.h"

namespace qbx::net {

class SessionLink {
 public:
  // How much one Read takes at most, so one busy peer cannot hold the
  // session thread from the others.
  static constexpr size_t kReadPerPoll = 64 * 1024;
  // The most a link queues; on the host, a peer whose backlog reaches it
  // does not read, and its link is given up.
  static constexpr size_t kMaxBacklog = 4 * 1024 * 1024;

  SessionLink() = default;
  SessionLink(int32_t slot, uint32_t serial) : slot_(slot), serial_(serial) {}

  int32_t slot() const { return slot_; }
  // Names the link in the host's player records.
  uint32_t serial() const { return serial_; }
  bool open() const { return slot_ >= 0; }
  bool broken() const { return broken_; }
  bool has_backlog() const { return sent_ < out_.size(); }

  // Receives what waits and appends the frames it completes. False when
  // the link has ended: the peer closed or reset it, a receive failed or it
  // sent a frame that is refused (more than 1024 bytes of payload).
  bool Read(std::vector<Frame>* frames);
  // Queues the frame and sends what the socket takes now. False, with the
  // frame not queued, when the link is closed or broken, or when its
  // backlog would pass kMaxBacklog (network error 10055; the link goes on);
  // false when the send failed.
  bool Send(const Frame& frame);
  // Marks the link as ended; the session thread closes it.
  void GiveUp() { broken_ = true; }
  // Sends what the socket takes of the backlog; false on a send error.
  bool Flush();
  // The end of a session: waits up to stall_ms for room for the backlog.
  void Drain(int stall_ms);
  // Closes the slot (if open) and forgets everything.
  void Close();

 private:
  int32_t slot_ = -1;
  uint32_t serial_ = 0;
  bool broken_ = false;
  FrameReader reader_;
  std::string out_;
  size_t sent_ = 0;  // the part of out_ already sent
};

}  // namespace qbx::net
