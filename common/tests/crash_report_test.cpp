// Both programs' crash reports, from a real child that crashes: the report lines in its log, the
// dump beside it, the module list, the Dolby log, the dialog's text and the exit status.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <regex>

#include "common/tests/crash_program_folder.h"
#include "platform/crash/dump_reader.h"
#include "platform/crash/exception.h"
#include "platform/crash/tests/child_runner.h"
#include "platform/win/wstr.h"
#include "testing/eventually.h"
#include "testing/room_peers.h"

namespace {

namespace fs = std::filesystem;
using crash_test::ChildResult;
using ::testing::HasSubstr;
using ::testing::Not;

// Starts real child processes that crash and checks what they leave behind: the exit status, the
// log, the dump file and the dialog's text, which arrives on the child's error output. For the
// fixture tests, the folder base class lays out a new program folder per test, Crash runs the
// child in it to its end, and Log and ExpectInOrder then read and match what was written. The last
// test instead copies Orvanta itself into a folder, starts it under host-sim and sends it a signal
// from outside.
class CrashReport : public ::testing::Test, public crash_test::CrashProgramFolder {
 protected:
  ChildResult Crash(const std::string& variant, const std::string& kind,
                    const std::vector<std::string>& more = {}) {
    std::vector<std::string> args{variant, kind};
    args.insert(args.end(), more.begin(), more.end());
    // The fixed time zone makes the logged server time predictable: the child sets 1700000000,
    // which reads 22:13:20 in UTC and something else elsewhere.
    return crash_test::RunChild(Child(), args, WorkDir(), {"TZ=UTC"});
  }
};

// Each pattern must match after the previous one.
void ExpectInOrder(const std::string& text, const std::vector<std::string>& patterns) {
  // The search position only moves forward, so a repeated pattern such as a bare time prefix has
  // to find a new match each time.
  auto at = text.cbegin();
  for (const std::string& pattern : patterns) {
    std::smatch match;
    // A failed ASSERT leaves this helper only; the calling test goes on with its next check.
    ASSERT_TRUE(std::regex_search(at, text.cend(), match, std::regex(pattern)))
        << "missing, or out of order: " << pattern << "\n--- log ---\n"
        << text;
    at = match[0].second;
  }
}

// Lower-case digits only. The module list prints its addresses in upper case, so its pattern is
// spelled out where it is used.
const std::string kHex16 = "0x[0-9a-f]{16}";
// The start of a log entry: its time prefix.
const std::string kAt = "\\d\\d:\\d\\d:\\d\\d ";

// The child's error output is compared as UTF-8 bytes, while the dialog titles are written here as
// UTF-16.
std::string Utf8(const std::u16string& text) {
  return platform::Utf16ToUtf8(text);
}

// A crash while the statics are destroyed (a program object's destructor) still finds the filter
// whole, so the report names its dump file.
TEST_F(CrashReport, ACrashWhileTheProgramEndsIsReportedWhole) {
  // The child returns 0 from main and crashes afterwards, so the signal status also proves that
  // the crash came during the exit.
  const ChildResult result = Crash("orvanta", "null-write-at-exit");
  ASSERT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitCode, 128 + SIGSEGV);
  ExpectInOrder(Log(),
                {"before the crash\n", "dump file path: " + Dir() + "/log\\\\crash-report-child\\.dmp\n",
                 kAt + "Exception Code\t0xc0000005\n"});
}

TEST_F(CrashReport, OrvantaWritesTheWholeReportIntoItsLog) {
  const ChildResult result = Crash("orvanta", "null-write");
  ASSERT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitCode, 128 + SIGSEGV);
  const std::string log = Log();
  const std::string args = "\tArgs( " + kHex16 + "){4}";
  // The patterns are regular expressions, so four backslashes here stand for the one backslash the
  // log puts before the dump's file name. The seconds pattern [2-5]\d accepts 20 to 59, because
  // the server time starts at 22:13:20 and runs on until the crash.
  ExpectInOrder(
      log, {
               "before the crash\n",
               "dump file path: " + Dir() + "/log\\\\crash-report-child\\.dmp\n",
               kAt + "\n\n\n",
               kAt + "\\[12/31/99\\]\n",
               kAt + "\\[\\d\\d/\\d\\d/\\d\\d  \\d\\d:\\d\\d:\\d\\d\\]\n",
               kAt + "ServerTime: 2023-11-14 22:13:[2-5]\\d\n",
               kAt + "Exception Code\t0xc0000005\n",
               kAt + "Exception Flags\t0x00000000\n",
               kAt + "Exception Address " + kHex16 + "\n",
               kAt + "Address attemp to access 0x0000000000000000\n",
               kAt + "\n",
               kAt + "rax=" + kHex16 + " rbx=" + kHex16 + " rcx=" + kHex16 + " rdx=" + kHex16 + " \n",
               kAt + "rsi=" + kHex16 + " rdi=" + kHex16 + " rsp=" + kHex16 + " rbp=" + kHex16 + " \n",
               kAt + "\n",
               kAt + "Exception Call Stack:\n",
               kAt + "Exception Stack Depth:\\d+\n",
               kAt + "AddrPC AddrReturn Param1 Param2 Param3 Param4\n",
               // The faulting function, its source line, and what called it.
               kAt + "" + kHex16 +
                   "    func crash_kinds::CrashNullWrite\\(\\) +    Line \\d{5} of [^\t\n]*crash_kinds\\.h" +
                   args + " \n",
               "    func main +    Line \\d{5} of [^\t\n]*crash_report_child\\.cpp" + args + " \n",
               kAt + "\nLoaded Modules\n",
               kAt + "-{50}\n",
               kAt + "0x[0-9A-F]{16} - 0x[0-9A-F]{16} crash-report-child --------- ver: 0\\.0\\.0\\.0\n",
               " libc\\.so\\.6 --------- ver: 6\\.0\\.0\\.0\n",
           });
  EXPECT_THAT(log, Not(HasSubstr("Dolby log file")));
  // "Fail" is the word the report uses when the dump file cannot be opened, so its absence shows
  // that the dump was opened.
  EXPECT_THAT(log, Not(HasSubstr("Fail")));

  // The dialog got the whole log, read back after it was closed.
  EXPECT_THAT(result.err, HasSubstr(Utf8(u"Orvanta异常\n")));
  // One text from the start of the log and one from the module list at its end show that the
  // dialog was not given just a part.
  EXPECT_THAT(result.err, HasSubstr("before the crash"));
  EXPECT_THAT(result.err, HasSubstr("libc.so.6 --------- ver: 6.0.0.0"));

  std::string error;
  // The log names the dump with a backslash, but on disk it is an ordinary file inside the log
  // folder.
  const auto dump = platform::crash::ReadDumpFile(LogFolder() + "/crash-report-child.dmp", &error);
  ASSERT_TRUE(dump) << error;
  EXPECT_EQ(dump->exception->code, EXCEPTION_ACCESS_VIOLATION);
}

// One way to crash and what the report must say about it. The code and flags are the exact texts
// of the log, accessLine tells whether the line with the accessed address must be there, and
// signal gives the exit status as 128 plus its number.
struct Kind {
  const char* kind;
  const char* code;
  const char* flags;
  bool accessLine;
  int signal;
  const char* function;
};

// Found by the test library through its name and signature; failure messages then show the kind,
// not the raw bytes of the struct.
void PrintTo(const Kind& k, std::ostream* out) {
  *out << k.kind;
}

// Joins the folder and helpers of CrashReport with a Kind parameter, so a new kind of crash needs
// only a new row in the table below.
class CrashKinds : public CrashReport, public ::testing::WithParamInterface<Kind> {};

TEST_P(CrashKinds, ReportTheirCodeAndEndWithTheirStatus) {
  const Kind& k = GetParam();
  const ChildResult result = Crash("orvanta", k.kind);
  EXPECT_EQ(result.exitCode, 128 + k.signal);
  const std::string log = Log();
  // The patterns are short because the full layout is checked by the Orvanta test above; what
  // matters here are the values that differ by kind.
  ExpectInOrder(log, {std::string("Exception Code\t") + k.code + "\n",
                      std::string("Exception Flags\t") + k.flags + "\n", "Exception Address ",
                      std::string("func [^\n]*") + k.function, "Loaded Modules"});
  // Checked both ways: a divide by zero must not print an accessed address, and a null write must.
  EXPECT_EQ(log.find("Address attemp to access") != std::string::npos, k.accessLine);
}

INSTANTIATE_TEST_SUITE_P(
    Orvanta, CrashKinds,
    ::testing::Values(Kind{"divide-by-zero", "0xc0000094", "0x00000000", false, SIGFPE, "CrashDivideByZero"},
                      Kind{"abort", "0x40000015", "0x00000001", false, SIGABRT, "CrashAbort"},
                      Kind{"throw", "0xe06d7363", "0x00000001", false, SIGABRT, "CrashThrow"},
                      Kind{"thread-null-write", "0xc0000005", "0x00000000", true, SIGSEGV, "CrashNullWrite"}),
    [](const ::testing::TestParamInfo<Kind>& info) {
      // Test names may hold only letters, digits and underscores, so "divide-by-zero" becomes
      // "divide_by_zero".
      std::string name = info.param.kind;
      for (char& ch : name)
        if (ch == '-') ch = '_';
      return name;
    });

TEST_F(CrashReport, DeepStackReportsSixtyFourFrames) {
  Crash("orvanta", "deep");
  const std::string log = Log();
  EXPECT_THAT(log, HasSubstr("Exception Stack Depth:64\n"));
  size_t frames = 0;
  // The count starts at the table's header, and stepping one character past each match keeps the
  // same frame from being found twice. Without a header, find gives npos, the loop ends at once
  // and the count stays 0.
  for (size_t at = log.find("AddrPC AddrReturn");
       (at = log.find("func crash_kinds::Recurse", at)) != std::string::npos; ++at)
    ++frames;
  EXPECT_EQ(frames, 63u);  // the faulting function, then 63 levels of the recursion
}

TEST_F(CrashReport, DolbyLogIsCopiedLineByLineUntilALineTooLong) {
  // The two lengths lie on either side of the limit: a line of 1023 characters is still copied
  // whole, while one of 1024 ends the copying, and the lines after it are lost too.
  const std::string longest(1023, 'a');
  const std::string tooLong(1024, 'b');
  // The stream is a temporary, so the file is written out and closed at the end of this statement,
  // before the child starts.
  std::ofstream(WorkDir() + "/QuillonLogFile.log") << "first line\n\nthird line\n"
                                                   << longest << "\n"
                                                   << tooLong << "\nnever copied\n";
  Crash("orvanta", "null-write");
  const std::string log = Log();
  // The empty second line of the source file becomes an entry holding just the time prefix.
  ExpectInOrder(log, {"Loaded Modules", kAt + "\n", kAt + "Dolby log file:-{24}\n", kAt + "first line\n",
                      kAt + "\n", kAt + "third line\n", kAt + "a{1023}"});
  EXPECT_THAT(log, Not(HasSubstr("bbbb")));
  EXPECT_THAT(log, Not(HasSubstr("never copied")));
}

TEST_F(CrashReport, DolbyLogThatIsNoRegularFileIsLeftAloneAndABigOneIsReadInPart) {
  // A pipe nobody writes to would block a plain open for ever; a folder cannot be read as text.
  ASSERT_EQ(mkfifo((WorkDir() + "/QuillonLogFile.log").c_str(), 0600), 0);
  // A child stuck in opening the pipe would show up as a timeout, so that check comes before the
  // status.
  ChildResult result = Crash("orvanta", "null-write");
  EXPECT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitCode, 128 + SIGSEGV);
  EXPECT_THAT(Log(), Not(HasSubstr("Dolby log file")));

  fs::remove(WorkDir() + "/QuillonLogFile.log");
  // Log returns the first .log file it meets, so the folder of the earlier run has to go or its
  // log could be read in place of the new one.
  fs::remove_all(LogFolder());
  fs::create_directory(WorkDir() + "/QuillonLogFile.log");
  Crash("orvanta", "null-write");
  EXPECT_THAT(Log(), Not(HasSubstr("Dolby log file")));

  fs::remove(WorkDir() + "/QuillonLogFile.log");
  fs::remove_all(LogFolder());
  {
    // The block closes the stream, so the whole file is on disk before the child reads it.
    std::ofstream big(WorkDir() + "/QuillonLogFile.log");
    for (int i = 0; i < 300000; ++i) big << "line " << i << "\n";  // about 3.5 MB
  }
  Crash("orvanta", "null-write");
  const std::string log = Log();  // too long to print when a check fails
  EXPECT_NE(log.find(" line 0\n"), std::string::npos);
  // The first line is there and the last is not, which shows that reading stopped early without
  // fixing the exact limit.
  EXPECT_EQ(log.find(" line 299999\n"), std::string::npos);
}

TEST_F(CrashReport, DumpThatCannotBeOpenedIsNamedInTheReport) {
  // A folder under the dump's name makes opening it as a file fail, while the log can still be
  // written beside it. The report must name the dump and then go on to the module list.
  fs::create_directories(LogFolder() + "/crash-report-child.dmp");
  const ChildResult result = Crash("orvanta", "null-write");
  EXPECT_EQ(result.exitCode, 128 + SIGSEGV);
  ExpectInOrder(Log(), {"AddrPC AddrReturn", kAt + "Open " + Dir() + "/log\\\\crash-report-child\\.dmp Fail",
                        "Loaded Modules"});
}

TEST_F(CrashReport, LogThatCannotBeReadBackIsExplainedInTheDialog) {
  // The child deletes its log before it crashes, so there is nothing for Log to read and the test
  // looks at the dialog's text alone.
  const ChildResult result = Crash("orvanta", "null-write", {"--remove-log"});
  EXPECT_EQ(result.exitCode, 128 + SIGSEGV);
  EXPECT_THAT(result.err, HasSubstr(Utf8(u"Orvanta异常\nOpen ") + Dir() + "/log\\crash-report-child_"));
  EXPECT_THAT(result.err, HasSubstr(".log file error No such file or directory"));
}

TEST_F(CrashReport, GameReportsThroughItsSystemLibrary) {
  const ChildResult result = Crash("game", "null-write");
  EXPECT_EQ(result.exitCode, 128 + SIGSEGV);
  const std::string log = Log();
  // Compared with Orvanta's report, the dump is named after the "Game" given at installation, the
  // start entry holds a date and a time, and there is no server time.
  ExpectInOrder(log, {
                         "before the crash\n",
                         "dump file path: " + Dir() + "/log\\\\Game\\.dmp\n",
                         kAt + "\\[\\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d\\]\n",  // the start time
                         kAt + "\\[\\d\\d/\\d\\d/\\d\\d  \\d\\d:\\d\\d:\\d\\d\\]\n",
                         kAt + "Exception Code\t0xc0000005\n",
                         kAt + "Address attemp to access 0x0000000000000000\n",
                         "func crash_kinds::CrashNullWrite",
                         "Loaded Modules\n",
                         " crash-report-child --------- ver: 0\\.0\\.0\\.0\n",
                     });
  EXPECT_THAT(log, Not(HasSubstr("ServerTime")));
  EXPECT_THAT(result.err, HasSubstr(Utf8(u"程序错误\n")));
  EXPECT_THAT(result.err, HasSubstr("Exception Code\t0xc0000005"));
  EXPECT_TRUE(platform::crash::ReadDumpFile(LogFolder() + "/Game.dmp", nullptr));
}

// The running program's folder in a place of its own: Orvanta and the dialog helper copied, the
// settings and packs beside them, nothing of the build's log or user folders.
std::string LayOutOrvantaFolder(const std::string& to) {
  const fs::path from = test_child::BuildProgramFolder();
  for (const auto& entry : fs::directory_iterator(from)) {
    const std::string name = entry.path().filename().string();
    if (name == "log" || name == "users" || name == "webdata") continue;
    const bool executable = (entry.status().permissions() & fs::perms::owner_exec) != fs::perms::none;
    // Folders come first because they usually carry the execute permission too and would otherwise
    // be passed over with the other programs.
    if (entry.is_directory())
      fs::copy(entry.path(), to + "/" + name, fs::copy_options::recursive);
    else if (!executable || name == "Orvanta" || name == "crash-dialog")
      fs::copy_file(entry.path(), to + "/" + name);
  }
  return to + "/Orvanta";
}

// Processes come and go while /proc is read: nothing here throws.
pid_t FindProcess(const std::string& exe) {
  std::error_code error;
  for (fs::directory_iterator it("/proc", error), end; !error && it != end; it.increment(error)) {
    std::error_code ignored;
    // Entries without a readable exe link give an empty path and do not match. The name is turned
    // into a number only after a match, so stol does not meet names such as "meminfo".
    if (fs::read_symlink(it->path() / "exe", ignored).string() == exe)
      return static_cast<pid_t>(std::stol(it->path().filename().string()));
  }
  return -1;
}

TEST(OrvantaCrash, RunningProgramReportsAFaultAndEndsWithTheCrashStatus) {
  // The room quits at start-up without its server list: web-sim and channel-sim of this test's own.
  test_child::RoomPeers peers;
  ASSERT_TRUE(peers.Up()) << "web-sim or channel-sim did not start";
  test_child::TempDir folder{"crash-test"};
  const std::string orvanta = LayOutOrvantaFolder(folder.path());
  // The copied settings are changed before the program starts, since it needs its server list at
  // start-up.
  peers.PointSettingsAt(folder.path() + "/Orvanta_setup.ini");
  crash_test::Child host(test_child::BuildProgramFolder() + "/host-sim", {"--timeout", "60", "--", orvanta},
                         folder.path());
  // Up and running: start-up has logged its end.
  std::string log;
  // The log folder may not exist yet; the error code then ends the loop and the text read last is
  // kept.
  const auto readLog = [&] {
    std::error_code error;
    for (fs::directory_iterator it(folder.path() + "/log", error), end; !error && it != end;
         it.increment(error))
      if (it->path().extension() == ".log") log = test_child::ReadWholeFile(it->path().string());
  };
  test_child::Eventually(
      [&] {
        readLog();
        return log.find("启动完成") != std::string::npos;
      },
      std::chrono::seconds(30));
  const pid_t pid = FindProcess(orvanta);
  // This check must stay ahead of kill: FindProcess gives -1 when nothing matches, and kill with
  // -1 signals every process the user may signal.
  ASSERT_GT(pid, 0) << "Orvanta did not start";
  // The signal comes from outside with no bad memory access behind it, yet it must be reported
  // with the same access violation code.
  kill(pid, SIGSEGV);
  const ChildResult result = host.Wait(60);
  EXPECT_EQ(result.exitCode, 128 + SIGSEGV);  // host-sim ends with the program's status

  // The text in hand dates from before the crash, so the log is read again now that the program
  // has ended.
  readLog();
  ExpectInOrder(log, {"dump file path: " + folder.path() + "/log\\\\Orvanta\\.dmp\n",
                      kAt + "\\[\\d\\d/\\d\\d/\\d\\d\\]\n",  // the start date
                      kAt + "ServerTime: ", kAt + "Exception Code\t0xc0000005\n", "Loaded Modules\n",
                      " Orvanta --------- ver: 0\\.0\\.0\\.0\n"});
  EXPECT_TRUE(platform::crash::ReadDumpFile(folder.path() + "/log/Orvanta.dmp", nullptr));
}

}  // namespace
