// The example games end to end: each one runs under Xvfb from a folder of
// its own, is played with real X input, is checked through screenshots
// (and its caption, or what it plays), and ends on a short Escape with exit
// code 0.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "png_pixels.h"
#include "running_game.h"
#include "wave_capture.h"

namespace qbx::test {
namespace {

// An example copied into a temporary folder, as a player would have it.
struct Example {
  TempDir dir;
  RunningGame game;
  void Start(const std::string& name, const std::vector<std::string>& env = {},
             const std::vector<std::string>& args = {}) {
    std::filesystem::copy_file(std::string(QBX_BIN_DIR) + "/" + name, dir.File(name));
    game.Start(dir.File(name), dir.path(), env, args);
  }
};

// ---- sprite bouncer ----------------------------------------------------------

bool BallPixel(const Screenshot& s, int x, int y) {
  const int r = s.Channel(x, y, 0), g = s.Channel(x, y, 1), b = s.Channel(x, y, 2);
  return r > 200 && g >= 90 && g <= 240 && b <= 180;  // the ball's orange shades
}

TEST(Examples, BouncerFillsTheScreenWithMovingSpritesAndShowsTheFrameRate) {
  Example ex;
  ASSERT_NO_FATAL_FAILURE(ex.Start("bouncer"));
  // Once a second the caption gets the count and the frame rate.
  const std::regex caption(R"(^Sprite bouncer: (\d+) sprites, (\d+) fps$)");
  std::smatch m;
  std::string title;
  ASSERT_TRUE(WaitUntil([&] { return std::regex_match(title = ex.game.Title(), m, caption); }, 10)) << title;
  EXPECT_EQ(m[1].str(), "200");
  const int fps = std::stoi(m[2].str());
  EXPECT_GE(fps, 5);
  EXPECT_LE(fps, 62);  // held to 60

  const Screenshot a = ex.game.Shot();
  ASSERT_GT(a.w, 0);
  // Balls everywhere: in every part of a 4 x 3 grid below the text bar.
  int balls = 0, parts = 0;
  for (int py = 0; py < 3; ++py)
    for (int px = 0; px < 4; ++px) {
      int here = 0;
      for (int y = 14 + py * 155; y < 14 + (py + 1) * 155; ++y)
        for (int x = px * 160; x < (px + 1) * 160; ++x) here += BallPixel(a, x, y);
      balls += here;
      parts += here > 0;
    }
  EXPECT_EQ(parts, 12);
  EXPECT_GT(balls, 25000);
  // The frame rate line on its black bar.
  EXPECT_GT(TextPixels(a, 4, 2, 100, 12), 40);

  SleepSeconds(0.3);
  const Screenshot b = ex.game.Shot();
  int moved = 0;
  for (int y = 14; y < 480; ++y)
    for (int x = 0; x < 640; ++x) moved += BallPixel(a, x, y) != BallPixel(b, x, y);
  EXPECT_GT(moved, 2000);

  ex.game.Do("key Up");
  EXPECT_TRUE(WaitUntil([&] { return ex.game.Title().find(": 250 sprites") != std::string::npos; }, 5))
      << ex.game.Title();
  EXPECT_EQ(ex.game.Quit(), 0) << ex.game.child().Stderr();
}

// ---- guess the number ----------------------------------------------------------

constexpr unsigned kGuessBackground = 0x301c10, kTooHigh = 0x2020d0, kTooLow = 0xd06020, kRight = 0x20b020,
                   kNotANumber = 0x808080;

// The colour of try i's square, once it is there (a shot taken while the
// window is still being drawn may hold anything else).
unsigned TrySquare(Example& ex, int i) {
  const int x = 40 + (i % 16) * 36 + 2, y = 80 + (i / 16) * 32 + 2;
  const auto is_square = [](unsigned c) { return c == kTooHigh || c == kTooLow || c == kRight || c == kNotANumber; };
  return ex.game.ShotUntil([&](const Screenshot& s) { return is_square(s.Pixel(x, y)); }, 5).Pixel(x, y);
}

void Answer(Example& ex, const std::string& text) {
  ex.game.Do("type --delay 40 " + text);
  ex.game.Do("key Return");
}

TEST(Examples, GuessIsPlayedByTypingAndWonByHalving) {
  Example ex;
  ASSERT_NO_FATAL_FAILURE(ex.Start("guess"));
  Answer(ex, "Ada");
  Answer(ex, "abc");
  EXPECT_EQ(TrySquare(ex, 0), kNotANumber);

  int low = 1, high = 100, tries = 0;
  unsigned colour = 0;
  while (colour != kRight && tries < 8) {
    const int guess = (low + high) / 2;
    Answer(ex, std::to_string(guess));
    colour = TrySquare(ex, ++tries);
    if (colour == kTooHigh) {
      high = guess - 1;
    } else if (colour == kTooLow) {
      low = guess + 1;
    } else {
      ASSERT_EQ(colour, kRight) << "try " << tries;
    }
  }
  EXPECT_EQ(colour, kRight);
  EXPECT_LE(tries, 7);

  // Enter starts a new round: the squares are gone, and that Enter is not
  // taken as an answer to its first prompt.
  ex.game.Do("key Return");
  const Screenshot fresh = ex.game.ShotUntil([](const Screenshot& s) { return s.Pixel(42, 82) == kGuessBackground; }, 5);
  EXPECT_EQ(fresh.Pixel(42, 82), kGuessBackground);
  SleepSeconds(0.5);
  EXPECT_EQ(ex.game.Shot().Pixel(42, 82), kGuessBackground);
  // Escape ends the program in the middle of a prompt too.
  EXPECT_EQ(ex.game.Quit(), 0) << ex.game.child().Stderr();
}

TEST(Examples, GuessEndsOnAShortEscapeInItsFirstPrompt) {
  Example ex;
  ASSERT_NO_FATAL_FAILURE(ex.Start("guess"));
  SleepSeconds(0.5);
  EXPECT_EQ(ex.game.Quit(), 0) << ex.game.child().Stderr();
}

// ---- turntable ---------------------------------------------------------------

constexpr unsigned kTurntableBackground = 0x302018;

// Pixels of the middle of the window that are not the background.
int ObjectPixels(const Screenshot& s) {
  int n = 0;
  for (int y = 140; y < 340; ++y)
    for (int x = 220; x < 420; ++x) n += s.Pixel(x, y) != kTurntableBackground;
  return n;
}

TEST(Examples, TurntableShowsALitCubeThatTurnsAndSaysWhatItShows) {
  Example ex;
  ASSERT_NO_FATAL_FAILURE(ex.Start("turntable"));
  const Screenshot a = ex.game.ShotUntil([](const Screenshot& s) { return ObjectPixels(s) > 5000; }, 10);
  EXPECT_GT(ObjectPixels(a), 5000);
  EXPECT_EQ(a.Pixel(10, 470), kTurntableBackground);  // nothing but the cube and the help line
  // A solid cube seen from above and aside: at least three flat sides,
  // each of its own colour and light.
  std::set<unsigned> shades;
  for (int y = 140; y < 340; y += 4)
    for (int x = 220; x < 420; x += 4)
      if (a.Pixel(x, y) != kTurntableBackground) shades.insert(a.Pixel(x, y));
  EXPECT_GE(shades.size(), 3u);
  SleepSeconds(0.3);
  const Screenshot b = ex.game.Shot();
  int moved = 0;
  for (int y = 140; y < 340; ++y)
    for (int x = 220; x < 420; ++x) moved += a.Pixel(x, y) != b.Pixel(x, y);
  EXPECT_GT(moved, 500);
  EXPECT_EQ(ex.game.Quit(), 0) << ex.game.child().Stderr();

  // A file that does not load: the cube instead, and the program runs on.
  Example broken;
  WriteFile(broken.dir.File("broken.ddd"), "not an object");
  ASSERT_NO_FATAL_FAILURE(broken.Start("turntable", {}, {"broken.ddd"}));
  EXPECT_GT(ObjectPixels(broken.game.ShotUntil([](const Screenshot& s) { return ObjectPixels(s) > 5000; }, 10)), 5000);
  EXPECT_EQ(broken.game.Quit(), 0) << broken.game.child().Stderr();
}

// ---- platformer ---------------------------------------------------------------

constexpr unsigned kPlayerOutline = 0xffff00;  // the player's exact cyan outline

// A level 20 tiles wide, small enough that the screen shows it whole from
// its top-left corner: a floor of stone plates on row 8, a wall at column
// 15 on rows 5 to 7, the start on column 3, row 2.
std::string TestLevel() {
  std::string rows;
  for (int r = 0; r < 12; ++r) {
    std::string row(20, 'e');
    if (r == 8) row.assign(20, '2');
    if (r >= 5 && r <= 7) row[15] = '1';
    rows += row + "\r\n";
  }
  return "test\r\nlevel\r\n\r\n20\r\n12\r\n" + rows + "*\r\n1\r\n13\r\n12\r\nstart\r\n0\r\n*\r\n";
}

TEST(Examples, PlatformerPlayerLandsOnTheTileRowAndStopsAtTheWall) {
  Example ex;
  // A level beside the program takes precedence over the packed one.
  WriteFile(ex.dir.File("level.mil"), TestLevel());
  ASSERT_NO_FATAL_FAILURE(ex.Start("platformer"));

  // It starts centred on column 3 (x 78) and falls onto row 8, whose top
  // edge is y 200.
  const Box landed{78, 176, 95, 199};
  Screenshot shot = ex.game.ShotUntil([&](const Screenshot& s) { return ColourBox(s, kPlayerOutline) == landed; }, 5);
  EXPECT_EQ(ColourBox(shot, kPlayerOutline), landed);
  // Standing on the editor's own picture of a stone plate.
  int w = 0, h = 0;
  const std::vector<uint8_t> plate = ReadPng(std::string(QBX_SOURCE_DIR) + "/app/data/images/stoneplate.png", &w, &h);
  ASSERT_EQ(w, 25);
  int differ = 0, opaque = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = &plate[(y * w + x) * 4];
      if (p[3] != 255) continue;
      ++opaque;
      for (int c = 0; c < 3; ++c) differ += std::abs(shot.Channel(75 + x, 200 + y, c) - p[c]) > 3;
    }
  EXPECT_GT(opaque, 300);
  EXPECT_EQ(differ, 0);

  // Running right, it stops with its right edge on the wall's left edge
  // (column 15: x 375) and stays there while the key is held.
  const Box at_wall{357, 176, 374, 199};
  ex.game.Do("keydown Right");
  shot = ex.game.ShotUntil([&](const Screenshot& s) { return ColourBox(s, kPlayerOutline) == at_wall; }, 10);
  SleepSeconds(0.5);
  const Screenshot later = ex.game.Shot();
  ex.game.Do("keyup Right");
  EXPECT_EQ(ColourBox(shot, kPlayerOutline), at_wall);
  EXPECT_EQ(ColourBox(later, kPlayerOutline), at_wall);
  EXPECT_EQ(ex.game.Quit(), 0) << ex.game.child().Stderr();
}

TEST(Examples, PlatformerSaysWhyABrokenLevelCannotBePlayed) {
  Example ex;
  WriteFile(ex.dir.File("level.mil"), "a\r\nb\r\nc\r\nwide\r\n3\r\n");
  ASSERT_NO_FATAL_FAILURE(ex.Start("platformer"));
  const Screenshot shot = ex.game.ShotUntil([](const Screenshot& s) { return TextPixels(s, 20, 36, 620, 44) > 100; }, 5);
  EXPECT_GT(TextPixels(shot, 20, 20, 300, 28), 100);  // "The level cannot be played:"
  EXPECT_GT(TextPixels(shot, 20, 36, 620, 44), 100);  // the reason
  EXPECT_TRUE(ColourBox(shot, kPlayerOutline).empty());
  EXPECT_EQ(ex.game.Quit(), 0) << ex.game.child().Stderr();
}

// ---- sound board ----------------------------------------------------------------

constexpr unsigned kSoundOn = 0x20a020, kSilent = 0x2020c0, kPadFrame = 0xffffff;
// A point on the frame around pad i (four columns, two rows).
int FrameX(int i) { return 40 + (i % 4) * 145 - 3; }
int FrameY(int i) { return 120 + (i / 4) * 130 - 3; }

TEST(Examples, SoundBoardPlaysNotesPannedByTheirColumn) {
  Example ex;
  WriteFile(ex.dir.File("alsoft.conf"), WaveOutputConfig(ex.dir.File("mix.wav")));
  ASSERT_NO_FATAL_FAILURE(ex.Start("soundboard", {"ALSOFT_CONF=" + ex.dir.File("alsoft.conf")}));
  ex.game.Do("key 1");
  SleepSeconds(0.8);
  ex.game.Do("key 4");
  const Screenshot shot =
      ex.game.ShotUntil([](const Screenshot& s) { return s.Pixel(FrameX(3), FrameY(3)) == kPadFrame; }, 5);
  EXPECT_EQ(shot.Pixel(44, 34), kSoundOn);
  EXPECT_EQ(shot.Pixel(FrameX(3), FrameY(3)), kPadFrame);  // the last pad played
  EXPECT_NE(shot.Pixel(FrameX(0), FrameY(0)), kPadFrame);
  SleepSeconds(0.6);
  EXPECT_EQ(ex.game.Quit(), 0) << ex.game.child().Stderr();

  // What was heard: C on the left, then F on the right.
  const Capture c = ReadCapture(ex.dir.File("mix.wav"));
  const std::vector<Burst> bursts = Bursts(c);
  ASSERT_EQ(bursts.size(), 2u);
  const Burst first = Middle(bursts[0]), second = Middle(bursts[1]);
  EXPECT_NEAR(CrossingsPerSecond(c, c.left, first), 2 * 261.63, 2 * 261.63 * 0.08);
  EXPECT_NEAR(CrossingsPerSecond(c, c.right, second), 2 * 349.23, 2 * 349.23 * 0.08);
  EXPECT_GT(LevelDb(c.left, first.begin, first.end), LevelDb(c.right, first.begin, first.end) + 20);
  EXPECT_GT(LevelDb(c.right, second.begin, second.end), LevelDb(c.left, second.begin, second.end) + 20);
}

TEST(Examples, SoundBoardWorksSilentWithoutASoundDevice) {
  Example ex;
  ASSERT_NO_FATAL_FAILURE(ex.Start("soundboard", {"ALSOFT_DRIVERS=no-such-output", "ALSOFT_CONF=/dev/null"}));
  ex.game.Do("key 2");
  const Screenshot shot =
      ex.game.ShotUntil([](const Screenshot& s) { return s.Pixel(FrameX(1), FrameY(1)) == kPadFrame; }, 5);
  EXPECT_EQ(shot.Pixel(44, 34), kSilent);
  EXPECT_EQ(shot.Pixel(FrameX(1), FrameY(1)), kPadFrame);
  EXPECT_GT(TextPixels(shot, 64, 34, 500, 42), 100);  // why it is silent
  EXPECT_EQ(ex.game.Quit(), 0) << ex.game.child().Stderr();
  EXPECT_NE(ReadFile(ex.dir.File("ErrorLog.txt")).find("no sound: "), std::string::npos);
}

// ---- chat ---------------------------------------------------------------------

// A port nobody listens on now, so that the test's chat does not meet
// another program's session on the default port.
int FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof a;
  const bool ok = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) == 0;
  close(fd);
  return ok ? ntohs(a.sin_port) : 0;
}

// The chat's conversation: text from x 24 to 620, between y 40 and 420.
constexpr int kChatLeft = 24, kChatRight = 620, kChatTop = 40, kChatBottom = 420;

// The conversation's lines of text as bands of pixel rows, top to bottom.
struct Band {
  int y0, y1;  // inclusive
};
std::vector<Band> TextBands(const Screenshot& s) {
  std::vector<Band> bands;
  bool in_band = false;
  for (int y = kChatTop; y < kChatBottom; ++y) {
    const bool lit = TextPixels(s, kChatLeft, y, kChatRight, y + 1) > 0;
    if (lit && !in_band) bands.push_back({y, y});
    if (lit) bands.back().y1 = y;
    in_band = lit;
  }
  return bands;
}

// Whether the conversation's last line in `shot` is, pixel for pixel, the
// line drawn in `line` of `reference`: the same text, set by the same font.
bool LastLineIs(const Screenshot& shot, const Screenshot& reference, Band line) {
  const std::vector<Band> bands = TextBands(shot);
  if (bands.empty() || bands.back().y1 - bands.back().y0 != line.y1 - line.y0) return false;
  for (int dy = 0; dy <= line.y1 - line.y0; ++dy)
    for (int x = kChatLeft; x < kChatRight; ++x)
      if (shot.Pixel(x, bands.back().y0 + dy) != reference.Pixel(x, line.y0 + dy)) return false;
  return true;
}

// One chat: the lines it shows once it shows `count` of them.
Screenshot LinesShown(Example& chat, size_t count) {
  return chat.game.ShotUntil([&](const Screenshot& s) { return TextBands(s).size() == count; }, 10);
}

// A line typed into `from` (which has the keys) shows in `to` exactly as
// `from` shows it as its own.
void SendsLine(Example& from, Example& to, const std::string& text, size_t from_lines, size_t to_lines) {
  from.game.Focus();
  from.game.Raise();
  from.game.Do("type --delay 30 '" + text + "'");
  from.game.Do("key Return");
  const Screenshot sent = LinesShown(from, from_lines);
  const std::vector<Band> mine = TextBands(sent);
  ASSERT_EQ(mine.size(), from_lines) << "the sender's own line of \"" << text << "\"";
  to.game.Raise();
  const Screenshot got =
      to.game.ShotUntil([&](const Screenshot& s) { return LastLineIs(s, sent, mine.back()); }, 10);
  EXPECT_TRUE(LastLineIs(got, sent, mine.back())) << "\"" << text << "\" did not arrive";
  EXPECT_EQ(TextBands(got).size(), to_lines);
}

TEST(Examples, ChatCarriesLinesBothWaysAndTellsOfJoinsAndDepartures) {
  const std::string port = std::to_string(FreePort());
  Example ann, bea;
  ASSERT_NO_FATAL_FAILURE(ann.Start("chat", {}, {"--name", "Ann", "--port", port}));
  ASSERT_TRUE(WaitUntil([&] { return ann.game.Title() == "Chat: Ann hosting on port " + port; }, 10))
      << ann.game.Title();
  // The second start finds the port taken and joins; it asks for a name.
  ASSERT_NO_FATAL_FAILURE(bea.Start("chat", {}, {"--port", port}));
  bea.game.Do("type --delay 30 Bea");
  bea.game.Do("key Return");
  ASSERT_TRUE(WaitUntil([&] { return bea.game.Title() == "Chat: Bea in the chat at 127.0.0.1:" + port; }, 10))
      << bea.game.Title() << bea.game.child().Stderr();

  // Bea: "You joined the chat", "Ann is here"; Ann: "Waiting for others
  // to join ...", "Bea joined".
  EXPECT_EQ(TextBands(LinesShown(bea, 2)).size(), 2u);
  ann.game.Raise();
  EXPECT_EQ(TextBands(LinesShown(ann, 2)).size(), 2u);

  ASSERT_NO_FATAL_FAILURE(SendsLine(bea, ann, "hello there, Ann!", 3, 3));
  ASSERT_NO_FATAL_FAILURE(SendsLine(ann, bea, "Hi Bea", 4, 4));

  // The host leaves: Bea is told, and a line sent then says it went
  // nowhere.
  ann.game.Focus();
  EXPECT_EQ(ann.game.Quit(), 0) << ann.game.child().Stderr();
  bea.game.Raise();
  EXPECT_EQ(TextBands(LinesShown(bea, 5)).size(), 5u);  // "Ann left"
  bea.game.Focus();
  bea.game.Do("type --delay 30 anyone");
  bea.game.Do("key Return");
  EXPECT_EQ(TextBands(LinesShown(bea, 6)).size(), 6u);  // "Not sent: ..."
  EXPECT_EQ(bea.game.Quit(), 0) << bea.game.child().Stderr();
}

TEST(Examples, ChatThatCannotStartSaysWhyAndEndsOnEscape) {
  const std::string nobody = std::to_string(FreePort());
  const std::vector<std::vector<std::string>> cases = {
      {"--name", "Ann", "--port", "99999"},
      {"--name", "Ann", "--port"},
      {"--name", "Ann", "--loud"},
      {"--name", "Ann", "--join", "127.0.0.1", "--port", nobody},
  };
  for (const std::vector<std::string>& args : cases) {
    SCOPED_TRACE(args[2]);
    Example ex;
    ASSERT_NO_FATAL_FAILURE(ex.Start("chat", {}, args));
    // "The chat cannot start:" over the reason and how to start it.
    const Screenshot shot =
        ex.game.ShotUntil([](const Screenshot& s) { return TextPixels(s, 24, 60, 620, 72) > 50; }, 10);
    EXPECT_GT(TextPixels(shot, 24, 40, 620, 52), 50);
    EXPECT_GT(TextPixels(shot, 24, 60, 620, 72), 50);
    EXPECT_EQ(ex.game.Title(), "Chat");
    EXPECT_EQ(ex.game.Quit(), 0) << ex.game.child().Stderr();
  }
}

}  // namespace
}  // namespace qbx::test
