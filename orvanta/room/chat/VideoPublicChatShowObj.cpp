/*
 * Writes chat messages, gift and room notices and JSON-described messages into the chat display as
 * lines of coloured runs and links. A writer checks its data, opens a Line, adds runs and links
 * and calls End, which closes the line and scrolls. A link carries a number and a callback that
 * works on it, such as opening a user's menu or sending a code to the host. The menu's state spans
 * three methods: ShowUserMenu stores the user, UpdateUserMenu accepts news about that user alone,
 * and OnMenuCommand acts on the stored id.
 */
#include "orvanta/room/chat/VideoPublicChatShowObj.h"

#include <json/json.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "common/SkinContext.h"
#include "common/SysMsgBox.h"
#include "orvanta/app/core/AppUtil.h"
#include "orvanta/app/core/Helpers.h"
#include "orvanta/app/core/LogFile.h"
#include "orvanta/app/core/MainCharacter.h"
#include "orvanta/app/core/ProgramContext.h"
#include "orvanta/app/core/VideoChannelInfo.h"
#include "orvanta/app/host/HostLink.h"
#include "orvanta/app/host/HostRecord.h"
#include "orvanta/app/res/RcDbManager.h"
#include "orvanta/app/res/ResImagePath.h"
#include "orvanta/app/text/EmoticonText.h"
#include "orvanta/gifts/panel/PackageCatalogue.h"
#include "orvanta/room/VideoRoomMainWnd.h"
#include "platform/gfx/gdi.h"
#include "platform/win/messages.h"
#include "platform/win/window.h"

namespace {

constexpr COLORREF kTag = RGB(255, 25, 112);
constexpr COLORREF kName = RGB(130, 41, 213);
constexpr COLORREF kText = RGB(206, 189, 217);
constexpr COLORREF kLink = RGB(70, 138, 255);
constexpr COLORREF kHighlight = RGB(255, 204, 0);
constexpr COLORREF kNumber = RGB(194, 112, 202);
constexpr COLORREF kPrize = RGB(233, 168, 30);
constexpr COLORREF kChatName = RGB(211, 135, 255);
constexpr COLORREF kChatText = RGB(232, 232, 232);
constexpr COLORREF kTipText = RGB(212, 92, 216);
constexpr COLORREF kTipLink = RGB(0, 0, 255);
constexpr int kLineLimit = 100;
constexpr int kGammaPack = 2;  // packgamma among the program's image packs
constexpr int kNoticeRise = 20;
constexpr LONG kChatHeightTwips = 180;
constexpr int kCodeShowUser = 4, kCodeGoChannel = 18, kCodeFollow = 20, kCodeUnfollow = 21;
constexpr uint16_t kHostUserQuery = 20;
constexpr UINT kItemFollow = 801, kItemShowUser = 802, kItemUnfollow = 803;
constexpr int kImageLockTip = 2055, kImageGuestTip = 2063;
const WCHAR kSong[] = u"宋体";

CString Wide(const std::string& ansi) {
  return AnsiToWide(ansi);
}

std::u16string Decimal(uint64_t value) {
  // The largest 64-bit number has 20 digits, so it fits with its ending zero.
  char buffer[24];
  std::snprintf(buffer, sizeof(buffer), "%llu", static_cast<unsigned long long>(value));
  return std::u16string(buffer, buffer + std::strlen(buffer));
}

// Amounts come in hundredths and keep two decimals: 1234 gives "12.34" and 5 gives "0.05". The
// suffix follows without a space, so a caller that wants one passes it.
std::u16string Money(uint32_t hundredths, const char* suffix) {
  char buffer[48];
  std::snprintf(buffer, sizeof(buffer), "%u.%02u", hundredths / 100, hundredths % 100);
  std::u16string out(buffer, buffer + std::strlen(buffer));
  return out + CString(suffix).str();
}

// The leading decimal number of a link text; 0 without one.
uint64_t LeadingNumber(const std::u16string& text) {
  uint64_t value = 0;
  // Stops at the first character that is not a digit, so "1024abc" gives 1024 and "abc" gives 0,
  // which callers take as no channel.
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') break;
    value = value * 10 + static_cast<uint64_t>(c - u'0');
  }
  return value;
}

void SendUserQuery(uint32_t userId) {
  HostRecordWriter w(kHostUserQuery);
  w.U32(userId).U32(0);
  SendToHost(w.data(), w.size());
}

// This and GoToChannel take a single DWORD so that they can serve directly as link callbacks, with
// the link's value as argument.
void ShowUser(DWORD userId) {
  SendHostCode(kCodeShowUser, userId);
}

void GoToChannel(DWORD channel) {
  // A link whose text held no number carries 0, and clicking it then does nothing.
  if (channel != 0) SendHostCode(kCodeGoChannel, channel);
}

const CMainCharacter* Me() {
  return CMainCharacter::GetInstance();
}
uint32_t MyId() {
  // Without a character the id is 0, so callers that must not act on nobody test for 0 themselves.
  return Me() ? Me()->m_dwUserId : 0;
}
std::vector<uint8_t> ReadStoreFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  uint32_t length = 0;
  CRcDbManager* store = GetRcDbManager();
  // A missing store, an empty path and a failed read all give an empty vector, so callers need
  // only test for that.
  if (!store || path.empty() || !store->GetFileData(&bytes, &length, path)) return {};
  // Cuts the buffer to the reported length; taking the smaller value keeps resize from padding it
  // with zeros when that length is larger.
  bytes.resize(std::min<size_t>(bytes.size(), length));
  return bytes;
}

}  // namespace

// Creating a Line already opens a line in the display. That is why methods finish their checks
// before they create one, and why badges and image cells are inserted after it.
CVideoPublicChatShowObj::Line::Line(CVideoPublicChatShowObj& show) : m_show(show) {
  if (m_show.m_pDisplay) m_show.m_pDisplay->BeginLine();
}

// Takes rise and face from its arguments, while Link uses the panel's current settings. A run that
// should match a link beside it passes m_nRise and m_strFace.
void CVideoPublicChatShowObj::Line::Run(const std::u16string& text, COLORREF color, int rise,
                                        const WCHAR* face) {
  if (m_show.m_pDisplay)
    m_show.m_pDisplay->AppendRun(text.c_str(), color, FALSE, FALSE, FALSE, 0, nullptr, rise, 0, face);
}

void CVideoPublicChatShowObj::Line::Link(const std::u16string& text, COLORREF color, DWORD value,
                                         std::function<void(DWORD)> callback) {
  if (m_show.m_pDisplay)
    m_show.m_pDisplay->AppendLinkRun(text.c_str(), color, std::move(callback), value, m_show.m_nRise,
                                     m_show.m_nSizeDelta, m_show.m_strFace.GetString());
}

// Must be the last call on a Line: it closes the line before it scrolls, so the scroll takes the
// finished line into account.
void CVideoPublicChatShowObj::Line::End(int scrollMode) {
  if (!m_show.m_pDisplay) return;
  m_show.m_pDisplay->EndLine();
  m_show.m_pDisplay->Scroll(scrollMode);
}

bool CVideoPublicChatShowObj::InitUI(CSkinObjResBaseCom* form, CWnd* owner) {
  if (!form || !owner) return false;
  m_pForm = form;
  m_pOwner = owner;
  m_pDisplay = dynamic_cast<CSKLShowRichEditCom*>(
      form->GetObjectByCaption(SKL_TYPE_SHOWRICHEDIT, u"SKLShowRichEdit_PublicChat", 0));
  m_pEnd = form->GetObjectByCaption(SKL_TYPE_BUTTON, u"Button_End", 0);
  // A form without the display still counts as set up. The methods that write lines check
  // m_pDisplay and then do nothing.
  if (m_pDisplay) {
    ConfigureDisplay();
    AppendWelcomeLine();
  }
  // Hidden until the display sends a notice of kind 2 that asks for it.
  if (m_pEnd) m_pEnd->SetVisible2(FALSE, TRUE, 0);
  if (CSKLRes* skin = GetSkinContext().skin)
    m_pMenu = static_cast<CSKLPopupMenuCom*>(
        skin->GetResObject(SKL_TYPE_POPUPMENU, u"PopupMenu_VideoLiveUser_Rclick"));
  return true;
}

// Face and rise are changed together because each face has its own rise: 0 for the first and 20
// for 宋体. They are read when a line is written, so a change affects later lines.
void CVideoPublicChatShowObj::SetFace(bool yaHei) {
  m_strFace = yaHei ? u"微软雅黑" : kSong;
  m_nRise = yaHei ? 0 : kNoticeRise;
}

void CVideoPublicChatShowObj::ConfigureDisplay() {
  m_pDisplay->SetEditStyle(WS_CHILD | WS_VSCROLL | ES_SELECTIONBAR | ES_SAVESEL | ES_WANTRETURN |
                           ES_NOHIDESEL | ES_AUTOVSCROLL | ES_MULTILINE);
  if (const CProgramContext* context = CProgramContext::GetInstance())
    m_pDisplay->SetEmoticonModule(context->m_hResourceDlls[kGammaPack]);
  m_pDisplay->SetParams({2070, 3000, 2000, 2069, 1000});
  m_pDisplay->SetSwitches({1, 1, 1, 1, 0, 1, 1});
  // Each row is a set number, its first code and its count. The ranges do not overlap (0 to 94,
  // 101 to 159, 200 to 251, 400 to 417, 501 to 559), so a code belongs to one set. Sets 0 and 4
  // have the same codes as the picker's two sets; a change there has to be made here too.
  static const int kSets[][3] = {{0, 0, 95}, {1, 101, 59}, {2, 200, 52}, {3, 400, 18}, {4, 501, 59}};
  for (const auto& set : kSets) m_pDisplay->AddEmoticonSet(set[0], set[1], set[2]);
}

void CVideoPublicChatShowObj::AppendWelcomeLine() {
  Line line(*this);
  const std::vector<uint8_t> picture = ReadStoreFile(GetResImagePath(1));
  // The picture is optional: when it cannot be read, the line holds only the text.
  if (!picture.empty()) {
    line.Run(u" ", 0, 0, kSong);
    // A cell is reserved first and filled by its number; -1 means that none was made, so there is
    // nothing to fill.
    const int cell = m_pDisplay->InsertImageCell(0, -2, 34, 16, 2, 12);
    if (cell != -1)
      m_pDisplay->FillImageCell(cell, picture.data(), static_cast<DWORD>(picture.size()),
                                Wide(GetResImagePath(1)).GetString());
    line.Run(u"      ", 0, 0, kSong);
  }
  line.Run(
      u" 欢迎来到Orvanta。Orvanta是绿色健康平台，24小时网警在线巡查。若直播内容包含吸烟，低俗，暴露等行为将被"
      u"封停账号噢～",
      RGB(255, 115, 168), kNoticeRise, kSong);
  line.End(3);
}

bool CVideoPublicChatShowObj::OnRichEditNotify(const SKLRichEditNotify* record) {
  // Notices of other controls are refused here. Those of the display are answered with true even
  // for kinds not listed, so the panel does not offer them to the input.
  if (!record || !m_pDisplay || record->control != m_pDisplay) return false;
  switch (record->kind) {
    case 2:
      if ((record->a == 1 || record->a == 3) && m_pEnd) {
        if (record->b != 0) {
          // The button goes right below the display, flush with its right edge: for a display
          // ending at 500,400 and a button of 60 by 20, it covers 440,400 to 500,420. It is placed
          // anew each time it is shown, because the display may have been resized since.
          const RECT display = m_pDisplay->GetRect();
          const RECT button = m_pEnd->GetRect();
          const LONG width = button.right - button.left, height = button.bottom - button.top;
          m_pEnd->SetRect(
              RECT{display.right - width, display.bottom, display.right, display.bottom + height});
        }
        m_pEnd->SetVisible2(record->b != 0 ? TRUE : FALSE, TRUE, 0);
      }
      return true;
    case 3:
      if (record->a != 0) {
        m_pDisplay->AppendTipLine(kImageLockTip, u"您已选择了【锁屏】操作。", kPrize, kSong);
      } else {
        m_pDisplay->AppendTipLine(kImageLockTip, u"您已取消了【锁屏】操作。", kPrize, kSong);
        // Only unlocking scrolls down, to catch up with what arrived meanwhile; a locked display
        // stays where the reader left it.
        m_pDisplay->ScrollToEnd();
      }
      return true;
    case 14:
      // For this kind the field carries a pointer to the link's text, and the channel is the
      // number the text starts with.
      if (const auto* text = reinterpret_cast<const WCHAR*>(record->a)) {
        const uint64_t channel = LeadingNumber(text);
        if (channel != 0) SendHostCode(kCodeGoChannel, static_cast<uint32_t>(channel));
      }
      return true;
    default: return true;
  }
}

void CVideoPublicChatShowObj::ShowUserMenu(uint32_t userId) {
  if (!m_pMenu) return;
  // The user is stored before the query goes out, since UpdateUserMenu compares against this id.
  m_nMenuUser = userId;
  // The menu starts with only the item that shows the user. Follow and unfollow stay hidden until
  // UpdateUserMenu tells which applies, and no query is sent for oneself or by a guest.
  m_pMenu->SetAllItemsVisible(FALSE);
  m_pMenu->SetItemVisible(kItemShowUser, TRUE);
  if (userId != MyId() && Me() && !Me()->m_bGuest) SendUserQuery(userId);
  POINT at{};
  GetCursorPos(&at);
  m_pMenu->TrackPopupMenu(1, m_pOwner ? m_pOwner->GetSafeHwnd() : nullptr, at);
}

void CVideoPublicChatShowObj::UpdateUserMenu(uint32_t userId, bool flag) {
  // Ignores news about a user the menu has moved on from: once it was opened for 7 and then for 9,
  // an update for 7 changes nothing.
  if (!m_pMenu || userId != m_nMenuUser) return;
  // Exactly one of the two items is shown: a true flag offers follow, a false one unfollow.
  m_pMenu->SetItemVisible(kItemFollow, flag ? TRUE : FALSE);
  m_pMenu->SetItemVisible(kItemUnfollow, flag ? FALSE : TRUE);
}

bool CVideoPublicChatShowObj::OnMenuCommand(UINT itemId) {
  switch (itemId) {
    case kItemFollow:
      // Following nobody or oneself sends nothing, yet the command still counts as handled.
      if (m_nMenuUser != 0 && m_nMenuUser != MyId()) SendHostCode(kCodeFollow, m_nMenuUser);
      return true;
    case kItemShowUser: SendHostCode(kCodeShowUser, m_nMenuUser); return true;
    case kItemUnfollow: SendHostCode(kCodeUnfollow, m_nMenuUser); return true;
    default: return false;
  }
}

void CVideoPublicChatShowObj::AppendGuestLoginTip(const CString& lead) {
  if (!m_pDisplay) return;
  m_pDisplay->InsertImageById(kImageGuestTip, TRUE);
  Line line(*this);
  // The lead text comes from the caller and ends where the first link begins, so that lead and
  // link read as one sentence.
  line.Run(lead.str(), kTipText, m_nRise, m_strFace.GetString());
  // The host program by its full path: a bare name would be looked up on the search path.
  line.Link(u"登录", kTipLink, 0, [](DWORD) { LaunchProgram(GetExeDir() + CString(u"pemba.exe"), nullptr); });
  line.Run(u"或", kTipText, m_nRise, m_strFace.GetString());
  // Both callbacks capture nothing, so the links keep working however long the line stays in the
  // display. Their value is 0 because the callbacks ignore it.
  line.Link(u"注册", kTipLink, 0,
            [](DWORD) { LaunchProgram(GetExeDir() + CString(u"pemba.exe"), u" -openRegisterWnd"); });
  line.End(3);
}

bool CVideoPublicChatShowObj::OnNotifyPublicChat(const KChannelMsg::NotifyPublicChatKChannel& message) {
  if (!m_pDisplay || !m_pDisplay->IsReady()) return false;
  // Messages for another channel are refused before a Line exists, so they leave no empty line
  // behind.
  if (message.channelid() != CurrentChannelId()) return false;
  Line line(*this);
  m_pDisplay->SetLineLimit(kLineLimit);
  InsertWealthBadges(m_pDisplay, message.userid() != 0, static_cast<int>(message.wealth_level()),
                     static_cast<int>(message.wealth_star()));
  const bool own = message.userid() == MyId();
  line.Run((Wide(message.name()) + CString(u"(")).str(), kChatName, m_nRise, m_strFace.GetString());
  // The number shown is the outer id, while the link below carries the internal user id that the
  // menu and the host codes work with.
  const std::u16string number = Decimal(message.useroutterid());
  // One's own number is plain text, so one's own messages offer no user menu.
  if (own) {
    line.Run(number + u")：", kChatName, m_nRise, m_strFace.GetString());
  } else {
    // The callback looks up the room at the time of the click instead of capturing this object. A
    // click after the room has closed then does nothing.
    line.Link(number, kChatName, message.userid(), [](DWORD user) {
      CVideoRoomMainWnd* room = GetLiveRoomWindow();
      if (room && room->GetSafeHwnd()) room->m_publicChat.GetChatShow().ShowUserMenu(user);
    });
    line.Run(u")：", kChatName, m_nRise, m_strFace.GetString());
  }
  CHARFORMATW format{};
  format.cbSize = sizeof(format);
  format.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_COLOR | CFM_SIZE | CFM_FACE | CFM_CHARSET;
  // The size change is added in twips, so a delta of 20 gives 200 twips, or 10 points.
  format.yHeight = kChatHeightTwips + m_nSizeDelta;
  format.crTextColor = kChatText;
  format.bCharSet = DEFAULT_CHARSET;
  const std::u16string& face = m_strFace.str();
  // The name field holds 32 characters. Copying at most 31 leaves the last one zero from the
  // initialization above, so a long face name is cut but stays terminated.
  std::memcpy(format.szFaceName, face.c_str(), std::min<size_t>(face.size(), 31) * sizeof(WCHAR));
  m_pDisplay->AppendTextWithEmoticons(Wide(message.text()).GetString(), &format, 100);
  // One's own message scrolls with mode 1, while other people's use mode 3, like the red-packet
  // notices.
  line.End(own ? 1 : 3);
  return true;
}

void CVideoPublicChatShowObj::AppendRedPacketNotice(const CString& name, uint64_t channelId, uint32_t amount,
                                                    uint32_t userId) {
  if (!m_pDisplay || !CVideoChannelInfo::GetInstance()) return;
  Line line(*this);
  line.Run(u"#红包通知# ", kTag);
  // The amount selects the notice: above 0, the named user has grabbed that much; at 0, the user
  // is handing out a packet, and the id becomes a link.
  if (amount != 0) {
    line.Run(name.str(), kName);
    line.Run(u"抢到飞来的红包", kText);
    line.Run(Money(amount, ""), kTag);
    line.Run(u"Pemba币", kText);
  } else {
    // The channel is named only when the packet is in another one, as readers already know their
    // own.
    if (channelId != CurrentChannelId()) {
      line.Run(u"在", kText);
      line.Run(Decimal(channelId), kTag);
      line.Run(u"频道的", kText);
    }
    line.Run((name + CString(u"(")).str(), kName);
    line.Link(Decimal(userId), kLink, userId, ShowUser);
    line.Run(u")", kName);
    line.Run(u"为大家发红包啦，快抢啊~", kText);
  }
  line.End(3);
}

void CVideoPublicChatShowObj::AppendRedPacketResultNotice(const CString& name, uint32_t total,
                                                          uint32_t grabbers, uint32_t amount,
                                                          uint32_t packageId, uint32_t packageCount,
                                                          uint32_t package2Id, uint32_t package2Count) {
  if (!m_pDisplay || !CVideoChannelInfo::GetInstance()) return;
  Line line(*this);
  // A total makes this the summary of a finished packet: the giver, the sum and the number of
  // grabbers. With a total of 0 the line tells what a single user got.
  if (total != 0) {
    line.Run(u"#红包通知# ", kTag);
    line.Run(name.str(), kName);
    line.Run(u"的", kText);
    line.Run(Money(total, "元"), kTag);
    line.Run(u"红包， 共有", kText);
    line.Run(Decimal(grabbers), kTag);
    line.Run(u"位用户抢到!", kText);
  } else {
    line.Run(name.str(), kName);
    line.Run(u"抢了", kText);
    line.Run(Money(amount, "Pemba币"), kTag);
    // An item counts only when both its id and its number are set. With package 24 and a count of
    // 2 and no second package, the line ends in "还抢了2个水晶"; the "、" appears only between two items.
    const bool first = packageId != 0 && packageCount != 0;
    const bool second = package2Id != 0 && package2Count != 0;
    if (first || second) line.Run(u"还抢了", kText);
    if (first) {
      line.Run(Decimal(packageCount), kTag);
      // The first item's names are fixed here, with a general wording for other ids; the second
      // item's name comes from the catalogue.
      line.Run(packageId == 24 ? u"个水晶" : packageId == 70 ? u"个雪糕" : u"个神秘礼物", kText);
    }
    if (second) {
      if (first) line.Run(u"、", kText);
      line.Run(Decimal(package2Count), kTag);
      line.Run(GetPackageCatalogue().GetName(package2Id).str(), kText);
    }
  }
  line.End(3);
}

void CVideoPublicChatShowObj::AppendHairyCrabCouponNotice(const CString& name, const CString& discount) {
  if (!m_pDisplay) return;
  Line line(*this);
  const std::string path = GetResImagePath(2);
  const std::vector<uint8_t> picture = ReadStoreFile(path);
  if (!picture.empty()) {
    const int cell = m_pDisplay->InsertImageCell(0, 0, 20, 20, 2, 12);
    if (cell != -1)
      m_pDisplay->FillImageCell(cell, picture.data(), static_cast<DWORD>(picture.size()),
                                Wide(path).GetString());
    line.Run(u"    ", 0, 0, kSong);
  }
  m_pDisplay->SetLineLimit(kLineLimit);
  line.Run(u"cicici~恭喜", kChatText);
  const std::u16string& off = discount.str();
  // The discount picks one colour for both the name and the coupon: blue for 8折, cyan for 9折 and
  // violet for other texts.
  const COLORREF color = off == u"8折"   ? RGB(75, 158, 255)
                         : off == u"9折" ? RGB(44, 255, 253)
                                         : RGB(212, 136, 255);
  line.Run(name.str(), color);
  line.Run(u"获得", kChatText);
  line.Run(u"大闸蟹" + off + u"券一张！", color);
  line.End(1);
}

void CVideoPublicChatShowObj::OnNotifySingerWinsActivity(
    const KChannelMsg::NotifySingerWinsActivity& message) {
  // Results for performers of other channels are dropped, for the host as well as for the display.
  if (message.singerid() != CurrentPerformerId()) return;
  const bool won = message.flag() == 1;
  // A win is reported to the host before the display is checked, so the host hears of it even when
  // there is no display to write to.
  if (won) {
    Json::Value root(Json::objectValue);
    root["strSingerName"] = message.username();
    const std::string text = Json::StyledWriter().write(root);
    SendHostText(1, text.c_str(), static_cast<int>(text.size()));
  }
  if (!m_pDisplay) return;
  Line line(*this);
  line.Run(u"#评选通知#", kTag);
  line.Run((Wide(message.username()) + CString(u"(")).str(), kName);
  line.Link(Decimal(message.singerid()), kLink, message.singerid(), ShowUser);
  line.Run(u")", kName);
  if (won) {
    line.Run(u"恭喜您获得本场胜利，奖励支持票 ", kText);
    line.Run(Decimal(message.scores()), kHighlight);
    line.Run(u"，连胜标签 ", kText);
    // A count of 3 reads "3连胜"; 0 is written as "无" instead of a zero streak.
    line.Run(message.wintimes() != 0 ? Decimal(message.wintimes()) + u"连胜" : u"无", kHighlight);
  } else {
    line.Run(u"很遗憾本场比赛失利，未获得支持票及连胜标签奖励，请下场再接再厉！", kText);
  }
  line.End(3);
}

void CVideoPublicChatShowObj::OnNotifySingerAccomplish(const KChannelMsg::NotifySingerAccomplish& message) {
  const CVideoChannelInfo* channel = CVideoChannelInfo::GetInstance();
  if (!m_pDisplay || !channel || message.singerid() != channel->PerformerId()) return;
  static const char16_t* const kTasks[] = {u"星愿任务", u"粉丝打卡任务", u"在线互动任务"};
  // The type indexes kTasks, so only 0 to 2 may pass. The test stands before the Line so that an
  // unknown type writes nothing.
  if (message.type() >= 3) return;
  Line line(*this);
  line.Run(u"#活动通知# ", kTag);
  line.Run(u"小仙女： ", kText);
  // The name is taken from the channel's performer, not from the message; the id test above makes
  // sure that both mean the same person.
  line.Run(Wide(channel->m_performer.nick).str(), kHighlight);
  line.Run(u"完成 ", kText);
  line.Run(kTasks[message.type()], kHighlight);
  line.Run(u"小星星送上祝福 ", kText);
  line.Run(u"棒棒哒~", kHighlight);
  line.End(3);
  m_pDisplay->DirectDraw();
}

void CVideoPublicChatShowObj::OnNotifyChannelRobInfo(const KChannelMsg::NotifyChannelRobInfo& message) {
  if (!m_pDisplay) return;
  static const char16_t* const kDoors[] = {u"幸运门", u"五福门", u"运通门", u"财富门",
                                           u"吉祥门", u"双喜门", u"如意门"};
  const int door = static_cast<int>(message.door());
  // Doors 0 to 6 have names. Another number leaves the name empty, and the rest of the notice is
  // still written.
  const std::u16string doorName = door >= 0 && door <= 6 ? kDoors[door] : u"";
  Line line(*this);
  line.Run(Wide(message.nickname()).str(), kName);
  line.Run(u"在 ", kPrize);
  line.Run(doorName, RGB(255, 63, 66));
  line.Run(message.identity() == 0 ? u"中 抢到了" : u"中 获得了", kPrize);
  auto number = [&](uint32_t value) { line.Run(u" " + Decimal(value) + u" ", kNumber); };
  // Only one main prize is named, coins before keys before the extra item. With coin 500 and keys
  // 2, the line shows "5.00" and leaves the keys out.
  if (message.coin() != 0) {
    line.Run(u" " + Money(message.coin(), " "), kNumber);
    line.Run(u"Pemba币", kPrize);
  } else if (message.keys() != 0) {
    number(message.keys());
    line.Run(u"把钥匙", kPrize);
  } else if (message.extandid() != 0) {
    number(message.extandnum());
    line.Run(Wide(message.extandname()).str(), kPrize);
  }
  // Crystals and candies are extras: each is added on its own with "和" after whatever main prize
  // was written.
  if (message.crystal() != 0) {
    line.Run(u"和", kPrize);
    number(message.crystal());
    line.Run(u"个水晶", kPrize);
  }
  if (message.candy() != 0) {
    line.Run(u"和", kPrize);
    number(message.candy());
    line.Run(u"个糖果", kPrize);
  }
  line.End(3);
  m_pDisplay->DirectDraw();
}

void CVideoPublicChatShowObj::OnNotifyKickUserWithTime(
    const KChannelMsg::NotifyKickUserWithTimeKChannel& message) {
  const CMainCharacter* me = Me();
  // The notice names the user it concerns; for everyone else in the room it has no effect.
  if (!me || message.useridlimit() != me->m_dwUserId) return;
  WriteLog("notify me kicked out kchannel\n");
  CWnd* room = m_pOwner;
  // The room disappears before the box opens, because the box waits for the user and the room
  // would stay on screen until it is answered.
  if (room) room->ShowWindow(SW_HIDE);
  ShowSysMsgBox(u"您已被管理员T出频道", room, 0, 4, u"Pemba提示");
  // Nothing here touches the room after the box: a nested drain may have closed it.
  PostQuitMessage(0);
}

// Builds a line from an object with "type", "resourceid" and "array". The head is checked before
// the Line is created, so a bad head writes nothing. A bad element only ends the loop: what came
// before it stays, and End still closes the line.
void CVideoPublicChatShowObj::AppendVideoMsgCommon(const std::string& json) {
  if (!m_pDisplay) return;
  Json::Value root;
  if (!ParseJsonText(json.data(), json.data() + json.size(), root, nullptr) || !root.isObject()) {
    WriteLog("[AppendVideoMsgCommon] 消息不是JSON对象，丢弃\n");
    return;
  }
  // A missing key counts as 0 and is fine, while a wrong type, such as the text "1" or a negative
  // number, clears the flag. The flag is not set back to true here, so one flag can cover several
  // reads. The value passed in must already be known to be an object.
  auto unsignedOf = [](const Json::Value& object, const char* key, bool* usable) -> uint32_t {
    const Json::Value& v = object[key];
    if (v.isNull()) return 0;
    if (!v.isUInt()) {
      *usable = false;
      return 0;
    }
    return v.asUInt();
  };
  bool usable = true;
  const uint32_t type = unsignedOf(root, "type", &usable);
  const uint32_t resource = unsignedOf(root, "resourceid", &usable);
  if (!usable) {
    WriteLog("[AppendVideoMsgCommon] type或resourceid不是数字，丢弃\n");
    return;
  }
  Line line(*this);
  // Type 0 takes a picture by its id and type 1 reads one from the store. Other types start with
  // no picture, and an unreadable picture in the store is left out.
  if (type == 0) {
    m_pDisplay->InsertImageById(static_cast<int>(resource), FALSE);
  } else if (type == 1) {
    const std::string path = GetResImagePath(static_cast<int>(resource));
    const std::vector<uint8_t> picture = ReadStoreFile(path);
    if (!picture.empty()) {
      const int cell = m_pDisplay->InsertImageCell(0, -2, 14, 16, 2, 12);
      if (cell != -1)
        m_pDisplay->FillImageCell(cell, picture.data(), static_cast<DWORD>(picture.size()),
                                  Wide(path).GetString());
      line.Run(u"   ", kName, 0);
    }
  }
  const Json::Value& items = root["array"];
  // Without an array the line ends after the picture.
  if (items.isArray()) {
    for (const Json::Value& item : items) {
      // An element whose colour or text is unusable ends the line with what came before.
      if (!item.isObject() || !item["color"].isIntegral() || !item["text"].isString()) {
        WriteLog("[AppendVideoMsgCommon] color或text类型不对，行到此为止\n");
        break;
      }
      bool good = true;
      const uint32_t flag = unsignedOf(item, "flag", &good);
      const uint32_t inid = unsignedOf(item, "inid", &good);
      if (!good) {
        WriteLog("[AppendVideoMsgCommon] flag或inid不是数字，行到此为止\n");
        break;
      }
      const Json::Value& rgb = item["color"];
      // The library throws when a negative number is read as unsigned, so those go through the
      // signed read. The cast keeps the low 32 bits: -1 becomes 0xFFFFFFFF.
      const COLORREF color =
          static_cast<COLORREF>(rgb.isUInt64() ? rgb.asUInt64() : static_cast<uint64_t>(rgb.asInt64()));
      const std::u16string text = Wide(item["text"].asString()).str();
      if (flag == 1) {
        // The text is expected in brackets: "(12345)" loses its first and last character, and
        // 12345 becomes the link between two plain brackets. The link opens the user given by
        // "inid", not by the text. Without a "(" the name stays empty.
        std::u16string name;
        if (text.find(u'(') != std::u16string::npos && text.size() >= 2)
          name = text.substr(1, text.size() - 2);
        line.Run(u"(", color);
        line.Link(name, color, inid, ShowUser);
        line.Run(u")", color);
      } else if (flag == 2) {
        // The element's text is not shown here: its leading number becomes the channel to go to,
        // under a fixed caption.
        line.Link(u"前往围观", color, static_cast<DWORD>(LeadingNumber(text)), GoToChannel);
      } else {
        line.Run(text, color);
      }
    }
  }
  line.End(3);
  m_pDisplay->DirectDraw();
}

// The reply to one's own chat request writes nothing, and its content is not looked at.
bool OnReturnPublicChat(const KChannelMsg::ReturnPublicChatKChannel& /*message*/) {
  return true;
}
