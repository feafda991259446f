// Tests that write into the program folder (packs, users), which test processes share: they run
// one at a time.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "app_fixture.h"
#include "orvanta/app/MainCharacter.h"
#include "orvanta/app/SetupConfig.h"

namespace {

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


}  // namespace
