#include "orvanta/gifts/effects/GiftEffectInfo.h"

// The gift player is not built yet: every gift is dropped.
void GiftEffectInfo::Play() {}
