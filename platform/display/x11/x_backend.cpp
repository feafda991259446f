#include "platform/display/x11/x_backend.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xcursor/Xcursor.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>

#include <algorithm>
#include <atomic>
#include <clocale>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/display/x11/x_clipboard.h"
#include "platform/display/x11/x_connection.h"
#include "platform/display/x11/x_input.h"
#include "platform/display/x11/x_shm_segment.h"
#include "platform/display/x11/x_window.h"
#include "platform/display/x11/x_window_mover.h"
#include "platform/gfx/diagnostics.h"
#include "platform/gfx/icons.h"
#include "platform/gfx/window_surface.h"
#include "platform/win/window.h"

namespace platform::display::x11 {

namespace {

constexpr WPARAM kRestoreCommand = 0xF120;  // SC_RESTORE

// The X input method needs a locale it supports; Chinese input methods want UTF-8. Set once at
// start, before other threads read the locale.
bool PrepareInputLocale() {
  const char* current = setlocale(LC_CTYPE, nullptr);
  if (!current || !strcmp(current, "C") || !strcmp(current, "POSIX")) {
    if (!setlocale(LC_CTYPE, "") || !XSupportsLocale()) setlocale(LC_CTYPE, "C.UTF-8");
  }
  if (!XSupportsLocale()) return false;
  XSetLocaleModifiers("");
  return true;
}

XIM OpenInputMethod(Display* dpy) {
  XIM im = XOpenIM(dpy, nullptr, nullptr, nullptr);
  if (!im) {
    XSetLocaleModifiers("@im=none");
    im = XOpenIM(dpy, nullptr, nullptr, nullptr);
  }
  return im;
}

// Any font set will do (charsets it lacks are no matter): the method draws with its own fonts.
XFontSet PreeditFontSet(Display* dpy) {
  char** missing = nullptr;
  int missingCount = 0;
  char* fallback = nullptr;
  XFontSet fonts = nullptr;
  for (const char* pattern : {"fixed", "-*-*-*-*-*-*-*-*-*-*-*-*-*-*"}) {
    fonts = XCreateFontSet(dpy, pattern, &missing, &missingCount, &fallback);
    if (missing) XFreeStringList(missing);
    if (fonts) break;
  }
  return fonts;
}

unsigned FontCursorOf(uintptr_t id) {
  switch (id) {
    case 32513: return XC_xterm;
    case 32514: return XC_watch;
    case 32515: return XC_crosshair;
    case 32642: return XC_bottom_right_corner;
    case 32643: return XC_bottom_left_corner;
    case 32644: return XC_sb_h_double_arrow;
    case 32645: return XC_sb_v_double_arrow;
    case 32646: return XC_fleur;
    case 32648: return XC_X_cursor;
    case 32649: return XC_hand2;
    default: return XC_left_ptr;
  }
}

class XBackend final : public Backend {
  // Calls that wait for a reply read events ahead; every entry point ends by waking the loop when
  // some are queued.
  struct WakeOnExit {
    const Connection& c;
    ~WakeOnExit() { c.WakeIfQueued(); }
  };

 public:
  explicit XBackend(std::unique_ptr<Connection> c)
      : c_(std::move(c)),
        link_(std::make_shared<ShmLink>(*c_)),
        clipboard_(*c_, c_->atoms().clipboard),
        primary_(*c_, XA_PRIMARY) {
    Display* dpy = c_->dpy();
    Bool detectable = False;
    XkbSetDetectableAutoRepeat(dpy, True, &detectable);  // held keys repeat without releases
    imWanted_ = PrepareInputLocale();
    if (!imWanted_) gfx::Diagnose("no X input method; keys type their plain characters");
    wm_ = c_->WindowManagerRunning();
    compositor_ = c_->CompositorRunning();
    SetScreenRect(RECT{0, 0, DisplayWidth(dpy, c_->screen()), DisplayHeight(dpy, c_->screen())});
    // The work area changes with the desktop's panels, and comes with a window manager started later.
    XSelectInput(dpy, c_->root(), PropertyChangeMask);
    workAreaAtom_ = XInternAtom(dpy, "_NET_WORKAREA", False);
    currentDesktopAtom_ = XInternAtom(dpy, "_NET_CURRENT_DESKTOP", False);
    SetWorkArea(c_->WorkArea());
    AddMessageLoopSource(c_->fd(), [this] { Pump(); });
    AddMessageLoopSource(c_->wakeFd(), [this] { Pump(); });
    input_.SetCaptionMover({[this](HWND top, POINT at, unsigned button) {
                              return mover_.Begin(NativeWindowOf(top), at.x, at.y, button);
                            },
                            [this](HWND top) { mover_.Cancel(NativeWindowOf(top)); }});
    // The input method opens once the loop first has nothing to do: after start-up, before a key
    // a user types.
    if (imWanted_) {
      imOpener_ = this;
      SetTimer(nullptr, 0, 0, &XBackend::OpenInputMethodWhenIdle);
    }
    XFlush(dpy);
  }

  ~XBackend() override {
    // The timer is left to find no opener and end itself: at the process's exit this thread's queue,
    // and its timers with it, may be gone before the display.
    if (imOpener_ == this) imOpener_ = nullptr;
    RemoveMessageLoopSource(c_->fd());
    RemoveMessageLoopSource(c_->wakeFd());
    SetWorkArea(RECT{});  // no desktop's panels any more: the whole screen
    {
      std::lock_guard<std::recursive_mutex> lock(mu_);
      windows_.clear();
    }
    // Backing stores the drawing layer keeps are plain memory from now on.
    link_->Close();
    for (auto& [h, cursor] : cursors_) XFreeCursor(c_->dpy(), cursor);
    if (fontSet_) XFreeFontSet(c_->dpy(), fontSet_);
    if (awaitingMethod_)
      XUnregisterIMInstantiateCallback(c_->dpy(), nullptr, nullptr, nullptr,
                                       &XBackend::InputMethodInstantiated, reinterpret_cast<XPointer>(this));
    if (im_) {
      XIMCallback none{nullptr, nullptr};
      XSetIMValues(im_, XNDestroyCallback, &none, nullptr);
      XCloseIM(im_);
    }
  }

  void Created(HWND hwnd) override {
    WakeOnExit wake{*c_};
    std::lock_guard<std::recursive_mutex> lock(mu_);
    // Input contexts come with the first focus or key, over the spot where they can.
    auto w = std::make_unique<XWindow>(*c_, link_, hwnd, nullptr);
    byX_[w->id()] = hwnd;
    windows_[hwnd] = std::move(w);
  }

  void Destroyed(HWND hwnd) override {
    WakeOnExit wake{*c_};
    input_.Forget(hwnd);
    std::lock_guard<std::recursive_mutex> lock(mu_);
    auto it = windows_.find(hwnd);
    if (it == windows_.end()) return;
    byX_.erase(it->second->id());
    windows_.erase(it);
  }

  void Shown(HWND hwnd, bool visible, bool activating) override {
    WakeOnExit wake{*c_};
    std::lock_guard<std::recursive_mutex> lock(mu_);
    XWindow* w = Find(hwnd);
    if (!w) return;
    if (!visible) {
      w->Unmap();
      return;
    }
    const Window old = w->id();
    if (w->MatchLayered()) {
      byX_.erase(old);
      byX_[w->id()] = hwnd;
    }
    XWindow* owner = Find(GetWindow(hwnd, GW_OWNER));
    w->ApplyHints(owner ? owner->id() : 0);
    w->topmost = (GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    // A window the user's action shows carries that action's time, so a window manager gives it
    // the focus; one shown without activation asks it not to (0).
    if (!activating || !w->TakesFocus())
      w->Map(0);
    else
      w->Map(lastUserTime_ ? lastUserTime_ : XWindow::kNoUserTime);
    Restack();
    // Layered content exists before the window maps; it shapes the window from the start.
    if (gfx::HasLayeredContent(hwnd))
      if (auto pixels = gfx::WindowPixels(hwnd))
        w->Present(*pixels, RECT{0, 0, pixels->width(), pixels->height()}, true, compositor_,
                   SegmentHolding(*pixels).get());
  }

  void Moved(HWND hwnd) override {
    WakeOnExit wake{*c_};
    if (hwnd == syncingFromX_) return;
    std::lock_guard<std::recursive_mutex> lock(mu_);
    if (XWindow* w = Find(hwnd)) w->SyncGeometry();
  }

  void Restacked(HWND hwnd) override {
    WakeOnExit wake{*c_};
    std::lock_guard<std::recursive_mutex> lock(mu_);
    XWindow* w = Find(hwnd);
    if (!w) return;
    const bool topmost = (GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    if (wm_ && w->mapped() && topmost != w->topmost) {
      // _NET_WM_STATE change request: add or remove "above".
      c_->SendToRoot(w->id(), c_->atoms().netWmState,
                     {topmost ? 1 : 0, static_cast<long>(c_->atoms().netWmStateAbove), 0,
                      1 /* from an application */, 0});
    }
    w->topmost = topmost;
    Restack();
  }

  void Retitled(HWND hwnd) override {
    WakeOnExit wake{*c_};
    std::lock_guard<std::recursive_mutex> lock(mu_);
    if (XWindow* w = Find(hwnd)) w->Retitle();
  }

  void IconChanged(HWND hwnd) override {
    WakeOnExit wake{*c_};
    std::lock_guard<std::recursive_mutex> lock(mu_);
    if (XWindow* w = Find(hwnd)) w->SetIcons(true);
  }

  void StateChanged(HWND hwnd) override {
    WakeOnExit wake{*c_};
    std::lock_guard<std::recursive_mutex> lock(mu_);
    XWindow* w = Find(hwnd);
    if (!w || !IsWindowVisible(hwnd)) return;
    if (IsIconic(hwnd))
      w->Iconify();
    else
      w->Map(lastUserTime_ ? lastUserTime_ : XWindow::kNoUserTime);  // brings an iconified window back
  }

  void Activated(HWND hwnd) override {
    WakeOnExit wake{*c_};
    std::lock_guard<std::recursive_mutex> lock(mu_);
    const HWND top = gfx::TopLevelOf(hwnd);
    if (top == activatingFromX_) return;  // the server said so: nothing to ask of it
    XWindow* w = Find(top);
    if (!w) return;
    if (!w->mapped()) {
      w->focusPending = true;
      return;
    }
    Focus(*w);
  }

  void SetInputMethodEnabled(HWND hwnd, bool enabled) override {
    WakeOnExit wake{*c_};
    std::lock_guard<std::recursive_mutex> lock(mu_);
    XWindow* w = Find(gfx::TopLevelOf(hwnd));
    if (!w || w->keysThroughMethod == enabled) return;
    w->keysThroughMethod = enabled;
    if (XIC ic = w->ic()) {
      if (enabled && xFocus_ == w->id()) {
        XSetICFocus(ic);
      } else if (!enabled) {
        // What was being composed in the box before is dropped with it, as the desktop's boxes do.
        if (char* composing = Xutf8ResetIC(ic)) XFree(composing);
        XUnsetICFocus(ic);
      }
    }
    XFlush(c_->dpy());
  }

  void CaptureChanged(HWND hwnd) override {
    WakeOnExit wake{*c_};
    std::lock_guard<std::recursive_mutex> lock(mu_);
    XWindow* w = hwnd ? Find(gfx::TopLevelOf(hwnd)) : nullptr;
    if (w && w->mapped())
      XGrabPointer(c_->dpy(), w->id(), True, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                   GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
    else
      XUngrabPointer(c_->dpy(), CurrentTime);
    XFlush(c_->dpy());
  }

  void Present(HWND top, const RECT& rect) override {
    WakeOnExit wake{*c_};
    auto pixels = gfx::WindowPixels(top);
    if (!pixels) return;
    auto lent = SegmentHolding(*pixels);
    std::lock_guard<std::recursive_mutex> lock(mu_);
    if (XWindow* w = Find(top))
      w->Present(*pixels, rect, gfx::HasLayeredContent(top), compositor_, lent.get());
  }

  // The server lost pixels it had: they are put back as they are, shape untouched.
  void Repaint(HWND top, const RECT& rect) {
    WakeOnExit wake{*c_};
    auto pixels = gfx::WindowPixels(top);
    if (!pixels) return;
    auto lent = SegmentHolding(*pixels);
    std::lock_guard<std::recursive_mutex> lock(mu_);
    if (XWindow* w = Find(top)) w->Repaint(*pixels, rect, lent.get());
  }

  // The window's backing store in a segment the server has attached: the pixels are drawn where
  // the server reads them, and a present copies nothing.
  gfx::LentStore LendStore(HWND, int width, int height) override {
    if (shmRefused_) return {};
    WakeOnExit wake{*c_};
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
    if (stride <= 0 || height <= 0) return {};
    auto segment = ShmSegment::Create(link_, static_cast<size_t>(stride) * static_cast<size_t>(height));
    if (!segment) {
      if (!shmRefused_.exchange(true))
        gfx::Diagnose("the X server shares no memory with us; windows are drawn in our memory and copied");
      return {};
    }
    auto pixels = gfx::Pixmap::Wrap(width, height, stride, segment->data(), segment);
    if (!pixels) return {};
    {
      std::lock_guard<std::mutex> lock(lentMu_);
      std::erase_if(lent_, [](const auto& entry) { return entry.second.expired(); });
      lent_[segment->data()] = segment;
    }
    return gfx::LentStore{std::move(pixels), [segment] { segment->WaitIdle(); }};
  }

  void ShowCursor(HCURSOR cursor) override {
    WakeOnExit wake{*c_};
    std::lock_guard<std::recursive_mutex> lock(mu_);
    if (!pointerWindow_) return;
    XDefineCursor(c_->dpy(), pointerWindow_, cursor ? XCursorOf(cursor) : None);
    XFlush(c_->dpy());
  }

  void TrackLeave(HWND hwnd) override { input_.TrackLeave(hwnd); }

  unsigned long NativeWindowOf(HWND hwnd) override {
    std::lock_guard<std::recursive_mutex> lock(mu_);
    XWindow* w = Find(hwnd);
    return w ? w->id() : 0;
  }

  bool SetClipboard(Selection which, const std::string& utf8) override {
    return (which == Selection::kPrimary ? primary_ : clipboard_).Set(utf8);
  }
  std::optional<std::string> Clipboard(Selection which) override {
    return (which == Selection::kPrimary ? primary_ : clipboard_).Get();
  }

  void SetCompositionSpot(HWND hwnd, POINT client) override {
    WakeOnExit wake{*c_};
    const HWND top = gfx::TopLevelOf(hwnd);
    RECT r;
    if (!ClientToScreen(hwnd, &client) || !GetWindowRect(top, &r)) return;
    std::lock_guard<std::recursive_mutex> lock(mu_);
    if (XWindow* w = Find(top)) w->SetSpot(POINT{client.x - r.left, client.y - r.top});
  }

 private:
  // The lent segment `pixels` lie in, if they do.
  std::shared_ptr<ShmSegment> SegmentHolding(const gfx::Pixmap& pixels) {
    std::lock_guard<std::mutex> lock(lentMu_);
    auto it = lent_.find(pixels.bits());
    return it == lent_.end() ? nullptr : it->second.lock();
  }

  XWindow* Find(HWND hwnd) {
    auto it = windows_.find(hwnd);
    return it == windows_.end() ? nullptr : it->second.get();
  }

  HWND HwndOf(Window w) {
    std::lock_guard<std::recursive_mutex> lock(mu_);
    auto it = byX_.find(w);
    return it == byX_.end() ? nullptr : it->second;
  }

  // Gives `w` the keyboard focus. Without a window manager the program sets it; with one it asks
  // the manager, with the time of the user's last action (a manager refuses requests that carry
  // none), and while one of its own windows holds the focus it passes the focus on itself.
  void Focus(XWindow& w) {
    w.focusPending = false;
    if (!w.mapped() || !w.TakesFocus()) return;
    Display* dpy = c_->dpy();
    focusRequestSerial_ = NextRequest(dpy);
    requestedFocus_ = w.id();
    if (wm_) {
      const Time time = lastUserTime_ ? lastUserTime_ : CurrentTime;
      if (xFocus_ && HwndOf(xFocus_)) XSetInputFocus(dpy, w.id(), RevertToParent, time);
      c_->SendToRoot(
          w.id(), c_->atoms().netActiveWindow,
          {1 /* from an application */, static_cast<long>(time), static_cast<long>(xFocus_), 0, 0});
    } else {
      XSetInputFocus(dpy, w.id(), RevertToParent, CurrentTime);
    }
    XFlush(dpy);
  }

  // The window manager offers the focus (WM_TAKE_FOCUS): the window takes it, or, while a modal
  // pop-up disables it, the pop-up does, as Win32 activates the pop-up of a disabled owner.
  void TakeFocus(HWND hwnd, Time time) {
    if (time) lastUserTime_ = std::max(lastUserTime_, time);
    HWND target = hwnd;
    if (!IsWindowEnabled(hwnd)) {
      target = nullptr;
      EnumTopLevelWindows([&](HWND h) {
        if (target || !IsWindowVisible(h) || !IsWindowEnabled(h)) return;
        for (HWND o = GetWindow(h, GW_OWNER); o; o = GetWindow(o, GW_OWNER))
          if (o == hwnd) target = h;
      });
    }
    std::lock_guard<std::recursive_mutex> lock(mu_);
    XWindow* w = target ? Find(target) : nullptr;
    if (!w || !w->mapped() || !w->TakesFocus()) return;
    focusRequestSerial_ = NextRequest(c_->dpy());
    requestedFocus_ = w->id();
    XSetInputFocus(c_->dpy(), w->id(), RevertToParent, time ? time : CurrentTime);
    XFlush(c_->dpy());
  }

  // A key or a button the user pressed: its time is the user's last action, which the window
  // manager reads from the window (_NET_WM_USER_TIME) to decide about focus.
  void NoteUserTime(Window window, Time time) {
    if (!time) return;  // keys the input method makes carry none
    lastUserTime_ = time;
    if (!wm_) return;
    std::lock_guard<std::recursive_mutex> lock(mu_);
    const HWND hwnd = HwndOf(window);
    if (XWindow* w = hwnd ? Find(hwnd) : nullptr) w->SetUserTime(time);
  }

  // Our z-order onto the X stack. Without a window manager our windows are siblings under the
  // root and can be stacked directly; with one, the manager stacks frames and we raise only.
  void Restack() {
    std::vector<HWND> order;
    EnumTopLevelWindows([&](HWND h) { order.push_back(h); });
    std::vector<Window> stack;
    for (HWND h : order)
      if (XWindow* w = Find(h); w && (w->mapped() || w->shown())) stack.push_back(w->id());
    if (stack.empty()) return;
    XRaiseWindow(c_->dpy(), stack.front());
    if (!wm_) XRestackWindows(c_->dpy(), stack.data(), static_cast<int>(stack.size()));
    XFlush(c_->dpy());
  }

  Cursor XCursorOf(HCURSOR cursor) {
    if (auto it = cursors_.find(cursor); it != cursors_.end()) return it->second;
    Cursor x = 0;
    if (gfx::IsIconHandle(cursor) && cursor->image) {
      const gfx::Pixmap& p = *cursor->image;
      XcursorImage* image = XcursorImageCreate(p.width(), p.height());
      image->xhot = static_cast<XcursorDim>(cursor->hotspot.x);
      image->yhot = static_cast<XcursorDim>(cursor->hotspot.y);
      p.Flush();
      for (int y = 0; y < p.height(); ++y) memcpy(image->pixels + y * p.width(), p.Row(y), p.width() * 4);
      x = XcursorImageLoadCursor(c_->dpy(), image);
      XcursorImageDestroy(image);
    } else {
      x = XCreateFontCursor(c_->dpy(), FontCursorOf(gfx::IsIconHandle(cursor) ? cursor->standardId : 0));
    }
    cursors_[cursor] = x;
    return x;
  }

  void Pump() {
    Display* dpy = c_->dpy();
    c_->DrainWake();
    while (XPending(dpy)) {
      XEvent e;
      XNextEvent(dpy, &e);
      const bool key = e.type == KeyPress || e.type == KeyRelease;
      if ((!key || KeysThroughMethod(e.xkey.window)) && XFilterEvent(&e, None))
        continue;  // the method took it
      Dispatch(e);
    }
  }

  bool KeysThroughMethod(Window window) {
    std::lock_guard<std::recursive_mutex> lock(mu_);
    const HWND hwnd = HwndOf(window);
    XWindow* w = hwnd ? Find(hwnd) : nullptr;
    return !w || w->keysThroughMethod;
  }

  void Dispatch(XEvent& e) {
    if (clipboard_.Handle(e) || primary_.Handle(e)) return;
    if (e.type == MappingNotify) {  // keys after it are read with the new keymap
      XRefreshKeyboardMapping(&e.xmapping);
      return;
    }
    if (e.type == PropertyNotify && e.xproperty.window == c_->root()) {
      if (e.xproperty.atom == workAreaAtom_ || e.xproperty.atom == currentDesktopAtom_)
        SetWorkArea(c_->WorkArea());
      return;
    }
    const HWND hwnd = HwndOf(e.xany.window);
    if (!hwnd) return;
    switch (e.type) {
      case Expose: {
        const RECT r{e.xexpose.x, e.xexpose.y, e.xexpose.x + e.xexpose.width, e.xexpose.y + e.xexpose.height};
        Repaint(hwnd, r);
        break;
      }
      case MapNotify: {
        bool restored = false;
        {
          std::lock_guard<std::recursive_mutex> lock(mu_);
          if (XWindow* w = Find(hwnd)) {
            w->SetMapped(true);
            restored = std::exchange(w->iconicUnmapped, false) && IsIconic(hwnd);
            if (w->focusPending) Focus(*w);
          }
          Restack();
        }
        // The window manager brought back a window the program minimised (a taskbar, a pager, an
        // activation): the program hears it as Win32 tells it, and leaves its minimised state, in
        // which it would keep the keyboard focus from the window.
        if (restored) PostMessageW(hwnd, WM_SYSCOMMAND, kRestoreCommand, 0);
        break;
      }
      case UnmapNotify: {
        std::lock_guard<std::recursive_mutex> lock(mu_);
        if (XWindow* w = Find(hwnd)) {
          w->SetMapped(false);
          if (IsIconic(hwnd)) w->iconicUnmapped = true;
        }
        break;
      }
      case ConfigureNotify:
        // Only a window manager moves our windows behind our back, and it says so with a
        // synthetic event in root coordinates.
        if (e.xconfigure.send_event) FollowX(hwnd, e.xconfigure);
        break;
      case FocusIn:
      case FocusOut: {
        if (e.xfocus.mode == NotifyGrab || e.xfocus.mode == NotifyUngrab ||
            e.xfocus.detail == NotifyInferior || e.xfocus.detail == NotifyPointer)
          break;
        // Changes the server made before it read our last focus request are overtaken by it: our
        // layer is not sent back to a window the user has left already.
        if (static_cast<long>(e.xany.serial - focusRequestSerial_) < 0) break;
        if (e.type == FocusIn)
          xFocus_ = e.xfocus.window;
        else if (xFocus_ == e.xfocus.window)
          xFocus_ = 0;
        requestedFocus_ = 0;
        XIC ic = nullptr;
        {
          std::lock_guard<std::recursive_mutex> lock(mu_);
          if (XWindow* w = Find(hwnd); w && (w->keysThroughMethod || e.type == FocusOut))
            ic = im_ && e.type == FocusIn ? w->InputContext(im_, fontSet_) : w->ic();
        }
        if (e.type == FocusIn) {
          if (ic) XSetICFocus(ic);
          if (GetActiveWindow() != hwnd) {
            activatingFromX_ = hwnd;
            SetActiveWindow(hwnd);
            activatingFromX_ = nullptr;
          }
        } else {
          if (ic) XUnsetICFocus(ic);
          if (GetActiveWindow() == hwnd) SetActiveWindow(nullptr);
        }
        break;
      }
      case ClientMessage:
        if (e.xclient.message_type == c_->atoms().wmProtocols &&
            static_cast<Atom>(e.xclient.data.l[0]) == c_->atoms().wmDeleteWindow)
          PostMessageW(hwnd, WM_CLOSE, 0, 0);
        if (e.xclient.message_type == c_->atoms().wmProtocols &&
            static_cast<Atom>(e.xclient.data.l[0]) == c_->atoms().wmTakeFocus)
          TakeFocus(hwnd, static_cast<Time>(e.xclient.data.l[1]));
        break;
      case MotionNotify: {
        // Only the latest position matters, but of the motions in a row: one queued after a press
        // or a release must not overtake it.
        XEvent next;
        while (XEventsQueued(c_->dpy(), QueuedAlready) > 0 && XPeekEvent(c_->dpy(), &next) &&
               next.type == MotionNotify && next.xany.window == e.xany.window)
          XNextEvent(c_->dpy(), &e);
        input_.Motion(e.xmotion, hwnd);
        break;
      }
      case ButtonPress:
      case ButtonRelease:
        NoteUserTime(e.xbutton.window, e.xbutton.time);
        input_.Button(e.xbutton, hwnd);
        if (e.type == ButtonPress && e.xbutton.button <= 3) FocusOnClick(hwnd);
        break;
      case EnterNotify: {
        std::lock_guard<std::recursive_mutex> lock(mu_);
        pointerWindow_ = e.xcrossing.window;
        // X keeps a cursor per window, and a shape that stays the same is not handed over again:
        // the window entered takes the one shown, else it would show the root's.
        if (HCURSOR shown = ::GetCursor()) XDefineCursor(c_->dpy(), pointerWindow_, XCursorOf(shown));
        break;
      }
      case LeaveNotify: input_.Leave(e.xcrossing, hwnd); break;
      case KeyPress:
      case KeyRelease: {
        if (e.type == KeyPress) NoteUserTime(e.xkey.window, e.xkey.time);
        XIC ic = nullptr;
        bool opened = false;
        {
          std::lock_guard<std::recursive_mutex> lock(mu_);
          if (XWindow* w = Find(hwnd); w && w->keysThroughMethod) {
            const XIC before = w->ic();
            ic = w->InputContext(InputMethod(), fontSet_);
            opened = ic && ic != before;
          }
        }
        if (opened) {
          // The window that has the key has the focus; the key that opened the context goes
          // through it like every later one.
          XSetICFocus(ic);
          if (XFilterEvent(&e, None)) break;
        }
        input_.Key(e.xkey, hwnd, ic);
        break;
      }
      default: break;
    }
  }

  // A click in a window that takes the focus gives it the keyboard focus, as on Win32: when our
  // layer has it active already, the server may still have the focus elsewhere.
  void FocusOnClick(HWND hwnd) {
    std::lock_guard<std::recursive_mutex> lock(mu_);
    XWindow* w = Find(hwnd);
    if (!w || GetActiveWindow() != hwnd || !IsWindowEnabled(hwnd)) return;
    if (xFocus_ == w->id() || requestedFocus_ == w->id()) return;
    Focus(*w);
  }

  static void OpenInputMethodWhenIdle(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    XBackend* self = imOpener_;
    imOpener_ = nullptr;
    if (!self) return;
    WakeOnExit wake{*self->c_};
    std::lock_guard<std::recursive_mutex> lock(self->mu_);
    if (!self->InputMethod()) return;
    // The window with the focus gets its context now, so its first key goes through the method.
    if (XWindow* w = self->Find(gfx::TopLevelOf(GetActiveWindow())); w && w->mapped() && w->keysThroughMethod)
      if (XIC ic = w->InputContext(self->im_, self->fontSet_)) XSetICFocus(ic);
  }

  // Opening the input method reads the locale's compose table, or asks the method's server: not
  // on the start-up's path (see the constructor). A key that comes first opens it.
  XIM InputMethod() {
    if (imWanted_ && !im_) {
      imWanted_ = false;
      im_ = OpenInputMethod(c_->dpy());
      if (!im_) gfx::Diagnose("no X input method; keys type their plain characters");
      if (im_) fontSet_ = PreeditFontSet(c_->dpy());
      WatchInputMethod();
    }
    return im_;
  }

  // A method's server that ends (an input method restarted) ends its contexts: the method is
  // opened again when a server comes back.
  void WatchInputMethod() {
    if (!im_) return;
    imDestroyed_ = XIMCallback{reinterpret_cast<XPointer>(this), &XBackend::InputMethodDestroyed};
    XSetIMValues(im_, XNDestroyCallback, &imDestroyed_, nullptr);
  }

  static void InputMethodDestroyed(XIM, XPointer self, XPointer) {
    auto* backend = reinterpret_cast<XBackend*>(self);
    std::lock_guard<std::recursive_mutex> lock(backend->mu_);
    backend->im_ = nullptr;
    for (auto& [hwnd, w] : backend->windows_) w->ForgetInputMethod();
    gfx::Diagnose("the X input method went away; keys type their plain characters until it is back");
    backend->awaitingMethod_ =
        XRegisterIMInstantiateCallback(backend->c_->dpy(), nullptr, nullptr, nullptr,
                                       &XBackend::InputMethodInstantiated, self) == True;
  }

  static void InputMethodInstantiated(Display* dpy, XPointer self, XPointer) {
    auto* backend = reinterpret_cast<XBackend*>(self);
    std::lock_guard<std::recursive_mutex> lock(backend->mu_);
    if (backend->im_) return;
    backend->im_ = XOpenIM(dpy, nullptr, nullptr, nullptr);
    if (!backend->im_) return;  // another server may come; the callback stays
    XUnregisterIMInstantiateCallback(dpy, nullptr, nullptr, nullptr, &XBackend::InputMethodInstantiated,
                                     self);
    backend->awaitingMethod_ = false;
    XSelectInput(dpy, backend->c_->root(), PropertyChangeMask);  // Xlib may have let go of the root's events
    backend->WatchInputMethod();
    gfx::Diagnose("the X input method is back");
    // The window with the focus composes again at once.
    if (XWindow* w = backend->Find(backend->HwndOf(backend->xFocus_)); w && w->keysThroughMethod)
      if (XIC ic = w->InputContext(backend->im_, backend->fontSet_)) XSetICFocus(ic);
    XFlush(dpy);
  }

  void FollowX(HWND hwnd, const XConfigureEvent& c) {
    RECT r;
    if (!GetWindowRect(hwnd, &r)) return;
    if (r.left == c.x && r.top == c.y && r.right - r.left == c.width && r.bottom - r.top == c.height) return;
    syncingFromX_ = hwnd;
    SetWindowPos(hwnd, nullptr, c.x, c.y, c.width, c.height, SWP_NOZORDER | SWP_NOACTIVATE);
    syncingFromX_ = nullptr;
  }

  std::unique_ptr<Connection> c_;
  std::shared_ptr<ShmLink> link_;
  std::mutex lentMu_;
  // The segments backing stores were lent, by their address.
  std::unordered_map<const uint8_t*, std::weak_ptr<ShmSegment>> lent_;
  std::atomic<bool> shmRefused_{false};
  XIM im_ = nullptr;
  XIMCallback imDestroyed_{};
  bool awaitingMethod_ = false;  // an instantiate callback waits for a method's server
  XFontSet fontSet_ = nullptr;
  static inline XBackend* imOpener_ = nullptr;  // the backend whose input method is still to open
  bool imWanted_ = false;                       // the input method is still to be opened
  bool wm_ = false;
  bool compositor_ = false;
  Atom workAreaAtom_ = 0;
  Atom currentDesktopAtom_ = 0;
  std::recursive_mutex mu_;
  std::unordered_map<HWND, std::unique_ptr<XWindow>> windows_;
  std::unordered_map<Window, HWND> byX_;
  std::unordered_map<HCURSOR, Cursor> cursors_;
  Window pointerWindow_ = 0;
  HWND syncingFromX_ = nullptr;
  HWND activatingFromX_ = nullptr;  // activated because the server gave it the focus
  Time lastUserTime_ = 0;           // of the user's last key or button press
  Window xFocus_ = 0;               // ours that has the server's focus, as its events tell
  Window requestedFocus_ = 0;       // asked for and not yet answered by a focus event
  unsigned long focusRequestSerial_ = 0;
  XClipboard clipboard_;
  WindowMover mover_{*c_};
  XClipboard primary_;
  InputRouter input_;
};

}  // namespace

std::unique_ptr<Backend> OpenXBackend(const ProgramNames& names) {
  auto c = Connection::Open(names);
  if (!c) return nullptr;
  return std::make_unique<XBackend>(std::move(c));
}

}  // namespace platform::display::x11
