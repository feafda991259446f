// The start-up anchor of bench/startup_bench.sh: the least a desktop client that registers with a
// host must do. The parent listens on a Unix socket and starts itself as the child; the child
// connects to the X server, creates and maps a window, draws one line of text with Pango (which
// loads fontconfig's configuration and caches, as any client drawing text does), flushes, and
// sends a 10-byte record over the socket. The parent reports the time from just before the exec to
// that record, the CPU time the child had used and its threads had waited for a CPU by then, and the
// child's resident memory after the given idle time (host-sim --timing reports the same of Orvanta).
//
//   bench_startup_anchor [IDLE_SECONDS]   prints "anchor <ms> <cpu ms> <waiting ms> <rss_kb>"
#include <X11/Xlib.h>
#include <cairo-xlib.h>
#include <dirent.h>
#include <pango/pangocairo.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "testing/process_times.h"

extern char** environ;

namespace {

sockaddr_un AbstractAddress(const std::string& name, socklen_t* length) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  memcpy(address.sun_path + 1, name.data(), name.size());  // abstract: nothing left on disk
  *length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  return address;
}

int Child(const std::string& name) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 2;
  const int screen = DefaultScreen(display);
  const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 100, 100, 960, 600, 0,
                                            BlackPixel(display, screen), WhitePixel(display, screen));
  XStoreName(display, window, "anchor");
  XMapWindow(display, window);
  cairo_surface_t* surface =
      cairo_xlib_surface_create(display, window, DefaultVisual(display, screen), 960, 600);
  cairo_t* cr = cairo_create(surface);
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_from_string("Sans 12");
  pango_layout_set_font_description(layout, font);
  pango_layout_set_text(layout, reinterpret_cast<const char*>(u8"直播间 anchor"), -1);
  cairo_move_to(cr, 10, 10);
  pango_cairo_show_layout(cr, layout);
  cairo_surface_flush(surface);
  XSync(display, False);

  socklen_t length = 0;
  const sockaddr_un address = AbstractAddress(name, &length);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0 || connect(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) return 3;
  const unsigned char record[10] = {2, 0, 1, 0, 0, 0, 2, 0, 0, 0};
  if (write(fd, record, sizeof record) != static_cast<ssize_t>(sizeof record)) return 4;
  // Idle as a client waiting for its host: block on the X connection until stopped.
  XSelectInput(display, window, ExposureMask);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
  }
}

long RssKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--child") return Child(argv[2]);
  const double idleSeconds = argc > 1 ? std::atof(argv[1]) : 3.5;
  const std::string name = "startup-anchor-" + std::to_string(getpid());
  socklen_t length = 0;
  const sockaddr_un address = AbstractAddress(name, &length);
  const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener < 0 || bind(listener, reinterpret_cast<const sockaddr*>(&address), length) != 0 ||
      listen(listener, 1) != 0) {
    perror("bench_startup_anchor: socket");
    return 1;
  }
  char* childArgv[] = {argv[0], const_cast<char*>("--child"), const_cast<char*>(name.c_str()), nullptr};
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  if (posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, childArgv, environ) != 0) {
    perror("bench_startup_anchor: spawn");
    return 1;
  }
  const int connection = accept(listener, nullptr, nullptr);
  unsigned char record[10];
  size_t got = 0;
  while (connection >= 0 && got < sizeof record) {
    const ssize_t n = read(connection, record + got, sizeof record - got);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  double running = 0, waiting = 0;
  process_times::ThreadTimesMs(child, &running, &waiting);
  std::this_thread::sleep_until(start + std::chrono::duration<double>(idleSeconds));
  const long rss = RssKb(child);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  if (got != sizeof record) {
    fprintf(stderr, "bench_startup_anchor: the child sent no record\n");
    return 1;
  }
  printf("anchor %.1f %.1f %.1f %ld\n", ms, running, waiting, rss);
  return 0;
}
