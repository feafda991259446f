// Game's hang-up settings filled in by a user on a real X server: the race window's "挂机" button
// opens the window, its stake and custom-order boxes are clicked and typed into through the server
// (xdotool), and the start button saves what was typed in the user's CarGame.ini.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/display/tests/screen_probe.h"
#include "testing/eventually.h"
#include "testing/private_x_server.h"
#include "testing/room_peers.h"

// clang-format off
// After gtest: Xlib defines None, Bool and Status as macros.
#include <X11/Xlib.h>
// clang-format on

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const auto* const kServer =
    testing::AddGlobalTestEnvironment(new display_test::PrivateXServer("1280x1024x24"));

using test_child::Eventually;

// Game's program folder of the test's own: Game linked (it finds its folder from its own path, and
// the users' settings are written there), everything else linked to the build's.
class GameFolder {
 public:
  GameFolder() {
    const fs::path from = test_child::BuildProgramFolder();
    for (const auto& entry : fs::directory_iterator(from)) {
      const std::string name = entry.path().filename().string();
      const std::string to = dir_.path() + "/" + name;
      std::error_code error;
      if (name == "log" || name == "users") continue;
      if (name == "Game") {
        fs::create_hard_link(entry.path(), to, error);
        if (error) fs::copy_file(entry.path(), to);
      } else {
        fs::create_symlink(entry.path(), to);
      }
    }
    fs::create_directory(dir_.path() + "/log");
  }
  std::string path() const { return dir_.path() + "/"; }

 private:
  test_child::TempDir dir_;
};

struct Geometry {
  int x = 0, y = 0;
};

// The screen position of the first shown window whose name matches `pattern`; 0 when none shows.
unsigned long ShownWindow(const std::string& pattern, Geometry* at) {
  const std::string id = display_test::FirstLine("timeout 60 xdotool search --sync --onlyvisible --name '" +
                                                 pattern + "' | head -1");
  if (id.empty()) return 0;
  const std::string shell =
      display_test::FirstLine("xdotool getwindowgeometry --shell " + id + " | tr '\\n' ' '");
  sscanf(shell.c_str() + shell.find("X="), "X=%d", &at->x);
  sscanf(shell.c_str() + shell.find("Y="), "Y=%d", &at->y);
  return std::stoul(id);
}

bool ClickAt(const Geometry& window, int x, int y) {
  return display_test::FirstLine("xdotool mousemove " + std::to_string(window.x + x) + " " +
                                 std::to_string(window.y + y) + " sleep 0.1 click 1 && echo ok") == "ok";
}

using display_test::FocusedWindow;

TEST(HangUpOnScreen, TheStakeAndTheCustomOrderAreTypedIntoTheSettingsWindow) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY; run under xvfb-run";
  if (display_test::FirstLine("command -v xdotool").empty()) GTEST_SKIP() << "xdotool is not installed";
  GameFolder folder;
  test_child::WriteText(folder.path() + "server-script.txt", "user 10001\nstate 102 40\nsleep 200000\n");
  test_child::ChildProcess host({test_child::BuildProgramFolder() + "/host-sim", "--game", "--timeout", "240",
                                 "--script", folder.path() + "server-script.txt", "--",
                                 folder.path() + "Game", "0"});
  Geometry game;
  ASSERT_NE(ShownWindow("Pemba", &game), 0u) << "Game did not show";
  ASSERT_TRUE(ClickAt(game, 50, 386));  // "挂机"
  Geometry settings;
  // Narrow literals here are code page 936; the desktop's names are UTF-8.
  const unsigned long window =
      ShownWindow("^" + std::string(reinterpret_cast<const char*>(u8"挂机设置")) + "$", &settings);
  ASSERT_NE(window, 0u) << "the hang-up settings did not show";

  auto typeInto = [&](int x, int y, const std::string& keys) {
    ASSERT_TRUE(ClickAt(settings, x, y));
    ASSERT_TRUE(Eventually([&] { return FocusedWindow() == window; }, std::chrono::seconds(20)))
        << "the click left the focus on " << FocusedWindow();
    ASSERT_EQ(display_test::FirstLine("xdotool " + keys + " && echo ok"), "ok");
  };
  typeInto(150, 58, "key --delay 60 ctrl+a type --delay 60 7");  // the stake
  ASSERT_TRUE(ClickAt(settings, 60, 277));                       // "自定义循环"
  typeInto(180, 277, "type --delay 60 1289");                    // its prompt hands over to the box
  ASSERT_TRUE(ClickAt(settings, 165, 317));                      // "开始挂机"

  const std::string ini = folder.path() + "users/10001/CarGame.ini";
  std::string text;
  EXPECT_TRUE(Eventually([&] {
    text = test_child::ReadWholeFile(ini);
    return text.find("CustomOrder") != std::string::npos;
  })) << "nothing saved in "
      << ini;
  EXPECT_NE(text.find("AutoCoin=7.0"), std::string::npos) << text;
  EXPECT_NE(text.find("ModuleType=6"), std::string::npos) << text;
  EXPECT_NE(text.find("CustomOrder=12"), std::string::npos) << text << "1289 keeps the cars 1 to 6";
}

}  // namespace
