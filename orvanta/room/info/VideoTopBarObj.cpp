/*
 * Handles the strip at the top of the room. InitUI finds the controls and Reset gives them their
 * starting values; clicks then arrive through OnClick, the top-most box through OnTopMostCheck and
 * the invitation menu's choice through OnInviteMenuCommand. Copying the invitation joins the
 * performer's nick from the model with the current channel id, puts the text on the clipboard and
 * shows a tip. The model and the mobile toggle are set from outside and may be absent.
 */
#include "orvanta/room/info/VideoTopBarObj.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "common/SkinContext.h"
#include "orvanta/app/core/AppUtil.h"
#include "orvanta/app/core/Helpers.h"
#include "orvanta/app/core/SetupConfig.h"
#include "orvanta/app/core/VideoChannelInfo.h"
#include "orvanta/app/host/HostLink.h"
#include "orvanta/room/info/TipsNearOwner.h"
#include "orvanta/room/model/ChannelModel.h"
#include "platform/display/clipboard_api.h"
#include "platform/gfx/global_memory.h"
#include "platform/win/win32.h"

namespace {

constexpr UINT kInviteHiddenItem = 690;
constexpr UINT kInviteCopyItem = 691;
constexpr uint32_t kCodeReturnToHost = 22;

// The cast is unchecked, so T has to be the class that belongs to the given type. A null parent
// gives null, which lets lookups be chained.
template <class T>
T* Find(CSkinObjResBaseCom* parent, int type, LPCWSTR caption) {
  return parent ? static_cast<T*>(parent->GetObjectByCaption(type, caption, 0)) : nullptr;
}

// The low 32 bits as a signed decimal number, as the channel number is shown.
CString ChannelNumberText(uint64_t channelId) {
  // Room for the longest result, -2147483648, which takes 11 characters and the terminator.
  char text[16];
  std::snprintf(text, sizeof text, "%d", static_cast<int32_t>(static_cast<uint32_t>(channelId)));
  return AnsiToWide(text);
}

}  // namespace

CString FormatInviteText(const std::string& performerNick, uint64_t channelId) {
  CString prefix = AnsiToWide(performerNick);
  // The lead-in is added only with a nick, so an unknown performer leaves a text that starts at
  // the next sentence.
  if (!prefix.IsEmpty()) prefix = CString(u"这货要火！") + prefix;
  char link[32];
  // The link carries all 64 bits, unlike the number in the bar: channel 4294967297 is shown as 1
  // but linked in full.
  std::snprintf(link, sizeof link, "%" PRIu64, channelId);
  return prefix + u"精彩表演正在进行中。太好玩了~快加入我们吧！\n点击进入频道：pz://" + AnsiToWide(link);
}

bool CVideoTopBarObj::InitUI(CSkinObjResBaseCom* form, CWnd* owner) {
  if (!form || !owner) return false;
  m_pForm = form;
  m_pOwner = owner;
  m_pChannelId = Find<CSKLSimpleEditCom>(form, SKL_TYPE_SIMPLEEDIT, u"SimpleEdit_ChannelID");
  m_pOnlineNumber = Find<CSKLButtonCom>(form, SKL_TYPE_BUTTON, u"Button_OnlineNumber");
  // These buttons sit in a nested form. If it is missing they stay null, and OnClick, which
  // refuses a null control, never matches them.
  if (CSkinObjResBaseCom* buttons = form->GetObjectByCaption(SKL_TYPE_FORM, u"UIForm_SysBtnNormal", 0)) {
    m_pContact = Find<CSKLButtonCom>(buttons, SKL_TYPE_BUTTON, u"Button_ContactOffcial");
    m_pCollect = Find<CSKLButtonCom>(buttons, SKL_TYPE_BUTTON, u"Button_Collect");
    m_pInvite = Find<CSKLButtonCom>(buttons, SKL_TYPE_BUTTON, u"Button_Ticket");
    if (CSKLRes* skin = GetSkinContext().skin)
      m_pInviteMenu = static_cast<CSKLPopupMenuCom*>(
          skin->GetResObject(SKL_TYPE_POPUPMENU, u"PopupMenu_ChannelInvite_DropDown"));
    m_pTopMost = Find<CSKLCheckBoxCom>(buttons, SKL_TYPE_CHECKBOX, u"CheckBox_TopMost");
    m_pMobile = Find<CSKLButtonCom>(buttons, SKL_TYPE_BUTTON, u"Button_Mobile");
    m_pReturn = Find<CSKLButtonCom>(buttons, SKL_TYPE_BUTTON, u"Btn_Return");
  }
  Reset();
  return true;
}

void CVideoTopBarObj::Reset() {
  if (m_pChannelId) m_pChannelId->SetText2(ChannelNumberText(CurrentChannelId()));
  if (m_pOnlineNumber) m_pOnlineNumber->SetText2(u"0");
  if (m_pTopMost) {
    m_pTopMost->SetValue(0);
    m_pTopMost->SetTooltip(u"窗口置顶");
  }
}

void CVideoTopBarObj::SetOnlineCount(uint32_t total) {
  if (m_pOnlineNumber) m_pOnlineNumber->SetText2(AnsiToWide(std::to_string(total)));
}

bool CVideoTopBarObj::OnClick(CSkinObjResBaseCom* control) {
  if (!control) return false;
  if (control == m_pContact) {
    if (const CSetupConfig* config = GetSetupConfig()) OpenUrl(config->ConnectOffical);
    return true;
  }
  if (control == m_pCollect) return true;
  if (control == m_pInvite) {
    if (m_pInviteMenu && m_pOwner) {
      m_pInviteMenu->SetItemVisible(kInviteHiddenItem, FALSE);
      const RECT r = m_pInvite->GetRect(nullptr);
      // The menu opens at the button's lower left corner; the rectangle is in client coordinates,
      // while the menu needs screen ones.
      POINT corner{r.left, r.bottom};
      m_pOwner->ClientToScreen(&corner);
      m_pInviteMenu->TrackPopupMenu(1, m_pOwner->GetSafeHwnd(), corner, nullptr);
    }
    return true;
  }
  if (control == m_pMobile) {
    if (m_mobileToggle) m_mobileToggle(m_pOwner, m_pMobile);
    return true;
  }
  if (control == m_pReturn) {
    SendHostCode(kCodeReturnToHost, 0);
    return true;
  }
  return false;
}

// Values other than 0 and 1 are ignored. The incoming state is otherwise unused, and the result is
// 1 in each case.
int CVideoTopBarObj::OnTopMostCheck(int state) {
  if ((state != 0 && state != 1) || !m_pOwner || !m_pOwner->GetSafeHwnd()) return 1;
  const HWND room = m_pOwner->GetSafeHwnd();
  // The window's style decides, not the box: another program may have changed it.
  const bool topMost = (GetWindowLongPtrW(room, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
  if (m_pTopMost) {
    // topMost is the state before the switch, so the box gets its opposite and the tooltip names
    // what the next click will do.
    m_pTopMost->SetValue(topMost ? 0 : 1);
    m_pTopMost->SetTooltip(topMost ? u"窗口置顶" : u"取消置顶");
  }
  SetWindowPos(room, topMost ? HWND_NOTOPMOST : HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  return 1;
}

bool CVideoTopBarObj::OnInviteMenuCommand(UINT item) {
  if (item != kInviteCopyItem) return false;
  CopyInviteText();
  return true;
}

void CVideoTopBarObj::CopyInviteText() {
  if (!m_pInvite) return;
  const CString text = FormatInviteText(m_pModel ? m_pModel->GetPerformerNick() : std::string(), CurrentChannelId());
  if (!OpenClipboard(nullptr)) return;
  EmptyClipboard();
  // Ten characters need 22 bytes: 20 are copied, and the last two stay zero from GMEM_ZEROINIT and
  // end the string.
  const size_t bytes = (static_cast<size_t>(text.GetLength()) + 1) * sizeof(WCHAR);
  if (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes)) {
    if (void* p = GlobalLock(block)) {
      std::memcpy(p, text.GetString(), bytes - sizeof(WCHAR));
      GlobalUnlock(block);
      if (!SetClipboardData(CF_UNICODETEXT, block)) GlobalFree(block);  // the clipboard owns it once set
    } else {
      GlobalFree(block);
    }
  }
  // Reached whether or not the text was set, since an open clipboard is closed to other programs.
  CloseClipboard();
  ShowTipsNearOwner(m_pOwner, false, u" 链接已复制！右键粘贴或按Ctrl+V发给Pemba好友/群即可。", 3000, 427, -312);
}
