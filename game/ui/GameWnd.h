// The race window: the one visible window of Game and the window the host sends its packets to.
// It binds its skin form's controls, turns the user's clicks into bets, chips and list requests,
// runs the race model's timers and paints the race area. The race state itself is CRaceModel.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "common/PembaBaseWnd.h"
#include "game/race/RaceModel.h"
#include "game/ui/RankListView.h"

class CGameWnd : public CPembaWndBase, public IRaceView {
 public:
  CGameWnd();
  ~CGameWnd() override;

  CRaceModel& Race() { return m_race; }

  void ShowExplainOnce();
  void ExitGame() override;
  void ToggleTopMost();
  void SelectChip(uint32_t stake, UINT cursorId);
  void ToggleTicketPanel();
  void ShowTicketPanel(bool show);
  bool IsTicketPanelVisible() const;
  void OnTicketCheck();
  void OnBillCheck();
  void OnHangUpStarted() { m_race.OnHangUpStarted(); }
  void StopHangUp() { m_race.StopHangUp(); }

  // The bitmap cache of the race area's images.
  HBITMAP GetPngBitmap(int id);
  void FreeBitmaps();

  // CWnd.
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnTimer(UINT_PTR id) override;
  BOOL OnCopyData(CWnd* sender, COPYDATASTRUCT* data) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;

  LRESULT OnSklClick(WPARAM wParam, LPARAM lParam);
  LRESULT OnSklButtonDown(WPARAM wParam, LPARAM lParam);
  LRESULT OnSklNotify3031(WPARAM wParam, LPARAM lParam);
  LRESULT OnSklFreeDraw(WPARAM wParam, LPARAM lParam);
  LRESULT OnSklMouseEnter(WPARAM wParam, LPARAM lParam);
  LRESULT OnSklMouseLeave(WPARAM wParam, LPARAM lParam);
  LRESULT OnSklMouseHover(WPARAM wParam, LPARAM lParam);
  LRESULT OnSklTabItem(WPARAM wParam, LPARAM lParam);
  LRESULT OnBetResultMessage(WPARAM wParam, LPARAM lParam);

  // IRaceView.
  void StartTimer(UINT id, UINT ms) override;
  void StopTimer(UINT id) override;
  bool GetRaceArea(RECT* area) override;
  void Redraw() override;
  void ShowWaitOverlay(bool show) override;
  SIZE ImageSize(int pngId) override;
  void OnChipCleared() override;
  void ForgetChipCursor() override;
  void PostBetResult(WPARAM stake, LPARAM code) override;
  int ShowBox(const std::u16string& text, int buttonSet) override;
  bool IsEnabled() override;
  bool StillOpen() override;
  void ShowHangUpResults() override;
  void RefreshHangUpResults() override;
  void FillRankList(int kind, const std::vector<RankEntry>& entries) override;
  void OnWindowStateChanged(int from, int to) override;
  void OnUserSettingsLoaded() override;

  // Controls found by caption (null when the skin lacks them).
  CSkinObjResBaseCom* m_pBtnRule = nullptr;
  CSkinObjResBaseCom* m_pWaitForm = nullptr;
  CSkinObjResBaseCom* m_pRaceArea = nullptr;
  CSkinObjResBaseCom* m_pBtnRecord = nullptr;
  CSkinObjResBaseCom* m_pBtnHangUp = nullptr;
  CSkinObjResBaseCom* m_pChipButtons[5] = {};
  CSkinObjResBaseCom* m_pBtnRepeat = nullptr;
  CSkinObjResBaseCom* m_pBtnMore = nullptr;
  CSkinObjResBaseCom* m_pTicketPanel = nullptr;
  CSKLCheckBoxCom* m_pCheckTicket = nullptr;
  CSKLCheckBoxCom* m_pCheckBill = nullptr;
  CSKLTabCtrlCom* m_pMainTab = nullptr;
  CSkinObjResBaseCom* m_pRacePage = nullptr;
  CSkinObjResBaseCom* m_pCarGodPage = nullptr;
  CSKLTabCtrlCom* m_pCarGodTab = nullptr;
  CSkinObjResBaseCom* m_pCarGodPages[3] = {};
  CSkinObjResBaseCom* m_pChampionPage = nullptr;
  CSKLTabCtrlCom* m_pChampionTab = nullptr;
  CSkinObjResBaseCom* m_pChampionPages[3] = {};
  CSkinObjResBaseCom* m_pExplainLabel = nullptr;
  CSKLCheckBoxCom* m_pTopMost = nullptr;
  HCURSOR m_hChipCursor = nullptr;

  // Painting by window state.
  void PaintRaceArea(HDC dc, const RECT& target);
  void DrawIdle(HDC dc, const RECT& rc);
  void DrawPrepare(HDC dc, const RECT& rc);
  void DrawChoosing(HDC dc, const RECT& rc);
  void DrawBetPlaced(HDC dc, const RECT& rc);
  void DrawRaceReady(HDC dc, const RECT& rc);
  void DrawRacing(HDC dc, const RECT& rc);
  void DrawPodium(HDC dc, const RECT& rc);
  void DrawRoundEnd(HDC dc, const RECT& rc);
  // Draws a number with digit images; the width drawn and the tallest image's height.
  SIZE DrawDigits(HDC dc, const std::string& text, int x, int y, bool resultSet);
  static std::string FormatStake(float coins);
  static std::string FilterDigits(const std::string& text, bool allowPoint);
  // A winner's name as the list shows it: the user id for none, cut to 20 bytes with "…".
  static std::string WinnerName(const RankEntry& entry);
  // The background of winners-list row `row`: the user's own row stands out.
  static int WinnerRowPicture(size_t row, const std::vector<RankEntry>& winners, uint32_t ownUserId);

  CRankListView m_listViews[6];

 private:
  void BindControls();
  void DrawImage(HDC dc, int id, int x, int y, int width = 0, int height = 0, BYTE alpha = 255);
  void DrawCentred(HDC dc, int id, const RECT& rc);
  void DrawBoards(HDC dc, const RECT& rc, bool betPlaced);
  // The pop-ups of the hang-up buttons and the rule button.
  void ShowHangUpSettings();
  // The hang-up button's face and text follow whether hang-up runs.
  void ShowHangUpState(bool running);
  void ShowRulePopup();
  void HideRulePopup();
  void EndPopups();

  CRaceModel m_race;
  std::map<int, HBITMAP> m_bitmaps;
  // Handlers on the stack; the object is deleted only once the outermost one has returned, so
  // code after a modal loop or ExitGame never runs on freed memory.
  int m_nHandlerDepth = 0;
  bool m_bDeletePending = false;
};

// Creates (or shows again) the race window and greets the host; null when no window exists.
CGameWnd* CreateGameWnd();
CGameWnd* GetGameWnd();
// True when the last CreateGameWnd could not make its window.
bool GameWndCreationFailed();

// Width and height of a bitmap; (0, 0) for null or for a handle that is no bitmap.
SIZE GetBitmapSize(HBITMAP bitmap);
