/*
 * Runs the gift panel: it binds the controls and three item lists, routes clicks and hovering to
 * them, and sends the chosen gift. Each list keeps its own selection, and the current tab decides
 * which one a present click reads. Ordinary and special gifts go through SendPresent, packages
 * through the package list. The coin balance is not touched on sending; it changes when
 * OnReturnPresentItem gets the reply. Init must come first, as it fills the pointers and registers
 * the panel as the live one and as the catalogue's view; the destructor takes both registrations
 * back.
 */
#include "orvanta/gifts/panel/PresentPanelObj.h"

#include <string>

#include "common/CoinText.h"
#include "orvanta/app/core/MainCharacter.h"
#include "orvanta/app/core/RoomServices.h"
#include "orvanta/app/core/TipsWnd.h"
#include "orvanta/app/core/VideoChannelInfo.h"
#include "orvanta/app/host/HostLink.h"
#include "orvanta/gifts/panel/PresentBox.h"
#include "orvanta/gifts/panel/PresentRequest.h"
#include "platform/skin/skl_menu.h"

namespace {

constexpr uint32_t kMobileGift = 28;
constexpr uint32_t kPointsCardGift = 151;
constexpr uint32_t kPointsCardMinimum = 100;
constexpr int kNumSelectWidth = 148;
constexpr int kNumSelectHeight = 171;
constexpr uint32_t kCodeRecharge = 6;
constexpr uint32_t kCodeBalance = 14;
constexpr int kBoxRecharge = 4;
constexpr size_t kQuantityChars = 32;

CPresentPanelObj* g_livePanel = nullptr;

// The quantity as typed: the decimal digits up to the first other character; 0 for none.
uint32_t ReadQuantity(const char16_t* text) {
  uint64_t value = 0;
  for (size_t i = 0; text && i < kQuantityChars && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    value = value * 10 + static_cast<uint64_t>(text[i] - u'0');
    // Too large a number is clamped, not wrapped: 4294967296 gives 4294967295. Testing after each
    // digit also keeps `value` small enough that the next multiplication by 10 fits in 64 bits.
    if (value > UINT32_MAX) return UINT32_MAX;
  }
  return static_cast<uint32_t>(value);
}

bool IsGuest() {
  const CMainCharacter* me = CMainCharacter::GetInstance();
  return me && me->m_bGuest != 0;
}

}  // namespace

CPresentPanelObj* GetLivePresentPanel() {
  return g_livePanel && LiveRoomWindow() ? g_livePanel : nullptr;
}

CPresentPanelObj::CPresentPanelObj() {
  m_normal.SetPanel(this);
  m_special.SetPanel(this);
  m_package.SetPanel(this);
}

CPresentPanelObj::~CPresentPanelObj() {
  // A newer panel may have registered since, so each registration is withdrawn only while it still
  // points here.
  if (g_livePanel == this) g_livePanel = nullptr;
  CPackageCatalogue& catalogue = GetPackageCatalogue();
  if (catalogue.GetView() == this) catalogue.SetView(nullptr);
}

// Returns 1 even when single controls are not found; they stay null, which is why later uses are
// guarded by null tests.
int CPresentPanelObj::Init(CSkinObjResBaseCom* root, CWnd* room) {
  if (!root || !room) return 0;
  m_pRoot = root;
  m_pRoom = room;
  m_pTab = dynamic_cast<CSKLTabCtrlCom*>(root->GetObjectByCaption(SKL_TYPE_TAB, u"TabCtrl_SceneProp", 0));
  if (m_pTab) {
    m_pTemplate = m_pTab->GetObjectByCaption(SKL_TYPE_BUTTON, u"Btn_DefaultScene", 0);
    m_normal.Init(m_pTab->GetObjectByCaption(SKL_TYPE_FORM, u"UIForm_Scene", 0), room);
    m_special.Init(m_pTab->GetObjectByCaption(SKL_TYPE_FORM, u"UIForm_SpecialScene", 0), room);
    m_package.Init(m_pTab->GetObjectByCaption(SKL_TYPE_FORM, u"UIForm_Package", 0), room);
  }
  if (CSkinObjResBaseCom* present = root->GetObjectByCaption(SKL_TYPE_FORM, u"UIForm_Present", 0)) {
    m_pCoin =
        dynamic_cast<CSKLStaticCom*>(present->GetObjectByCaption(SKL_TYPE_STATIC, u"Static_PemCoin", 0));
    m_pRecharge = present->GetObjectByCaption(SKL_TYPE_BUTTON, u"Button_Recharge", 0);
    m_pCombo =
        dynamic_cast<CSKLComboBoxCom*>(present->GetObjectByCaption(SKL_TYPE_COMBOBOX, u"ComboBox_Number", 0));
    m_pPresent = present->GetObjectByCaption(SKL_TYPE_BUTTON, u"Button_Present", 0);
  }
  g_livePanel = this;
  GetPackageCatalogue().SetView(this);
  UpdateBalance();
  return 1;
}

int CPresentPanelObj::OnButtonClick(CSkinObjResBaseCom* control) {
  if (!control) return 0;
  if (m_normal.OnButtonClick(control) || m_special.OnButtonClick(control) || m_package.OnButtonClick(control))
    return 1;
  if (m_pCombo && control == m_pCombo) {
    ToggleNumSelect();
    return 1;
  }
  if (m_pCombo && m_pCombo->GetEdit() && control == m_pCombo->GetEdit()) {
    m_pCombo->GetEdit()->SetSel(0, -1);
    if (m_numSelect.GetSafeHwnd() && m_numSelect.IsWindowVisible()) m_numSelect.ShowWindow(SW_HIDE);
    return 1;
  }
  if (m_pRecharge && control == m_pRecharge) {
    OnRecharge();
    return 1;
  }
  if (m_pPresent && control == m_pPresent) {
    OnPresentClick();
    return 1;
  }
  return 0;
}

// Needs m_pCombo, which OnButtonClick has checked before the call.
void CPresentPanelObj::ToggleNumSelect() {
  if (m_numSelect.GetSafeHwnd() && m_numSelect.IsWindowVisible()) {
    m_numSelect.ShowWindow(SW_HIDE);
    return;
  }
  const RECT combo = m_pCombo->GetRect();
  // The window sits on top of the combo with right edges aligned: a combo with right 500 and top
  // 300 gives left 352, top 129, right 500 and bottom 300, which are then turned into screen
  // coordinates.
  RECT above{combo.right - kNumSelectWidth, combo.top - kNumSelectHeight, combo.right, combo.top};
  if (m_pRoom && m_pRoom->GetSafeHwnd()) m_pRoom->ClientToScreen(&above);
  m_numSelect.CreateAndShowUI(m_pRoom, above);
}

int CPresentPanelObj::OnMouseEnter(CSkinObjResBaseCom* control) {
  CItemListObj* lists[] = {&m_normal, &m_special, &m_package};
  for (CItemListObj* list : lists) {
    const uint32_t id = list->FindItemByControl(control);
    if (id == 0) continue;
    // Set before the timer starts, because the list's OnTimer reads the hovered id to find the
    // button. The timer belongs to the list, so HideTips on leaving cancels a tip that has not yet
    // appeared.
    list->SetHoveredId(id);
    if (CTimerManager* timers = CTimerManager::GetInstance())
      timers->SetTimer(list, kHoverTimer, kHoverDelayMs, 1);
    return 1;
  }
  return 0;
}

int CPresentPanelObj::OnMouseLeave(CSkinObjResBaseCom* control) {
  if (m_normal.FindItemByControl(control)) {
    m_normal.HideTips();
    return 1;
  }
  if (m_special.FindItemByControl(control)) {
    m_special.HideTips();
    return 1;
  }
  if (m_package.FindItemByControl(control)) {
    m_package.HideTips();
    return 1;
  }
  return 0;
}

void CPresentPanelObj::UpdateBalance() {
  const CMainCharacter* me = CMainCharacter::GetInstance();
  if (m_pCoin) m_pCoin->SetText2(FormatCoinText(me ? me->m_dwCoin : 0));
}

void CPresentPanelObj::SetQuantity(int count) {
  if (!m_pCombo) return;
  m_pCombo->SetText2(CString(std::to_string(count).c_str()));
}

// Called by a list after it has taken a selection. Without a tab control, or with another tab
// index, nothing is cleared.
void CPresentPanelObj::ClearOtherSelections() {
  if (!m_pTab) return;
  switch (m_pTab->GetCurSel()) {
    case 0:
      m_special.ClearSelection();
      m_package.ClearSelection();
      break;
    case 1:
      m_normal.ClearSelection();
      m_package.ClearSelection();
      break;
    case 2:
      m_normal.ClearSelection();
      m_special.ClearSelection();
      break;
    default: break;
  }
}

void CPresentPanelObj::Bubble(CSkinObjResBaseCom* anchor, const CString& text) {
  if (anchor && m_pRoom) CBubbleTipsWnd::ShowBubbleTips(m_pRoom->GetSafeHwnd(), anchor, text);
}

void CPresentPanelObj::OnRecharge() {
  if (IsGuest()) {
    ShowGuestAccountTips(m_pRoom, m_pRecharge);
    return;
  }
  SendHostCode(kCodeRecharge, 0);
}

void CPresentPanelObj::OnPresentClick() {
  const uint32_t count = m_pCombo ? ReadQuantity(m_pCombo->GetText()) : 0;
  const int tab = m_pTab ? m_pTab->GetCurSel() : -1;
  if (tab == 2) {
    // Checked here because SendFromPackage does not test for a count of 0.
    if (count == 0)
      Bubble(m_pCombo, u"请选择包裹的数量。");
    else
      m_package.SendFromPackage(m_package.GetSelectedId(), count);
    return;
  }
  // Gift 0 is still passed on, so that SendPresent's earlier checks, such as guest and performer,
  // speak before the request to choose a gift.
  const uint32_t giftId = tab == 0 ? m_normal.GetSelectedId() : tab == 1 ? m_special.GetSelectedId() : 0;
  SendPresent(giftId, count);
}

void CPresentPanelObj::SendPresent(uint32_t giftId, uint32_t count) {
  if (!m_pCombo) return;
  // Handled before the guest and performer checks, so the download is offered to guests too and
  // with nobody on the air.
  if (giftId == kMobileGift) {
    RoomServices().ShowMobileDownload();
    return;
  }
  if (IsGuest()) {
    RoomServices().AppendGuestLoginTip(u"游客不可赠送礼物，请");
    return;
  }
  const uint32_t performer = CurrentPerformerId();
  if (performer == 0) {
    ShowPresentBox(u"对不起，当前没有主播在麦上，无法送礼物！");
    return;
  }
  if (performer == OwnUserId()) {
    ShowPresentBox(u"对不起，不能给自己送礼物！");
    return;
  }
  if (count == 0) {
    Bubble(m_pCombo, u"请选择赠送礼物的数量。");
    return;
  }
  if (giftId == 0) {
    Bubble(m_pRoot, u"请选择要赠送的礼物。");
    return;
  }
  // Points cards are paid from the package under the catalogue's item id, at least 100 at a time.
  // With 250 owned, 300 is cut to 250; with 80 owned, 150 is refused, since the cut would fall
  // below the minimum; 50 is refused whatever is owned.
  if (giftId == kPointsCardGift) {
    const uint32_t owned = GetPackageCatalogue().GetCount(CPackageCatalogue::kPointsCard);
    if (count < kPointsCardMinimum) {
      ShowPresentBox(u"积分卡(免费)100张起送哟！请多多参与各类互动玩法免费赠送哦！");
      return;
    }
    if (count > owned) {
      count = owned;
      if (owned < kPointsCardMinimum) {
        ShowPresentBox(u"积分卡(免费)100个起送哟！请多多参与各类互动玩法免费赠送哦！");
        return;
      }
    }
    SendPresentRequest(CPackageCatalogue::kPointsCard, count, KChannelMsg::ePayMode_FreePackage);
    return;
  }
  SendPresentRequest(giftId, count, KChannelMsg::ePayMode_PembaCoin);
}

void CPresentPanelObj::OnReturnPresentItem(const KChannelMsg::ReturnPresentItemKChannel& message) {
  // A reply for a performer who is no longer the current one is dropped whole, balance included.
  if (message.performerid() != CurrentPerformerId()) return;
  const int code = static_cast<int>(message.retcode());
  if (code < 0 || code > 15) return;
  // The boxes run a modal loop in which anything may happen, the room closing included: after one
  // returns nothing of this panel is touched.
  switch (code) {
    case KChannelMsg::eReturnPresentI_Okay: {
      // Stored before UpdateBalance, which reads m_dwCoin. The host is told the balance even when
      // it did not change.
      if (CMainCharacter* me = CMainCharacter::GetInstance(); me && me->m_dwCoin != message.remaincoin())
        me->m_dwCoin = message.remaincoin();
      UpdateBalance();
      SendHostCode(kCodeBalance, message.remaincoin());
      RoomServices().UpdateThrowBonusBalance();
      break;
    }
    case KChannelMsg::eReturnPresentI_CoinNotEnough:
      // An answer of 1 is the first button, here the recharge one; with another answer nothing
      // more happens.
      if (ShowPresentBox(u"对不起，您的账户余额不足，充值后再来支持您喜欢的主播吧！", kBoxRecharge) == 1)
        SendHostCode(kCodeRecharge, 0);
      break;
    case KChannelMsg::eReturnPresentI_NotSpecailUser:
      ShowPresentBox(u"您的爵位未达到大神，无法使用此道具！");
      break;
    case KChannelMsg::eReturnPresentI_GoldNotEnough:
      if (ShowPresentBox(u"对不起，您的金币余额不足，可充值Pemba币后再来支持您喜欢的主播哦！",
                         kBoxRecharge) == 1)
        SendHostCode(kCodeRecharge, 0);
      break;
    case KChannelMsg::eReturnPresentI_NotCherish:
      ShowPresentBox(u"对不起，您不是该主播的守护，无法赠送守护道具！");
      break;
    case KChannelMsg::eReturnPresentI_3344_Ing: ShowPresentBox(u"请耐心等待上一位追求者表白结束！"); break;
    case KChannelMsg::eReturnPresentI_TicketNoEnough:
    case KChannelMsg::eReturnPresentI_PackageNoEnough:
      ShowPresentBox(u"抱歉，道具数量不足了。先听一下音乐，稍后再来支持您喜欢的主播吧！");
      break;
    default: break;
  }
}

void CPresentPanelObj::OnPointsCardCount(uint32_t count) {
  m_normal.UpdatePointsCardCount(count);
}

// Begin and end bracket a batch for the package list; the points card count goes separately to the
// ordinary list, which shows it on its item.
void CPresentPanelObj::OnPackageCountsBegin() {
  m_package.BeginCountChanges();
}

void CPresentPanelObj::OnPackageCountChanged(uint32_t packageId, uint32_t count, bool markNew) {
  m_package.OnPackageCountChanged(packageId, count, markNew);
}

void CPresentPanelObj::OnPackageCountsEnd() {
  m_package.EndCountChanges();
}
