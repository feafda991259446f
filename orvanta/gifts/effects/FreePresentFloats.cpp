/*
 * Keeps a list of rising icons and moves it one paint at a time. Add puts in an icon for a notice,
 * while StartBurst just records a time. Step does the rest: it ages, sways and fades the icons,
 * then, while the burst's time lasts, advances the strip and releases further icons into the same
 * list.
 */
#include "orvanta/gifts/effects/FreePresentFloats.h"

#include "orvanta/app/core/RandomSource.h"

namespace {

constexpr int32_t kBandRight = 30;

FloatItem NewItem(uint32_t freeitemid, int32_t xOffset) {
  FloatItem item;
  item.freeitemid = freeitemid;
  item.xOffset = xOffset;
  item.drift = static_cast<int32_t>(RandomSource().Below(3)) - 1;
  item.speed = static_cast<int32_t>(RandomSource().Below(3)) + 2;
  return item;
}

}  // namespace

bool CFreePresentFloats::Add(uint32_t freeitemid) {
  if (m_items.size() > kMaxQueued) return false;
  // Up to 39, so an icon may start right of the band; Step then turns its drift to -1 and it walks
  // back in.
  const auto column = static_cast<int32_t>(RandomSource().Below(40));
  m_items.push_back(NewItem(freeitemid, column));
  return true;
}

void CFreePresentFloats::StartBurst(uint64_t nowMs) {
  m_burstStart = nowMs;
  m_burstStarted = true;
}

void CFreePresentFloats::Step(uint64_t nowMs, std::vector<FloatPaint>* paints, int* burstCell) {
  for (auto it = m_items.begin(); it != m_items.end();) {
    FloatItem& item = *it;
    if (++item.age > kLifePaints) {
      it = m_items.erase(it);
      continue;
    }
    item.xOffset += item.drift;
    if (item.xOffset < 0)
      item.drift = 1;
    else if (item.xOffset > kBandRight)
      item.drift = -1;
    item.rise = item.speed * static_cast<int32_t>(item.age);
    // Full strength to age 30, then 162 at age 31 down to 3 at age 84; from 85 on the icon is
    // listed but unpainted.
    const int alpha = item.age <= 30 ? 255 : (85 - static_cast<int>(item.age)) * 3;
    if (alpha > 0 && paints) paints->push_back(FloatPaint{item.freeitemid, item.xOffset, -item.rise, alpha});
    ++it;
  }
  if (burstCell) *burstCell = -1;
  // The subtraction is unsigned, so a clock reading before the start wraps to a huge value and
  // counts as a finished burst.
  if (!m_burstStarted || nowMs - m_burstStart >= kBurstMs) return;
  if (burstCell) *burstCell = m_frameIndex / 2;
  ++m_frameIndex;
  // Indexes 9 and 23 release an icon from the burst's middle; the list limit does not apply.
  if ((m_frameIndex - 9) % 14 == 0) m_items.push_back(NewItem(kBurstItem, 20));
  if (m_frameIndex >= kBurstFrames) m_frameIndex = 0;
}
