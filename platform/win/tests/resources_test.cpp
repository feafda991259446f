/*
 * Writes small resource packs to temporary files, loads them as modules and checks which lookups
 * succeed and what bytes come back. Data goes from WriteResourcePack through LoadLibraryW and
 * FindResourceW to LockResource, and the module is freed before its file is unlinked. The last
 * test instead expects a null module for absent or damaged files.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>

#include "platform/win/win32.h"

namespace {

// The process id keeps test processes running at once off each other's files; within one process,
// tests stay apart only by passing different names.
std::string TempPath(const char* name) {
  return "/tmp/orvanta_res_" + std::to_string(getpid()) + "_" + name;
}

TEST(ResourcePacks, ResourcesAreFoundByIdAndType) {
  const std::string path = TempPath("pack.dll");
  ASSERT_TRUE(platform::WriteResourcePack(
      path, {{"PNG", "#101", {1, 2, 3}}, {"#2", "#101", {9}}, {"GIF", "LOGO", {4, 5}}}));
  HMODULE pack = LoadLibraryW(platform::Utf8ToUtf16(path).c_str());
  ASSERT_NE(pack, nullptr);

  HRSRC png = FindResourceW(pack, MAKEINTRESOURCEW(101), u"PNG");
  ASSERT_NE(png, nullptr);
  ASSERT_EQ(SizeofResource(pack, png), 3u);
  EXPECT_EQ(memcmp(LockResource(LoadResource(pack, png)), "\1\2\3", 3), 0);

  // RT_BITMAP is the integer type 2, so it must match the type written as "#2". Id 101 also exists
  // under PNG, so the byte 9 shows that the type took part in the lookup.
  HRSRC bitmap = FindResourceW(pack, MAKEINTRESOURCEW(101), RT_BITMAP);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(*static_cast<uint8_t*>(LockResource(LoadResource(pack, bitmap))), 9);
  EXPECT_NE(FindResourceW(pack, u"logo", u"gif"), nullptr);  // names are case-insensitive
  EXPECT_EQ(FindResourceW(pack, MAKEINTRESOURCEW(102), u"PNG"), nullptr);
  EXPECT_TRUE(FreeLibrary(pack));
  unlink(path.c_str());
}

// An id keeps only its low 16 bits, as Win32's macro does, so no number becomes a name pointer.
TEST(ResourcePacks, AnIdAboveSixteenBitsKeepsItsLowWord) {
  const std::string path = TempPath("ids.dll");
  ASSERT_TRUE(platform::WriteResourcePack(path, {{"PNG", "#101", {1}}, {"PNG", "#65535", {2}}}));
  HMODULE pack = LoadLibraryW(platform::Utf8ToUtf16(path).c_str());
  ASSERT_NE(pack, nullptr);
  struct Case {
    uintptr_t id;
    int found;  // the byte of the resource found, 0: none
  };
  // The low words are 0, 101, 65535, 65535 and 0: 65536 + 101 finds "#101" (byte 1), 0xFFFFFFFF
  // finds "#65535" (byte 2), and nothing is stored under 0.
  const Case cases[] = {{65536, 0}, {65536 + 101, 1}, {0xFFFFFFFFu, 2}, {~uintptr_t{0}, 2}, {0x12340000u, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    LPCWSTR name = MAKEINTRESOURCEW(c.id);
    EXPECT_TRUE(IS_INTRESOURCE(name));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(name), c.id & 0xFFFF);
    HRSRC res = FindResourceW(pack, name, u"PNG");
    if (c.found == 0) {
      EXPECT_EQ(res, nullptr);
      continue;
    }
    ASSERT_NE(res, nullptr);
    EXPECT_EQ(*static_cast<uint8_t*>(LockResource(LoadResource(pack, res))), c.found);
  }
  EXPECT_TRUE(FreeLibrary(pack));
  unlink(path.c_str());
}

TEST(ResourcePacks, MissingOrDamagedPacksDoNotLoad) {
  EXPECT_EQ(LoadLibraryW(u"/nonexistent/packalpha.dll"), nullptr);
  const std::string path = TempPath("bad.dll");
  ASSERT_TRUE(platform::WriteResourcePack(path, {{"PNG", "#1", std::vector<uint8_t>(100, 7)}}));
  truncate(path.c_str(), 60);  // data cut off
  EXPECT_EQ(LoadLibraryW(platform::Utf8ToUtf16(path).c_str()), nullptr);
  // The temporary stream closes at the end of the statement, so the bytes are in the file before
  // the load.
  std::ofstream(path, std::ios::trunc) << "MZ not a pack";
  EXPECT_EQ(LoadLibraryW(platform::Utf8ToUtf16(path).c_str()), nullptr);
  std::ofstream(path, std::ios::trunc);  // empty
  EXPECT_EQ(LoadLibraryW(platform::Utf8ToUtf16(path).c_str()), nullptr);
  // The explicit length 4 keeps the final zero byte, which a plain C string would lose.
  std::ofstream(path, std::ios::trunc)
      << "ORVPACK1" << std::string("\xff\xff\x0f\x00", 4);  // a million entries
  EXPECT_EQ(LoadLibraryW(platform::Utf8ToUtf16(path).c_str()), nullptr);
  unlink(path.c_str());
}

}  // namespace
