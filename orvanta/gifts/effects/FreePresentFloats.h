// The free-present floaters as state: icons that rise, sway within a band and fade, and the short
// burst at the bottom of the picture that releases more of them. No drawing: each step tells what
// to paint where, so the video view's painter stays thin.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <vector>

struct FloatItem {
  uint32_t freeitemid = 0;  // selects the icon
  uint32_t age = 0;         // paints so far
  int32_t xOffset = 0;      // sways within 0-30
  int32_t rise = 0;         // pixels above the base line
  int32_t drift = 0;        // -1, 0 or 1 pixel a paint
  int32_t speed = 0;        // 2, 3 or 4 pixels a paint
};

// One icon to paint: at (x, y) relative to the base point, with a constant alpha of 1 to 255.
struct FloatPaint {
  uint32_t freeitemid;
  int x;
  int y;
  int alpha;
};

class CFreePresentFloats {
 public:
  static constexpr size_t kMaxQueued = 50;      // beyond this many, notices are dropped
  static constexpr uint32_t kLifePaints = 100;  // removed after this many paints
  static constexpr uint32_t kBurstMs = 1500;
  static constexpr int kBurstFrames = 28;  // two paints a cell of the 14-cell strip
  static constexpr uint32_t kBurstItem = 5;

  // A notice of a free present; false when it was dropped for a full list. Draws the start
  // column, the drift and the speed from the random source, in that order.
  bool Add(uint32_t freeitemid);
  // A burst starting at server time `nowMs`; a later start extends it.
  void StartBurst(uint64_t nowMs);
  // One paint at server time `nowMs`: ages and moves every icon and fills `paints` with those
  // still visible; `burstCell` gets the strip's cell to draw, or -1 when no burst runs.
  void Step(uint64_t nowMs, std::vector<FloatPaint>* paints, int* burstCell);

  const std::list<FloatItem>& items() const { return m_items; }
  int frameIndex() const { return m_frameIndex; }

 private:
  std::list<FloatItem> m_items;
  uint64_t m_burstStart = 0;
  bool m_burstStarted = false;  // no burst runs before the first start, whatever the clock says
  int m_frameIndex = 0;         // kept between bursts
};
