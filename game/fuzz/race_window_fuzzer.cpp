// The race window as a hostile host could drive it: every input makes the window anew on Game's
// skin and image pack, headless, then plays a run of steps on it. A step is a client packet, a game
// packet (command and parameter chosen among those Game knows, or any), raw WM_COPYDATA bytes, or a
// step of the held clock with the window's timers served.
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "game/app/GameContext.h"
#include "game/app/HostLink.h"
#include "game/app/HostPackets.h"
#include "game/app/PembaUserInfo.h"
#include "game/race/CarGameGuaJiManager.h"
#include "game/tests/game_window_setup.h"
#include "game/tests/race_fixture.h"
#include "game/ui/GameWnd.h"
#include "platform/display/display.h"
#include "platform/win/clock.h"
#include "platform/win/win32.h"
#include "platform/win/wstr.h"

namespace {

LRESULT HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COPYDATA) return TRUE;
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    if (msg.message != WM_QUIT) DispatchMessageW(&msg);
}

// What lives for the whole run: the skin, the image pack, the host window, the held clock.
struct Program {
  Program() {
    platform::display::StartHeadless();
    skin = SKLGetSKLFacade()->OpenSkinW(u"skin\\GameSkin.skl", u"skin\\GameSkin.skn", 0, 0, 0);
    const std::filesystem::path packPath = std::filesystem::current_path() / "packzeta.dll";
    pack = LoadLibraryW(platform::Utf8ToUtf16(packPath.string()).c_str());
    if (!skin || !pack) {
      fprintf(stderr, "run from the program folder (build-fuzz/bin): skin or image pack missing\n");
      abort();
    }
    UseGameSkin(skin);
    host = MakeHostWindow(u"RaceFuzzHost", HostProc);
    GameContext& g = GetGameContext();
    g.hostWindow = host;
    g.imagePack = pack;
    CCarGameGuaJiManager::SetProgramFolderForTesting(folder.wide);
  }
  CSKLRes* skin = nullptr;
  HMODULE pack = nullptr;
  HWND host = nullptr;
  TempFolder folder;
  platform::ScopedClockHoldForTesting hold;
  CWinApp app;
  CPembaUserInfo user;
  CPembaUserInfo_Extern userExtern;
  CCarGameGuaJiManager manager;
};

constexpr uint8_t kClientParams[] = {hostpkt::kHello,      hostpkt::kPopOnce,  hostpkt::kIgnoredNotice,
                                     hostpkt::kBetRestore, hostpkt::kUserInfo, hostpkt::kRecharge,
                                     hostpkt::kTicketCount};
constexpr uint8_t kGameParams[] = {
    hostpkt::kRequestJoin,     hostpkt::kGameState,      hostpkt::kRequestCountdown, hostpkt::kCountdown,
    hostpkt::kRequestCarStats, hostpkt::kCarStats,       hostpkt::kBetResult,        hostpkt::kRaceTrack,
    hostpkt::kOwnRaceResult,   hostpkt::kRankList,       hostpkt::kRequestRankList,  hostpkt::kRequestState,
    hostpkt::kBetRequest,      hostpkt::kBetResultStake, hostpkt::kRequestColdCar,   hostpkt::kColdCar,
    hostpkt::kBetEcho};

void SendToWindow(HWND from, HWND to, std::vector<uint8_t>& bytes) {
  COPYDATASTRUCT cds{};
  cds.dwData = hostpkt::kFromHost;
  cds.cbData = static_cast<DWORD>(bytes.size());
  cds.lpData = bytes.empty() ? nullptr : bytes.data();
  SendMessageW(to, WM_COPYDATA, reinterpret_cast<WPARAM>(from), reinterpret_cast<LPARAM>(&cds));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Program* program = new Program;  // lives for the whole run
  GetHostLink()->ResetForTesting();
  GetHostLink()->SetAppHostWindow(program->host);
  CGameWnd* game = CreateGameWnd();
  if (!game) abort();
  const HWND hwnd = game->m_hWnd;
  Pump();
  FuzzedDataProvider in(data, size);
  while (in.remaining_bytes() > 0 && GetGameWnd() == game && IsWindow(hwnd)) {
    std::vector<uint8_t> packet;
    switch (in.ConsumeIntegralInRange<int>(0, 3)) {
      case 0: packet = {hostpkt::kClientCommand, in.PickValueInArray(kClientParams)}; break;
      case 1: packet = {hostpkt::kGameCommand, in.PickValueInArray(kGameParams)}; break;
      case 2: break;
      default:
        platform::AdvanceClockForTesting(in.ConsumeIntegralInRange<uint32_t>(1, 5000));
        Pump();
        continue;
    }
    const std::vector<uint8_t> rest = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<size_t>(0, 600));
    packet.insert(packet.end(), rest.begin(), rest.end());
    SendToWindow(program->host, hwnd, packet);
    Pump();
  }
  if (GetGameWnd()) GetGameWnd()->DestroyWindow();
  Pump();
  return 0;
}
