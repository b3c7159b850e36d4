// Covers part of the screen with a magenta window for a while and takes it
// away again, as another program's window passing over would; what it
// covered must then be drawn again by its owner.
//   qbx_cover_window X Y WIDTH HEIGHT MILLISECONDS
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 6) return 2;
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    std::fprintf(stderr, "no display\n");
    return 1;
  }
  const int screen = DefaultScreen(dpy);
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;  // no window manager, no focus change
  attributes.background_pixel = 0xFF00FF;
  const Window w = XCreateWindow(
      dpy, RootWindow(dpy, screen), std::atoi(argv[1]), std::atoi(argv[2]),
      static_cast<unsigned>(std::atoi(argv[3])), static_cast<unsigned>(std::atoi(argv[4])), 0,
      CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
  XMapRaised(dpy, w);
  XSync(dpy, False);
  usleep(static_cast<useconds_t>(std::atoi(argv[5])) * 1000);
  XDestroyWindow(dpy, w);
  XSync(dpy, False);
  XCloseDisplay(dpy);
  return 0;
}
