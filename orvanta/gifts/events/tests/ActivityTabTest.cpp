// The activity tab in the live room: the hairy-crab event's requests and replies (bounded by the
// packet), its rows, coupons, tips and web page, the mobile panel beside it, and the host's activity
// window, which is placed only while it is the host's.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>

#include "orvanta/app/host/HostLink.h"
#include "orvanta/gifts/events/ActivityTabObj.h"
#include "orvanta/gifts/events/HairyCrabTipsWnd.h"
#include "orvanta/gifts/events/tests/EventsTestSupport.h"
#include "platform/skin/skl_controls.h"
#include "platform/skin/skl_lists.h"
#include "platform/skin/skl_paint.h"
#include "platform/skin/skl_richedit.h"
#include "platform/win/wstr.h"
#include "testing/test_files.h"

namespace {

using events_test::Bytes;
using events_test::PutU32;

constexpr uint32_t kPerformer = 20001;

// One entry of the ranking reply. A userId of 0 stands for a row without a head picture to ask
// for.
struct Rank {
  uint32_t userId, number;
  std::string name;
};

// The ranking reply: header (featured user at 14, name at 18, n at 55), then `records` of 41 bytes.
Bytes RankPacket(uint32_t featured, const std::string& featuredName, uint32_t claimed,
                 const std::vector<Rank>& records) {
  // Two lead bytes and three 32-bit values fill the first 14 bytes. With the featured id, the
  // 37-byte name and the count the header comes to 59 bytes, the minimum named in the log line
  // checked below.
  Bytes p{0x24, 0x41};
  PutU32(&p, 0);
  PutU32(&p, 74);
  PutU32(&p, 2);
  PutU32(&p, featured);
  Bytes name(37, 0);
  // The field is filled with zeros first, and a longer name is cut. A name of 37 bytes fills it
  // with no terminator.
  memcpy(name.data(), featuredName.data(), std::min<size_t>(featuredName.size(), 37));
  p.insert(p.end(), name.begin(), name.end());
  // Written as given, not taken from records.size(), so a test can announce more records than the
  // packet holds.
  PutU32(&p, claimed);
  for (const Rank& r : records) {
    PutU32(&p, r.userId);
    PutU32(&p, r.number);
    Bytes n(33, 0);
    memcpy(n.data(), r.name.data(), std::min<size_t>(r.name.size(), 33));
    p.insert(p.end(), n.begin(), n.end());
  }
  return p;
}

// The coupon reply: an 18-byte header ending in the announced count, then records of 41 bytes,
// made of a zero, the discount and a 33-byte name. As in RankPacket, the count need not match the
// records.
Bytes CouponPacket(const std::vector<std::pair<uint32_t, std::string>>& coupons, uint32_t claimed) {
  Bytes p{0x24, 0x41};
  PutU32(&p, 0);
  PutU32(&p, 74);
  PutU32(&p, 4);
  PutU32(&p, claimed);
  for (const auto& [discount, name] : coupons) {
    PutU32(&p, 0);
    PutU32(&p, discount);
    Bytes n(33, 0);
    memcpy(n.data(), name.data(), std::min<size_t>(name.size(), 33));
    p.insert(p.end(), n.begin(), n.end());
  }
  return p;
}

std::string Ansi(const char16_t* text) {
  return platform::WideToAnsi(text);
}

// Gives the tests short ways to the tab, the crab event and the mobile panel, and a way to feed
// packets in as the host would. It also undoes what outlives a single test: the event switch and
// the global tips window.
class ActivityTab : public events_test::EventsRoom {
 protected:
  void TearDown() override {
    // The pop-up and the switch go first, while the room they belong to still exists; the base
    // class then takes the room down.
    if (g_pHairyCrabTipsWnd && g_pHairyCrabTipsWnd->GetSafeHwnd()) g_pHairyCrabTipsWnd->DestroyWindow();
    events_test::SetSwitch("hairy_crab", false);
    EventsRoom::TearDown();
  }
  CActivityTabObj& Tab() { return room_->m_activityTab; }
  CHairyCrabObj& Crab() { return Tab().GetHairyCrab(); }
  bool ItemVisible(int id) {
    const int index = Tab().GetTabCtrl()->FindItemById(id);
    // An item that is not found counts as hidden, so the tests need not tell the two apart.
    return index >= 0 && Tab().GetTabCtrl()->IsItemVisible(index);
  }
  CSkinObjResBaseCom* Mobile() {
    return room_->m_pFgForm->GetObjectByCaption(SKL_TYPE_FORM, u"UIForm_MobileDown", 0);
  }
  std::u16string TextOf(CSkinObjResBaseCom* control) {
    // The control must be a text control and not null, as the cast's result is used directly.
    return dynamic_cast<CSKLTextControlCom*>(control)->GetText();
  }
  // Through the host's kind-8 record, as the host forwards it.
  void FromHost(const Bytes& packet) {
    // The record has ten bytes before the packet: the kind in two, a zero in four and the packet's
    // length in four.
    Bytes record{8, 0};
    PutU32(&record, 0);
    PutU32(&record, static_cast<uint32_t>(packet.size()));
    record.insert(record.end(), packet.begin(), packet.end());
    OnHostRecord(record.data(), static_cast<uint32_t>(record.size()));
  }
};

TEST_F(ActivityTab, TheEventAsksForDataEveryThreeSecondsAndForCouponsOnce) {
  ASSERT_NE(Tab().GetTabCtrl(), nullptr);
  // Turning the switch on sends both requests at once, before any time has run.
  events_test::SetSwitch("hairy_crab", true);
  // Builds the expected record: ten bytes of record header, then a packet of 14 bytes, or 18 with
  // the extra zero at its end. That gives the 24 and 28 bytes asserted below.
  auto packet = [](uint32_t sub, bool tail) {
    Bytes r{7, 0};
    PutU32(&r, 0);
    PutU32(&r, tail ? 18 : 14);
    r.push_back(0x24);
    r.push_back(0x41);
    PutU32(&r, 0);
    PutU32(&r, 74);
    PutU32(&r, sub);
    if (tail) PutU32(&r, 0);
    return r;
  };
  const Bytes data = packet(1, true), coupons = packet(3, false);
  ASSERT_EQ(data.size(), 28u);
  ASSERT_EQ(coupons.size(), 24u);
  EXPECT_EQ(RecordsOfKind(7), (std::vector<Bytes>{data, coupons}));
  // Cleared so that the next check sees only what the timer sends.
  host_.records.clear();
  // Just past one period of three seconds and well short of the second, so exactly one data
  // request is due and no further coupon request.
  Run(3100);
  EXPECT_EQ(RecordsOfKind(7), (std::vector<Bytes>{data}));
  events_test::SetSwitch("hairy_crab", false);
  host_.records.clear();
  // Two full periods: a timer that had survived the switch would have sent by now.
  Run(6100);
  EXPECT_TRUE(RecordsOfKind(7).empty());
}

TEST_F(ActivityTab, TheRankingFillsAsManyRowsAsThePacketHolds) {
  ASSERT_EQ(Crab().GetRows().size(), 3u);
  FromHost(RankPacket(9, "", 1, {{31, 5, "a"}}));  // switch off: nothing
  EXPECT_FALSE(ItemVisible(101));
  events_test::SetSwitch("hairy_crab", true);
  // claimed is the count written into the packet, while records are those it really carries. names
  // has an entry for each of the three rows, empty where a row must be blank.
  struct Case {
    const char* what;
    uint32_t claimed;
    std::vector<Rank> records;
    std::vector<std::u16string> names;  // the three rows
    std::vector<uint32_t> asked;        // head pictures asked of the host
  };
  // In "five" the records beyond three rows are dropped, and user 0 keeps its row but gets no
  // picture request, leaving 31 and 33. The last two cases announce more than they carry, 4 for
  // one record and 0xFFFFFFFF for two. Multiplied by 41, that last count would not fit in 32 bits,
  // so the rows have to follow the bytes that arrived.
  const std::vector<Case> table = {
      {"one", 1, {{31, 5, Ansi(u"蟹王")}}, {u"蟹王", u"", u""}, {31}},
      {"five",
       5,
       {{31, 5, "a"}, {0, 4, "b"}, {33, 3, "c"}, {34, 2, "d"}, {35, 1, "e"}},
       {u"a", u"b", u"c"},
       {31, 33}},
      {"beyond the packet", 4, {{41, 9, "x"}}, {u"x", u"", u""}, {41}},
      {"far beyond", 0xFFFFFFFFu, {{42, 9, "y"}, {43, 8, "z"}}, {u"y", u"z", u""}, {42, 43}},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.what);
    // Each case counts only its own picture requests.
    host_.records.clear();
    FromHost(RankPacket(7, "", c.claimed, c.records));
    std::vector<std::u16string> names;
    for (const HairyCrabRankRow& row : Crab().GetRows()) names.push_back(TextOf(row.name));
    EXPECT_EQ(names, c.names);
    std::vector<uint32_t> asked;
    // The user id follows the two bytes of the kind, lowest byte first.
    for (const Bytes& r : RecordsOfKind(4)) asked.push_back(r[2] | r[3] << 8 | r[4] << 16 | r[5] << 24);
    EXPECT_EQ(asked, c.asked);
  }
  // These checks look at what the last case of the table left behind: featured user 7 without a
  // name, and "z" with number 8 in the second row.
  EXPECT_EQ(TextOf(Crab().GetFeatured()), u"7");  // a featured user without a name shows the id
  EXPECT_EQ(TextOf(Crab().GetRows()[1].number), u"8");
  EXPECT_TRUE(ItemVisible(101));
  EXPECT_FALSE(Mobile()->IsVisible());

  // Shorter than its header: dropped with a line in the log.
  orvanta_test::LogTail log;
  Bytes cut = RankPacket(7, "", 1, {});
  // Ends within the featured user's name, which covers bytes 18 to 54, so the count and the
  // records are missing.
  cut.resize(40);
  FromHost(cut);
  EXPECT_TRUE(log.Contains(platform::Utf16ToUtf8(u"不足59字节")));

  events_test::SetSwitch("hairy_crab", false);
  // Switching off undoes both effects: the event's item goes and the mobile panel returns.
  EXPECT_FALSE(ItemVisible(101));
  EXPECT_TRUE(Mobile()->IsVisible());
}

TEST_F(ActivityTab, CouponLinesTakeTheColourOfTheirDiscountAndCutLongNames) {
  events_test::SetSwitch("hairy_crab", true);
  CSKLShowRichEditCom* list = Crab().GetCouponList();
  ASSERT_NE(list, nullptr);
  // The count of 9 is again more than the four records sent. The first two names sit on either
  // side of the length limit: ten letters are cut to eight and dots, nine stay whole.
  FromHost(CouponPacket({{8, "abcdefghij"}, {9, "abcdefghi"}, {7, Ansi(u"七折客")}, {6, "six"}}, 9));
  ASSERT_EQ(list->GetLineCount(), 4);
  struct Want {
    std::u16string text;
    COLORREF colour;
  };
  // Discounts 8 and 9 have colours of their own, while 7 and 6 share one.
  const Want want[] = {{u"恭喜abcdefgh...获得8折闸蟹券", RGB(75, 158, 255)},
                       {u"恭喜abcdefghi获得9折闸蟹券", RGB(44, 255, 253)},
                       {u"恭喜七折客获得7折闸蟹券", RGB(212, 136, 255)},
                       {u"恭喜six获得6折闸蟹券", RGB(212, 136, 255)}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(list->GetLineText(i), want[i].text);
    const auto& runs = list->GetLineRuns(i);
    // A line is made of four runs: the opening words in grey, the name in the discount's colour,
    // the words between, and the coupon in the same colour as the name.
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0].format.color, skl::ArgbOf(RGB(232, 232, 232)));
    EXPECT_EQ(runs[1].format.color, skl::ArgbOf(want[i].colour));
    EXPECT_EQ(runs[3].format.color, skl::ArgbOf(want[i].colour));
  }
  // A horn's coupon line comes whatever the switch says.
  events_test::SetSwitch("hairy_crab", false);
  FromHost(CouponPacket({{8, "late"}}, 1));
  // Still four lines: with the switch off the packet adds nothing, while the direct call below
  // does.
  EXPECT_EQ(list->GetLineCount(), 4);
  Crab().AppendCouponMessage(u"号角", u"8折");
  EXPECT_EQ(list->GetLineCount(), 5);
}

TEST_F(ActivityTab, WithoutAPerformerTheHostIsAskedForNoActivityWindow) {
  // Id 0 means no performer. The call below still passes a window, to show that it is not placed
  // in this case.
  channel_.m_performer.id = 0;
  Tab().ShowCommonActivity(host_.hwnd());
  // The two bytes of kind 10 and a performer id of 0; it must be the only record of that kind.
  Bytes zero{10, 0, 0, 0, 0, 0};
  EXPECT_EQ(RecordsOfKind(10), (std::vector<Bytes>{zero}));
  EXPECT_FALSE(ItemVisible(102));
}

TEST_F(ActivityTab, TheHostsWindowIsPlacedOverItsPageAndTheMobilePanelGivesWay) {
  channel_.m_performer.id = kPerformer;
  // Made by the test's own process, unlike the window in the next test, so it may be placed. Its
  // width of 120 is used in the position check below.
  HWND web = CreateWindowExW(0, u"FakeHost", u"activity", WS_POPUP, 0, 0, 120, 40, nullptr, nullptr, nullptr,
                             nullptr);
  ASSERT_NE(web, nullptr);
  Tab().ShowCommonActivity(web);
  EXPECT_TRUE(ItemVisible(102));
  EXPECT_EQ(Tab().GetTabCtrl()->GetCurSel(), 2);
  EXPECT_EQ(Tab().GetPlacer().GetWindow(), web);
  EXPECT_FALSE(Mobile()->IsVisible());
  RECT placed{};
  GetWindowRect(web, &placed);
  CSkinObjResBaseCom* page =
      Tab().GetTabCtrl()->GetObjectByCaption(SKL_TYPE_FORM, u"UIForm_ActivityCommon", 0);
  // The page's rectangle is in the room's client coordinates, while GetWindowRect gives screen
  // coordinates, so the corner is converted before they are compared.
  RECT a = page->GetRect();
  POINT corner{a.left, a.top};
  ClientToScreen(hwnd(), &corner);
  // Centred across the page: a page 300 wide puts the window 90 to the right of the page's left
  // edge.
  EXPECT_EQ(placed.left, corner.x + ((a.right - a.left) - 120) / 2);

  // The performer changes: the page goes and the host is asked again with the performer's id; the
  // host's window stays the host's to hide.
  ASSERT_TRUE(IsWindowVisible(web));
  // Drops the records from showing the window, so that only the new request is compared.
  host_.records.clear();
  Tab().HideCommonActivity();
  Bytes ask{10, 0};
  PutU32(&ask, kPerformer);
  EXPECT_EQ(RecordsOfKind(10), (std::vector<Bytes>{ask}));
  EXPECT_FALSE(ItemVisible(102));
  EXPECT_TRUE(Mobile()->IsVisible());
  EXPECT_TRUE(IsWindowVisible(web));
  DestroyWindow(web);
}

// A window of another process: host-sim's own window, whose handle the program it starts is given.
TEST_F(ActivityTab, AWindowOfAnotherProcessIsNeverPlaced) {
  channel_.m_performer.id = kPerformer;
  // The process id keeps runs at the same time from sharing files.
  const std::string dir = "/tmp/orvanta_events_" + std::to_string(getpid());
  mkdir(dir.c_str(), 0700);
  // The script writes its first argument to the handle file, then sleeps so that the window is
  // still there while the test looks at it.
  const std::string script = dir + "/prog.sh", handleFile = dir + "/handle";
  {
    std::ofstream s(script);
    s << "#!/bin/sh\necho \"$1\" > " << handleFile << "\nsleep 10\n";
  }
  chmod(script.c_str(), 0700);
  const char* programDir = getenv("ORVANTA_PROGRAM_DIR");
  ASSERT_NE(programDir, nullptr) << "CTest names the program folder";
  // Started in the background, so system returns at once and its 0 does not show that the script
  // has run. The wait for the handle file below does that.
  const std::string command =
      std::string(programDir) + "/host-sim --timeout 15 -- " + script + " > /dev/null 2>&1 &";
  ASSERT_EQ(system(command.c_str()), 0);
  const std::string text = test_child::FirstLineOnceWritten(handleFile, std::chrono::seconds(5));
  ASSERT_EQ(text.rfind("-hCopydata", 0), 0u) << text;
  // "-hCopydata" is ten characters long, so the handle's digits start at index 10:
  // "-hCopydata1234" gives 1234.
  HWND foreign = U32ToHandle(static_cast<uint32_t>(std::stoul(text.substr(10))));
  ASSERT_TRUE(IsWindow(foreign));
  // The position before the call, to compare with the one after it; an empty placer alone would
  // not show that the window stayed where it was.
  RECT before{};
  GetWindowRect(foreign, &before);
  orvanta_test::LogTail log;
  Tab().ShowCommonActivity(foreign);
  EXPECT_EQ(Tab().GetPlacer().GetWindow(), nullptr);
  RECT after{};
  GetWindowRect(foreign, &after);
  EXPECT_EQ(after.left, before.left);
  EXPECT_EQ(after.top, before.top);
  EXPECT_TRUE(log.Contains(platform::Utf16ToUtf8(u"不属于主程序")));
  // The time limit keeps a window that does not answer from hanging the test.
  SendMessageTimeoutW(foreign, WM_CLOSE, 0, 0, SMTO_NORMAL, 2000, nullptr);
  unlink(script.c_str());
  unlink(handleFile.c_str());
  rmdir(dir.c_str());
}

TEST_F(ActivityTab, TheQuestionTipsShowWithoutTheFocusAndGoOnceTheCursorLeaves) {
  events_test::SetSwitch("hairy_crab", true);
  CSkinObjResBaseCom* question = Crab().GetQuestionButton();
  ASSERT_NE(question, nullptr);
  // The cursor is really moved, because the pop-up's timer reads its position and does not rely on
  // the enter event.
  platform::SetCursorPosition(ScreenPoint(question));
  EXPECT_TRUE(Crab().OnMouseEnter(question));
  ASSERT_NE(g_pHairyCrabTipsWnd, nullptr);
  const HWND tips = g_pHairyCrabTipsWnd->GetSafeHwnd();
  EXPECT_TRUE(IsWindowVisible(tips));
  EXPECT_NE(GetForegroundWindow(), tips);
  // Longer than the pop-up's 1500 ms watch time, so at least one check has run with the cursor on
  // the button.
  Run(1600);
  EXPECT_TRUE(IsWindowVisible(tips));  // the cursor is still on the button
  // Far from both the button and the pop-up; being outside only one of them would keep it open.
  platform::SetCursorPosition(POINT{5000, 5000});
  Run(1600);
  // The pop-up is hidden, not destroyed, so the handle read earlier can still be asked. TearDown
  // destroys it.
  EXPECT_FALSE(IsWindowVisible(tips));
  EXPECT_TRUE(Tab().OnButtonClick(question));
}

TEST_F(ActivityTab, KnowMoreOpensTheEventsPageThroughTheDesktopOpener) {
  events_test::SetSwitch("hairy_crab", true);
  const std::string record = "/tmp/orvanta_crab_opened_" + std::to_string(getpid());
  const std::string opener = record + ".sh";
  {
    // Instead of opening a browser, the script appends the address it is given to the record file.
    std::ofstream script(opener);
    script << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> " << record << "\n";
  }
  // The file has to be executable, as it is started as a program.
  chmod(opener.c_str(), 0700);
  setenv("ORVANTA_OPENER", opener.c_str(), 1);
  static const char kUrl[] = "http://127.0.0.1:18080/activity/hairycrab";
  // sizeof counts the terminating zero, so the setting ends up as a complete string.
  memcpy(shell_.settings.HairyCrabUrl, kUrl, sizeof kUrl);
  ASSERT_NE(Crab().GetKnowMoreButton(), nullptr);
  EXPECT_TRUE(Tab().OnButtonClick(Crab().GetKnowMoreButton()));
  // A loaded machine starts it late.
  const std::string text = test_child::FirstLineOnceWritten(record, std::chrono::seconds(10));
  EXPECT_EQ(text, kUrl);
  // The environment belongs to the whole process; left set, later tests would go to a script that
  // is deleted here.
  unsetenv("ORVANTA_OPENER");
  unlink(opener.c_str());
  unlink(record.c_str());
}

}  // namespace
