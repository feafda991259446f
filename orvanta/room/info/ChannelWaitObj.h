// The connecting overlay over the room until the channel is entered: a moving picture, a text
// naming the channel and a close button that ends the program.
#pragma once

#include "orvanta/app/res/AnimatedPlayers.h"
#include "platform/mfc/afx.h"
#include "platform/skin/skyloom.h"

class CChannelWaitObj {
 public:
  bool InitUI(CSkinObjResBaseCom* overlay, CWnd* owner);
  void Show();
  // Hides the overlay and stops its picture (the channel was entered).
  void Hide();
  bool IsShown() const;
  bool OnFreeDraw(const SKLFreeDrawInfo* paint);

  CSkinObjResBaseCom* m_pOverlay = nullptr;
  CWnd* m_pOwner = nullptr;
  CSKLFreeDrawCom* m_pAnimation = nullptr;
  CSKLStaticCom* m_pText = nullptr;
  CSKLButtonCom* m_pClose = nullptr;
  CGifPlayerObj m_gif;
};

// The image type of "sysgif\enterwaiting.gif" in the resource image table.
inline constexpr int kEnterWaitingImageType = 20;
