// What the race model needs of the window that shows it, and of the road to the host. The window
// implements the first; the host link the second; tests give both on a test clock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/types.h"

struct RankEntry {
  uint32_t userId = 0;
  uint32_t amount = 0;  // hundredths, kinds 0 to 3
  uint32_t count = 0;   // kinds 4 to 6
  std::string name;     // code page 936
};

class IPacketSink {
 public:
  virtual ~IPacketSink() = default;
  virtual void Send(const std::vector<uint8_t>& packet) = 0;
};

class IRaceView {
 public:
  virtual ~IRaceView() = default;
  // Starting a timer restarts it.
  virtual void StartTimer(UINT id, UINT ms) = 0;
  virtual void StopTimer(UINT id) = 0;
  // The race area's rectangle in client coordinates; false when the skin has none.
  virtual bool GetRaceArea(RECT* area) = 0;
  virtual void Redraw() = 0;
  virtual void ShowWaitOverlay(bool show) = 0;
  virtual void ExitGame() = 0;
  // Size of a race-area image; (0, 0) when the pack lacks it.
  virtual SIZE ImageSize(int pngId) = 0;
  // The chip went away: the arrow cursor, shown at once.
  virtual void OnChipCleared() = 0;
  // The chip cursor is forgotten without touching the chip itself.
  virtual void ForgetChipCursor() = 0;
  virtual void PostBetResult(WPARAM stake, LPARAM code) = 0;
  // A modal "Pemba提示" box over the window (button set 0: 确定, 4: 充值); the button pressed.
  virtual int ShowBox(const std::u16string& text, int buttonSet) = 0;
  virtual bool IsEnabled() = 0;
  // A fresh look after a modal loop: whether this view's window still exists.
  virtual bool StillOpen() = 0;
  virtual void ShowHangUpResults() = 0;
  virtual void RefreshHangUpResults() = 0;
  // A rank list answer for kinds 1 to 6 reaches its list view.
  virtual void FillRankList(int kind, const std::vector<RankEntry>& entries) = 0;
  virtual void OnWindowStateChanged(int from, int to) = 0;
  // The hang-up manager has read the settings of the user the host named.
  virtual void OnUserSettingsLoaded() = 0;
};
