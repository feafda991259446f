// The X window that shows one top-level window of our layer: created to the window's style
// (decorations, task bar, owner, top-most, per-pixel alpha for layered windows), mapped, moved and
// painted from the window's pixels.
#pragma once

#include <memory>
#include <vector>

#include "platform/display/x11/x_connection.h"
#include "platform/display/x11/x_shm_image.h"
#include "platform/gfx/pixmap.h"
#include "platform/win/types.h"

namespace platform::display::x11 {

class XWindow {
 public:
  XWindow(const Connection& c, std::shared_ptr<ShmLink> link, HWND hwnd, XIM im);
  ~XWindow();
  XWindow(const XWindow&) = delete;
  XWindow& operator=(const XWindow&) = delete;

  Window id() const { return win_; }
  HWND hwnd() const { return hwnd_; }
  XIC ic() const { return ic_; }
  // The window's input context in `im`, made on first use (null without an input method);
  // over the spot when `fonts` is given and the method offers it.
  XIC InputContext(XIM im, XFontSet fonts);
  // The input method went away and its contexts with it: the next one gets a new context.
  void ForgetInputMethod();
  // Where the input method shows what is being composed and its candidates: the caret, in the
  // window's coordinates.
  void SetSpot(POINT spot);
  bool overTheSpot() const { return overTheSpot_; }
  bool argb() const { return argb_; }
  bool mapped() const { return mapped_; }
  void SetMapped(bool mapped) { mapped_ = mapped; }
  // Asked to map and not unmapped since: it takes its place in the stack before the server says
  // it is mapped.
  bool shown() const { return shown_; }
  // Whether the window is to take the input focus once the server has mapped it.
  bool focusPending = false;
  // Whether its keys go through the input method (not while a password box has them).
  bool keysThroughMethod = true;
  // Whether the window manager was last told to keep the window above the others.
  bool topmost = false;
  // Unmapped while minimised (the manager iconified it): its next map is the manager's restore.
  bool iconicUnmapped = false;

  // A layered window needs the alpha visual: the X window is made again when that changed.
  // Returns true when it was (the caller re-indexes it).
  bool MatchLayered();
  void ApplyHints(Window owner);
  // Maps the window. `userTime`: the time of the user's action that shows it, which lets a window
  // manager give it the focus; 0 asks the manager not to; kNoUserTime says nothing either way.
  void Map(Time userTime);
  static constexpr Time kNoUserTime = ~Time(0);
  // The time of the last key or button the user pressed in the window (_NET_WM_USER_TIME).
  void SetUserTime(Time time);
  // Whether clicks and activation may give the window the keyboard focus.
  bool TakesFocus() const;
  void Unmap();
  void Iconify();
  // The window's own icons, else its class's, at the sizes desktops show, as the window manager's
  // icon property; sent again only when the icons are others or `changed` says they were.
  void SetIcons(bool changed = false);
  // Follows the window's rectangle in our layer.
  void SyncGeometry();
  void Retitle();
  // Puts `rect` of the window's new pixels on screen; a layered window's content also shapes where
  // it takes input (and, without a compositor, where it shows at all), sent again only when the
  // alpha changed it. `lent`: the segment the window's backing store lies in, if any.
  void Present(const gfx::Pixmap& pixels, const RECT& rect, bool layeredContent, bool compositor,
               ShmSegment* lent);
  // Puts back `rect` of the pixels the server lost (an expose): the shape stays.
  void Repaint(const gfx::Pixmap& pixels, const RECT& rect, ShmSegment* lent);

 private:
  void Create();
  void SetProtocols();
  void CreateInputContext();
  void Destroy();
  void ShapeFromAlpha(const gfx::Pixmap& pixels, bool bounding);

  const Connection& c_;
  const std::shared_ptr<ShmLink> link_;
  const HWND hwnd_;
  XIM im_;
  Window win_ = 0;
  GC gc_ = nullptr;
  XIC ic_ = nullptr;
  XFontSet fonts_ = nullptr;
  bool overTheSpot_ = false;
  POINT spot_{0, 0};
  bool argb_ = false;
  bool mapped_ = false;
  bool shown_ = false;
  bool shaped_ = false;
  // The shape last sent, and whether it bounds the window too.
  std::vector<XRectangle> shape_;
  bool shapeBounds_ = false;
  std::unique_ptr<ShmImage> put_;
  bool sentIcons_ = false;
  HICON sentBig_ = nullptr;
  HICON sentSmall_ = nullptr;
};

}  // namespace platform::display::x11
