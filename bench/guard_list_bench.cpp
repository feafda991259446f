// The guard list taking a list of 50 guards, on the real room and skin (on an Xvfb of its own), with
// the host in another process (win_peer, which answers each record at once).
//
//   AskingEveryHead: 50 guards the room has not seen: every row asks the host for its head with a
//   synchronous record, as each list did before the room kept the host's answers.
//   ShownAgain: the same 50 guards again, their heads answered: no question.
//   Anchor: the same 50 rows filled with the same heads straight from the answers, without the
//   list's head bookkeeping and without questions.
//   GuardListPainted / GuardRowsWithoutPictures: the list shown again and the room's window
//   painted, against the same 50 rows given their names only (no head, symbol or level picture)
//   and painted.
//   RankListPainted / RankRowsWithoutPictures: a weekly rich-fan list of 50 shown again (the top
//   three's heads answered) and the window painted, against the same 50 rows given their names and
//   points only (no rank picture, head or flag) and painted.
//   GuardListOtherGuardsPainted / RankListOtherUsersPainted: two lists of other users in turn, so
//   every row shows another name and head each time (the anchors change every name too).
// The default heads are loaded as the program loads them, so every head is drawn.
// Run in the program folder: cd build/bin && ./bench_guard_list
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_room.h"
#include "bench/bench_xvfb.h"
#include "orvanta/app/core/AppUtil.h"
#include "orvanta/app/core/ProgramContext.h"
#include "orvanta/room/VideoRoomMainWnd.h"
#include "platform/display/display.h"
#include "platform/gfx/window_surface.h"
#include "platform/skin/skl_controls.h"
#include "platform/skin/skl_lists.h"
#include "platform/win/module.h"
#include "platform/win/wstr.h"

extern char** environ;

namespace {

constexpr uint32_t kPerformer = 20001;
constexpr int kRows = 50;
constexpr int kHeadPack = 3;  // packdelta.dll

// A host in another process: win_peer prints its window and answers every record.
class PeerHost {
 public:
  PeerHost() {
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    std::string path = platform::ProgramDir() + "../tests/win_peer";
    char* argv[] = {path.data(), nullptr};
    if (posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv, environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    char line[32] = {};
    FILE* in = fdopen(fds[0], "r");
    if (pid_ && in && fgets(line, sizeof line, in))
      hwnd_ = U32ToHandle(static_cast<uint32_t>(strtoul(line, nullptr, 10)));
    if (in) fclose(in);
  }
  ~PeerHost() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  HWND hwnd() const { return hwnd_; }

 private:
  pid_t pid_ = 0;
  HWND hwnd_ = nullptr;
};

class Room {
 public:
  // The program's default heads, as the program loads them: without them no head is drawn.
  Room() {
    if (CProgramContext* context = CProgramContext::GetInstance())
      context->m_hResourceDlls[kHeadPack] = LoadLibraryW(GetExeDir() + u"packdelta.dll");
  }
  ~Room() {
    if (CProgramContext* context = CProgramContext::GetInstance()) {
      if (context->m_hResourceDlls[kHeadPack]) FreeLibrary(context->m_hResourceDlls[kHeadPack]);
      context->m_hResourceDlls[kHeadPack] = nullptr;
    }
  }
  bool Ready() const {
    const CProgramContext* context = CProgramContext::GetInstance();
    return m_room.Ready() && context && context->m_hResourceDlls[kHeadPack];
  }
  COpenGuardListObj& List() { return g_pVideoRoomMainWnd->m_guardList; }

  // A list of 50 guards from `first` on.
  void Show(uint32_t first) {
    KChannelMsg::ReturnPerformerCherishSeatKChannel m;
    m.set_performerid(kPerformer);
    for (int i = 0; i < kRows; ++i) {
      auto* g = m.add_arryiteminfos();
      g->set_userid(first + i);
      g->set_name("guard" + std::to_string(first + i));
      g->set_cherishlevel(5);
      g->set_isonline(1);
    }
    List().OnReturnPerformerCherishSeat(m);
  }
  void Answer(uint32_t first) {
    for (int i = 0; i < kRows; ++i) List().SetUserHeadImage(first + i, 0, 1 + i % 4, CString());
  }
  CConsumerRankObj& Ranks() { return g_pVideoRoomMainWnd->m_consumerRank; }
  // A weekly rich-fan list of 50 from `first` on.
  void Rank(uint32_t first) {
    KChannelMsg::NotifyPerformerRichRednecksKChannel m;
    m.set_performerid(kPerformer);
    for (int i = 0; i < kRows; ++i) {
      auto* u = m.add_arryuserinfo();
      u->set_userid(first + i);
      u->set_username("fan" + std::to_string(first + i));
      u->set_consumeweek(100000 - i);
    }
    Ranks().OnNotifyPerformerRichRednecks(m);
  }
  void Paint() { platform::gfx::PaintNow(g_pVideoRoomMainWnd->GetSafeHwnd()); }

 private:
  PeerHost m_host;
  bench::BenchRoom m_room{"bench_guard_list", m_host.hwnd(), kPerformer};
};

std::unique_ptr<Room>& TheRoom() {
  static std::unique_ptr<Room> room;
  return room;
}

bool Ready(benchmark::State& state) {
  if (!TheRoom()) TheRoom() = std::make_unique<Room>();
  if (TheRoom()->Ready()) return true;
  state.SkipWithError("no room");
  return false;
}

void AskingEveryHead(benchmark::State& state) {
  if (!Ready(state)) return;
  uint32_t first = 1000000;
  for (auto _ : state) {
    TheRoom()->Show(first);
    first += kRows;
  }
}
BENCHMARK(AskingEveryHead)->Unit(benchmark::kMillisecond);

void ShownAgain(benchmark::State& state) {
  if (!Ready(state)) return;
  TheRoom()->Show(500);
  TheRoom()->Answer(500);
  for (auto _ : state) TheRoom()->Show(500);
}
BENCHMARK(ShownAgain)->Unit(benchmark::kMillisecond);

void Anchor(benchmark::State& state) {
  if (!Ready(state)) return;
  TheRoom()->Show(500);
  TheRoom()->Answer(500);
  std::vector<GuardRowObj> plain(kRows);
  for (auto _ : state) {
    int i = 0;
    for (const GuardSeatEntry& e : TheRoom()->List().Entries()) {
      if (!e.row || !e.row->item) continue;
      plain[i].Fill(e.row->item, e.userid, e.name, e.guardmode, e.cherishlevel,
                    TheRoom()->List().Heads().Find(e.userid));
      ++i;
    }
  }
}
BENCHMARK(Anchor)->Unit(benchmark::kMillisecond);

void SetText(CSkinObjResBaseCom* control, const std::u16string& text) {
  if (auto* c = dynamic_cast<CSKLTextControlCom*>(control)) c->SetText2(text.c_str());
}

void GuardListPainted(benchmark::State& state) {
  if (!Ready(state)) return;
  TheRoom()->Show(500);
  TheRoom()->Answer(500);
  TheRoom()->Paint();
  for (auto _ : state) {
    TheRoom()->Show(500);
    TheRoom()->Paint();
  }
}
BENCHMARK(GuardListPainted)->Unit(benchmark::kMillisecond);

void GuardListOtherGuardsPainted(benchmark::State& state) {
  if (!Ready(state)) return;
  for (uint32_t first : {500u, 600u}) {
    TheRoom()->Show(first);
    TheRoom()->Answer(first);
  }
  TheRoom()->Paint();
  int round = 0;
  for (auto _ : state) {
    TheRoom()->Show(round++ % 2 ? 600 : 500);
    TheRoom()->Paint();
  }
}
BENCHMARK(GuardListOtherGuardsPainted)->Unit(benchmark::kMillisecond);

void GuardRowsWithoutPictures(benchmark::State& state) {
  if (!Ready(state)) return;
  TheRoom()->Show(500);
  TheRoom()->Paint();
  int round = 0;
  for (auto _ : state) {
    for (const GuardSeatEntry& e : TheRoom()->List().Entries())
      if (e.row && e.row->item) {
        SetText(e.row->nickName, platform::AnsiToWide(e.name + (round % 2 ? " " : "")));
        e.row->item->Invalidate();
      }
    TheRoom()->Paint();
    ++round;
  }
}
BENCHMARK(GuardRowsWithoutPictures)->Unit(benchmark::kMillisecond);

void RankListPainted(benchmark::State& state) {
  if (!Ready(state)) return;
  TheRoom()->Rank(7000);
  for (uint32_t id = 7000; id < 7003; ++id) TheRoom()->Ranks().SetUserHeadImage(id, 0, 1 + id % 4, CString());
  TheRoom()->Paint();
  for (auto _ : state) {
    TheRoom()->Rank(7000);
    TheRoom()->Paint();
  }
}
BENCHMARK(RankListPainted)->Unit(benchmark::kMillisecond);

void RankListOtherUsersPainted(benchmark::State& state) {
  if (!Ready(state)) return;
  for (uint32_t first : {7000u, 9000u}) {
    TheRoom()->Rank(first);
    for (uint32_t id = first; id < first + 3; ++id)
      TheRoom()->Ranks().SetUserHeadImage(id, 0, 1 + id % 4, CString());
  }
  TheRoom()->Paint();
  int round = 0;
  for (auto _ : state) {
    TheRoom()->Rank(round++ % 2 ? 9000 : 7000);
    TheRoom()->Paint();
  }
}
BENCHMARK(RankListOtherUsersPainted)->Unit(benchmark::kMillisecond);

void RankRowsWithoutPictures(benchmark::State& state) {
  if (!Ready(state)) return;
  TheRoom()->Rank(7000);
  TheRoom()->Paint();
  CSKLScrollContainerCom* rows = TheRoom()->Ranks().GetContainer(1);
  int round = 0;
  for (auto _ : state) {
    for (uint32_t id : TheRoom()->Ranks().WeekOrder())
      if (const ConsumerRankEntry* e = TheRoom()->Ranks().FindWeekEntry(id)) {
        SetText(e->row.nickName, platform::AnsiToWide(e->name + (round % 2 ? " " : "")));
        SetText(e->row.point, platform::AnsiToWide(std::to_string(e->points)));
      }
    if (rows) rows->Invalidate();
    TheRoom()->Paint();
    ++round;
  }
}
BENCHMARK(RankRowsWithoutPictures)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const bench::PrivateXvfb server;
  const bool x11 = server && platform::display::Start() == platform::display::Mode::kX11;
  benchmark::RunSpecifiedBenchmarks();
  TheRoom().reset();
  if (x11) platform::display::Stop();
  benchmark::Shutdown();
  return 0;
}
