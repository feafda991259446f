// Decoded pictures by name, shared while something shows them: chat lines that show one gift's
// picture share one decode, and the pixels go with the last line that held them.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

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
  size_t Held();

 private:
  std::mutex mu_;
  std::map<std::pair<std::u16string, bool>, std::weak_ptr<RichPicture>> shelf_;
};

}  // namespace skl
