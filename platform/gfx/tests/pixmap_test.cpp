#include "platform/gfx/pixmap.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "testing/eventually.h"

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

// Waits (generously) for the pool to let go of everything; true when it did.
bool PoolEmpties() {
  return test_child::Eventually([] { return platform::gfx::PooledPixelBytes() == 0; },
                                std::chrono::seconds(30));
}

// Only frames ask to be pooled; the pool is capped and lets go of what idles for a second.
TEST(PixelPool, KeepsOnlyFramesAndNotForLong) {
  constexpr size_t kFrame = 1024 * 1024 * 4;
  ASSERT_TRUE(PoolEmpties());
  Pixmap::Create(1024, 1024).reset();
  EXPECT_EQ(platform::gfx::PooledPixelBytes(), 0u) << "a freed picture is not kept";

  auto frame = Pixmap::CreatePooled(1024, 1024);
  ASSERT_NE(frame, nullptr);
  const uint8_t* memory = frame->bits();
  frame->Row(5)[5] = 0xFFFFFFFF;
  frame.reset();
  EXPECT_EQ(platform::gfx::PooledPixelBytes(), kFrame);
  auto next = Pixmap::CreatePooled(1024, 1024);
  EXPECT_EQ(next->bits(), memory) << "the next frame of the size reuses it";
  EXPECT_EQ(next->Pixel(5, 5), 0u) << "cleared";
  next.reset();

  std::vector<std::shared_ptr<Pixmap>> many;
  for (int i = 0; i < 6; ++i) many.push_back(Pixmap::CreatePooled(1024, 1024));
  many.clear();
  EXPECT_LE(platform::gfx::PooledPixelBytes(), size_t{16} << 20) << "capped in bytes";
  EXPECT_TRUE(PoolEmpties()) << "dropped once idle";
}

// A decoded frame kept for a while gives back the pages of its transparent margins: only pages
// holding nothing but zeros go, and the pixels read the same.
TEST(ZeroPages, OnlyPagesOfZerosGoBackAndThePixelsStay) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  auto pixmap = Pixmap::CreateUncleared(1000, 300);  // 1.2 MB: memory of its own
  ASSERT_TRUE(pixmap);
  uint8_t* bits = pixmap->bits();
  const size_t pages = (pixmap->byteSize() + page - 1) / page;
  memset(bits, 0, pixmap->byteSize());  // every page resident
  // Non-zero bytes at a page's first and last byte, in the middle of one, and in the last page.
  bits[3 * page] = 1;
  bits[7 * page - 1] = 0xFF;
  bits[100 * page + page / 2] = 0x80;
  bits[pixmap->byteSize() - 1] = 0x40;
  const std::vector<size_t> kept = {3, 6, 100, pages - 1};
  pixmap->MarkDirty();
  auto before = pixmap->Clone();
  pixmap->GiveBackZeroPages();
  std::vector<unsigned char> resident(pages);
  ASSERT_EQ(mincore(bits, pixmap->byteSize(), resident.data()), 0);
  for (size_t i = 0; i < pages; ++i) {
    const bool expected = std::find(kept.begin(), kept.end(), i) != kept.end();
    EXPECT_EQ((resident[i] & 1) != 0, expected) << "page " << i;
  }
  EXPECT_EQ(memcmp(bits, before->bits(), pixmap->byteSize()), 0);
  // Pooled buffers are reused as they are: nothing is given back there.
  auto pooled = Pixmap::CreatePooled(1000, 300);
  memset(pooled->bits(), 0, pooled->byteSize());
  pooled->GiveBackZeroPages();
  ASSERT_EQ(mincore(pooled->bits(), pooled->byteSize(), resident.data()), 0);
  EXPECT_EQ(std::count_if(resident.begin(), resident.end(), [](unsigned char r) { return r & 1; }),
            static_cast<long>(pages));
}
