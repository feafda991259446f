// A contact sheet: every picture as a thumbnail in a grid, its name below it, so the art is
// reviewed at a glance.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/pixmap.h"

namespace art {

class ContactSheet {
 public:
  static constexpr int kThumb = 96, kCellWidth = 112, kCellHeight = 124, kColumns = 32;

  // `name` is UTF-8; the picture is shown whole, shrunk to fit the thumbnail and never enlarged.
  void Add(std::string name, std::shared_ptr<platform::gfx::Pixmap> picture);
  size_t size() const { return cells_.size(); }
  // The grid, kColumns wide; null when nothing was added.
  std::shared_ptr<platform::gfx::Pixmap> Render() const;

 private:
  struct Cell {
    std::string name;
    std::shared_ptr<platform::gfx::Pixmap> picture;
  };
  std::vector<Cell> cells_;
};

}  // namespace art
