// The gift-effect layout configuration, loaded from "data\gifteffect.xml" when made: the video and
// voice rectangles with their alignments, and the point lists that draw the lucky-gift number
// shapes, one per count tier and a second one for the two largest tiers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/Singleton.h"
#include "platform/win/types.h"

class CXmlConfig : public Singleton<CXmlConfig> {
 public:
  // The program folder's "data\gifteffect.xml".
  CXmlConfig();
  // The file at `ansiPath` (a Windows path in the ANSI code page).
  explicit CXmlConfig(const std::string& ansiPath);

  // A copy of the points for `count` (empty for 0) and the stage (nonzero: the second list of the
  // tiers from 1314 on).
  std::vector<POINT> GetPoints(uint32_t count, int secondStage) const;

  // Alignment words: "left" 1, "right" 2, "top" 4, "bottom" 8, "center" 16, anything else 1.
  static int AlignValue(std::string_view word);
  // "horizontal,vertical"; without a comma 1 and 4.
  static void ParseAlign(std::string_view text, int* horizontal, int* vertical);
  // Points written "(x,y)(x,y)…"; text outside parentheses is skipped, a number stops at the first
  // character that is neither a digit nor "-", and every "-" flips its sign.
  static void ParsePoints(std::string_view text, std::vector<POINT>* points);

  RECT videoRect{};
  RECT voiceRect{};
  int videoAlignH = 0, videoAlignV = 0;
  int voiceAlignH = 0, voiceAlignV = 0;
  std::vector<POINT> points1, points10, points30, points66, points188, points520, points1314,
      points1314Second, points3344, points3344Second;

 private:
  void Load(const std::string& ansiPath);
};
