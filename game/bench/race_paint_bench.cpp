// One racing frame of the race area (the animation step and the painting), against one plain copy
// of a 320 x 240 picture measured in the same run. Run it in the program folder: it opens Game's
// skin and image pack there. The frame budget is 20 ms.
#include <benchmark/benchmark.h>

#include "common/CommonLog.h"
#include "common/DrawHelpers.h"
#include "common/SkinContext.h"
#include "common/SkinStartup.h"
#include "game/app/GameContext.h"
#include "game/app/HostLink.h"
#include "game/ui/GameWnd.h"
#include "platform/display/display.h"
#include "platform/gfx/gdi.h"
#include "platform/win/win32.h"

namespace {

constexpr int kWidth = 320, kHeight = 240;

struct Surface {
  Surface() {
    dc = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    bitmap = CreateDib32(dc, kWidth, kHeight, &bits);
    old = SelectObject(dc, bitmap);
  }
  ~Surface() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
};

// A race window in the racing state, its track laid out, the cars heading for their checkpoints.
CGameWnd* RacingWindow() {
  static CGameWnd* window = [] {
    platform::display::StartHeadless();
    SetThreadLocale(2052);
    SkinContext& c = GetSkinContext();
    c.program = SkinProgram::kGame;
    c.windowClass = u"GameWnd";
    c.skin = SKLGetSKLFacade()->OpenSkinW(u"skin\\GameSkin.skl", u"skin\\GameSkin.skn", 0, 0, 0);
    RegisterProgramWndClass(u"GameWnd", nullptr, nullptr, &CommonLog);
    GetGameContext().imagePack =
        LoadLibraryW(platform::Utf8ToUtf16(platform::ProgramDir() + "packzeta.dll").c_str());
    // A window of this process stands in for the host.
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"RaceBenchHost";
    RegisterClassExW(&wc);
    const HWND host = CreateWindowExW(0, u"RaceBenchHost", u"host", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                      nullptr, nullptr);
    GetGameContext().hostWindow = host;
    GetHostLink()->SetAppHostWindow(host);
    CGameWnd* w = CreateGameWnd();
    if (!w) return w;
    CRaceModel& race = w->Race();
    hostpkt::RaceTrackPacket track;
    for (int car = 0; car < 6; ++car)
      for (int j = 0; j < 10; ++j) track.x[car][j] = 20u * j + 9u * car;
    race.OnGameState({102, 30});
    race.OnRaceTrack(track);
    race.OnGameState({103, 30});
    Surface lay;
    w->PaintRaceArea(lay.dc, RECT{0, 0, kWidth, kHeight});
    race.SetWindowState(GAMEWND_STATE_RACING);
    race.m_dwCheckpoint = 3;
    return w;
  }();
  return window;
}

void BM_RacingFrame(benchmark::State& state) {
  CGameWnd* window = RacingWindow();
  if (!window || !GetGameContext().imagePack) {
    state.SkipWithError("run in the program folder: the skin or packzeta.dll is missing");
    return;
  }
  Surface surface;
  const RECT area{0, 0, kWidth, kHeight};
  for (auto _ : state) {
    window->Race().AnimationStep(area);
    window->PaintRaceArea(surface.dc, area);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RacingFrame)->Unit(benchmark::kMicrosecond);

void BM_PlainCopy320x240(benchmark::State& state) {
  Surface from, to;
  for (auto _ : state) {
    BitBlt(to.dc, 0, 0, kWidth, kHeight, from.dc, 0, 0, SRCCOPY);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PlainCopy320x240)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
