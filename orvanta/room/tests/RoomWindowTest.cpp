// The room window on the real skin: panels bound, clicks routed, the channel entered or refused,
// the performer followed; the channel model's jobs and the invitation; a skin that lacks the room's
// objects.
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KChannelMsg.pb.h"
#include "common/CommonLog.h"
#include "common/SkinContext.h"
#include "common/SkinStartup.h"
#include "orvanta/Net/ClientNetService.h"
#include "orvanta/app/core/MainCharacter.h"
#include "orvanta/app/core/ProgramContext.h"
#include "orvanta/app/core/RoomServices.h"
#include "orvanta/app/core/VideoChannelInfo.h"
#include "orvanta/app/host/HostLink.h"
#include "orvanta/gifts/BroadcastInfo.h"
#include "orvanta/gifts/GiftMessageHandlers.h"
#include "orvanta/gifts/effects/MountEnterInfo.h"
#include "orvanta/room/VideoRoomMainWnd.h"
#include "orvanta/room/info/VideoTopBarObj.h"
#include "platform/display/display.h"
#include "platform/skin/skl_test_api.h"
#include "platform/win/win32.h"
#include "sim/channel/ChannelSim.h"
#include "testing/app_fixture.h"
#include "testing/room_fixture.h"

namespace {

namespace st = skl::testing;
using orvanta_test::LogTail;
using Bytes = std::vector<uint8_t>;

constexpr uint32_t kUser = 10001;
// The low 32 bits read as signed give 3000000000 - 4294967296 = -1294967296, the number the
// overlay and the top bar show.
constexpr uint64_t kChannel = 3000000000ull;  // above 2^31: shown as a negative number

// Builds a record as the host link carries it: a 16-bit kind and then 32-bit words, all low byte
// first. Record(1, {4, 10001}) is 01 00, 04 00 00 00, 11 27 00 00.
Bytes Record(uint16_t kind, std::vector<uint32_t> words) {
  Bytes b{static_cast<uint8_t>(kind), static_cast<uint8_t>(kind >> 8)};
  for (uint32_t w : words)
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(w >> (8 * i)));
  return b;
}

// Asking empties the message queue, so a quit is reported once. The next call answers only for
// what was posted since, and the tests rely on that when they ask several times in a row.
bool QuitPosted() {
  return orvanta_test::DrainMessages();
}

using RoomWindow = orvanta_test::RoomFixture;

TEST_F(RoomWindow, BindsItsPanelsPublishesItselfAndShowsTheConnectingOverlay) {
  EXPECT_EQ(LiveRoomWindow(), room_);
  EXPECT_NE(room_->m_topBar.m_pChannelId, nullptr);
  EXPECT_NE(room_->m_topBar.m_pTopMost, nullptr);
  EXPECT_TRUE(room_->m_channelWait.IsShown());
  ASSERT_NE(room_->m_channelWait.m_pText, nullptr);
  EXPECT_EQ(std::u16string(room_->m_channelWait.m_pText->GetText()), u"正在连接频道-1294967296，请稍候...");
  EXPECT_EQ(std::u16string(room_->m_topBar.m_pChannelId->GetText()), u"-1294967296");
  EXPECT_TRUE(net_.GetRouter().HasRoute(eReturnEnterKChannel));
  // The address is noted while the room lives, since the same call gives another object once the
  // window is gone.
  IGiftMessageHandlers* giftHandlers = &GiftMessageHandlers();
  // The qualified name calls CWnd's own version directly, without virtual dispatch.
  room_->CWnd::DestroyWindow();
  EXPECT_EQ(LiveRoomWindow(), nullptr);
  EXPECT_NE(&GiftMessageHandlers(), giftHandlers);  // the gift layer's handlers went too
  EXPECT_FALSE(net_.GetRouter().HasRoute(eReturnEnterKChannel));  // the routes went with the room
}

// Clicks the room routes itself, after every panel had its turn.
TEST_F(RoomWindow, ClicksOnTheHeadTheGuardButtonAndTheReturnButtonTellTheHost) {
  // An empty list of records means the click must tell the host nothing. That holds for the head
  // when no user is set, and for the collect button.
  struct Case {
    const char16_t* caption;
    uint32_t user;
    std::vector<Bytes> records;
  };
  const Case cases[] = {
      {u"LogoObj_MyHead", kUser, {Record(1, {4, kUser})}},
      {u"LogoObj_MyHead", 0, {}},
      {u"Button_OpenGuard", kUser, {Record(1, {16, 0})}},
      {u"Btn_Return", kUser, {Record(1, {22, 0})}},
      {u"Button_Collect", kUser, {}},
  };
  for (const Case& c : cases) {
    // Captions are ASCII, so narrowing them unit by unit gives a readable trace.
    SCOPED_TRACE(std::string(c.caption, c.caption + std::char_traits<char16_t>::length(c.caption)));
    me_.m_dwUserId = c.user;
    host_.records.clear();
    CSkinObjResBaseCom* control = st::Find(hwnd(), c.caption);
    ASSERT_NE(control, nullptr);
    // The skin passes the clicked control as a pointer in WPARAM, so handing one over here takes
    // the same path as a real click.
    room_->OnSklClick(reinterpret_cast<WPARAM>(control), 0);
    EXPECT_EQ(host_.records, c.records);
    // The return button too only sends its record; ending the program is not the room's own step
    // here.
    EXPECT_FALSE(QuitPosted());
  }
}

TEST_F(RoomWindow, TheOverlaysCloseButtonQuitsWithoutAQuestion) {
  LogTail log;
  room_->OnSklClick(reinterpret_cast<WPARAM>(room_->m_channelWait.m_pClose), 0);
  EXPECT_TRUE(QuitPosted());
  // A message box is recognised by the line it writes to the log, the same mark the refusal test
  // below looks for.
  EXPECT_FALSE(log.Contains(orvanta_test::Utf8("ShowSysMsgBox")));
  // The quit is only posted, so the window is still alive at this point.
  EXPECT_NE(GetLiveRoomWindow(), nullptr);
}

TEST_F(RoomWindow, AnEnterRefusalShowsItsReasonAndEndsTheProgram) {
  // Codes without a text of their own, here 0, 6 and 11, fall back to the unknown-error reason, so
  // a new code still gives a complete sentence.
  const std::pair<int, const char16_t*> table[] = {
      {2, u"，人数已达上限"}, {3, u"，没有权限"}, {4, u"，密码错误"},     {5, u"，没找到频道"},
      {8, u"，重复加入"},     {9, u"，禁止加入"}, {10, u"，您已进入其他直播间"}, {0, u"，未知错误"},
      {6, u"，未知错误"},     {11, u"，未知错误"},
  };
  for (auto [retcode, reason] : table) EXPECT_EQ(EnterRefusalText(retcode).str(), std::u16string(u"进频道失败") + reason);

  LogTail log;
  // User and channel must both be this room's for the result to count; the last part of the test
  // changes only the channel.
  KChannelMsg::ReturnEnterKChannel result;
  result.set_userid(kUser);
  result.set_channelid(kChannel);
  result.set_retcode(KChannelMsg::JC_NOTFOUND);
  room_->OnReturnEnter(result);
  EXPECT_TRUE(log.Contains(orvanta_test::Utf8("[ShowSysMsgBox] Pemba提示: 进频道失败，没找到频道")));
  EXPECT_TRUE(QuitPosted());

  // A password request is no refusal: the program goes on and no quit is posted.
  result.set_retcode(KChannelMsg::JC_NEEDPASSWD);  // waits
  room_->OnReturnEnter(result);
  EXPECT_FALSE(QuitPosted());
  result.set_retcode(KChannelMsg::JC_NOTFOUND);
  // Only bit 32 is added, which makes 7294967296 with the same low half. The code is again one
  // that would end the program, so a comparison cut to 32 bits would show up as a quit.
  result.set_channelid(kChannel | (1ull << 32));  // another channel: all 64 bits count
  room_->OnReturnEnter(result);
  EXPECT_FALSE(QuitPosted());
  EXPECT_TRUE(room_->m_channelWait.IsShown());
}

TEST_F(RoomWindow, AnAcceptedEnterHidesTheOverlayAndFollowsThePerformer) {
  KChannelMsg::ReturnEnterKChannel result;
  result.set_userid(kUser);
  result.set_channelid(kChannel);
  result.set_retcode(KChannelMsg::JC_ALLOW);
  // The accepted result also names the performer, and the room hands that id to the channel model.
  result.set_performerid(777);
  room_->OnReturnEnter(result);
  EXPECT_FALSE(room_->m_channelWait.IsShown());
  EXPECT_EQ(channel_.PerformerId(), 777u);
  // The anchor panel's follow state goes to the host (1/2), then the performer (1/1); the activity
  // tab asks for the performer's activity window (10).
  EXPECT_EQ(host_.records, (std::vector<Bytes>{Record(1, {2, 0}), Record(1, {1, 777}), Record(10, {777})}));

  host_.records.clear();
  KChannelMsg::NotifyUserUnPerformKChannel off;
  off.set_channelid(kChannel);
  off.set_userid(778);  // not the performer: nothing
  room_->OnNotifyUserUnPerform(off);
  EXPECT_EQ(channel_.PerformerId(), 777u);
  off.set_userid(777);
  room_->OnNotifyUserUnPerform(off);
  // Zero stands for no performer.
  EXPECT_EQ(channel_.PerformerId(), 0u);
  // The same three records as on entering and in the same order, now with performer 0 in place of
  // 777.
  EXPECT_EQ(host_.records,
            (std::vector<Bytes>{Record(1, {2, 0}), Record(1, {1, 0}), Record(10, {0})}));  // told always
}

// The whole entry against channel-sim: login, enter, then the visible state and the catalogue
// request, or only the catalogue request for a user who entered invisibly.
TEST_F(RoomWindow, AfterTheEnterAVisibleUserSendsItsStateThenTheCatalogueRequestAnInvisibleOneOnlyTheLatter) {
  // Both rounds run in one room window, each against a server of its own, so the end of the loop
  // has to put back what a round changed.
  for (int invisible : {0, 1}) {
    SCOPED_TRACE(invisible ? "invisible" : "visible");
    channel_.m_bInVisible = invisible;
    sim::ChannelSim server;
    ASSERT_TRUE(server.Start());
    server.SetEnterResult(KChannelMsg::JC_ALLOW, 0);
    const std::string port = std::to_string(server.Port());
    // Each server has its own port, so the list is set anew before connecting.
    net_.SetServerList("127.0.0.1", port.c_str());
    net_.ConnectNextServer();
    auto ids = [&] { return server.MessageIds(); };
    // Waits for the number of messages, not for a fixed time: two from a visible user, one from an
    // invisible one. The exact comparison below then checks which they are and their order.
    ServeUntil([&] { return ids().size() >= (invisible ? 1u : 2u); }, std::chrono::seconds(20));
    const std::vector<uint32_t> want =
        invisible ? std::vector<uint32_t>{eRequestPresentItemInfoListKChannel}
                  : std::vector<uint32_t>{eRequestChangeHiddenStateKChannel, eRequestPresentItemInfoListKChannel};
    EXPECT_EQ(ids(), want);
    EXPECT_FALSE(room_->m_channelWait.IsShown());
    ASSERT_EQ(server.Logins().size(), 1u);
    EXPECT_EQ(server.Logins()[0].channelid, kChannel);  // all 64 bits
    // Dropped while the server still exists, since it leaves scope with the round.
    net_.Disconnect();
    // The accepted enter hid the overlay. It is shown again so that the next round's check proves
    // something.
    room_->m_channelWait.Show();
  }
}

// The web service's server list: a usable one goes to the connection; anything else is ignored
// with the overlay kept, and a failed request ends the program without a box.
TEST_F(RoomWindow, TheServerListIsTakenOnlyWhenEveryEntryReadsAsItShould) {
  struct Case {
    const char* reply;
    const char* addresses;  // null: ignored
  };
  // Each refused reply breaks one thing: no JSON at all, a code other than 0, an address that is a
  // number, a port that is a string, and ports just outside the range on both sides, -1 and 65536.
  const Case cases[] = {
      {R"({"code":0,"error":"","data":{"serverList":[{"ip":"10.0.0.1","port":8001},{"ip":"10.0.0.2","port":8002}]}})",
       "10.0.0.1 10.0.0.2 / 8001 8002"},
      {"garbage", nullptr},
      {R"({"code":1,"error":"x","data":{}})", nullptr},
      {R"({"code":-1,"error":"x","data":{}})", nullptr},
      {R"({"code":0,"error":"","data":{"serverList":[{"ip":7,"port":8001}]}})", nullptr},
      {R"({"code":0,"error":"","data":{"serverList":[{"ip":"10.0.0.1","port":"8001"}]}})", nullptr},
      {R"({"code":0,"error":"","data":{"serverList":[{"ip":"10.0.0.1","port":-1}]}})", nullptr},
      {R"({"code":0,"error":"","data":{"serverList":[{"ip":"10.0.0.1","port":65536}]}})", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    // Emptied first, so a refused reply leaves nothing to read back; otherwise the list of the
    // case before would still be there.
    net_.SetServerList("", "");
    const std::string reply = c.reply;
    // The answer is true for refused lists too: the reply counts as handled either way.
    EXPECT_TRUE(room_->OnServerListReply(true, reinterpret_cast<const uint8_t*>(reply.data()), reply.size()));
    // Ends the connecting that a usable list may have started. The addresses and ports are kept by
    // the service and can still be read.
    net_.Disconnect();
    // Joined into one text so that a single comparison covers count and order; an ignored reply
    // leaves just the slash.
    std::string got;
    for (const std::string& a : net_.GetServerAddresses()) got += a + " ";
    got += "/";
    for (int p : net_.GetServerPorts()) got += " " + std::to_string(p);
    EXPECT_EQ(got, c.addresses ? c.addresses : "/");
    EXPECT_FALSE(QuitPosted());
    EXPECT_TRUE(room_->m_channelWait.IsShown());
  }
  // A failed request brings no data, so the handler must decide on the flag before it touches the
  // null pointer.
  room_->OnServerListReply(false, nullptr, 0);
  EXPECT_TRUE(QuitPosted());
}

// The rank panel shows only to users rich enough for it; level and star count apart.
TEST_F(RoomWindow, TheWealthGateShowsTheRankPanelOnlyToRichEnoughMembers) {
  CSkinObjResBaseCom* ranks = room_->m_consumerRank.GetRoot();
  ASSERT_NE(ranks, nullptr);
  room_->m_channelWait.Hide();
  struct Case {
    uint32_t level, star, minLevel, minStar;
    uint8_t guest;
    bool shown;
  };
  // Both limits must be reached and equal is enough: 5/1 against 5/1 passes. Level 10 with star 0
  // fails on the star, and level 4 with star 9 on the level, so neither makes up for the other. A
  // guest is refused even with both limits at 0.
  const Case cases[] = {
      {0, 0, 0, 0, 0, true}, {0, 0, 0, 0, 1, false}, {10, 0, 5, 1, 0, false},
      {5, 1, 5, 1, 0, true}, {4, 9, 5, 1, 0, false}, {9, 9, 5, 1, 1, false},
  };
  for (const Case& c : cases) {
    me_.m_dwWealthLevel = c.level;
    me_.m_dwWealthStar = c.star;
    me_.m_bGuest = c.guest;
    shell_.switches.m_dwWealthLevelThreshold = c.minLevel;
    shell_.switches.m_dwWealthStarThreshold = c.minStar;
    room_->RefreshWealthGatedPanels();
    EXPECT_EQ(ranks->IsVisible() != 0, c.shown) << c.level << "/" << c.star << " against " << c.minLevel << "/"
                                                << c.minStar << " guest " << int(c.guest);
  }
}

TEST_F(RoomWindow, TheInvitationGoesToTheClipboardAsUnicodeText) {
  // Without a nick the opening words that lead up to it are left out too. The channel is printed
  // here as the full positive number, unlike on the overlay.
  EXPECT_EQ(FormatInviteText("", kChannel).str(),
            u"精彩表演正在进行中。太好玩了~快加入我们吧！\n点击进入频道：pz://3000000000");
  EXPECT_EQ(FormatInviteText("\xd0\xa1\xd2\xb9", 42).str(),  // "小夜" in code page 936
            u"这货要火！小夜精彩表演正在进行中。太好玩了~快加入我们吧！\n点击进入频道：pz://42");
  channel_.m_performer.nick = "\xd0\xa1\xd2\xb9";
  // 691 is the menu command that copies the invitation. The nick is kept as code page 936 bytes
  // and has to reach the clipboard as UTF-16.
  ASSERT_TRUE(room_->m_topBar.OnInviteMenuCommand(691));
  EXPECT_EQ(platform::display::GetClipboardText(),
            std::u16string(u"这货要火！小夜精彩表演正在进行中。太好玩了~快加入我们吧！\n点击进入频道：pz://3000000000"));
  // A command that is not the top bar's is left untaken, so others may handle it.
  EXPECT_FALSE(room_->m_topBar.OnInviteMenuCommand(690));
}

TEST_F(RoomWindow, TopMostFollowsTheWindowsOwnStyle) {
  // The window starts out not topmost, so this turns the style on, and the check box is set to
  // match.
  room_->m_topBar.OnTopMostCheck(1);
  EXPECT_TRUE(room_->GetExStyle() & WS_EX_TOPMOST);
  EXPECT_EQ(room_->m_topBar.m_pTopMost->GetValue(), 1);
  ::SetWindowPos(hwnd(), HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);  // someone else changed it
  // The box says 0, yet the window becomes topmost: the handler turns round the style the window
  // really has, which the call above had removed.
  room_->m_topBar.OnTopMostCheck(0);
  EXPECT_TRUE(room_->GetExStyle() & WS_EX_TOPMOST);
  // A state other than 0 and 1 changes nothing. Had it turned the style round like the others, the
  // window would no longer be topmost here.
  room_->m_topBar.OnTopMostCheck(7);  // no such state
  EXPECT_TRUE(room_->GetExStyle() & WS_EX_TOPMOST);
}

// A skin that lacks every panel of the room still makes a room window that runs: nothing is bound,
// every notification goes untaken, the entry still works.
// What a room window made on a skin of the test's own needs around it: the shell's objects and the
// host it registers with.
struct BareRoomShell {
  // The host window is set before any room is made, so the room's registration reaches this fake
  // host.
  BareRoomShell() {
    context.SetHostWindow(host.hwnd());
    me.m_dwUserId = kUser;
  }
  // Members are made in the order they are declared and destroyed in reverse, so these singletons
  // are there before the other objects and go after them.
  orvanta_test::ShellSingletons singletons;
  orvanta_test::FakeHost host;
  CProgramContext context;
  CMainCharacter me;
  CVideoChannelInfo channel;
  CClientNetService net;
};

// The form has the name the room asks for and nothing inside, so each panel has to cope with
// controls it cannot find.
TEST(RoomWithoutItsObjects, RunsOnAFormThatHoldsNoneOfThem) {
  platform::display::StartHeadless();
  const std::string dir = testing::TempDir() + "bare_room/";
  std::filesystem::create_directories(dir);
  {
    // The streams live in a block of their own: closing them writes the files out before the skin
    // is opened.
    std::ofstream skl(dir + "bare.skl");
    skl << R"(<Skin version="1"><Form name="Skyloom_VideoLive" width="400" height="300"></Form></Skin>)";
    std::ofstream skn(dir + "bare.skn");
    skn << R"(<Resources version="1"></Resources>)";
  }
  CSKLRes* bare = SKLGetSKLFacade()->OpenSkinW(platform::Utf8ToUtf16(dir + "bare.skl").c_str(),
                                                platform::Utf8ToUtf16(dir + "bare.skn").c_str(), 0, 0, 0);
  ASSERT_NE(bare, nullptr);
  SkinContext& c = GetSkinContext();
  // The skin context is shared by the whole process, so it is emptied before this test's skin goes
  // in; otherwise values left by an earlier test could be used.
  c = SkinContext{};
  c.skin = bare;
  RegisterProgramWndClass(u"OrvantaWnd", nullptr, nullptr, &CommonLog);
  BareRoomShell shell;
  ASSERT_EQ(CreateVideoRoomMainWnd(), 1);
  CVideoRoomMainWnd* room = GetLiveRoomWindow();
  EXPECT_EQ(room->m_topBar.m_pForm, nullptr);
  // A control that belongs to no panel. Each message about it goes past all of them, and the
  // answer 1 says that nobody took it.
  CSKLButtonCom stray;
  for (UINT msg : {WM_SKL_CLICK, WM_SKL_BUTTONDOWN, WM_SKL_ITEMACTIVATE, WM_SKL_MOUSEENTER, WM_SKL_MOUSELEAVE,
                   WM_SKL_CHECKCHANGED, WM_SKL_KILLFOCUS, WM_SKL_SETFOCUS, WM_SKL_SLIDERTRACK})
    EXPECT_EQ(room->SendMessage(msg, reinterpret_cast<WPARAM>(&stray), 0), 1) << msg;
  KChannelMsg::ReturnEnterKChannel enter;
  enter.set_userid(kUser);
  // The result is accepted only for the current channel, so it carries whatever id the fresh
  // channel object holds.
  enter.set_channelid(shell.channel.m_nChannelId);
  enter.set_retcode(KChannelMsg::JC_ALLOW);
  enter.set_performerid(9);
  room->OnReturnEnter(enter);
  // The model follows the performer even with no panel there to show it.
  EXPECT_EQ(shell.channel.PerformerId(), 9u);
  room->CWnd::DestroyWindow();
  // Called for its side effect: messages this room left, a quit among them, must not reach the
  // next test.
  QuitPosted();
  // The context would otherwise go on pointing at this test's skin.
  c = SkinContext{};
}

// The room registers with the host only once its window is up: a skin without the room's form
// makes no room and no registration; the next creation registers, and so does showing it again.
TEST(RoomRegistration, FollowsTheRoomWindowsCreation) {
  platform::display::StartHeadless();
  const std::string dir = testing::TempDir() + "registration/";
  std::filesystem::create_directories(dir);
  // The unnamed streams are destroyed at the end of their statements, so both files are complete
  // when the skin is opened.
  auto open = [&](const std::string& name, const std::string& forms) {
    std::ofstream(dir + name + ".skl") << "<Skin version=\"1\">" << forms << "</Skin>";
    std::ofstream(dir + name + ".skn") << R"(<Resources version="1"></Resources>)";
    return SKLGetSKLFacade()->OpenSkinW(platform::Utf8ToUtf16(dir + name + ".skl").c_str(),
                                        platform::Utf8ToUtf16(dir + name + ".skn").c_str(), 0, 0, 0);
  };
  CSKLRes* without = open("without", R"(<Form name="Skyloom_Other" width="40" height="30"/>)");
  CSKLRes* bare = open("bare", R"(<Form name="Skyloom_VideoLive" width="400" height="300"/>)");
  ASSERT_TRUE(without && bare);
  SkinContext& c = GetSkinContext();
  c = SkinContext{};
  c.skin = without;
  RegisterProgramWndClass(u"OrvantaWnd", nullptr, nullptr, &CommonLog);
  BareRoomShell shell;
  // The form has another name, so no window is made and the call returns 0.
  EXPECT_EQ(CreateVideoRoomMainWnd(), 0);
  // The queue is emptied before the check, so a registration that was only posted would be caught
  // as well.
  orvanta_test::DrainMessages();
  EXPECT_TRUE(shell.host.records.empty());

  // The shell stays the same: the failed attempt must leave nothing behind that stops this one.
  c.skin = bare;
  ASSERT_EQ(CreateVideoRoomMainWnd(), 1);
  CVideoRoomMainWnd* room = GetLiveRoomWindow();
  ASSERT_NE(room, nullptr);
  // The kind is the first two bytes, low byte first; records too short to hold one are skipped.
  // The shift binds tighter than the or, so no brackets are needed.
  auto kinds = [&] {
    std::vector<int> k;
    for (const auto& r : shell.host.records)
      if (r.size() >= 2) k.push_back(r[0] | r[1] << 8);
    return k;
  };
  ASSERT_EQ(kinds(), (std::vector<int>{2, 6, 7}));
  // Ten bytes are the 16-bit kind and two 32-bit words. The second word starts at offset 6 and
  // holds the room's window handle.
  ASSERT_EQ(shell.host.records[0].size(), 10u);
  uint32_t roomHandle = 0;
  memcpy(&roomHandle, shell.host.records[0].data() + 6, 4);
  // The record has room for 32 bits of the handle, so the real one is cut to the same width before
  // comparing.
  EXPECT_EQ(roomHandle, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(room->GetSafeHwnd())));
  shell.host.records.clear();
  // With a window already up no second one is made: the call returns 1, the window is the same,
  // and the three records go out once more.
  EXPECT_EQ(CreateVideoRoomMainWnd(), 1);
  EXPECT_EQ(GetLiveRoomWindow(), room);
  EXPECT_EQ(kinds(), (std::vector<int>{2, 6, 7}));
  room->CWnd::DestroyWindow();
  orvanta_test::DrainMessages();
  c = SkinContext{};
}

// ---- The channel model ----

class ModelView : public IChannelModelView {
 public:
  // Each call is noted as one line of text, so a single comparison checks which calls came, with
  // what values and in what order.
  std::vector<std::string> calls;
  void ShowPerformerPlaceholder(uint32_t id) override { calls.push_back("placeholder " + std::to_string(id)); }
  void ShowPerformerProfile(const std::string& nick, uint32_t fans, uint32_t following) override {
    calls.push_back("profile " + nick + " " + std::to_string(fans) + " " + std::to_string(following));
  }
  void ShowOnlineCount(uint32_t total) override { calls.push_back("online " + std::to_string(total)); }
  // The flag appears in the line only when set, which tells a real change from a mere replay.
  void ShowOwnWealth(uint32_t level, uint32_t star, bool changed) override {
    calls.push_back("wealth " + std::to_string(level) + " " + std::to_string(star) + (changed ? " changed" : ""));
  }
};

// The model is tested without a room window: it reports to the view that takes notes and to the
// fake host, and the tests call its handlers directly.
class ChannelModel : public ::testing::Test {
 protected:
  void SetUp() override {
    context_.SetHostWindow(host_.hwnd());
    me_.m_dwUserId = kUser;
    channel_.m_nChannelId = kChannel;
  }
  // Hands over the JSON as the body of a request that succeeded.
  bool Reply(const std::string& json) {
    return model_.OnPerformerInfoReply(true, reinterpret_cast<const uint8_t*>(json.data()), json.size());
  }
  orvanta_test::ShellSingletons shell_;
  orvanta_test::FakeHost host_;
  CProgramContext context_;
  CMainCharacter me_;
  CVideoChannelInfo channel_;
  ModelView view_;
  // Declared last because it takes the view's address: the view is made before it and outlives it.
  CChannelModel model_{&view_};
};

TEST_F(ChannelModel, TheProfileOfTheCurrentPerformerIsTakenAndTheHostAskedForItsHead) {
  model_.SetPerformer(555);
  // Setting the performer tells the host at once; the profile comes later, with the reply.
  EXPECT_EQ(host_.records, std::vector<Bytes>{Record(1, {1, 555})});
  host_.records.clear();
  // This reply is well formed and would be taken if its user id were the current 555 and not 554.
  const std::string late = R"({"code":0,"error":"","data":{"userId":554,"nick":"x","sign":"","followNum":1,)"
                           R"("myFansNum":2,"faceUrl":"","isFollow":0,"sex":1}})";
  Reply(late);  // an earlier performer's
  // Here the id is the right number but written as a string, and the whole reply is dropped.
  const std::string wrongType = R"({"code":0,"error":"","data":{"userId":"555","nick":"x"}})";
  Reply(wrongType);
  EXPECT_TRUE(host_.records.empty());
  // The nick arrives as Unicode escapes and is stored as code page 936 bytes, two for each of the
  // two characters.
  Reply(R"({"code":0,"error":"","data":{"userId":555,"nick":"\u5c0f\u591c","sign":"s","followNum":9,)"
        R"("myFansNum":12,"faceUrl":"","isFollow":1,"sex":2}})");
  EXPECT_EQ(host_.records, std::vector<Bytes>{Record(4, {555})});
  EXPECT_EQ(channel_.m_performer.nick, "\xd0\xa1\xd2\xb9");
  // The fan count comes from myFansNum, 12, and the last number from isFollow, 1, not from
  // followNum, 9. The two dropped replies left no call at all.
  EXPECT_EQ(view_.calls, (std::vector<std::string>{"placeholder 555", "profile \xd0\xa1\xd2\xb9 12 1"}));
}

TEST_F(ChannelModel, MemberListsOfTheChannelCountAndCarryTheOwnWealth) {
  KChannelMsg::NotifyMemberInfoKChannel members;
  // The handler has to compare all 64 bits of the channel id; a cut one would accept these nine
  // members.
  members.set_channelid(kChannel | (1ull << 32));  // the same low half, another channel
  members.set_totalmembers(9);
  EXPECT_FALSE(model_.OnNotifyMemberInfo(members));
  EXPECT_EQ(channel_.m_dwTotalMembers, 0u);
  members.set_channelid(kChannel);
  // The own user's entry in a member list also carries the wealth, so the model copies it to the
  // main character.
  auto* own = members.add_arrymembers();
  own->set_userid(kUser);
  own->set_wealthlevel(3);
  own->set_wealthstar(2);
  EXPECT_TRUE(model_.OnNotifyMemberInfo(members));
  EXPECT_EQ(channel_.m_dwTotalMembers, 9u);
  EXPECT_EQ(me_.m_dwWealthLevel, 3u);

  KChannelMsg::NotifyUpdateWealthInfoKChannel wealth;
  wealth.set_userid(kUser);
  wealth.set_newwealthlevel(3);
  wealth.set_newwealthstar(2);  // unchanged: the badge replays, the gate is not refreshed
  model_.OnNotifyUpdateWealthInfo(wealth);
  wealth.set_userid(4242);  // unknown: not added
  model_.OnNotifyUpdateWealthInfo(wealth);
  EXPECT_EQ(channel_.m_mapMembers.count(4242), 0u);
  // The member list gives the count and then the changed wealth. The same level and star again
  // give a call without the change mark, and the unknown user gives none.
  EXPECT_EQ(view_.calls, (std::vector<std::string>{"online 9", "wealth 3 2 changed", "wealth 3 2"}));
}

// ---- Mount entries ----

TEST(MountEntry, KindsAndExpiryDecideAndTheNickIsCutOnAWholeCharacter) {
  struct Case {
    uint32_t kind, type, expire, now;
    bool shown;
    uint32_t mountId;
  };
  // Kind 0 is shown only while the expiry lies ahead; at now = 100 an expiry of 100 has already
  // passed. Kind 1 is shown even long after its expiry, and its mount id is the type plus 10000,
  // so 7 becomes 10007. Kind 2 is not shown.
  const Case cases[] = {
      {0, 7, 100, 50, true, 7},     {0, 7, 100, 100, false, 0}, {1, 7, 10, 100, true, 10007},
      {2, 7, 100, 50, false, 0},
  };
  for (const Case& c : cases) {
    KChannelMsg::NotifyUserMountInfoK notice;
    notice.set_sweetheartornormal(c.kind);
    notice.set_type(c.type);
    notice.set_expiretime(c.expire);
    notice.set_cherishid(5);
    MountEnterInfo info;
    EXPECT_EQ(MakeMountEnterInfo(notice, c.now, &info), c.shown) << c.kind << " " << c.expire << " " << c.now;
    // For an entry that is not shown there is no result to rely on, so the id is left unchecked.
    if (c.shown) {
      EXPECT_EQ(info.mountid, c.mountId);
    }
  }
  KChannelMsg::NotifyUserMountInfoK notice;
  notice.set_expiretime(100);
  // The two-byte character fills the 32nd and 33rd bytes, so a plain cut after 32 would keep half
  // of it.
  notice.set_channelnickname(std::string(31, 'a') + "\xd0\xa1" + std::string(7, 'b'));  // 40 bytes
  MountEnterInfo info;
  ASSERT_TRUE(MakeMountEnterInfo(notice, 1, &info));
  EXPECT_EQ(std::string(info.channelnickname), std::string(31, 'a'));  // the character at the cut goes whole
  // Room for 32 bytes and the terminating zero. The name has 33 bytes, so the last character does
  // not fit and goes as a whole.
  char banner[33];
  BroadcastInfo::CopyName(banner, std::string(31, 'a') + "\xd0\xa1");  // banners cut their names the same way
  EXPECT_EQ(std::string(banner), std::string(31, 'a'));
}

}  // namespace

namespace {

// Resident bytes of this process.
long ResidentBytes() {
  // The first two numbers in statm are the total and the resident size, both counted in pages.
  long pages = 0, resident = 0;
  FILE* f = fopen("/proc/self/statm", "r");
  // If the file cannot be read the answer is 0 both times, and the resident check in the test then
  // passes without saying anything.
  if (!f) return 0;
  if (fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
  fclose(f);
  return resident * sysconf(_SC_PAGESIZE);
}

}  // namespace

// A 10 MB head-picture path and 10 MB of words (one word over and over) from the host: what they
// needed while they were handled is given back afterwards.
TEST_F(RoomWindow, LargeHostRecordsLeaveNoMemoryBehind) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator holds freed blocks back on purpose";
#endif
  constexpr size_t kLarge = 10u << 20;
  // Two bytes of kind and three words make 14 bytes; the path follows as text and ends with a zero
  // byte.
  Bytes head = Record(5, {kUser, 1, 3});
  head.resize(head.size() + kLarge, 'a');
  head.push_back(0);
  Bytes words = Record(19, {3, 0});
  std::string list = "[";
  while (list.size() < kLarge) list += "\"qzxqzx\",";
  // The last comma becomes the closing bracket, which keeps the list well-formed JSON.
  list.back() = ']';
  words.insert(words.end(), list.begin(), list.end());
  words.push_back(0);
  // One small record of each kind first, so what their first use makes for good is counted out.
  OnHostRecord(Record(5, {kUser, 1, 3}).data(), 14);
  // The same shape as the large record but with a single word, so it goes through the same
  // handling before the first measurement.
  const Bytes oneWord = [] {
    Bytes b = Record(19, {3, 0});
    for (char c : std::string("[\"qzxqzx\"]")) b.push_back(static_cast<uint8_t>(c));
    b.push_back(0);
    return b;
  }();
  OnHostRecord(oneWord.data(), static_cast<uint32_t>(oneWord.size()));
  orvanta_test::DrainMessages();
  // Two measures are needed: resident bytes show memory that was freed but not given back to the
  // system, and the allocator's count shows blocks that were never freed.
  const long before = ResidentBytes();
  const size_t inUseBefore = mallinfo2().uordblks;
  // Repeated so that losses add up: six records of about 10 MB would leave some 60 MB if each were
  // kept.
  for (int i = 0; i < 3; ++i) {
    OnHostRecord(head.data(), static_cast<uint32_t>(head.size()));
    ReleaseHostRecordMemory(static_cast<uint32_t>(head.size()));
    OnHostRecord(words.data(), static_cast<uint32_t>(words.size()));
    // The queue is emptied before the release, so that messages posted while the words were
    // handled are done with and their memory can go as well.
    orvanta_test::DrainMessages();
    ReleaseHostRecordMemory(static_cast<uint32_t>(words.size()));
  }
  const long after = ResidentBytes();
  const size_t inUseAfter = mallinfo2().uordblks;
  printf("resident %ld -> %ld kB, in use %zu -> %zu kB\n", before >> 10, after >> 10, inUseBefore >> 10,
         inUseAfter >> 10);
  // Both limits lie below the 10 MB of one record, so keeping even a single one whole fails. The
  // sizes are unsigned, so they are cast first; a drop would otherwise wrap to a huge number.
  EXPECT_LT(static_cast<long>(inUseAfter) - static_cast<long>(inUseBefore), 2l << 20);
  // The resident limit is wider, as the system takes memory back in whole pages and the allocator
  // may hold on to some.
  EXPECT_LT(after - before, 8l << 20);
}
