/*
 * Edits the hang-up settings and starts or stops the run through the manager. On creation the
 * controls are looked up in the skin, given defaults and then loaded from the manager; edit
 * changes are cleaned as they are typed. Starting writes stake, strategy, order and car back and
 * runs only if the manager accepts them, while the two bet options are written as soon as they are
 * clicked. One self-deleting window exists at a time, and an observer lets the manager have its
 * start button redrawn.
 */
#include "game/ui/CarGameGuaJiSettingWnd.h"

#include <cstdio>
#include <cstdlib>

#include "common/SkinContext.h"
#include "common/SysMsgBox.h"
#include "game/app/PembaUserInfo.h"
#include "game/race/CarGameGuaJiManager.h"
#include "game/ui/CarGameGuaJiResultWnd.h"
#include "game/ui/SkinButtonFaces.h"
#include "platform/win/win32.h"

namespace {

// Also serves as a liveness check: a method compares it with this after a call that may have
// closed the window.
CCarGameGuaJiSettingWnd* g_pSettingWnd = nullptr;
// Manager mode for each radio box in screen order: the first box is mode 5, the second mode 1 and
// the last mode 6. LoadFromManager searches it the other way round.
constexpr uint32_t kModes[6] = {5, 1, 2, 3, 4, 6};

std::u16string Wide(const std::string& ansi) {
  return platform::AnsiToWide(ansi);
}
// Empty text or a lone point counts as 0; no failure is reported.
double ToNumber(const std::u16string& text) {
  return atof(platform::Utf16ToUtf8(text).c_str());
}
// A missing control reads as empty text, so callers need no null check of their own.
std::u16string TextOf(const CSKLTextControlCom* control, size_t limit) {
  if (!control) return u"";
  std::u16string text = control->GetText();
  if (text.size() > limit) text.resize(limit);
  return text;
}

}  // namespace

CCarGameGuaJiSettingWnd* GetGuaJiSettingWnd() {
  return g_pSettingWnd;
}

CCarGameGuaJiSettingWnd::CCarGameGuaJiSettingWnd(CWnd* owner)
    : CPembaWndBase(u"Skyloom_AutoHangUp_Setting", owner, kBaseWndClose) {}

CCarGameGuaJiSettingWnd::~CCarGameGuaJiSettingWnd() {
  if (g_pSettingWnd == this) g_pSettingWnd = nullptr;
  // Removes the callback registered by ShowGuaJiSettingWnd, so the manager does not keep one for a
  // closed window.
  if (CCarGameGuaJiManager* manager = GetGuaJiManager()) manager->SetSettingsObserver(nullptr);
}

// Anything outside 1 to 6 gives mode 0. That includes the 0 that StartOrStop passes when no radio
// box is checked.
uint32_t CCarGameGuaJiSettingWnd::ModeOfRadio(int n) {
  return n >= 1 && n <= 6 ? kModes[n - 1] : 0;
}

// Drops unwanted characters one by one instead of rejecting the text: "1.25.3" becomes "1.2", and
// "50.5" becomes "50". Cleaning a clean text changes nothing, so writing the result back to the
// edit settles at once.
std::u16string CCarGameGuaJiSettingWnd::SanitizeStakeText(const std::u16string& text) {
  std::u16string out;
  bool point = false, fraction = false;
  for (char16_t c : text) {
    if (c == u'.' && !point) {
      point = true;
      out += c;
    } else if (c >= u'0' && c <= u'9' && !fraction) {
      out += c;
      // The first digit after the point closes the number; whatever follows is dropped.
      if (point) fraction = true;
    }
  }
  if (ToNumber(out) > 50) out = u"50";
  return out;
}

// Filters characters only: "19023" becomes "123", while repeated digits such as "1122" pass
// through unchanged.
std::u16string CCarGameGuaJiSettingWnd::SanitizeOrderText(const std::u16string& text) {
  std::u16string out;
  for (char16_t c : text) {
    if (c < u'1' || c > u'6') continue;
    out += c;
    if (out.size() == 6) break;
  }
  return out;
}

// The text must already be sanitised, as the conversion to an unsigned number has no range check
// here. With "0.7" and 20 coupons held the result is 7; with 3 held it is 3.
uint32_t CCarGameGuaJiSettingWnd::CouponsFor(const std::u16string& stakeText, bool useCoupons,
                                             uint32_t held) {
  if (stakeText.empty() || !useCoupons) return 0;
  // The small addition keeps the truncation below from landing a tenth short when a decimal such
  // as 0.7 is stored slightly under its value.
  const float coins = static_cast<float>(static_cast<float>(ToNumber(stakeText)) + 0.0001f);
  const auto tenths = static_cast<uint32_t>(coins * 10.0f);
  return tenths < held ? tenths : held;
}

// Controls are found first, then given defaults, then overwritten from the manager. A control the
// skin lacks stays null, and the later code skips it.
int CCarGameGuaJiSettingWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CPembaWndBase::OnCreate(cs) == -1) return -1;
  if (!m_pSkin) return 0;
  auto find = [this](int type, const WCHAR* caption) {
    return m_pSkin->GetObjectByCaption(type, caption, 0);
  };
  m_pStake = static_cast<CSKLSimpleEditCom*>(find(SKL_TYPE_SIMPLEEDIT, u"SimpleEdit_Num"));
  if (m_pStake) m_pStake->SetText2(u"0.1");
  m_pCheck1 = static_cast<CSKLCheckBoxCom*>(find(SKL_TYPE_CHECKBOX, u"CheckBox_1"));
  m_pCheck2 = static_cast<CSKLCheckBoxCom*>(find(SKL_TYPE_CHECKBOX, u"CheckBox_2"));
  m_pCount = static_cast<CSKLStaticCom*>(find(SKL_TYPE_STATIC, u"Static_Count"));
  if (m_pCount) m_pCount->SetText2(u"0");
  for (int i = 0; i < 6; ++i) {
    const std::u16string caption = u"RadioBox_HangUp_" + std::u16string(1, static_cast<char16_t>(u'1' + i));
    m_pRadios[i] = static_cast<CSklRadioBoxCom*>(find(SKL_TYPE_RADIOBOX, caption.c_str()));
  }
  m_pCar = static_cast<CSKLComboBoxCom*>(find(SKL_TYPE_COMBOBOX, u"ComboBox1"));
  if (m_pCar) {
    // The items must stay in car order from 1, because a car's number is its index plus one.
    m_pCar->ResetContent();
    for (const WCHAR* item : {u"1", u"2", u"3", u"4", u"5", u"6"}) m_pCar->AddString(item);
    m_pCar->SetCurSel(0);
  }
  m_pOrder = static_cast<CSKLSimpleEditCom*>(find(SKL_TYPE_SIMPLEEDIT, u"SimpleEdit_CarsSequence"));
  m_pOrderPrompt = static_cast<CSKLStaticCom*>(find(SKL_TYPE_STATIC, u"Static_CarsSequence"));
  m_pStart = static_cast<CSKLButtonCom*>(find(SKL_TYPE_BUTTON, u"Btn_StartHangup"));
  RECT r{};
  GetWindowRect(&r);
  // Moves the window 20 px down at its present size; an empty rectangle is left alone.
  if (r.right > r.left && r.bottom > r.top)
    MoveWindow(r.left, r.top + 20, r.right - r.left, r.bottom - r.top);
  // Starts with no radio box checked and the order edit disabled, which is the state that remains
  // if there is no manager.
  CheckRadio(-1);
  LoadFromManager();
  // Comes after loading, since the count depends on the stake text and the first check box.
  UpdateCouponCount();
  return 0;
}

// Makes the boxes exclusive by setting all six; -1 clears them. Index 5 is mode 6, the custom
// order, and only then can its edit be used.
void CCarGameGuaJiSettingWnd::CheckRadio(int index) {
  for (int i = 0; i < 6; ++i)
    if (m_pRadios[i]) m_pRadios[i]->SetValue(i == index ? 1 : 0);
  // Without the order's radio box or edit the window serves the other five strategies.
  if (m_pOrder) m_pOrder->EnableObject(index == 5 ? TRUE : FALSE, TRUE);
}

int CCarGameGuaJiSettingWnd::CheckedRadio() const {
  for (int i = 0; i < 6; ++i)
    if (m_pRadios[i] && m_pRadios[i]->GetValue()) return i;
  return -1;
}

// Matches the shown text against the items. No match gives -1, which StartOrStop turns into car 0.
int CCarGameGuaJiSettingWnd::SelectedCar() const {
  if (!m_pCar) return -1;
  const std::u16string text = m_pCar->GetText();
  for (int i = 0; i < m_pCar->GetCount(); ++i)
    if (text == m_pCar->GetString(i)) return i;
  return -1;
}

void CCarGameGuaJiSettingWnd::LoadFromManager() {
  CCarGameGuaJiManager* manager = GetGuaJiManager();
  if (!manager) return;
  float stake = manager->GetStake();
  // Brings the stored stake into the range the edit accepts, so an unset 0 shows as 0.1. Printing
  // one decimal also hides the 0.0001 that StartOrStop adds.
  if (stake < 0.1f) stake = 0.1f;
  if (stake > 50.0f) stake = 50.0f;
  char text[32];
  snprintf(text, sizeof text, "%0.1f", static_cast<double>(stake));
  if (m_pStake) m_pStake->SetText2(SanitizeStakeText(Wide(text)).c_str());
  // A mode that is not in the table leaves every radio box clear.
  int radio = -1;
  for (int i = 0; i < 6; ++i)
    if (kModes[i] == manager->GetMode()) radio = i;
  CheckRadio(radio);
  const uint32_t car = manager->GetSpecifiedCar();
  // A car outside 1 to 6 leaves the current selection in place.
  if (m_pCar && car >= 1 && car <= 6) m_pCar->SetCurSel(static_cast<int>(car) - 1);
  if (m_pCheck1) m_pCheck1->SetValue(manager->GetUseTicket() ? 1 : 0);
  if (m_pCheck2) m_pCheck2->SetValue(manager->GetUseBill() ? 1 : 0);
  if (m_pOrder) m_pOrder->SetText2(manager->GetCustomOrder().c_str());
  // The prompt is hidden when there is an order to show.
  if (m_pOrderPrompt && !manager->GetCustomOrder().empty()) m_pOrderPrompt->SetVisible2(FALSE, TRUE, 0);
  RefreshStartButton();
}

void CCarGameGuaJiSettingWnd::UpdateCouponCount() {
  if (!m_pCheck1 || !m_pCheck2 || !m_pCount || !m_pStake) return;
  const std::u16string typed = TextOf(m_pStake, 31);
  const std::u16string clean = SanitizeStakeText(typed);
  // The edit is rewritten only when cleaning changed something, so valid typing is not disturbed.
  if (clean != typed) {
    m_pStake->SetText2(clean.c_str());
    m_pStake->SetSel(-1, -1);
  }
  const CPembaUserInfo_Extern* info = GetUserInfoExtern();
  char text[16];
  // Without user info the coupons held count as 0, and so does the result.
  snprintf(text, sizeof text, "%u",
           CouponsFor(clean, m_pCheck1->GetValue() != 0, info ? info->GetRaceCoupons() : 0));
  m_pCount->SetText2(Wide(text).c_str());
}

// Toggles on the manager's state, not the button's caption. The settings are stored before they
// are validated, so rejected values stay in the manager too.
void CCarGameGuaJiSettingWnd::StartOrStop() {
  CCarGameGuaJiManager* manager = GetGuaJiManager();
  if (!manager) return;
  if (!manager->IsRunning()) {
    const std::u16string stake = SanitizeStakeText(TextOf(m_pStake, 31));
    // Same addition as in CouponsFor, so both work from the same stake. A missing edit gives 0.
    manager->SetStake(m_pStake ? static_cast<float>(static_cast<float>(ToNumber(stake)) + 0.0001f) : 0.0f);
    manager->SetMode(ModeOfRadio(CheckedRadio() + 1));
    manager->SetCustomOrder(m_pOrder ? SanitizeOrderText(TextOf(m_pOrder, 31)) : u"");
    manager->SetSpecifiedCar(m_pCar ? static_cast<uint32_t>(SelectedCar() + 1) : 0);
    if (manager->IsSettingValid()) {
      manager->SetRunning(true);
      // The earlier run's results window is closed once a new run has started.
      CloseGuaJiResultWnd(true);
    } else {
      const std::u16string error = manager->GetSettingError();
      if (!error.empty()) {
        ShowSysMsgBox(CString(error), this, 0, 4, u"Pemba提示");
        // The box may have outlived this window.
        if (GetGuaJiSettingWnd() != this || !m_hWnd) return;
      }
    }
  } else {
    manager->SetRunning(false);
    // A run without a single play shows no results.
    if (manager->GetTotalPlays() >= 1) {
      ShowGuaJiResultWnd(this);
      // Same precaution as after the message box: this object may be gone, so members are used
      // only if it is still the current window.
      if (GetGuaJiSettingWnd() != this || !m_hWnd) return;
    }
  }
  RefreshStartButton();
}

// Called after a start or stop, on loading and by the manager's observer, so it takes the state
// from the manager each time.
void CCarGameGuaJiSettingWnd::RefreshStartButton() {
  CCarGameGuaJiManager* manager = GetGuaJiManager();
  CSKLRes* skin = GetSkinContext().skin;
  if (!m_pStart) return;
  if (manager && skin) {
    const std::u16string prefix = manager->IsRunning() ? u"EndHangup_Btns." : u"StartHangup_Btns.";
    // Without faces for this state the old images stay, but the caption still changes.
    if (auto faces = SetSkinButtonFaces(*m_pStart, *skin, prefix)) {
      m_pStart->SetGraphicsImage(2, faces->press);
      m_pStart->SetGraphicsImage(4, faces->normal);
    }
    m_pStart->SetText2(manager->IsRunning() ? u"停止挂机" : u"开始挂机");
  }
  m_pStart->DirectDraw();
}

void CCarGameGuaJiSettingWnd::OnClose() {
  DestroyWindow();
}

// In the skin messages wParam carries the control. For other messages the cast pointer is not used
// and the base class gets the original values.
LRESULT CCarGameGuaJiSettingWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* control = reinterpret_cast<CSkinObjResBaseCom*>(wParam);
  switch (msg) {
    case WM_SKL_CLICK:
      if (!control) return 0;
      if (control == m_pBtnClose) {
        // The object may delete itself during this call, so the path out of here touches no
        // member.
        DestroyWindow();
      } else if (control == m_pStart) {
        StartOrStop();
      } else if (control == m_pOrderPrompt) {
        // The prompt gives way to the order edit, and the focus moves there so typing can start.
        m_pOrderPrompt->SetVisible2(FALSE, TRUE, 0);
        if (m_pOrder && m_pSkin) m_pSkin->SetFocusObject(m_pOrder);
      } else if (control == m_pCheck1 || control == m_pCheck2) {
        CCarGameGuaJiManager* manager = GetGuaJiManager();
        // Stored at once, since StartOrStop does not write these two options.
        if (manager && control == m_pCheck1) manager->SetUseTicket(m_pCheck1->GetValue() != 0);
        if (manager && control == m_pCheck2) manager->SetUseBill(m_pCheck2->GetValue() != 0);
        UpdateCouponCount();
      } else {
        for (int i = 0; i < 6; ++i)
          if (control == m_pRadios[i]) CheckRadio(i);
      }
      return 0;
    case WM_SKL_EDITCHANGE:
      if (control && control == m_pStake) {
        UpdateCouponCount();
      } else if (control && control == m_pOrder) {
        const std::u16string typed = TextOf(m_pOrder, 31);
        const std::u16string clean = SanitizeOrderText(typed);
        if (clean != typed) {
          m_pOrder->SetText2(clean.c_str());
          m_pOrder->SetSel(-1, -1);
        }
      }
      return 0;
    case WM_SKL_KILLFOCUS:
      // The prompt returns only if the order was left empty.
      if (control && control == m_pOrder && m_pOrderPrompt && TextOf(m_pOrder, 31).empty())
        m_pOrderPrompt->SetVisible2(TRUE, TRUE, 0);
      return 0;
    // Swallowed: check boxes are dealt with on their click.
    case WM_SKL_CHECKCHANGED: return 0;
    default: return CPembaWndBase::WindowProc(msg, wParam, lParam);
  }
}

void CCarGameGuaJiSettingWnd::PostNcDestroy() {
  if (g_pSettingWnd == this) g_pSettingWnd = nullptr;
  delete this;
}

void ShowGuaJiSettingWnd(CWnd* owner) {
  if (!g_pSettingWnd) {
    g_pSettingWnd = new CCarGameGuaJiSettingWnd(owner);  // deletes itself with its window
    if (!g_pSettingWnd->Create(u"挂机设置", owner ? owner->m_hWnd : nullptr)) {
      delete g_pSettingWnd;
      g_pSettingWnd = nullptr;
      return;
    }
    // Registered once per window, after creation succeeded. The callback captures nothing and
    // looks the window up when it runs, so it holds no pointer that could go stale.
    if (CCarGameGuaJiManager* manager = GetGuaJiManager())
      manager->SetSettingsObserver([] {
        if (CCarGameGuaJiSettingWnd* wnd = GetGuaJiSettingWnd()) wnd->RefreshStartButton();
      });
  }
  g_pSettingWnd->ShowWindow(SW_SHOWNORMAL);
}

void CloseGuaJiSettingWnd() {
  if (g_pSettingWnd && g_pSettingWnd->m_hWnd) g_pSettingWnd->DestroyWindow();
}
