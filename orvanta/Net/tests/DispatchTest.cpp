// The dispatcher: every routed id to its entry point, the ids that do nothing, the room window's
// absence, the handlers it holds itself (horn, gift broadcast, red packets, performer events, the
// leave notice) and the kick, against recording handlers and channel-sim.
#include <google/protobuf/descriptor.h>
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "BaseMsg.pb.h"
#include "KChannelMsg.pb.h"
#include "common/CommonLog.h"
#include "net_fixture.h"
#include "orvanta/Net/NetDispatch.h"
#include "orvanta/app/core/LogFile.h"
#include "orvanta/app/core/RoomServices.h"
#include "orvanta/app/host/HostRecord.h"
#include "sim/channel/ChannelSim.h"

namespace net_test {
namespace {

using orvanta_test::LogTail;

// SetUp makes this the channel's performer, and the red packet and horn cases start from it. The
// horn table also uses 4294967851, whose low 32 bits are this same 555.
constexpr uint32_t kPerformer = 555;

// A char8_t literal does not convert to const char*, so its bytes are reinterpreted unchanged. The
// text ends at its first zero byte.
std::string U8(const char8_t* text) {
  return reinterpret_cast<const char*>(text);
}

// A payload built by channel-sim from a message name and field values (texts in UTF-8).
std::string Build(const std::string& name, const std::string& fields = "") {
  std::string payload, error;
  // EXPECT and not ASSERT, since a fatal assertion needs a function returning void. On failure the
  // caller still gets a payload and the test runs on, already marked as failed.
  EXPECT_TRUE(sim::ChannelSim::BuildMessage(name, fields, &payload, &error)) << error;
  return payload;
}

// Joins the calls in order as "name args, name args", without a space after a name that has no
// args. Payloads are left out, and no calls give "", which is how the tests assert that nothing
// was dispatched. Example: "EnsureEffectPlayWnd, AddBroadcast 29".
std::string Names(const HandlerCalls& calls) {
  std::string out;
  for (const HandlerCall& c : calls)
    out += (out.empty() ? "" : ", ") + c.name + (c.args.empty() ? "" : " " + c.args);
  return out;
}

// Feeds the dispatcher directly and reads the effects from the fixture's recorders: calls and
// banners for the handlers, host.records for what the host was told, the log for message boxes.
// These pile up within a test, so a test with several steps clears them between steps.
class Dispatcher : public NetFixture {
 protected:
  // The base set-up comes first because the channel it provides is written to here.
  void SetUp() override {
    NetFixture::SetUp();
    SetCommonLog(&WriteLog);  // the message box writes through the program's log
    channel->m_performer.id = kPerformer;
  }
  // Undone in reverse order: the log function is detached before the fixture is taken down.
  void TearDown() override {
    SetCommonLog(nullptr);
    NetFixture::TearDown();
  }

  // Goes past the socket and hands over the bytes with their explicit size, since payloads here
  // may hold any byte, zero included.
  void Deliver(const std::string& payload) {
    DispatchNetMessage(payload.data(), static_cast<int>(payload.size()));
  }
  // Asking drains the message queue, so each answer covers only what was posted since the previous
  // drain.
  bool QuitPosted() { return orvanta_test::DrainMessages(); }
};

// ---- Routing ----

struct RouteCase {
  // The name serves both Build and the simulator's send-msg command, so the expected payload and
  // the sent one come from the same text.
  const char* message;
  std::string fields;
  const char* entryPoint;
};

// Every id of the routing table whose handler lives in the room or the gift layer, with the entry
// point that gets the whole payload.
std::vector<RouteCase> EntryPointRoutes() {
  // A grab result gets to its entry point only when robid is the own user, so this row has to
  // carry the fixture's ids. With robid 1 the entry point is not called, as the red packet cases
  // show.
  const std::string own = "robid: " + std::to_string(kUserId) + " channelid: " + std::to_string(kChannelId);
  return {
      {"ReturnEnterKChannel", "userid: 1 channelid: 2 retcode: JC_ALLOW performerid: 3", "OnReturnEnter"},
      {"NotifyEnterKChannel", U8(u8"userid: 4 name: \"甲\""), "OnNotifyEnter"},
      {"NotifyMemberInfoKChannel",
       U8(u8"totalmembers: 2 arryMembers { userid: 1 name: \"乙\" } arryMembers { userid: 2 }"),
       "OnNotifyMemberInfo"},
      {"ReturnPublicChatKChannel", "retcode: RETURN_FAILED_FORBID", "OnReturnPublicChat"},
      {"NotifyPublicChatKChannel", U8(u8"userid: 5 text: \"你好\""), "OnNotifyPublicChat"},
      {"NotifyUserPerformKChannel", "userid: 6", "OnNotifyUserPerform"},
      {"NotifyUserUnPerformKChannel", "userid: 6", "OnNotifyUserUnPerform"},
      {"ReturnPresentItemKChannel", "RetCode: eReturnPresentI_CoinNotEnough", "OnReturnPresentItem"},
      {"NotifyPresentItemKChannel", "itemid: 85 itemnum: 3", "OnNotifyPresentItem"},
      {"ReturnPresentItemInfoListKChannel", "arryItemInfos { itemid: 5 price: 10 }",
       "OnReturnPresentItemInfoList"},
      {"NotifyUpdateWealthInfoKChannel", "userid: 7 newwealthlevel: 3", "OnNotifyUpdateWealthInfo"},
      {"NotifyFreePresentItemKChannel", "freeitemid: 3", "OnNotifyFreePresentItem"},
      {"NotifySingerFollowChangeKChannel", "follownumber: 9", "OnNotifySingerFollowChange"},
      {"NotifyKickUserWithTimeKChannel", "useridlimit: 8", "OnNotifyKickUserWithTime"},
      {"ReturnPerformerCherishSeatKChannel", "arryItemInfos { userid: 9 }", "OnReturnPerformerCherishSeat"},
      {"NotifyUserSunInfoKChannel", "itemcd: 60", "OnNotifyUserSunInfo"},
      {"NotifySingerGameTicketKChannel", "ticketid: 9 cdtime: 85", "OnNotifySingerGameTicket"},
      {"NotifyPerformerRichRednecksKChannel", "arryUserInfo { userid: 1 }", "OnNotifyPerformerRichRednecks"},
      {"NotifyRefreshRichRednecksRankKChannel", "arryUserInfo { userid: 1 }",
       "OnNotifyRefreshRichRednecksRank"},
      {"NotifyRefreshRichRedneckPointKChannel", "userid: 1", "OnNotifyRefreshRichRedneckPoint"},
      {"NotifyDailyRichRednecksKChannel", "arryUserInfo { userid: 1 }", "OnNotifyDailyRichRednecks"},
      {"NotifyRefreshDailyRichRednecksRankKChannel", "arryUserInfo { userid: 1 }",
       "OnNotifyRefreshDailyRichRednecksRank"},
      {"NotifyRefreshDailyRichRednecksPointKChannel", "userid: 1", "OnNotifyRefreshDailyRichRednecksPoint"},
      {"NotifySingerTaskInfoKChannel", "collectitemid: 85", "OnNotifySingerTaskInfo"},
      {"ReturnNotifyCherishSeatChangeKChannel", "bytype: CHERISHCHANGETYPE_DEL",
       "OnReturnNotifyCherishSeatChange"},
      {"ReturnNotifyGuardStateKChannel", "userid: 1", "OnReturnNotifyGuardState"},
      {"NotifySingerWinsActivity", "flag: 1", "OnNotifySingerWinsActivity"},
      {"RtnGetChannelRedPacket20160527", own, "OnRtnGetChannelRedPacket"},
      {"NotifyChannelRedPacketStatus20160428", "array { id: 1 }", "OnNotifyChannelRedPacketStatus"},
      {"RtnChannelRedPacketDetail", "num: 1 array { coin: 5 }", "OnRtnChannelRedPacketDetail"},
      {"NotifySingerAccomplish", "singerid: 1 type: 2", "OnNotifySingerAccomplish"},
      {"NotifyUserMountInfoK", "cherishid: 1 sweetheartornormal: 1", "OnNotifyUserMountInfo"},
      {"NotifyVideoMsgCommon", "msgJson: '{}'", "OnNotifyVideoMsgCommon"},
      {"NotifySingerFuLinMenInfo", "precent: 50", "OnNotifySingerFuLinMenInfo"},
      {"NotifyFuLinMenStatusInfo", "status: 1", "OnNotifyFuLinMenStatusInfo"},
      {"RtnRobFuLinMen", "lefttimes: 1", "OnRtnRobFuLinMen"},
      {"NotifyChannelRobInfo", "coin: 150", "OnNotifyChannelRobInfo"},
  };
}

// Driven from outside: channel-sim sends every routed message on a real connection, the client
// drains and dispatches, and each entry point gets its payload whole and in order.
TEST_F(Dispatcher, EveryRoutedIdReachesItsEntryPointWithTheWholePayload) {
  sim::ChannelSim s;
  ASSERT_TRUE(s.Start());
  ConnectTo("127.0.0.1", std::to_string(s.Port()));
  // The login itself brings a dispatched message. It has to arrive and be cleared before the
  // sends, or it would stand at the head of the compared list.
  ASSERT_TRUE(Pump([&] { return !calls.empty(); }));  // the enter result after the login
  calls.clear();
  const std::vector<RouteCase> routes = EntryPointRoutes();
  for (const RouteCase& r : routes) {
    std::string error;
    ASSERT_TRUE(s.Execute(std::string("send-msg ") + r.message + " " + r.fields, &error)) << error;
  }
  // Sending only queues the messages on the connection, so the client is pumped until as many
  // payloads as routes have come through.
  ASSERT_TRUE(Pump([&] { return Dispatched().size() >= routes.size(); }));
  std::vector<std::string> got, want;
  // The dispatcher's own steps, such as opening a red packet window before its entry point, are
  // recorded without a payload and are filtered out here.
  for (const HandlerCall& c : calls)
    if (!c.payload.empty()) got.push_back(c.name + " " + c.payload);
  // The expected payloads are built locally from the same names and fields. Comparing the two
  // lists as a whole checks bytes, order and number at once, so a lost, doubled or swapped message
  // fails.
  for (const RouteCase& r : routes)
    want.push_back(std::string(r.entryPoint) + " " + Build(r.message, r.fields));
  EXPECT_EQ(got, want);
  EXPECT_FALSE(quit);
}

// From the socket to its handler a payload is parsed once: the id is read from its first field and
// the route parses the message it registered, whose handler gets it typed.
TEST_F(Dispatcher, APayloadIsParsedOnceOnItsWayFromTheSocketToItsHandler) {
  sim::ChannelSim s;
  ASSERT_TRUE(s.Start());
  ConnectTo("127.0.0.1", std::to_string(s.Port()));
  ASSERT_TRUE(Pump([&] { return !calls.empty(); }));  // the enter result after the login
  calls.clear();
  // The counter belongs to the class and not to this test, so only its growth from here on is
  // compared.
  const uint64_t before = CMessageRouter::ParsedCount();
  constexpr int kMessages = 20;
  for (int i = 0; i < kMessages; ++i) {
    std::string error;
    // Each message has its own userid, 1 to 20.
    ASSERT_TRUE(s.Execute("send-msg NotifyPublicChatKChannel userid: " + std::to_string(i + 1), &error))
        << error;
  }
  ASSERT_TRUE(Pump([&] { return calls.size() >= static_cast<size_t>(kMessages); }));
  // The pump stops at 20 calls or more, so equality is checked apart to catch a message that was
  // dispatched twice.
  EXPECT_EQ(calls.size(), static_cast<size_t>(kMessages));
  // Twenty messages must add exactly 20 parses. Parsing the envelope separately just to read the
  // id would make it 40.
  EXPECT_EQ(CMessageRouter::ParsedCount() - before, static_cast<uint64_t>(kMessages));
}

// Ids with an action of the dispatcher itself (with every field zero, given the windows below).
const std::set<int> kActing = {eReturnLoginKMedia,
                               eNotifyLeaveKChannel,
                               eNotifyHornToChannel,
                               eBroadcastPresentItem,
                               eRtnGiveChannelRedPacketPro,
                               eNotifyChannelRedPacket20160428,
                               eNotifyChannelBigRedPacket20160428,
                               eNotifyChannelRedPacketClose20160527,
                               eReqChannelRedpacketConfigure,
                               eNotifyUserRedPacketTimePro,
                               eReqRedPacketDefaultPasswd,
                               eReqFansRedPacketInfoK,
                               eNotifyStartWishInfo};

TEST_F(Dispatcher, IdsOutsideTheTableAndTheUnusedOnesDoNothing) {
  // Starts from the ids the dispatcher acts on itself and adds those of the entry points. Whatever
  // is left must be silent, so a new id that acts has to be listed in one of the two.
  std::set<int> routed = kActing;
  for (const RouteCase& r : EntryPointRoutes()) {
    BaseMsg base;
    // The id is read back from the built payload as its envelope, which spares the table a second
    // column of numbers that could drift from the names.
    base.ParseFromString(Build(r.message));
    routed.insert(base.msg());
  }
  // Picked numbers to go with the enum's own values below. A number that occurs in both is merely
  // tried twice.
  std::vector<int> ids = {2, 4095, 8193, 8200, 8253, 8361, 8447, 8454, 65535, 1 << 20};
  // Walking the enum's descriptor brings every declared message id into the test, including ones
  // added to the protocol later.
  const auto* type = google::protobuf::GetEnumDescriptor<MSG_TYPE>();
  for (int i = 0; i < type->value_count(); ++i) ids.push_back(type->value(i)->number());
  int silent = 0;
  for (int id : ids) {
    if (routed.count(id)) continue;
    SCOPED_TRACE(id);
    BaseMsg m;
    m.set_msg(static_cast<MSG_TYPE>(id));
    // 0x10 is the tag of field 2 as a varint (2 << 3 | 0) and 0x07 its value. Serialized protobuf
    // fields may simply be appended, so the payload stays well formed. The explicit length 2 fixes
    // how many bytes are added.
    Deliver(m.SerializeAsString() + std::string("\x10\x07", 2));  // with a field 2 as well
    EXPECT_EQ(Names(calls), "");
    ++silent;
  }
  // Guards the loop itself: if the routed set swallowed nearly every id, the checks above would
  // pass without testing anything.
  EXPECT_GE(silent, 50);  // 8266, 8294, 8300, 8305, 8360, the server-internal ids among them
  EXPECT_TRUE(host.records.empty());
  EXPECT_FALSE(QuitPosted());
}

TEST_F(Dispatcher, WithoutTheRoomWindowNothingIsDispatchedTheLoginReplyIncluded) {
  // The payloads are built once, before the window goes, and delivered again in both states.
  std::vector<std::string> payloads;
  for (const RouteCase& r : EntryPointRoutes()) payloads.push_back(Build(r.message, r.fields));
  for (const char* name : {"NotifyLeaveKChannel", "BroadcastPresentItem", "RtnGiveChannelRedPacketPro",
                           "NotifyChannelRedPacket20160428", "NotifyStartWishInfo"})
    payloads.push_back(Build(name));
  // The key 77 is there to leave a trace: were the reply handled, m_dwMediaReconnKey would no
  // longer be 0.
  payloads.push_back(Build("ReturnLoginKMedia", "retcode: LOGIN_SUCCESS reconn_key: 77"));
  payloads.push_back(Build("NotifyHornToChannel", "json: '{\"type\":1,\"txt\":\"[gameid=1]x[/gameid]\"}'"));
  // The order matters: the first pass needs a live window to destroy while its object stays, and
  // the second then closes the room altogether.
  for (bool handleless : {true, false}) {
    SCOPED_TRACE(handleless ? "a room window object without its window" : "no room window object");
    if (handleless)
      room->wnd().DestroyWindow();  // the pointer stays, the window is gone
    else
      room->Close();
    for (const std::string& p : payloads) Deliver(p);
    EXPECT_EQ(Names(calls), "");
    EXPECT_EQ(me->m_dwMediaReconnKey, 0u);
    EXPECT_TRUE(host.records.empty());
    EXPECT_FALSE(QuitPosted());
  }
}

// A hostile server's payloads that do not parse are dropped, and a run of them writes one line:
// such a server can send some 150,000 a second, and a line each would fill the disk.
TEST_F(Dispatcher, PayloadsThatDoNotParseAreDroppedAndARunOfThemLogsOneLine) {
  // Counts the occurrences of the drop message's fixed part, which is the same with and without an
  // id. Each search resumes one byte after the last hit, so the loop ends when find reports npos.
  auto lines = [](const std::string& text) {
    size_t n = 0;
    const std::string what = orvanta_test::Utf8("无法解析，丢弃");
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  // The dispatcher remembers between messages that it is in a run, so a run left over from earlier
  // would swallow the first line expected here.
  Deliver(Build("BroadcastPresentItem"));  // a payload that parses ends any earlier run
  calls.clear();
  LogTail log;
  // The envelope reads, the catalogue does not: its first element is damaged (wire type 7).
  const std::string catalogue =
      Build("ReturnPresentItemInfoListKChannel") + std::string("\x22\x02\x0f\x01", 4);
  // The appended 0x22 0x02 opens field 4 as an element of 2 bytes. Inside, 0x0F is field 1 with
  // wire type 7, which protobuf does not define, so only the typed parse fails. The id is known by
  // then, and the log line can name 8216.
  Deliver(catalogue);
  for (int i = 0; i < 1000; ++i) {
    // In eight 0xFF bytes each has the continuation bit set, so the first varint does not end and
    // no id can be read.
    Deliver(std::string(8, '\xFF'));              // not even an envelope
    // 0x08 is field 1 as a varint, and 0xE7 0x40 gives 0x67 + (0x40 << 7) = 103 + 8192 = 8295. The
    // 0x10 then announces field 2 without a value, so the id reads but the message does not.
    Deliver(std::string("\x08\xe7\x40\x10", 4));  // a grab result cut in a field
  }
  EXPECT_EQ(Names(calls), "");
  EXPECT_TRUE(log.Contains(orvanta_test::Utf8(
      ("[DispatchNetMessage] 消息8216无法解析，丢弃 (" + std::to_string(catalogue.size()) + " bytes)")
          .c_str())));
  // 2001 payloads were dropped, of three different kinds, and share the one line written for the
  // first. A change of id or of failure does not start a new run.
  EXPECT_EQ(lines(log.Text()), 1u);

  // Only a payload that parses ends the run. This one also records handler calls, hence the clear
  // after it.
  Deliver(Build("BroadcastPresentItem"));
  calls.clear();
  // The second run begins with a payload that has no readable id, so its line names none and gives
  // just the 8 bytes. The cut grab result after it belongs to the same run and adds no line.
  Deliver(std::string(8, '\xFF'));
  Deliver(std::string("\x08\xe7\x40\x10", 4));
  EXPECT_TRUE(log.Contains(orvanta_test::Utf8("[DispatchNetMessage] 消息无法解析，丢弃 (8 bytes)")));
  EXPECT_EQ(lines(log.Text()), 2u);
  // The third run begins with the cut grab result, so this time the line does carry the id 8295
  // and the size 4.
  Deliver(Build("BroadcastPresentItem"));
  Deliver(std::string("\x08\xe7\x40\x10", 4));
  EXPECT_TRUE(log.Contains(orvanta_test::Utf8("[DispatchNetMessage] 消息8295无法解析，丢弃 (4 bytes)")));
  calls.clear();
}

// ---- The leave notice and the kick ----

TEST_F(Dispatcher, TheLeaveNoticeHidesTheRoomShowsItsBoxAndEndsTheProgram) {
  // The window is shown first, or its being hidden afterwards would prove nothing.
  room->wnd().ShowWindow(SW_SHOW);
  // The box's text is looked for in the log, where the function installed by SetUp writes it.
  LogTail log;
  Deliver(Build("NotifyLeaveKChannel") + std::string("\x10\x07", 2));  // further fields change nothing
  EXPECT_FALSE(room->wnd().IsWindowVisible());
  EXPECT_TRUE(log.Contains(
      orvanta_test::Utf8("[ShowSysMsgBox] Pemba提示: 您的账号在其他地方进入频道，当前已退出频道")));
  EXPECT_TRUE(QuitPosted());
}

TEST_F(Dispatcher, AKickOfTheOwnUserEndsTheProgramWhateverTheChannelAKickOfAnotherChangesNothing) {
  // With the recording switched off the kick takes effect, so the hidden window, the box and the
  // quit can be observed. The routing test only looks at the entry point's payload.
  roomHandlers.recordKick = false;
  room->wnd().ShowWindow(SW_SHOW);
  LogTail log;
  // Another user's id with channel 1. The kick below differs in the user id alone, so only that
  // can decide the outcome.
  Deliver(Build("NotifyKickUserWithTimeKChannel", "useridlimit: 42 channelid: 1"));
  EXPECT_TRUE(room->wnd().IsWindowVisible());
  EXPECT_FALSE(QuitPosted());
  EXPECT_FALSE(log.Contains("ShowSysMsgBox"));

  Deliver(
      Build("NotifyKickUserWithTimeKChannel", "useridlimit: " + std::to_string(kUserId) + " channelid: 1"));
  EXPECT_FALSE(room->wnd().IsWindowVisible());
  EXPECT_TRUE(log.Contains(orvanta_test::Utf8("[ShowSysMsgBox] Pemba提示: 您已被管理员T出频道")));
  EXPECT_TRUE(QuitPosted());
}

// ---- The horn ----

struct HornCase {
  std::string json;  // 8-bit text, code page 936
  // Written to the channel's performer before the horn is delivered. Coupon horns compare their
  // channelid with it.
  uint32_t performer;
  const char* calls;
};

// A horn whose JSON nests past the parser's limit is refused, never thrown out of the handler.
TEST_F(Dispatcher, AHornNestedPastTheParsersLimitIsRefused) {
  KChannelMsg::NotifyHornToChannel horn;
  horn.set_msg(eNotifyHornToChannel);
  // 5000 arrays inside each other, all closed, so the text is well-formed JSON and only its depth
  // is the reason to refuse it.
  horn.set_json(std::string(5000, '[') + std::string(5000, ']'));
  Deliver(horn.SerializeAsString());
  // The same depth inside a text horn's txt, so a nested value is covered as well as a nested top
  // level.
  horn.set_json("{\"type\":1,\"txt\":" + std::string(5000, '[') + "}");
  Deliver(horn.SerializeAsString());
  // Calls are not cleared between the two horns, so one check covers both.
  EXPECT_EQ(Names(calls), "");
}

TEST_F(Dispatcher, HornJsonAndMarkup) {
  // The kind of link picks the banner's kind: a channelid link gives 29, a gameid link 26, and a
  // text without a link gets no banner. The font tags inside the link do not change that.
  const std::string channelLink = "[channelid=123][font=FF0000]红[/font]色[/channelid]";
  const std::string gameLink = "前[gameid=7]游戏[/gameid]后";
  // The tags take 13 + 12 = 25 characters, so 486 x's bring the text to 511, the longest that
  // still gets a banner. The case with one more x, 512 in all, is dropped whole and not shortened.
  const std::string longLink = "[channelid=1]" + std::string(511 - 25, 'x') + "[/channelid]";
  ASSERT_EQ(longLink.size(), 511u);
  // Extra members go in before the closing brace, so a non-empty second argument has to start with
  // its own comma.
  auto textHorn = [](const std::string& txt, const std::string& more = "") {
    return "{\"type\":1,\"txt\":\"" + txt + "\"" + more + "}";
  };
  // For a channel link, useBroadcaseType lets the banner through when it is absent, null, true or
  // 1. The values 2, 2.0, "1", -1, 4294967296 and [] hold it back. Game links ignore the member.
  // The horn's type is stricter: "1", 1.0, -1 and 4294967297 (2^32 + 1) are not taken for 1.
  const std::vector<HornCase> cases = {
      {textHorn(channelLink), 0, "EnsureEffectPlayWnd, AddBroadcast 29"},
      {textHorn(channelLink, ",\"useBroadcaseType\":2"), 0, ""},
      {textHorn(channelLink, ",\"useBroadcaseType\":1"), 0, "EnsureEffectPlayWnd, AddBroadcast 29"},
      {textHorn(channelLink, ",\"useBroadcaseType\":null"), 0, "EnsureEffectPlayWnd, AddBroadcast 29"},
      {textHorn(channelLink, ",\"useBroadcaseType\":true"), 0, "EnsureEffectPlayWnd, AddBroadcast 29"},
      {textHorn(channelLink, ",\"useBroadcaseType\":2.0"), 0, ""},
      {textHorn(channelLink, ",\"useBroadcaseType\":\"1\""), 0, ""},
      {textHorn(channelLink, ",\"useBroadcaseType\":-1"), 0, ""},
      {textHorn(channelLink, ",\"useBroadcaseType\":4294967296"), 0, ""},
      {textHorn(channelLink, ",\"useBroadcaseType\":[]"), 0, ""},
      {textHorn(gameLink, ",\"useBroadcaseType\":2"), 0, "EnsureEffectPlayWnd, AddBroadcast 26"},
      {textHorn(gameLink, ",\"useBroadcaseType\":\"x\""), 0, "EnsureEffectPlayWnd, AddBroadcast 26"},
      {textHorn("没有链接的喇叭"), 0, ""},
      {textHorn(longLink), 0, "EnsureEffectPlayWnd, AddBroadcast 29"},
      {textHorn(longLink + "x"), 0, ""},
      {"{\"type\":1,\"txt\":5}", 0, ""},
      {"{\"type\":1}", 0, ""},
      {"{\"type\":\"1\",\"txt\":\"" + gameLink + "\"}", 0, ""},
      {"{\"type\":1.0,\"txt\":\"" + gameLink + "\"}", 0, ""},
      {"{\"type\":-1,\"txt\":\"" + gameLink + "\"}", 0, ""},
      {"{\"type\":4294967297,\"txt\":\"" + gameLink + "\"}", 0, ""},
      {"{\"type\":2,\"txt\":\"" + gameLink + "\"}", 0, ""},
      {"[1]", 0, ""},
      {"not json", 0, ""},
      {"{\"type\":3,\"channelid\":555,\"name\":\"张三\",\"strHairycrab\":\"七折券\"}", kPerformer,
       "AppendCouponMessage 张三|七折券, AppendHairyCrabCouponNotice 张三|七折券"},
      {"{\"type\":3,\"channelid\":555,\"name\":\"张三\",\"strHairycrab\":\"七折券\"}", 8,
       "AppendCouponMessage 张三|七折券"},
      {"{\"type\":3,\"channelid\":4294967851,\"name\":\"a\",\"strHairycrab\":\"b\"}",  // 2^32 + 555
       kPerformer, "AppendCouponMessage a|b, AppendHairyCrabCouponNotice a|b"},
      {"{\"type\":3,\"channelid\":-5,\"name\":\"a\",\"strHairycrab\":\"b\"}", 0, "AppendCouponMessage a|b"},
      {"{\"type\":3,\"channelid\":-5,\"name\":\"a\",\"strHairycrab\":\"b\"}", 0xFFFFFFFBu,
       "AppendCouponMessage a|b"},
      {"{\"type\":3,\"name\":\"a\",\"strHairycrab\":\"b\"}", 0,
       "AppendCouponMessage a|b, AppendHairyCrabCouponNotice a|b"},
      {"{\"type\":3,\"name\":\"a\",\"strHairycrab\":\"b\"}", 5, "AppendCouponMessage a|b"},
      {"{\"type\":3,\"channelid\":\"555\",\"name\":\"a\",\"strHairycrab\":\"b\"}", kPerformer, ""},
      {"{\"type\":3,\"channelid\":1e30,\"name\":\"a\",\"strHairycrab\":\"b\"}", 0, ""},
      {"{\"type\":3,\"channelid\":555,\"strHairycrab\":\"b\"}", kPerformer, ""},
      {"{\"type\":3,\"channelid\":555,\"name\":\"a\",\"strHairycrab\":7}", kPerformer, ""},
  };
  // A type 3 horn adds the coupon message, and the extra notice only if channelid equals the
  // performer. An absent channelid counts as 0, so it matches performer 0 but not 5. A large one
  // is cut to 32 bits: 4294967851 - 2^32 = 555. But -5 matches neither 0 nor 0xFFFFFFFB. A text,
  // 1e30, or a missing or non-text name or strHairycrab refuses the horn.
  for (const HornCase& c : cases) {
    const std::string& json = c.json;
    SCOPED_TRACE(orvanta_test::Utf8(json.c_str()) + " with performer " + std::to_string(c.performer));
    // Calls and banners are cleared for each case, since banners[0] below must be this case's
    // banner.
    calls.clear();
    giftHandlers.banners.clear();
    channel->m_performer.id = c.performer;
    KChannelMsg::NotifyHornToChannel horn;
    horn.set_msg(eNotifyHornToChannel);
    horn.set_size(12345);  // any size, no effect
    horn.set_json(json);
    Deliver(horn.SerializeAsString());
    EXPECT_EQ(Names(calls), orvanta_test::Utf8(c.calls));
    // Refused horns and coupon horns leave no banner, so the contents are checked only where there
    // is one.
    if (!giftHandlers.banners.empty()) {
      const BroadcastInfo& b = giftHandlers.banners[0];
      // The 7 skips "txt":" with its quotes and colon. The text then runs to the next quote, which
      // works because no link text in the table contains one.
      const std::string txt = json.substr(json.find("\"txt\":\"") + 7);
      EXPECT_EQ(std::string(b.szText), txt.substr(0, txt.find('"')));  // as received, markup and all
      EXPECT_EQ(b.dwUserId + b.dwItemId + b.nChannelId, 0u);
    }
  }
}

// ---- The gift broadcast ----

TEST_F(Dispatcher, GiftBroadcastTellsTheHostOfItem94FirstAndBannersEveryGift) {
  // 40 characters, longer than the banner's name field keeps: the first 32 are expected there.
  const std::string longName(40, 'n');
  KChannelMsg::BroadcastPresentItem gift;
  gift.set_msg(eBroadcastPresentItem);
  gift.set_presenterid(11);
  gift.set_presentername(longName);
  gift.set_wealthlevel(3);
  gift.set_wealthstar(4);
  gift.set_performerid(22);
  gift.set_performername("主播");
  gift.set_itemnum(9);
  gift.set_broadtype(5);
  // This id needs more than 32 bits. Cut to 32 it would be 0x34567890, so the checks on the banner
  // and on the host record would notice.
  gift.set_channelid(0x1234567890ull);
  size_t recordsAtBanner = 0;
  // The hook notes how many host records exist when the banner is added. The two recorders are
  // separate, so their order could not be told afterwards.
  giftHandlers.after = [&](const std::string& name) {
    if (name == "AddBroadcast") recordsAtBanner = host.records.size();
  };
  // Each pair is the item sent and the item the banner shows: 117 and 98 both appear as 89, while
  // 94 and 5 keep their own number.
  for (auto [item, shown] : {std::pair{94u, 94u}, {117u, 89u}, {98u, 89u}, {5u, 5u}}) {
    SCOPED_TRACE(item);
    calls.clear();
    host.records.clear();
    giftHandlers.banners.clear();
    gift.set_itemid(item);
    Deliver(gift.SerializeAsString());
    EXPECT_EQ(Names(calls), "EnsureEffectPlayWnd, AddBroadcast 1");
    ASSERT_EQ(giftHandlers.banners.size(), 1u);
    const BroadcastInfo& b = giftHandlers.banners[0];
    EXPECT_EQ(b.dwItemId, shown);
    EXPECT_EQ(std::string(b.szName), longName.substr(0, 32));
    EXPECT_EQ(std::string(b.szPerformerName), "主播");
    // The presenter's id 11 fills both user fields of the banner.
    EXPECT_EQ(std::vector<uint32_t>(
                  {b.dwUserId, b.dwUserId2, b.dwWealthLevel, b.dwWealthStar, b.dwPerformerId, b.dwItemCount}),
              std::vector<uint32_t>({11, 11, 3, 4, 22, 9}));
    EXPECT_EQ(b.nChannelId, 0x1234567890ull);
    // A gift banner carries its data in fields, so the free text a horn would use must be empty.
    EXPECT_EQ(b.szText[0], '\0');
    if (item == 94) {
      // The layout is a 2-byte record number, two 32-bit ids, the 64-bit channel and two name
      // fields of 33 bytes: 2 + 4 + 4 + 8 + 33 + 33 = 84. The other items must leave the host
      // without a record.
      HostRecordWriter expected(16);
      expected.U32(11).U32(22).U64(0x1234567890ull).Text(longName, 33).Text("主播", 33);
      ASSERT_EQ(host.records.size(), 1u);
      EXPECT_EQ(host.records[0], expected.bytes());
      EXPECT_EQ(host.records[0].size(), 84u);
      EXPECT_EQ(recordsAtBanner, 1u);  // the host heard of it before the banner
    } else {
      EXPECT_TRUE(host.records.empty());
    }
  }
  // The gift still holds item 5 from the loop's last turn. The overlay is still asked for, but no
  // AddBroadcast follows.
  calls.clear();
  giftHandlers.effectWindow = false;  // an overlay without its window drops the banner
  Deliver(gift.SerializeAsString());
  EXPECT_EQ(Names(calls), "EnsureEffectPlayWnd");
}

// ---- Red packets ----

struct RedPacketCase {
  // The flags below choose what the recorder offers: without windows the Show calls are still
  // recorded but the steps inside the window are missing, and without throwWindow the results
  // meant for that window vanish altogether.
  const char* message;
  std::string fields;
  std::string calls;  // UTF-8
  bool windows = true;
  bool throwWindow = true;
};

TEST_F(Dispatcher, RedPacketRoutes) {
  // Both ids as text for the field lists. The local me hides the fixture's member of the same name
  // inside this test.
  const std::string here = std::to_string(kChannelId), me = std::to_string(kUserId);
  // Starts with a space so that it can be appended to a field list.
  const std::string name = U8(u8" name: \"张三\"");
  // For a grab result, robid decides about the result window and the entry point, and time and
  // channelid about the rest. With time 0 nothing follows. With time 5 another channel gets a chat
  // notice whoever grabbed, while the own channel gets the delay window and a pending entry only
  // for the own user's grab.
  const std::vector<RedPacketCase> cases = {
      {"RtnGiveChannelRedPacketPro", "rtncode: 3 limit: 50", "OnGiveResult 3 50"},
      {"RtnGiveChannelRedPacketPro", "rtncode: 3 limit: 50", "", true, false},
      {"RtnGetChannelRedPacket20160527",
       "robid: " + me + " channelid: " + here + " time: 5 userid: 8 coin: 120",
       "ShowQiangBonusResultWnd, OnRtnGetChannelRedPacket, ShowVideoBonusDelayWnd, AddPending 8 120 5"},
      {"RtnGetChannelRedPacket20160527", "robid: " + me + " channelid: " + here + " time: 0",
       "ShowQiangBonusResultWnd, OnRtnGetChannelRedPacket"},
      {"RtnGetChannelRedPacket20160527", "robid: " + me + " channelid: 9 time: 5 userid: 8 coin: 120" + name,
       "ShowQiangBonusResultWnd, OnRtnGetChannelRedPacket, AppendRedPacketNotice 张三 9 120 8"},
      {"RtnGetChannelRedPacket20160527", "robid: 1 channelid: " + here + " time: 5 userid: 8 coin: 120", ""},
      {"RtnGetChannelRedPacket20160527", "robid: 1 channelid: 9 time: 5 userid: 8 coin: 120" + name,
       "AppendRedPacketNotice 张三 9 120 8"},
      {"RtnGetChannelRedPacket20160527",
       "robid: " + me + " channelid: " + here + " time: 5 userid: 8 coin: 120",
       "ShowQiangBonusResultWnd, ShowVideoBonusDelayWnd", false},
      {"NotifyChannelRedPacket20160428",
       "id: 4 nickname: \"ab\" delay: 0 people: 2 channelid: 9 passwd: \"pw\"",
       "ShowVideoShowBonusWnd, AddPacket 4 ab 0 2 9 pw"},
      {"NotifyChannelRedPacket20160428", "id: 4 nickname: \"ab\" delay: 3 channelid: 9 userid: 8",
       "ShowVideoShowBonusWnd, AddPacket 4 ab 3 0 9 , AppendRedPacketNotice ab 9 0 8"},
      {"NotifyChannelRedPacket20160428", "id: 4 nickname: \"ab\" delay: 3 channelid: 9 userid: 8",
       "ShowVideoShowBonusWnd, AppendRedPacketNotice ab 9 0 8", false},
      // Another channel's packet: the banner only, no list window.
      {"NotifyChannelBigRedPacket20160428", "type: 1 channelid: 9 id: 4 delay: 3 userid: 8" + name,
       "EnsureEffectPlayWnd, AddBroadcast 22"},
      {"NotifyChannelBigRedPacket20160428", "type: 2 channelid: 9 id: 4 delay: 3 userid: 8", ""},
      {"NotifyChannelBigRedPacket20160428",
       "type: 2 channelid: " + here + " id: 4 delay: 3 people: 1 userid: 8" + name,
       "ShowVideoShowBonusWnd, AddPacket 4 张三 3 1 " + here + " , AppendRedPacketNotice 张三 " + here +
           " 0 8"},
      {"NotifyChannelRedPacketClose20160527",
       "id: 4 coin: 1000 givenum: 2 name: \"g\" arryrecord { coin: 600 name: \"a\" packageid: 24 packagenum: "
       "1 } "
       "arryrecord { coin: 400 name: \"b\" package2id: 7 package2num: 2 }",
       "ShowVideoShowBonusWnd, RemovePacket 4, AppendRedPacketResultNotice g 1000 2 0 0 0 0 0, "
       "AppendRedPacketResultNotice a 0 0 600 24 1 0 0, AppendRedPacketResultNotice b 0 0 400 0 0 7 2"},
      {"NotifyChannelRedPacketClose20160527", "id: 4 coin: 1000 givenum: 2 name: \"g\"",
       "ShowVideoShowBonusWnd, AppendRedPacketResultNotice g 1000 2 0 0 0 0 0", false},
      {"NotifyChannelRedPacketStatus20160428", "array { id: 1 }",
       "ShowVideoShowBonusWnd, OnNotifyChannelRedPacketStatus"},
      {"NotifyChannelRedPacketStatus20160428", "array { id: 1 }", "ShowVideoShowBonusWnd", false},
      {"RtnChannelRedPacketDetail", "num: 1", "ShowVideoBonusDetailWnd, OnRtnChannelRedPacketDetail"},
      {"ReqChannelRedpacketConfigure",
       "array { mincoin: 10000 mincount: 5 } array { mincoin: 5000 mincount: 3 }",
       "OnConfigure 10000:5 5000:3"},
      {"ReqChannelRedpacketConfigure", "array { mincoin: 10000 mincount: 5 }", "", true, false},
      {"NotifyUserRedPacketTimePro", "coin: 50 time: 0 userid: 8",
       "ShowVideoBonusDelayWnd, AddPending 8 50 0"},
      {"ReqRedPacketDefaultPasswd", U8(u8"passwd: \"口令\""), "OnDefaultPassword 口令"},
      {"ReqRedPacketDefaultPasswd", U8(u8"passwd: \"口令\""), "", true, false},
      {"ReqFansRedPacketInfoK", "level: 7", "OnFansLevel 7"},
      {"ReqGetChannelRedPacket20160825", "id: 1", ""},
      {"ReqChannelRedPacketDetail20160204", "id: 1", ""},
      {"ReqRedPacketCardInfoK", "id: 1", ""},
  };
  // A new packet with delay 3 is also announced in the chat, one with delay 0 is not. A big packet
  // of type 1 from channel 9 gives banner 22, one of type 2 from there nothing. A closed packet
  // leaves the list first, then come the summary with coin and givenum and one line per record,
  // such as a with 600.
  for (const RedPacketCase& c : cases) {
    SCOPED_TRACE(std::string(c.message) + " " + c.fields);
    calls.clear();
    giftHandlers.banners.clear();
    giftHandlers.windows = c.windows;
    giftHandlers.throwWindow = c.throwWindow;
    const std::string payload = Build(c.message, c.fields);
    Deliver(payload);
    // The names arrive as 8-bit text where the windows take them so, and as UTF-16 in the chat.
    std::string got = Names(calls);
    const std::string gbk = "\xd5\xc5\xc8\xfd";  // 张三 in code page 936
    // Each replacement removes one match, and the UTF-8 bytes put in its place do not contain the
    // searched ones, so the loop ends. Afterwards both spellings compare as the same text.
    for (size_t at; (at = got.find(gbk)) != std::string::npos;) got.replace(at, gbk.size(), U8(u8"张三"));
    EXPECT_EQ(got, orvanta_test::Utf8(c.calls.c_str()));
    for (const HandlerCall& call : calls) {
      // Only entry points carry a payload. They must get the delivered bytes whole, while the
      // dispatcher's own steps are judged by their args.
      if (!call.payload.empty()) {
        EXPECT_EQ(call.payload, payload);
      }
    }
  }
  // The big packet's banner.
  calls.clear();
  giftHandlers.banners.clear();
  // The loop leaves the flags as its last case set them, so the one needed here is set explicitly.
  giftHandlers.windows = true;
  Deliver(Build("NotifyChannelBigRedPacket20160428",
                "type: 1 channelid: 9 userid: 8 name: \"" + std::string(40, 'x') + "\""));
  // Fatal on purpose, since banners[0] is read next.
  ASSERT_EQ(giftHandlers.banners.size(), 1u);
  const BroadcastInfo& b = giftHandlers.banners[0];
  EXPECT_EQ(std::vector<uint64_t>({b.dwUserId, b.dwUserId2, b.nChannelId, b.dwKind, b.dwItemId}),
            std::vector<uint64_t>({8, 8, 9, 22, 0}));
  // The big packet's name is cut to 32 characters like the gift's.
  EXPECT_EQ(std::string(b.szName), std::string(32, 'x'));
}

// A handler's modal loop may close the room window; the steps after it then touch nothing of it,
// and a nested drain inside the loop dispatches nothing.
TEST_F(Dispatcher, StepsAfterAHandlerThatClosedTheRoomWindowAreSkipped) {
  const std::string enter = Build("ReturnEnterKChannel");
  // Runs in the middle of the grab result, right after its entry point, as a modal loop there
  // would. It destroys the window and then delivers an enter result as the nested drain.
  giftHandlers.after = [&](const std::string& name) {
    if (name != "OnRtnGetChannelRedPacket") return;
    room->wnd().DestroyWindow();
    Deliver(enter);
  };
  Deliver(Build("RtnGetChannelRedPacket20160527",
                "robid: " + std::to_string(kUserId) + " channelid: 9 time: 5 userid: 8 coin: 1"));
  // Channel 9 with time 5 would normally add AppendRedPacketNotice. Its absence shows the later
  // step was skipped, and no OnReturnEnter shows the nested message was not dispatched.
  EXPECT_EQ(Names(calls), "ShowQiangBonusResultWnd, OnRtnGetChannelRedPacket");

  calls.clear();
  // The hook goes first, as it would act on the room that is about to be replaced.
  giftHandlers.after = nullptr;
  // The reset destroys the old room before the new one is built. Assigning directly would have
  // both alive for a moment.
  room.reset();
  room = std::make_unique<orvanta_test::RoomWindow>();
  // Here the room is closed from a chat notice. The summary line triggers it, so the line for the
  // record with coin 6 must not follow.
  chatNotices.after = [&](const std::string&) { room->Close(); };
  Deliver(Build("NotifyChannelRedPacketClose20160527", "id: 4 coin: 10 name: \"g\" arryrecord { coin: 6 }"));
  EXPECT_EQ(Names(calls),
            "ShowVideoShowBonusWnd, RemovePacket 4, AppendRedPacketResultNotice g 10 0 0 0 0 0 0");
  // The hook refers to this test's scope, so it is removed before the fixture is taken down.
  chatNotices.after = nullptr;
}

// ---- Performer events ----

TEST_F(Dispatcher, PerformerEvents) {
  Deliver(Build("NotifyStartWishInfo", "curstart: 3 maxstart: 10 burst: true starttime: 1 endtime: 2"));
  // Only curstart is set. The second record must still have its full length, with zeros for the
  // absent fields.
  Deliver(Build("NotifyStartWishInfo", "curstart: 1"));
  ASSERT_EQ(host.records.size(), 2u);
  // The record number 0x12 in two bytes, then curstart 3 and maxstart 10 as 32-bit values, all
  // lowest byte first, and burst as one byte: 11 bytes. The start and end times are not passed on.
  EXPECT_EQ(host.records[0], std::vector<uint8_t>({0x12, 0x00, 0x03, 0, 0, 0, 0x0A, 0, 0, 0, 0x01}));
  EXPECT_EQ(host.records[1], std::vector<uint8_t>({0x12, 0x00, 0x01, 0, 0, 0, 0, 0, 0, 0, 0}));
  const std::string accomplished = Build("NotifySingerAccomplish", "singerid: 5 type: 1");
  Deliver(accomplished);
  // A reward notice does nothing: it adds no call to the one from the accomplish notice.
  Deliver(Build("NotifySingerReward", "array { type: 1 num: 2 }"));
  EXPECT_EQ(Names(calls), "OnNotifySingerAccomplish");
  EXPECT_EQ(calls[0].payload, accomplished);
  // Still the two wish records, so neither the accomplish notice nor the reward is told to the
  // host.
  EXPECT_EQ(host.records.size(), 2u);
}

}  // namespace
}  // namespace net_test
