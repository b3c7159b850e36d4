// Sound files without a device: the WAV reader on real files from games and
// on files that lie about themselves, the other encodings through
// libsndfile, finding sounds on disk and in the data pack, and the volume
// and pan law. Runs under the sanitizers.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <string>
#include <vector>

#include "child_process.h"
#include "files/pack.h"
#include "files/pack_format.h"
#include "sound/sound_data.h"
#include "sound/sound_levels.h"
#include "sound_fixtures.h"

namespace qbx {
namespace {

using test::Chunk;
using test::FmtBody;
using test::FmtFields;
using test::Riff;
using test::SampleBytes;
using test::Tone;
using test::Wav;

// Absolute path from the build's QBX_SOURCE_DIR, so the real game files are still found after
// SoundFileTest::SetUp changes the working directory.
const std::string kDataDir = std::string(QBX_SOURCE_DIR) + "/tests/sound/data/";

// Views the string's bytes as the buffer the readers take; the pointer is valid only while the
// string lives and is not changed.
const uint8_t* Data(const std::string& bytes) { return reinterpret_cast<const uint8_t*>(bytes.data()); }

// Runs the WAV reader over the whole string; the tests expect kPcm, kBad or kNeedsDecoder back.
WavResult Read(const std::string& bytes, SoundData* out) {
  return ReadWav(Data(bytes), bytes.size(), out);
}

// Runs the full decoder over the whole string, as LoadSound would; true on success.
bool Decode(const std::string& bytes, SoundData* out) { return DecodeSound(Data(bytes), bytes.size(), out); }

// Reads the sample bytes as native-order 16-bit values; an odd trailing byte is dropped by the
// halving, and the result only means something for 16-bit data.
std::vector<int16_t> Shorts(const SoundData& d) {
  std::vector<int16_t> out(d.samples.size() / 2);
  std::memcpy(out.data(), d.samples.data(), out.size() * 2);
  return out;
}

// The file as libsndfile reads it (an independent reader), as 16-bit values.
std::vector<int16_t> SndfileSamples(const std::string& path) {
  // Zeroed SF_INFO, as sf_open in read mode expects.
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  // An unreadable file gives an empty vector, which RealFilesLoadWholeWithTheirFormat rejects.
  if (!f) return {};
  // Sized for every frame the header claims; the resize below shrinks it to the frames
  // sf_readf_short actually returned, so a reader that stops early yields a shorter vector.
  std::vector<int16_t> out(static_cast<size_t>(info.frames * info.channels));
  out.resize(static_cast<size_t>(sf_readf_short(f, out.data(), info.frames) * info.channels));
  sf_close(f);
  return out;
}

// Our samples widened the way libsndfile widens 8-bit data.
std::vector<int16_t> AsShorts(const SoundData& d) {
  if (d.bits == 16) return Shorts(d);
  std::vector<int16_t> out;
  // 8-bit WAV samples are unsigned around 128: 128 becomes 0, 0 becomes -32768 and 255 becomes
  // 32512.
  for (uint8_t b : d.samples) out.push_back(static_cast<int16_t>((b - 128) * 256));
  return out;
}

// Signal-to-noise ratio in dB of b against the reference a.
double SnrDb(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
  double signal = 0, noise = 0;
  // Only the overlap of the two vectors counts; samples past the shorter one are ignored.
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    signal += double(a[i]) * a[i];
    noise += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
  }
  // Noise is floored at 1 so identical signals give a finite, large ratio; an all-zero or empty
  // reference gives log10(0), negative infinity, and fails any minimum.
  return 10 * std::log10(signal / std::max(noise, 1.0));
}

// Expected format of one real file; data_bytes is the byte count of its data chunk, not a frame
// count.
struct RealFile {
  const char* name;
  int channels, rate, bits;
  size_t data_bytes;
};

// Straight from each file's data chunk; see data/README.md for what each
// file does to the format.
const RealFile kRealFiles[] = {
    {"circuslinux-pop.wav", 1, 22050, 8, 3985},
    {"circuslinux-splat.wav", 1, 11025, 8, 3675},
    {"gnome-audio-question.wav", 2, 44100, 16, 10696},
    {"lbreakout2-edit.wav", 1, 22050, 8, 2229},
    {"ltris-click.wav", 1, 22050, 16, 3010},
    {"mirrormagic-door.wav", 1, 22050, 8, 11642},
    {"penguin-command-bombex.wav", 1, 22050, 8, 22904},
    {"penguin-command-click.wav", 1, 8000, 16, 2246},
    {"wing-die.wav", 1, 22050, 8, 48106},
    {"wing-go.wav", 1, 22050, 16, 21376},
    {"xboard-slap.wav", 1, 11025, 8, 2889},
};

TEST(WavReader, RealFilesLoadWholeWithTheirFormat) {
  for (const RealFile& f : kRealFiles) {
    SCOPED_TRACE(f.name);
    const std::string bytes = test::ReadFile(kDataDir + f.name);
    SoundData d;
    ASSERT_EQ(Read(bytes, &d), WavResult::kPcm);
    EXPECT_EQ(d.channels, f.channels);
    EXPECT_EQ(d.rate, f.rate);
    EXPECT_EQ(d.bits, f.bits);
    EXPECT_EQ(d.samples.size(), f.data_bytes);
    // Same samples as an independent reader finds (which may stop early
    // where the RIFF size lies, so only its part is compared).
    const std::vector<int16_t> reference = SndfileSamples(kDataDir + f.name);
    const std::vector<int16_t> ours = AsShorts(d);
    ASSERT_FALSE(reference.empty());
    // The reference may be shorter than ours but never longer, so std::equal below reads only
    // inside ours.
    ASSERT_LE(reference.size(), ours.size());
    EXPECT_TRUE(std::equal(reference.begin(), reference.end(), ours.begin()));
  }
}

TEST(WavReader, ChunksAroundTheFormatAndTheDataAreSkipped) {
  FmtFields fmt;
  const std::string samples = SampleBytes(Tone(22050, 0.01, 440, 0.5));
  // fmt16 is built before size is raised, so it keeps the plain 16-byte body; fmt18 then gets two
  // zero bytes appended.
  const std::string fmt16 = Chunk("fmt ", FmtBody(fmt));
  fmt.size = 18;
  const std::string fmt18 = Chunk("fmt ", FmtBody(fmt));
  FmtFields extensible;
  extensible.tag = 0xFFFE;
  extensible.size = 40;
  // Tag 0xFFFE with a 40-byte body: cbSize, valid bits and channel mask take 2+2+4 bytes after the
  // basic 16, so the sub-format starts at offset 24.
  std::string ext_body = FmtBody(extensible);
  ext_body[24] = 1;  // sub-format: PCM
  const struct {
    const char* what;
    std::string file;
  } cases[] = {
      {"JUNK before fmt", Riff(Chunk("JUNK", std::string(28, 'j')) + fmt16 + Chunk("data", samples))},
      {"18-byte fmt, fact", Riff(fmt18 + Chunk("fact", "abcd") + Chunk("data", samples))},
      {"odd LIST with its pad byte", Riff(fmt16 + Chunk("LIST", "abc") + std::string(1, '\0') + Chunk("data", samples))},
      {"odd LIST without a pad byte", Riff(fmt16 + Chunk("LIST", "abc") + Chunk("data", samples))},
      {"odd fmt with its pad byte", Riff(Chunk("fmt ", FmtBody(fmt) + "x") + std::string(1, '\0') + Chunk("data", samples))},
      {"chunks after data", Riff(fmt16 + Chunk("data", samples) + Chunk("LIST", std::string(90, 'l')))},
      {"RIFF size 36", Riff(fmt16 + Chunk("data", samples), 36)},
      {"RIFF size far too large", Riff(fmt16 + Chunk("data", samples), 0x7FFFFFFF)},
      {"extensible PCM", Riff(Chunk("fmt ", ext_body) + Chunk("data", samples))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SoundData d;
    ASSERT_EQ(Read(c.file, &d), WavResult::kPcm);
    EXPECT_EQ(std::string(d.samples.begin(), d.samples.end()), samples);
    EXPECT_EQ(d.channels, 1);
    EXPECT_EQ(d.rate, 22050);
  }
}

TEST(WavReader, DamagedFilesFail) {
  const std::string samples = SampleBytes(Tone(22050, 0.01, 440, 0.5));
  // Starts from the default mono 16-bit 22050 Hz format and applies one change; block align stays
  // derived from channels and bits unless the change sets it.
  auto with = [&](auto change) {
    FmtFields f;
    change(f);
    return Wav(f, samples);
  };
  // A valid 16-byte fmt chunk reused by the cases that damage something other than the format.
  const std::string fmt = Chunk("fmt ", FmtBody(FmtFields{}));
  FmtFields short_fmt;
  short_fmt.size = 12;
  const struct {
    const char* what;
    std::string file;
  } cases[] = {
      {"empty", ""},
      {"not RIFF", "RIFX" + Wav(FmtFields{}, samples).substr(4)},
      {"RIFF but not WAVE", "RIFF\x10\0\0\0AVI " + fmt},
      {"header only", Riff("")},
      {"fmt shorter than 16 bytes", Riff(Chunk("fmt ", FmtBody(short_fmt)) + Chunk("data", samples))},
      {"fmt size past the end", Riff(Chunk("fmt ", FmtBody(FmtFields{}), 4000) + Chunk("data", samples))},
      {"chunk before fmt past the end", Riff(Chunk("JUNK", "abcd", 0xFFFFFFF0) + fmt + Chunk("data", samples))},
      {"no data chunk", Riff(fmt + Chunk("LIST", "abcd"))},
      {"data before fmt", Riff(Chunk("data", samples) + fmt)},
      {"data size past the end", Riff(fmt + Chunk("data", samples, samples.size() + 2))},
      {"data size 0xFFFFFFFF", Riff(fmt + Chunk("data", samples, 0xFFFFFFFF))},
      {"empty data", Riff(fmt + Chunk("data", ""))},
      {"half a frame of data", Riff(fmt + Chunk("data", "x"))},
      {"zero channels", with([](FmtFields& f) { f.channels = 0; f.block_align = 2; })},
      {"three channels", with([](FmtFields& f) { f.channels = 3; })},
      {"rate 0", with([](FmtFields& f) { f.rate = 0; })},
      {"rate 99", with([](FmtFields& f) { f.rate = 99; })},
      {"rate 4000000000", with([](FmtFields& f) { f.rate = 4000000000u; })},
      {"block align lies", with([](FmtFields& f) { f.block_align = 3; })},
  };
  // Each case must fail in the reader, and the full decoder must not hand the bytes to another
  // decoder and succeed.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SoundData d;
    EXPECT_EQ(Read(c.file, &d), WavResult::kBad);
    EXPECT_FALSE(Decode(c.file, &d));
  }
}

// The 18-byte fmt and the LIST chunk make the cuts land inside a longer fmt and inside a skipped
// chunk as well as inside headers and data.
TEST(WavReader, EveryCutOfAFileFails) {
  FmtFields f;
  f.size = 18;
  const std::string file =
      Riff(Chunk("fmt ", FmtBody(f)) + Chunk("LIST", "abcdef") + Chunk("data", SampleBytes(Tone(8000, 0.005, 440, 0.5))));
  SoundData d;
  ASSERT_EQ(Read(file, &d), WavResult::kPcm);
  // Every prefix, from the empty one up to one byte short, must fail; a cut inside the data leaves
  // its stated size past the end, even where whole frames remain.
  for (size_t cut = 0; cut < file.size(); ++cut) {
    EXPECT_EQ(Read(file.substr(0, cut), &d), WavResult::kBad) << "cut at " << cut;
  }
}

class SoundFileTest : public testing::Test {
 protected:
  // Moves into the test's temporary directory so relative sound paths resolve there; the old
  // directory and TMPDIR are saved for TearDown.
  void SetUp() override {
    // A working directory longer than this buffer makes getcwd fail and the ASSERT stop the test.
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    old_cwd_ = cwd;
    if (const char* tmp = std::getenv("TMPDIR")) old_tmpdir_ = tmp;
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
    // Pack extractions go to the test's own folder.
    setenv("TMPDIR", dir_.path().c_str(), 1);
    // Runs after TMPDIR is set, so any extraction the packs do lands in the test's folder.
    CreatePacks();
  }
  void TearDown() override {
    // Packs are released before leaving the directory; an empty saved TMPDIR is taken to mean it
    // was unset and is removed again.
    ReleasePacks();
    EXPECT_EQ(chdir(old_cwd_.c_str()), 0);
    if (old_tmpdir_.empty()) {
      unsetenv("TMPDIR");
    } else {
      setenv("TMPDIR", old_tmpdir_.c_str(), 1);
    }
  }
  std::string Path(const std::string& name) const { return dir_.File(name); }

  // Writes samples through libsndfile and decodes the file as LoadSound would.
  bool RoundTrip(int format, int channels, const std::vector<int16_t>& samples, SoundData* out,
                 WavResult* wav_result = nullptr) {
    // Every call writes the same file; decoding works from the bytes, so the extension carries no
    // meaning.
    const std::string path = Path("round.trip");
    if (!test::WriteWithSndfile(path, format, channels, 22050, samples)) return false;
    const std::string bytes = test::ReadFile(path);
    // The reader's own verdict is recorded before Decode overwrites out with the full decoder's
    // result.
    if (wav_result) *wav_result = Read(bytes, out);
    return Decode(bytes, out);
  }

  test::TempDir dir_;
  std::string old_cwd_, old_tmpdir_;
};

TEST_F(SoundFileTest, OtherWavEncodingsDecodeThroughTheLibrary) {
  const std::vector<int16_t> tone = Tone(22050, 0.1, 440, 0.8);
  const struct {
    const char* what;
    int format;
    double min_snr_db;
  } cases[] = {
      {"24-bit PCM", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 90},
      {"32-bit float", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 90},
      {"mu-law", SF_FORMAT_WAV | SF_FORMAT_ULAW, 30},
      {"IMA ADPCM", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SoundData d;
    WavResult wav = WavResult::kBad;
    ASSERT_TRUE(RoundTrip(c.format, 1, tone, &d, &wav));
    // The reader recognises the WAV but not a PCM format it takes itself, so the library decodes
    // it to 16-bit.
    EXPECT_EQ(wav, WavResult::kNeedsDecoder);
    EXPECT_EQ(d.bits, 16);
    EXPECT_EQ(d.channels, 1);
    EXPECT_EQ(d.rate, 22050);
    EXPECT_GE(SnrDb(tone, Shorts(d)), c.min_snr_db);
  }
  // A damaged file in such an encoding fails in our reader before the
  // library could play what is left of it.
  ASSERT_TRUE(test::WriteWithSndfile(Path("f.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 22050, tone));
  // The first 500 bytes hold the header and only part of the data that header states.
  const std::string cut = test::ReadFile(Path("f.wav")).substr(0, 500);
  SoundData d;
  EXPECT_FALSE(Decode(cut, &d));
}

TEST_F(SoundFileTest, OggAndFlacDecodeToTheToneTheyWereMadeFrom) {
  const std::vector<int16_t> mono = Tone(22050, 0.5, 440, 0.5);
  // Right side at 0.25 against the left's 0.5, so a swapped or mixed-down stereo decode would
  // fail.
  const std::vector<int16_t> stereo = Tone(22050, 0.5, 660, 0.5, 2, 0.25);
  const struct {
    const char* what;
    int format, channels;
    const std::vector<int16_t>* tone;
    double min_snr_db;  // 0: lossless, the very samples
  } cases[] = {
      {"FLAC mono", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, &mono, 0},
      {"FLAC stereo", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, &stereo, 0},
      {"Vorbis mono", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1, &mono, 25},
      {"Vorbis stereo", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, &stereo, 25},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SoundData d;
    ASSERT_TRUE(RoundTrip(c.format, c.channels, *c.tone, &d));
    EXPECT_EQ(d.channels, c.channels);
    EXPECT_EQ(d.rate, 22050);
    EXPECT_EQ(d.bits, 16);
    // The decoded length must equal the written length: no priming or padding samples survive.
    EXPECT_EQ(Shorts(d).size(), c.tone->size());
    if (c.min_snr_db == 0) {
      EXPECT_EQ(Shorts(d), *c.tone);
    } else {
      EXPECT_GE(SnrDb(*c.tone, Shorts(d)), c.min_snr_db);
    }
  }
}

TEST_F(SoundFileTest, UnplayableCompressedDataFails) {
  SoundData d;
  // More channels than left and right.
  EXPECT_FALSE(RoundTrip(SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 6, Tone(22050, 0.01, 440, 0.5, 1), &d));
  ASSERT_TRUE(test::WriteWithSndfile(Path("t.ogg"), SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1, 22050,
                                     Tone(22050, 0.2, 440, 0.5)));
  const std::string ogg = test::ReadFile(Path("t.ogg"));
  std::string scrambled = ogg;
  // Every seventh byte from offset 40 is flipped, leaving the start of the first page intact so
  // the bytes still begin like an Ogg stream.
  for (size_t i = 40; i < scrambled.size(); i += 7) scrambled[i] = static_cast<char>(scrambled[i] ^ 0x5A);
  ASSERT_TRUE(test::WriteWithSndfile(Path("t.aiff"), SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1, 22050,
                                     Tone(22050, 0.01, 440, 0.5)));
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"Ogg header only", ogg.substr(0, 30)},
      {"Ogg with scrambled pages", scrambled},
      {"fLaC and nothing", "fLaC"},
      {"AIFF (not taken)", test::ReadFile(Path("t.aiff"))},
      {"text", "just some text, not a sound"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(Decode(c.bytes, &d));
  }
}

TEST_F(SoundFileTest, SoundsAreFoundOnDiskAndInThePack) {
  const std::string wav = test::ToneWav(22050, 0.05, 440, 0.5);
  ASSERT_EQ(mkdir(Path("sfx").c_str(), 0755), 0);
  test::WriteFile(Path("sfx/beep.wav"), wav);
  SoundData d;
  // Relative to the temporary working directory, with a backslash as separator.
  EXPECT_TRUE(LoadSoundFile("sfx\\beep.wav", &d));
  // ToneWav's header is 44 bytes (12 RIFF + 8 + 16 fmt + 8 data header), so this is the whole data
  // chunk.
  EXPECT_EQ(d.samples.size(), wav.size() - 44);

  // An entry of the pack, matched on its last path component in any case.
  PackInput entry{"boom.wav", {}};
  ASSERT_TRUE(PackStoredData(Data(wav), wav.size(), &entry.stored));
  std::vector<uint8_t> pack;
  ASSERT_TRUE(BuildPack({entry}, &pack));
  test::WriteFile(Path("game.pak"), std::string(pack.begin(), pack.end()));
  SetPackPaths(Path("game.pak").c_str(), Path("game.pak").c_str());
  // Reset so the disk load's result cannot satisfy the pack check.
  d = SoundData{};
  EXPECT_TRUE(LoadSoundFile("sounds/BOOM.WAV", &d));
  EXPECT_EQ(d.samples.size(), wav.size() - 44);

  // An empty name, a file in neither place, and a directory all fail.
  for (const char* missing : {"", "nothing.wav", "sfx"}) {
    SCOPED_TRACE(missing);
    EXPECT_FALSE(LoadSoundFile(missing, &d));
  }
}

TEST(SoundLevels, VolumeAndPanLaw) {
  const double nan = std::nan("");
  const struct {
    double pan, volume;
    int32_t volume_att, pan_value;
    double left_db, right_db;  // -1000 for silence
  } cases[] = {
      {0, 1, 0, 0, 0, 0},
      {0, 0.5, -602, 0, -6.02, -6.02},
      {0, 0.009, -10000, 0, -1000, -1000},
      {0, -2, -10000, 0, -1000, -1000},
      {0, 7, 0, 0, 0, 0},
      {2, 1, 0, 10000, -1000, 0},
      {1, 1, 0, 10000, -1000, 0},
      {-0.5, 1, 0, -5000, 0, -50},
      {0.25, 0.5, -602, 2500, -31.02, -6.02},
      {-1, 0.5, -602, -10000, -6.02, -1000},
      {nan, nan, -10000, 0, -1000, -1000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "pan " << c.pan << " volume " << c.volume);
    const SoundLevels l = SoundLevelsFor(c.pan, c.volume);
    EXPECT_EQ(l.volume, c.volume_att);
    EXPECT_EQ(l.pan, c.pan_value);
    // A zero gain maps to the table's -1000, since log10(0) would be negative infinity.
    auto db = [](double gain) { return gain == 0 ? -1000 : 20 * std::log10(gain); };
    EXPECT_NEAR(db(l.left_gain), c.left_db, 1e-9);
    EXPECT_NEAR(db(l.right_gain), c.right_db, 1e-9);
  }
}

}  // namespace
}  // namespace qbx
