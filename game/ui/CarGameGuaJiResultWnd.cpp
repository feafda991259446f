/*
 * Shows the hang-up run's bets and winnings in a single window that is created on demand and
 * reused. Creation looks up the skin's text controls and fills in zeros; each later show pulls the
 * current figures from the manager before the window appears. The window object owns itself and is
 * deleted after its window is destroyed, so other code reaches it through the global pointer,
 * which is null when there is none.
 */
#include "game/ui/CarGameGuaJiResultWnd.h"

#include <cstdio>

#include "game/race/CarGameGuaJiManager.h"
#include "platform/win/win32.h"

namespace {
// Cleared when the object goes, so read it again after anything that may close the window.
CCarGameGuaJiResultWnd* g_pResultWnd = nullptr;

std::u16string Wide(const std::string& ansi) {
  return platform::AnsiToWide(ansi);
}
}  // namespace

CCarGameGuaJiResultWnd* GetGuaJiResultWnd() {
  return g_pResultWnd;
}

CCarGameGuaJiResultWnd::CCarGameGuaJiResultWnd(CWnd* owner)
    : CPembaWndBase(u"Skyloom_HangUp_Results", owner, kBaseWndClose) {}

CCarGameGuaJiResultWnd::~CCarGameGuaJiResultWnd() {
  if (g_pResultWnd == this) g_pResultWnd = nullptr;
}

std::string CCarGameGuaJiResultWnd::FormatWinnings(float coins) {
  // Ample for a float: the largest has 39 digits before the point.
  char text[64];
  snprintf(text, sizeof text, "%.1f", static_cast<double>(coins));
  std::string s = text;
  // With one decimal printed, a final '0' can only be the decimal, so two characters go: 9.96
  // prints as "10.0" and becomes "10".
  if (s.size() >= 2 && s.back() == '0') s.resize(s.size() - 2);
  return s;
}

std::u16string CCarGameGuaJiResultWnd::CarWinningsText(float coins) {
  // The test uses the amount itself, not the rounded text: 999.04 reads "999" yet already loses
  // its unit. The space stays either way.
  return Wide(FormatWinnings(coins)) + u" " + (coins > 999.0f ? u"" : u"Pemba币");
}

int CCarGameGuaJiResultWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CPembaWndBase::OnCreate(cs) == -1) return -1;
  // Without a skin the window still opens; its control pointers stay null and Refresh then does
  // nothing.
  if (!m_pSkin) return 0;
  auto find = [](const CSkinObjResBaseCom* parent, const WCHAR* caption) {
    return parent ? static_cast<CSKLStaticCom*>(parent->GetObjectByCaption(SKL_TYPE_STATIC, caption, 0))
                  : nullptr;
  };
  m_pPlaysAll = find(m_pSkin, u"Static_Participate_Times_All");
  if (m_pPlaysAll) m_pPlaysAll->SetText2(u"0 次");
  m_pWinsAll = find(m_pSkin, u"Static_Win_Count_All");
  if (m_pWinsAll) m_pWinsAll->SetText2(u"赢得:0 Pemba币");
  for (int car = 0; car < 6; ++car) {
    // The six forms are numbered from 1 and repeat the same inner captions, so each car's controls
    // are searched for inside its own form.
    const std::u16string form = u"UIForm_BG_Result_" + std::u16string(1, static_cast<char16_t>(u'1' + car));
    CSkinObjResBaseCom* sub = m_pSkin->GetObjectByCaption(SKL_TYPE_FORM, form.c_str(), 0);
    if (!sub) continue;
    m_pPlays[car] = find(sub, u"Static_Participate_Times_1");
    m_pWins[car] = find(sub, u"Static_Win_Count_1");
    if (m_pPlays[car]) m_pPlays[car]->SetText2(u"0 次");
    if (m_pWins[car]) m_pWins[car]->SetText2(u"0 Pemba币");
  }
  return 0;
}

// All or nothing: one missing control leaves the whole window as it was.
void CCarGameGuaJiResultWnd::Refresh() {
  CCarGameGuaJiManager* manager = GetGuaJiManager();
  if (!manager || !m_pPlaysAll || !m_pWinsAll) return;
  for (int car = 0; car < 6; ++car)
    if (!m_pPlays[car] || !m_pWins[car]) return;
  char text[64];
  snprintf(text, sizeof text, "%u 次", manager->GetTotalPlays());
  m_pPlaysAll->SetText2(Wide(text).c_str());
  m_pWinsAll->SetText2((u"赢得:" + Wide(FormatWinnings(manager->GetTotalWinnings())) + u" Pemba币").c_str());
  for (uint32_t car = 1; car <= 6; ++car) {
    GuaJiCarResult result;
    // The manager counts cars from 1 and the arrays from 0. A car without a result keeps the text
    // it already shows.
    if (!manager->GetCarResult(car, &result)) continue;
    snprintf(text, sizeof text, "%u 次", result.bets);
    m_pPlays[car - 1]->SetText2(Wide(text).c_str());
    m_pWins[car - 1]->SetText2(CarWinningsText(result.winnings).c_str());
  }
}

void CCarGameGuaJiResultWnd::OnClose() {
  DestroyWindow();
}

LRESULT CCarGameGuaJiResultWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // The wParam test keeps a click without a control from matching a close button that is null.
  if (msg == WM_SKL_CLICK && wParam && reinterpret_cast<CSkinObjResBaseCom*>(wParam) == m_pBtnClose) {
    DestroyWindow();
    return 0;
  }
  return CPembaWndBase::WindowProc(msg, wParam, lParam);
}

// Nothing may touch the object after this call.
void CCarGameGuaJiResultWnd::PostNcDestroy() {
  if (g_pResultWnd == this) g_pResultWnd = nullptr;
  delete this;
}

void ShowGuaJiResultWnd(CWnd* owner) {
  if (!g_pResultWnd) {
    g_pResultWnd = new CCarGameGuaJiResultWnd(owner);  // deletes itself with its window
    if (!g_pResultWnd->Create(u"挂机结果", owner ? owner->m_hWnd : nullptr)) {
      delete g_pResultWnd;
      g_pResultWnd = nullptr;
      return;
    }
  }
  // Refreshing first keeps a reused window from appearing with old figures.
  g_pResultWnd->Refresh();
  g_pResultWnd->ShowWindow(SW_SHOWNORMAL);
}

void CloseGuaJiResultWnd(bool destroy) {
  if (!g_pResultWnd || !g_pResultWnd->m_hWnd) return;
  // Hiding keeps the object for the next show; destroying also frees it.
  if (destroy)
    g_pResultWnd->DestroyWindow();
  else
    g_pResultWnd->ShowWindow(SW_HIDE);
}
