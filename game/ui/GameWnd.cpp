/*
 * Runs the life of the race window and routes its events. CreateGameWnd makes the one instance
 * held in g_pGameWnd and greets the host, OnCreate binds the skin controls, connects m_race to the
 * host link and requests the first data, and WM_DESTROY undoes those connections. In between,
 * WindowProc turns skin notifications into calls on m_race, which answers through the IRaceView
 * methods: timers, redraws, cursor, message boxes and rank lists. Controls are recognised by
 * comparing pointers with those BindControls found, so an unbound control simply matches nothing.
 * Deletion waits until the outermost message handler has returned, because a handler may destroy
 * the window it runs in.
 */
#include "game/ui/GameWnd.h"

#include "common/DrawHelpers.h"
#include "common/SkinContext.h"
#include "common/SysMsgBox.h"
#include "game/app/CopyDataFilter.h"
#include "game/app/GameContext.h"
#include "game/app/HostLink.h"
#include "game/app/HostPackets.h"
#include "game/race/CarGameGuaJiManager.h"
#include "game/ui/CarGameGuaJiResultWnd.h"
#include "game/ui/CarGameGuaJiSettingWnd.h"
#include "game/ui/CarGameRuleWnd.h"
#include "game/ui/SkinButtonFaces.h"
#include "platform/gfx/gdi.h"
#include "platform/gfx/icons.h"
#include "platform/skin/skl_controls.h"
#include "platform/skin/skl_res.h"
#include "platform/vqsystem/vqSystem.h"
#include "platform/win/win32.h"

namespace {

// Set by CreateGameWnd and cleared by PostNcDestroy or the destructor, whichever comes first. Code
// that pumps messages or sends to the host should read it again afterwards instead of keeping a
// copy.
CGameWnd* g_pGameWnd = nullptr;
// Describes the latest CreateGameWnd call alone, which resets it on entry.
bool g_bCreationFailed = false;

constexpr WCHAR kBoxCaption[] = u"Pemba提示";
// Index i in this table, kChipCursors, kChipCaptions and m_pChipButtons means the same chip: index
// 2 is stake 500, cursor 216 and Button_3. Reorder them together.
constexpr uint32_t kChipStakes[5] = {10, 100, 500, 1000, 5000};
constexpr UINT kChipCursors[5] = {214, 215, 216, 217, 218};
constexpr const WCHAR* kChipCaptions[5] = {u"Button_1", u"Button_2", u"Button_3", u"Button_4", u"Button_5"};

// Rank kind of each of the six list views, in the window's order.
constexpr int kListKinds[6] = {3, 2, 1, 6, 5, 4};

// Right and bottom edges are outside, so with left 0 and right 100 x = 99 is in and x = 100 is
// out.
bool Contains(const RECT& r, POINT pt) {
  return pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom;
}

// The two states in which the chip cursor is applied and a chip can be picked.
bool InBettingState(int state) {
  return state == GAMEWND_STATE_CHOOSING || state == GAMEWND_STATE_BET_PLACED;
}

}  // namespace

CGameWnd* GetGameWnd() {
  return g_pGameWnd;
}
bool GameWndCreationFailed() {
  return g_bCreationFailed;
}

SIZE GetBitmapSize(HBITMAP bitmap) {
  BITMAP info{};
  if (!bitmap || GetObjectW(bitmap, sizeof info, &info) == 0) return SIZE{0, 0};
  return SIZE{info.bmWidth, info.bmHeight};
}

CGameWnd* CreateGameWnd() {
  const GameContext& context = GetGameContext();
  g_bCreationFailed = false;
  if (!g_pGameWnd) {
    // As Win32 refuses a parent that is no window, so does the race window.
    if (context.ownerWindow && !IsWindow(context.ownerWindow)) {
      Release_WriteLogF("父窗口%u不存在，赛车窗口无法创建\n", HandleToU32(context.ownerWindow));
      g_bCreationFailed = true;
      return nullptr;
    }
    // Nobody who receives this pointer owns it. A caller's delete would free the object a second
    // time.
    g_pGameWnd = new CGameWnd;  // deletes itself when its window is gone
    if (!g_pGameWnd->Create(u"Pemba赛车", context.ownerWindow, FALSE)) {
      // If the failed Create already got as far as PostNcDestroy, g_pGameWnd is null by now and
      // this delete does nothing.
      delete g_pGameWnd;
      g_pGameWnd = nullptr;
      g_bCreationFailed = true;
      return nullptr;
    }
    g_pGameWnd->ShowWindow(SW_SHOWNORMAL);
  } else if (g_pGameWnd->m_hWnd) {
    g_pGameWnd->ShowWindow(SW_SHOWNORMAL);
  } else {
    // The object outlived its window, so it is dropped and this call returns null. No new window
    // is made until the next call, and g_bCreationFailed stays false.
    delete g_pGameWnd;
    g_pGameWnd = nullptr;
  }
  if (g_pGameWnd && g_pGameWnd->m_hWnd) {
    if (context.hostWindow && IsWindow(context.hostWindow)) {
      // The host gets the window's handle twice, as the sender and as the value. ExitGame sends
      // the same greeting with 0 as the value.
      SendHostHello(context.hostWindow, g_pGameWnd->m_hWnd, HandleToU32(g_pGameWnd->m_hWnd));
    } else {
      // Without a live host window the game ends at once. ExitGame destroys the window and also
      // posts the quit message for this thread's loop.
      g_pGameWnd->ExitGame();
    }
  }
  return g_pGameWnd;  // looked up again: the hello or ExitGame may have ended the window
}

// m_race receives this object as its view before m_bitmaps, declared after it, is constructed. The
// model's constructor may therefore store the view but must not call it, for instance through
// ImageSize.
CGameWnd::CGameWnd()
    : CPembaWndBase(u"Skyloom_CarGame", kBaseWndClose | kBaseWndMin), m_race(*this, GetHostLink()) {}

// Repeats the WM_DESTROY clean-up for an object whose window was never created. Running both is
// harmless: FreeBitmaps leaves an empty map and the other steps only set null.
CGameWnd::~CGameWnd() {
  FreeBitmaps();
  if (GetHostLink()) GetHostLink()->SetRaceTarget(nullptr);
  if (CCarGameGuaJiManager* manager = GetGuaJiManager()) manager->SetRunningObserver(nullptr);
  if (g_pGameWnd == this) g_pGameWnd = nullptr;
}

// Counts nested handlers. A click handler that opens a modal loop re-enters here at depth 2, and
// if the window dies inside that loop, PostNcDestroy only marks the object. The delete happens
// when the count falls back to 0, so the click handler can still use its members after the loop
// ends.
LRESULT CGameWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  ++m_nHandlerDepth;
  LRESULT result = 0;
  switch (msg) {
    case WM_SKL_BUTTONDOWN: result = OnSklButtonDown(wParam, lParam); break;
    case WM_SKL_CLICK: result = OnSklClick(wParam, lParam); break;
    case WM_SKL_RCLICK: result = OnSklNotify3031(wParam, lParam); break;
    case WM_SKL_FREEDRAW: result = OnSklFreeDraw(wParam, lParam); break;
    case WM_SKL_MOUSEENTER: result = OnSklMouseEnter(wParam, lParam); break;
    case WM_SKL_MOUSELEAVE: result = OnSklMouseLeave(wParam, lParam); break;
    case WM_SKL_MOUSEHOVER: result = OnSklMouseHover(wParam, lParam); break;
    case WM_SKL_TABITEMCLICK: result = OnSklTabItem(wParam, lParam); break;
    case WM_BETRESULT: result = OnBetResultMessage(wParam, lParam); break;
    case WM_DESTROY:
      // Pop-ups, bitmaps and callbacks go before the base class handles the message, while m_hWnd
      // and the controls are still there for them to use.
      EndPopups();
      FreeBitmaps();
      GetHostLink()->SetRaceTarget(nullptr);
      // The observer captured this object, so it has to be gone before the object is deleted.
      // Otherwise the next hang-up change would call into freed memory.
      if (CCarGameGuaJiManager* manager = GetGuaJiManager()) manager->SetRunningObserver(nullptr);
      result = CPembaWndBase::WindowProc(msg, wParam, lParam);
      break;
    default: result = CPembaWndBase::WindowProc(msg, wParam, lParam); break;
  }
  // No member may be touched after the delete. The result is a local variable, so returning it is
  // still fine.
  if (--m_nHandlerDepth == 0 && m_bDeletePending) delete this;
  return result;
}

// Clears the global pointer at once, even when the delete is postponed, so GetGameWnd and
// StillOpen report the window as gone while an outer handler is still unwinding.
void CGameWnd::PostNcDestroy() {
  if (g_pGameWnd == this) g_pGameWnd = nullptr;
  // Deleted by the outermost handler once it returns.
  if (m_nHandlerDepth > 0)
    m_bDeletePending = true;
  else
    delete this;
}

int CGameWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CPembaWndBase::OnCreate(cs) == -1) return -1;
  // Comes before the model is connected to the link, since a packet may lead to a redraw or a list
  // fill, and those need the controls.
  BindControls();
  // The link is used unchecked here, so it must exist before the window is created.
  GetHostLink()->SetRaceTarget(&m_race);
  if (CCarGameGuaJiManager* manager = GetGuaJiManager())
    manager->SetRunningObserver([this](bool running) {
      ShowHangUpState(running);
      m_race.OnHangUpStarted();
    });
  const int filter = AllowCopyDataMessage(m_hWnd);
  if (filter == 1)
    Release_WriteLogF("Register Safe Window Message By First Method\n");
  else if (filter == 2)
    Release_WriteLogF("Register Safe Window Message By Second Method\n");
  // The frame timer drives the model through OnTimer, starting before the requests below are sent.
  StartTimer(GAMEWND_TIMER_FRAME, kFrameMs);
  Redraw();
  // The watchdog starts only after the four opening requests have been handed to the link.
  if (CHostLink* link = GetHostLink()) {
    link->Send(hostpkt::MakeGameRequest(hostpkt::kRequestCarStats, 0));
    link->Send(hostpkt::MakeGameRequest(hostpkt::kRequestColdCar, hostpkt::kMarker));
    link->Send(hostpkt::MakeGameRequest(hostpkt::kRequestCountdown, 0));
    link->Send(hostpkt::MakeGameRequest(hostpkt::kRequestJoin, 0));
    link->StartWatchdog();
  }
  m_pWaitForm = m_pSkin ? m_pSkin->GetObjectByCaption(SKL_TYPE_FORM, u"UIForm_Wait", 0) : nullptr;
  return 0;
}

// Looks controls up from the outside in: a page is searched only within its tab, and a list only
// within its page. The helper returns null for a null parent, so one missing container leaves
// everything inside it null instead of crashing, and later code tests the pointers before use.
void CGameWnd::BindControls() {
  if (!m_pSkin) return;
  auto find = [](const CSkinObjResBaseCom* parent, int type, const WCHAR* caption) -> CSkinObjResBaseCom* {
    return parent ? parent->GetObjectByCaption(type, caption, 0) : nullptr;
  };
  CSkinObjResBaseCom* form = m_pSkin;
  m_pTopMost = static_cast<CSKLCheckBoxCom*>(find(form, SKL_TYPE_CHECKBOX, u"CheckBox_Bet"));
  if (m_pTopMost) {
    // The window starts as not topmost, so box and tooltip are set to match. ToggleTopMost keeps
    // them together afterwards.
    m_pTopMost->SetValue(0);
    m_pTopMost->SetTooltip(u"窗口置顶关");
  }
  m_pBtnRule = find(form, SKL_TYPE_BUTTON, u"Btn_Rule");
  for (int i = 0; i < 5; ++i) m_pChipButtons[i] = find(form, SKL_TYPE_BUTTON, kChipCaptions[i]);
  m_pBtnRepeat = find(form, SKL_TYPE_BUTTON, u"Button_Repeat");
  m_pBtnMore = find(form, SKL_TYPE_BUTTON, u"Button_More");
  m_pTicketPanel = find(form, SKL_TYPE_STATIC, u"Static_Raceticket");
  m_pCheckTicket = static_cast<CSKLCheckBoxCom*>(find(m_pTicketPanel, SKL_TYPE_CHECKBOX, u"CheckBox_Ticket"));
  m_pCheckBill = static_cast<CSKLCheckBoxCom*>(find(m_pTicketPanel, SKL_TYPE_CHECKBOX, u"CheckBox_Bill"));
  m_pMainTab = static_cast<CSKLTabCtrlCom*>(find(form, SKL_TYPE_TAB, u"TabCtrl_CarGame"));
  m_pRacePage = find(m_pMainTab, SKL_TYPE_FORM, u"CarGame");
  m_pRaceArea = find(m_pRacePage, SKL_TYPE_FREEDRAW, u"SKLFreeDrawCtrl_CarGame");
  m_pCarGodPage = find(m_pMainTab, SKL_TYPE_FORM, u"CarGod_List");
  m_pCarGodTab = static_cast<CSKLTabCtrlCom*>(find(m_pCarGodPage, SKL_TYPE_TAB, u"TabCtrl_CarGod"));
  m_pChampionPage = find(m_pMainTab, SKL_TYPE_FORM, u"Champion_List");
  m_pChampionTab = static_cast<CSKLTabCtrlCom*>(find(m_pChampionPage, SKL_TYPE_TAB, u"TabCtrl_Champion"));
  static constexpr const WCHAR* kCarGod[3] = {u"CarGod_Today", u"CarGod_Week", u"CarGod_Total"};
  static constexpr const WCHAR* kChampion[3] = {u"Champion_Today", u"Champion_Week", u"Champion_Total"};
  static constexpr const WCHAR* kLists[6] = {u"VQListCtrl_CarGod_Today",  u"VQListCtrl_CarGod_Week",
                                             u"VQListCtrl_CarGod_Total",  u"VQListCtrl_Champion_Today",
                                             u"VQListCtrl_Champion_Week", u"VQListCtrl_Champion_Total"};
  for (int i = 0; i < 3; ++i) {
    m_pCarGodPages[i] = find(m_pCarGodTab, SKL_TYPE_FORM, kCarGod[i]);
    m_pChampionPages[i] = find(m_pChampionTab, SKL_TYPE_FORM, kChampion[i]);
  }
  for (int i = 0; i < 6; ++i) {
    // Views 0 to 2 sit on the CarGod pages and 3 to 5 on the Champion pages. For i = 4 the page is
    // m_pChampionPages[1], the caption VQListCtrl_Champion_Week and the kind kListKinds[4], which
    // is 5.
    CSkinObjResBaseCom* page = i < 3 ? m_pCarGodPages[i] : m_pChampionPages[i - 3];
    if (page) m_listViews[i].Init(page, kLists[i]);
  }
  m_pBtnRecord = find(form, SKL_TYPE_BUTTON, u"Button_Record");
  m_pBtnHangUp = find(form, SKL_TYPE_BUTTON, u"Button_HangUp");
}

void CGameWnd::ShowExplainOnce() {
  CCarGameGuaJiManager* manager = GetGuaJiManager();
  if (!manager || !m_pSkin) return;
  m_pExplainLabel = m_pSkin->GetObjectByCaption(SKL_TYPE_STATIC, u"Static18", 0);
  if (m_pExplainLabel && !manager->IsExplainPending()) {
    m_pExplainLabel->SetVisible2(FALSE, TRUE, 0);
    manager->SaveExplainShown();
  }
}

// Start-up read user 0's settings; the user's own may say the explanation was dismissed.
void CGameWnd::OnUserSettingsLoaded() {
  CCarGameGuaJiManager* manager = GetGuaJiManager();
  if (manager && m_pExplainLabel && m_pExplainLabel->IsVisible() && !manager->IsExplainPending())
    m_pExplainLabel->SetVisible2(FALSE, TRUE, 0);
}

// Tells the host twice, by a state request of 0 and by a greeting with value 0, and only then
// destroys the window, because the greeting carries the window's handle.
void CGameWnd::ExitGame() {
  const HWND self = m_hWnd;
  if (CHostLink* link = GetHostLink()) link->Send(hostpkt::MakeStateRequest(0));
  const HWND host = GetGameContext().hostWindow;
  if (host && IsWindow(host)) SendHostHello(host, self, 0);
  Release_WriteLogF("退出赛车游戏\n");
  // Called from outside a handler, this deletes the object before it returns, so only the global
  // PostQuitMessage may follow. Within a handler the object lasts until that handler ends.
  if (m_hWnd) DestroyWindow();
  PostQuitMessage(0);
}

void CGameWnd::OnTimer(UINT_PTR id) {
  m_race.OnTimer(static_cast<UINT>(id));
}

// Hands the packet to the link with the sender's handle, null if there is no sender, and answers
// TRUE whatever the link makes of it.
BOOL CGameWnd::OnCopyData(CWnd* sender, COPYDATASTRUCT* data) {
  if (CHostLink* link = GetHostLink()) link->OnCopyData(sender ? sender->m_hWnd : nullptr, data);
  return TRUE;
}

// A click on the minimised window restores it and is swallowed, so that it cannot also act on a
// control.
BOOL CGameWnd::PreTranslateMessage(MSG* msg) {
  if ((msg->message == WM_LBUTTONDOWN || msg->message == WM_RBUTTONDOWN) && IsIconic()) {
    ShowWindow(SW_SHOWNORMAL);
    return TRUE;
  }
  return CPembaWndBase::PreTranslateMessage(msg);
}

// ---- Notifications ----

LRESULT CGameWnd::OnSklClick(WPARAM wParam, LPARAM lParam) {
  auto* control = reinterpret_cast<CSkinObjResBaseCom*>(wParam);
  if (!control) return 0;
  if (control == m_pRaceArea && InBettingState(m_race.WindowState()) && m_hChipCursor)
    SetCursor(m_hChipCursor);
  if (m_pExplainLabel && m_pExplainLabel->IsVisible()) {
    m_pExplainLabel->SetVisible2(FALSE, TRUE, 0);
    // Saved on dismissal so that the settings remember the label was shown.
    if (CCarGameGuaJiManager* manager = GetGuaJiManager()) manager->SaveExplainShown();
  }
  if (IsTicketPanelVisible() && m_pBtnMore) {
    POINT pt;
    GetCursorPos(&pt);
    ScreenToClient(&pt);
    const RECT panel = m_pTicketPanel->GetRect();
    const RECT more = m_pBtnMore->GetRect();
    // The More button is exempt because its own branch below toggles the panel. If the panel were
    // closed here first, the toggle would find it hidden and open it again, and More could never
    // close it.
    if (!Contains(panel, pt) && !Contains(more, pt)) ShowTicketPanel(false);
  }
  if (control == m_pBtnClose) {
    // Destroys the window while this handler is still on the stack. The raised m_nHandlerDepth
    // keeps the object alive until WindowProc returns.
    ExitGame();
  } else if (control == m_pBtnMin) {
    ShowWindow(SW_MINIMIZE);
  } else if (control == m_pTopMost) {
    // Only notifications with lParam 0 or 1 toggle. Others from the same box are ignored.
    if (lParam == 0 || lParam == 1) ToggleTopMost();
  } else if (control == m_pRaceArea) {
    m_race.BetWithChip();
  } else if (control == m_pBtnHangUp) {
    ShowHangUpSettings();
  } else if (control == m_pBtnRecord) {
    ShowHangUpResults();
  } else if (control == m_pBtnRepeat) {
    m_race.RepeatLastBet();
  } else if (control == m_pBtnMore) {
    ToggleTicketPanel();
  } else if (control == m_pCheckTicket) {
    OnTicketCheck();
  } else if (control == m_pCheckBill) {
    OnBillCheck();
  } else {
    for (int i = 0; i < 5; ++i)
      if (control == m_pChipButtons[i]) SelectChip(kChipStakes[i], kChipCursors[i]);
  }
  return 0;
}

LRESULT CGameWnd::OnSklButtonDown(WPARAM wParam, LPARAM) {
  auto* control = reinterpret_cast<CSkinObjResBaseCom*>(wParam);
  if (!control) return 0;
  if (control == m_pRaceArea && InBettingState(m_race.WindowState()) && m_hChipCursor)
    SetCursor(m_hChipCursor);
  return 0;
}

// A right click on any control puts the selected chip back. Without a chip nothing happens.
LRESULT CGameWnd::OnSklNotify3031(WPARAM wParam, LPARAM) {
  if (wParam && m_race.ChipSelected()) m_race.ClearChip();
  return 0;
}

// Returns 0 only when it painted. Incomplete draw data, or a control other than the race area,
// gives 1.
LRESULT CGameWnd::OnSklFreeDraw(WPARAM wParam, LPARAM) {
  auto* info = reinterpret_cast<SKLFreeDrawInfo*>(wParam);
  if (!info || !info->control || !info->hdc || !info->target) return 1;
  if (info->control != m_pRaceArea) return 1;
  PaintRaceArea(info->hdc, *info->target);
  return 0;
}

LRESULT CGameWnd::OnSklMouseEnter(WPARAM wParam, LPARAM) {
  auto* control = reinterpret_cast<CSkinObjResBaseCom*>(wParam);
  if (!control) return 1;
  if (control == m_pBtnRule) ShowRulePopup();
  return 0;
}

LRESULT CGameWnd::OnSklMouseLeave(WPARAM wParam, LPARAM) {
  auto* control = reinterpret_cast<CSkinObjResBaseCom*>(wParam);
  if (!control) return 1;
  if (control == m_pRaceArea)
    m_race.ClearHover();
  else if (control == m_pBtnRule)
    HideRulePopup();
  return 0;
}

// While betting is possible the cursor position is turned into a car and offered to the model. If
// the model accepts it, the hover stays and the method ends there. Every other case over the race
// area falls through and clears the hover.
LRESULT CGameWnd::OnSklMouseHover(WPARAM wParam, LPARAM) {
  auto* control = reinterpret_cast<CSkinObjResBaseCom*>(wParam);
  if (!control) return 1;
  if (control != m_pRaceArea) return 0;
  if (InBettingState(m_race.WindowState())) {
    if (m_hChipCursor) SetCursor(m_hChipCursor);
    POINT pt;
    GetCursorPos(&pt);
    ScreenToClient(&pt);
    if (m_race.OnHoverCar(CRaceModel::CarAtPoint(m_pRaceArea->GetRect(), pt))) return 0;
  }
  // A selected chip keeps its cursor even between cars. Without one the stored cursor is dropped,
  // so later handlers leave the system's cursor alone.
  if (!m_race.ChipSelected()) m_hChipCursor = nullptr;
  m_race.ClearHover();
  return 0;
}

// lParam carries the tab control and wParam the id of the clicked page. Opening a main page resets
// its inner tab to the first entry and requests that list. Clicking an inner page requests its own
// list: item 202 gives kCarGodKinds[1], which is kind 2, and FillRankList later puts the answer in
// m_listViews[1].
LRESULT CGameWnd::OnSklTabItem(WPARAM wParam, LPARAM lParam) {
  auto* tab = reinterpret_cast<CSkinObjResBaseCom*>(lParam);
  if (!tab) return 0;
  const int item = static_cast<int>(wParam);
  auto requestSelected = [this](CSKLTabCtrlCom* pageTab, const int kinds[3]) {
    if (!pageTab) return;
    pageTab->SetCurSel(0);
    const int selected = pageTab->GetCurSel();
    if (selected >= 0 && selected < 3) m_race.RequestRankListOnce(kinds[selected]);
  };
  // These orders must agree with kListKinds, first three and last three, or an answer would fill a
  // different page than the one opened.
  static constexpr int kCarGodKinds[3] = {3, 2, 1};
  static constexpr int kChampionKinds[3] = {6, 5, 4};
  if (tab == m_pMainTab) {
    if (item == 102)
      requestSelected(m_pCarGodTab, kCarGodKinds);
    else if (item == 103)
      requestSelected(m_pChampionTab, kChampionKinds);
  } else if (tab == m_pCarGodTab) {
    if (item >= 201 && item <= 203) m_race.RequestRankListOnce(kCarGodKinds[item - 201]);
  } else if (tab == m_pChampionTab) {
    if (item >= 301 && item <= 303) m_race.RequestRankListOnce(kChampionKinds[item - 301]);
  }
  return 0;
}

// Receives what PostBetResult posted, so the model handles the result from the message loop, after
// the code that reported it has returned.
LRESULT CGameWnd::OnBetResultMessage(WPARAM wParam, LPARAM lParam) {
  m_race.OnBetResult(wParam, lParam);
  return 0;
}

// ---- Window-level actions ----

void CGameWnd::ToggleTopMost() {
  if (!m_pTopMost) return;
  // Decides by the window's real style, not by the checkbox, so the two cannot drift apart.
  if (GetExStyle() & WS_EX_TOPMOST) {
    m_pTopMost->SetValue(0);
    m_pTopMost->SetTooltip(u"窗口置顶关");
    ::SetWindowPos(m_hWnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
  } else {
    m_pTopMost->SetValue(1);
    m_pTopMost->SetTooltip(u"窗口置顶开");
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
  }
}

// Cursor and stake change together: outside the betting states, or without the image pack, neither
// does.
void CGameWnd::SelectChip(uint32_t stake, UINT cursorId) {
  if (!InBettingState(m_race.WindowState())) return;
  const HMODULE pack = GetGameContext().imagePack;
  if (!pack) return;
  m_hChipCursor = LoadCursorW(pack, MAKEINTRESOURCEW(cursorId));
  m_race.SetChip(stake);
}

void CGameWnd::ToggleTicketPanel() {
  m_hChipCursor = LoadCursorW(nullptr, IDC_ARROW);
  ShowTicketPanel(!IsTicketPanelVisible());
}

void CGameWnd::ShowTicketPanel(bool show) {
  if (!m_pTicketPanel) return;
  CCarGameGuaJiManager* manager = GetGuaJiManager();
  // Loads the boxes from the manager each time the panel opens, so they show the stored choices.
  // Hiding leaves them untouched.
  if (show && m_pCheckTicket && m_pCheckBill && manager) {
    m_pCheckTicket->SetValue(manager->GetUseTicket() ? 1 : 0);
    m_pCheckBill->SetValue(manager->GetUseBill() ? 1 : 0);
  }
  m_pTicketPanel->SetVisible2(show ? TRUE : FALSE, TRUE, 0);
}

bool CGameWnd::IsTicketPanelVisible() const {
  return m_pTicketPanel && m_pTicketPanel->IsVisible();
}

// Copies the box's present value to the manager, where 1 means on and any other value off.
void CGameWnd::OnTicketCheck() {
  CCarGameGuaJiManager* manager = GetGuaJiManager();
  if (m_pCheckTicket && manager) manager->SetUseTicket(m_pCheckTicket->GetValue() == 1);
}

void CGameWnd::OnBillCheck() {
  CCarGameGuaJiManager* manager = GetGuaJiManager();
  if (m_pCheckBill && manager) manager->SetUseBill(m_pCheckBill->GetValue() == 1);
}

// ---- Bitmaps ----

HBITMAP CGameWnd::GetPngBitmap(int id) {
  if (auto it = m_bitmaps.find(id); it != m_bitmaps.end()) return it->second;
  const HMODULE pack = GetGameContext().imagePack;
  if (!pack) return nullptr;
  HBITMAP bitmap = nullptr;
  LoadPngFormResource(pack, static_cast<WORD>(id), &bitmap);
  if (bitmap) m_bitmaps[id] = bitmap;
  return bitmap;
}

void CGameWnd::FreeBitmaps() {
  for (auto& [id, bitmap] : m_bitmaps) DeleteObject(bitmap);
  // Clearing matters as much as deleting: a stale entry would be handed out again by GetPngBitmap
  // and deleted again by the destructor.
  m_bitmaps.clear();
}

// ---- IRaceView ----

void CGameWnd::StartTimer(UINT id, UINT ms) {
  if (!m_hWnd) return;
  // Stopping the timer first makes a repeated start begin a full new interval.
  KillTimer(id);
  SetTimer(id, ms, nullptr);
}

void CGameWnd::StopTimer(UINT id) {
  if (m_hWnd) KillTimer(id);
}

// On false the caller's rectangle is left as it was.
bool CGameWnd::GetRaceArea(RECT* area) {
  if (!m_pRaceArea) return false;
  *area = m_pRaceArea->GetRect();
  return true;
}

void CGameWnd::Redraw() {
  if (m_pRaceArea) static_cast<CSKLControlBaseCom*>(m_pRaceArea)->DirectRedraw2();
}

void CGameWnd::ShowWaitOverlay(bool show) {
  // Acts only on a real change, so the model may repeat the same request without causing a redraw.
  if (m_pWaitForm && (m_pWaitForm->IsVisible() != 0) != show)
    m_pWaitForm->SetVisible2(show ? TRUE : FALSE, TRUE, 0);
}

// A picture that cannot be loaded has size (0, 0).
SIZE CGameWnd::ImageSize(int pngId) {
  return GetBitmapSize(GetPngBitmap(pngId));
}

// Shows the arrow immediately instead of waiting for the next mouse event. ForgetChipCursor only
// drops the handle and leaves the visible cursor as it is.
void CGameWnd::OnChipCleared() {
  m_hChipCursor = LoadCursorW(nullptr, IDC_ARROW);
  SetCursor(m_hChipCursor);
}

void CGameWnd::ForgetChipCursor() {
  m_hChipCursor = nullptr;
}

// Posts rather than sends, so the caller is never re-entered by the handling of its own result.
// Without a window the result is dropped.
void CGameWnd::PostBetResult(WPARAM stake, LPARAM code) {
  if (m_hWnd) PostMessage(WM_BETRESULT, stake, code);
}

int CGameWnd::ShowBox(const std::u16string& text, int buttonSet) {
  return ShowSysMsgBox(CString(text), this, buttonSet, 4, kBoxCaption);
}

bool CGameWnd::IsEnabled() {
  return m_hWnd && IsWindowEnabled();
}

// Turns false as soon as PostNcDestroy has cleared g_pGameWnd, even if the object itself still
// awaits deletion.
bool CGameWnd::StillOpen() {
  return GetGameWnd() == this && m_hWnd;
}

void CGameWnd::OnWindowStateChanged(int from, int to) {
  Release_WriteLogF("窗口状态 %d -> %d\n", from, to);
}

// ---- Rank lists and pop-ups ----

void CGameWnd::FillRankList(int kind, const std::vector<RankEntry>& entries) {
  for (int i = 0; i < 6; ++i) {
    if (kListKinds[i] != kind) continue;
    if (kind <= 3)
      m_listViews[i].Fill(entries, u"Pemba币", true);
    else
      m_listViews[i].Fill(entries, u"次", false);
  }
}

void CGameWnd::ShowHangUpSettings() {
  ShowGuaJiSettingWnd(this);
}

void CGameWnd::ShowHangUpState(bool running) {
  auto* button = dynamic_cast<CSKLButtonCom*>(m_pBtnHangUp);
  CSKLRes* skin = GetSkinContext().skin;
  if (!button || !skin) return;
  // While hang-up bets for the user the button says so in the stop button's red, the one place the
  // window shows it; off, it is the plain grey button of the skin again.
  const std::u16string prefix = running ? u"EndHangup_Btns." : u"BtnGray.";
  // If the faces cannot be set, the text and colour below still change, so the state remains
  // readable.
  if (auto faces = SetSkinButtonFaces(*button, *skin, prefix))
    button->SetGraphicsImage(2, running ? faces->press : nullptr);  // the skin's grey has no focused face
  button->SetTextColor(running ? RGB(255, 255, 255) : RGB(0x33, 0x33, 0x33));
  button->SetText2(running ? u"挂机中" : u"挂机");
  button->DirectDraw();
}

void CGameWnd::ShowHangUpResults() {
  if (m_hWnd) ShowGuaJiResultWnd(this);
}

void CGameWnd::RefreshHangUpResults() {
  CCarGameGuaJiResultWnd* results = GetGuaJiResultWnd();
  if (results && results->m_hWnd) results->Refresh();
}

void CGameWnd::ShowRulePopup() {
  if (!m_pBtnRule) return;
  const RECT r = m_pBtnRule->GetRect();
  CCarGameRuleWnd* rule = GetCarGameRuleWnd();
  // Creates the pop-up on first use and afterwards only moves and shows it. The pointer is fetched
  // again below because creation can fail, and then nothing is shown.
  if (!rule || !rule->m_hWnd) ShowCarGameRuleWnd(this);
  rule = GetCarGameRuleWnd();
  if (!rule || !rule->m_hWnd) return;
  POINT corner{r.right, r.bottom};
  // The button's rectangle is in client coordinates, while the pop-up is placed in screen
  // coordinates.
  ClientToScreen(&corner);
  const POINT at = CCarGameRuleWnd::PlaceFor(corner);
  rule->ShowAt(at.x, at.y);
}

void CGameWnd::HideRulePopup() {
  CCarGameRuleWnd* rule = GetCarGameRuleWnd();
  if (rule && rule->m_hWnd) rule->ShowWindow(SW_HIDE);
}

void CGameWnd::EndPopups() {
  // The pop-ups belong to the race window and end with it.
  if (CCarGameRuleWnd* rule = GetCarGameRuleWnd(); rule && rule->m_hWnd) rule->DestroyWindow();
  CloseGuaJiSettingWnd();
  CloseGuaJiResultWnd(true);
}
