// The stack walk and the symbols of the crash report, read from this process's own modules and
// their debugging information (elfutils' libdw).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/crash/exception.h"

namespace platform::crash {

struct StackFrame {
  uint64_t pc = 0;             // where the frame is executing; a return address above the first frame
  uint64_t returnAddress = 0;  // the caller's pc, 0 for the last frame found
  uint64_t params[4] = {};     // the four words just above the return address (the caller's stack)
  uint64_t sp = 0;
};

struct SourceLine {
  std::string file;
  int line = 0;
};

class SymbolEngine {
 public:
  SymbolEngine();
  ~SymbolEngine();
  SymbolEngine(const SymbolEngine&) = delete;
  SymbolEngine& operator=(const SymbolEngine&) = delete;

  // Reads the module list of this process; false when it cannot be read.
  bool Initialize();

  // Walks the stack of a thread that stopped at `context` (and stays stopped meanwhile), at most
  // `maxFrames` frames, stopping at the first frame that cannot be unwound.
  std::vector<StackFrame> Walk(const CONTEXT& context, size_t maxFrames);

  // The function holding the frame's pc (demangled), and its source line. `frameIndex` 0 is the
  // faulting instruction itself; above it the pc is a return address, looked up at its call.
  bool FindFunction(const StackFrame& frame, size_t frameIndex, std::string* name);
  bool FindLine(const StackFrame& frame, size_t frameIndex, SourceLine* line);

 private:
  struct Session;
  std::unique_ptr<Session> session_;
};

}  // namespace platform::crash
