// What the crash layer does without a crash: how a signal reads as an exception record, the
// version in a module's file name, a damaged dump file.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>

#include "platform/crash/dump_reader.h"
#include "platform/crash/fault_codes.h"
#include "platform/crash/modules.h"
#include "platform/crash/tests/child_runner.h"

namespace {

using platform::crash::FaultFacts;

// One signal stands for several Windows codes, so the rows vary the cause under the same signal:
// SIGFPE alone leads to eight different codes.
TEST(FaultCodes, SignalAndCauseGiveTheWindowsCode) {
  struct Row {
    int signo;
    int siCode;
    uint32_t code;
  } rows[] = {
      {SIGFPE, FPE_INTDIV, EXCEPTION_INT_DIVIDE_BY_ZERO},
      {SIGFPE, FPE_INTOVF, EXCEPTION_INT_OVERFLOW},
      {SIGFPE, FPE_FLTDIV, EXCEPTION_FLT_DIVIDE_BY_ZERO},
      {SIGFPE, FPE_FLTOVF, EXCEPTION_FLT_OVERFLOW},
      {SIGFPE, FPE_FLTUND, EXCEPTION_FLT_UNDERFLOW},
      {SIGFPE, FPE_FLTRES, EXCEPTION_FLT_INEXACT_RESULT},
      {SIGFPE, FPE_FLTINV, EXCEPTION_FLT_INVALID_OPERATION},
      {SIGFPE, FPE_FLTSUB, EXCEPTION_ARRAY_BOUNDS_EXCEEDED},
      {SIGILL, ILL_ILLOPC, EXCEPTION_ILLEGAL_INSTRUCTION},
      {SIGILL, ILL_PRVOPC, EXCEPTION_PRIV_INSTRUCTION},
      {SIGBUS, BUS_ADRALN, EXCEPTION_DATATYPE_MISALIGNMENT},
      {SIGBUS, BUS_ADRERR, EXCEPTION_IN_PAGE_ERROR},
      {SIGSEGV, SEGV_MAPERR, EXCEPTION_ACCESS_VIOLATION},
      {SIGABRT, SI_TKILL, STATUS_FATAL_APP_EXIT},
  };
  for (const Row& row : rows) {
    FaultFacts facts;
    facts.signo = row.signo;
    facts.siCode = row.siCode;
    EXCEPTION_RECORD record;
    // 0x401000 plays the instruction address and must come back as ExceptionAddress whatever the
    // signal.
    platform::crash::FillExceptionRecord(facts, 0x401000, &record);
    EXPECT_EQ(record.ExceptionCode, row.code) << "signal " << row.signo << " code " << row.siCode;
    EXPECT_EQ(record.ExceptionAddress, reinterpret_cast<void*>(0x401000));
  }
}

TEST(FaultCodes, AccessViolationSaysWhatWasDoneWhereUnlessTheSignalWasSent) {
  FaultFacts facts;
  facts.signo = SIGSEGV;
  facts.siCode = SEGV_ACCERR;
  facts.faultAddress = 0xdead0;
  // In the x86 page-fault error code bit 1 means a write and bit 2 user mode, so 0x6 sets both.
  facts.pageFaultError = 0x6;  // a write from user mode
  EXCEPTION_RECORD record;
  platform::crash::FillExceptionRecord(facts, 1, &record);
  EXPECT_EQ(record.NumberParameters, 2u);
  EXPECT_EQ(record.ExceptionInformation[0], EXCEPTION_WRITE_FAULT);
  EXPECT_EQ(record.ExceptionInformation[1], 0xdead0u);

  // The fault address and error code from above are left in place on purpose, and the record is
  // reused: zeros below show that a sent signal both ignores those facts and overwrites the old
  // parameters.
  facts.siCode = SI_USER;  // kill -SEGV: no address was touched
  platform::crash::FillExceptionRecord(facts, 1, &record);
  EXPECT_EQ(record.ExceptionCode, EXCEPTION_ACCESS_VIOLATION);
  EXPECT_EQ(record.ExceptionInformation[0], 0u);
  EXPECT_EQ(record.ExceptionInformation[1], 0u);
}

// The rows fix the precedence: numbers after ".so." win over one after a dash, so libbar-2.so.1 is
// 1 and not 2. Without them a dotted number after the dash counts (0.188), but a bare one does not
// (UTF-16). Parts beyond the fourth are dropped.
TEST(ModuleVersion, ComesFromTheFileName) {
  struct Row {
    const char* name;
    uint16_t version[4];
  } rows[] = {
      {"libstdc++.so.6.0.30", {6, 0, 30, 0}},
      {"libc.so.6", {6, 0, 0, 0}},
      {"libdw-0.188.so", {0, 188, 0, 0}},
      {"libfoo.so.1.2.3.4.5", {1, 2, 3, 4}},
      {"Orvanta", {0, 0, 0, 0}},
      {"libx-y.so", {0, 0, 0, 0}},
      {"libbar-2.so.1", {1, 0, 0, 0}},
      {"linux-vdso.so.1", {1, 0, 0, 0}},
      {"UTF-16.so", {0, 0, 0, 0}},
  };
  for (const Row& row : rows) {
    // Left uninitialized, so the function has to write all four parts, zeros included.
    uint16_t version[4];
    platform::crash::VersionFromFileName(row.name, version);
    // Copied into vectors because comparing the arrays themselves would compare their addresses.
    EXPECT_EQ(std::vector<uint16_t>(version, version + 4),
              std::vector<uint16_t>(row.version, row.version + 4))
        << row.name;
  }
}

TEST(ModuleList, HoldsTheProgramFirstAndTheCLibraryWithItsVersion) {
  const auto modules = platform::crash::ListLoadedModules();
  ASSERT_FALSE(modules.empty());
  // This is the test program's own file name, so renaming the binary means changing it here.
  EXPECT_EQ(modules[0].name, "crash_handler_test");
  bool libc = false;
  for (const auto& m : modules) {
    EXPECT_LT(m.base, m.end) << m.name;
    // No early exit, so the address range of every module is checked; the flag stays false if the
    // library is absent or its major version is not 6.
    if (m.name == "libc.so.6") libc = m.version[0] == 6;
  }
  EXPECT_TRUE(libc);
}

TEST(DumpFile, CutShortOrForeignIsRefused) {
  test_child::TempDir folder{"crash-test"};
  const std::string path = folder.path() + "/cut.dmp";
  platform::crash::dump::FileHeader header{};
  // Magic and version are valid, so the refusal has to come from the missing section data and not
  // from the header.
  memcpy(header.magic, platform::crash::dump::kMagic, sizeof header.magic);
  header.version = platform::crash::dump::kVersion;
  platform::crash::dump::SectionHeader section{platform::crash::dump::kStack, 0, 1000};
  {
    // The inner scope closes the stream, which puts all bytes in the file before it is read back.
    // The section header announces 1000 and only 16 bytes of text follow.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&header), sizeof header);
    out.write(reinterpret_cast<const char*>(&section), sizeof section);
    out << "only a few bytes";
  }
  std::string error;
  EXPECT_FALSE(platform::crash::ReadDumpFile(path, &error));
  EXPECT_EQ(error, "cut short");
  EXPECT_FALSE(platform::crash::ReadDumpFile(folder.path() + "/missing.dmp", &error));
}

}  // namespace
