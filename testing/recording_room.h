// A room that writes down what the shell asks of it, a real room window, and a window of another
// process for checks of who owns a window.
#pragma once

#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "orvanta/Net/ClientNetService.h"
#include "orvanta/app/core/RoomServices.h"
#include "orvanta/room/ChannelRoutes.h"
#include "platform/win/module.h"
#include "platform/win/win32.h"
#include "testing/child_process.h"

namespace orvanta_test {

inline std::string U8(const CString& s) {
  return platform::Utf16ToUtf8(s.str());
}

// Each request is appended to `calls` as its method name followed by the recorded arguments,
// separated by spaces, so a test can compare both the text and the order. The exception is
// GetDefaultSceneButtonRect, which answers from the fields below and records nothing.
class RecordingRoom : public IRoomServices {
 public:
  std::vector<std::string> calls;
  // The answer to GetDefaultSceneButtonRect, handed out only while hasSceneButton is true; a test
  // sets both before the shell asks.
  RECT sceneButton{0, 0, 0, 0};
  bool hasSceneButton = false;

  void ShowFansTaskAnimation(bool show) override {
    // std::to_string turns a bool into a digit, so the entry reads "ShowFansTaskAnimation 1" or
    // "ShowFansTaskAnimation 0".
    calls.push_back("ShowFansTaskAnimation " + std::to_string(show));
  }
  void UpdatePresentBalance() override { calls.push_back("UpdatePresentBalance"); }
  void SetOwnNickName(const CString& name) override { calls.push_back("SetOwnNickName " + U8(name)); }
  void SetOwnHeadImage(uint32_t custom, uint32_t number, const CString& path) override {
    calls.push_back("SetOwnHeadImage " + std::to_string(custom) + " " + std::to_string(number) + " " +
                    U8(path));
  }
  void UpdateThrowBonusBalance() override { calls.push_back("UpdateThrowBonusBalance"); }
  void SetSingerHeadImage(uint32_t custom, uint32_t number, const std::string& path) override {
    calls.push_back("SetSingerHeadImage " + std::to_string(custom) + " " + std::to_string(number) + " " +
                    path);
  }
  void OnUserHeadImage(uint32_t user, uint32_t custom, uint32_t number, const CString& path) override {
    calls.push_back("OnUserHeadImage " + std::to_string(user) + " " + std::to_string(custom) + " " +
                    std::to_string(number) + " " + U8(path));
  }
  void ShowCommonActivity(HWND) override { calls.push_back("ShowCommonActivity"); }
  // Only the size is recorded; the bytes are never read, so a test cannot check the contents
  // through `calls`.
  void ApplyPackageCounts(const uint8_t*, uint32_t size) override {
    calls.push_back("ApplyPackageCounts " + std::to_string(size));
  }
  void UpdateUserMenu(uint32_t user, uint32_t flag) override {
    calls.push_back("UpdateUserMenu " + std::to_string(user) + " " + std::to_string(flag));
  }
  void UpdateSceneItemsFromHost(const uint8_t*, uint32_t length) override {
    calls.push_back("UpdateSceneItemsFromHost " + std::to_string(length));
  }
  // Neither the data nor its length is recorded, unlike in UpdateSceneItemsFromHost, so the entry
  // is the bare name.
  void SetSceneItemTimeWindows(const uint8_t*, uint32_t) override {
    calls.push_back("SetSceneItemTimeWindows");
  }
  void OnHairyCrabRankList(const uint8_t*, uint32_t) override { calls.push_back("OnHairyCrabRankList"); }
  void OnHairyCrabCouponList(const uint8_t*, uint32_t) override { calls.push_back("OnHairyCrabCouponList"); }
  void RefreshWealthGatedPanels() override { calls.push_back("RefreshWealthGatedPanels"); }
  void RelayoutGameButtons() override { calls.push_back("RelayoutGameButtons"); }
  void UpdateGuardListVisibility() override { calls.push_back("UpdateGuardListVisibility"); }
  void OnHairyCrabSwitchChanged() override { calls.push_back("OnHairyCrabSwitchChanged"); }
  void UpdateDoubleButton() override { calls.push_back("UpdateDoubleButton"); }
  void ShowFansTaskButton(bool show) override {
    calls.push_back("ShowFansTaskButton " + std::to_string(show));
  }
  void UpdateBonusButton() override { calls.push_back("UpdateBonusButton"); }
  void SetActivityTabItem(int item, bool visible, const CString& caption) override {
    calls.push_back("SetActivityTabItem " + std::to_string(item) + " " + std::to_string(visible) + " " +
                    U8(caption));
  }
  // When there is no button, `rect` is left as the caller had it, so the return value must be
  // checked first.
  bool GetDefaultSceneButtonRect(RECT* rect) override {
    if (hasSceneButton) *rect = sceneButton;
    return hasSceneButton;
  }
};

// A room window, made real for as long as the object lives: while it has its window it is the live
// room window and holds the channel's routes, as the real room does.
class TestRoomWnd : public CWnd {
 public:
  int OnCreate(LPCREATESTRUCT cs) override {
    // The base class goes first, and a failed creation returns before this window is made the live
    // one or takes any routes.
    if (CWnd::OnCreate(cs) == -1) return -1;
    SetLiveRoomWindow(this);
    // The routes are taken only if the network service already exists at this point, so a test
    // that needs them must make the service before the window.
    if (CClientNetService* net = CClientNetService::GetInstance())
      routes_ = std::make_unique<CChannelRoutes>(net->GetRouter());
    return 0;
  }
  void OnDestroy() override {
    routes_.reset();
    // Cleared only if it is still this window: another room window made in the meantime has
    // replaced it and must stay the live one.
    if (LiveRoomWindow() == this) SetLiveRoomWindow(nullptr);
    CWnd::OnDestroy();
  }

 private:
  std::unique_ptr<CChannelRoutes> routes_;
};

// Registers the window class, creates the TestRoomWnd and destroys its window at the end of the
// scope, so a test has a live room for as long as it holds this object.
class RoomWindow {
 public:
  explicit RoomWindow(RECT rect = RECT{100, 100, 1100, 800}) {
    // A function's static is initialised once, so the class is registered for the first RoomWindow
    // and reused by later ones; registering the same name again would fail.
    static const bool registered = [] {
      WNDCLASSW wc{0, DefWindowProcW, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, u"TestRoom"};
      return RegisterClassW(&wc) != 0;
    }();
    (void)registered;
    // CreateEx takes a size, not the far corner: the default rectangle from (100, 100) to (1100,
    // 800) becomes a window 1000 wide and 700 high.
    room_.CreateEx(0, u"TestRoom", u"room", WS_POPUP, rect.left, rect.top, rect.right - rect.left,
                   rect.bottom - rect.top, nullptr, nullptr);
  }
  // Closing here, before room_ itself is destroyed, lets OnDestroy run on a whole TestRoomWnd that
  // still has its routes.
  ~RoomWindow() { Close(); }
  // A test may call this early to see what happens once the room is gone; the handle check skips
  // the destroy when there is no window.
  void Close() {
    if (room_.m_hWnd) room_.DestroyWindow();
  }
  CWnd& wnd() { return room_; }

 private:
  TestRoomWnd room_;
};

// A window owned by another process (a win_peer), for as long as the test needs it.
inline std::unique_ptr<test_child::ChildProcess>& PeerProcess() {
  // The static of an inline function is shared by the whole program, so there is one peer at a
  // time, whichever source file starts or stops it.
  static std::unique_ptr<test_child::ChildProcess> peer;
  return peer;
}

// The peer's first output line is its window handle as a decimal number. Returns null when no line
// comes; the process object is then still held until StopPeerWindow or the next start. Starting
// again replaces the earlier peer, but only after the new one has been constructed.
inline HWND StartPeerWindow() {
  PeerProcess() = std::make_unique<test_child::ChildProcess>(
      std::vector<std::string>{platform::ProgramDir() + "win_peer"});
  std::string line;
  if (!PeerProcess()->ReadLine(&line)) return nullptr;
  // Text that does not begin with a number is read as 0. The value is cut to 32 bits before it is
  // turned back into a handle.
  return U32ToHandle(static_cast<uint32_t>(strtoul(line.c_str(), nullptr, 10)));
}

// Does nothing when no peer is held, so it can be called in a teardown whether or not the test
// started one.
inline void StopPeerWindow() {
  PeerProcess().reset();
}

}  // namespace orvanta_test
