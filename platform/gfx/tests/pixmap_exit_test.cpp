// A table made before the first picture (as the handle tables are) still holds a pooled pixmap when
// the process ends: releasing it must find the buffer pool alive. Built with AddressSanitizer,
// which turns a late use of the pool into a failed run.
#include <memory>
#include <vector>

#include "platform/gfx/pixmap.h"

using platform::gfx::Pixmap;

int main() {
  static std::vector<std::shared_ptr<Pixmap>> kept;  // made before the pool, so ended after it
  {
    std::vector<std::shared_ptr<Pixmap>> gone;  // a full pool of freed buffers
    for (int i = 0; i < 5; ++i) gone.push_back(Pixmap::CreatePooled(1024, 1024));
  }
  kept.push_back(Pixmap::CreatePooled(1024, 1024));
  return kept.back() ? 0 : 1;
}
