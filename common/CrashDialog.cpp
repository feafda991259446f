#include "common/CrashDialog.h"

#include <string>

namespace {

constexpr WCHAR kDialogClass[] = u"#32770";
constexpr WCHAR kStaticClass[] = u"Static";
constexpr WCHAR kEditClass[] = u"Edit";
constexpr WCHAR kButtonClass[] = u"Button";

// Edit and button styles of the template.
constexpr DWORD ES_MULTILINE = 0x0004;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD ES_READONLY = 0x0800;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD BS_DEFPUSHBUTTON = 0x0001;
constexpr DWORD DS_MODALFRAME = 0x80;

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
    false,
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
    true,
};

// The controls are plain windows holding their text; the display draws them.
void RegisterControlClasses() {
  for (const WCHAR* name : {kDialogClass, kStaticClass, kEditClass, kButtonClass}) {
    WNDCLASSW wc{0, DefWindowProcW, 0, 0, AfxGetInstanceHandle(), nullptr, nullptr, nullptr, nullptr, name};
    AfxRegisterClass(&wc);
  }
}

CString ConvertText(const char* text, bool rejectInvalid) {
  if (!text || !*text) return CString();
  if (rejectInvalid) {
    const int n = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0);
    if (n > 0) {
      std::u16string wide(static_cast<size_t>(n), u'\0');
      MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text, -1, wide.data(), n);
      wide.resize(static_cast<size_t>(n - 1));
      return CString(wide);
    }
    // One bad byte in a long log must not leave the report empty: show it with the byte replaced.
  }
  return CString(platform::AnsiToWide(text));
}

constexpr UINT IDC_STATIC = 0xFFFF;

}  // namespace

const DumpErrorDlgTemplate& GetDumpErrorDlgTemplate(CrashDialogKind kind) {
  return kind == CrashDialogKind::kGame ? kGame : kOrvanta;
}

RECT DialogUnitsToPixels(const RECT& units) {
  auto x = [](LONG v) { return static_cast<LONG>(v * 6 / 4); };
  auto y = [](LONG v) { return static_cast<LONG>(v * 13 / 8); };
  return RECT{x(units.left), y(units.top), x(units.right), y(units.bottom)};
}

CDumpErrorDlg::CDumpErrorDlg(const DumpErrorDlgTemplate& dialogTemplate, const char* text)
    : m_template(dialogTemplate), m_strText(ConvertText(text, dialogTemplate.rejectInvalidText)) {}

CDumpErrorDlg::~CDumpErrorDlg() {
  if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow();
}

BOOL CDumpErrorDlg::Create(HWND owner) {
  RegisterControlClasses();
  const RECT client = DialogUnitsToPixels(RECT{0, 0, m_template.size.cx, m_template.size.cy});
  if (!CreateEx(0, kDialogClass, m_template.title, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0,
                client.right, client.bottom, owner, nullptr))
    return FALSE;
  CreateControl(kStaticClass, m_template.message, 0, m_template.messageRect, IDC_STATIC);
  CreateControl(kStaticClass, m_template.reportLabel, 0, m_template.reportLabelRect, IDC_STATIC);
  HWND edit = CreateControl(kEditClass, u"",
                            ES_MULTILINE | ES_AUTOHSCROLL | ES_READONLY | WS_VSCROLL | WS_BORDER | WS_TABSTOP,
                            m_template.editRect, m_template.editId);
  CreateControl(kButtonClass, m_template.okText, BS_DEFPUSHBUTTON | WS_TABSTOP, m_template.okRect, IDOK);
  m_edit.Attach(edit);  // data exchange binds the member to the edit control
  CenterWindow();
  return OnInitDialog();
}

HWND CDumpErrorDlg::CreateControl(const WCHAR* className, const WCHAR* text, DWORD style, const RECT& units,
                                  UINT id) {
  const RECT px = DialogUnitsToPixels(units);
  HWND control =
      CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | style, px.left, px.top, px.right - px.left,
                      px.bottom - px.top, m_hWnd, reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)),
                      AfxGetInstanceHandle(), nullptr);
  if (control && id != IDC_STATIC) m_controls.emplace_back(id, control);
  return control;
}

CWnd* CDumpErrorDlg::GetDlgItem(UINT id) const {
  for (const auto& [controlId, hwnd] : m_controls)
    if (controlId == id && IsWindow(hwnd)) return CWnd::FromHandle(hwnd);
  return nullptr;
}

BOOL CDumpErrorDlg::OnInitDialog() {
  m_edit.SetWindowText(m_strText.GetString());
  return TRUE;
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
    case WM_CLOSE: EndDialog(IDCANCEL); return 0;
    default: break;
  }
  return CWnd::WindowProc(msg, wParam, lParam);
}
