// Session connections (see session_link.h).
#include "net/session_link.h"

#include "net/socket_slots.h"

namespace qbx::net {
namespace {

constexpr int32_t kBacklogFull = 10055;  // no buffer space

}  // namespace

// At most kReadPerPoll / 4096 = 16 receives per call. Receive returns -2 when nothing waits, 0
// when the peer closed or reset the link and -1 on an error; frames completed before an end stay
// appended.
bool SessionLink::Read(std::vector<Frame>* frames) {
  if (!open() || broken_) return false;
  char buffer[4096];
  for (size_t taken = 0; taken < kReadPerPoll; taken += sizeof buffer) {
    const int64_t n = Receive(slot_, buffer, sizeof buffer, false, 0);
    if (n == -2) return true;
    if (n <= 0 || !reader_.Feed(buffer, static_cast<size_t>(n), frames)) {
      broken_ = true;
      return false;
    }
  }
  return true;
}

bool SessionLink::Send(const Frame& frame) {
  if (!open() || broken_) return false;
  // Only the unsent part of out_ counts, plus the new frame's header and payload.
  if (out_.size() - sent_ + kFrameHeaderSize + frame.payload.size() > kMaxBacklog) {
    SetNetError(kBacklogFull);
    return false;
  }
  AppendFrame(&out_, frame);
  return Flush();
}

bool SessionLink::Flush() {
  if (!open() || broken_) return false;
  while (sent_ < out_.size()) {
    const int64_t n = SendSome(slot_, out_.data() + sent_, out_.size() - sent_);
    if (n < 0) {
      broken_ = true;
      return false;
    }
    // SendSome gives 0 when the socket takes nothing now; the rest waits in out_ for the next
    // poll.
    if (n == 0) break;
    sent_ += static_cast<size_t>(n);
  }
  // Sent bytes go in one step once they are half the buffer, not per send.
  if (sent_ == out_.size()) {
    out_.clear();
    sent_ = 0;
  } else if (sent_ > out_.size() / 2) {
    out_.erase(0, sent_);
    sent_ = 0;
  }
  return true;
}

void SessionLink::Drain(int stall_ms) {
  if (!open() || broken_ || !has_backlog()) return;
  // SendAll's result is not checked: the backlog is dropped whether or not it all went.
  SendAll(slot_, out_.data() + sent_, out_.size() - sent_, stall_ms);
  out_.clear();
  sent_ = 0;
}

void SessionLink::Close() {
  // Resetting to a default link sets the slot to -1, so open() is false and every later call
  // returns at once.
  if (open()) CloseSlot(slot_);
  *this = SessionLink();
}

}  // namespace qbx::net
