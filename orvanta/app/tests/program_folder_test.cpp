// Tests that write into the program folder (packs, users), which test processes share: they run
// one at a time.
#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "app_fixture.h"
#include "orvanta/app/Helpers.h"
#include "orvanta/app/MainCharacter.h"
#include "orvanta/app/SetupConfig.h"

namespace {

using orvanta_test::LogTail;
using orvanta_test::Utf8;

TEST(Folders, HeadPicturesLiveBesideTheProgramWithoutAnApplicationDataFolder) {
  const std::string home = getenv("HOME") ? getenv("HOME") : "";
  unsetenv("HOME");
  unsetenv("XDG_CONFIG_HOME");
  const CString dir = GetUserHeadDir(7);
  EXPECT_EQ(dir, GetExeDir() + u"users\\7\\UserHeadImage\\");
  EXPECT_TRUE(PathFileExistsW(dir));
  EXPECT_EQ(GetUserDir(7), CString(u"users\\7"));
  if (!home.empty()) setenv("HOME", home.c_str(), 1);
  (void)system(("rm -rf '" + platform::NativePath((GetExeDir() + u"users").str()) + "'").c_str());
}


TEST(Settings, VoiceSettingsLiveInTheUsersFolder) {
  CMainCharacter me;  // user 0
  EXPECT_EQ(GetMainCharIniPath(), GetExeDir() + u"users\\0\\MainChar.ini");
  CSetupConfig config;
  EXPECT_EQ(config.GetVoiceSetupInt("VolumeNum", 128), 128);
  EXPECT_TRUE(config.SetVoiceSetupInt("VolumeNum", 77));
  EXPECT_TRUE(config.SetVoiceSetupInt("bForbitVolume", 1));
  EXPECT_EQ(config.GetVoiceSetupInt("VolumeNum", 128), 77);
  EXPECT_EQ(config.GetVoiceSetupInt("bForbitVolume", 0), 1);
  (void)system(("rm -rf '" + platform::NativePath((GetExeDir() + u"users").str()) + "'").c_str());
}



// A short mono 16-bit WAV file.
void WriteWav(const std::string& path, uint32_t samples) {
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out << "RIFF";
  u32(36 + samples * 2);
  out << "WAVEfmt ";
  u32(16);
  u16(1);
  u16(1);
  u32(22050);
  u32(44100);
  u16(2);
  u16(16);
  out << "data";
  u32(samples * 2);
  for (uint32_t i = 0; i < samples; ++i) u16(static_cast<uint16_t>((i % 50) * 600));
}

TEST(Sounds, PlayFromTheSoundFolderAndANewOneCutsTheOld) {
  const std::string folder = platform::NativePath((GetExeDir() + u"sound").str());
  mkdir(folder.c_str(), 0755);
  WriteWav(folder + "/gift.wav", 22050 * 5);
  WriteWav(folder + "/door.wav", 22050 * 5);
  PlaySoundFile(u"gift.wav", false);
  EXPECT_EQ(platform::CurrentSound().path, folder + "/gift.wav");
  EXPECT_FALSE(platform::CurrentSound().looping);
  PlaySoundFile(u"door.wav", true);
  EXPECT_EQ(platform::CurrentSound().path, folder + "/door.wav");
  EXPECT_TRUE(platform::CurrentSound().looping);
  PlaySoundFile(u"missing.wav", false);  // nothing happens
  EXPECT_EQ(platform::CurrentSound().path, folder + "/door.wav");
  PlaySoundW(nullptr, nullptr, 0);
  EXPECT_TRUE(platform::CurrentSound().path.empty());
  (void)system(("rm -rf '" + folder + "'").c_str());
}

TEST(Programs, AreStartedFromOurOwnFolderWithTheirArguments) {
  const std::string dir = platform::NativePath(GetExeDir().str());
  const std::string record = "/tmp/orvanta_launched_" + std::to_string(getpid());
  {
    std::ofstream script(dir + "pemba.exe");
    script << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\" >> " << record << "; done\necho >> " << record
           << "\n";
  }
  chmod((dir + "pemba.exe").c_str(), 0700);
  // A program of the same name in the current folder is never the one started.
  const std::string cwd = "/tmp/orvanta_cwd_" + std::to_string(getpid());
  mkdir(cwd.c_str(), 0700);
  std::ofstream(cwd + "/pemba.exe") << "#!/bin/sh\necho wrong >> " << record << "\n";
  chmod((cwd + "/pemba.exe").c_str(), 0700);
  char previous[4096];
  ASSERT_TRUE(getcwd(previous, sizeof previous));
  ASSERT_EQ(chdir(cwd.c_str()), 0);
  EXPECT_TRUE(LaunchProgram(u"pemba.exe", u" -openRegisterWnd \"two words\""));
  ASSERT_EQ(chdir(previous), 0);
  std::string text;
  for (int i = 0; i < 200 && text.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(record);
    std::getline(in, text);
  }
  EXPECT_EQ(text, "[-openRegisterWnd][two words]");
  LogTail log;
  EXPECT_FALSE(LaunchProgram(u"no-such-program", nullptr));
  EXPECT_TRUE(log.Contains(Utf8("CreateProcess 打开")));
  unlink((dir + "pemba.exe").c_str());
  unlink(record.c_str());
  (void)system(("rm -rf '" + cwd + "'").c_str());
}

}  // namespace
