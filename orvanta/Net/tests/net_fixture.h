// Shared pieces of the connection tests: the network service with its user-facing failures
// recorded, a UI thread with the real main frame and idle handler, pumped by the test, and the room
// window with recording message handlers behind the dispatcher.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "orvanta/Net/ClientNetService.h"
#include "orvanta/Net/tests/recording_handlers.h"
#include "orvanta/app/MainFrm.h"
#include "orvanta/app/OrvantaApp.h"
#include "orvanta/app/core/AppMessages.h"
#include "orvanta/app/core/MainCharacter.h"
#include "orvanta/app/core/VideoChannelInfo.h"
#include "platform/win/win32.h"
#include "testing/app_fixture.h"
#include "testing/pump_until.h"
#include "testing/recording_room.h"

namespace net_test {

// The service as the program has it, keeping the texts it would show before quitting.
class RecordingNetService : public CClientNetService {
 public:
  void ShowErrorAndQuit(const CString& text) override {
    errors.push_back(text.str());
    CClientNetService::ShowErrorAndQuit(text);
  }
  std::vector<std::u16string> errors;
};

inline constexpr uint32_t kUserId = 123456;
inline constexpr uint32_t kToken = 777;
inline constexpr uint64_t kChannelId = 0x100000042ull;  // a channel id above 32 bits

// The application object only for its idle handler; the test makes the singletons itself.
class IdleApp : public COrvantaApp {};

class NetFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    orvanta_test::DrainMessages();  // a quit left by an earlier test's main frame
    FrameAllocator::init();
    ASSERT_TRUE(InitWinsock());
    me = std::make_unique<CMainCharacter>();
    me->m_dwUserId = kUserId;
    me->m_dwToken = kToken;
    channel = std::make_unique<CVideoChannelInfo>();
    channel->m_nChannelId = kChannelId;
    ResetService();
    app.m_context.SetHostWindow(host.hwnd());
    frame = new CMainFrame;  // a frame deletes itself when its window is destroyed
    ASSERT_TRUE(frame->LoadFrame(128, WS_OVERLAPPEDWINDOW, nullptr));
    app.m_pMainWnd = frame;
    room = std::make_unique<orvanta_test::RoomWindow>();  // takes the service's routes
    SetRoomMessageHandlers(&roomHandlers);
    SetGiftMessageHandlers(&giftHandlers);
    SetRoomServices(&chatNotices);
  }

  void TearDown() override {
    service.reset();  // stops the receive thread before the window goes
    if (app.m_pMainWnd && app.m_pMainWnd->m_hWnd) app.m_pMainWnd->DestroyWindow();
    app.m_pMainWnd = nullptr;
    SetRoomMessageHandlers(nullptr);
    SetGiftMessageHandlers(nullptr);
    SetRoomServices(nullptr);
    room.reset();
    CleanupWinsock();
  }

  // Runs the UI thread (messages, timers, idle handler) until `done` holds. The deadline is only a
  // safety net; nothing here waits for time to pass.
  bool Pump(const std::function<bool()>& done, int safetyMs = 20000) {
    return test_child::PumpUntil(done, std::chrono::milliseconds(safetyMs), [&] {
      quit |= orvanta_test::DrainMessages();
      if (!quit && !done()) app.OnIdle(0);
    });
  }

  // A fresh service, as after a restart of the program, with nothing shown or dispatched yet.
  void ResetService() {
    service.reset();
    service = std::make_unique<RecordingNetService>();
    if (room) {  // the new service's routes
      room.reset();
      room = std::make_unique<orvanta_test::RoomWindow>();
    }
    calls.clear();
    quit = false;
  }

  void ConnectTo(const std::string& addresses, const std::string& ports) {
    service->SetServerList(addresses.c_str(), ports.c_str());
    service->ConnectNextServer();
  }

  // The payloads the dispatcher handed to the room's and the gift layer's handlers, in order.
  std::vector<std::string> Dispatched() const {
    std::vector<std::string> out;
    for (const HandlerCall& c : calls)
      if (!c.payload.empty()) out.push_back(c.payload);
    return out;
  }

  bool ShowedError(const char16_t* text) const {
    for (const auto& e : service->errors)
      if (e == text) return true;
    return false;
  }

  orvanta_test::FakeHost host;
  IdleApp app;
  CMainFrame* frame = nullptr;
  std::unique_ptr<CMainCharacter> me;
  std::unique_ptr<CVideoChannelInfo> channel;
  std::unique_ptr<RecordingNetService> service;
  std::unique_ptr<orvanta_test::RoomWindow> room;
  HandlerCalls calls;
  RecordingRoomHandlers roomHandlers{&calls};
  RecordingGiftHandlers giftHandlers{&calls};
  RecordingChatNotices chatNotices{&calls};
  bool quit = false;
};

}  // namespace net_test
