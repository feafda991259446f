/*
 * Shows a message box on a skin form and returns the button that answered it. ShowSysMsgBox has
 * SetText split and place the text before DoModal creates the window; OnCreate then finds the
 * controls and LayoutButtons fills them in. Clicks and Enter end in EndModal, whose code is the
 * result: 1 first button, 2 second, 8 close. If there is no skin or the window cannot be made, the
 * system's message box asks instead.
 */
#include "common/SysMsgBox.h"

#include "common/CommonLog.h"
#include "common/SkinContext.h"
#include "platform/display/message_box.h"
#include "platform/gfx/gdi.h"
#include "platform/win/win32.h"

namespace {

// Pixels within the text control. From the highest text top, 50, down to 128 there is room for
// five lines (50 + 5 * 15 = 125).
constexpr int kTextLeft = 75;
constexpr int kTextWidth = 246;
constexpr int kTextBottom = 128;
constexpr int kLineHeight = 15;

struct ButtonSet {
  const WCHAR* first;
  const WCHAR* second;  // null: one button
};
// Indexed by the caller's button set number, so the order must stay. LayoutButtons lets Game use
// only the first five.
constexpr ButtonSet kButtonSets[] = {
    {u"确定", nullptr}, {u"确定", u"取消"}, {u"是", u"否"}, {u"接受", u"拒绝"}, {u"充值", nullptr}, {u"充会员", nullptr},
};

// Game's query picture differs in the case of its name. Unknown kinds, negative ones included, get
// the exclamation mark.
const WCHAR* IconImage(int kind, bool game) {
  switch (kind) {
    case 0: return u"Error.icon";
    case 1: return u"Warning.icon";
    case 2: return game ? u"Query.Icon" : u"Query.icon";
    case 3: return u"Success.icon";
    default: return u"Exclamation.icon";
  }
}

// Without its skin the box cannot be drawn; the user still has to be told, so the system's plain
// message box shows the same text.
int ShowPlainBox(const CString& text, CWnd* owner, int buttonSet, const CString& caption) {
  // The system box has no labels of its own choosing, so accept/refuse appears as OK/Cancel and
  // custom button texts are dropped. Closing it counts as 2, not 8.
  const UINT buttons = buttonSet == 2 ? MB_YESNO : buttonSet == 1 || buttonSet == 3 ? MB_OKCANCEL : MB_OK;
  const int answer = MessageBoxW(owner ? owner->m_hWnd : nullptr, text, caption, buttons);
  return answer == IDOK || answer == IDYES ? 1 : 2;
}

}  // namespace

CSysMsgWnd::CSysMsgWnd(CWnd* owner, int buttonSet, int iconKind, const CString& firstButtonText,
                       const CString& secondButtonText)
    : CPembaBaseWnd(u"Skyloom_SystemNotify", owner, kBaseWndClose),
      m_nButtonSet(buttonSet),
      m_nIconKind(iconKind),
      m_strFirstText(firstButtonText),
      m_strSecondText(secondButtonText) {}

// The closing newline is added so that each Find in the loop succeeds. "A\nB" becomes "A\nB\n" and
// gives the lines "A" and "B"; empty text gives one empty line.
void CSysMsgWnd::SetText(const CString& given) {
  CString text = given;
  if (text.IsEmpty() || text.Right(1) != u"\n") text += u'\n';
  m_vecLines.clear();
  for (int start = 0; start < text.GetLength();) {
    const int end = text.Find(u'\n', start);
    m_vecLines.push_back(text.Mid(start, end - start));
    start = end + 1;
  }
  int top = 50;
  // A single line may wrap when drawn, so its width decides how high it starts. 200 pixels make
  // 200 / 246 + 1 = 1 row and top 65, 300 make 2 rows and top 59, 500 make 3 rows and top 50. The
  // desktop's DC does the measuring because the box has no window yet.
  if (m_vecLines.size() == 1) {
    HWND desktop = GetDesktopWindow();
    HDC dc = GetDC(desktop);
    HGDIOBJ old = GetSkinContext().appFont ? SelectObject(dc, GetSkinContext().appFont) : nullptr;
    SIZE extent{};
    GetTextExtentPoint32W(dc, text, text.GetLength(), &extent);
    // The shared font must be out of the DC before the DC is released.
    if (old) SelectObject(dc, old);
    ReleaseDC(desktop, dc);
    const int rows = extent.cx / kTextWidth + 1;
    top = rows == 1 ? 65 : rows == 2 ? 59 : 50;
  } else if (m_vecLines.size() == 2) {
    top = 59;
  }
  m_rcText = RECT{kTextLeft, top, kTextLeft + kTextWidth, kTextBottom};
}

int CSysMsgWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CPembaBaseWnd::OnCreate(cs) == -1) return -1;
  // Redrawing is off while the controls are looked up. A control of another type comes out of the
  // cast as null, just like a missing one.
  m_pSkin->EnableReDraw2(0);
  if (m_pFgForm) {
    m_pBtnFirst = dynamic_cast<CSKLButtonCom*>(m_pFgForm->GetObjectByCaption(SKL_TYPE_BUTTON, u"Button_Save", 0));
    m_pBtnSecond = dynamic_cast<CSKLButtonCom*>(m_pFgForm->GetObjectByCaption(SKL_TYPE_BUTTON, u"Button_Cancel", 0));
    m_pIcon = dynamic_cast<CSKLButtonCom*>(
        m_pFgForm->GetObjectByCaption(SKL_TYPE_BUTTON, m_bGameRules ? u"Btn_Icon" : u"Button_Icon", 0));
    m_pTextCtrl = m_pFgForm->GetObjectByCaption(SKL_TYPE_FREEDRAW, u"SKLFreeDrawCtrl_SystemNotify", 0);
  }
  m_pSkin->EnableReDraw2(1);
  LayoutButtons();
  SetForegroundWindow();
  return 1;
}

// Without both buttons only the centring happens. A set number out of range leaves the buttons as
// the form defines them but still sets the icon.
void CSysMsgWnd::LayoutButtons() {
  if (m_pBtnFirst && m_pBtnSecond) {
    const int sets = m_bGameRules ? 5 : 6;
    if (m_nButtonSet >= 0 && m_nButtonSet < sets) {
      const ButtonSet& set = kButtonSets[m_nButtonSet];
      const CString first = m_strFirstText.IsEmpty() ? CString(set.first) : m_strFirstText;
      if (!set.second) {
        // A lone button takes the second one's place, and the second is hidden.
        m_pBtnFirst->SetRect(m_pBtnSecond->GetRect(nullptr), nullptr, TRUE);
        m_pBtnFirst->SetText2(first);
        m_pBtnFirst->SetVisible2(1, 0, 0);
        m_pBtnSecond->SetVisible2(0, 0, 0);
      } else {
        const CString second = m_strSecondText.IsEmpty() ? CString(set.second) : m_strSecondText;
        m_pBtnFirst->SetText2(first);
        m_pBtnSecond->SetText2(second);
        if (m_bGameRules) {
          // Game places the pair itself: the second 20 pixels from the right edge, the first 10
          // pixels left of it, both 5 pixels above the bottom.
          RECT client{};
          GetClientRect(&client);
          RECT a = m_pBtnFirst->GetRect(nullptr), b = m_pBtnSecond->GetRect(nullptr);
          const int aw = a.right - a.left, ah = a.bottom - a.top, bw = b.right - b.left, bh = b.bottom - b.top;
          // The second button is placed first because the first is measured from its left edge. In
          // a 360 by 180 client area with 70 by 24 buttons, the second spans 270 to 340, the first
          // 190 to 260, and both 151 to 175 downwards.
          b = RECT{client.right - 20 - bw, client.bottom - 5 - bh, client.right - 20, client.bottom - 5};
          a = RECT{b.left - 10 - aw, client.bottom - 5 - ah, b.left - 10, client.bottom - 5};
          m_pBtnSecond->SetRect(b, nullptr, TRUE);
          m_pBtnFirst->SetRect(a, nullptr, TRUE);
        }
        m_pBtnFirst->SetVisible2(1, 0, 0);
        m_pBtnSecond->SetVisible2(1, 0, 0);
      }
    }
    if (m_pIcon && GetSkinContext().skin)
      if (auto* image = dynamic_cast<CSKLImageCom*>(
              GetSkinContext().skin->GetResObject(SKL_RES_IMAGE, IconImage(m_nIconKind, m_bGameRules))))
        m_pIcon->SetGraphicsImage(SKL_STATE_ICON, image);
    if (m_bGameRules) SetWindowText(m_strCaption);
  }
  CenterWindow();
}

LRESULT CSysMsgWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SKL_CLICK: return OnSklClick(wParam, lParam);
    case WM_SKL_FREEDRAW: return OnFreeDraw(wParam, lParam);
    case WM_BASEWND_ENTER:
      if (!m_bGameRules) return OnEnterKey(wParam, lParam);
      break;
    case WM_WNDBASE_ENTER:
      if (m_bGameRules) return OnEnterKey(wParam, lParam);
      break;
    default: break;
  }
  return CPembaBaseWnd::WindowProc(msg, wParam, lParam);
}

// The base class posts this same message for Esc and WM_CLOSE with the close button as control, so
// those also return 8. The null check comes first because a button that was not found is null too
// and would match.
LRESULT CSysMsgWnd::OnSklClick(WPARAM wParam, LPARAM) {
  auto* control = reinterpret_cast<CSkinObjResBaseCom*>(wParam);
  if (!control) return 0;
  if (control == m_pBtnFirst) EndModal(1);
  else if (control == m_pBtnSecond) EndModal(2);
  else if (control == m_pBtnClose) EndModal(8);
  return 0;
}

// The message carries a pointer to the drawing data. Free-draw controls other than the text one
// are answered with 1 and not drawn here.
LRESULT CSysMsgWnd::OnFreeDraw(WPARAM wParam, LPARAM) {
  auto* info = reinterpret_cast<SKLFreeDrawInfo*>(wParam);
  if (!info || !info->control) return 0;
  if (info->control != m_pTextCtrl) return 1;
  if (!info->hdc || !info->target) return 0;
  HGDIOBJ old = GetSkinContext().appFont ? SelectObject(info->hdc, GetSkinContext().appFont) : nullptr;
  SetBkMode(info->hdc, TRANSPARENT);
  // The rectangle is the text control's; the target gives where the control lies in the DC.
  const int dx = info->target->left, dy = info->target->top;
  if (m_vecLines.size() == 1) {
    RECT r{m_rcText.left + dx, m_rcText.top + dy, m_rcText.right + dx, m_rcText.bottom + dy};
    // The text wraps here, and DT_VCENTER works only on single-line drawing, so the height comes
    // from the top SetText chose. DT_NOPREFIX keeps an ampersand visible.
    DrawTextW(info->hdc, m_vecLines[0], m_vecLines[0].GetLength(), &r,
              DT_WORDBREAK | DT_VCENTER | DT_NOPREFIX | DT_WORD_ELLIPSIS);
  } else {
    for (size_t i = 0; i < m_vecLines.size(); ++i) {
      // Several lines are not wrapped: each has its own 15-pixel row and is cut with an ellipsis
      // if too wide. Two lines start at 59 and 74.
      const int top = m_rcText.top + kLineHeight * static_cast<int>(i);
      RECT r{m_rcText.left + dx, top + dy, m_rcText.right + dx, top + kLineHeight + dy};
      DrawTextW(info->hdc, m_vecLines[i], m_vecLines[i].GetLength(), &r,
                DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_WORD_ELLIPSIS);
    }
  }
  if (old) SelectObject(info->hdc, old);
  return 0;
}

// Enter stands for the first button only while that button could be clicked.
LRESULT CSysMsgWnd::OnEnterKey(WPARAM, LPARAM) {
  if (m_pBtnFirst && m_pBtnFirst->IsEnabled() && m_pBtnFirst->IsVisible()) EndModal(1);
  return 0;
}

int ShowSysMsgBox(const CString& text, CWnd* owner, int buttonSet, int iconKind, const CString& caption, bool topMost,
                  const CString& firstButtonText, const CString& secondButtonText) {
  const bool game = IsGameProgram();
  // Outside Game a box needs a live owner window; without one the answer is 2, as if cancelled,
  // and nothing is shown.
  if (!game && (!owner || !owner->m_hWnd)) return 2;
  if (!platform::display::UserCanSeeWindows()) {
    // Started without a screen: nobody can answer, so the box's first button is the answer.
    CommonLog("[ShowSysMsgBox] %s: %s\n", platform::WideToAnsi(caption.str()).c_str(),
              platform::WideToAnsi(text.str()).c_str());
    return 1;
  }
  if (!GetSkinContext().skin) return ShowPlainBox(text, owner, buttonSet, caption);
  CSysMsgWnd box(owner, buttonSet, iconKind, firstButtonText, secondButtonText);
  if (game && !caption.IsEmpty()) box.m_strCaption = caption;
  box.SetText(text);
  // A mouse capture still held by another window of this thread would keep clicks from the box.
  ReleaseCapture();
  // The box is registered under its owner, so destroying the owner meanwhile ends it with 2.
  const int result = box.DoModal(caption, owner, topMost ? TRUE : FALSE);
  // A box that cannot be made (early in start-up the window class does not exist yet) must still
  // reach the user.
  return result == -1 ? ShowPlainBox(text, owner, buttonSet, caption) : result;
}
