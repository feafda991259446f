/*
 * Builds and runs the crash window from one of two fixed layouts. Create makes the frame, the font
 * and the controls, and then OnInitDialog puts the converted log into the edit control, which cuts
 * it into the lines that its painting and scrolling index. RunModal needs a successful Create
 * before it; the button, Enter, Esc and a close request all end in EndDialog, which stops the loop
 * with IDOK or IDCANCEL. The controls borrow the dialog's font, so the dialog deletes it only
 * after its window is gone.
 */
#include "common/CrashDialog.h"

#include <algorithm>

#include "platform/gfx/gdi.h"

namespace {

constexpr WCHAR kDialogClass[] = u"CrashDialog";
constexpr WCHAR kStaticClass[] = u"CrashDialog.Static";
constexpr WCHAR kEditClass[] = u"CrashDialog.Edit";
constexpr WCHAR kButtonClass[] = u"CrashDialog.Button";

// Edit and button styles of the template.
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD BS_DEFPUSHBUTTON = 0x0001;
constexpr DWORD DS_MODALFRAME = 0x80;
constexpr UINT WM_SETFONT = 0x0030;
constexpr UINT IDC_STATIC = 0xFFFF;
constexpr int kWheelDelta = 120;
constexpr int kWheelLines = 3;
constexpr int kTextMargin = 2;

// A RECT holds edges, so each one is written as left, top, left + width, top + height: {7, 7, 7 +
// 257, 7 + 8} is 257 units wide and 8 high.
const DumpErrorDlgTemplate kOrvanta = {
    310,
    u"Orvanta异常",
    {309, 231},
    u"PembaOrvanta间程序遇到问题需要关闭。我们对此引起的不便表示抱歉。",
    {7, 7, 7 + 257, 7 + 8},
    u"错误报告：",
    {7, 22, 7 + 41, 22 + 8},
    1000,
    {7, 37, 7 + 295, 37 + 167},
    u"确定",
    {251, 210, 251 + 50, 210 + 14},
};

const DumpErrorDlgTemplate kGame = {
    229,
    u"程序错误",
    {267, 207},
    u"程序遇到问题需要关闭。我们对此引起的不便表示抱歉。",
    {7, 7, 7 + 201, 7 + 8},
    u"错误报告：",
    {7, 22, 7 + 41, 22 + 8},
    1036,
    {7, 35, 7 + 253, 35 + 145},
    u"确定",
    {203, 186, 203 + 50, 186 + 14},
};

void RegisterClasses() {
  for (const WCHAR* name : {kDialogClass, kStaticClass, kEditClass, kButtonClass}) {
    WNDCLASSW wc{0, DefWindowProcW, 0, 0, AfxGetInstanceHandle(), nullptr, nullptr, nullptr, nullptr, name};
    AfxRegisterClass(&wc);
  }
}

CString ConvertText(const char* text) {
  // One bad byte in a long log must not leave the report empty: it is shown replaced.
  return text && *text ? CString(platform::AnsiToWide(text)) : CString();
}

// Paints a window's background in the dialog colour and hands back its device context.
class PaintScope {
 public:
  explicit PaintScope(HWND hwnd, HFONT font, int background) : hwnd_(hwnd) {
    dc_ = BeginPaint(hwnd, &ps_);
    GetClientRect(hwnd, &client_);
    HBRUSH brush = CreateSolidBrush(GetSysColor(background));
    FillRect(dc_, &client_, brush);
    DeleteObject(brush);
    // Without a font, oldFont_ stays null and the destructor has nothing to put back.
    if (font) oldFont_ = SelectObject(dc_, font);
    SetBkMode(dc_, TRANSPARENT);
    SetTextColor(dc_, GetSysColor(COLOR_WINDOWTEXT));
  }
  // The old font goes back while the device context is still valid; EndPaint gives the context up.
  ~PaintScope() {
    if (oldFont_) SelectObject(dc_, oldFont_);
    EndPaint(hwnd_, &ps_);
  }
  PaintScope(const PaintScope&) = delete;
  PaintScope& operator=(const PaintScope&) = delete;

  HDC dc() const { return dc_; }
  const RECT& client() const { return client_; }

 private:
  HWND hwnd_;
  PAINTSTRUCT ps_{};
  HDC dc_ = nullptr;
  RECT client_{};
  HGDIOBJ oldFont_ = nullptr;
};

void FrameClient(HDC dc, const RECT& client, COLORREF color) {
  HBRUSH brush = CreateSolidBrush(color);
  FrameRect(dc, &client, brush);
  DeleteObject(brush);
}

CString WindowText(HWND hwnd) {
  CString text;
  CWnd::FromHandle(hwnd)->GetWindowText(text);
  return text;
}

// A static text: its words wrapped in its box.
class CCrashStatic : public CWnd {
 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_SETFONT) {
      font_ = reinterpret_cast<HFONT>(wParam);
      return 0;
    }
    // Everything but the font and the painting goes to the base, which also keeps the window text
    // that WindowText reads back.
    if (msg != WM_PAINT) return CWnd::WindowProc(msg, wParam, lParam);
    PaintScope paint(m_hWnd, font_, COLOR_BTNFACE);
    const CString text = WindowText(m_hWnd);
    RECT box = paint.client();
    DrawTextW(paint.dc(), text.GetString(), text.GetLength(), &box, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
    return 0;
  }

 private:
  HFONT font_ = nullptr;
};

// The push button: framed, its text centred; a click tells the dialog.
class CCrashButton : public CWnd {
 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    switch (msg) {
      case WM_SETFONT: font_ = reinterpret_cast<HFONT>(wParam); return 0;
      // Posted, not sent: the button finishes its own message before the dialog acts on the click.
      // The dialog looks only at the low word, IDOK.
      case WM_LBUTTONUP:
        ::PostMessageW(::GetParent(m_hWnd), WM_COMMAND, IDOK, reinterpret_cast<LPARAM>(m_hWnd));
        return 0;
      case WM_PAINT: {
        PaintScope paint(m_hWnd, font_, COLOR_BTNFACE);
        FrameClient(paint.dc(), paint.client(), GetSysColor(COLOR_WINDOWTEXT));
        const CString text = WindowText(m_hWnd);
        RECT box = paint.client();
        DrawTextW(paint.dc(), text.GetString(), text.GetLength(), &box,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        return 0;
      }
      default: return CWnd::WindowProc(msg, wParam, lParam);
    }
  }

 private:
  HFONT font_ = nullptr;
};

}  // namespace

const DumpErrorDlgTemplate& GetDumpErrorDlgTemplate(CrashDialogKind kind) {
  return kind == CrashDialogKind::kGame ? kGame : kOrvanta;
}

RECT DialogUnitsToPixels(const RECT& units) {
  // A unit is a quarter of the font's width or an eighth of its height. Multiplying first keeps
  // the precision, and the division rounds down: 309 across gives 1854 / 4 = 463, and 231 down
  // gives 3003 / 8 = 375.
  auto x = [](LONG v) { return static_cast<LONG>(v * 6 / 4); };
  auto y = [](LONG v) { return static_cast<LONG>(v * 13 / 8); };
  return RECT{x(units.left), y(units.top), x(units.right), y(units.bottom)};
}

// Rebuilds m_lines from the window text and goes back to the top, since an old first line may lie
// beyond the new text. Carriage returns are dropped, so "a\r\nb" and "a\nb" both give two lines.
void CCrashLogEdit::SplitLines() {
  CString text;
  GetWindowText(text);
  m_lines.clear();
  std::u16string line;
  for (char16_t c : text.str()) {
    if (c == u'\n') {
      m_lines.push_back(std::move(line));
      // A moved-from string has no promised content, so it is cleared before the next line
      // collects in it.
      line.clear();
    } else if (c != u'\r') {
      line += c;
    }
  }
  // Keeps a last line that has no newline. Text that ends in a newline gets no extra empty line:
  // "a\n" is one line, while "a\n\n" is two.
  if (!line.empty()) m_lines.push_back(std::move(line));
  m_nFirstLine = 0;
}

// Counts whole lines only, measured with the control's own font: a client 271 pixels high with
// 13-pixel lines holds (271 - 4) / 13 = 20. The answer is at least 1, so the page keys still move
// in a tiny window, and the line height is at least 1, so the division cannot fail.
int CCrashLogEdit::VisibleLines() {
  RECT client{};
  GetClientRect(&client);
  HDC dc = ::GetDC(m_hWnd);
  HGDIOBJ old = m_font ? SelectObject(dc, m_font) : nullptr;
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  if (old) SelectObject(dc, old);
  ReleaseDC(m_hWnd, dc);
  const int lineHeight = std::max<int>(1, metrics.tmHeight);
  return std::max(1, static_cast<int>(client.bottom - client.top - 2 * kTextMargin) / lineHeight);
}

// Callers may pass any line, as the range is enforced here. With 50 lines and 20 visible the last
// first line is 30, so End, which asks for 50, lands on 30 and Up at the top stays on 0. Text
// shorter than the window cannot scroll. Only a real change causes a repaint.
void CCrashLogEdit::ScrollTo(int line) {
  const int last = std::max(0, GetLineCount() - VisibleLines());
  const int first = std::clamp(line, 0, last);
  if (first == m_nFirstLine) return;
  m_nFirstLine = first;
  Invalidate();
}

void CCrashLogEdit::Paint() {
  PaintScope paint(m_hWnd, m_font, COLOR_WINDOW);
  FrameClient(paint.dc(), paint.client(), GetSysColor(COLOR_GRAYTEXT));
  TEXTMETRICW metrics{};
  GetTextMetricsW(paint.dc(), &metrics);
  const int lineHeight = std::max<int>(1, metrics.tmHeight);
  const RECT& client = paint.client();
  // Keeps long lines, and a last line that fits only in part, from drawing over the one-pixel
  // frame.
  IntersectClipRect(paint.dc(), client.left + 1, client.top + 1, client.right - 1, client.bottom - 1);
  int y = client.top + kTextMargin;
  // Runs while a line's top is inside the client, so it may draw one partial line more than
  // VisibleLines counts.
  for (int i = m_nFirstLine; i < GetLineCount() && y < client.bottom; ++i, y += lineHeight) {
    const std::u16string& line = m_lines[static_cast<size_t>(i)];
    TextOutW(paint.dc(), client.left + kTextMargin, y, line.c_str(), static_cast<int>(line.size()));
  }
}

LRESULT CCrashLogEdit::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SETFONT: m_font = reinterpret_cast<HFONT>(wParam); return 0;
    case WM_SETTEXT: {
      // The base stores the new text first, because SplitLines reads it back through
      // GetWindowText.
      const LRESULT result = CWnd::WindowProc(msg, wParam, lParam);
      SplitLines();
      Invalidate();
      return result;
    }
    case WM_PAINT: Paint(); return 0;
    case WM_KEYDOWN:
      switch (wParam) {
        case VK_UP: ScrollTo(m_nFirstLine - 1); return 0;
        case VK_DOWN: ScrollTo(m_nFirstLine + 1); return 0;
        case VK_PRIOR: ScrollTo(m_nFirstLine - VisibleLines()); return 0;
        case VK_NEXT: ScrollTo(m_nFirstLine + VisibleLines()); return 0;
        case VK_HOME: ScrollTo(0); return 0;
        case VK_END: ScrollTo(GetLineCount()); return 0;
        default: break;
      }
      break;
    case WM_MOUSEWHEEL: {
      // The high word is signed: turning the wheel towards the user gives a negative value, which
      // an unsigned reading would make a huge positive one.
      const int delta = static_cast<short>(HIWORD(wParam));
      // One notch is 120 and moves three lines: +120 goes 3 up, and -240 goes 6 down.
      ScrollTo(m_nFirstLine - delta / kWheelDelta * kWheelLines);
      return 0;
    }
    case WM_LBUTTONDOWN: ::SetFocus(m_hWnd); return 0;
    default: break;
  }
  return CWnd::WindowProc(msg, wParam, lParam);
}

// m_template is a reference, so the layout must outlive the dialog; the two layouts here are
// constants that last as long as the program.
CDumpErrorDlg::CDumpErrorDlg(const DumpErrorDlgTemplate& dialogTemplate, const char* text)
    : m_template(dialogTemplate), m_strText(ConvertText(text)) {}

// The window goes first, while its controls still hold the font handle; deleting the font before
// them would leave them with a dead handle.
CDumpErrorDlg::~CDumpErrorDlg() {
  if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow();
  if (m_font) DeleteObject(m_font);
}

BOOL CDumpErrorDlg::Create(HWND owner) {
  RegisterClasses();
  const RECT client = DialogUnitsToPixels(RECT{0, 0, m_template.size.cx, m_template.size.cy});
  if (!CreateEx(0, kDialogClass, m_template.title, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0,
                client.right, client.bottom, owner, nullptr))
    return FALSE;
  // "MS Shell Dlg" 8 at 96 dots per inch; the font layer maps the face to what is installed.
  m_font = CreateFontW(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"MS Shell Dlg");
  // Only the pointer moves into m_controls below. The object that is bound to the window stays at
  // its address on the heap.
  auto message = std::make_unique<CCrashStatic>();
  AddControl(*message, kStaticClass, m_template.message, 0, m_template.messageRect, IDC_STATIC);
  m_controls.emplace_back(IDC_STATIC, std::move(message));
  auto label = std::make_unique<CCrashStatic>();
  AddControl(*label, kStaticClass, m_template.reportLabel, 0, m_template.reportLabelRect, IDC_STATIC);
  m_controls.emplace_back(IDC_STATIC, std::move(label));
  AddControl(m_edit, kEditClass, u"",
             ES_MULTILINE | ES_AUTOHSCROLL | ES_READONLY | WS_VSCROLL | WS_BORDER | WS_TABSTOP,
             m_template.editRect, m_template.editId);
  auto ok = std::make_unique<CCrashButton>();
  AddControl(*ok, kButtonClass, m_template.okText, BS_DEFPUSHBUTTON | WS_TABSTOP, m_template.okRect, IDOK);
  m_controls.emplace_back(IDOK, std::move(ok));
  // The caption once more: a screen window made with the window can miss the creation text.
  SetWindowText(m_template.title);
  CenterWindow();
  // Called directly, once all the controls exist, because it writes into the edit control.
  return OnInitDialog();
}

BOOL CDumpErrorDlg::AddControl(CWnd& control, const WCHAR* className, const WCHAR* text, DWORD style,
                               const RECT& units, UINT id) {
  const RECT px = DialogUnitsToPixels(units);
  if (!control.CreateEx(0, className, text, WS_CHILD | WS_VISIBLE | style, px, this, id)) return FALSE;
  // The control only borrows the handle, so m_font has to be created before the first AddControl.
  control.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font));
  return TRUE;
}

// The edit control is a member and is tested apart from the list. The two statics share
// IDC_STATIC, which names neither of them, so that id finds nothing.
CWnd* CDumpErrorDlg::GetDlgItem(UINT id) const {
  if (id == m_template.editId && m_edit.m_hWnd) return const_cast<CCrashLogEdit*>(&m_edit);
  for (const auto& [controlId, control] : m_controls)
    if (controlId == id && id != IDC_STATIC && control->m_hWnd) return control.get();
  return nullptr;
}

BOOL CDumpErrorDlg::OnInitDialog() {
  // Set after creation so that the control gets WM_SETTEXT, the message on which it splits its
  // lines.
  m_edit.SetWindowText(m_strText.GetString());
  return TRUE;
}

void CDumpErrorDlg::OnPaint() {
  // The scope does all the work: its constructor fills the background and its destructor ends the
  // painting.
  PaintScope paint(m_hWnd, m_font, COLOR_BTNFACE);
}

INT_PTR CDumpErrorDlg::RunModal() {
  ShowWindow(SW_SHOWNORMAL);
  SetForegroundWindow();
  ::SetFocus(m_edit.m_hWnd);
  return RunModalLoop(MLF_NOIDLEMSG);
}

void CDumpErrorDlg::EndDialog(int result) {
  EndModalLoop(result);
}

// Reached from PreTranslateMessage for keys bound for any window of the loop, and from WindowProc
// for keys sent to the dialog itself. False lets the key travel on, so the arrow and page keys
// still reach the edit control.
bool CDumpErrorDlg::HandleKey(UINT key) {
  if (key == VK_RETURN) {
    EndDialog(IDOK);
    return true;
  }
  if (key == VK_ESCAPE) {
    EndDialog(IDCANCEL);
    return true;
  }
  return false;
}

BOOL CDumpErrorDlg::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && HandleKey(static_cast<UINT>(msg->wParam))) return TRUE;
  return CWnd::PreTranslateMessage(msg);
}

LRESULT CDumpErrorDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_KEYDOWN:
      if (HandleKey(static_cast<UINT>(wParam))) return 0;
      break;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        EndDialog(LOWORD(wParam));
        return 0;
      }
      break;
    // Not passed to the base, whose default would destroy the window; here only the loop ends, and
    // the destructor removes the window.
    case WM_CLOSE: EndDialog(IDCANCEL); return 0;
    default: break;
  }
  return CWnd::WindowProc(msg, wParam, lParam);
}
