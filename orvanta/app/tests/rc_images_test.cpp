// Pictures from the resource store: decoded to the size asked for.
#include <gtest/gtest.h>

#include "app_fixture.h"
#include "orvanta/app/RcDbManager.h"
#include "platform/gfx/gdi.h"
#include "rc_fixture.h"
#include "tools/art/png_writer.h"
#include "tools/art/sketch.h"

namespace {

using orvanta_test::LogTail;
using orvanta_test::MakeRcDb;
using orvanta_test::TempFolder;

std::string Png(int width, int height) {
  art::Sketch s(width, height);
  s.Fill({1, 0, 0});
  const std::vector<uint8_t> png = s.Png();
  return std::string(png.begin(), png.end());
}

BITMAP Info(HBITMAP bitmap) {
  BITMAP info{};
  GetObjectW(bitmap, sizeof info, &info);
  return info;
}

class RcImages : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeRcDb(program_ / "rc.db", {{"pic\\a.png", Png(64, 64)},
                                  {"pic\\a.jpg", Png(8, 4)},  // the decoder goes by content
                                  {"pic\\bad.png", "not a picture"},
                                  {"pic\\a.gif", Png(4, 4)}});
  }
  TempFolder program_{"rcimages"};
};

TEST_F(RcImages, BitmapsComeAtTheSizeAskedForOrTheirOwn) {
  CRcDbManager store(RcDbLocations{program_.path(), ""});
  struct Case {
    int width, height;
    int expectWidth, expectHeight;
  } cases[] = {{0, 0, 64, 64},   {0, 50, 64, 64},  {50, 0, 64, 64},
               {64, 64, 64, 64}, {40, 40, 40, 40}, {100, 20, 100, 20}};
  for (const Case& c : cases) {
    HBITMAP bitmap = nullptr;
    ASSERT_TRUE(store.GetBitmap(&bitmap, c.width, c.height, "pic\\a.png"));
    const BITMAP info = Info(bitmap);
    EXPECT_EQ(info.bmWidth, c.expectWidth) << c.width << "x" << c.height;
    EXPECT_EQ(info.bmHeight, c.expectHeight) << c.width << "x" << c.height;
    EXPECT_EQ(info.bmBitsPixel, 32);
    DeleteObject(bitmap);
  }
  HBITMAP jpg = nullptr;
  EXPECT_TRUE(store.GetBitmap(&jpg, 0, 0, "PIC\\A.JPG"));
  DeleteObject(jpg);
}

TEST_F(RcImages, OnlyStillPicturesThatDecode) {
  CRcDbManager store(RcDbLocations{program_.path(), ""});
  HBITMAP bitmap = nullptr;
  LogTail log;
  EXPECT_FALSE(store.GetBitmap(&bitmap, 0, 0, "pic\\a.gif"));  // not read at all
  EXPECT_FALSE(store.GetBitmap(&bitmap, 0, 0, "pic\\a.jpeg"));
  EXPECT_FALSE(log.Contains("pic\\a.gif"));
  EXPECT_FALSE(store.GetBitmap(&bitmap, 0, 0, "pic\\bad.png"));
  EXPECT_TRUE(log.Contains("Failed to get rcfile(pic\\bad.png) HBITMAP ,bmpError:"));
  EXPECT_FALSE(store.GetBitmap(&bitmap, 0, 0, "pic\\none.png"));
  EXPECT_EQ(bitmap, nullptr);
}

}  // namespace
