// The effect overlay on a real X server: a 1280 x 720 layered window with 20 alpha sprites (a
// quarter of them stretched, a third at constant alpha 160) and a line of text, drawn and handed to
// UpdateLayeredWindow every 40 ms, against a plain Xlib loop putting a 1280 x 720 picture of the
// same kind into a 32-bit window at the same rate (XShmPutImage where the server shares memory).
// Both run for the same time on a private Xvfb; each reports this process's CPU share and the
// server's. Run: build/bin/bench_overlay_present [seconds per side, default 6]
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/bench_sprite.h"
#include "bench/bench_xvfb.h"
#include "platform/display/display.h"
#include "platform/gfx/gdi.h"
#include "platform/win/window.h"

// clang-format off
// After our layer's headers: Xlib defines None, Bool and Status as macros.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
// clang-format on

namespace {

constexpr int kW = 1280, kH = 720, kSprites = 20;
constexpr auto kTick = std::chrono::milliseconds(40);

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

using bench::CpuShare;

template <class Frame>
CpuShare Measure(pid_t server, double seconds, Frame frame) {
  return bench::MeasureShare(server, [&] { return bench::Paced(seconds, kTick, frame); });
}

// The anchor: a plain 32-bit window and one shared picture put every tick, nothing drawn.
CpuShare PlainPutLoop(pid_t server, double seconds, const uint32_t* picture) {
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
  const CpuShare s = Measure(server, seconds, [&](int) {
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
CpuShare LayeredOverlay(pid_t server, double seconds, uint32_t* lastFrame) {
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
    bench::PaintSprite(bits, 200, 0x3080F0 + i * 0x201000);
  }
  HFONT font = CreateFontW(-20, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"微软雅黑");
  SelectObject(frame, font);
  SetBkMode(frame, TRANSPARENT);
  SetTextColor(frame, RGB(255, 240, 200));
  SetStretchBltMode(frame, HALFTONE);
  bool shown = false;
  const CpuShare s = Measure(server, seconds, [&](int tick) {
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
  const bench::PrivateXvfb server;
  if (!server) {
    std::fprintf(stderr, "Xvfb did not start\n");
    return 1;
  }
  if (platform::display::Start() != platform::display::Mode::kX11) {
    std::fprintf(stderr, "no X display\n");
    return 1;
  }
  std::vector<uint32_t> picture(static_cast<size_t>(kW) * kH);
  const CpuShare ours = LayeredOverlay(server.pid(), seconds, picture.data());
  platform::display::Stop();
  const CpuShare anchor = PlainPutLoop(server.pid(), seconds, picture.data());
  std::printf("%-44s %8s %10s %8s\n", "25 fps, 1280 x 720, per second of wall time", "frames", "program",
              "X server");
  std::printf("%-44s %8d %9.1f%% %7.1f%%\n", "layered overlay (20 sprites, text, present)", ours.frames,
              ours.program * 100, ours.server * 100);
  std::printf("%-44s %8d %9.1f%% %7.1f%%\n", "plain XShmPutImage of the same size", anchor.frames,
              anchor.program * 100, anchor.server * 100);
  std::printf("ratio (program): %.2fx; goal: the overlay under 25%% of a core\n",
              anchor.program > 0 ? ours.program / anchor.program : 0.0);
  return 0;
}
