/*
 * Holds the process's one shelf, made on first use, keyed by name and animated flag together, so
 * one name can have two entries.
 */
#include "platform/skin/skl_picture_shelf.h"

namespace skl {

PictureShelf& PictureShelf::Instance() {
  static PictureShelf shelf;
  return shelf;
}

std::shared_ptr<RichPicture> PictureShelf::Get(const std::u16string& name, bool animated,
                                               const std::function<std::shared_ptr<RichPicture>()>& make) {
  return shelf_.Get(std::make_pair(name, animated), make);
}

size_t PictureShelf::Held() const {
  return shelf_.Held();
}

}  // namespace skl
