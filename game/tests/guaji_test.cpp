/*
 * Checks how the hang-up settings are loaded from and saved to a user's CarGame.ini, and how they
 * decide the car to play. The fixture points the manager at a temporary program folder; tests
 * write an ini there, call LoadSettings and read the manager back. The ini's path follows the id
 * held by CPembaUserInfo, which the manager is not handed, so a test that wants another folder
 * than users/0 sets the id before loading.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "game/app/PembaUserInfo.h"
#include "game/race/CarGameGuaJiManager.h"
#include "game/tests/race_fixture.h"

namespace {

namespace fs = std::filesystem;

class GuaJiTest : public ::testing::Test {
 protected:
  // The override is set through a static function and would outlast the test, so the destructor
  // clears it before the members, the folder among them, go.
  GuaJiTest() { CCarGameGuaJiManager::SetProgramFolderForTesting(folder.wide); }
  ~GuaJiTest() override { CCarGameGuaJiManager::SetProgramFolderForTesting(u""); }

  void Write(const std::string& relative, const std::string& text) {
    fs::create_directories(fs::path(folder.path + "/" + relative).parent_path());
    std::ofstream(folder.path + "/" + relative) << text;
  }
  std::string Read(const std::string& relative) {
    std::ifstream in(folder.path + "/" + relative);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  TempFolder folder;
  CPembaUserInfo user;
  CCarGameGuaJiManager manager;
};

TEST_F(GuaJiTest, StakeIsReadWithinItsLimits) {
  // Values outside the limits land exactly on them: 0.05 gives 0.1 and 60 gives 50. One inside
  // gains 0.0001, so 2.5 loads as 2.5001.
  const std::pair<const char*, float> cases[] = {
      {"0.05", 0.1f}, {"60", 50.0f}, {"abc", 0.1f}, {"2.5", 2.5001f}};
  for (auto [text, stake] : cases) {
    Write("users/0/CarGame.ini", std::string("[AutoSetting]\nAutoCoin=") + text + "\nModuleType=9\n");
    manager.LoadSettings();
    EXPECT_FLOAT_EQ(manager.GetStake(), stake) << text;
    EXPECT_EQ(manager.GetMode(), 9u);  // kept as read
  }
}

TEST_F(GuaJiTest, MissingFileGivesDefaultsAndMakesTheUserFolders) {
  manager.LoadSettings();
  EXPECT_FLOAT_EQ(manager.GetStake(), 0.1001f);  // "0.1" read as the settings window reads it
  EXPECT_EQ(manager.GetMode(), 0u);
  EXPECT_TRUE(manager.IsExplainPending());
  EXPECT_TRUE(fs::is_directory(folder.path + "/users/0"));
  EXPECT_TRUE(manager.SaveExplainShown());
  EXPECT_NE(Read("users/0/CarGame.ini").find("Expain=1"), std::string::npos);
}

TEST_F(GuaJiTest, LegacyFileMovesToTheUsersFolder) {
  user.SetUserId(10001);
  Write("CarGame.ini", "[AutoSetting]\nAutoCoin=5\nModuleType=5\nSpecilyCar=4\nCustomOrder=123\n");
  manager.LoadSettings();
  EXPECT_FALSE(fs::exists(folder.path + "/CarGame.ini"));
  const std::string moved = Read("users/10001/CarGame.ini");
  // AutoCoin=5 comes back as 5.0: the settings are written out anew, not moved as text.
  for (const char* line : {"AutoCoin=5.0", "ModuleType=5", "SpecilyCar=4", "CustomOrder=123"})
    EXPECT_NE(moved.find(line), std::string::npos) << line;
}

TEST_F(GuaJiTest, LegacyFileStaysWhenTheCopyCannotBeWritten) {
  Write("CarGame.ini", "[AutoSetting]\nModuleType=2\n");
  // A plain file named users keeps users/0 from being made. The settings must still load from the
  // old file, which stays as their only copy.
  Write("users", "a file where the folder should be");
  manager.LoadSettings();
  EXPECT_EQ(manager.GetMode(), 2u);
  EXPECT_TRUE(fs::exists(folder.path + "/CarGame.ini"));
}

TEST_F(GuaJiTest, ChooseCarByMode) {
  manager.SetMostWinsCar(2);
  manager.SetFewestWinsCar(5);
  manager.SetColdCar(6);
  manager.SetSpecifiedCar(4);
  const std::pair<uint32_t, uint32_t> cases[] = {{1, 2}, {2, 5}, {4, 6}, {5, 4}, {0, 0}, {7, 0}};
  for (auto [mode, car] : cases) {
    manager.SetMode(mode);
    EXPECT_EQ(manager.ChooseCar(), car) << mode;
  }
  manager.SetMode(3);
  for (int i = 0; i < 20; ++i) {
    const uint32_t car = manager.ChooseCar();
    EXPECT_GE(car, 1u);
    EXPECT_LE(car, 6u);
  }
  // ChooseCar reads the current step and AdvanceCustomOrder moves to the next. "1230" has four
  // steps, the 0 included, so the fifth pick is 1 again.
  manager.SetMode(6);
  manager.SetCustomOrder(u"1230");
  std::vector<uint32_t> cars;
  for (int i = 0; i < 6; ++i) {
    cars.push_back(manager.ChooseCar());
    manager.AdvanceCustomOrder();
  }
  EXPECT_EQ(cars, (std::vector<uint32_t>{1, 2, 3, 0, 1, 2}));
}

TEST_F(GuaJiTest, SettingChecks) {
  manager.SetMode(1);
  manager.SetStake(50.0f);
  EXPECT_TRUE(manager.IsSettingValid());
  manager.SetStake(50.1f);
  EXPECT_FALSE(manager.IsSettingValid());
  EXPECT_EQ(manager.GetSettingError(), u"请输入Pemba币数量!");
  manager.SetStake(0.1001f);
  manager.SetMode(0);
  EXPECT_EQ(manager.GetSettingError(), u"请选择挂机方式!");
  // No custom order is set yet, so mode 6 is incomplete and SetRunning refuses to start.
  manager.SetMode(6);
  EXPECT_EQ(manager.GetSettingError(), u"请设置自定义循环顺序!");
  EXPECT_FALSE(manager.SetRunning(true));
  manager.SetCustomOrder(u"12");
  manager.AddRound(1, 1, 0);
  ASSERT_TRUE(manager.SetRunning(true));
  EXPECT_EQ(manager.GetTotalPlays(), 0u);  // starting clears the last run's results
  EXPECT_FALSE(manager.AddRound(7, 1, 0));
}

}  // namespace
