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

TEST_F(LogFileTest, AFullFileContinuesInFilesWithAccumulatingSuffixes) {
  CLogFile log(folder_, "Orvanta");
  ASSERT_TRUE(log.Open());
  const std::string first = platform::NativePathAnsi(log.GetPath());
  log.Close();
  // Already at the limit when the program starts: the first record goes to .1.
  ASSERT_EQ(truncate(first.c_str(), CLogFile::kRotateSize), 0);
  ASSERT_TRUE(log.Open());
  EXPECT_EQ(platform::NativePathAnsi(log.GetPath()), first + ".1");
  // One byte short: written there; the record after that starts .1.2.
  log.Close();
  ASSERT_EQ(truncate((first + ".1").c_str(), CLogFile::kRotateSize - 1), 0);
  ASSERT_TRUE(log.Open());
  EXPECT_EQ(log.WriteLine("a\n"), 1);
  EXPECT_EQ(platform::NativePathAnsi(log.GetPath()), first + ".1");
  EXPECT_EQ(log.WriteLine("b\n"), 1);
  EXPECT_EQ(platform::NativePathAnsi(log.GetPath()), first + ".1.2");
  EXPECT_NE(Read(first + ".1.2").find("b\n"), std::string::npos);
}

TEST_F(LogFileTest, AFolderThatCannotBeMadeLeavesTheProgramWithoutALog) {
  CLogFile log("/proc/orvanta-no-such-folder", "Orvanta");
  EXPECT_FALSE(log.Open());
  EXPECT_EQ(log.WriteLine("x\n"), 0);
}

TEST(WriteLog, CutsLongTextsTo1023Bytes) {
  std::string big(2000, 'x');
  big[1022] = 'y';
  ASSERT_EQ(WriteLog("%s", big.c_str()), 1);
  const std::string text = Read(platform::NativePathAnsi(GetLogFile().GetPath()));
  const std::string expected = std::string(1022, 'x') + "y";
  ASSERT_GE(text.size(), expected.size());
  EXPECT_EQ(text.substr(text.size() - expected.size()), expected);
}

}  // namespace
