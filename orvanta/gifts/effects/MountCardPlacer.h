// Where the user card of a mount entry stands on each frame: centred under the mount, lowered or
// raised for some mounts, and on the last frames sliding to the form's left edge and away.
#pragma once

#include <cstdint>

#include "platform/win/types.h"

struct MountCardPlace {
  RECT rect;
  bool show;  // the card is to be shown (with a redraw) on this frame
};

class CMountCardPlacer {
 public:
  // `control` is the mount's drawing control, `form` the entry form, `card` the card's size.
  static MountCardPlace Place(const RECT& control, const RECT& form, SIZE card, int frame, int frameCount,
                              uint32_t mountId);
  // Guard-privileged entries and the sweetheart mounts show no card.
  static bool HasCard(uint32_t mountId, bool guard) { return !guard && mountId != 10001 && mountId != 10002; }
};
