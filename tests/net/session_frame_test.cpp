// The session's frame format without sockets: the bytes a frame becomes,
// the announcement's payload, and FrameReader on a stream cut anywhere, at
// the payload limit and past it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "net/session_frame.h"

namespace qbx::net {
namespace {

// Appends one frame to an empty string, so the tests compare frames by the exact bytes they encode
// to.
std::string Encode(const Frame& frame) {
  std::string out;
  AppendFrame(&out, frame);
  return out;
}

TEST(SessionFrame, HeaderFieldsAreLittleEndian) {
  // Header is type, length, receiver, sender: length 5 becomes 05 00, receiver 0xFFFF becomes FF
  // FF and sender 0x0166 becomes 66 01, so 7 header bytes plus 5 of payload make 12.
  EXPECT_EQ(Encode(Frame{3, 0xFFFF, 0x0166, "hello"}), std::string("\x03\x05\x00\xFF\xFF\x66\x01hello", 12));
  // An empty payload leaves only the 7-byte header, with a zero length.
  EXPECT_EQ(Encode(Frame{104, 0, 101, ""}), std::string("\x68\x00\x00\x00\x00\x65\x00", 7));
}

TEST(SessionFrame, AnnouncementCarriesTokenIdBytesAndName) {
  // The 200-character name is longer than the field holds, so the output checks truncation as well
  // as layout: 8 bytes of token, id and flags, then a 128-byte name field.
  const std::string payload = AnnouncePayload({0x01020304, 0xFFFE, true, false, std::string(200, 'n')});
  ASSERT_EQ(payload.size(), kAnnounceSize);
  EXPECT_EQ(payload.substr(0, 8), std::string("\x04\x03\x02\x01\xFE\xFF\x01\x00", 8));
  EXPECT_EQ(payload.substr(8), std::string(127, 'n') + '\0');  // 127 characters and a zero
  Announcement back;
  ASSERT_TRUE(ReadAnnouncement(payload, &back));
  EXPECT_EQ(back.token, 0x01020304u);
  EXPECT_EQ(back.id, 0xFFFE);
  EXPECT_TRUE(back.query);
  EXPECT_FALSE(back.host);
  EXPECT_EQ(back.name, std::string(127, 'n'));
  // A name field without a zero ends after 127 characters all the same.
  EXPECT_TRUE(ReadAnnouncement(std::string(kAnnounceSize, 'z'), &back));
  EXPECT_EQ(back.name.size(), 127u);
  // A payload one byte shorter than kAnnounceSize is refused.
  EXPECT_FALSE(ReadAnnouncement(payload.substr(1), &back));
}

TEST(SessionFrame, ReaderGivesTheSameFramesHoweverTheStreamIsCut) {
  const std::vector<Frame> sent = {{3, 101, 102, "one"},
                                   {4, 0, 102, ""},
                                   {3, 0xFFFF, 7, std::string(1024, 'x')},
                                   {200, 1, 2, std::string("\0\0z", 3)},
                                   {101, 0, 0, ""}};
  std::string stream;
  for (const Frame& f : sent) AppendFrame(&stream, f);
  // Piece sizes 1, 2, 6, 7 and 8 cut inside, at and just past the 7-byte header; 1000 cuts inside
  // the 1024-byte payload; the last size feeds the stream whole.
  for (size_t piece : {size_t{1}, size_t{2}, size_t{6}, size_t{7}, size_t{8}, size_t{1000}, stream.size()}) {
    FrameReader reader;
    std::vector<Frame> got;
    for (size_t at = 0; at < stream.size(); at += piece) {
      // The min keeps the last piece from running past the stream's end.
      ASSERT_TRUE(reader.Feed(stream.data() + at, std::min(piece, stream.size() - at), &got));
    }
    ASSERT_EQ(got.size(), sent.size()) << "pieces of " << piece;
    for (size_t i = 0; i < sent.size(); ++i) {
      EXPECT_EQ(Encode(got[i]), Encode(sent[i])) << "frame " << i << ", pieces of " << piece;
    }
    EXPECT_FALSE(reader.MidFrame());
  }
}

TEST(SessionFrame, ReaderRefusesAPayloadOver1024AndTakesNothingAfter) {
  for (int length : {1025, 0xFFFF}) {
    FrameReader reader;
    std::vector<Frame> got;
    std::string stream;
    AppendFrame(&stream, Frame{3, 1, 2, "before"});
    // A bare header claiming length bytes (type 3, receiver 1, sender 2); the frame after it is
    // only there to show the reader takes nothing more.
    stream += std::string("\x03", 1) + static_cast<char>(length & 0xFF) + static_cast<char>(length >> 8) + "\x01\x00\x02\x00";
    AppendFrame(&stream, Frame{3, 1, 2, "after"});
    EXPECT_FALSE(reader.Feed(stream.data(), stream.size(), &got)) << length;
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].payload, "before");
    EXPECT_TRUE(reader.refused());
    // Once refused, the reader stays refused: even the valid header of the first frame yields no
    // frame.
    EXPECT_FALSE(reader.Feed(stream.data(), 7, &got));
    EXPECT_EQ(got.size(), 1u);
  }
}

TEST(SessionFrame, ReaderHoldsAFrameCutShort) {
  std::string stream;
  AppendFrame(&stream, Frame{3, 1, 2, "whole"});
  FrameReader reader;
  std::vector<Frame> got;
  // All but the last byte: the frame is held back and MidFrame reports it.
  ASSERT_TRUE(reader.Feed(stream.data(), stream.size() - 1, &got));
  EXPECT_TRUE(got.empty());
  EXPECT_TRUE(reader.MidFrame());
  ASSERT_TRUE(reader.Feed(stream.data() + stream.size() - 1, 1, &got));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].payload, "whole");
}

}  // namespace
}  // namespace qbx::net
