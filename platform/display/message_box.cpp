/*
 * Shows a modal message box and holds the caller until there is an answer. MessageBoxW measures
 * the text, places the buttons, creates the window and hangs a Box from its own stack on the
 * window's user data. Proc fetches that Box for the messages it handles, paints from it and passes
 * the chosen result to Finish, whose done flag ends the message loop. The Box must therefore be
 * attached before the window is shown and detached before the function returns. Without a screen
 * none of this runs and the first button's result is returned at once.
 */
#include "platform/display/message_box.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/display/display.h"
#include "platform/gfx/gdi.h"
#include "platform/win/win32.h"

namespace {

constexpr WCHAR kClass[] = u"SystemMessageBox";
constexpr int kPadding = 20;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 28;
constexpr int kButtonGap = 10;

struct Button {
  const WCHAR* text;
  int result;
  RECT rect;
};

// One box at a time per window; its state lives in the window's user data.
struct Box {
  std::u16string text;
  std::vector<Button> buttons;
  int escapeResult = 0;  // 0: Esc and the close box do nothing
  int result = 0;
  bool done = false;
  RECT textRect{};
  HFONT font = nullptr;
  int pressed = -1;
};

// Null until MessageBoxW has stored the pointer and again after it clears it. Messages sent while
// the window is being created or destroyed fall in those gaps, so callers check the result.
Box* BoxOf(HWND hwnd) { return reinterpret_cast<Box*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)); }

// The first answer wins: a second one arriving before the loop looks at done changes nothing. The
// window is left standing here, since MessageBoxW still has to enable the owner before destroying
// it.
void Finish(HWND hwnd, int result) {
  if (Box* box = BoxOf(hwnd); box && !box->done) {
    box->result = result;
    box->done = true;
  }
}

// Right and bottom edges are exclusive, so a button from 160 to 240 takes x = 160 to 239. The gap
// between two buttons belongs to neither and gives -1.
int ButtonAt(const Box& box, POINT pt) {
  for (size_t i = 0; i < box.buttons.size(); ++i) {
    const RECT& r = box.buttons[i].rect;
    if (pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom) return static_cast<int>(i);
  }
  return -1;
}

void Paint(HWND hwnd, Box& box) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT client;
  GetClientRect(hwnd, &client);
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  FillRect(dc, &client, white);
  DeleteObject(white);
  RECT band{0, client.bottom - kButtonHeight - 2 * 12, client.right, client.bottom};
  HBRUSH grey = CreateSolidBrush(RGB(240, 240, 240));
  FillRect(dc, &band, grey);
  DeleteObject(grey);
  HGDIOBJ oldFont = SelectObject(dc, box.font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  RECT text = box.textRect;
  // These flags match the measuring call in MessageBoxW; if they differed, the height reserved
  // there might not fit the lines drawn. DT_NOPREFIX shows an ampersand as itself.
  DrawTextW(dc, box.text.c_str(), static_cast<int>(box.text.size()), &text, DT_WORDBREAK | DT_NOPREFIX);
  for (size_t i = 0; i < box.buttons.size(); ++i) {
    const Button& b = box.buttons[i];
    HBRUSH face = CreateSolidBrush(static_cast<int>(i) == box.pressed ? RGB(200, 214, 235) : RGB(225, 225, 225));
    HGDIOBJ oldBrush = SelectObject(dc, face);
    RoundRect(dc, b.rect.left, b.rect.top, b.rect.right, b.rect.bottom, 6, 6);
    // The brush has to leave the DC before it is deleted, as GDI objects must not be deleted while
    // selected.
    SelectObject(dc, oldBrush);
    DeleteObject(face);
    RECT label = b.rect;
    DrawTextW(dc, b.text, -1, &label, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  SelectObject(dc, oldFont);
  EndPaint(hwnd, &ps);
}

LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Box* box = BoxOf(hwnd);
  switch (msg) {
    case WM_PAINT:
      if (box) {
        Paint(hwnd, *box);
        return 0;
      }
      break;
    case WM_LBUTTONDOWN:
      if (box) {
        box->pressed = ButtonAt(*box, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        InvalidateRect(hwnd, nullptr, FALSE);
      }
      return 0;
    case WM_LBUTTONUP:
      if (box) {
        const int at = ButtonAt(*box, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        // A button answers when press and release hit the same one, so sliding off it cancels. A
        // press and release on empty space are both -1 and equal, which is why at >= 0 is tested
        // before indexing.
        if (at >= 0 && at == box->pressed) Finish(hwnd, box->buttons[static_cast<size_t>(at)].result);
        box->pressed = -1;
        InvalidateRect(hwnd, nullptr, FALSE);
      }
      return 0;
    case WM_KEYDOWN:
      if (box && wParam == VK_RETURN) Finish(hwnd, box->buttons.front().result);
      if (box && wParam == VK_ESCAPE && box->escapeResult) Finish(hwnd, box->escapeResult);
      return 0;
    case WM_CLOSE:
      // Returning 0 keeps the message from DefWindowProcW, which would destroy the window. A box
      // without an escape result stays open.
      if (box && box->escapeResult) Finish(hwnd, box->escapeResult);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void RegisterBoxClass() {
  // The static initialiser runs once per process, because registering the same class name a second
  // time would fail.
  static const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &Proc;
    wc.lpszClassName = kClass;
    return RegisterClassExW(&wc) != 0;
  }();
  (void)registered;
}

// The low four bits of type choose the buttons, so flags such as MB_TOPMOST do not disturb the
// choice. At least one button comes back, and the first is the default that Return and the
// headless path take.
std::vector<Button> ButtonsOf(UINT type, int* escape) {
  switch (type & 0xF) {
    case MB_OKCANCEL:
      *escape = IDCANCEL;
      return {{u"确定", IDOK, {}}, {u"取消", IDCANCEL, {}}};
    case MB_YESNO:
      *escape = 0;
      return {{u"是", IDYES, {}}, {u"否", IDNO, {}}};
    default:
      *escape = IDOK;
      return {{u"确定", IDOK, {}}};
  }
}

}  // namespace

namespace platform::display {
bool UserCanSeeWindows() { return CurrentMode() != Mode::kHeadless; }
}  // namespace platform::display

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  int escape = 0;
  Box box;
  box.text = text ? text : u"";
  box.buttons = ButtonsOf(type, &escape);
  box.escapeResult = escape;
  if (!platform::display::UserCanSeeWindows()) {
    fprintf(stderr, "[%s] %s\n", platform::Utf16ToUtf8(caption ? caption : u"").c_str(),
            platform::Utf16ToUtf8(box.text).c_str());
    return box.buttons.front().result;
  }
  RegisterBoxClass();
  box.font = CreateFontW(-14, 0, 0, 0, 400, 0, 0, 0, 1, 0, 0, 0, 0, u"宋体");

  // Measure the text, wrapping at 420 pixels, and lay the box out around it.
  HDC screen = GetDC(nullptr);
  HGDIOBJ old = SelectObject(screen, box.font);
  RECT measure{0, 0, 420, 0};
  DrawTextW(screen, box.text.c_str(), static_cast<int>(box.text.size()), &measure,
            DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(screen, old);
  ReleaseDC(nullptr, screen);
  // Two buttons have one gap: 2 * 80 + 10 = 170. With text 100 wide, the candidates below are 140,
  // 210 and 260, so the box is 260 wide.
  const int buttonsWidth =
      static_cast<int>(box.buttons.size()) * kButtonWidth + static_cast<int>(box.buttons.size() - 1) * kButtonGap;
  const int width = std::max({static_cast<int>(measure.right) + 2 * kPadding, buttonsWidth + 2 * kPadding, 260});
  const int textHeight = std::max(static_cast<int>(measure.bottom), 20);
  const int height = kPadding + textHeight + kPadding + kButtonHeight + 2 * 12;
  box.textRect = RECT{kPadding, kPadding, width - kPadding, kPadding + textHeight};
  // The row is right-aligned: in a box 260 wide, two buttons start at 260 - 20 - 170 = 70 and at
  // 160, and the last ends at 240, one padding from the edge.
  int x = width - kPadding - buttonsWidth;
  for (Button& b : box.buttons) {
    b.rect = RECT{x, height - 12 - kButtonHeight, x + kButtonWidth, height - 12};
    x += kButtonWidth + kButtonGap;
  }

  RECT area{};
  GetWindowRect(owner && IsWindow(owner) && owner != GetDesktopWindow() ? owner : GetDesktopWindow(), &area);
  const int left = (area.left + area.right - width) / 2, top = (area.top + area.bottom - height) / 2;
  HWND hwnd = CreateWindowExW((type & MB_TOPMOST) ? WS_EX_TOPMOST : 0, kClass, caption ? caption : u"",
                              WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, left, top, width, height,
                              owner == GetDesktopWindow() ? nullptr : owner, nullptr, nullptr, nullptr);
  if (!hwnd) {
    DeleteObject(box.font);
    return 0;
  }
  // The pointer is to a local, valid only while this function runs. It is set before ShowWindow so
  // that the first paint finds its text and buttons.
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&box));
  // An owner that was already disabled is left alone, so that it does not come back enabled when
  // this box closes.
  const bool disableOwner = owner && IsWindow(owner) && owner != GetDesktopWindow() && IsWindowEnabled(owner);
  if (disableOwner) EnableWindow(owner, FALSE);
  ShowWindow(hwnd, SW_SHOW);
  SetForegroundWindow(hwnd);
  bool quit = false;
  int quitCode = 0;
  MSG msg;
  // The IsWindow test ends the loop if something else destroys the box; done is then still false
  // and the function returns 0.
  while (!box.done && IsWindow(hwnd)) {
    if (!GetMessageW(&msg, nullptr, 0, 0)) {
      quit = true;
      quitCode = static_cast<int>(msg.wParam);
      break;
    }
    // Keys typed anywhere in the program go to the box while it is up.
    if ((msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) && msg.hwnd != hwnd) msg.hwnd = hwnd;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  // The owner is enabled before the box goes away, since a disabled window cannot take over the
  // activation.
  if (disableOwner) EnableWindow(owner, TRUE);
  if (IsWindow(hwnd)) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    DestroyWindow(hwnd);
  }
  DeleteObject(box.font);
  if (quit) PostQuitMessage(quitCode);  // the program's own loop must see it too
  return box.done ? box.result : 0;
}
