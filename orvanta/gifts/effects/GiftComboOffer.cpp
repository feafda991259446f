/*
 * Offers a follow-up send after a large gift of item 95 or 96. Bind finds the form and its parts
 * and has to run before the rest can show anything. ShowFor fills in the form for a qualifying
 * gift and hides it for another, Blink animates the button while the gift plays, and Send sends
 * item 97 in the same number and closes the offer.
 */
#include "orvanta/gifts/effects/GiftComboOffer.h"

#include <string>

#include "common/SkinContext.h"
#include "orvanta/app/core/MainCharacter.h"
#include "orvanta/app/core/RoomServices.h"
#include "orvanta/app/core/VideoChannelInfo.h"
#include "platform/win/wstr.h"

namespace {

CSKLImageCom* SkinImage(LPCWSTR name) {
  CSKLRes* skin = GetSkinContext().skin;
  return skin ? dynamic_cast<CSKLImageCom*>(skin->GetResObject(SKL_RES_IMAGE, name)) : nullptr;
}

}  // namespace

// Takes plain values, so the rule depends on no global state. For example, 30 of item 95 to
// another user qualifies, while 29, or a gift where the performer is the user, does not.
bool GiftComboOffer::Offered(uint32_t item, uint32_t count, bool channelKnown, bool userKnown,
                             uint32_t performerId, uint32_t ownUserId) {
  return (item == 95 || item == 96) && channelKnown && userKnown && performerId != ownUserId && count >= 30;
}

void GiftComboOffer::Bind(CSkinObjResBaseCom* form) {
  m_pForm = form ? form->GetObjectByCaption(SKL_TYPE_FORM, u"UIForm_DoubleOO", 0) : nullptr;
  // The old part pointers are cleared before the early return, so a null or missing form leaves
  // none from an earlier Bind.
  m_pSendButton = m_pCount = m_pBackground = nullptr;
  if (!m_pForm) return;
  m_pSendButton = m_pForm->GetObjectByCaption(SKL_TYPE_BUTTON, u"Button_Send", 0);
  m_pCount = m_pForm->GetObjectByCaption(SKL_TYPE_STATIC, u"Static_Scenenum", 0);
  m_pBackground = m_pForm->GetObjectByCaption(SKL_TYPE_STATIC, u"Static_BG", 0);
}

void GiftComboOffer::ShowFor(const GiftEffectInfo& gift) {
  const bool show = Offered(gift.itemid, gift.itemnum, CVideoChannelInfo::GetInstance() != nullptr,
                            CMainCharacter::GetInstance() != nullptr, CurrentPerformerId(), OwnUserId());
  if (!m_pForm) return;
  if (show) {
    if (auto* count = dynamic_cast<CSKLStaticCom*>(m_pCount))
      count->SetText2(platform::Utf8ToUtf16("X" + std::to_string(gift.itemnum)).c_str());
    if (m_pBackground) {
      m_pBackground->SetBackgroundImage(
          SkinImage(gift.itemid == 95 ? u"ComboScene_Reindeer" : u"ComboScene_Seld"));
      m_pBackground->DirectDraw();
    }
  }
  // Runs for a gift that does not qualify too, so it also takes down an offer left by the previous
  // gift.
  m_pForm->SetVisible2(show ? TRUE : FALSE, TRUE, 0);
}

void GiftComboOffer::Blink(uint32_t tick, bool playing) {
  if (!m_pSendButton || !m_pForm || !m_pForm->IsVisible()) return;
  if (!playing) {
    m_pForm->SetVisible2(FALSE, TRUE, 0);
    return;
  }
  if (tick % 2 != 0) return;
  auto* button = dynamic_cast<CSKLButtonCom*>(m_pSendButton);
  if (!button) return;
  // Odd ticks have already returned, so each picture stays for two ticks: pressed at 0, normal at
  // 2, pressed again at 4.
  CSKLImageCom* image = SkinImage((tick / 2) % 2 == 0 ? u"Btn_Send_Press" : u"Btn_Send_Normal");
  button->SetGraphicsImage(SKL_STATE_NORMAL, image);
  // Both states get the same picture, so the blinking also shows on a disabled button.
  button->SetGraphicsImage(SKL_STATE_DISABLED, image);
  button->DirectDraw();
}

void GiftComboOffer::Send(const GiftEffectInfo& current) {
  if (current.itemid == 0 || current.itemnum == 0 || !LiveRoomWindow()) return;
  if (current.itemid != 95 && current.itemid != 96) return;
  RoomServices().SendPresent(97, current.itemnum);
  // Hiding the form takes the button away once the present has been sent.
  Hide();
}

void GiftComboOffer::Hide() {
  if (m_pForm) m_pForm->SetVisible2(FALSE, TRUE, 0);
}
