// prokat_windowwatch TITLE QUIET_MS PROGRAM [ARG...]: starts PROGRAM on the X display of
// DISPLAY and times, from just before the start, what a user sees of its window named TITLE:
// when it is mapped, when its first paint shows (its pixels are no longer all one colour), and
// when its contents last changed before they stayed as they were for QUIET_MS (the table
// complete). The window's pixels are read from the server every 2 ms, so the times are those
// of the screen, not of the program's own account. Prints one line, tab-separated:
//   WINDOW mapped-ms first-paint-ms complete-ms
// then ends the program. Exits 1 when no such window is mapped within a minute.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

double NowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

std::string NameOf(Display* display, Window w) {
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string name;
  if (XGetWindowProperty(display, w, netName, 0, 1024, False, utf8, &type, &format, &count, &after,
                         &data) == Success &&
      data != nullptr) {
    name.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
  }
  return name;
}

// A hash of the window's pixels, and whether they are all one colour; false when they cannot
// be read (not viewable yet).
bool Look(Display* display, Window w, std::uint64_t& hash, bool& uniform) {
  XWindowAttributes a{};
  if (!XGetWindowAttributes(display, w, &a) || a.map_state != IsViewable) return false;
  XImage* image = XGetImage(display, w, 0, 0, static_cast<unsigned>(a.width),
                            static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  hash = 1469598103934665603ULL;
  uniform = true;
  const unsigned long first = XGetPixel(image, 0, 0);
  for (int y = 0; y < a.height; ++y) {
    const auto* row = reinterpret_cast<const unsigned char*>(image->data) +
                      static_cast<std::size_t>(y) * static_cast<std::size_t>(image->bytes_per_line);
    for (int i = 0; i < image->bytes_per_line; ++i) hash = (hash ^ row[i]) * 1099511628211ULL;
    for (int x = 0; uniform && x < a.width; x += 7)
      if (XGetPixel(image, x, y) != first) uniform = false;
  }
  XDestroyImage(image);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s TITLE QUIET_MS PROGRAM [ARG...]\n", argv[0]);
    return 2;
  }
  const std::string title = argv[1];
  const double quietMs = std::atof(argv[2]);
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "%s: no display\n", argv[0]);
    return 2;
  }
  const Window root = DefaultRootWindow(display);
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, False);

  const double start = NowMs();
  const pid_t child = fork();
  if (child == 0) {
    execvp(argv[3], argv + 3);
    _exit(127);
  }

  // Every new window is watched for its mapping; the one with the title is the main window.
  Window window = 0;
  double mapped = 0;
  while (window == 0 && NowMs() - start < 60000) {
    if (!XPending(display)) {
      pollfd p{ConnectionNumber(display), POLLIN, 0};
      poll(&p, 1, 10);
      continue;
    }
    XEvent e;
    XNextEvent(display, &e);
    if (e.type == CreateNotify) {
      XSelectInput(display, e.xcreatewindow.window, StructureNotifyMask | PropertyChangeMask);
    } else if (e.type == MapNotify && NameOf(display, e.xmap.window) == title) {
      window = e.xmap.window;
      mapped = NowMs() - start;
    }
  }
  int status = 1;
  if (window != 0) {
    double firstPaint = -1, lastChange = mapped;
    std::uint64_t last = 0;
    bool seen = false;
    for (;;) {
      while (XPending(display)) {
        XEvent e;
        XNextEvent(display, &e);
      }
      std::uint64_t hash = 0;
      bool uniform = true;
      const double t = NowMs() - start;
      if (Look(display, window, hash, uniform)) {
        if (firstPaint < 0 && !uniform) firstPaint = t;
        if (!seen || hash != last) lastChange = t;
        seen = true;
        last = hash;
      }
      if (firstPaint >= 0 && t - lastChange >= quietMs) break;
      if (t > 120000) break;
      usleep(2000);
    }
    std::printf("WINDOW\t%.1f\t%.1f\t%.1f\n", mapped, firstPaint, lastChange);
    status = 0;
  }
  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
  XCloseDisplay(display);
  return status;
}
