// What display tests read back from the screen and from the desktop tools they drive (xdotool).
#pragma once

#include <cstdio>
#include <memory>
#include <string>

// clang-format off
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// clang-format on

namespace display_test {

// The first line a shell command prints, without its line end.
inline std::string FirstLine(const std::string& command) {
  std::unique_ptr<FILE, decltype(&pclose)> pipe(popen(command.c_str(), "r"), &pclose);
  char line[256] = {0};
  if (!pipe || !fgets(line, sizeof line, pipe.get())) return {};
  std::string text = line;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// Pixels of the window darker than mid-grey: the text drawn in it. -1 when it cannot be read.
inline int DarkPixels(unsigned long window) {
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) return -1;
  XWindowAttributes attributes{};
  int dark = -1;
  if (XGetWindowAttributes(dpy, window, &attributes)) {
    XImage* image = XGetImage(dpy, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image) {
      dark = 0;
      for (int y = 0; y < attributes.height; ++y)
        for (int x = 0; x < attributes.width; ++x) {
          const unsigned long p = XGetPixel(image, x, y);
          dark += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 0x60;
        }
      XDestroyImage(image);
    }
  }
  XCloseDisplay(dpy);
  return dark;
}

}  // namespace display_test
