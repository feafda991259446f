// The dump file: a header, then sections, each a header and its bytes. Little-endian, fixed layout.
//
//   FileHeader
//   SectionHeader{kException}   ExceptionSection
//   SectionHeader{kRegisters}   RegistersSection
//   SectionHeader{kStack}       u64 address of the first byte, then the raw stack bytes upwards
//   SectionHeader{kMemoryMap}   the text of /proc/self/maps at the crash
#pragma once

#include <cstdint>

namespace platform::crash::dump {

inline constexpr char kMagic[8] = {'O', 'R', 'V', 'D', 'U', 'M', 'P', '\0'};
inline constexpr uint32_t kVersion = 1;
inline constexpr uint32_t kMaxParameters = 15;

struct FileHeader {
  char magic[8];
  uint32_t version;
  uint32_t reserved;
};

enum SectionType : uint32_t {
  kException = 1,
  kRegisters = 2,
  kStack = 3,
  kMemoryMap = 4,
};

struct SectionHeader {
  uint32_t type;
  uint32_t reserved;
  uint64_t size;  // bytes after this header
};

struct ExceptionSection {
  uint32_t code;
  uint32_t flags;
  uint64_t address;
  uint32_t numberParameters;
  uint32_t uncaughtException;  // 1: a C++ exception nobody caught, no signal
  uint64_t parameters[kMaxParameters];
  int32_t signo;
  int32_t siCode;
  int32_t siErrno;
  int32_t pid;
  int32_t tid;
  int32_t reserved;
  int64_t time;
  uint64_t faultAddress;
};

struct RegistersSection {
  uint64_t rax, rbx, rcx, rdx, rsi, rdi, rbp, rsp;
  uint64_t r8, r9, r10, r11, r12, r13, r14, r15;
  uint64_t rip, eflags;
  uint64_t cs, fs, gs;
  uint64_t err, trapno, oldmask, cr2;
  uint32_t mxcsr;
  uint32_t hasFpState;
  uint8_t fpState[512];
};

static_assert(sizeof(FileHeader) == 16);
static_assert(sizeof(SectionHeader) == 16);
static_assert(sizeof(ExceptionSection) == 184);
static_assert(sizeof(RegistersSection) == 25 * 8 + 8 + 512);

}  // namespace platform::crash::dump
