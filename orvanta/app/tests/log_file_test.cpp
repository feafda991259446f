#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "orvanta/app/core/LogFile.h"
#include "platform/win/win32.h"

namespace {

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class LogFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = "/tmp/orvanta_log_" + std::to_string(getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
  }
  void TearDown() override { (void)system(("rm -rf '" + folder_ + "'").c_str()); }
  std::string folder_;
};

TEST_F(LogFileTest, NamesTheFileAfterProgramAndStartTimeAndWritesRecordsVerbatim) {
  CLogFile log(folder_, "Orvanta");
  ASSERT_TRUE(log.Open());
  struct stat folder {};
  ASSERT_EQ(stat(folder_.c_str(), &folder), 0);
  EXPECT_EQ(folder.st_mode & 0777, 0700u);  // the log is its owner's only
  EXPECT_TRUE(std::regex_match(log.GetPath(),
                               std::regex(folder_ + R"(\\Orvanta_\[\d\d_\d\d_\d\d\]\d\d-\d\d-\d\d\.log)")))
      << log.GetPath();
  EXPECT_EQ(log.WriteLine("http://x/?a=%41%s\n"), 1);
  EXPECT_EQ(log.WriteLine("no line end"), 1);
  EXPECT_EQ(log.WriteLine("|\n"), 1);
  const std::string text = Read(platform::NativePathAnsi(log.GetPath()));
  const std::string stamp = R"(\[\d\d_\d\d_\d\d\] \d\d:\d\d:\d\d )";
  EXPECT_TRUE(std::regex_match(
      text, std::regex(stamp + R"(http://x/\?a=%41%s\n)" + stamp + "no line end" + stamp + R"(\|\n)")))
      << text;
}

TEST_F(LogFileTest, AFullFileContinuesInFilesNumberedByOneCounter) {
  CLogFile log(folder_, "Orvanta");
  ASSERT_TRUE(log.Open());
  const std::string first = platform::NativePathAnsi(log.GetPath());
  log.Close();
  // Already at the limit when the program starts: the first record goes to .1.
  ASSERT_EQ(truncate(first.c_str(), CLogFile::kRotateSize), 0);
  ASSERT_TRUE(log.Open());
  EXPECT_EQ(platform::NativePathAnsi(log.GetPath()), first + ".1");
  // One byte short: written there; the record after that starts .2.
  log.Close();
  ASSERT_EQ(truncate((first + ".1").c_str(), CLogFile::kRotateSize - 1), 0);
  ASSERT_TRUE(log.Open());
  EXPECT_EQ(log.WriteLine("a\n"), 1);
  EXPECT_EQ(platform::NativePathAnsi(log.GetPath()), first + ".1");
  EXPECT_EQ(log.WriteLine("b\n"), 1);
  EXPECT_EQ(platform::NativePathAnsi(log.GetPath()), first + ".2");
  EXPECT_NE(Read(first + ".2").find("b\n"), std::string::npos);

  // A long run rotates many times and every record is still written (a suffix per rotation would
  // pass the longest path after some 80 files and lose the log).
  log.SetSizesForTesting(100, 400);
  for (int i = 0; i < 200; ++i) ASSERT_EQ(log.WriteLine((std::string(100, 'x') + "\n").c_str()), 1) << i;
  ASSERT_EQ(log.WriteLine("last\n"), 1);
  const std::string path = platform::NativePathAnsi(log.GetPath());
  EXPECT_EQ(path, first + ".202");
  EXPECT_NE(Read(path).find("last\n"), std::string::npos);
}

// Two rooms (one process a channel) started in the same second from one program folder: each
// writes a file of its own, and neither's pruning removes the file the other still writes, however
// old it is.
TEST_F(LogFileTest, TwoRunsInOneFolderKeepTheirOwnFiles) {
  CLogFile quiet(folder_, "Orvanta");
  CLogFile busy(folder_, "Orvanta");
  quiet.SetSizesForTesting(1000, 3000);
  busy.SetSizesForTesting(1000, 3000);
  ASSERT_TRUE(quiet.Open());
  ASSERT_TRUE(busy.Open());
  const std::string quietPath = platform::NativePathAnsi(quiet.GetPath());
  EXPECT_NE(platform::NativePathAnsi(busy.GetPath()), quietPath);
  ASSERT_EQ(quiet.WriteLine("quiet\n"), 1);
  const timespec old[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, quietPath.c_str(), old, 0), 0);  // the oldest in the folder
  for (int i = 0; i < 100; ++i) ASSERT_EQ(busy.WriteLine((std::string(99, 'b') + "\n").c_str()), 1);
  EXPECT_EQ(access(quietPath.c_str(), F_OK), 0) << "the quiet room's open file was removed";
  ASSERT_EQ(quiet.WriteLine("still here\n"), 1);
  EXPECT_NE(Read(quietPath).find("quiet\n"), std::string::npos);
  EXPECT_NE(Read(quietPath).find("still here\n"), std::string::npos);
  // Once the quiet room has ended, its file may go like any other.
  quiet.Close();
  for (int i = 0; i < 30; ++i) ASSERT_EQ(busy.WriteLine((std::string(99, 'b') + "\n").c_str()), 1);
  EXPECT_NE(access(quietPath.c_str(), F_OK), 0);
}

TEST_F(LogFileTest, AFolderThatCannotBeMadeLeavesTheProgramWithoutALog) {
  CLogFile log("/proc/orvanta-no-such-folder", "Orvanta");
  EXPECT_FALSE(log.Open());
  EXPECT_EQ(log.WriteLine("x\n"), 0);
}

// The program's log files in the folder stay under the ceiling: when a file starts, the oldest of
// them go (other programs' files and the file being written stay).
TEST_F(LogFileTest, ANewFileMakesRoomUnderTheFolderCeiling) {
  constexpr long kRotate = 1000;
  ASSERT_EQ(mkdir(folder_.c_str(), 0700), 0);
  auto make = [&](const std::string& name, long size, time_t age) {
    const std::string path = folder_ + "/" + name;
    std::ofstream(path) << std::string(static_cast<size_t>(size), 'x');
    const timespec times[2] = {{time(nullptr) - age, 0}, {time(nullptr) - age, 0}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
  };
  make("Orvanta_[20_01_01]00-00-00.log", kRotate, 400);
  make("Orvanta_[20_01_01]00-00-00.log.1", kRotate, 300);
  make("Orvanta_[20_01_02]00-00-00.log", 600, 200);
  make("Game_[20_01_01]00-00-00.log", 5 * kRotate, 500);
  auto exists = [&](const std::string& name) { return access((folder_ + "/" + name).c_str(), F_OK) == 0; };
  CLogFile log(folder_, "Orvanta");
  log.SetSizesForTesting(kRotate, 3 * kRotate);  // room for two full files beside the new one
  ASSERT_TRUE(log.Open());
  EXPECT_FALSE(exists("Orvanta_[20_01_01]00-00-00.log"));
  EXPECT_TRUE(exists("Orvanta_[20_01_01]00-00-00.log.1"));
  EXPECT_TRUE(exists("Orvanta_[20_01_02]00-00-00.log"));
  EXPECT_TRUE(exists("Game_[20_01_01]00-00-00.log"));
  // Writing on past the size limit rotates, and each new file makes room again.
  const std::string record(99, 'r');
  for (int i = 0; i < 40; ++i) ASSERT_EQ(log.WriteLine((record + "\n").c_str()), 1);
  long long total = 0;
  for (const auto& name : {"Orvanta_[20_01_01]00-00-00.log.1", "Orvanta_[20_01_02]00-00-00.log"})
    EXPECT_FALSE(exists(name)) << name;
  DIR* dir = opendir(folder_.c_str());
  while (const dirent* e = readdir(dir)) {
    struct stat st {};
    if (std::string(e->d_name).rfind("Orvanta_", 0) == 0 &&
        stat((folder_ + "/" + e->d_name).c_str(), &st) == 0)
      total += st.st_size;
  }
  closedir(dir);
  EXPECT_LE(total, 3 * kRotate + 200);
  EXPECT_NE(Read(platform::NativePathAnsi(log.GetPath())).find(record), std::string::npos);
}

TEST(WriteLog, ALongTextIsCutOnAWholeCharacterAndKeepsItsLineEnd) {
  struct Case {
    const char* what;
    std::string text;
    std::string kept;  // what the record holds after its time prefix
  };
  const std::string wide = "\xD6\xD0";  // one double-byte character of code page 936
  const Case cases[] = {
      {"single bytes", std::string(2000, 'x') + "\n", std::string(1022, 'x') + "\n"},
      {"a double-byte character across the cut", std::string(1021, 'x') + wide + std::string(100, 'y') + "\n",
       std::string(1021, 'x') + "\n"},
      {"a double-byte character that ends at the cut", std::string(1020, 'x') + wide + std::string(100, 'y'),
       std::string(1020, 'x') + wide + "\n"},
      {"a text within the limit stands as it is", "short\n", "short\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(WriteLog("%s", c.text.c_str()), 1);
    ASSERT_EQ(WriteLog("next\n"), 1);
    const std::string text = Read(platform::NativePathAnsi(GetLogFile().GetPath()));
    const std::string tail = c.kept + "[";  // the next record starts on a line of its own
    const size_t at = text.rfind(tail);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(text.substr(at + tail.size() - 1).find("next\n"), 20u) << text.substr(at + tail.size() - 1);
  }
}

}  // namespace
