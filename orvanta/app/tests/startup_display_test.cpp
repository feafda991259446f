// Start-up failures on a real screen: Orvanta, started by the host stand-in from a program folder
// that lacks its skin or an image pack, tells the user in a box captioned "Pemba提示"; Enter closes
// the box and the program ends. Run under Xvfb (ctest -L display).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/display/tests/screen_probe.h"
#include "platform/win/module.h"
#include "testing/child_process.h"
#include "testing/eventually.h"
#include "testing/private_x_server.h"

namespace {

namespace fs = std::filesystem;

const auto* const kServer =
    testing::AddGlobalTestEnvironment(new display_test::PrivateXServer("1280x1024x24"));

const std::string kBin = platform::ProgramDir() + "../bin/";

// A copy of the program folder, less what the test takes away.
class ProgramFolder {
 public:
  explicit ProgramFolder(const std::string& without) {
    dir_ = fs::temp_directory_path() / ("orvanta_folder_" + std::to_string(getpid()) + "_" + without);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    for (const char* item : {"Orvanta", "Orvanta.res", "Orvanta_setup.ini", "packalpha.dll", "packbeta.dll",
                             "packgamma.dll", "packdelta.dll", "skin"}) {
      if (without == item) continue;
      fs::copy(kBin + item, dir_ / item, fs::copy_options::recursive);
    }
  }
  ~ProgramFolder() { fs::remove_all(dir_); }
  std::string Program() const { return (dir_ / "Orvanta").string(); }
  std::string Log() const {
    if (!fs::exists(dir_ / "log")) return {};
    for (const auto& entry : fs::directory_iterator(dir_ / "log")) {
      FILE* f = fopen(entry.path().c_str(), "rb");
      std::string text;
      char buf[4096];
      for (size_t n; f && (n = fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
      if (f) fclose(f);
      return text;
    }
    return {};
  }

 private:
  fs::path dir_;
};

// Starts the host stand-in with Orvanta of `folder`, answers the box with Enter and returns the
// host's exit status (Orvanta's), or -1 when no box came or the program did not end.
int RunAndAnswer(const ProgramFolder& folder, int* darkPixels) {
  test_child::ChildProcess host({kBin + "host-sim", "--timeout", "50", "--", folder.Program(), "-userid7"});
  if (!host.Started()) return -1;
  // The caption as the X server has it, in UTF-8 (narrow literals here are code page 936).
  const std::string caption = reinterpret_cast<const char*>(u8"Pemba提示");
  const std::string window =
      display_test::FirstLine("timeout 30 xdotool search --sync --onlyvisible --name '" + caption + "'");
  if (!window.empty()) {
    test_child::Eventually(
        [&] {
          *darkPixels = display_test::DarkPixels(std::stoul(window));
          return *darkPixels >= 200;
        },
        std::chrono::seconds(5));
    display_test::FirstLine("xdotool windowfocus " + window + " key Return");
  }
  if (host.Wait(std::chrono::seconds(60)) == -1) return -1;
  return window.empty() ? -1 : host.ExitCode();
}

TEST(StartupOnScreen, AMissingSkinIsToldInABoxAndEnterEndsTheProgram) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "no display";
  ProgramFolder folder("skin");
  int dark = 0;
  EXPECT_EQ(RunAndAnswer(folder, &dark), 0);
  EXPECT_GE(dark, 200);  // the text is drawn
  const std::string log = folder.Log();
  EXPECT_NE(log.find("[COrvantaApp::ExitInstance]"), std::string::npos);
  EXPECT_EQ(log.find("InitWindows"), std::string::npos);
}

TEST(StartupOnScreen, AMissingPackIsToldInABoxAndEnterEndsTheProgram) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "no display";
  ProgramFolder folder("packalpha.dll");
  int dark = 0;
  EXPECT_EQ(RunAndAnswer(folder, &dark), 0);
  EXPECT_GE(dark, 200);
  const std::string log = folder.Log();
  EXPECT_NE(log.find("packalpha.dll"), std::string::npos);
  EXPECT_EQ(log.find("[CreateVideoRoomMainWnd]"), std::string::npos);
}

}  // namespace
