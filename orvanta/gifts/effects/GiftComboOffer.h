// The combo offered under gifts 95 and 96 sent 30 or more at a time: a form over the effect with
// the count and a blinking send button that sends as many of gift 97.
#pragma once

#include <cstdint>

#include "orvanta/gifts/effects/GiftEffectInfo.h"
#include "platform/skin/skyloom.h"

class GiftComboOffer {
 public:
  // Whether a viewer is offered the combo for this gift; never the performer on the air.
  static bool Offered(uint32_t item, uint32_t count, bool channelKnown, bool userKnown, uint32_t performerId,
                      uint32_t ownUserId);

  // Finds "UIForm_DoubleOO" and its "Button_Send", "Static_Scenenum" and "Static_BG" in `form`.
  void Bind(CSkinObjResBaseCom* form);
  // At the start of an ordinary effect: shows the offer for this gift, or hides it.
  void ShowFor(const GiftEffectInfo& gift);
  // Every tick: hides the offer once the effect is over; swaps the button's picture every 2 ticks.
  void Blink(uint32_t tick, bool playing);
  // The click on the send button: gift 97 as many times as the playing gift was sent.
  void Send(const GiftEffectInfo& current);
  void Hide();

  CSkinObjResBaseCom* SendButton() const { return m_pSendButton; }
  bool IsShown() const { return m_pForm && m_pForm->IsVisible(); }

 private:
  CSkinObjResBaseCom* m_pForm = nullptr;
  CSkinObjResBaseCom* m_pSendButton = nullptr;
  CSkinObjResBaseCom* m_pCount = nullptr;
  CSkinObjResBaseCom* m_pBackground = nullptr;
};
