// A program folder of its own for a crashing child: the child and the dialog helper side by side,
// "log" made at run time, and a working folder where the Dolby log may lie.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/crash/tests/child_runner.h"

namespace crash_test {

inline constexpr char kReportChild[] = "crash-report-child";

class CrashProgramFolder {
 public:
  CrashProgramFolder() {
    namespace fs = std::filesystem;
    for (const std::string& program : {test_child::TestProgramFolder() + "/" + kReportChild,
                                       test_child::BuildProgramFolder() + "/crash-dialog"})
      fs::copy_file(program, Dir() + "/" + fs::path(program).filename().string());
    fs::create_directory(WorkDir());
  }

  std::string Dir() const { return folder_.path(); }
  std::string WorkDir() const { return Dir() + "/work"; }
  std::string LogFolder() const { return Dir() + "/log"; }
  std::string Child() const { return Dir() + "/" + kReportChild; }

  // The one log the child wrote.
  std::string Log() const {
    namespace fs = std::filesystem;
    if (!fs::exists(LogFolder())) return {};
    for (const auto& entry : fs::directory_iterator(LogFolder()))
      if (entry.path().extension() == ".log") return test_child::ReadWholeFile(entry.path().string());
    return {};
  }

 private:
  test_child::TempDir folder_{"crash-test"};
};

}  // namespace crash_test
