// Pictures, icons and cursors of resource packs, looked up by id and type.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>

#include "platform/gfx/gdiplus.h"
#include "platform/gfx/icons.h"
#include "platform/win/resources.h"
#include "platform/win/wstr.h"
#include "tools/art/sketch.h"

namespace {

std::vector<uint8_t> Png(int w, int h, art::Rgba colour = {1, 0, 0}) {
  art::Sketch s(w, h);
  s.Fill(colour);
  return s.Png();
}

// Writes a resource pack to a temporary file before each test, loads it as a module, and unloads
// and deletes it afterwards. Types #3 and #14 are Win32's single icons and icon groups, #1 and #12
// the same for cursors. A group entry names its picture by id: the 16 px entry holds 1, which is
// resource #1 of type #3.
class Pack : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side off each other's file.
    path_ = "/tmp/orvanta_gfx_pack_" + std::to_string(getpid()) + ".dll";
    const auto small = Png(16, 16, {0, 0, 1}), big = Png(32, 32), chip = Png(32, 32);
    // A cursor resource is its hot spot, two little-endian 16-bit numbers, followed by the
    // picture. The group entry's size therefore counts these 4 bytes too.
    std::vector<uint8_t> cursor(4 + chip.size());
    cursor[0] = 5;  // hot spot (5, 7)
    cursor[2] = 7;
    std::copy(chip.begin(), chip.end(), cursor.begin() + 4);
    ASSERT_TRUE(platform::WriteResourcePack(
        path_,
        {{"PNG", "#2220", Png(43, 16)},
         {"PNG", "#2221", {0x89, 'P', 'N', 'G', 0, 0}},  // damaged
         {"#3", "#1", small},
         {"#3", "#2", big},
         {"#14", "#128",
          platform::gfx::EncodeIconGroup({{16, 16, 1, static_cast<uint32_t>(small.size())},
                                          {32, 32, 2, static_cast<uint32_t>(big.size())}},
                                         false)},
         {"#14", "#129", {1, 2, 3}},  // damaged directory
         {"#1", "#9", cursor},
         {"#12", "#214",
          platform::gfx::EncodeIconGroup({{32, 32, 9, static_cast<uint32_t>(cursor.size())}}, true)}}));
    module_ = LoadLibraryW(platform::Utf8ToUtf16(path_).c_str());
    ASSERT_NE(module_, nullptr);
  }
  void TearDown() override {
    FreeLibrary(module_);
    unlink(path_.c_str());
  }

  // The bytes of a resource, decoded through a global block and a stream as the programs do.
  std::unique_ptr<Gdiplus::Bitmap> Decode(UINT id) {
    HRSRC res = FindResourceW(module_, MAKEINTRESOURCEW(id), u"PNG");
    if (!res) return nullptr;
    const DWORD size = SizeofResource(module_, res);
    HGLOBAL block = GlobalAlloc(GMEM_FIXED, size);
    memcpy(GlobalLock(block), LockResource(LoadResource(module_, res)), size);
    IStream* stream = nullptr;
    // FALSE leaves the block with the caller, so it is freed below, after the stream reading it is
    // released. The tests use the bitmap when both are gone.
    CreateStreamOnHGlobal(block, FALSE, &stream);
    std::unique_ptr<Gdiplus::Bitmap> b(Gdiplus::Bitmap::FromStream(stream));
    stream->Release();
    GlobalFree(block);
    return b;
  }

  std::string path_;
  HMODULE module_ = nullptr;
};

TEST_F(Pack, PngResourcesDecodeByIdAndType) {
  auto badge = Decode(2220);
  ASSERT_NE(badge, nullptr);
  EXPECT_EQ(badge->GetLastStatus(), Gdiplus::Ok);
  EXPECT_EQ(badge->GetWidth(), 43u);
  EXPECT_EQ(badge->GetHeight(), 16u);
  EXPECT_EQ(Decode(2222), nullptr) << "no such id";
  EXPECT_EQ(FindResourceW(module_, MAKEINTRESOURCEW(2220), u"GIF"), nullptr) << "wrong type";
  // A damaged picture differs from a missing one: Decode still returns a bitmap, but with a failed
  // status and a line on stderr.
  testing::internal::CaptureStderr();
  auto damaged = Decode(2221);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("[gfx]"), std::string::npos);
  ASSERT_NE(damaged, nullptr);
  EXPECT_NE(damaged->GetLastStatus(), Gdiplus::Ok);
}

TEST_F(Pack, IconsPickTheNearestSize) {
  HICON big = LoadIconW(module_, MAKEINTRESOURCEW(128));
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(big->image->width(), 32);
  EXPECT_EQ(LoadIconW(module_, MAKEINTRESOURCEW(128)), big) << "LoadIcon shares its icons";
  EXPECT_TRUE(DestroyIcon(big));
  EXPECT_TRUE(platform::gfx::IsIconHandle(big)) << "a shared icon outlives DestroyIcon";

  HANDLE small = LoadImageW(module_, MAKEINTRESOURCEW(128), IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR);
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(static_cast<HICON>(small)->image->width(), 16);
  // No picture is 24 px wide, so the result has to be scaled to the size asked for.
  HANDLE scaled = LoadImageW(module_, MAKEINTRESOURCEW(128), IMAGE_ICON, 24, 24, LR_DEFAULTCOLOR);
  EXPECT_EQ(static_cast<HICON>(scaled)->image->width(), 24);
  // Loaded without LR_SHARED, this icon belongs to the caller, and DestroyIcon really ends its
  // handle, unlike the LoadIcon one above.
  EXPECT_TRUE(DestroyIcon(static_cast<HICON>(small)));
  EXPECT_FALSE(platform::gfx::IsIconHandle(static_cast<HICON>(small)));
  DestroyIcon(static_cast<HICON>(scaled));

  // Id 129 exists but its three bytes are too short for a group header, which is reported; id 130
  // is in no pack entry and gives just null.
  testing::internal::CaptureStderr();
  EXPECT_EQ(LoadIconW(module_, MAKEINTRESOURCEW(129)), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("corrupt"), std::string::npos);
  EXPECT_EQ(LoadIconW(module_, MAKEINTRESOURCEW(130)), nullptr);
}

// Desktops ask for many sizes: the group's own picture where it has one, else its largest scaled.
TEST_F(Pack, AnIconOffersItsGroupsPicturesAtEachSize) {
  HICON icon = LoadIconW(module_, MAKEINTRESOURCEW(128));
  ASSERT_NE(icon, nullptr);
  // The null icon in the list is skipped, and the pictures come back in the order of the sizes
  // asked for.
  const auto pictures = platform::gfx::IconPicturesAt({icon, nullptr}, {16, 32, 64});
  ASSERT_EQ(pictures.size(), 3u);
  const int sizes[] = {16, 32, 64};
  // For 64 px the group has nothing, so its red 32 px picture is enlarged.
  const uint32_t colours[] = {0xFF0000FF, 0xFFFF0000, 0xFFFF0000};  // the 16 px picture is blue
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(pictures[i]->width(), sizes[i]);
    EXPECT_EQ(pictures[i]->height(), sizes[i]);
    pictures[i]->Flush();
    // Each source is one solid colour, so the centre pixel (8, 8 for the 16 px picture) tells
    // which of them was used.
    EXPECT_EQ(pictures[i]->Row(sizes[i] / 2)[sizes[i] / 2], colours[i]) << sizes[i];
  }
  EXPECT_TRUE(platform::gfx::IconPicturesAt({nullptr}, {16}).empty());
}

TEST_F(Pack, CursorsCarryTheirHotSpot) {
  HCURSOR chip = LoadCursorW(module_, MAKEINTRESOURCEW(214));
  ASSERT_NE(chip, nullptr);
  EXPECT_TRUE(chip->cursor);
  EXPECT_EQ(chip->hotspot.x, 5);
  EXPECT_EQ(chip->hotspot.y, 7);
  HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
  ASSERT_NE(arrow, nullptr);
  // IDC_ARROW is a small id cast to a pointer, hence the comparison as an integer.
  EXPECT_EQ(arrow->standardId, reinterpret_cast<uintptr_t>(IDC_ARROW));

  std::vector<HCURSOR> shown;
  platform::gfx::SetCursorSink([&](HCURSOR c) { shown.push_back(c); });
  SetCursor(chip);
  // SetCursor returns the cursor it replaces. Three calls reach the sink only twice, as the last
  // one sets the arrow again.
  EXPECT_EQ(SetCursor(arrow), chip);
  SetCursor(arrow);  // unchanged: the display is not asked again
  // The sink holds a reference to the local list, so it must be removed before the test returns.
  platform::gfx::SetCursorSink(nullptr);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(GetCursor(), arrow);
}

}  // namespace
