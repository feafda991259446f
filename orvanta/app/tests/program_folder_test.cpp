// Tests that write into the program folder (packs, users), which test processes share: they run
// one at a time.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "common/SkinContext.h"
#include "orvanta/app/core/Helpers.h"
#include "orvanta/app/core/MainCharacter.h"
#include "orvanta/app/core/SetupConfig.h"
#include "orvanta/app/res/BitmapHelpers.h"
#include "orvanta/app/res/RcDbManager.h"
#include "platform/gfx/gdi.h"
#include "platform/skin/skyloom.h"
#include "testing/app_fixture.h"
#include "testing/eventually.h"
#include "testing/test_files.h"
#include "testing/wav_file.h"

namespace {

using orvanta_test::LogTail;
using orvanta_test::Utf8;

// With both variables gone GetUserHeadDir falls back to the program folder. It also creates the
// folder it names, which PathFileExistsW checks straight after the call, while GetUserDir gives
// only the relative part.
TEST(Folders, HeadPicturesLiveBesideTheProgramWithoutAnApplicationDataFolder) {
  // Copied before unsetenv, which may invalidate the pointer from getenv. An unset HOME becomes an
  // empty string, because building a std::string from null is undefined.
  const std::string home = getenv("HOME") ? getenv("HOME") : "";
  unsetenv("HOME");
  unsetenv("XDG_CONFIG_HOME");
  const CString dir = GetUserHeadDir(7);
  EXPECT_EQ(dir, GetExeDir() + u"users\\7\\UserHeadImage\\");
  EXPECT_TRUE(PathFileExistsW(dir));
  EXPECT_EQ(GetUserDir(7), CString(u"users\\7"));
  if (!home.empty()) setenv("HOME", home.c_str(), 1);
  // Only this user's folder: test programs running beside this one keep theirs in the same place.
  (void)system(("rm -rf '" + platform::NativePath((GetExeDir() + u"users\\7").str()) + "'").c_str());
}

TEST(Settings, VoiceSettingsLiveInTheUsersFolder) {
  CMainCharacter me;  // user 0
  EXPECT_EQ(GetMainCharIniPath(), GetExeDir() + u"users\\0\\MainChar.ini");
  CSetupConfig config;
  // Nothing is stored yet, so the default passed in comes back. The later read passes the same 128
  // and must give 77, which shows that a stored value wins over the default. An ini file left by
  // an earlier run would break this first check, hence the removal at the end.
  EXPECT_EQ(config.GetVoiceSetupInt("VolumeNum", 128), 128);
  EXPECT_TRUE(config.SetVoiceSetupInt("VolumeNum", 77));
  EXPECT_TRUE(config.SetVoiceSetupInt("bForbitVolume", 1));
  EXPECT_EQ(config.GetVoiceSetupInt("VolumeNum", 128), 77);
  EXPECT_EQ(config.GetVoiceSetupInt("bForbitVolume", 0), 1);
  (void)system(("rm -rf '" + platform::NativePath((GetExeDir() + u"users\\0").str()) + "'").c_str());
}

TEST(Sounds, PlayFromTheSoundFolderAndANewOneCutsTheOld) {
  const std::string folder = platform::NativePath((GetExeDir() + u"sound").str());
  // The result is not checked: a folder that is already there serves as well.
  mkdir(folder.c_str(), 0755);
  test_child::WriteToneWav(folder + "/gift.wav", 22050 * 5);
  test_child::WriteToneWav(folder + "/door.wav", 22050 * 5);
  // The sounds start on the player's thread.
  auto settled = [] { return test_child::Eventually([] { return !platform::CurrentSound().pending; }); };
  // Callers give the bare file name and PlaySoundFile puts the sound folder in front. The path and
  // the looping flag may be read only once nothing is pending, so each start is followed by
  // settled().
  PlaySoundFile(u"gift.wav", false);
  ASSERT_TRUE(settled());
  EXPECT_EQ(platform::CurrentSound().path, folder + "/gift.wav");
  EXPECT_FALSE(platform::CurrentSound().looping);
  PlaySoundFile(u"door.wav", true);
  ASSERT_TRUE(settled());
  EXPECT_EQ(platform::CurrentSound().path, folder + "/door.wav");
  EXPECT_TRUE(platform::CurrentSound().looping);
  // The path alone could look unchanged while a new start is still waiting. An equal count of
  // accepted requests shows that the missing file did not reach the player at all.
  const unsigned long long accepted = platform::CurrentSound().accepted;
  PlaySoundFile(u"missing.wav", false);  // nothing happens
  EXPECT_EQ(platform::CurrentSound().accepted, accepted);
  EXPECT_EQ(platform::CurrentSound().path, folder + "/door.wav");
  // A null name stops the looping door sound; the path is expected to be empty as soon as the call
  // returns.
  PlaySoundW(nullptr, nullptr, 0);
  EXPECT_TRUE(platform::CurrentSound().path.empty());
  (void)system(("rm -rf '" + folder + "'").c_str());
}

TEST(Programs, AreStartedFromOurOwnFolderWithTheirArguments) {
  const std::string dir = platform::NativePath(GetExeDir().str());
  // The process id keeps test processes that run at the same time from writing into each other's
  // record.
  const std::string record = "/tmp/orvanta_launched_" + std::to_string(getpid());
  {
    // The inner block closes the stream before the launch: Linux can refuse to execute a file that
    // is still open for writing, and buffered text would be missing.
    std::ofstream script(dir + "pemba.exe");
    // Each argument is appended in brackets without a line end, and the last echo ends the line
    // once all are in. Two arguments thus give "[-openRegisterWnd][two words]", which shows where
    // one stops and the next begins.
    script << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\" >> " << record << "; done\necho >> "
           << record << "\n";
  }
  chmod((dir + "pemba.exe").c_str(), 0700);
  // A program of the same name in the current folder is never the one started.
  const std::string cwd = "/tmp/orvanta_cwd_" + std::to_string(getpid());
  mkdir(cwd.c_str(), 0700);
  // The unnamed stream closes at the end of the statement. This decoy writes to the same record,
  // so picking it would show up as a different first line.
  std::ofstream(cwd + "/pemba.exe") << "#!/bin/sh\necho wrong >> " << record << "\n";
  chmod((cwd + "/pemba.exe").c_str(), 0700);
  // The current folder belongs to the whole process, so it is saved here and put back right after
  // the launch, before the other checks.
  char previous[4096];
  ASSERT_TRUE(getcwd(previous, sizeof previous));
  ASSERT_EQ(chdir(cwd.c_str()), 0);
  // The quotes hold "two words" together as one argument and are not passed on themselves.
  EXPECT_TRUE(LaunchProgram(u"pemba.exe", u" -openRegisterWnd \"two words\""));
  ASSERT_EQ(chdir(previous), 0);
  // A loaded machine starts it late.
  const std::string text = test_child::FirstLineOnceWritten(record, std::chrono::seconds(10));
  EXPECT_EQ(text, "[-openRegisterWnd][two words]");
  LogTail log;
  EXPECT_FALSE(LaunchProgram(u"no-such-program", nullptr));
  EXPECT_TRUE(log.Contains(Utf8("CreateProcess 打开")));
  unlink((dir + "pemba.exe").c_str());
  unlink(record.c_str());
  (void)system(("rm -rf '" + cwd + "'").c_str());
}

}  // namespace

namespace {

TEST(HeadPictures, AreCutToACircleByTheMaskOfTheirRadius) {
  // The store reads the resource database beside the program; the test program's folder gets a copy.
  const std::string dir = platform::NativePath(GetExeDir().str());
  ASSERT_EQ(system(("cp '" + dir + "../bin/rc.db' '" + dir + "rc.db'").c_str()), 0);
  unsetenv("HOME");
  unsetenv("XDG_CONFIG_HOME");
  orvanta_test::ShellSingletons shell;
  // Loaded before the store is made, because the key must be in the settings by the time the store
  // opens the file.
  GetSetupConfig()->Load(GetExeDir() + u"../bin/Orvanta_setup.ini");  // the database's key
  CRcDbManager store;  // the program's store, as the application object makes it
  auto solid = [](int size) {
    auto picture = std::make_unique<Gdiplus::Bitmap>(size, size, Gdiplus::PixelFormat32bppARGB);
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) picture->SetPixel(x, y, Gdiplus::Color(255, 200, 0, 0));
    return picture;
  };
  // Half of 60 and half of 61 are both 30 in whole numbers, so an even and an odd size are tried
  // around the same radius. The 64 pixel picture below has half 32, for which there is no mask.
  for (int size : {60, 61}) {
    auto picture = solid(size);
    // The crop works on the picture itself, whose pixels are read back below, and also returns a
    // bitmap that the caller has to delete.
    HBITMAP round = CropBitmapToCircle(picture.get());
    ASSERT_NE(round, nullptr) << size;
    Gdiplus::Color corner, centre;
    picture->GetPixel(0, 0, &corner);
    picture->GetPixel(size / 2, size / 2, &centre);
    EXPECT_EQ(corner.GetA(), 0) << size;
    EXPECT_EQ(centre.GetA(), 255) << size;
    EXPECT_EQ(centre.GetR(), 200);
    DeleteObject(round);
  }
  auto tooBig = solid(64);
  // A failed crop returns null and must leave the picture as it was: the corner is still opaque.
  EXPECT_EQ(CropBitmapToCircle(tooBig.get()), nullptr);  // no mask of radius 32
  Gdiplus::Color untouched;
  tooBig->GetPixel(0, 0, &untouched);
  EXPECT_EQ(untouched.GetA(), 255);
  // POSIX lets a file be unlinked while it is open, so the store need not be closed first.
  unlink((dir + "rc.db").c_str());
}

// A 2x2 24-bit picture file.
void WriteBmp(const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  // Numbers go out as they lie in memory, which is the byte order a BMP needs only on a
  // little-endian machine.
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out << "BM";
  // The headers take 14 + 40 = 54 bytes and the pixels 16, so the file has 70 bytes and the pixels
  // start at offset 54.
  u32(54 + 16);
  u32(0);
  u32(54);
  u32(40);
  u32(2);
  u32(2);
  u16(1);
  u16(24);
  u32(0);
  u32(16);
  u32(0);
  u32(0);
  u32(0);
  u32(0);
  // A row of two pixels takes 6 bytes and is padded to 8, as BMP rows end on a multiple of four.
  // The length is given because the text holds zero bytes.
  for (int row = 0; row < 2; ++row) out.write("\x10\x20\xf0\x10\x20\xf0\0\0", 8);
}

TEST(HeadPictures, FromTheHostAreReadOnlyInsideTheHeadFolders) {
  unsetenv("HOME");
  unsetenv("XDG_CONFIG_HOME");
  const CString exe = GetExeDir();
  // This call also creates the folder, which WriteBmp relies on: an ofstream does not make missing
  // folders.
  const CString own = GetUserHeadDir(30003);
  struct Case {
    CString path;
    bool inside;
  };
  // A path counts when it names a file below users, a numeric user and UserHeadImage, in either
  // case and with either slash; deeper folders are allowed. A "." or ".." part is refused even
  // where the result would stay inside, as in ".\a.bmp". The files need not exist: none of them
  // has been written yet.
  const Case cases[] = {
      {own + u"a.bmp", true},
      {exe + u"users\\5\\UserHeadImage\\cache\\b.bmp", true},
      {exe + u"users/5/userheadimage/b.bmp", true},
      {exe + u"users\\5\\UserHeadImage\\..\\..\\..\\rc.db", false},
      {own + u"..\\x.bmp", false},
      {own + u".\\a.bmp", false},
      {exe + u"users\\5\\Other\\a.bmp", false},
      {exe + u"users\\5a\\UserHeadImage\\a.bmp", false},
      {exe + u"users\\5\\UserHeadImage\\", false},
      {exe + u"rc.db", false},
      {u"/etc/passwd", false},
      {u"", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsUserHeadPath(c.path), c.inside) << platform::Utf16ToUtf8(c.path.str());

  // The same picture loads inside the folder; outside it the default head is taken (none without
  // the pack) and the log says why.
  const std::string inside = platform::NativePath((own + u"a.bmp").str());
  const std::string outside = platform::NativePath((exe + u"outside.bmp").str());
  WriteBmp(inside);
  // Both files hold the same bytes, so only their place can make the two loads end differently.
  WriteBmp(outside);
  HBITMAP read = LoadUserHeadBitmap(TRUE, 3, own + u"a.bmp", 2, 2);
  EXPECT_NE(read, nullptr);
  DeleteObject(read);
  LogTail log;
  EXPECT_EQ(LoadUserHeadBitmap(TRUE, 3, exe + u"outside.bmp", 2, 2), nullptr);
  EXPECT_TRUE(log.Contains(Utf8("头像路径不在头像目录内")));
  unlink(outside.c_str());

  // With an application data folder, the head folders there count too.
  const std::string home = "/tmp/orvanta_heads_" + std::to_string(getpid());
  mkdir(home.c_str(), 0700);
  setenv("HOME", home.c_str(), 1);
  const CString roaming = GetUserHeadDir(30003);
  // With HOME set the head folder moves, yet the one beside the program stays accepted.
  EXPECT_NE(roaming, own);
  EXPECT_TRUE(IsUserHeadPath(roaming + u"a.bmp"));
  EXPECT_FALSE(IsUserHeadPath(roaming + u"..\\..\\x.bmp"));
  EXPECT_TRUE(IsUserHeadPath(own + u"a.bmp"));
  unsetenv("HOME");
  (void)system(("rm -rf '" + home + "' '" + platform::NativePath((exe + u"users").str()) + "'").c_str());
}

TEST(ImageLists, AreMadeInTheSkinUnderNumberedNames) {
  CSKLRes* skin = SKLGetSKLFacade()->OpenSkinW(u"skin\\Orvanta.skl", u"skin\\Orvanta.skn", 0, 0, 0);
  ASSERT_NE(skin, nullptr);
  GetSkinContext().skin = nullptr;
  // Without a skin there is no list, and the failed call uses up no number: the first list made
  // afterwards is still 1001.
  EXPECT_EQ(CreateSKLImageList(), nullptr);
  GetSkinContext().skin = skin;
  CSKLObjCom* first = CreateSKLImageList();
  CSKLObjCom* second = CreateSKLImageList();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(std::u16string(first->GetName()), u"Orvanta_Define_Myself_1001");
  EXPECT_EQ(std::u16string(second->GetName()), u"Orvanta_Define_Myself_1002");
  EXPECT_EQ(first->GetType(), 136);
  // The context is shared by the whole process, so the skin is taken out again for the tests that
  // follow.
  GetSkinContext().skin = nullptr;
}

}  // namespace
