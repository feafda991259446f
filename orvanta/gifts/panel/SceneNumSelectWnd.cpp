/*
 * Offers preset gift quantities in a small pop-up list. CreateAndShowUI makes the window once and
 * keeps it, and FillAndShow rebuilds the rows and places the window at each showing. They share
 * the list control that OnCreate looks up by caption: without it nothing is filled, shown or
 * chosen. A click on the list arrives as WM_SKL_CLICK, and OnSelect then passes the row's number
 * to the live gift panel.
 */
#include "orvanta/gifts/panel/SceneNumSelectWnd.h"

#include "orvanta/app/core/RoomServices.h"
#include "orvanta/gifts/panel/PresentPanelObj.h"
#include "platform/win/messages.h"
#include "platform/win/window.h"

namespace {

constexpr int kNumSelectFlags = 16;

struct PresetRow {
  const char16_t* text;
  int number;
};
constexpr PresetRow kRows[] = {
    {u"3344（生生世世）", 3344}, {u"1314（一生一世）", 1314}, {u"520（我爱你）", 520},
    {u"188（要抱抱）", 188},     {u"66（一切顺利）", 66},     {u"30（想你）", 30},
    {u"10（十全十美）", 10},
};

}  // namespace

CSceneNumSelectWnd::CSceneNumSelectWnd()
    : CPembaBaseWnd(u"Skyloom_SceneNumSelect", nullptr, kNumSelectFlags) {}

void CSceneNumSelectWnd::CreateAndShowUI(CWnd* owner, const RECT& screen) {
  m_pOwner = owner;
  if (!GetSafeHwnd() && owner) {
    if (Create(u"", owner->GetSafeHwnd())) ModifyStyleEx(0, WS_EX_TOOLWINDOW);
  }
  if (!GetSafeHwnd()) return;
  FillAndShow(screen);
}

void CSceneNumSelectWnd::FillAndShow(const RECT& screen) {
  if (!m_pList) return;
  m_pList->DeleteAllItems();
  m_pList->DeleteAllColumns();
  m_pList->InsertColumn(0, u"数量", 100, 2);
  int row = 0;
  for (const PresetRow& preset : kRows) {
    const int at = m_pList->InsertItem(row++, preset.text);
    // The number travels as item data, so OnSelect never has to parse the label: row 2 reads
    // "520（我爱你）" and yields 520.
    m_pList->SetItemData(at, static_cast<DWORD_PTR>(preset.number));
  }
  SetWindowPos(nullptr, screen.left, screen.top, screen.right - screen.left, screen.bottom - screen.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(SW_SHOWNORMAL);
}

void CSceneNumSelectWnd::OnSelect() {
  const int row = m_pList ? m_pList->GetSelectedItem() : -1;
  if (row < 0) return;
  const int number = static_cast<int>(m_pList->GetItemData(row));
  ShowWindow(SW_HIDE);
  // The pop-up outlives a single showing, so the room and its panel are looked up at the moment of
  // the choice instead of being held.
  if (LiveRoomWindow())
    if (CPresentPanelObj* panel = GetLivePresentPanel()) panel->SetQuantity(number);
}

int CSceneNumSelectWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CPembaBaseWnd::OnCreate(cs) == -1) return -1;
  if (m_pFgForm)
    m_pList = dynamic_cast<CSKLVQListCtrlCom*>(
        m_pFgForm->GetObjectByCaption(SKL_TYPE_LISTCTRL, u"VQListCtrl_Friend", 0));
  return 0;
}

BOOL CSceneNumSelectWnd::PreTranslateMessage(MSG* msg) {
  if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE && msg->hwnd == m_hWnd)
    ShowWindow(SW_HIDE);
  return CPembaBaseWnd::PreTranslateMessage(msg);
}

LRESULT CSceneNumSelectWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_ACTIVATE:
      // The low word of wParam holds the activation state; the high word is the minimized flag and
      // must be masked off before comparing.
      if ((wParam & 0xFFFF) == WA_INACTIVE && IsWindowVisible()) ShowWindow(SW_HIDE);
      break;
    case WM_SKL_CLICK: {
      auto* control = reinterpret_cast<CSkinObjResBaseCom*>(wParam);
      if (!control) return 1;
      if (m_pList && control == m_pList) OnSelect();
      return 0;
    }
    default: break;
  }
  return CPembaBaseWnd::WindowProc(msg, wParam, lParam);
}
