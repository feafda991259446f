// Crashes of a real child program: what its filter receives, the stack it walks, the dump it leaves
// and the status it ends with.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <fstream>
#include <map>
#include <sstream>

#include "platform/crash/dump_reader.h"
#include "platform/crash/exception.h"
#include "platform/crash/tests/child_runner.h"

namespace {

using crash_test::ChildResult;
using crash_test::RunChild;
using test_child::TempDir;
using ::testing::Contains;
using ::testing::HasSubstr;

// What the probe printed: key=value lines; "frame" repeats.
struct ProbeReport {
  // A key printed twice keeps its last value.
  std::map<std::string, std::string> values;
  // In the order printed, so index 0 is the first frame of the walk.
  std::vector<std::string> frames;
  int filterCalls = 0;
};

// Splits at the first '=', so a value may contain more of them. Lines without one are skipped,
// apart from "end", which is counted as one finished run of the filter.
ProbeReport Parse(const std::string& out) {
  ProbeReport report;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    if (line == "end") ++report.filterCalls;
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq);
    if (key == "frame")
      report.frames.push_back(line.substr(eq + 1));
    else
      report.values[key] = line.substr(eq + 1);
  }
  return report;
}

// Every test gets its own temporary folder, which is both the child's working folder and the place
// of its dump, so no test sees the dump of another.
class CrashProbe : public ::testing::Test {
 protected:
  std::string DumpPath() const { return folder_.path() + "/probe.dmp"; }
  // The probe takes the kind of crash, then the dump path, then optional words that change how its
  // filter behaves.
  ChildResult Run(const std::string& kind, const std::vector<std::string>& more = {}) {
    std::vector<std::string> args{kind, DumpPath()};
    args.insert(args.end(), more.begin(), more.end());
    return RunChild(test_child::TestProgramFolder() + "/crash-probe", args, folder_.path());
  }
  TempDir folder_{"crash-test"};
};

// Matches part of the text, because a frame line may hold more than the bare function name.
bool AnyFrameNamed(const ProbeReport& report, const std::string& function) {
  for (const std::string& f : report.frames)
    if (f.find(function) != std::string::npos) return true;
  return false;
}

struct Case {
  const char* kind;
  uint32_t code;
  int signal;            // the exit status is 128 + this
  const char* function;  // a frame the walk must find
  int parameters;        // -1: not checked
  // The parameters are compared as the text the probe prints; null means not checked, for values
  // that differ from run to run.
  const char* param0;
  const char* param1;
};

// GoogleTest finds this by argument lookup and shows the kind in its messages instead of the raw
// bytes of the struct.
void PrintTo(const Case& c, std::ostream* out) {
  *out << c.kind;
}

class CrashKinds : public CrashProbe, public ::testing::WithParamInterface<Case> {};

TEST_P(CrashKinds, FilterGetsTheWindowsCodeAndTheProcessEndsWithTheCrashStatus) {
  const Case& c = GetParam();
  const ChildResult result = Run(c.kind);
  ASSERT_FALSE(result.timedOut);
  // A filter that handles the crash must lead to a normal exit; death by the signal itself would
  // mean that the default action ran.
  EXPECT_TRUE(result.exited) << "killed by signal " << result.signal;
  // For example 139 for SIGSEGV (11), 136 for SIGFPE (8) and 134 for SIGABRT (6).
  EXPECT_EQ(result.exitCode, 128 + c.signal);
  const ProbeReport report = Parse(result.out);
  // Stops the test here when there was no complete report, because `at` below throws on a missing
  // key.
  ASSERT_EQ(report.filterCalls, 1) << result.out << result.err;
  char code[16];
  // Eight upper-case digits, the form the probe prints: an access violation reads "C0000005".
  snprintf(code, sizeof code, "%08X", c.code);
  EXPECT_EQ(report.values.at("code"), code);
  if (c.parameters >= 0) {
    EXPECT_EQ(report.values.at("params"), std::to_string(c.parameters));
  }
  if (c.param0) {
    EXPECT_EQ(report.values.at("param0"), c.param0);
  }
  if (c.param1) {
    EXPECT_EQ(report.values.at("param1"), c.param1);
  }
  // Holds for null-call too, where both are the null target and not the call instruction.
  EXPECT_EQ(report.values.at("address"), report.values.at("rip"));
  // For null-call this also shows that the walk got past the bad address, since CrashNullCall is
  // the caller and not the frame that faulted.
  EXPECT_TRUE(AnyFrameNamed(report, c.function)) << result.out;
  EXPECT_EQ(report.values.at("dump"), "1");
}

// The "thread-" kinds expect the same outcome as their plain forms, as the filter serves the whole
// process. "abort" and "throw" both end with 134 but must differ in their code. Stack overflows
// and the bus error leave out the address, which depends on where the memory was placed.
INSTANTIATE_TEST_SUITE_P(
    AllFaults, CrashKinds,
    ::testing::Values(
        Case{"null-write", EXCEPTION_ACCESS_VIOLATION, SIGSEGV, "CrashNullWrite", 2, "1", "0"},
        Case{"wild-read", EXCEPTION_ACCESS_VIOLATION, SIGSEGV, "CrashWildRead", 2, "0", "1234"},
        Case{"null-call", EXCEPTION_ACCESS_VIOLATION, SIGSEGV, "CrashNullCall", 2, "8", "0"},
        Case{"divide-by-zero", EXCEPTION_INT_DIVIDE_BY_ZERO, SIGFPE, "CrashDivideByZero", 0, nullptr,
             nullptr},
        Case{"illegal-instruction", EXCEPTION_ILLEGAL_INSTRUCTION, SIGILL, "CrashIllegalInstruction", 0,
             nullptr, nullptr},
        Case{"bus-error", EXCEPTION_IN_PAGE_ERROR, SIGBUS, "CrashBusError", 2, "0", nullptr},
        Case{"abort", STATUS_FATAL_APP_EXIT, SIGABRT, "CrashAbort", 0, nullptr, nullptr},
        Case{"throw", EH_EXCEPTION_NUMBER, SIGABRT, "CrashThrow", 0, nullptr, nullptr},
        Case{"thread-null-write", EXCEPTION_ACCESS_VIOLATION, SIGSEGV, "CrashNullWrite", 2, "1", "0"},
        Case{"thread-throw", EH_EXCEPTION_NUMBER, SIGABRT, "CrashThrow", 0, nullptr, nullptr},
        Case{"stack-overflow", EXCEPTION_STACK_OVERFLOW, SIGSEGV, "Overflow", 2, nullptr, nullptr},
        Case{"thread-stack-overflow", EXCEPTION_STACK_OVERFLOW, SIGSEGV, "Overflow", 2, nullptr, nullptr}),
    [](const ::testing::TestParamInfo<Case>& info) {
      // GoogleTest allows only letters, digits and underscores in a parameter name, so
      // "null-write" becomes "null_write".
      std::string name = info.param.kind;
      for (char& ch : name)
        if (ch == '-') ch = '_';
      return name;
    });

// The recursion has to be deeper than the limit for the depth to come out at exactly 64. The
// innermost frames are the ones kept: the faulting function, then its recursive caller.
TEST_F(CrashProbe, StackWalkStopsAtSixtyFourFrames) {
  const ProbeReport report = Parse(Run("deep").out);
  EXPECT_EQ(report.values.at("depth"), "64");
  ASSERT_FALSE(report.frames.empty());
  EXPECT_THAT(report.frames[0], HasSubstr("CrashNullWrite"));
  EXPECT_THAT(report.frames[1], HasSubstr("Recurse"));
}

// Which thread wins is open, so only the shared outcome is checked: one run of the filter and the
// status of SIGSEGV.
TEST_F(CrashProbe, TwoThreadsFaultingTogetherGiveOneReport) {
  const ChildResult result = Run("two-threads");
  EXPECT_EQ(result.exitCode, 128 + SIGSEGV);
  EXPECT_EQ(Parse(result.out).filterCalls, 1);
}

// The filter still runs once, but the process must then die of SIGSEGV itself, so the parent sees
// a signal and not exit code 139.
TEST_F(CrashProbe, FilterThatDeclinesLeavesTheDefaultActionOfTheSignal) {
  const ChildResult result = Run("null-write", {"continue-search"});
  EXPECT_EQ(Parse(result.out).filterCalls, 1);
  EXPECT_TRUE(result.signaled);
  EXPECT_EQ(result.signal, SIGSEGV);
}

// The status must be 136, from the SIGFPE that came first, and not that of the later fault. The
// finished-report count is not checked; the code line in the output shows that the filter had
// begun.
TEST_F(CrashProbe, FaultInsideTheFilterEndsTheProcessWithTheFirstCrashStatus) {
  const ChildResult result = Run("divide-by-zero", {"fault-in-filter"});
  ASSERT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitCode, 128 + SIGFPE);
  EXPECT_THAT(result.out, HasSubstr("code=C0000094"));
  EXPECT_THAT(result.err, HasSubstr("fault while reporting a crash"));
}

TEST_F(CrashProbe, DumpHoldsTheRecordTheRegistersTheStackAndTheMemoryMap) {
  const ChildResult result = Run("null-write");
  const ProbeReport report = Parse(result.out);
  std::string error;
  const auto dump = platform::crash::ReadDumpFile(DumpPath(), &error);
  ASSERT_TRUE(dump) << error;
  ASSERT_TRUE(dump->exception && dump->registers);
  EXPECT_EQ(dump->exception->code, EXCEPTION_ACCESS_VIOLATION);
  EXPECT_EQ(dump->exception->signo, SIGSEGV);
  EXPECT_EQ(dump->exception->numberParameters, 2u);
  // 1 is a write, matching the "null-write" probe.
  EXPECT_EQ(dump->exception->parameters[0], 1u);
  EXPECT_EQ(dump->exception->faultAddress, 0u);
  char rip[32];
  // Lower-case hex without a prefix, so that it compares equal to the text the probe printed.
  snprintf(rip, sizeof rip, "%llx", static_cast<unsigned long long>(dump->registers->rip));
  EXPECT_EQ(rip, report.values.at("rip"));
  EXPECT_TRUE(dump->registers->hasFpState);
  // The stack starts just below the stack pointer and holds real words of it.
  EXPECT_LE(dump->stackAddress, dump->registers->rsp);
  // The saved stack must reach more than 64 bytes above rsp, so it covers part of the live stack
  // and not just the area below it.
  EXPECT_GT(dump->stackAddress + dump->stack.size(), dump->registers->rsp + 64);
  EXPECT_THAT(dump->memoryMap, HasSubstr("crash-probe"));
  EXPECT_THAT(dump->memoryMap, HasSubstr("[stack]"));
}

TEST_F(CrashProbe, DumpIsReadableByItsOwnerOnlyWhateverTheUmask) {
  {
    // Leaves a file with wider permissions in place, so the test fails if a crash merely reuses
    // the file and its old mode.
    std::ofstream(DumpPath()) << "an older dump, readable by all";
    chmod(DumpPath().c_str(), 0644);
  }
  // The child inherits this mask. With 0 nothing is filtered out, so the mode seen below is the
  // one the dump writer chose.
  const mode_t umaskBefore = umask(0);
  const ChildResult result = Run("null-write");
  // Restored before the checks, since the mask belongs to the whole test process and would affect
  // later tests.
  umask(umaskBefore);
  EXPECT_EQ(Parse(result.out).values.at("dump"), "1");
  struct stat st {};
  ASSERT_EQ(stat(DumpPath().c_str(), &st), 0);
  // The mask drops the file type bits and keeps the permission and special bits.
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_TRUE(platform::crash::ReadDumpFile(DumpPath(), nullptr));
}

TEST_F(CrashProbe, DumpOfALaterCrashReplacesTheEarlierOne) {
  Run("null-write");
  const auto first = platform::crash::ReadDumpFile(DumpPath(), nullptr);
  Run("divide-by-zero");
  const auto second = platform::crash::ReadDumpFile(DumpPath(), nullptr);
  ASSERT_TRUE(first && second);
  // Different process ids show that the second read saw a new dump and not the first one again.
  EXPECT_NE(first->exception->pid, second->exception->pid);
  EXPECT_EQ(second->exception->code, EXCEPTION_INT_DIVIDE_BY_ZERO);
}

TEST_F(CrashProbe, DumpThatCannotBeCreatedIsReportedAndTheCrashStillEnds) {
  // A directory cannot be opened for writing, whoever runs the test, so the dump fails while the
  // rest of the report must go on.
  std::filesystem::create_directory(DumpPath());  // a folder where the file should go
  const ChildResult result = Run("null-write");
  EXPECT_EQ(result.exitCode, 128 + SIGSEGV);
  EXPECT_EQ(Parse(result.out).values.at("dump"), "0");
}

TEST_F(CrashProbe, DumpViewPrintsTheDump) {
  Run("null-write");
  // The viewer is a separate program, so this also checks that a dump can be read outside the
  // process that crashed.
  const ChildResult view =
      RunChild(test_child::BuildProgramFolder() + "/dump-view", {DumpPath()}, folder_.path());
  EXPECT_EQ(view.exitCode, 0) << view.err;
  EXPECT_THAT(view.out, HasSubstr("0xc0000005 (access violation)"));
  EXPECT_THAT(view.out, HasSubstr("signal      11 (SEGV)"));
  EXPECT_THAT(view.out, HasSubstr("rip=0x"));
  EXPECT_THAT(view.out, HasSubstr("Stack ("));
  EXPECT_THAT(view.out, HasSubstr("Memory map"));

  // Input that is not a dump must give a message on stderr and exit code 1.
  std::ofstream(folder_.path() + "/junk.dmp") << "not a dump";
  const ChildResult junk = RunChild(test_child::BuildProgramFolder() + "/dump-view",
                                    {folder_.path() + "/junk.dmp"}, folder_.path());
  EXPECT_EQ(junk.exitCode, 1);
  EXPECT_THAT(junk.err, HasSubstr("not a dump file"));
}

}  // namespace
