// Each test process writes its own log, so tests that read the log back never see another's lines.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "orvanta/app/core/LogFile.h"

namespace {

std::string Folder() { return "/tmp/orvanta_test_log_" + std::to_string(getpid()); }

const bool kIsolated = [] {
  UseLogFolderForTesting(Folder(), "test");
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(Folder(), ignored);
  });
  return true;
}();

}  // namespace
