// Test support: display screenshots (see screenshot.h).
#include "screenshot.h"

#include <cstdlib>
#include <sstream>

#include "child_process.h"

namespace qbx::test {

// An unset variable, a non-number (atoi gives 0) or a value below 1 all give 1.
int TestFrameScale() {
  const char* v = std::getenv("QBX_TEST_SCALE");
  const int s = v ? std::atoi(v) : 1;
  return s >= 1 ? s : 1;
}

Screenshot GrabScreen(const std::string& dir) {
  const std::string path = dir + "/shot.ppm";
  std::string size = Shell("xdotool getdisplaygeometry");
  const size_t blank = size.find(' ');
  // xdotool prints "W H", and ffmpeg wants "WxH".
  if (blank != std::string::npos) size[blank] = 'x';
  Shell("ffmpeg -loglevel error -y -f x11grab -video_size " + size + " -i \"$DISPLAY\" " +
        "-frames:v 1 -vcodec ppm -f image2 " + path);
  std::istringstream in(ReadFile(path));
  std::string magic;
  int maxval = 0;
  Screenshot s;
  in >> magic >> s.w >> s.h >> maxval;
  if (magic != "P6" || !in) return Screenshot{};
  // Skips the single whitespace byte between maxval and the binary pixels.
  in.get();
  s.rgb.assign(std::istreambuf_iterator<char>(in), {});
  s.scale = TestFrameScale();
  // The frame is centred: on 1024 x 768 at scale 1, (1024 - 640) / 2 = 192 and (768 - 480) / 2 =
  // 144.
  s.origin_x = (s.w - 640 * s.scale) / 2;
  s.origin_y = (s.h - 480 * s.scale) / 2;
  return s;
}

}  // namespace qbx::test
