// Pictures from the resource store: decoded to the size asked for.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "orvanta/app/core/SetupConfig.h"
#include "orvanta/app/res/ImageCache.h"
#include "orvanta/app/res/MountFrames.h"
#include "orvanta/app/res/RcDbManager.h"
#include "orvanta/app/res/ResImagePath.h"
#include "platform/gfx/gdi.h"
#include "platform/win/module.h"
#include "rc_fixture.h"
#include "testing/app_fixture.h"
#include "tools/art/png_writer.h"
#include "tools/art/sketch.h"

namespace {

using orvanta_test::LogTail;
using orvanta_test::MakeRcDb;
using orvanta_test::TempFolder;

// A plain picture of the given size as encoded bytes, in a string because rows and pack entries
// are filled from strings.
std::string Png(int width, int height) {
  art::Sketch s(width, height);
  s.Fill({1, 0, 0});
  const std::vector<uint8_t> png = s.Png();
  return std::string(png.begin(), png.end());
}

// Starts from zeros, so a handle that GetObjectW cannot describe shows up as a 0x0 picture in the
// checks.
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
  // The empty second location leaves out the application data folder.
  CRcDbManager store(RcDbLocations{program_.path(), ""});
  // Scaling needs both measures: with either one zero the picture keeps its own size, so {0, 50}
  // gives 64x64. When both are given the proportions are not kept, as 100x20 from a square shows.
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
  // The name matches whatever its case. The row is stored as "pic\a.jpg".
  EXPECT_TRUE(store.GetBitmap(&jpg, 0, 0, "PIC\\A.JPG"));
  DeleteObject(jpg);
}

TEST_F(RcImages, OnlyStillPicturesThatDecode) {
  CRcDbManager store(RcDbLocations{program_.path(), ""});
  HBITMAP bitmap = nullptr;
  LogTail log;
  // Its bytes are a good PNG, so the extension alone turns it away. The name must then be absent
  // from the log, unlike bad.png, which is read and fails in the decoder.
  EXPECT_FALSE(store.GetBitmap(&bitmap, 0, 0, "pic\\a.gif"));  // not read at all
  EXPECT_FALSE(store.GetBitmap(&bitmap, 0, 0, "pic\\a.jpeg"));
  EXPECT_FALSE(log.Contains("pic\\a.gif"));
  EXPECT_FALSE(store.GetBitmap(&bitmap, 0, 0, "pic\\bad.png"));
  EXPECT_TRUE(log.Contains("Failed to get rcfile(pic\\bad.png) HBITMAP ,bmpError:"));
  EXPECT_FALSE(store.GetBitmap(&bitmap, 0, 0, "pic\\none.png"));
  // Failed calls leave the caller's handle alone, so there is nothing to delete.
  EXPECT_EQ(bitmap, nullptr);
}

}  // namespace

namespace {

// A pack file with PNG resources, loaded as a module.
class TestPack {
 public:
  // A numeric id is stored as the name "#" plus the number, so 2220 becomes "#2220". The checks
  // here are EXPECT because ASSERT cannot be used in a constructor; a failed load leaves module()
  // null for the test to notice.
  TestPack(const std::string& path, const std::vector<std::pair<int, std::string>>& pngs) {
    std::vector<platform::PackEntry> entries;
    for (const auto& [id, bytes] : pngs)
      entries.push_back({"PNG", "#" + std::to_string(id), std::vector<uint8_t>(bytes.begin(), bytes.end())});
    EXPECT_TRUE(platform::WriteResourcePack(path, entries));
    module_ = LoadLibraryW(platform::Utf8ToUtf16(path).c_str());
  }
  ~TestPack() {
    if (module_) FreeLibrary(module_);
  }
  HMODULE module() const { return module_; }

 private:
  HMODULE module_ = nullptr;
};

TEST_F(RcImages, TheCacheDecodesOnceAndForgetsFailures) {
  TestPack pack(program_ / "pack.dll", {{2220, Png(43, 16)}, {9, "broken"}});
  ASSERT_NE(pack.module(), nullptr);
  CRcDbManager store(RcDbLocations{program_.path(), ""});
  // The cache is given the store's address, so the store is declared first and goes last.
  CImageCache cache(&store);
  HBITMAP first = cache.GetResBitmap(pack.module(), 2220);
  ASSERT_NE(first, nullptr);
  // The same handle comes back, so it is shared. Deleting it here, as the tests of GetBitmap do
  // with theirs, would leave the cache with a dead handle.
  EXPECT_EQ(cache.GetResBitmap(pack.module(), 2220), first);
  EXPECT_EQ(Info(first).bmWidth, 43);
  EXPECT_EQ(cache.GetResBitmap(pack.module(), 9), nullptr);
  EXPECT_EQ(cache.GetResBitmap(pack.module(), 0), nullptr);
  EXPECT_EQ(cache.GetResBitmap(nullptr, 2220), nullptr);

  HBITMAP picture = cache.GetDbBitmap("pic\\a.png");
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(cache.GetDbBitmap("pic\\a.png"), picture);
  EXPECT_EQ(cache.GetDbBitmap("pic\\late.png"), nullptr);
  // A picture that arrives later is found: misses are not remembered.
  sqlite3* db = nullptr;
  // A second connection writes while the store still has the file open. The insert commits by
  // itself, and it can reach SQLITE_DONE only if the earlier reads have let go of their lock.
  ASSERT_EQ(sqlite3_open((program_ / "rc.db").c_str(), &db), SQLITE_OK);
  const std::string png = Png(5, 5);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO table1 VALUES('pic\\late.png', '', ?, ?)", -1, &stmt, nullptr);
  sqlite3_bind_int(stmt, 1, static_cast<int>(png.size()));
  sqlite3_bind_blob(stmt, 2, png.data(), static_cast<int>(png.size()), SQLITE_TRANSIENT);
  EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE);
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  // The same name gave null a moment ago; a remembered miss would give null again.
  EXPECT_NE(cache.GetDbBitmap("pic\\late.png"), nullptr);
}

}  // namespace

namespace {

// The rc.db the build writes into the program folder, read as the program reads it.
TEST(BuiltRcDb, HoldsThePicturesThePathTableNames) {
  const std::string dir = platform::ProgramDir() + "../bin/";
  orvanta_test::ShellSingletons shell;
  // The settings are loaded first so that the file's key is there when the store connects.
  GetSetupConfig()->Load(CString(platform::Utf8ToUtf16(dir + "Orvanta_setup.ini")));
  CRcDbManager store(RcDbLocations{dir, ""});
  std::vector<uint8_t> data;
  uint32_t size = 0;
  ASSERT_TRUE(store.GetFileData(&data, &size, GetResImagePath(20)));
  EXPECT_EQ(std::string(data.begin(), data.begin() + 6), "GIF89a");
  // Reads the last frame of the strip, which would be absent if the strip had been cut short, and
  // compares it with the measures in the frame table.
  const MountFrames* mount = FindMountFrames(39);
  HBITMAP frame = nullptr;
  ASSERT_TRUE(
      store.GetBitmap(&frame, 0, 0, GetResImagePath(mount->packOrType, static_cast<uint16_t>(mount->last))));
  EXPECT_EQ(Info(frame).bmWidth, mount->width);
  EXPECT_EQ(Info(frame).bmHeight, mount->height);
  DeleteObject(frame);
  // These pictures only have to be found and decoded; their sizes are not compared.
  for (int type : {1, 2, 75, 93, 107, 109, 110, 113, 114, 115, 116, 117, 118}) {
    HBITMAP picture = nullptr;
    EXPECT_TRUE(store.GetBitmap(&picture, 0, 0, GetResImagePath(type))) << type;
    DeleteObject(picture);
  }
}

}  // namespace
