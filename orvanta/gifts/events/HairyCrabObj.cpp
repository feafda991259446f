/*
 * Asks the host for event data, decodes the packets that come back and writes them into the page's
 * ranking rows and coupon list. Init binds the controls and, if the switch is on, starts the
 * requests; a later switch change starts or stops them. A rank packet brings up the tab item,
 * fills the rows and asks for head pictures, which OnHeadImage matches to rows by the user id kept
 * in each logo. Coupon packets only append lines. Whether the tab item is shown is a static flag,
 * shared by all instances.
 */
#include "orvanta/gifts/events/HairyCrabObj.h"

#include <algorithm>
#include <memory>
#include <string>

#include "common/DrawHelpers.h"
#include "orvanta/Net/ChannelRequests.h"
#include "orvanta/app/core/LogFile.h"
#include "orvanta/app/host/ActivitySwitch.h"
#include "orvanta/app/host/HostLink.h"
#include "orvanta/app/host/HostRecord.h"
#include "orvanta/app/res/BitmapHelpers.h"
#include "orvanta/gifts/events/ActivityTabObj.h"
#include "orvanta/gifts/events/HairyCrabTipsWnd.h"
#include "platform/skin/skl_controls.h"
#include "platform/skin/skl_richedit.h"
#include "platform/win/wstr.h"

namespace {

constexpr int kHairyCrabSwitch = 10;
constexpr uint32_t kEvent = 74;
constexpr uint32_t kRequestMs = 3000;
constexpr int kHeadSize = 30;
// A record's name fills what two u32 fields leave of its 41 bytes, 8 + 33. The featured name runs
// from offset 18 to 55, where the record count begins.
constexpr uint32_t kNameBytes = 33, kFeaturedNameBytes = 37;
constexpr COLORREF kPlain = RGB(232, 232, 232);
constexpr int kSongRise = 20;
constexpr int kRowCount = 3;

bool SwitchOn() {
  const CActivitySwitch* switches = CActivitySwitch::GetInstance();
  return switches && switches->IsOpen(kHairyCrabSwitch);
}

// A kind-7 record around an event packet: 0x24 0x41, u32 0, u32 74, u32 sub-code, and a u32 0 more
// for the data request.
void SendEventPacket(uint32_t subCode, bool withTail) {
  std::vector<uint8_t> packet{0x24, 0x41};
  auto u32 = [&packet](uint32_t v) {
    // The low byte goes first, so 74 is written as 4A 00 00 00. The packet has 14 bytes, or 18
    // with the tail.
    for (int i = 0; i < 4; ++i) packet.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  u32(0);
  u32(kEvent);
  u32(subCode);
  if (withTail) u32(0);
  HostRecordWriter record(kHostPacketOut);
  record.U32(0).U32(static_cast<uint32_t>(packet.size())).Raw(packet.data(), packet.size());
  SendToHost(record.data(), record.size());
}

// A fixed 8-bit text field of the host, as the UI shows it; never split inside a character.
CString FieldText(const HostRecordReader& r, uint32_t offset, uint32_t size) {
  const std::string text = CutAnsiText(r.Text(offset, offset + size), size);
  return CString(platform::AnsiToWide(text));
}

void SetText(CSkinObjResBaseCom* control, const CString& text) {
  if (auto* t = dynamic_cast<CSKLTextControlCom*>(control)) t->SetText2(text.GetString());
}

// A custom picture that does not load gives the first default head.
HBITMAP RoundHead(uint32_t customHead, uint32_t number, const CString& path) {
  HBITMAP head =
      LoadRoundUserHead(customHead ? TRUE : FALSE, static_cast<int>(number), path, kHeadSize, kHeadSize);
  // Only a failed custom picture is retried; when a default head fails, the result is null.
  return head || !customHead ? head : LoadRoundUserHead(FALSE, 1, CString(), kHeadSize, kHeadSize);
}

// How many whole records of `kRecordBytes` follow `header` in a packet of `length`, at most `claimed`.
uint32_t RecordsPresent(uint32_t claimed, uint32_t length, uint32_t header, const char* what) {
  // The length test stops the unsigned subtraction from wrapping. A rank packet of 141 bytes holds
  // (141 - 59) / 41 = 2 records, so a claim of 5 is cut to 2 and logged, and a partial record at
  // the end is ignored.
  const uint32_t present = length > header ? (length - header) / CHairyCrabObj::kRecordBytes : 0;
  if (claimed <= present) return claimed;
  WriteLog("[CHairyCrabObj] %s声明%u条记录但包长%u只够%u条，只读这些\n", what, claimed, length, present);
  return present;
}

}  // namespace

bool CHairyCrabObj::Init(CSkinObjResBaseCom* page, CWnd* owner) {
  if (!page || !owner) return false;
  m_pPage = page;
  m_pOwner = owner;
  m_pFeatured = page->GetObjectByCaption(SKL_TYPE_STATIC, u"Static_Name", 1);
  // Clearing first lets a repeated Init rebuild the rows instead of doubling them.
  m_rows.clear();
  for (int i = 1; i <= kRowCount; ++i) {
    const std::u16string caption = u"UIForm_" + platform::AnsiToWide(std::to_string(i));
    CSkinObjResBaseCom* form = page->GetObjectByCaption(SKL_TYPE_FORM, caption.c_str(), 0);
    if (!form) continue;
    HairyCrabRankRow row;
    row.logo = form->GetObjectByCaption(SKL_TYPE_LOGO, u"LogoObj_Head", 0);
    row.name = form->GetObjectByCaption(SKL_TYPE_STATIC, u"Static_Name", 0);
    row.number = form->GetObjectByCaption(SKL_TYPE_STATIC, u"Static_Number", 0);
    row.pic = form->GetObjectByCaption(SKL_TYPE_STATIC, u"Static_Pic", 0);
    // A row lacking one of these three controls is left out, and later rows move up, so an index
    // in m_rows is a rank position and not the form's number. The prize picture may be missing.
    if (!row.logo || !row.name || !row.number) continue;
    SetText(row.name, CString());
    SetText(row.number, CString());
    m_rows.push_back(row);
  }
  m_pCoupons = dynamic_cast<CSKLShowRichEditCom*>(
      page->GetObjectByCaption(SKL_TYPE_SHOWRICHEDIT, u"SKLShowRichEdit_HairyCrab", 0));
  m_pKnowMore = page->GetObjectByCaption(SKL_TYPE_BUTTON, u"Button_Knowmore", 0);
  m_pQuestion = page->GetObjectByCaption(SKL_TYPE_BUTTON, u"Button_Quesstion", 0);
  SetText(m_pFeatured, CString());
  if (m_pCoupons) {
    m_pCoupons->SetEditStyle(WS_CHILD | WS_VSCROLL | ES_SELECTIONBAR | ES_SAVESEL | ES_WANTRETURN |
                             ES_NOHIDESEL | ES_AUTOVSCROLL | ES_MULTILINE);
    m_pCoupons->SetSwitches({1, 0, 1, 1, 0});
  }
  // Requests start last, once the controls that show the answers are bound.
  if (SwitchOn()) StartEvent();
  return true;
}

void CHairyCrabObj::StartEvent() {
  if (CTimerManager* timers = CTimerManager::GetInstance())
    timers->SetTimer(this, kRequestTimer, kRequestMs, 1);
  // The first request goes out at once and the timer leads to further ones. Coupons are asked for
  // only here, since each answer appends its lines again.
  SendDataRequest();
  SendCouponRequest();
}

void CHairyCrabObj::SendDataRequest() {
  SendEventPacket(1, true);
}

void CHairyCrabObj::SendCouponRequest() {
  SendEventPacket(3, false);
}

void CHairyCrabObj::OnActivitySwitchChanged() {
  if (SwitchOn()) {
    StartEvent();
    return;
  }
  if (CTimerManager* timers = CTimerManager::GetInstance()) timers->KillTimer(this, kRequestTimer);
  // Switching on does not show the tab item by itself; that waits for a rank packet. Switching off
  // hides it right away.
  if (s_bTabShown) {
    s_bTabShown = 0;
    if (m_pTabPanel) m_pTabPanel->SetTabItem(101, 0, CString(u"大闸蟹"));
  }
}

int CHairyCrabObj::OnTimer(UINT id) {
  if (id == kRequestTimer) SendDataRequest();
  return 0;
}

void CHairyCrabObj::SetTabShown(bool shown) {
  // Rank packets keep arriving, so an unchanged state returns early and the tab item is not set
  // again each time.
  if ((s_bTabShown != 0) == shown) return;
  s_bTabShown = shown ? 1 : 0;
  if (m_pOwner && m_pTabPanel) m_pTabPanel->SetTabItem(101, shown ? 1 : 0, CString(u"大闸蟹"));
}

void CHairyCrabObj::OnRankList(const uint8_t* packet, uint32_t length) {
  if (!m_pPage || !m_pOwner || !SwitchOn() || !packet) return;
  const HostRecordReader r(packet, length);
  // After this check the fixed fields can be read: the featured user's id at 14, the name at 18
  // and the record count at 55, with records from 59 on.
  if (!r.Has(0, kRankHeader)) {
    WriteLog("[CHairyCrabObj::OnRankList] 排行包长%u不足%u字节，已丢弃\n", length, kRankHeader);
    return;
  }
  SetTabShown(true);
  const uint32_t featured = r.U32(14);
  CString featuredName;
  if (featured != 0) {
    featuredName = FieldText(r, 18, kFeaturedNameBytes);
    // A featured user without a name is shown by the id in decimal.
    if (featuredName.IsEmpty()) featuredName = CString(platform::AnsiToWide(std::to_string(featured)));
  }
  SetText(m_pFeatured, featuredName);
  const uint32_t n = RecordsPresent(r.U32(55), length, kRankHeader, "排行包");
  for (uint32_t i = 0; i < m_rows.size(); ++i) {
    const HairyCrabRankRow& row = m_rows[i];
    auto* logo = dynamic_cast<CSKLLogoObjCom*>(row.logo);
    // Rows beyond the packet's records are blanked, so a shorter ranking leaves no old names: with
    // n = 2, the third row is cleared.
    if (i >= n) {
      SetText(row.name, CString());
      SetText(row.number, CString());
      if (logo) {
        // User id 0 marks a row without a user, and OnHeadImage ignores that id.
        logo->SetUserData(0);
        logo->SetImageHandle(nullptr);
      }
      continue;
    }
    // The second row starts at 59 + 41 = 100: user id at 100, number at 104, name at 108.
    const uint32_t at = kRankHeader + i * kRecordBytes;
    const uint32_t userId = r.U32(at);
    SetText(row.name, FieldText(r, at + 8, kNameBytes));
    SetText(row.number, CString(platform::AnsiToWide(std::to_string(r.U32(at + 4)))));
    if (logo) {
      // The id is stored before the picture is asked for, because the answer finds its row by it.
      // A default head fills the gap until then.
      logo->SetUserData(userId);
      logo->SetImageHandle(RoundHead(0, 1, CString()));
    }
    if (userId != 0) {
      HostRecordWriter ask(kHostAskHeadImage);
      ask.U32(userId);
      SendToHost(ask.data(), ask.size());
    }
  }
}

void CHairyCrabObj::OnCouponList(const uint8_t* packet, uint32_t length) {
  if (!SwitchOn() || !packet) return;
  const HostRecordReader r(packet, length);
  if (!r.Has(0, kCouponHeader)) {
    WriteLog("[CHairyCrabObj::OnCouponList] 闸蟹券包长%u不足%u字节，已丢弃\n", length, kCouponHeader);
    return;
  }
  const uint32_t n = RecordsPresent(r.U32(14), length, kCouponHeader, "闸蟹券包");
  for (uint32_t i = 0; i < n; ++i) {
    // Coupon records are as long as ranking records, but the field at offset 4 holds the discount;
    // the first record starts at 18.
    const uint32_t at = kCouponHeader + i * kRecordBytes;
    // The text built here must keep this form, as AppendCouponMessage picks its colour by
    // comparing it: 8 gives "8折" and the first colour.
    const std::u16string discount = platform::AnsiToWide(std::to_string(r.U32(at + 4))) + u"折";
    AppendCouponMessage(FieldText(r, at + 8, kNameBytes), CString(discount));
  }
}

void CHairyCrabObj::OnHeadImage(uint32_t userId, uint32_t customHead, uint32_t defaultHead,
                                const CString& path) {
  if (userId == 0) return;
  for (const HairyCrabRankRow& row : m_rows) {
    auto* logo = dynamic_cast<CSKLLogoObjCom*>(row.logo);
    // An answer for a user who has since left the ranking matches no row and is dropped. The loop
    // goes on after a match, so a user listed twice gets both pictures.
    if (!logo || logo->GetUserData() != userId) continue;
    // Default heads are numbered 1 to 68; 0 or 69 becomes 1.
    const uint32_t number = defaultHead >= 1 && defaultHead <= 68 ? defaultHead : 1;
    logo->SetImageHandle(RoundHead(customHead, number, path));
  }
}

void CHairyCrabObj::AppendCouponMessage(const CString& name, const CString& discount) {
  if (!m_pCoupons) return;
  const std::u16string& off = discount.str();
  const COLORREF color = off == u"8折"   ? RGB(75, 158, 255)
                         : off == u"9折" ? RGB(44, 255, 253)
                                         : RGB(212, 136, 255);
  std::u16string shown = name.str();
  // Nine characters still fit whole, while ten are cut to the first eight plus three dots.
  if (shown.size() > 9) shown = shown.substr(0, 8) + u"...";
  m_pCoupons->BeginLine();
  // The four runs share one line, so they have to stay between BeginLine and EndLine; the name and
  // the coupon take the discount's colour, the words between them the plain one.
  auto run = [&](const std::u16string& text, COLORREF c) {
    m_pCoupons->AppendRun(text.c_str(), c, FALSE, FALSE, FALSE, 0, nullptr, kSongRise, 0, u"宋体");
  };
  run(u"恭喜", kPlain);
  run(shown, color);
  run(u"获得", kPlain);
  run(off + u"闸蟹券", color);
  m_pCoupons->EndLine();
  m_pCoupons->Scroll(1);
}

bool CHairyCrabObj::OnMouseEnter(CSkinObjResBaseCom* control) {
  if (!control) return false;
  if (m_pQuestion && control == m_pQuestion) {
    // The tips window is given the button as well as the room.
    ShowHairyCrabTipsWnd(m_pOwner, m_pQuestion);
    return true;
  }
  for (const HairyCrabRankRow& row : m_rows)
    if (row.pic && control == row.pic) return true;  // the prize picture tells nothing more
  return false;
}
