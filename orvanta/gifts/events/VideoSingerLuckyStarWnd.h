// The lucky-star pop-up beside the anchor-task widget: the star's progress for qualified users.
#pragma once

#include <cstdint>

#include "common/PembaBaseWnd.h"

class CVideoSingerLuckyStarWnd : public CPembaBaseWnd {
 public:
  explicit CVideoSingerLuckyStarWnd(CWnd* owner);

  void UpdatePosition();
  void SetProgress(uint32_t luck, uint32_t luckymax);
};

extern CVideoSingerLuckyStarWnd* g_pLuckyStarWnd;

void ShowLuckyStarWnd(CWnd* owner);
