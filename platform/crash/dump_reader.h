// Reading a dump file back and printing it (the dump-view tool, tests).
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/crash/dump_format.h"

namespace platform::crash {

struct DumpContents {
  std::optional<dump::ExceptionSection> exception;
  std::optional<dump::RegistersSection> registers;
  uint64_t stackAddress = 0;
  std::vector<uint8_t> stack;
  std::string memoryMap;
};

// The dump at `nativePath`; nothing, with the reason in `error`, when it is no dump of ours or cut short.
std::optional<DumpContents> ReadDumpFile(const std::string& nativePath, std::string* error);

// The name of an exception code ("access violation"), or "" for one we do not know.
const char* ExceptionCodeName(uint32_t code);

void PrintDump(const DumpContents& dump, std::ostream& out);

}  // namespace platform::crash
