/*
 * Plays a user's input into a window with SendMessageW, which returns once the window procedure
 * has handled the message, so a click's direct effects are in place when the helper returns. Calls
 * that take a caption look the object up through Shown, turn its rectangle into a client point and
 * send their messages there. Nothing is remembered between calls. PickMenuItem works on the open
 * menu's own window instead.
 */
#include "platform/skin/skl_test_api.h"

#include "platform/skin/skl_host.h"
#include "platform/skin/skyloom.h"
#include "platform/win/window.h"

namespace skl::testing {

namespace {

// The WORD casts keep the low 16 bits, so a negative coordinate survives packing: x = -5 goes out
// as 0xFFFB, which reads back as -5 when taken as a signed short.
LPARAM At(POINT p) {
  return MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
}

// Callers that cast the result to a control class pass its type here, which is what makes their
// static_cast fit; a null result stays null through the cast.
CSkinObjResBaseCom* Shown(HWND hwnd, std::u16string_view caption, int type = 0) {
  CSkinObjResBaseCom* o = Find(hwnd, caption, type);
  return o && o->IsShownInWindow() ? o : nullptr;
}

POINT Offset(const CSkinObjResBaseCom* o, POINT rel) {
  const RECT r = o->GetRect();
  return POINT{r.left + rel.x, r.top + rel.y};
}

POINT Center(const RECT& r) {
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

}  // namespace

CSkyloomCom* FormOf(HWND hwnd) {
  WindowHost* host = WindowHost::ForWindow(hwnd);
  return host ? host->root() : nullptr;
}

CSkinObjResBaseCom* Find(HWND hwnd, std::u16string_view caption, int type) {
  CSkyloomCom* form = FormOf(hwnd);
  if (!form) return nullptr;
  if (type) {
    // GetObjectByCaption takes a bare pointer, and a string_view need not end in a null, hence the
    // copy.
    std::u16string c(caption);
    return form->GetObjectByCaption(type, c.c_str(), 0);
  }
  return form->FindAnyByCaption(caption);
}

POINT CenterOf(const CSkinObjResBaseCom* o) {
  return Center(o->GetRect());
}

bool MoveTo(HWND hwnd, POINT p) {
  if (!FormOf(hwnd)) return false;
  SendMessageW(hwnd, WM_MOUSEMOVE, 0, At(p));
  return true;
}

bool ClickAt(HWND hwnd, POINT p) {
  if (!MoveTo(hwnd, p)) return false;
  SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, At(p));
  // Handling the press may destroy the window, as a close button can; the release is then left out
  // and the click still counts as made.
  if (IsWindow(hwnd)) SendMessageW(hwnd, WM_LBUTTONUP, 0, At(p));
  return true;
}

bool Hover(HWND hwnd, std::u16string_view caption) {
  CSkinObjResBaseCom* o = Shown(hwnd, caption);
  return o && MoveTo(hwnd, CenterOf(o));
}

bool Leave(HWND hwnd) {
  if (!FormOf(hwnd)) return false;
  SendMessageW(hwnd, WM_MOUSELEAVE, 0, 0);
  return true;
}

bool Click(HWND hwnd, std::u16string_view caption) {
  CSkinObjResBaseCom* o = Shown(hwnd, caption);
  return o && ClickAt(hwnd, CenterOf(o));
}

// Sends the order Windows uses for a double click: press, release, double-click message, release.
bool DoubleClick(HWND hwnd, std::u16string_view caption) {
  CSkinObjResBaseCom* o = Shown(hwnd, caption);
  if (!o || !ClickAt(hwnd, CenterOf(o))) return false;
  const POINT p = CenterOf(o);
  SendMessageW(hwnd, WM_LBUTTONDBLCLK, MK_LBUTTON, At(p));
  if (IsWindow(hwnd)) SendMessageW(hwnd, WM_LBUTTONUP, 0, At(p));
  return true;
}

bool RightClick(HWND hwnd, std::u16string_view caption) {
  CSkinObjResBaseCom* o = Shown(hwnd, caption);
  if (!o || !MoveTo(hwnd, CenterOf(o))) return false;
  SendMessageW(hwnd, WM_RBUTTONDOWN, MK_RBUTTON, At(CenterOf(o)));
  SendMessageW(hwnd, WM_RBUTTONUP, 0, At(CenterOf(o)));
  return true;
}

bool Check(HWND hwnd, std::u16string_view caption, bool on) {
  CSkinObjResBaseCom* o = Shown(hwnd, caption);
  if (!o || (o->GetType() != SKL_TYPE_CHECKBOX && o->GetType() != SKL_TYPE_RADIOBOX)) return false;
  // A box already in the wanted state gets no message, so its click handling does not run. After a
  // click the value is not read again: true means the click was sent.
  if ((static_cast<CSKLCheckBoxCom*>(o)->GetValue() != 0) == on) return true;
  return ClickAt(hwnd, CenterOf(o));
}

bool Drag(HWND hwnd, std::u16string_view caption, POINT from, POINT to) {
  CSkinObjResBaseCom* o = Shown(hwnd, caption);
  if (!o) return false;
  // Both ends are fixed before the first message, so a control that moves during the drag does not
  // shift the target. For a control at 100,20, from 10,5 to 50,5 presses at 110,25, passes 130,25
  // and releases at 150,25.
  const POINT a = Offset(o, from), b = Offset(o, to);
  MoveTo(hwnd, a);
  SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, At(a));
  const POINT mid{(a.x + b.x) / 2, (a.y + b.y) / 2};
  SendMessageW(hwnd, WM_MOUSEMOVE, MK_LBUTTON, At(mid));
  SendMessageW(hwnd, WM_MOUSEMOVE, MK_LBUTTON, At(b));
  SendMessageW(hwnd, WM_LBUTTONUP, 0, At(b));
  return true;
}

bool DragSlider(HWND hwnd, std::u16string_view caption, double fraction) {
  CSkinObjResBaseCom* o = Shown(hwnd, caption, SKL_TYPE_SLIDER);
  if (!o) return false;
  auto* slider = static_cast<CSKLSliderbarCom*>(o);
  const RECT r = o->GetRect();
  const int w = r.right - r.left, h = r.bottom - r.top;
  const int range = slider->GetRangeMax() - slider->GetRangeMin();
  // An empty range counts as position 0, which avoids dividing by zero.
  const double at = range > 0 ? double(slider->GetPos() - slider->GetRangeMin()) / range : 0;
  // The thumb's x runs from 6 to w - 6. With w = 112, range 0 to 100 and position 50, the press
  // lands at 0.5 * 100 + 6 = 56.
  const POINT from{static_cast<LONG>(at * (w - 12) + 6), h / 2};
  const POINT to{static_cast<LONG>(fraction * (w - 12) + 6), h / 2};
  return Drag(hwnd, caption, from, to);
}

bool Wheel(HWND hwnd, std::u16string_view caption, int delta) {
  CSkinObjResBaseCom* o = Shown(hwnd, caption);
  if (!o) return false;
  POINT p = CenterOf(o);
  MoveTo(hwnd, p);
  // WM_MOUSEWHEEL carries screen coordinates, unlike the mouse move before it, so the point is
  // converted only now.
  ClientToScreen(hwnd, &p);
  // The delta sits in the high word; narrowing it to WORD first stops sign extension, so -120
  // becomes 0xFF880000.
  SendMessageW(hwnd, WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<WORD>(delta)) << 16, At(p));
  return true;
}

bool Type(HWND hwnd, std::u16string_view caption, std::u16string_view text) {
  if (!Click(hwnd, caption)) return false;
  // One message goes out per UTF-16 unit, so a character outside the BMP arrives as two
  // surrogates.
  for (char16_t c : text) SendMessageW(hwnd, WM_CHAR, c, 1);
  return true;
}

// The modifiers go down before the key and come up after it in reverse order, so the window sees
// them held for the whole stroke.
bool PressKey(HWND hwnd, UINT vk, bool ctrl, bool shift) {
  if (!FormOf(hwnd)) return false;
  if (ctrl) SendMessageW(hwnd, WM_KEYDOWN, VK_CONTROL, 1);
  if (shift) SendMessageW(hwnd, WM_KEYDOWN, VK_SHIFT, 1);
  SendMessageW(hwnd, WM_KEYDOWN, vk, 1);
  SendMessageW(hwnd, WM_KEYUP, vk, 1);
  if (shift) SendMessageW(hwnd, WM_KEYUP, VK_SHIFT, 1);
  if (ctrl) SendMessageW(hwnd, WM_KEYUP, VK_CONTROL, 1);
  return true;
}

bool ClickTabItem(HWND hwnd, std::u16string_view caption, int index) {
  auto* tab = static_cast<CSKLTabCtrlCom*>(Shown(hwnd, caption, SKL_TYPE_TAB));
  if (!tab) return false;
  const RECT r = tab->GetItemRect(index);
  // A rectangle without width is taken as a tab that cannot be clicked, and nothing is sent.
  return r.right > r.left && ClickAt(hwnd, Center(r));
}

bool ClickListRow(HWND hwnd, std::u16string_view caption, int row) {
  auto* list = static_cast<CSKLVQListCtrlCom*>(Shown(hwnd, caption, SKL_TYPE_LISTCTRL));
  if (!list) return false;
  const RECT r = list->GetItemRect(row);
  return r.bottom > r.top && ClickAt(hwnd, Center(r));
}

bool ClickRun(HWND hwnd, std::u16string_view caption, int line, int run) {
  auto* edit = static_cast<CSKLShowRichEditCom*>(Shown(hwnd, caption, SKL_TYPE_SHOWRICHEDIT));
  if (!edit) return false;
  const RECT r = edit->GetRunRect(line, run);
  return r.right > r.left && ClickAt(hwnd, Center(r));
}

bool PickMenuItem(UINT id) {
  CSKLPopupMenuCom* menu = CSKLPopupMenuCom::OpenMenu();
  RECT screen{};
  if (!menu || !menu->GetItemScreenRect(id, &screen)) return false;
  HWND window = menu->GetMenuWindow();
  POINT p = Center(screen);
  // The item's rectangle is in screen coordinates, while the button messages need client ones of
  // the menu window.
  ScreenToClient(window, &p);
  SendMessageW(window, WM_MOUSEMOVE, 0, At(p));
  SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, At(p));
  SendMessageW(window, WM_LBUTTONUP, 0, At(p));
  return true;
}

}  // namespace skl::testing
