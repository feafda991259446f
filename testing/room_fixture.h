// The live room window on the real Orvanta skin, headless: the shell's singletons, a host that keeps
// the records it gets, the program context, the user (10001) and the channel (3000000000, above
// 2^31), a network service for the routes, and the room window made as the program makes it.
// A test sets what the room must find at its creation in BeforeRoom; with `net_.capture` on, the
// service keeps what the room sends instead of writing it to a server.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "common/CommonLog.h"
#include "common/SkinContext.h"
#include "common/SkinStartup.h"
#include "orvanta/Net/ClientNetService.h"
#include "orvanta/Net/tests/net_test_peer.h"
#include "orvanta/app/core/LogFile.h"
#include "orvanta/app/core/MainCharacter.h"
#include "orvanta/app/core/ProgramContext.h"
#include "orvanta/app/core/VideoChannelInfo.h"
#include "orvanta/room/VideoRoomMainWnd.h"
#include "platform/display/display.h"
#include "platform/skin/skyloom.h"
#include "platform/win/clock.h"
#include "testing/app_fixture.h"
#include "testing/pump_until.h"

namespace orvanta_test {

class RecordingNetService : public CClientNetService {
 public:
  bool Send(const void* data, uint32_t len) override {
    if (!capture) return CClientNetService::Send(data, len);
    const auto* bytes = static_cast<const uint8_t*>(data);
    sent.emplace_back(bytes, bytes + len);
    return true;
  }
  bool capture = false;
  std::vector<std::vector<uint8_t>> sent;
};

// Points the shell at the Orvanta skin as the program does before it makes the room: the log, the
// skin context, the program context beside the host window, the program's window class.
inline void UseOrvantaSkin(CSKLRes* skin, CProgramContext& context, HWND host) {
  SetCommonLog(&WriteLog);
  SkinContext& c = GetSkinContext();
  c = SkinContext{};
  c.skin = skin;
  c.program = SkinProgram::kOrvanta;
  context.SetHostWindow(host);
  context.m_pSkin = skin;
  RegisterProgramWndClass(u"OrvantaWnd", nullptr, nullptr, &CommonLog);
}

class RoomFixture : public ::testing::Test {
 protected:
  static constexpr uint32_t kRoomUser = 10001;
  static constexpr uint64_t kRoomChannel = 3000000000ull;

  static void SetUpTestSuite() {
    platform::display::StartHeadless();
    skin_ = SKLGetSKLFacade()->OpenSkinW(u"skin\\Orvanta.skl", u"skin\\Orvanta.skn", 0, 0, 0);
  }
  void SetUp() override {
    ASSERT_NE(skin_, nullptr) << "the build lays out the skin";
    UseOrvantaSkin(skin_, context_, host_.hwnd());
    me_.m_dwUserId = kRoomUser;
    channel_.m_nChannelId = kRoomChannel;
    BeforeRoom();
    ASSERT_EQ(CreateVideoRoomMainWnd(), 1);
    room_ = GetLiveRoomWindow();
    ASSERT_NE(room_, nullptr);
    DrainMessages();
    host_.records.clear();
  }
  void TearDown() override {
    if (GetLiveRoomWindow()) GetLiveRoomWindow()->CWnd::DestroyWindow();
    DrainMessages();
    SetCommonLog(nullptr);
  }
  virtual void BeforeRoom() {}
  HWND hwnd() const { return room_->GetSafeHwnd(); }

  // Serves this thread's queue and the payloads the connection queued, as the main frame does, until
  // `done` holds or the ceiling passes.
  static bool ServeUntil(const std::function<bool()>& done, std::chrono::milliseconds ceiling) {
    return test_child::PumpUntil(done, ceiling, [] {
      DrainMessages();
      CNetTestPeer::DrainAll();  // what the main frame does on each notice of queued payloads
    });
  }

  // Moves the shared clock on in 20 ms ticks of the software timers, as the main frame does; only
  // the stepped time counts, however loaded the machine.
  void Run(uint32_t ms) {
    platform::ScopedClockHoldForTesting hold;
    for (uint32_t t = 0; t < ms; t += 20) {
      platform::AdvanceClockForTesting(20);
      shell_.timers.OnTick();
      DrainMessages();
    }
  }

  static inline CSKLRes* skin_ = nullptr;
  ShellSingletons shell_;
  FakeHost host_;
  CProgramContext context_;
  CMainCharacter me_;
  CVideoChannelInfo channel_;
  RecordingNetService net_;
  CVideoRoomMainWnd* room_ = nullptr;
};

}  // namespace orvanta_test
