// What display tests read back from the screen and from the desktop tools they drive (xdotool).
#pragma once

#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "testing/child_process.h"

// clang-format off
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// clang-format on

namespace display_test {

// The first line a shell command prints, without its line end; empty when it printed none before
// its end or within `ceiling`. The command runs as the test's child: what it started is stopped
// once the line came (or the time is up), so a tool that hangs never holds the test.
inline std::string FirstLine(const std::string& command,
                             std::chrono::milliseconds ceiling = std::chrono::seconds(120)) {
  test_child::ChildProcess shell({"/bin/sh", "-c", command});
  std::string text;
  if (!shell.Started() || !shell.ReadLine(&text, ceiling)) return {};
  while (!text.empty() && text.back() == '\r') text.pop_back();
  return text;
}

// Every line a shell command prints before its end, run as FirstLine runs it; a line that does not
// come within `ceiling` ends the list.
inline std::vector<std::string> Lines(const std::string& command,
                                      std::chrono::milliseconds ceiling = std::chrono::seconds(120)) {
  test_child::ChildProcess shell({"/bin/sh", "-c", command});
  std::vector<std::string> lines;
  std::string text;
  while (shell.Started() && shell.ReadLine(&text, ceiling)) lines.push_back(text);
  return lines;
}

// Whether the keyboard's focus is on `window` or on a window inside it.
inline bool HasKeyboard(Display* dpy, Window window) {
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(dpy, &focus, &revert);
  while (focus != 0 && focus != PointerRoot && focus != window) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(dpy, focus, &root, &parent, &children, &n)) return false;
    if (children) XFree(children);
    if (parent == root) return false;
    focus = parent;
  }
  return focus == window;
}

// The window holding the keyboard's focus, asked on a connection of its own; 0 without a display.
inline unsigned long FocusedWindow() {
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) return 0;
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(dpy, &focus, &revert);
  XCloseDisplay(dpy);
  return focus;
}

// Whether the window shows a picture of many colours in the square of `half` pixels around (x, y),
// where an empty stretch of a panel is one or two: a button or an icon once it is drawn.
inline bool ShowsAPicture(unsigned long window, int x, int y, int half = 12) {
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) return false;
  std::set<unsigned long> colours;
  if (XImage* image = XGetImage(dpy, window, x - half, y - half, static_cast<unsigned>(2 * half),
                                static_cast<unsigned>(2 * half), AllPlanes, ZPixmap)) {
    for (int row = 0; row < image->height; ++row)
      for (int column = 0; column < image->width; ++column)
        colours.insert(XGetPixel(image, column, row) & 0xFFFFFF);
    XDestroyImage(image);
  }
  XCloseDisplay(dpy);
  return colours.size() >= 8;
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
