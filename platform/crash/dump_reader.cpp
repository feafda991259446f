/*
 * Loads a dump file whole, checks its header and walks its sections, copying each known one into a
 * DumpContents that is then printed as text. The walk relies on the sizes stored in the file, so
 * each is checked against the bytes left before it is used. Sections may come in any order or be
 * absent, and a repeated one replaces the earlier.
 */
#include "platform/crash/dump_reader.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>

#include "platform/crash/exception.h"

namespace platform::crash {

namespace {

// The width counts digits after "0x" and is a minimum: 0x1f with width 8 gives 0x0000001f.
std::string Hex(uint64_t value, int width = 16) {
  char buf[32];
  snprintf(buf, sizeof buf, "0x%0*" PRIx64, width, value);
  return buf;
}

// The caller must already have checked that `size` bytes exist at `at`. A section longer than T is
// accepted and its tail ignored. Copying avoids reading T in place at an offset that may not be
// aligned for it.
template <typename T>
bool ReadStruct(const std::string& bytes, size_t at, uint64_t size, T* out) {
  if (size < sizeof(T)) return false;
  memcpy(out, bytes.data() + at, sizeof(T));
  return true;
}

void PrintException(const dump::ExceptionSection& e, std::ostream& out) {
  out << "Exception\n";
  out << "  code        " << Hex(e.code, 8);
  if (*ExceptionCodeName(e.code)) out << " (" << ExceptionCodeName(e.code) << ")";
  out << "\n  flags       " << Hex(e.flags, 8) << "\n";
  out << "  address     " << Hex(e.address) << "\n";
  out << "  parameters ";
  // The count comes from the file, so the array's own length bounds the loop too.
  for (uint32_t i = 0; i < e.numberParameters && i < dump::kMaxParameters; ++i)
    out << " " << Hex(e.parameters[i]);
  out << "\n";
  if (e.uncaughtException)
    out << "  cause       uncaught C++ exception\n";
  else
    out << "  signal      " << e.signo << " (" << (sigabbrev_np(e.signo) ? sigabbrev_np(e.signo) : "?")
        << "), code " << e.siCode << ", errno " << e.siErrno << ", fault address " << Hex(e.faultAddress)
        << "\n";
  out << "  process     " << e.pid << ", thread " << e.tid << "\n";
  char when[64] = "?";
  const time_t t = static_cast<time_t>(e.time);
  tm local{};
  // Shown in the time zone of the machine printing the dump; "?" stays if the conversion fails.
  if (localtime_r(&t, &local)) strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local);
  out << "  time        " << when << "\n";
}

void PrintRegisters(const dump::RegistersSection& r, std::ostream& out) {
  const struct {
    const char* name;
    uint64_t value;
  } rows[] = {{"rax", r.rax},    {"rbx", r.rbx}, {"rcx", r.rcx},       {"rdx", r.rdx},         {"rsi", r.rsi},
              {"rdi", r.rdi},    {"rbp", r.rbp}, {"rsp", r.rsp},       {"r8", r.r8},           {"r9", r.r9},
              {"r10", r.r10},    {"r11", r.r11}, {"r12", r.r12},       {"r13", r.r13},         {"r14", r.r14},
              {"r15", r.r15},    {"rip", r.rip}, {"eflags", r.eflags}, {"cs", r.cs},           {"fs", r.fs},
              {"gs", r.gs},      {"err", r.err}, {"trapno", r.trapno}, {"oldmask", r.oldmask}, {"cr2", r.cr2},
              {"mxcsr", r.mxcsr}};
  out << "Registers\n";
  int column = 0;
  // Four cells to a line: the 26 registers fill six lines, and the two left over need the closing
  // newline after the loop.
  for (const auto& row : rows) {
    char cell[40];
    snprintf(cell, sizeof cell, " %7s=%s", row.name, Hex(row.value).c_str());
    out << (column == 0 ? " " : "") << cell;
    if (++column == 4) {
      out << "\n";
      column = 0;
    }
  }
  if (column) out << "\n";
  out << "  floating-point state " << (r.hasFpState ? "saved" : "absent") << "\n";
}

// Sixteen bytes to a line, so 40 bytes print as 16, 16 and 8. A full line takes 21 characters of
// address and 48 of bytes, which keeps `n` below the buffer size and the subtraction from
// wrapping.
void PrintStack(uint64_t address, const std::vector<uint8_t>& stack, std::ostream& out) {
  out << "Stack (" << stack.size() << " bytes from " << Hex(address) << ")\n";
  for (size_t at = 0; at < stack.size(); at += 16) {
    char line[128];
    int n = snprintf(line, sizeof line, "  %s:", Hex(address + at).c_str());
    for (size_t i = at; i < at + 16 && i < stack.size(); ++i)
      n += snprintf(line + n, sizeof line - static_cast<size_t>(n), " %02x", stack[i]);
    out << line << "\n";
  }
}

}  // namespace

// An unknown code gives "" and not null, because PrintException dereferences the result to decide
// whether to print a name.
const char* ExceptionCodeName(uint32_t code) {
  switch (code) {
    case EXCEPTION_ACCESS_VIOLATION: return "access violation";
    case EXCEPTION_IN_PAGE_ERROR: return "in-page error";
    case EXCEPTION_DATATYPE_MISALIGNMENT: return "data misalignment";
    case EXCEPTION_ILLEGAL_INSTRUCTION: return "illegal instruction";
    case EXCEPTION_PRIV_INSTRUCTION: return "privileged instruction";
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED: return "array bounds exceeded";
    case EXCEPTION_FLT_DIVIDE_BY_ZERO: return "floating-point division by zero";
    case EXCEPTION_FLT_INEXACT_RESULT: return "floating-point inexact result";
    case EXCEPTION_FLT_INVALID_OPERATION: return "floating-point invalid operation";
    case EXCEPTION_FLT_OVERFLOW: return "floating-point overflow";
    case EXCEPTION_FLT_UNDERFLOW: return "floating-point underflow";
    case EXCEPTION_INT_DIVIDE_BY_ZERO: return "integer division by zero";
    case EXCEPTION_INT_OVERFLOW: return "integer overflow";
    case EXCEPTION_STACK_OVERFLOW: return "stack overflow";
    case STATUS_FATAL_APP_EXIT: return "abort";
    case EH_EXCEPTION_NUMBER: return "uncaught C++ exception";
    default: return "";
  }
}

// `error` may be null and is written only on failure. A file holding just a valid header succeeds
// with empty contents.
std::optional<DumpContents> ReadDumpFile(const std::string& nativePath, std::string* error) {
  auto fail = [&](const char* why) -> std::optional<DumpContents> {
    if (error) *error = why;
    return std::nullopt;
  };
  std::ifstream in(nativePath, std::ios::binary);
  if (!in) return fail("cannot open the file");
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  dump::FileHeader header{};
  if (bytes.size() < sizeof header) return fail("not a dump file");
  memcpy(&header, bytes.data(), sizeof header);
  if (memcmp(header.magic, dump::kMagic, sizeof header.magic) != 0) return fail("not a dump file");
  if (header.version != dump::kVersion) return fail("unknown dump version");

  DumpContents dumpContents;
  size_t at = sizeof header;
  while (at < bytes.size()) {
    dump::SectionHeader section{};
    if (bytes.size() - at < sizeof section) return fail("cut short");
    memcpy(&section, bytes.data() + at, sizeof section);
    at += sizeof section;
    // Comparing with the remainder avoids the sum `at + section.size`, which a huge size could
    // wrap. In a 100-byte file with the first section's data at 32, a size of 80 exceeds the 68
    // left and is refused.
    if (section.size > bytes.size() - at) return fail("cut short");
    switch (section.type) {
      case dump::kException: {
        dump::ExceptionSection e;
        if (!ReadStruct(bytes, at, section.size, &e)) return fail("bad exception section");
        dumpContents.exception = e;
        break;
      }
      case dump::kRegisters: {
        dump::RegistersSection r;
        if (!ReadStruct(bytes, at, section.size, &r)) return fail("bad register section");
        dumpContents.registers = r;
        break;
      }
      // The first eight bytes are the address and the rest is stack: a size of 72 yields 64 bytes,
      // a size of 8 an empty stack.
      case dump::kStack:
        if (section.size < sizeof(uint64_t)) return fail("bad stack section");
        memcpy(&dumpContents.stackAddress, bytes.data() + at, sizeof(uint64_t));
        dumpContents.stack.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at + sizeof(uint64_t)),
                                  bytes.begin() + static_cast<std::ptrdiff_t>(at + section.size));
        break;
      case dump::kMemoryMap: dumpContents.memoryMap.assign(bytes.data() + at, section.size); break;
      default: break;  // a section of a later version
    }
    // Advances by the stored size, not the struct's, which also skips unknown sections and longer
    // tails. The check above keeps `at` from passing the end.
    at += section.size;
  }
  return dumpContents;
}

// Missing exception or register sections are left out, while the stack and memory map headings are
// printed even when empty.
void PrintDump(const DumpContents& d, std::ostream& out) {
  if (d.exception) PrintException(*d.exception, out);
  if (d.registers) PrintRegisters(*d.registers, out);
  PrintStack(d.stackAddress, d.stack, out);
  out << "Memory map\n" << d.memoryMap;
  if (!d.memoryMap.empty() && d.memoryMap.back() != '\n') out << "\n";
}

}  // namespace platform::crash
