#include "platform/gfx/pixmap.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using platform::gfx::CairoPtr;
using platform::gfx::Pixmap;

// Pixels in memory someone else lends (a shared-memory segment): its rows may be wider than the
// picture, and the lender's memory lives as long as the pixmap.
TEST(LentPixmap, KeepsItsOwnerAndCopiesRowsOfAnyStride) {
  auto memory = std::make_shared<std::vector<uint8_t>>(24 * 3, 0xAB);  // 3 rows of 6 pixels for 4
  std::weak_ptr<std::vector<uint8_t>> alive = memory;
  auto lent = Pixmap::Wrap(4, 3, 24, memory->data(), memory);
  memory.reset();
  ASSERT_NE(lent, nullptr);
  EXPECT_FALSE(alive.expired());

  CairoPtr cr(cairo_create(lent->surface()));
  cairo_set_source_rgb(cr.get(), 1, 0, 0);
  cairo_paint(cr.get());
  cr.reset();
  lent->Flush();
  EXPECT_EQ(lent->Pixel(3, 2), 0xFFFF0000u);
  EXPECT_EQ(lent->bits()[24 + 16], 0xAB);  // the padding after a row is not the picture's

  auto copy = lent->Clone();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->stride(), 16);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(copy->Pixel(x, y), 0xFFFF0000u) << x << "," << y;

  lent.reset();
  EXPECT_TRUE(alive.expired());

  alignas(16) uint8_t small[64] = {};
  EXPECT_EQ(Pixmap::Wrap(4, 3, 12, small, nullptr), nullptr);  // narrower than a row
  EXPECT_EQ(Pixmap::Wrap(4, 3, 18, small, nullptr), nullptr);  // not whole pixels
  EXPECT_EQ(Pixmap::Wrap(0, 3, 16, small, nullptr), nullptr);
}
