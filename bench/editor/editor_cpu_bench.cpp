// What the real editor costs, measured from outside: the zandrel program
// runs as a child under the display, and its CPU time (all its threads,
// from /proc) is read over a stretch of seconds
//   - idle: the pointer still in the middle, nothing changing on screen;
//   - scrolling: the pointer on the right edge, then the left one and so on,
//     the view moving every frame;
// next to qbx_editor_reference, a plain SDL2 + GL program drawing the same
// picture every frame, run the same way and interleaved with the editor;
// and the same idle and scrolling stretches with the editor's frame shown
// at twice its size (1280 x 960), interleaved with the runs at its own size.
// Also the time from starting the program to its first frame on the screen
// (seen in the X server's pixels), and, in this process, whether a level of
// 100 x 1000 tiles, every cell filled, scrolls at 60 frames per second.
// Needs a display (`make bench` gives it a virtual 1920 x 1080 one when there
// is none; on a display too small for twice the frame that part is left out);
// QBX_BENCH_ROUNDS (3) and QBX_BENCH_IDLE_SECONDS (10) set the lengths, and
// QBX_BENCH_EDITOR names another build of the editor to measure.
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "child_process.h"
#include "editor.h"
#include "frame/clock.h"
#include "frame/frame_loop.h"
#include "frame/startup.h"
#include "level.h"

namespace {

using qbx::test::Child;
using qbx::test::CpuSeconds;
using qbx::test::Shell;
using qbx::test::TempDir;
using Clock = std::chrono::steady_clock;

constexpr unsigned long kBarPixel = 0x004000;  // the editor's top bar

std::string BinFolder() { return std::filesystem::read_symlink("/proc/self/exe").parent_path(); }

std::string EditorProgram() {
  const char* other = std::getenv("QBX_BENCH_EDITOR");
  return other && *other ? other : BinFolder() + "/zandrel";
}

double EnvNumber(const char* name, double fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atof(v) : fallback;
}

// Percent of one core the child uses over the next `seconds`.
// Share of one core that pid uses over the next seconds; meanwhile, when
// given, between runs of leg seconds.
template <typename Meanwhile>
double CorePercent(pid_t pid, double seconds, double leg, Meanwhile meanwhile) {
  const double cpu0 = CpuSeconds(pid);
  const auto t0 = Clock::now();
  const auto elapsed = [&] { return std::chrono::duration<double>(Clock::now() - t0).count(); };
  for (double left = seconds; left > 0; left = seconds - elapsed()) {
    qbx::test::SleepSeconds(std::min(left, leg));
    if (elapsed() < seconds) meanwhile();
  }
  return 100 * (CpuSeconds(pid) - cpu0) / elapsed();
}

double CorePercent(pid_t pid, double seconds) {
  return CorePercent(pid, seconds, seconds, [] {});
}

// The editor stops at the demo level's end after under two seconds of
// scrolling, so the pointer goes from one edge to the other every leg: the
// view keeps moving, as the yardstick's does.
constexpr double kScrollLegSeconds = 72 / 60.0;  // qbx_editor_reference's leg, 72 frames

double ScrollingPercent(pid_t pid, double seconds) {
  int direction = 1;
  return CorePercent(pid, seconds, kScrollLegSeconds, [&] {
    direction = -direction;
    Shell(std::string("xdotool mousemove_relative -- ") + (direction > 0 ? "4000" : "-4000") + " 0");
  });
}

unsigned long ScreenPixel(Display* dpy, int x, int y) {
  XImage* image = XGetImage(dpy, DefaultRootWindow(dpy), x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return 0;
  const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
  XDestroyImage(image);
  return pixel;
}

// The mapped top-level window of the process, or 0 while there is none.
Window WindowOf(Display* dpy, pid_t pid) {
  const Atom pid_atom = XInternAtom(dpy, "_NET_WM_PID", True);
  if (pid_atom == None) return 0;
  Window root = 0, parent = 0, *children = nullptr, found = 0;
  unsigned count = 0;
  if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &count)) return 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(dpy, children[i], &attributes) ||
        attributes.map_state != IsViewable)
      continue;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy, children[i], pid_atom, 0, 1, False, XA_CARDINAL, &type, &format,
                           &items, &after, &data) == Success &&
        data && items == 1 && static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid) {
      found = children[i];
    }
    if (data) XFree(data);
  }
  if (children) XFree(children);
  return found;
}

// Screen pixel at window pixel (x, y) of the process's window; 0 while it
// has none.
unsigned long WindowPixel(Display* dpy, pid_t pid, int x, int y) {
  const Window w = WindowOf(dpy, pid);
  Window child = 0;
  int sx = 0, sy = 0;
  if (!w || !XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), x, y, &sx, &sy, &child)) return 0;
  return ScreenPixel(dpy, sx, sy);
}

// Puts the pointer in the middle of the screen, where a program started
// now finds it in the middle of its window.
void CentrePointer(Display* dpy) {
  const int screen = DefaultScreen(dpy);
  Shell("xdotool mousemove " + std::to_string(DisplayWidth(dpy, screen) / 2) + " " +
        std::to_string(DisplayHeight(dpy, screen) / 2));
}


double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

struct Figures {
  std::vector<double> first_frame_ms, idle, scrolling, idle_every_frame;
  std::vector<double> reference_idle, reference_scrolling;
};

// The editor opens as large as the screen allows; each run names its factor.
std::string ScaleSetting(int scale) { return "QBX_SCALE=" + std::to_string(scale); }

// One run of the editor at a factor: first frame, idle, then scrolling.
// False when the editor did not show its first frame.
bool MeasureEditor(Display* dpy, int scale, double idle_seconds, double scroll_seconds,
                   Figures* f) {
  TempDir dir;
  const std::string program = dir.File("zandrel");
  std::filesystem::copy_file(EditorProgram(), program);
  CentrePointer(dpy);
  const auto start = Clock::now();
  Child child({program}, dir.path(), "/", {ScaleSetting(scale)});
  bool shown = false;
  while (!shown && Clock::now() - start < std::chrono::seconds(20)) {
    shown = WindowPixel(dpy, child.pid(), 320 * scale, 30 * scale) == kBarPixel;
    if (!shown) usleep(500);
  }
  if (!shown) {
    std::printf("the editor's first frame did not appear: %s\n", child.Stderr().c_str());
    return false;
  }
  f->first_frame_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  qbx::test::SleepSeconds(1.0);
  f->idle.push_back(CorePercent(child.pid(), idle_seconds));
  Shell("xdotool mousemove_relative -- 2000 0");  // the right edge: the view scrolls right
  qbx::test::SleepSeconds(0.3);
  f->scrolling.push_back(ScrollingPercent(child.pid(), scroll_seconds));
  return true;
}

// The editor idle with every frame drawn, for comparison.
void MeasureEditorDrawingEveryFrame(Display* dpy, double idle_seconds, Figures* f) {
  TempDir dir;
  const std::string program = dir.File("zandrel");
  std::filesystem::copy_file(EditorProgram(), program);
  CentrePointer(dpy);
  Child child({program}, dir.path(), "/", {"QBX_NO_FRAME_SKIP=1", ScaleSetting(1)});
  qbx::test::SleepSeconds(1.5);
  f->idle_every_frame.push_back(CorePercent(child.pid(), idle_seconds));
}

double MeasureReference(const char* mode, double seconds) {
  TempDir dir;
  Child child({BinFolder() + "/qbx_editor_reference", QBX_SOURCE_DIR "/app/data", mode},
              dir.path(), "/");
  qbx::test::SleepSeconds(mode[0] == 'i' ? 1.5 : 0.6);
  return CorePercent(child.pid(), seconds);
}

// In this process: the whole 100 x 1000 grid, scrolled 0.2 tiles a frame
// at 60 frames per second, as the editor scrolls with the pointer at the
// edge. Frames per second reached, and the work per frame before the wait.
void MeasureHugeLevel() {
  if (!qbx::RuntimeStart(qbx::kShowDefault, "editor benchmark")) {
    std::printf("100 x 1000 level: no runtime\n");
    return;
  }
  zandrel::StartEditor();
  // Eleven kinds of tile on the diagonals, so neighbours always differ.
  const std::string codes = "1234567CPTb";
  std::string pattern;
  while (pattern.size() < 1000 + codes.size()) pattern += codes;
  zandrel::Level& level = zandrel::CurrentLevel();
  level.width = 1000;
  level.height = 99;
  for (int r = 0; r < 100; ++r) level.rows[r] = pattern.substr(r % codes.size(), 1000).c_str();
  qbx::LimitFps(60);
  for (int i = 0; i < 30; ++i) {  // settle
    zandrel::EditorFrame();
    qbx::ShowScreen();
  }
  const int kFrames = 360;
  double work_ms = 0;
  const double t0 = qbx::TimerMs();
  for (int i = 0; i < kFrames; ++i) {
    zandrel::CameraX = 0.2 * (i % 400);
    const double a = qbx::TimerMs();
    zandrel::EditorFrame();
    qbx::ShowScreen();
    work_ms += qbx::TimerMs() - a;
  }
  const double seconds = (qbx::TimerMs() - t0) / 1000;
  std::printf("100 x 1000 level scrolling: %.1f fps (goal 60); %.1f ms a frame with the wait\n",
              kFrames / seconds, work_ms / kFrames);
}

}  // namespace

int main() {
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    std::printf("no display\n");
    return 1;
  }
  // A window looked at while the program that owned it ends is gone: that
  // look finds nothing, and the measuring goes on.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  const int rounds = static_cast<int>(EnvNumber("QBX_BENCH_ROUNDS", 3));
  const double idle_seconds = EnvNumber("QBX_BENCH_IDLE_SECONDS", 10);
  const double scroll_seconds = idle_seconds;
  const int screen = DefaultScreen(dpy);
  const bool twice_fits = DisplayWidth(dpy, screen) >= 1280 && DisplayHeight(dpy, screen) >= 960;
  Figures f, twice;
  for (int round = 0; round < rounds; ++round) {
    if (!MeasureEditor(dpy, 1, idle_seconds, scroll_seconds, &f)) continue;
    f.reference_scrolling.push_back(MeasureReference("scroll", scroll_seconds));
    f.reference_idle.push_back(MeasureReference("idle", idle_seconds));
    if (twice_fits) MeasureEditor(dpy, 2, idle_seconds, scroll_seconds, &twice);
    MeasureEditorDrawingEveryFrame(dpy, idle_seconds, &f);
  }
  XCloseDisplay(dpy);
  std::printf("medians of %d rounds (percent of one core)\n", rounds);
  std::printf("start to first frame on screen: %.1f ms (goal under 100)\n", Median(f.first_frame_ms));
  std::printf("idle, unchanged screen: editor %.1f %%, editor drawing every frame %.1f %%, "
              "plain GL %.1f %% (goal at most 5 %%)\n",
              Median(f.idle), Median(f.idle_every_frame), Median(f.reference_idle));
  // Each round's editor and plain-GL runs follow each other, so their ratio
  // sees the same load; the median ratio over the rounds is the figure.
  std::vector<double> ratios;
  for (size_t i = 0; i < f.scrolling.size() && i < f.reference_scrolling.size(); ++i) {
    ratios.push_back(f.scrolling[i] / std::max(f.reference_scrolling[i], 0.01));
  }
  std::printf("scrolling: editor %.1f %%, plain GL %.1f %%, ratio %.2f (goal at most 1.10)\n",
              Median(f.scrolling), Median(f.reference_scrolling), Median(ratios));
  if (twice_fits) {
    // Each round's runs at both factors follow each other; the ratios are
    // the medians of the rounds' ratios.
    std::vector<double> idle_ratios, scroll_ratios;
    for (size_t i = 0; i < twice.idle.size() && i < f.idle.size(); ++i) {
      idle_ratios.push_back(twice.idle[i] / std::max(f.idle[i], 0.01));
      scroll_ratios.push_back(twice.scrolling[i] / std::max(f.scrolling[i], 0.01));
    }
    std::printf("at twice the size (1280 x 960): first frame %.1f ms; idle %.1f %% (at its own "
                "size %.1f %%, ratio %.2f); scrolling %.1f %% (at its own size %.1f %%, "
                "ratio %.2f)\n",
                Median(twice.first_frame_ms), Median(twice.idle), Median(f.idle),
                Median(idle_ratios), Median(twice.scrolling), Median(f.scrolling),
                Median(scroll_ratios));
  } else {
    std::printf("at twice the size: left out, the display is smaller than 1280 x 960\n");
  }
  std::fflush(stdout);
  MeasureHugeLevel();
  std::fflush(stdout);
  std::_Exit(0);
}
