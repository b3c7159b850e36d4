// Test support: display screenshots (see screenshot.h).
#include "screenshot.h"

#include <sstream>

#include "child_process.h"

namespace qbx::test {

Screenshot GrabScreen(const std::string& dir) {
  const std::string path = dir + "/shot.ppm";
  Shell("ffmpeg -loglevel error -y -f x11grab -video_size 1024x768 -i \"$DISPLAY\" -frames:v 1 "
        "-vcodec ppm -f image2 " + path);
  std::istringstream in(ReadFile(path));
  std::string magic;
  int maxval = 0;
  Screenshot s;
  in >> magic >> s.w >> s.h >> maxval;
  if (magic != "P6" || !in) return Screenshot{};
  in.get();
  s.rgb.assign(std::istreambuf_iterator<char>(in), {});
  return s;
}

}  // namespace qbx::test
