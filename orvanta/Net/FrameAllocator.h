// The arena for the buffers of one dispatch pass. (Placeholder until the connection layer lands.)
#pragma once

namespace FrameAllocator {
void init();
}
