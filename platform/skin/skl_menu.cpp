// Pop-up windows of the library: menus, bubble tips (and, through PopupWindow, tooltips and the
// combo box's list).
#include "platform/skin/skl_menu.h"

#include <algorithm>
#include <mutex>

#include "platform/gfx/gdi.h"
#include "platform/skin/skl_backbuffer.h"
#include "platform/skin/skl_object.h"
#include "platform/win/window.h"

namespace skl {
using platform::gfx::CairoPtr;

namespace {

// Identifies the one timer that Proc() acts on; the bubble tip starts it after showing its window.
constexpr UINT_PTR kAutoHideTimer = 1;

const char16_t* ClassOf(PopupWindow::Kind kind) {
  switch (kind) {
    case PopupWindow::Kind::kMenu: return u"#32768";
    case PopupWindow::Kind::kDropDown: return u"ComboLBox";
    case PopupWindow::Kind::kTooltip: return u"tooltips_class32";
  }
  return u"#32768";
}

// The classes are registered once per process, and later calls do nothing. Each kind has its own
// class, but all share one procedure, which finds its object through GWLP_USERDATA.
void RegisterPopupClasses(WNDPROC proc) {
  static std::once_flag once;
  std::call_once(once, [proc] {
    for (auto kind : {PopupWindow::Kind::kMenu, PopupWindow::Kind::kDropDown, PopupWindow::Kind::kTooltip}) {
      WNDCLASSW wc{};
      wc.style = CS_DBLCLKS;
      wc.lpfnWndProc = proc;
      wc.lpszClassName = ClassOf(kind);
      RegisterClassW(&wc);
    }
  });
}

}  // namespace

PopupWindow::PopupWindow(Content* content, Kind kind) : content_(content), kind_(kind) {}

// Clearing the user data first makes Proc() hand the messages sent by DestroyWindow() to the
// default procedure, so none reaches content_, which may already be partly destroyed.
PopupWindow::~PopupWindow() {
  if (hwnd_ && IsWindow(hwnd_)) {
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
}

PopupWindow* PopupWindow::FromHwnd(HWND hwnd) {
  return reinterpret_cast<PopupWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

namespace {

// Where a pop-up of `size` opened at `at` lies within the work area.
POINT FitInWorkArea(POINT at, SIZE size, LONG flipBottom) {
  RECT area{};
  if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0)) return at;
  // Flips above when the pop-up would pass the bottom edge and there is room: y 950, height 200,
  // area bottom 1000 and flipBottom 930 give 730. Without a separate flipBottom, Show() passes
  // at.y.
  if (at.y + size.cy > area.bottom && flipBottom - size.cy >= area.top) at.y = flipBottom - size.cy;
  // The max is outermost, so a pop-up larger than the work area keeps its top and left edges
  // inside and runs over at the other end.
  at.y = std::max(area.top, std::min<LONG>(at.y, area.bottom - size.cy));
  at.x = std::max(area.left, std::min<LONG>(at.x, area.right - size.cx));
  return at;
}

}  // namespace

void PopupWindow::Show(HWND owner, POINT at, SIZE size, bool activate, std::optional<LONG> flipBottom) {
  at = FitInWorkArea(at, size, flipBottom.value_or(at.y));
  // The owner is set when the window is created, so a different owner, or a window already
  // destroyed, calls for a new one. Otherwise the existing window is moved and reused.
  if (hwnd_ && (!IsWindow(hwnd_) || GetWindow(hwnd_, GW_OWNER) != owner)) {
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    if (IsWindow(hwnd_)) DestroyWindow(hwnd_);
    hwnd_ = nullptr;
  }
  if (!hwnd_) {
    RegisterPopupClasses(&PopupWindow::Proc);
    const DWORD ex = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | (activate ? 0 : WS_EX_NOACTIVATE);
    hwnd_ = CreateWindowExW(ex, ClassOf(kind_), u"", WS_POPUP, at.x, at.y, size.cx, size.cy, owner, nullptr,
                            nullptr, nullptr);
    if (!hwnd_) return;
    // Messages sent during creation arrive before this link exists, and Proc() passes them to
    // DefWindowProcW().
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  } else {
    SetWindowPos(hwnd_, HWND_TOPMOST, at.x, at.y, size.cx, size.cy, SWP_NOACTIVATE);
  }
  InvalidateRect(hwnd_, nullptr, FALSE);
  ShowWindow(hwnd_, activate ? SW_SHOW : SW_SHOWNOACTIVATE);
  if (activate) SetActiveWindow(hwnd_);
}

void PopupWindow::Hide() {
  if (hwnd_ && IsWindow(hwnd_)) ShowWindow(hwnd_, SW_HIDE);
}

bool PopupWindow::IsShown() const {
  return hwnd_ && IsWindow(hwnd_) && IsWindowVisible(hwnd_);
}

void PopupWindow::Redraw() {
  if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

void PopupWindow::OnPaint() {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(hwnd_, &ps);
  RECT client{};
  GetClientRect(hwnd_, &client);
  BackBuffer back;
  // Drawing goes to an off-screen buffer that is copied in one step, which avoids flicker. An
  // empty client area is raised to 1 by 1 for the buffer.
  if (dc && back.Ensure(std::max<LONG>(1, client.right), std::max<LONG>(1, client.bottom))) {
    CairoPtr cr(cairo_create(back.pixmap()->surface()));
    Painter painter(cr.get());
    content_->Paint(painter, SIZE{client.right, client.bottom});
    // Drawing must be finished before the flush and the copy, so the Cairo context is let go
    // first.
    cr.reset();
    back.pixmap()->Flush();
    BitBlt(dc, 0, 0, client.right, client.bottom, back.dc(), 0, 0, SRCCOPY);
  }
  EndPaint(hwnd_, &ps);
}

LRESULT PopupWindow::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  PopupWindow* self = FromHwnd(hwnd);
  if (!self) return DefWindowProcW(hwnd, msg, wParam, lParam);
  const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (msg) {
    case WM_PAINT: self->OnPaint(); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_MOUSEMOVE: self->content_->OnMouseMove(pt); return 0;
    case WM_LBUTTONUP: self->content_->OnClick(pt); return 0;
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE) self->content_->OnDismiss();
      return 0;
    case WM_ACTIVATE:
      // A menu takes the keys (Esc is its own); a combo's list leaves them to the box under it.
      if (LOWORD(wParam) != WA_INACTIVE && self->kind_ == Kind::kMenu) break;
      // Losing activation, for example to a click in another window, dismisses a pop-up that is
      // still shown.
      if (LOWORD(wParam) == WA_INACTIVE && self->IsShown()) self->content_->OnDismiss();
      return 0;
    case WM_TIMER:
      if (wParam == kAutoHideTimer) {
        // Windows timers repeat until killed, so this makes it a single shot.
        KillTimer(hwnd, kAutoHideTimer);
        self->content_->OnDismiss();
      }
      return 0;
    // The window can go without this object asking, as when its owner is destroyed. Dropping the
    // handle lets the next Show() create a new one.
    case WM_NCDESTROY: self->hwnd_ = nullptr; break;
    default: break;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace skl

// ---- pop-up menu ----

namespace {
// Open(), ItemRect() and Paint() each add up the items with these heights and must stay in step,
// or clicks would hit a different item from the one drawn.
constexpr int kItemHeight = 24;
constexpr int kSeparatorHeight = 7;
// The menu opened last on this thread, until it is closed or destroyed.
thread_local CSKLPopupMenuCom* t_openMenu = nullptr;
}  // namespace

class CSKLPopupMenuCom::View : public skl::PopupWindow::Content {
 public:
  explicit View(CSKLPopupMenuCom* menu) : menu_(menu), window_(this, skl::PopupWindow::Kind::kMenu) {}

  bool Open(HWND owner, POINT at) {
    owner_ = owner;
    hot_ = -1;
    skl::TextFormat f;
    // The height starts at 4 for a 2-pixel margin at top and bottom; two items with a separator
    // between them give 4 + 24 + 7 + 24 = 59. Hidden items add nothing.
    int width = 120, height = 4;
    for (const Item& item : menu_->items_) {
      if (!item.visible) continue;
      if (item.id == 0) {
        height += kSeparatorHeight;
      } else {
        width = std::max<int>(width, skl::MeasureText(item.text, f).cx + 48);
        height += kItemHeight;
      }
    }
    window_.Show(owner, at, SIZE{width, height}, true);
    return window_.IsShown();
  }
  void Close() { window_.Hide(); }
  bool IsOpen() const { return window_.IsShown(); }
  HWND hwnd() const { return window_.hwnd(); }

  // Client rectangle of the visible item with `id`; empty when not shown.
  RECT ItemRect(UINT id, int width) const {
    int y = 2;
    for (const Item& item : menu_->items_) {
      if (!item.visible) continue;
      const int h = item.id == 0 ? kSeparatorHeight : kItemHeight;
      // Id 0 marks a separator and is not matched. If an id occurs twice, the first visible item
      // is the one found.
      if (item.id == id && id != 0) return RECT{2, y, width - 2, y + h};
      y += h;
    }
    return RECT{0, 0, 0, 0};
  }
  // Disabled items are returned too, so OnClick() checks `enabled` itself. The pointer leads into
  // items_ and must not be kept across a change to the list.
  const Item* ItemAt(POINT pt, int width) const {
    for (const Item& item : menu_->items_) {
      if (!item.visible || item.id == 0) continue;
      const RECT r = ItemRect(item.id, width);
      if (pt.y >= r.top && pt.y < r.bottom && pt.x >= 0 && pt.x < width) return &item;
    }
    return nullptr;
  }

  void Paint(skl::Painter& p, SIZE size) override {
    const RECT all{0, 0, size.cx, size.cy};
    p.Fill(all, 0xFF2E2840);
    p.FrameRound(all, 0, 0xFF5C5078);
    int y = 2;
    for (const Item& item : menu_->items_) {
      if (!item.visible) continue;
      if (item.id == 0) {
        p.Line(8, y + kSeparatorHeight / 2.0, size.cx - 8, y + kSeparatorHeight / 2.0, 0xFF4A4060);
        y += kSeparatorHeight;
        continue;
      }
      const RECT r{2, y, size.cx - 2, y + kItemHeight};
      if (static_cast<int>(item.id) == hot_ && item.enabled) p.Fill(r, 0xFF5A4A8A);
      skl::TextFormat f;
      f.color = item.enabled ? 0xFFEDEDED : 0xFF7A7490;
      p.Text(item.text, RECT{r.left + 22, r.top, r.right - 10, r.bottom}, f);
      y += kItemHeight;
    }
  }
  void OnMouseMove(POINT pt) override {
    RECT client{};
    GetClientRect(window_.hwnd(), &client);
    const Item* item = ItemAt(pt, client.right);
    const int hot = item ? static_cast<int>(item->id) : -1;
    if (hot != hot_) {
      hot_ = hot;
      window_.Redraw();
    }
  }
  void OnClick(POINT pt) override {
    RECT client{};
    GetClientRect(window_.hwnd(), &client);
    const Item* item = ItemAt(pt, client.right);
    if (!item || !item->enabled) return;
    const UINT id = item->id;
    // The id is copied and the menu closed before the command goes out. It is posted, not sent, so
    // the owner takes it from its message queue instead of being called inside this handler.
    menu_->Close();
    PostMessageW(owner_, menu_->commandMessage_, id, 0);
  }
  void OnDismiss() override { menu_->Close(); }

 private:
  CSKLPopupMenuCom* menu_;
  skl::PopupWindow window_;
  HWND owner_ = nullptr;
  int hot_ = -1;
};

CSKLPopupMenuCom::CSKLPopupMenuCom(std::u16string name) : CSKLObjCom(SKL_TYPE_POPUPMENU, std::move(name)) {}

CSKLPopupMenuCom::~CSKLPopupMenuCom() {
  // Keeps OpenMenu() from returning a destroyed menu.
  if (t_openMenu == this) t_openMenu = nullptr;
}

void CSKLPopupMenuCom::AddItem(UINT id, std::u16string text) {
  items_.push_back(Item{id, std::move(text)});
}

// Changes every item with this id, unlike EnableItem(), which stops at the first. Separators share
// id 0 and are skipped; SetAllItemsVisible() does reach them.
BOOL CSKLPopupMenuCom::SetItemVisible(UINT id, BOOL visible) {
  BOOL found = FALSE;
  for (Item& item : items_)
    if (item.id == id && id != 0) {
      item.visible = visible != 0;
      found = TRUE;
    }
  return found;
}

void CSKLPopupMenuCom::SetAllItemsVisible(BOOL visible) {
  for (Item& item : items_) item.visible = visible != 0;
}

BOOL CSKLPopupMenuCom::IsItemVisible(UINT id) const {
  for (const Item& item : items_)
    if (item.id == id && id != 0) return item.visible ? TRUE : FALSE;
  return FALSE;
}

BOOL CSKLPopupMenuCom::EnableItem(UINT id, BOOL enable) {
  for (Item& item : items_)
    if (item.id == id && id != 0) {
      item.enabled = enable != 0;
      return TRUE;
    }
  return FALSE;
}

// Returns as soon as the menu is shown, without waiting for a choice; the chosen id is posted to
// `owner` later as commandMessage_. The unnamed arguments are ignored. FALSE means no valid owner,
// no visible item besides separators, or a window that did not appear.
BOOL CSKLPopupMenuCom::TrackPopupMenu(UINT, HWND owner, POINT screen, CSkinObjResBaseCom*) {
  if (!owner || !IsWindow(owner)) return FALSE;
  const bool any =
      std::any_of(items_.begin(), items_.end(), [](const Item& i) { return i.visible && i.id != 0; });
  if (!any) return FALSE;
  if (t_openMenu && t_openMenu != this) t_openMenu->Close();
  if (!view_) view_ = std::make_unique<View>(this);
  if (!view_->Open(owner, screen)) return FALSE;
  t_openMenu = this;
  return TRUE;
}

void CSKLPopupMenuCom::Close() {
  if (view_) view_->Close();
  if (t_openMenu == this) t_openMenu = nullptr;
}

BOOL CSKLPopupMenuCom::IsOpen() const {
  return view_ && view_->IsOpen() ? TRUE : FALSE;
}

CSKLPopupMenuCom* CSKLPopupMenuCom::OpenMenu() {
  return t_openMenu;
}

HWND CSKLPopupMenuCom::GetMenuWindow() const {
  return view_ ? view_->hwnd() : nullptr;
}

// Succeeds only while the menu is open and the item is visible; otherwise *out is left untouched.
BOOL CSKLPopupMenuCom::GetItemScreenRect(UINT id, RECT* out) const {
  if (!out || !IsOpen()) return FALSE;
  RECT client{};
  GetClientRect(view_->hwnd(), &client);
  RECT r = view_->ItemRect(id, client.right);
  if (r.right <= r.left) return FALSE;
  POINT a{r.left, r.top}, b{r.right, r.bottom};
  ClientToScreen(view_->hwnd(), &a);
  ClientToScreen(view_->hwnd(), &b);
  *out = RECT{a.x, a.y, b.x, b.y};
  return TRUE;
}

// ---- bubble tips ----

namespace {

// One reusable tip window per thread. Show() replaces the text of a tip already up, while a click
// or the timeout ends in Hide(), which clears the text, so CurrentText() is empty once the tip has
// gone.
class Bubble : public skl::PopupWindow::Content {
 public:
  Bubble() : window_(this, skl::PopupWindow::Kind::kTooltip) {}
  static Bubble& Instance() {
    // Per thread because a window belongs to the thread that created it and gets its messages
    // there.
    thread_local Bubble bubble;
    return bubble;
  }
  void Show(HWND owner, POINT arrowAt, std::u16string text, UINT ms) {
    text_ = std::move(text);
    skl::TextFormat f;
    const SIZE t = skl::MeasureText(text_, f, 260);
    // Adds 10 pixels at each side, 7 above and below, and 6 for the arrow: text of 100 by 16 gives
    // a window of 120 by 36. Paint() insets the text by the same margins.
    const SIZE size{t.cx + 20, t.cy + 14 + kArrow};
    // The arrow's tip is drawn at x 16, so the window starts 16 pixels to the left of the point.
    window_.Show(owner, POINT{arrowAt.x - 16, arrowAt.y}, size, false);
    // Setting a timer with the same id replaces the running one, so a new tip gets its full time.
    if (window_.hwnd()) SetTimer(window_.hwnd(), skl::kAutoHideTimer, ms, nullptr);
  }
  void Hide() {
    window_.Hide();
    text_.clear();
  }
  const std::u16string& text() const { return text_; }
  HWND hwnd() const { return window_.hwnd(); }
  void Paint(skl::Painter& p, SIZE size) override {
    p.Fill(RECT{0, 0, size.cx, size.cy}, 0x00000000);
    const RECT body{0, kArrow, size.cx, size.cy};
    p.FillRound(body, 4, 0xFFFFF8DC);
    p.FrameRound(body, 4, 0xFFD9A441);
    cairo_t* cr = p.cr();
    skl::SetSourceArgb(cr, 0xFFD9A441);
    cairo_move_to(cr, 10, kArrow + 0.5);
    cairo_line_to(cr, 16, 0);
    cairo_line_to(cr, 22, kArrow + 0.5);
    cairo_close_path(cr);
    cairo_fill(cr);
    skl::TextFormat f;
    f.color = 0xFF5A3E00;
    f.wrap = true;
    p.Text(text_, RECT{10, kArrow + 7, size.cx - 10, size.cy - 7}, f);
  }
  void OnClick(POINT) override { Hide(); }
  void OnDismiss() override { Hide(); }

 private:
  static constexpr int kArrow = 6;
  skl::PopupWindow window_;
  std::u16string text_;
};

}  // namespace

void CBubbleTipsWnd::ShowBubbleTips(HWND owner, CSkinObjResBaseCom* anchor, LPCWSTR text, UINT ms) {
  if (!owner || !IsWindow(owner) || !text) return;
  POINT at{0, 0};
  if (anchor) {
    const RECT r = anchor->GetRect();
    // Points 24 pixels in from the anchor's left edge, or at its middle when it is narrower than
    // 48: a width of 30 gives 15. Without an anchor the owner's client origin is used.
    at = POINT{r.left + std::min<LONG>(24, (r.right - r.left) / 2), r.bottom};
  }
  ClientToScreen(owner, &at);
  ShowBubbleTipsAt(owner, at, text, ms);
}

void CBubbleTipsWnd::ShowBubbleTipsAt(HWND owner, POINT screen, LPCWSTR text, UINT ms) {
  if (!owner || !IsWindow(owner) || !text) return;
  // A time of 0 selects the default of 3000 milliseconds.
  Bubble::Instance().Show(owner, screen, text, ms ? ms : 3000);
}

void CBubbleTipsWnd::HideBubbleTips() {
  Bubble::Instance().Hide();
}
std::u16string CBubbleTipsWnd::CurrentText() {
  return Bubble::Instance().text();
}
HWND CBubbleTipsWnd::GetWindow() {
  // Hiding keeps the window, so a handle returned here does not mean that a tip is visible.
  return Bubble::Instance().hwnd();
}
