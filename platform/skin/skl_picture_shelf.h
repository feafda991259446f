// Decoded pictures by name, shared while something shows them: chat lines that show one gift's
// picture share one decode, and the pixels go with the last line that held them.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "platform/win/weak_shelf.h"

namespace skl {

struct RichPicture;

class PictureShelf {
 public:
  static PictureShelf& Instance();

  // The picture under `name` while anyone still holds it, else what `make` decodes (kept only as
  // long as its holders keep it); null when `make` gives nothing.
  std::shared_ptr<RichPicture> Get(const std::u16string& name, bool animated,
                                   const std::function<std::shared_ptr<RichPicture>()>& make);
  // Names whose picture someone still holds (for tests).
  size_t Held() const;

 private:
  platform::win::WeakShelf<std::pair<std::u16string, bool>, RichPicture> shelf_;
};

}  // namespace skl
