#include "orvanta/Net/FrameAllocator.h"

namespace FrameAllocator {
void init() {}
}  // namespace FrameAllocator
