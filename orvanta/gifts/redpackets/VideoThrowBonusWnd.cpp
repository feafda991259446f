/*
 * Runs the form that sends a red packet. Its kind, ordinary or fans, is fixed at construction,
 * while the type button switches between a luck packet (mode 0) and a password packet (mode 1).
 * Edits are normalised and stored in m_input, which SendGive verifies against the balance before
 * sending the request. Server replies come back through the On... methods: they bring the default
 * password, the minimum counts, the fans level and the result that closes the form or shows an
 * error. An unknown kind destroys the window during layout, so callers of LayoutMode must stop
 * when it returns false.
 */
#include "orvanta/gifts/redpackets/VideoThrowBonusWnd.h"

#include <cstring>
#include <string>

#include "common/CoinText.h"
#include "common/SkinContext.h"
#include "common/SysMsgBox.h"
#include "orvanta/Net/ChannelRequests.h"
#include "orvanta/app/core/AppUtil.h"
#include "orvanta/app/core/Helpers.h"
#include "orvanta/app/core/LogFile.h"
#include "orvanta/app/core/MainCharacter.h"
#include "orvanta/app/core/ProgramContext.h"
#include "orvanta/app/core/RoomServices.h"
#include "orvanta/app/core/TipsWnd.h"
#include "orvanta/app/core/VideoChannelInfo.h"
#include "orvanta/app/host/HostLink.h"
#include "orvanta/app/text/EmoticonText.h"
#include "orvanta/gifts/redpackets/RedPacketRequests.h"
#include "orvanta/gifts/redpackets/RedPacketRoom.h"
#include "orvanta/gifts/redpackets/RedPacketTexts.h"
#include "platform/gfx/gdi.h"
#include "platform/skin/skl_controls.h"
#include "platform/skin/skl_edit.h"
#include "platform/skin/skl_menu.h"
#include "platform/skin/skl_res.h"
#include "platform/skin/skl_richedit.h"
#include "platform/win/window.h"

// Null while no form exists. ShowVideoThrowBonusWnd sets it before Create, and PostNcDestroy
// clears it.
CVideoThrowBonusWnd* g_pVideoThrowBonusWnd = nullptr;

namespace {

constexpr int kRoomLeft = 660;
constexpr int kRoomTop = 80;
constexpr int kAlphaPack = 0;  // packalpha among the program's image packs
constexpr int kFreeEmoticons = 95;
constexpr LONG kPasswordHeightTwips = 180;
// The two edit limits count characters, so the count field holds at most 99999.
constexpr int kCountChars = 5;
constexpr int kAmountChars = 8;
// Longer than both edit limits, so typed text is read whole and only longer text set by the
// program would be cut.
constexpr int kReadChars = 32;
// With fewer people online than this, OnCreate picks the text saying that no packet can be sent.
constexpr uint32_t kPeopleNeeded = 10;
constexpr LONG kBaseTopPassword = 140;
constexpr LONG kBaseTopLuck = 110;
constexpr size_t kPasswordBytes = 64;
constexpr uint32_t kCodeRecharge = 6;
constexpr uint32_t kGiveTotalAboveMaximum = 5;  // the server's verdict for a total past its maximum

// Kept outside the window, so LastFansLevel still answers after the form has closed; 0 until a
// level arrives.
uint32_t g_lastFansLevel = 0;

// A null text reads as empty, so callers can pass a control's text unchecked.
std::u16string Head(const WCHAR* text, size_t chars) {
  std::u16string s = text ? text : u"";
  if (s.size() > chars) s.resize(chars);
  return s;
}

CHARFORMATW PasswordCharFormat() {
  CHARFORMATW format{};
  format.cbSize = sizeof(format);
  // Bold, italic and underline are in the mask while their effect bits stay zero, which switches
  // them off. CFM_COLOR without the automatic colour effect makes crTextColor count.
  format.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_COLOR | CFM_SIZE | CFM_FACE | CFM_CHARSET;
  // A twip is a twentieth of a point, so 180 gives 9-point text.
  format.yHeight = kPasswordHeightTwips;
  format.crTextColor = RGB(181, 181, 181);
  format.bCharSet = DEFAULT_CHARSET;
  // The size of the literal includes its terminating zero, so the face name is copied complete.
  std::memcpy(format.szFaceName, u"宋体", sizeof(u"宋体"));
  return format;
}

CSKLImageCom* SkinImage(const WCHAR* name) {
  CSKLRes* skin = GetSkinContext().skin;
  return skin ? static_cast<CSKLImageCom*>(skin->GetResObject(SKL_RES_IMAGE, name)) : nullptr;
}

bool IsGuest() {
  const CMainCharacter* me = CMainCharacter::GetInstance();
  return me && me->m_bGuest;
}

// The coin text of an amount past 32 bits, by the same rule as FormatCoinText ("12", "12.5",
// "12.05"), so the form shows the amount typed and never a wrapped one.
CString WideCoinText(uint64_t hundredths) {
  // The cast loses nothing, because larger amounts take the path below.
  if (hundredths <= CThrowBonusInput::kMaxAmount) return FormatCoinText(static_cast<uint32_t>(hundredths));
  std::string text = std::to_string(hundredths / 100);
  const unsigned cents = static_cast<unsigned>(hundredths % 100);
  if (cents != 0) {
    text += '.';
    // The tens digit is written even when it is zero, and a zero units digit is dropped: a
    // remainder of 5 gives ".05", 50 gives ".5" and 0 gives no point at all.
    text += static_cast<char>('0' + cents / 10);
    if (cents % 10 != 0) text += static_cast<char>('0' + cents % 10);
  }
  return CString(std::u16string(text.begin(), text.end()).c_str());
}

// Without a character object the balance counts as 0.
uint32_t Balance() {
  const CMainCharacter* me = CMainCharacter::GetInstance();
  return me ? me->m_dwCoin : 0;
}

}  // namespace

CVideoThrowBonusWnd::CVideoThrowBonusWnd(CWnd* owner, uint32_t kind)
    : CPembaBaseWnd(u"Skyloom_ThrowBonus", owner, kBaseWndClose | kBaseWndMin), m_dwKind(kind) {}

uint32_t CVideoThrowBonusWnd::LastFansLevel() {
  return g_lastFansLevel;
}

// Finds the controls by caption, sets the starting values, then applies the kind. A control
// missing from the skin stays null, which is why the other methods test their pointers before use.
int CVideoThrowBonusWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CPembaBaseWnd::OnCreate(cs) == -1) return -1;
  if (!m_pFgForm) return 0;
  auto find = [&](int type, const WCHAR* caption) { return m_pFgForm->GetObjectByCaption(type, caption, 0); };
  auto text = [&](const WCHAR* caption) {
    return dynamic_cast<CSKLStaticCom*>(find(SKL_TYPE_STATIC, caption));
  };
  m_pCount = dynamic_cast<CSKLSimpleEditCom*>(find(SKL_TYPE_SIMPLEEDIT, u"SimpleEdit_Num"));
  m_pTitleType = find(SKL_TYPE_STATIC, u"Static_Title");
  m_pAmountText = text(u"Static_11");
  m_pBalance = text(u"Static_12");
  m_pError = text(u"Static_Error_Tips");
  m_pHistory = text(u"Static_History");
  m_pFansTip = text(u"Static_13");
  m_pPasswordForm = find(SKL_TYPE_FORM, u"UIForm_Password");
  if (m_pPasswordForm) {
    m_pPassword = dynamic_cast<CSKLRichEditCom*>(
        m_pPasswordForm->GetObjectByCaption(SKL_TYPE_RICHEDIT, u"RichEdit_SendPW", 0));
    m_pFace = m_pPasswordForm->GetObjectByCaption(SKL_TYPE_BUTTON, u"Button_Face", 0);
  }
  m_pBaseForm = find(SKL_TYPE_FORM, u"UIForm_BonusBase");
  if (m_pBaseForm) {
    m_pPeople =
        dynamic_cast<CSKLStaticCom*>(m_pBaseForm->GetObjectByCaption(SKL_TYPE_STATIC, u"Static_People", 0));
    m_pPeopleText =
        dynamic_cast<CSKLStaticCom*>(m_pBaseForm->GetObjectByCaption(SKL_TYPE_STATIC, u"Static_7", 0));
    m_pAmount = dynamic_cast<CSKLSimpleEditCom*>(
        m_pBaseForm->GetObjectByCaption(SKL_TYPE_SIMPLEEDIT, u"SimpleEdit_Price", 0));
  }
  const bool fans = m_dwKind == kFans;
  // Each kind has its own send and type buttons in the skin. Only the chosen pair is made visible
  // and stored, so OnSklClick needs no test of the kind to recognise them.
  m_pSend = find(SKL_TYPE_BUTTON, fans ? u"Button_GiveBonus_2" : u"Button_GiveBonus_1");
  m_pType = dynamic_cast<CSKLButtonCom*>(
      find(SKL_TYPE_BUTTON, fans ? u"Button_ChangeType2" : u"Button_ChangeType1"));
  if (m_pSend) m_pSend->SetVisible2(TRUE, TRUE, 0);
  if (m_pType) m_pType->SetVisible2(TRUE, TRUE, 0);

  if (m_pPassword) {
    m_pPassword->SetEditStyle(WS_CHILD | WS_VSCROLL | ES_SELECTIONBAR | ES_SAVESEL | ES_WANTRETURN |
                              ES_NOHIDESEL | ES_AUTOVSCROLL | ES_MULTILINE);
    if (const CProgramContext* context = CProgramContext::GetInstance())
      m_pPassword->SetEmoticonModule(context->m_hResourceDlls[kAlphaPack]);
    m_pPassword->SetParams({2070, 3000, 2000, 2069, 1000, 17});
    m_pPassword->SetSwitches({1, 1, 1});
    m_pPassword->AddEmoticonSet(0, 0, kFreeEmoticons);
    m_pPassword->SetDefaultCharFormat(PasswordCharFormat());
  }
  if (m_pCount) {
    m_pCount->SetLimitText(kCountChars);
    m_pCount->SetText2(u"10");
  }
  if (m_pAmount) {
    m_pAmount->SetLimitText(kAmountChars);
    m_pAmount->SetText2(u"10");
  }
  // Passes the starting count to m_input, so the model agrees with the field before the user edits
  // anything.
  RefreshCount();
  HideError();

  const CVideoChannelInfo* channel = CVideoChannelInfo::GetInstance();
  const uint32_t online = channel ? channel->m_dwTotalMembers : 0;
  if (m_pPeople) m_pPeople->SetText2(IntToCString(static_cast<int>(online)));
  // The sentence has only a gap where the number belongs; the number itself is set on m_pPeople.
  if (m_pPeopleText)
    m_pPeopleText->SetText2(online < kPeopleNeeded ? u"直播间目前有         人，无法发红包"
                                                   : u"直播间目前有         人");

  // When this fails the window has been destroyed and the object may be gone, so no member is
  // touched after it.
  if (!SetUpKind()) return 0;
  UpdateBalance();
  PlaceBesideRoom(this, kRoomLeft, kRoomTop);
  return 0;
}

// Applies what depends on the kind: colours, background and the fans tip. Any kind other than
// kFans is drawn as ordinary until LayoutMode rejects an unknown one.
bool CVideoThrowBonusWnd::SetUpKind() {
  const bool fans = m_dwKind == kFans;
  const COLORREF colour = fans ? RGB(255, 246, 0) : RGB(255, 0, 0);
  if (fans) SendFansRedPacketInfoRequest();
  if (m_pFansTip) m_pFansTip->SetVisible2(fans ? TRUE : FALSE, TRUE, 0);
  for (CSKLTextControlCom* control :
       {static_cast<CSKLTextControlCom*>(m_pError), static_cast<CSKLTextControlCom*>(m_pAmountText),
        static_cast<CSKLTextControlCom*>(m_pBalance)})
    if (control) control->SetTextColor(colour);
  if (m_pFgForm) m_pFgForm->DirectDraw();
  if (m_pBgForm) {
    if (CSKLImageCom* picture = SkinImage(fans ? u"GiveLuckymoney_BG2" : u"GiveLuckymoney_BG"))
      m_pBgForm->SetBackgroundImage(picture);
    m_pBgForm->DirectDraw();
  }
  // Comes before the two requests, so a form of unknown kind ends without asking for limits or a
  // password.
  if (!LayoutMode()) return false;
  SendRedPacketConfigureRequest();
  SendRedPacketDefaultPasswordRequest();
  return true;
}

// Shows the current mode and runs again after each switch. The type button names the mode it would
// change to, not the current one.
bool CVideoThrowBonusWnd::LayoutMode() {
  const bool fans = m_dwKind == kFans;
  if (m_pType) {
    if (m_dwMode == 1)
      m_pType->SetText2(fans ? u"切换为粉丝拼手气红包" : u"切换为拼手气红包");
    else
      m_pType->SetText2(fans ? u"切换为粉丝口令红包" : u"切换为口令红包");
  }
  if (m_pPasswordForm) m_pPasswordForm->SetVisible2(m_dwMode == 1 ? TRUE : FALSE, TRUE, 0);
  if (m_pBaseForm) {
    RECT r = m_pBaseForm->GetRect(m_pSkin);
    const LONG height = r.bottom - r.top;
    // The password box needs room above the base form, so that form moves as a block with its
    // height kept: one 160 high spans 140 to 300 in password mode and 110 to 270 otherwise.
    r.top = m_dwMode == 1 ? kBaseTopPassword : kBaseTopLuck;
    r.bottom = r.top + height;
    m_pBaseForm->SetRect(r, m_pSkin, TRUE);
  }
  if (m_pBgForm) m_pBgForm->DirectDraw();
  // Stays null for a kind that is neither ordinary nor fans, and that is the test for an unknown
  // kind.
  const WCHAR* picture = nullptr;
  if (m_dwKind == kOrdinary) picture = m_dwMode == 0 ? u"GiveLuckymoneyType" : u"GiveLuckymoneyType1";
  if (m_dwKind == kFans) picture = m_dwMode == 0 ? u"GiveLuckymoneyType4" : u"GiveLuckymoneyType3";
  if (!picture) {
    WriteLog("红包类型无法识别, 退出\n");
    // Destroying the window leads to PostNcDestroy, which deletes this object, so only the return
    // may follow.
    DestroyWindow();
    return false;
  }
  if (m_pTitleType) {
    if (CSKLImageCom* image = SkinImage(picture)) m_pTitleType->SetBackgroundImage(image);
  }
  return true;
}

LRESULT CVideoThrowBonusWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SKL_CLICK: return OnSklClick(reinterpret_cast<CSkinObjResBaseCom*>(wParam));
    case WM_SKL_EDITCHANGE: return OnEditChange(reinterpret_cast<CSkinObjResBaseCom*>(wParam));
    case WM_SKL_BUTTONDOWN: return OnButtonDown(reinterpret_cast<CSkinObjResBaseCom*>(wParam));
    case WM_SKL_RICHEDITNOTIFY: {
      const auto* record = reinterpret_cast<const SKLRichEditNotify*>(wParam);
      // Accepts notices from the password box alone, which also guarantees OnRichEditNotify a
      // non-null m_pPassword. Others go to the base class.
      if (record && m_pPassword && record->control == m_pPassword) return OnRichEditNotify(record);
      break;
    }
    default: break;
  }
  return CPembaBaseWnd::WindowProc(msg, wParam, lParam);
}

void CVideoThrowBonusWnd::PostNcDestroy() {
  // Clearing the global here is also how ShowVideoThrowBonusWnd learns that a form ended during
  // its own creation.
  if (g_pVideoThrowBonusWnd == this) g_pVideoThrowBonusWnd = nullptr;
  delete this;
}

void CVideoThrowBonusWnd::ShowError(const CString& text) {
  if (!m_pError) return;
  m_pError->SetText2(text);
  m_pError->SetVisible2(TRUE, TRUE, 0);
}

void CVideoThrowBonusWnd::HideError() {
  if (!m_pError) return;
  m_pError->SetText2(u"");
  m_pError->SetVisible2(FALSE, TRUE, 0);
}

void CVideoThrowBonusWnd::Focus(CSkinObjResBaseCom* control) {
  if (control && m_pSkin) m_pSkin->SetFocusObject(control);
}

LRESULT CVideoThrowBonusWnd::OnSklClick(CSkinObjResBaseCom* control) {
  if (!control) return 0;
  // The old message goes first, so an error raised by this same click stays visible.
  HideError();
  if (control == m_pType) {
    m_dwMode = m_dwMode == 1 ? 0 : 1;
    // Nothing may follow in this branch but the return, since the layout can destroy the window.
    LayoutMode();
  } else if (control == m_pBtnClose) {
    CloseOrHide(true);
  } else if (control == m_pSend) {
    // A fans packet needs a current performer; id 0 means there is none.
    if (m_dwKind == kFans && CurrentPerformerId() == 0)
      ShowError(u"麦上无主播，无法发送粉丝红包");
    else
      SendGive();
  }
  return 0;
}

LRESULT CVideoThrowBonusWnd::OnEditChange(CSkinObjResBaseCom* control) {
  if (!control) return 0;
  HideError();
  if (control == m_pAmount)
    RefreshAmount();
  else if (control == m_pCount)
    RefreshCount();
  return 0;
}

void CVideoThrowBonusWnd::ShowAmountText() {
  if (m_pAmountText) m_pAmountText->SetText2(WideCoinText(m_input.TypedAmount()));
}

// Turns the typed amount into model values. It also puts the minimum count for that amount into
// the count field, replacing what the user had entered there.
void CVideoThrowBonusWnd::RefreshAmount() {
  if (!m_pAmount) return;
  const std::u16string rewritten = CThrowBonusInput::RewriteAmount(Head(m_pAmount->GetText(), kReadChars));
  // Written back only when the rewrite changed something, so acceptable typing is left alone.
  if (rewritten != m_pAmount->GetText()) m_pAmount->SetText2(rewritten.c_str());
  m_input.SetAmountText(rewritten);
  if (m_pCount) {
    CString count;
    // Read after SetAmountText, so the minimum belongs to the new amount and not to the previous
    // one.
    count.Format(u"%u", m_input.MinimumCount());
    m_pCount->SetText2(count);
  }
  RefreshCount();
  // RefreshCount returns early when there is no count field, so the amount text is brought up to
  // date here as well.
  ShowAmountText();
}

void CVideoThrowBonusWnd::RefreshCount() {
  if (!m_pCount) return;
  // The parsed number goes both into the field and into m_input, so the count shown is the count
  // that will be sent.
  const uint32_t count = CThrowBonusInput::ParseCount(Head(m_pCount->GetText(), kReadChars));
  CString text;
  text.Format(u"%u", count);
  m_pCount->SetText2(text);
  m_input.SetCount(count);
  ShowAmountText();
}

// The box runs a message loop during which the form may be destroyed, so no member is used after
// it and callers return at once. Only a result of 1 sends the recharge code.
void CVideoThrowBonusWnd::ShowBalanceBox() {
  const int pressed =
      ShowSysMsgBox(u"对不起，您的Pemba币余额不足，可充值后再来发红包哦。", this, 4, 4, u"Pemba提示");
  if (pressed == 1) SendHostCode(kCodeRecharge, 0);
}

// Every failed check shows its reason and returns; only kOk reaches the request. The form stays
// open after sending, until OnGiveResult brings the verdict.
void CVideoThrowBonusWnd::SendGive() {
  if (IsGuest()) {
    ShowGuestAccountTips(this, m_pSend);
    return;
  }
  switch (m_input.Verify(Balance())) {
    case CThrowBonusInput::Check::kNoCount: ShowError(u"红包个数不能为空"); return;
    case CThrowBonusInput::Check::kAboveMaximum:
      // The server's own refusal of a total past its maximum, with the most the request carries.
      ShowError(GiveResultText(kGiveTotalAboveMaximum, static_cast<uint32_t>(CThrowBonusInput::kMaxAmount)));
      Focus(m_pAmount);
      return;
    case CThrowBonusInput::Check::kShareTooSmall:
      ShowError(u"单个红包金额不得少于0.01Pemba币");
      Focus(m_pAmount);
      return;
    case CThrowBonusInput::Check::kBalanceTooLow: ShowBalanceBox(); return;
    case CThrowBonusInput::Check::kBelowMinimum: {
      CString minimum;
      minimum.Format(u"%u", m_input.MinimumCount());
      CString text;
      text.Format(u"红包个数不得少于%s个", minimum.GetString());
      ShowError(text);
      // The minimum is put into the field and RefreshCount carries it into m_input, so pressing
      // send again uses the corrected count.
      if (m_pCount) m_pCount->SetText2(minimum);
      RefreshCount();
      Focus(m_pCount);
      return;
    }
    case CThrowBonusInput::Check::kOk: break;
  }
  // Stays empty in luck mode, even if the hidden password box still holds text.
  std::string password;
  if (m_dwMode == 1 && m_pPassword)
    password = CutAnsiText(WideToAnsi(CString(m_pPassword->GetTokenText().c_str())), kPasswordBytes);
  SendGiveRedPacket(m_input.Amount(), m_input.Count(), m_dwKind, password);
}

void CVideoThrowBonusWnd::RewritePassword(const CString& text, bool stepBack) {
  if (!m_pPassword) return;
  InsertEmoticonText(m_pPassword, text);
  if (stepBack) {
    // Puts the caret one position before the end: at 5 for a text of length 6, and at 0 for an
    // empty one.
    const int caret = m_pPassword->GetTextLength() > 0 ? m_pPassword->GetTextLength() - 1 : 0;
    m_pPassword->SetSel(caret, caret);
  }
}

// Enforces the password rules after the fact: a text that breaks one is rewritten or replaced by
// m_strLastPassword, the text remembered from the previous notice.
LRESULT CVideoThrowBonusWnd::OnRichEditNotify(const SKLRichEditNotify* record) {
  CString text(m_pPassword->GetTokenText().c_str());
  const int emoticons = m_pPassword->GetEmoticonCount();
  if (record->kind == SKL_RN_TEXTCHANGED) {
    // The box is multi-line and accepts Enter, but a password is one line, so "ab\r\nc" becomes
    // "abc".
    if (text.str().find_first_of(u"\r\n") != std::u16string::npos) {
      std::u16string flat;
      for (char16_t c : text.str())
        if (c != u'\r' && c != u'\n') flat += c;
      text = CString(flat.c_str());
      RewritePassword(text, true);
    }
    // Emoticons are taken off the length because they have a limit of their own below.
    if (m_pPassword->GetTextLength() - emoticons > kPasswordMaxChars) {
      CString tip;
      tip.Format(u"口令长度不能大于%d，请重新输入", kPasswordMaxChars);
      CBubbleTipsWnd::ShowBubbleTips(GetSafeHwnd(), m_pPassword, tip);
      RewritePassword(m_strLastPassword, false);
      text = m_strLastPassword;
    }
  }
  if (emoticons > kPasswordMaxEmoticons) {
    CString tip;
    tip.Format(u"对不起，口令中不能超过%d个表情", kPasswordMaxEmoticons);
    CBubbleTipsWnd::ShowBubbleTips(GetSafeHwnd(), m_pPassword, tip);
    if (!m_strLastPassword.IsEmpty()) {
      RewritePassword(m_strLastPassword, true);
      text = m_strLastPassword;
    }
  }
  // Reads the box again instead of using `text`, so what is remembered is what the control now
  // holds. Scroll notices change no text and are left out.
  if (record->kind != SKL_RN_SCROLLSTATE) m_strLastPassword = CString(m_pPassword->GetTokenText().c_str());
  return 0;
}

LRESULT CVideoThrowBonusWnd::OnButtonDown(CSkinObjResBaseCom* control) {
  // A missing face button ends here too, since `control` is not null, so m_pFace can be used
  // below.
  if (!control || control != m_pFace) return 1;
  if (!m_pPassword) return 0;
  RECT button = m_pFace->GetRect(m_pSkin);
  // The picker is given the button's lower left corner in screen coordinates. A corner left of the
  // origin, say at -20, is moved to 0.
  POINT corner{button.left, button.bottom};
  ::ClientToScreen(GetSafeHwnd(), &corner);
  if (corner.x < 0) corner.x = 0;
  RoomServices().ShowEmoticonPicker(this, m_pPassword, corner);
  return 0;
}

void CVideoThrowBonusWnd::OnDefaultPassword(const CString& password) {
  if (!m_pPassword) return;
  // Set before the insertion, so a change notice raised by it would already have this password to
  // fall back on.
  m_strLastPassword = password;
  InsertEmoticonText(m_pPassword, password);
}

void CVideoThrowBonusWnd::OnConfigure(std::vector<std::pair<uint32_t, uint32_t>> limits) {
  m_input.SetMinimumList(std::move(limits));
  // New limits can change the minimum for the amount already entered, so the amount is processed
  // again, which also resets the count field.
  RefreshAmount();
}

void CVideoThrowBonusWnd::OnFansLevel(uint32_t level) {
  // Stored before the test of the kind, so an ordinary form records the level as well.
  g_lastFansLevel = level;
  if (m_dwKind != kFans || !m_pFansTip) return;
  CString text;
  text.Format(u"%u级粉丝就能抢红包了哟", level);
  m_pFansTip->SetText2(text);
  m_pFansTip->SetVisible2(TRUE, TRUE, 0);
}

void CVideoThrowBonusWnd::UpdateBalance() {
  if (m_pBalance) m_pBalance->SetText2(FormatCoinText(Balance()));
}

void CVideoThrowBonusWnd::OnGiveResult(uint32_t rtncode, uint32_t limit) {
  // Only the low byte carries the verdict: 0x0101 is handled as code 1, the balance case.
  const uint32_t code = rtncode & 0xFF;
  if (code == 0) {
    // May destroy the form, so the method returns straight away.
    CloseOrHide(true);
    return;
  }
  if (code == 1) {
    // The box runs its own loop: messages and timers (even the room's end) run meanwhile.
    ShowBalanceBox();
    return;
  }
  ShowError(GiveResultText(code, limit));
}

// Opens the form or brings the existing one to the front. An open form keeps its kind; the
// argument counts only when a new one is made.
void ShowVideoThrowBonusWnd(CWnd* owner, uint32_t kind) {
  if (!g_pVideoThrowBonusWnd) {
    if (!owner || !owner->GetSafeHwnd()) return;
    // Deletes itself when its window goes, and when the window cannot be made.
    auto* form = new CVideoThrowBonusWnd(owner, kind);
    // Set before Create, because the form can end inside it; PostNcDestroy then resets this
    // pointer and the test below sees it.
    g_pVideoThrowBonusWnd = form;
    if (!form->Create(u"", owner->GetSafeHwnd())) return;
  }
  if (!g_pVideoThrowBonusWnd) return;  // an unknown kind ended it at once
  const HWND hwnd = g_pVideoThrowBonusWnd->GetSafeHwnd();
  if (!hwnd) return;
  ::ShowWindow(hwnd, SW_SHOWNORMAL);
  ::SetForegroundWindow(hwnd);
}
