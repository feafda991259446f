// The horn texts of text banners: "…[channelid=123]shown text[/channelid]…" or the same with
// gameid, where the shown text may hold "[font=RRGGBB]coloured words[/font]" runs.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/mfc/cstring.h"

struct HornRun {
  CString text;
  uint32_t colour;  // ARGB, opaque
};

struct HornText {
  int64_t linkId = 0;  // the channel or game the banner leads to
  std::vector<HornRun> runs;
};

class CHornTextParser {
 public:
  // `tagWord` is "channelid" or "gameid". Nothing when the text has 512 bytes or more, or lacks its
  // opening tag, its "]", its closing tag or a "[/font]".
  static std::optional<HornText> Parse(const char* ansiText, size_t capacity, const CString& tagWord);

 private:
  static bool SplitRuns(const CString& shown, std::vector<HornRun>* runs);
};
