// The room as the program makes it, for the benchmarks that draw it: the shell's singletons, the
// skin from the program folder, user 10001 in channel 8001 with a performer, and the room's main
// window reporting to a host window the benchmark owns (it must outlive the room).
#pragma once

#include <cstdint>

#include "common/SkinContext.h"
#include "orvanta/Net/ClientNetService.h"
#include "orvanta/app/core/MainCharacter.h"
#include "orvanta/app/core/ProgramContext.h"
#include "orvanta/app/core/VideoChannelInfo.h"
#include "orvanta/app/res/RcDbManager.h"
#include "orvanta/app/web/ObserverManage.h"
#include "platform/win/win32.h"
#include "testing/app_fixture.h"

namespace bench {

// Runs the window messages waiting, without blocking.
void PumpMessages();

class BenchRoom {
 public:
  // `name` heads the lines that say why the room is not ready.
  BenchRoom(const char* name, HWND host, uint32_t performer);
  ~BenchRoom();
  BenchRoom(const BenchRoom&) = delete;
  BenchRoom& operator=(const BenchRoom&) = delete;

  bool Ready() const { return m_ready; }

 private:
  orvanta_test::ShellSingletons m_shell;
  CObserverManage m_observers;
  CProgramContext m_context;
  CMainCharacter m_me;
  CVideoChannelInfo m_channel;
  CClientNetService m_net;
  CRcDbManager m_store;
  CSKLRes* m_skin = nullptr;
  bool m_ready = false;
};

}  // namespace bench
