// A race model on a test clock: the view records what the window would do, timers fire in time
// order as the clock moves, and packets go to a recording sink.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game/app/HostPackets.h"
#include "game/race/RaceModel.h"
#include "platform/win/wstr.h"

// A fresh folder standing in for the program folder; `wide` ends with a backslash as the
// program folder does.
struct TempFolder {
  TempFolder() {
    char name[] = "/tmp/game-test-XXXXXX";
    path = mkdtemp(name);
    wide = platform::Utf8ToUtf16(path + "/");
  }
  ~TempFolder() { std::filesystem::remove_all(path); }
  std::string path;
  std::u16string wide;
};

class RecordingSink : public IPacketSink {
 public:
  void Send(const std::vector<uint8_t>& packet) override { sent.push_back(packet); }
  std::vector<std::vector<uint8_t>> sent;
};

class TestRaceView : public IRaceView {
 public:
  void StartTimer(UINT id, UINT ms) override { timers[id] = {ms, now + ms}; }
  void StopTimer(UINT id) override { timers.erase(id); }
  bool GetRaceArea(RECT* area) override {
    *area = raceArea;
    return hasRaceArea;
  }
  void Redraw() override { ++redraws; }
  void ShowWaitOverlay(bool show) override { waitShown = show; }
  void ExitGame() override { ++exits; }
  SIZE ImageSize(int id) override {
    if (id == kPngTrackTile) return {320, 228};
    if (id == kPngStartLine) return {10, 228};
    if (id >= kPngRaceSprite && id < kPngRaceSprite + 6) return {60, 30};
    return {0, 0};
  }
  void OnChipCleared() override { ++chipClears; }
  void ForgetChipCursor() override {}
  void PostBetResult(WPARAM stake, LPARAM code) override { posted.push_back({stake, code}); }
  int ShowBox(const std::u16string& text, int buttonSet) override {
    boxes.push_back({text, buttonSet});
    return boxAnswer;
  }
  bool IsEnabled() override { return enabled; }
  bool StillOpen() override { return true; }
  void ShowHangUpResults() override { ++resultWindows; }
  void RefreshHangUpResults() override {}
  void FillRankList(int kind, const std::vector<RankEntry>& entries) override {
    filled[kind] = entries.size();
  }
  void OnWindowStateChanged(int, int to) override { states.push_back({now, to}); }
  void OnUserSettingsLoaded() override { ++settingsLoaded; }

  // Moves the clock, firing each due timer in time order (by id at equal times).
  void Advance(uint64_t ms) {
    const uint64_t end = now + ms;
    for (;;) {
      UINT next = 0;
      uint64_t due = end + 1;
      for (auto& [id, t] : timers)
        if (t.second < due) {
          due = t.second;
          next = id;
        }
      if (due > end) break;
      now = due;
      timers[next].second = now + timers[next].first;
      race->OnTimer(next);
      if (onTick) onTick();
    }
    now = end;
  }
  // When the window first entered `state`, or -1.
  int64_t TimeOf(int state) const {
    for (auto& [t, s] : states)
      if (s == state) return static_cast<int64_t>(t);
    return -1;
  }

  CRaceModel* race = nullptr;
  uint64_t now = 0;
  std::map<UINT, std::pair<UINT, uint64_t>> timers;  // id -> interval, due
  RECT raceArea{10, 75, 330, 315};
  bool hasRaceArea = true;
  int redraws = 0;
  bool waitShown = false;
  int exits = 0;
  int chipClears = 0;
  std::vector<std::pair<WPARAM, LPARAM>> posted;
  std::vector<std::pair<std::u16string, int>> boxes;
  int boxAnswer = 1;
  bool enabled = true;
  int resultWindows = 0;
  int settingsLoaded = 0;
  std::map<int, size_t> filled;
  std::vector<std::pair<uint64_t, int>> states;
  std::function<void()> onTick;
};

inline hostpkt::GameStatePacket State(uint16_t raceState, uint32_t seconds = 30) {
  return {raceState, seconds};
}

// A track whose cars spread out and finish in the order 3, 1, 5 (car numbers).
inline hostpkt::RaceTrackPacket SpreadTrack() {
  hostpkt::RaceTrackPacket track;
  static constexpr uint32_t kFinal[6] = {200, 120, 250, 40, 180, 90};
  for (int car = 0; car < 6; ++car)
    for (int j = 0; j < 10; ++j) track.x[car][j] = j == 9 ? kFinal[car] : 15u * j + 7u * car;
  return track;
}

inline std::string Hex(const std::vector<uint8_t>& bytes) {
  std::string out;
  char two[3];
  for (uint8_t b : bytes) {
    snprintf(two, sizeof two, "%02x", b);
    out += two;
  }
  return out;
}
