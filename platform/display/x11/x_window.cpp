#include "platform/display/x11/x_window.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gfx/icons.h"
#include "platform/gfx/image_decoder.h"
#include "platform/gfx/window_surface.h"
#include "platform/win/window.h"
#include "platform/win/wstr.h"

namespace platform::display::x11 {

namespace {

constexpr long kEventMask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask |
                            ButtonReleaseMask | PointerMotionMask | EnterWindowMask | LeaveWindowMask |
                            FocusChangeMask | StructureNotifyMask;

RECT RectOf(HWND hwnd) {
  RECT r{0, 0, 1, 1};
  GetWindowRect(hwnd, &r);
  return r;
}

bool Layered(HWND hwnd) {
  return (GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
}

constexpr DWORD kModalFrame = 0x80;  // DS_MODALFRAME: a dialog box

// What the window is to a desktop: the type a window manager and a compositor treat it by, and the
// word that names it when it has no title of its own. Win32's own classes tell menus, drop-down
// lists and tooltips; an owned layered window lies over its owner to show something (the gift
// effects); other owned windows are tool windows or dialogs.
enum class Role { kNormal, kDialog, kUtility, kPopupMenu, kDropdownMenu, kTooltip, kNotification };

Role RoleOf(HWND hwnd) {
  WCHAR name[64] = {};
  GetClassNameW(hwnd, name, 64);
  const std::u16string cls = name;
  if (cls == u"#32768") return Role::kPopupMenu;
  if (cls == u"ComboLBox") return Role::kDropdownMenu;
  if (cls == u"tooltips_class32") return Role::kTooltip;
  const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
  const DWORD ex = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE));
  if (GetWindow(hwnd, GW_OWNER)) {
    if (ex & WS_EX_LAYERED) return Role::kNotification;
    if (ex & WS_EX_TOOLWINDOW) return Role::kUtility;
    return Role::kDialog;
  }
  if (cls == u"SystemMessageBox" || (style & kModalFrame)) return Role::kDialog;
  return Role::kNormal;
}

Atom TypeAtom(const Atoms& at, Role role) {
  switch (role) {
    case Role::kDialog: return at.netWmWindowTypeDialog;
    case Role::kUtility: return at.netWmWindowTypeUtility;
    case Role::kPopupMenu: return at.netWmWindowTypePopupMenu;
    case Role::kDropdownMenu: return at.netWmWindowTypeDropdownMenu;
    case Role::kTooltip: return at.netWmWindowTypeTooltip;
    case Role::kNotification: return at.netWmWindowTypeNotification;
    case Role::kNormal: break;
  }
  return at.netWmWindowTypeNormal;
}

// UTF-8, as the desktop reads names (narrow literals here are the programs' code page).
const char* RoleWord(Role role) {
  const char8_t* word = u8"窗口";
  switch (role) {
    case Role::kDialog: word = u8"对话框"; break;
    case Role::kUtility: word = u8"工具窗口"; break;
    case Role::kPopupMenu: word = u8"菜单"; break;
    case Role::kDropdownMenu: word = u8"下拉列表"; break;
    case Role::kTooltip: word = u8"提示"; break;
    case Role::kNotification: word = u8"通知"; break;
    case Role::kNormal: break;
  }
  return reinterpret_cast<const char*>(word);
}

// The name a desktop shows: the window's title, else its owner's name (or the program's) and what
// the window is, so no window goes nameless in a task list or to a screen reader.
std::string DesktopName(HWND hwnd, const std::string& program, int depth = 0) {
  WCHAR text[512] = {};
  GetWindowTextW(hwnd, text, 512);
  if (text[0]) return Utf16ToUtf8(text);
  const HWND owner = GetWindow(hwnd, GW_OWNER);
  const std::string base = owner && depth < 8 ? DesktopName(owner, program, depth + 1) : program;
  return base + " - " + RoleWord(RoleOf(hwnd));
}

// The sizes task bars, switchers and docks ask for.
const std::vector<int> kIconSizes{16, 32, 48, 64, 128};

// Appends one picture to a _NET_WM_ICON list: width, height, then straight ARGB pixels.
void AppendIcon(const platform::gfx::Pixmap& p, std::vector<unsigned long>* out) {
  out->push_back(static_cast<unsigned long>(p.width()));
  out->push_back(static_cast<unsigned long>(p.height()));
  std::vector<uint8_t> row(static_cast<size_t>(p.width()) * 4);
  for (int y = 0; y < p.height(); ++y) {
    platform::gfx::UnpremultiplyRow(p.Row(y), row.data(), p.width());
    for (int x = 0; x < p.width(); ++x) {
      const uint8_t* px = &row[static_cast<size_t>(x) * 4];
      out->push_back((static_cast<unsigned long>(px[3]) << 24) | (px[2] << 16) | (px[1] << 8) | px[0]);
    }
  }
}

}  // namespace

XWindow::XWindow(const Connection& c, std::shared_ptr<ShmLink> link, HWND hwnd, XIM im)
    : c_(c), link_(std::move(link)), hwnd_(hwnd), im_(im) {
  Create();
}

XWindow::~XWindow() {
  Destroy();
}

void XWindow::Create() {
  Display* dpy = c_.dpy();
  argb_ = Layered(hwnd_) && c_.hasArgb();
  const RECT r = RectOf(hwnd_);
  XSetWindowAttributes a{};
  a.event_mask = kEventMask;
  a.background_pixmap = None;
  a.border_pixel = 0;
  unsigned long mask = CWEventMask | CWBackPixmap | CWBorderPixel;
  if (argb_) {
    a.colormap = c_.argbColormap();
    mask |= CWColormap;
  }
  win_ = XCreateWindow(dpy, c_.root(), r.left, r.top, std::max(1, static_cast<int>(r.right - r.left)),
                       std::max(1, static_cast<int>(r.bottom - r.top)), 0, argb_ ? 32 : CopyFromParent,
                       InputOutput, argb_ ? c_.argbVisual() : CopyFromParent, mask, &a);
  gc_ = XCreateGC(dpy, win_, 0, nullptr);
  SetProtocols();
  const long pid = getpid();
  XChangeProperty(dpy, win_, c_.atoms().netWmPid, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);
  // Every window of a program carries the program's names, so the desktop groups them as one.
  XClassHint hint{const_cast<char*>(c_.names().instance.c_str()),
                  const_cast<char*>(c_.names().className.c_str())};
  XSetClassHint(dpy, win_, &hint);
  if (im_) CreateInputContext();
  shaped_ = false;
  shape_.clear();
  sentIcons_ = false;
  put_ = std::make_unique<ShmImage>(link_, dpy, argb_ ? c_.argbVisual() : DefaultVisual(dpy, c_.screen()),
                                    argb_ ? 32 : DefaultDepth(dpy, c_.screen()));
  Retitle();
  // As on Win32, the window exists once its handle is returned: other clients may be handed its
  // id at once, and the server must know it before their requests naming it.
  XSync(dpy, False);
}

bool XWindow::TakesFocus() const {
  return !(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE) & WS_EX_NOACTIVATE);
}

void XWindow::SetProtocols() {
  // A window that takes the focus is offered it by the window manager (WM_TAKE_FOCUS), so it can
  // pass it on where Win32 would (a disabled owner to its modal pop-up).
  Atom protocols[] = {c_.atoms().wmDeleteWindow, c_.atoms().wmTakeFocus};
  XSetWMProtocols(c_.dpy(), win_, protocols, TakesFocus() ? 2 : 1);
}

namespace {
// Over the spot where the method offers it: its candidates show at the caret we give it.
bool OffersOverTheSpot(XIM im) {
  XIMStyles* styles = nullptr;
  bool offered = false;
  if (!XGetIMValues(im, XNQueryInputStyle, &styles, nullptr) && styles)
    for (unsigned short i = 0; i < styles->count_styles; ++i)
      offered = offered || styles->supported_styles[i] == (XIMPreeditPosition | XIMStatusNothing);
  if (styles) XFree(styles);
  return offered;
}
}  // namespace

void XWindow::CreateInputContext() {
  if (fonts_ && OffersOverTheSpot(im_)) {
    XPoint spot{static_cast<short>(spot_.x), static_cast<short>(spot_.y)};
    // Xlib asks for a font set with over-the-spot, though the method draws with its own fonts.
    XVaNestedList preedit = XVaCreateNestedList(0, XNSpotLocation, &spot, XNFontSet, fonts_, nullptr);
    ic_ = XCreateIC(im_, XNInputStyle, XIMPreeditPosition | XIMStatusNothing, XNClientWindow, win_,
                    XNFocusWindow, win_, XNPreeditAttributes, preedit, nullptr);
    XFree(preedit);
    overTheSpot_ = ic_ != nullptr;
  }
  if (!ic_)
    ic_ = XCreateIC(im_, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, win_,
                    XNFocusWindow, win_, nullptr);
  long filter = 0;
  if (ic_ && !XGetICValues(ic_, XNFilterEvents, &filter, nullptr))
    XSelectInput(c_.dpy(), win_, kEventMask | filter);
}

XIC XWindow::InputContext(XIM im, XFontSet fonts) {
  if (!im_ && im && win_) {  // once: a refused context is not asked for again
    im_ = im;
    fonts_ = fonts;
    CreateInputContext();
  }
  return ic_;
}

void XWindow::ForgetInputMethod() {
  // The context is gone with its method: never destroyed here.
  ic_ = nullptr;
  im_ = nullptr;
  overTheSpot_ = false;
  if (win_) XSelectInput(c_.dpy(), win_, kEventMask);
}

void XWindow::SetSpot(POINT spot) {
  if (spot.x == spot_.x && spot.y == spot_.y) return;
  spot_ = spot;
  if (!ic_) return;
  // Methods without over-the-spot may still place their candidates by it.
  XPoint at{static_cast<short>(spot.x), static_cast<short>(spot.y)};
  XVaNestedList preedit = XVaCreateNestedList(0, XNSpotLocation, &at, nullptr);
  XSetICValues(ic_, XNPreeditAttributes, preedit, nullptr);
  XFree(preedit);
  XFlush(c_.dpy());
}

void XWindow::Destroy() {
  Display* dpy = c_.dpy();
  put_.reset();
  if (ic_) XDestroyIC(ic_);
  ic_ = nullptr;
  overTheSpot_ = false;
  if (gc_) XFreeGC(dpy, gc_);
  gc_ = nullptr;
  if (win_) XDestroyWindow(dpy, win_);
  win_ = 0;
  mapped_ = false;
  shown_ = false;
  XFlush(dpy);
}

bool XWindow::MatchLayered() {
  const bool wantArgb = Layered(hwnd_) && c_.hasArgb();
  if (wantArgb == argb_) return false;
  Destroy();
  Create();
  return true;
}

void XWindow::ApplyHints(Window owner) {
  Display* dpy = c_.dpy();
  const Atoms& at = c_.atoms();
  const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_STYLE));
  const DWORD ex = static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE));

  // Skinned pop-ups draw their own title bars: only captioned overlapped windows get the frame.
  const bool decorated = !(style & WS_POPUP) && (style & WS_CAPTION) == WS_CAPTION;
  const unsigned long motif[5] = {2 /* decorations field set */, 0, decorated ? 1ul : 0ul, 0, 0};
  XChangeProperty(dpy, win_, at.motifWmHints, at.motifWmHints, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(motif), 5);
  if (owner)
    XSetTransientForHint(dpy, win_, owner);
  else
    XDeleteProperty(dpy, win_, XA_WM_TRANSIENT_FOR);

  // Owned and tool windows stay off the task bar, as on Windows.
  std::vector<Atom> states;
  if (ex & WS_EX_TOPMOST) states.push_back(at.netWmStateAbove);
  if ((ex & WS_EX_TOOLWINDOW) || (owner && !(ex & WS_EX_APPWINDOW))) {
    states.push_back(at.netWmStateSkipTaskbar);
    states.push_back(at.netWmStateSkipPager);
  }
  XChangeProperty(dpy, win_, at.netWmState, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(states.data()), static_cast<int>(states.size()));
  const Atom type = TypeAtom(at, RoleOf(hwnd_));
  XChangeProperty(dpy, win_, at.netWmWindowType, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&type), 1);
  SetProtocols();

  const RECT r = RectOf(hwnd_);
  XSizeHints* size = XAllocSizeHints();
  size->flags = PPosition | USPosition | PSize | USSize;
  size->x = r.left;
  size->y = r.top;
  size->width = std::max(1, static_cast<int>(r.right - r.left));
  size->height = std::max(1, static_cast<int>(r.bottom - r.top));
  if (!(style & WS_THICKFRAME)) {
    size->flags |= PMinSize | PMaxSize;
    size->min_width = size->max_width = size->width;
    size->min_height = size->max_height = size->height;
  }
  XSetWMNormalHints(dpy, win_, size);
  XFree(size);

  XWMHints* wm = XAllocWMHints();
  wm->flags = InputHint | StateHint;
  wm->input = TakesFocus() ? True : False;
  wm->initial_state = NormalState;
  XSetWMHints(dpy, win_, wm);
  XFree(wm);

  SetIcons();
  Retitle();
}

void XWindow::SetIcons(bool changed) {
  Display* dpy = c_.dpy();
  if (changed) sentIcons_ = false;
  // The icons the window was given win over those of its class.
  HICON big = nullptr, small = nullptr;
  GetWindowIcons(hwnd_, &big, &small);
  WCHAR className[256] = {};
  WNDCLASSEXW wc{};
  if ((!big || !small) && GetClassNameW(hwnd_, className, 256) && GetClassInfoExW(nullptr, className, &wc)) {
    if (!big) big = wc.hIcon;
    if (!small) small = wc.hIconSm ? wc.hIconSm : wc.hIcon;
  }
  if (sentIcons_ && big == sentBig_ && small == sentSmall_) return;  // shown again: the property stays
  std::vector<unsigned long> icons;
  for (const auto& picture : platform::gfx::IconPicturesAt({big, small}, kIconSizes))
    AppendIcon(*picture, &icons);
  if (icons.empty()) return;
  sentIcons_ = true;
  sentBig_ = big;
  sentSmall_ = small;
  XChangeProperty(dpy, win_, c_.atoms().netWmIcon, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(icons.data()), static_cast<int>(icons.size()));
  XFlush(dpy);
}

void XWindow::Map(Time userTime) {
  Display* dpy = c_.dpy();
  if (userTime == kNoUserTime)
    XDeleteProperty(dpy, win_, c_.atoms().netWmUserTime);
  else
    SetUserTime(userTime);
  XMapWindow(dpy, win_);
  shown_ = true;
  SyncGeometry();
  XFlush(dpy);
}

void XWindow::SetUserTime(Time time) {
  const long value = static_cast<long>(time & 0xFFFFFFFF);
  XChangeProperty(c_.dpy(), win_, c_.atoms().netWmUserTime, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&value), 1);
}

void XWindow::Iconify() {
  XIconifyWindow(c_.dpy(), win_, c_.screen());
  XFlush(c_.dpy());
}

void XWindow::Unmap() {
  XWithdrawWindow(c_.dpy(), win_, c_.screen());
  if (put_) put_->Release();
  mapped_ = false;
  shown_ = false;
  XFlush(c_.dpy());
}

void XWindow::SyncGeometry() {
  const RECT r = RectOf(hwnd_);
  const int w = std::max(1, static_cast<int>(r.right - r.left)),
            h = std::max(1, static_cast<int>(r.bottom - r.top));
  if (!(GetWindowLongPtrW(hwnd_, GWL_STYLE) & WS_THICKFRAME)) {
    XSizeHints* size = XAllocSizeHints();
    size->flags = PPosition | USPosition | PSize | USSize | PMinSize | PMaxSize;
    size->x = r.left;
    size->y = r.top;
    size->width = size->min_width = size->max_width = w;
    size->height = size->min_height = size->max_height = h;
    XSetWMNormalHints(c_.dpy(), win_, size);
    XFree(size);
  }
  XMoveResizeWindow(c_.dpy(), win_, r.left, r.top, static_cast<unsigned>(w), static_cast<unsigned>(h));
  XFlush(c_.dpy());
}

void XWindow::Retitle() {
  const std::string title = DesktopName(hwnd_, c_.names().className);
  for (Atom property : {c_.atoms().netWmName, static_cast<Atom>(XA_WM_NAME)})
    XChangeProperty(c_.dpy(), win_, property, c_.atoms().utf8String, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
  XFlush(c_.dpy());
}

void XWindow::Present(const gfx::Pixmap& pixels, const RECT& rect, bool layeredContent, bool compositor,
                      ShmSegment* lent) {
  if (layeredContent)
    ShapeFromAlpha(pixels, !compositor || !argb_);
  else if (shaped_) {
    XShapeCombineMask(c_.dpy(), win_, ShapeBounding, 0, 0, None, ShapeSet);
    XShapeCombineMask(c_.dpy(), win_, ShapeInput, 0, 0, None, ShapeSet);
    shaped_ = false;
    shape_.clear();
  }
  Repaint(pixels, rect, lent);
}

void XWindow::Repaint(const gfx::Pixmap& pixels, const RECT& rect, ShmSegment* lent) {
  const int x0 = std::max(0, static_cast<int>(rect.left)), y0 = std::max(0, static_cast<int>(rect.top));
  const int x1 = std::min(pixels.width(), static_cast<int>(rect.right));
  const int y1 = std::min(pixels.height(), static_cast<int>(rect.bottom));
  if (x1 <= x0 || y1 <= y0 || !put_) return;
  put_->Put(win_, gc_, pixels, x0, y0, x1, y1, lent);
  XFlush(c_.dpy());
}

void XWindow::ShapeFromAlpha(const gfx::Pixmap& pixels, bool bounding) {
  // Runs of pixels with any alpha, row by row; a row whose runs repeat the previous row's grows
  // that row's rectangles instead.
  std::vector<XRectangle> rects;
  std::vector<std::pair<int, int>> previous, runs;
  size_t previousStart = 0;
  pixels.Flush();
  for (int y = 0; y < pixels.height(); ++y) {
    runs.clear();
    const uint32_t* row = pixels.Row(y);
    for (int x = 0; x < pixels.width();) {
      while (x < pixels.width() && (row[x] >> 24) == 0) ++x;
      const int start = x;
      while (x < pixels.width() && (row[x] >> 24) != 0) ++x;
      if (x > start) runs.emplace_back(start, x);
    }
    if (y > 0 && runs == previous) {
      for (size_t i = previousStart; i < rects.size(); ++i) ++rects[i].height;
      continue;
    }
    previousStart = rects.size();
    for (auto [a, b] : runs)
      rects.push_back(
          XRectangle{static_cast<short>(a), static_cast<short>(y), static_cast<unsigned short>(b - a), 1});
    previous = runs;
  }
  const auto same = [](const XRectangle& a, const XRectangle& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
  };
  // Each shape request costs the server a region and, without a compositor, exposes.
  if (shaped_ && bounding == shapeBounds_ &&
      std::equal(rects.begin(), rects.end(), shape_.begin(), shape_.end(), same))
    return;
  XShapeCombineRectangles(c_.dpy(), win_, ShapeInput, 0, 0, rects.data(), static_cast<int>(rects.size()),
                          ShapeSet, YXBanded);
  if (bounding)
    XShapeCombineRectangles(c_.dpy(), win_, ShapeBounding, 0, 0, rects.data(), static_cast<int>(rects.size()),
                            ShapeSet, YXBanded);
  else if (shapeBounds_)
    XShapeCombineMask(c_.dpy(), win_, ShapeBounding, 0, 0, None, ShapeSet);
  shaped_ = true;
  shapeBounds_ = bounding;
  shape_ = std::move(rects);
}

}  // namespace platform::display::x11
