// The lucky-door eggs: four eggs that grow out of the lucky bag to a random place in a band near the
// bottom of the room, show themselves cycling through the egg pictures, fade and rest, and start
// again somewhere else. A click on a shown egg asks the server to rob it.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfx/gdi.h"

class CSKLImageCom;

struct FuLinMenEgg {
  enum Stage : uint32_t { kStart = 0, kRising = 1, kShown = 2, kLastFrames = 3, kIdle = 4 };
  uint8_t framesLeft = 0;  // steps left in the stage
  int32_t x = 0, y = 0;    // top-left, overlay client coordinates
  uint8_t frameIndex = 0;  // into the stage's pictures
  uint32_t stage = kStart;
};

class CFuLinMenAnimation {
 public:
  static constexpr int kMaxActive = 2;

  // `origin` is the bag's centre; eggs land inside `band`.
  void Init(POINT origin, const RECT& band);
  // One step of 150 ms.
  void Step();
  void LoadImages();
  // The three stages drawn into `hdc`; `shift` moves overlay coordinates onto the context's.
  void DrawStage1(HDC hdc, POINT shift) const;
  void DrawStage2(HDC hdc, POINT shift) const;
  void DrawStage3(HDC hdc, POINT shift) const;
  static int GetFrameCount(uint32_t stage);
  // 1 when (x, y) lies on a shown egg: a guest gets the account tip, anyone else sends one rob
  // request; else 0.
  int HitTestAndRob(int x, int y);

  std::vector<FuLinMenEgg>& Eggs() { return m_eggs; }
  const std::vector<CSKLImageCom*>& Shown() const { return m_set2; }

 private:
  void PlaceAtRandom(FuLinMenEgg& egg) const;
  static void Advance(FuLinMenEgg& egg, const std::vector<CSKLImageCom*>& set);

  std::vector<FuLinMenEgg> m_eggs;
  std::vector<CSKLImageCom*> m_set1, m_set2, m_set3;  // skin pictures, not owned
  POINT m_origin{0, 0};
  RECT m_band{0, 0, 0, 0};
  int m_maxActive = kMaxActive;
};
