// The effect overlay on a real X server: a 1280 x 720 layered window with 20 alpha sprites (a
// quarter of them stretched, a third at constant alpha 160) and a line of text, drawn and handed to
// UpdateLayeredWindow every 40 ms, against a plain Xlib loop putting a 1280 x 720 picture of the
// same kind into a 32-bit window at the same rate (XShmPutImage where the server shares memory).
// Both run for the same time on a private Xvfb; each reports this process's CPU share and the
// server's. Run: build/bin/bench_overlay_present [seconds per side, default 6]
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ipc.h>
#include <sys/resource.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/display/display.h"
#include "platform/gfx/gdi.h"
#include "platform/win/window.h"

// clang-format off
// After our layer's headers: Xlib defines None, Bool and Status as macros.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
// clang-format on

extern char** environ;

namespace {

constexpr int kW = 1280, kH = 720, kSprites = 20;
constexpr auto kTick = std::chrono::milliseconds(40);

double ProcessCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double ServerCpuSeconds(pid_t server) {
  std::ifstream stat("/proc/" + std::to_string(server) + "/stat");
  std::string line;
  std::getline(stat, line);
  const size_t close = line.rfind(')');
  if (close == std::string::npos) return 0;
  std::vector<std::string> fields;
  size_t at = close + 2;
  while (at < line.size() && fields.size() < 13) {
    const size_t end = line.find(' ', at);
    fields.push_back(line.substr(at, end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  if (fields.size() < 13) return 0;  // utime and stime are the 12th and 13th after the name
  return static_cast<double>(std::stoull(fields[11]) + std::stoull(fields[12])) /
         static_cast<double>(sysconf(_SC_CLK_TCK));
}

pid_t StartServer() {
  int fds[2];
  if (pipe(fds) != 0) return 0;
  const std::string fd = std::to_string(fds[1]);
  const char* argv[] = {"Xvfb",         "-displayfd", fd.c_str(), "-screen",  "0",
                        "1920x1080x24", "-nolisten",  "tcp",      "-noreset", nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);  // its notes on taken displays
  pid_t server = 0;
  if (posix_spawnp(&server, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ) != 0) server = 0;
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  std::string number;
  char c;
  while (server && number.size() < 16 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (number.empty()) return 0;
  setenv("DISPLAY", (":" + number).c_str(), 1);
  return server;
}

// A round sprite with soft edges (premultiplied), like an effect picture.
void PaintSprite(uint32_t* bits, int size, int hue) {
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const double dx = (x + 0.5) / size - 0.5, dy = (y + 0.5) / size - 0.5;
      const double a = std::clamp(1.0 - std::sqrt(dx * dx + dy * dy) * 2.2, 0.0, 1.0);
      const auto A = static_cast<uint32_t>(a * 255);
      bits[y * size + x] = (A << 24) | ((A * (hue & 0xFF) / 255) << 16) |
                           ((A * ((hue >> 8) & 0xFF) / 255) << 8) | (A * 200 / 255);
    }
}

HDC MakeDib(int w, int h, uint32_t** bits) {
  BITMAPINFO info{};
  info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* p = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &p, nullptr, 0);
  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, bitmap);
  *bits = static_cast<uint32_t*>(p);
  return dc;
}

struct Share {
  double program = 0, server = 0;
  int frames = 0;
};

template <class Frame>
Share Measure(pid_t server, double seconds, Frame frame) {
  const auto start = std::chrono::steady_clock::now();
  const double cpu0 = ProcessCpuSeconds(), x0 = ServerCpuSeconds(server);
  Share s;
  auto next = start;
  while (std::chrono::steady_clock::now() - start < std::chrono::duration<double>(seconds)) {
    frame(s.frames++);
    next += kTick;
    std::this_thread::sleep_until(next);
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  s.program = (ProcessCpuSeconds() - cpu0) / wall;
  s.server = (ServerCpuSeconds(server) - x0) / wall;
  return s;
}

// The anchor: a plain 32-bit window and one shared picture put every tick, nothing drawn.
Share PlainPutLoop(pid_t server, double seconds, const uint32_t* picture) {
  Display* dpy = XOpenDisplay(nullptr);
  XVisualInfo vi{};
  if (!XMatchVisualInfo(dpy, DefaultScreen(dpy), 32, TrueColor, &vi)) return {};
  XSetWindowAttributes a{};
  a.colormap = XCreateColormap(dpy, DefaultRootWindow(dpy), vi.visual, AllocNone);
  a.border_pixel = 0;
  a.override_redirect = True;
  const Window win = XCreateWindow(dpy, DefaultRootWindow(dpy), 100, 100, kW, kH, 0, 32, InputOutput,
                                   vi.visual, CWColormap | CWBorderPixel | CWOverrideRedirect, &a);
  XMapWindow(dpy, win);
  GC gc = XCreateGC(dpy, win, 0, nullptr);
  XShmSegmentInfo seg{};
  XImage* image = XShmCreateImage(dpy, vi.visual, 32, ZPixmap, nullptr, &seg, kW, kH);
  seg.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * kH, IPC_CREAT | 0600);
  seg.shmaddr = image->data = static_cast<char*>(shmat(seg.shmid, nullptr, 0));
  seg.readOnly = True;
  XShmAttach(dpy, &seg);
  XSync(dpy, False);
  shmctl(seg.shmid, IPC_RMID, nullptr);
  const Share s = Measure(server, seconds, [&](int) {
    XSync(dpy, False);  // the last put has been read
    std::memcpy(image->data, picture, static_cast<size_t>(kW) * kH * 4);
    XShmPutImage(dpy, win, gc, image, 0, 0, 0, 0, kW, kH, False);
    XFlush(dpy);
  });
  XShmDetach(dpy, &seg);
  XSync(dpy, False);
  shmdt(seg.shmaddr);
  image->data = nullptr;
  XDestroyImage(image);
  XFreeGC(dpy, gc);
  XDestroyWindow(dpy, win);
  XCloseDisplay(dpy);
  return s;
}

LRESULT OverlayProc(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
  return DefWindowProcW(hwnd, message, w, l);
}

// Ours: the composite of an effect frame drawn and handed to UpdateLayeredWindow every tick.
Share LayeredOverlay(pid_t server, double seconds, uint32_t* lastFrame) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = OverlayProc;
  wc.lpszClassName = u"BenchOverlay";
  RegisterClassW(&wc);
  HWND overlay =
      CreateWindowExW(WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, u"BenchOverlay",
                      u"", WS_POPUP, 100, 100, kW, kH, nullptr, nullptr, nullptr, nullptr);
  uint32_t* frameBits = nullptr;
  HDC frame = MakeDib(kW, kH, &frameBits);
  std::vector<HDC> sprites;
  for (int i = 0; i < 4; ++i) {
    uint32_t* bits = nullptr;
    sprites.push_back(MakeDib(200, 200, &bits));
    PaintSprite(bits, 200, 0x3080F0 + i * 0x201000);
  }
  HFONT font = CreateFontW(-20, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"微软雅黑");
  SelectObject(frame, font);
  SetBkMode(frame, TRANSPARENT);
  SetTextColor(frame, RGB(255, 240, 200));
  SetStretchBltMode(frame, HALFTONE);
  bool shown = false;
  const Share s = Measure(server, seconds, [&](int tick) {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    std::memset(frameBits, 0, static_cast<size_t>(kW) * kH * 4);
    for (int i = 0; i < kSprites; ++i) {
      const int x = (i * 61 + tick * 7) % (kW - 240), y = (i * 37 + tick * 3) % (kH - 240);
      const BYTE alpha = static_cast<BYTE>(i % 3 == 0 ? 160 : 255);
      const int size = i % 4 == 0 ? 240 : 200;  // a quarter of them stretched
      AlphaBlend(frame, x, y, size, size, sprites[static_cast<size_t>(i % 4)], 0, 0, 200, 200,
                 BLENDFUNCTION{AC_SRC_OVER, 0, alpha, AC_SRC_ALPHA});
    }
    RECT line{100, 600, 1180, 640};
    DrawTextW(frame, u"某某用户赠送了主播 520 个玫瑰花，感谢支持！", -1, &line,
              DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
    POINT origin{0, 0};
    SIZE size{kW, kH};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    UpdateLayeredWindow(overlay, nullptr, nullptr, &size, frame, &origin, 0, &blend, ULW_ALPHA);
    if (!shown) ShowWindow(overlay, SW_SHOWNOACTIVATE);
    shown = true;
  });
  std::memcpy(lastFrame, frameBits, static_cast<size_t>(kW) * kH * 4);
  DestroyWindow(overlay);
  for (HDC dc : sprites) DeleteDC(dc);
  DeleteDC(frame);
  DeleteObject(font);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 6.0;
  const pid_t server = StartServer();
  if (!server) {
    std::fprintf(stderr, "Xvfb did not start\n");
    return 1;
  }
  if (platform::display::Start() != platform::display::Mode::kX11) {
    std::fprintf(stderr, "no X display\n");
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    return 1;
  }
  std::vector<uint32_t> picture(static_cast<size_t>(kW) * kH);
  const Share ours = LayeredOverlay(server, seconds, picture.data());
  platform::display::Stop();
  const Share anchor = PlainPutLoop(server, seconds, picture.data());
  std::printf("%-44s %8s %10s %8s\n", "25 fps, 1280 x 720, per second of wall time", "frames", "program",
              "X server");
  std::printf("%-44s %8d %9.1f%% %7.1f%%\n", "layered overlay (20 sprites, text, present)", ours.frames,
              ours.program * 100, ours.server * 100);
  std::printf("%-44s %8d %9.1f%% %7.1f%%\n", "plain XShmPutImage of the same size", anchor.frames,
              anchor.program * 100, anchor.server * 100);
  std::printf("ratio (program): %.2fx; goal: the overlay under 25%% of a core\n",
              anchor.program > 0 ? ours.program / anchor.program : 0.0);
  kill(server, SIGTERM);
  waitpid(server, nullptr, 0);
  return 0;
}
