// The room's and the gift layer's message handlers as recorders: every call is written down with
// its name, the payload it was given (if any) and its other arguments as text.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "testing/recording_room.h"
#include "orvanta/gifts/BroadcastInfo.h"
#include "orvanta/gifts/GiftMessageHandlers.h"
#include "orvanta/room/RoomMessageHandlers.h"

namespace net_test {

// Appends handler calls to one shared vector, so a test can compare what was called, with what,
// and in which order. Three recorders, for the room, the gift layer and the chat notices, each
// hold a pointer to that vector; this keeps the order of calls across all three. A typed message
// fills `payload` with its bytes, while parsed arguments are joined into `args`. Both go through
// the class's own Record, which appends the entry and then runs `after`. Flags on the gift
// recorder decide what its window calls answer.
struct HandlerCall {
  std::string name;
  // Also empty for a typed message with no field set, which serializes to no bytes; the fixture's
  // Dispatched() skips that call too.
  std::string payload;  // whole payload handed over; empty for calls with parsed arguments
  std::string args;     // other arguments, as text (UTF-16 texts as UTF-8)
};

using HandlerCalls = std::vector<HandlerCall>;

// The typed message is written down as its bytes, which the server's canonical encoding makes the
// payload it came in.
#define NET_TEST_RECORD_PAYLOAD(method, Message)                             \
  void method(const KChannelMsg::Message& m) override { Record(#method, m.SerializeAsString()); }
class RecordingRoomHandlers : public IRoomMessageHandlers {
 public:
  // Keeps the pointer without owning the vector, which must outlive the recorder. The fixture
  // declares `calls` ahead of its recorders, so it is destroyed after them.
  explicit RecordingRoomHandlers(HandlerCalls* calls) : calls_(calls) {}

  // The macro records the method's own name as text, so tests compare against "OnReturnEnter". The
  // message type is given separately because the two do not always match: OnNotifyUserMountInfo
  // takes NotifyUserMountInfoK. `override` turns a wrong pairing into a compile error.
  NET_TEST_RECORD_PAYLOAD(OnReturnEnter, ReturnEnterKChannel)
  NET_TEST_RECORD_PAYLOAD(OnNotifyEnter, NotifyEnterKChannel)
  NET_TEST_RECORD_PAYLOAD(OnNotifyMemberInfo, NotifyMemberInfoKChannel)
  NET_TEST_RECORD_PAYLOAD(OnReturnPublicChat, ReturnPublicChatKChannel)
  NET_TEST_RECORD_PAYLOAD(OnNotifyPublicChat, NotifyPublicChatKChannel)
  NET_TEST_RECORD_PAYLOAD(OnNotifyUserPerform, NotifyUserPerformKChannel)
  NET_TEST_RECORD_PAYLOAD(OnNotifyUserUnPerform, NotifyUserUnPerformKChannel)
  NET_TEST_RECORD_PAYLOAD(OnNotifyPresentItem, NotifyPresentItemKChannel)
  NET_TEST_RECORD_PAYLOAD(OnReturnPresentItemInfoList, ReturnPresentItemInfoListKChannel)
  NET_TEST_RECORD_PAYLOAD(OnNotifyUpdateWealthInfo, NotifyUpdateWealthInfoKChannel)
  NET_TEST_RECORD_PAYLOAD(OnNotifySingerFollowChange, NotifySingerFollowChangeKChannel)
  NET_TEST_RECORD_PAYLOAD(OnReturnPerformerCherishSeat, ReturnPerformerCherishSeatKChannel)
  NET_TEST_RECORD_PAYLOAD(OnReturnNotifyCherishSeatChange, ReturnNotifyCherishSeatChangeKChannel)
  NET_TEST_RECORD_PAYLOAD(OnReturnNotifyGuardState, ReturnNotifyGuardStateKChannel)
  NET_TEST_RECORD_PAYLOAD(OnNotifyPerformerRichRednecks, NotifyPerformerRichRednecksKChannel)
  NET_TEST_RECORD_PAYLOAD(OnNotifyRefreshRichRednecksRank, NotifyRefreshRichRednecksRankKChannel)
  NET_TEST_RECORD_PAYLOAD(OnNotifyRefreshRichRedneckPoint, NotifyRefreshRichRedneckPointKChannel)
  NET_TEST_RECORD_PAYLOAD(OnNotifyDailyRichRednecks, NotifyDailyRichRednecksKChannel)
  NET_TEST_RECORD_PAYLOAD(OnNotifyRefreshDailyRichRednecksRank, NotifyRefreshDailyRichRednecksRankKChannel)
  NET_TEST_RECORD_PAYLOAD(OnNotifyRefreshDailyRichRednecksPoint, NotifyRefreshDailyRichRednecksPointKChannel)
  NET_TEST_RECORD_PAYLOAD(OnNotifySingerWinsActivity, NotifySingerWinsActivity)
  NET_TEST_RECORD_PAYLOAD(OnNotifySingerAccomplish, NotifySingerAccomplish)
  NET_TEST_RECORD_PAYLOAD(OnNotifyChannelRobInfo, NotifyChannelRobInfo)
  NET_TEST_RECORD_PAYLOAD(OnNotifyUserMountInfo, NotifyUserMountInfoK)
  NET_TEST_RECORD_PAYLOAD(OnNotifyVideoMsgCommon, NotifyVideoMsgCommon)

  // The kick's own handling stays unless a test wants it recorded.
  void OnNotifyKickUserWithTime(const KChannelMsg::NotifyKickUserWithTimeKChannel& m) override {
    // With the flag off nothing is recorded and `after` does not run. The base class is named
    // explicitly, as a plain virtual call would come back here and recurse.
    if (recordKick)
      Record("OnNotifyKickUserWithTime", m.SerializeAsString());
    else
      IRoomMessageHandlers::OnNotifyKickUserWithTime(m);
  }

  // While true, the base class's handling of the kick does not run at all.
  bool recordKick = true;
  // Runs after a call is recorded, for tests that change the world inside a handler.
  std::function<void(const std::string& name)> after;

 private:
  // The entry is appended before `after` runs, so the hook finds it at the back of the vector. The
  // hook is given the caller's string, not the one in the entry, so it may clear or grow the
  // vector without invalidating its argument.
  void Record(const std::string& name, std::string payload, std::string args = {}) {
    calls_->push_back({name, std::move(payload), std::move(args)});
    if (after) after(name);
  }
  HandlerCalls* calls_;
};

// The public-chat lines that handlers below the room write through the room's services.
class RecordingChatNotices : public orvanta_test::RecordingRoom {
 public:
  explicit RecordingChatNotices(HandlerCalls* calls) : calls_(calls) {}

  // The bar separates two free texts, since either may contain spaces: "a b" and "c" become "a
  // b|c".
  void AppendHairyCrabCouponNotice(const CString& name, const CString& coupon) override {
    Record("AppendHairyCrabCouponNotice", {}, orvanta_test::U8(name) + "|" + orvanta_test::U8(coupon));
  }
  void AppendRedPacketNotice(const CString& name, uint64_t channelId, uint32_t coin,
                             uint32_t userId) override {
    Record("AppendRedPacketNotice", {},
           orvanta_test::U8(name) + " " + std::to_string(channelId) + " " + std::to_string(coin) + " " +
               std::to_string(userId));
  }
  // Seven numbers follow the name in parameter order. A coin of 5 with all else zero therefore
  // gives "李四 0 0 5 0 0 0 0", with the coin third.
  void AppendRedPacketResultNotice(const CString& name, uint32_t total, uint32_t grabbers, uint32_t coin,
                                   uint32_t packageId, uint32_t packageNum, uint32_t package2Id,
                                   uint32_t package2Num) override {
    std::string args = orvanta_test::U8(name);
    for (uint32_t v : {total, grabbers, coin, packageId, packageNum, package2Id, package2Num})
      args += " " + std::to_string(v);
    Record("AppendRedPacketResultNotice", {}, args);
  }

  // Belongs to this recorder alone; calls on the room or gift recorder run their own `after`.
  std::function<void(const std::string& name)> after;

 private:
  void Record(const std::string& name, std::string payload, std::string args = {}) {
    calls_->push_back({name, std::move(payload), std::move(args)});
    if (after) after(name);
  }
  HandlerCalls* calls_;
};

class RecordingGiftHandlers : public IGiftMessageHandlers {
 public:
  explicit RecordingGiftHandlers(HandlerCalls* calls) : calls_(calls) {}

  NET_TEST_RECORD_PAYLOAD(OnReturnPresentItem, ReturnPresentItemKChannel)
  NET_TEST_RECORD_PAYLOAD(OnNotifyFreePresentItem, NotifyFreePresentItemKChannel)
  NET_TEST_RECORD_PAYLOAD(OnNotifyUserSunInfo, NotifyUserSunInfoKChannel)
  NET_TEST_RECORD_PAYLOAD(OnNotifySingerGameTicket, NotifySingerGameTicketKChannel)
  NET_TEST_RECORD_PAYLOAD(OnNotifySingerTaskInfo, NotifySingerTaskInfoKChannel)
  NET_TEST_RECORD_PAYLOAD(OnNotifySingerFuLinMenInfo, NotifySingerFuLinMenInfo)
  NET_TEST_RECORD_PAYLOAD(OnNotifyFuLinMenStatusInfo, NotifyFuLinMenStatusInfo)
  NET_TEST_RECORD_PAYLOAD(OnRtnRobFuLinMen, RtnRobFuLinMen)
  NET_TEST_RECORD_PAYLOAD(OnNotifyChannelRedPacketStatus, NotifyChannelRedPacketStatus20160428)
  NET_TEST_RECORD_PAYLOAD(OnRtnChannelRedPacketDetail, RtnChannelRedPacketDetail)
  NET_TEST_RECORD_PAYLOAD(OnRtnGetChannelRedPacket, RtnGetChannelRedPacket20160527)

  void AppendCouponMessage(const CString& name, const CString& coupon) override {
    Record("AppendCouponMessage", {}, orvanta_test::U8(name) + "|" + orvanta_test::U8(coupon));
  }
  // The flag is read after Record returns, so an `after` hook can still change the answer to this
  // very call.
  bool EnsureEffectPlayWnd() override {
    Record("EnsureEffectPlayWnd");
    return effectWindow;
  }
  // Only the kind goes into `args`; the whole info is kept in `banners`, and stored first so that
  // `after` can already read it there. Clearing the calls leaves `banners` as it was.
  void AddBroadcast(const BroadcastInfo& info) override {
    banners.push_back(info);
    Record("AddBroadcast", {}, std::to_string(info.dwKind));
  }
  bool ShowVideoShowBonusWnd(CWnd*) override { return Show("ShowVideoShowBonusWnd"); }
  // The password comes last, so an empty one leaves a trailing space: "3 a 10 2 5 ".
  void AddPacket(uint32_t id, const std::string& name, uint32_t delay, uint32_t people, uint64_t channelId,
                 const std::string& passwd) override {
    Record("AddPacket", {},
           std::to_string(id) + " " + name + " " + std::to_string(delay) + " " + std::to_string(people) +
               " " + std::to_string(channelId) + " " + passwd);
  }
  void RemovePacket(uint32_t id) override { Record("RemovePacket", {}, std::to_string(id)); }
  bool ShowVideoBonusDelayWnd(CWnd*) override { return Show("ShowVideoBonusDelayWnd"); }
  void AddPending(uint32_t userId, uint32_t coin, uint32_t seconds) override {
    Record("AddPending", {},
           std::to_string(userId) + " " + std::to_string(coin) + " " + std::to_string(seconds));
  }
  bool ShowVideoBonusDetailWnd(CWnd*) override { return Show("ShowVideoBonusDetailWnd"); }
  bool ShowQiangBonusResultWnd(CWnd*) override { return Show("ShowQiangBonusResultWnd"); }
  // Answers without recording, so however often it is asked, the positions of the other calls in
  // the vector stay the same.
  bool HasThrowBonusWnd() override { return throwWindow; }
  void OnGiveResult(uint32_t code, uint32_t limit) override {
    Record("OnGiveResult", {}, std::to_string(code) + " " + std::to_string(limit));
  }
  // Pairs keep their order as coin:count, with a space before each but the first: {5,10} and
  // {20,3} give "5:10 20:3". An empty list gives empty `args`.
  void OnConfigure(std::vector<std::pair<uint32_t, uint32_t>> limits) override {
    std::string args;
    for (auto [coin, count] : limits)
      args += (args.empty() ? "" : " ") + std::to_string(coin) + ":" + std::to_string(count);
    Record("OnConfigure", {}, args);
  }
  void OnDefaultPassword(const CString& password) override {
    Record("OnDefaultPassword", {}, orvanta_test::U8(password));
  }
  void OnFansLevel(uint32_t level) override { Record("OnFansLevel", {}, std::to_string(level)); }

  bool effectWindow = true;  // the effect overlay has its window
  // One flag answers for all four Show...Wnd calls; they cannot be made to fail separately.
  bool windows = true;       // the red-packet windows can be made
  bool throwWindow = true;   // the send window is open
  std::vector<BroadcastInfo> banners;
  std::function<void(const std::string& name)> after;

 private:
  // The attempt is recorded even when the answer is false, so a test can tell a refused window
  // from one that was not asked for.
  bool Show(const char* name) {
    Record(name);
    return windows;
  }
  // Both texts default to empty here, for window calls that have only a name to record.
  void Record(const std::string& name, std::string payload = {}, std::string args = {}) {
    calls_->push_back({name, std::move(payload), std::move(args)});
    if (after) after(name);
  }
  HandlerCalls* calls_;
};

#undef NET_TEST_RECORD_PAYLOAD

}  // namespace net_test
