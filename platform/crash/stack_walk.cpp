/*
 * Unwinds a stopped thread of this same process with libdwfl and names the code its frames run in.
 * Instead of attaching with ptrace, it supplies callbacks that serve registers from a saved
 * CONTEXT and memory through a checked read. Initialize must succeed first, since Walk,
 * FindFunction and FindLine return empty or false without a session. Walk yields the frames, and
 * each frame goes to the two lookups together with its index, which decides how its pc is read.
 */
#include "platform/crash/stack_walk.h"

#include <cxxabi.h>
#include <elfutils/libdwfl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace platform::crash {

namespace {

constexpr unsigned kDwarfRsp = 7;
constexpr unsigned kDwarfRegisterCount = 17;  // rax..r15 and the return address column (rip)

// Reads this process's memory without faulting on an address that is not mapped.
bool ReadWord(uint64_t address, uint64_t* value) {
  // The kernel does the copy, so a bad address comes back as an error instead of a second fault
  // inside the crash report.
  iovec local{value, sizeof *value};
  iovec remote{reinterpret_cast<void*>(address), sizeof *value};
  return process_vm_readv(getpid(), &local, 1, &remote, 1, 0) == static_cast<ssize_t>(sizeof *value);
}

// libdwfl takes the address of this pointer; while it is null, the library's default search path
// for debugging files applies.
char* g_debuginfoPath = nullptr;

// The null entry is the section address callback, which libdwfl needs only for relocatable object
// files.
const Dwfl_Callbacks kProcessCallbacks = {
    dwfl_linux_proc_find_elf,
    dwfl_standard_find_debuginfo,
    nullptr,
    &g_debuginfoPath,
};

// The registers the walk starts from; a stand-in thread id names the stopped thread.
struct WalkStart {
  Dwarf_Word registers[kDwarfRegisterCount];
  pid_t tid;
};

// libdwfl calls this until it returns 0. The thread argument is null on the first call and set
// afterwards, so exactly one thread is listed.
pid_t NextThread(Dwfl*, void* arg, void** threadArg) {
  if (*threadArg) return 0;
  *threadArg = arg;
  return static_cast<WalkStart*>(arg)->tid;
}

// Accepts only the id that Walk put in WalkStart; any other thread is reported as not found.
bool GetThread(Dwfl*, pid_t tid, void* arg, void** threadArg) {
  *threadArg = arg;
  return tid == static_cast<WalkStart*>(arg)->tid;
}

// `arg` of the walk is not needed here, as the memory read is this process's own. A false return
// tells the unwinder that the word is unavailable.
bool MemoryRead(Dwfl*, Dwarf_Addr address, Dwarf_Word* result, void*) {
  uint64_t value = 0;
  if (!ReadWord(address, &value)) return false;
  *result = value;
  return true;
}

bool SetInitialRegisters(Dwfl_Thread* thread, void* threadArg) {
  const auto* start = static_cast<WalkStart*>(threadArg);
  if (!dwfl_thread_state_registers(thread, 0, kDwarfRegisterCount, start->registers)) return false;
  // Slot 16 holds the pc to start from: the faulting rip, or the return address that Walk put
  // there after a bad call.
  dwfl_thread_state_register_pc(thread, start->registers[16]);
  return true;
}

const Dwfl_Thread_Callbacks kThreadCallbacks = {
    NextThread, GetThread, MemoryRead, SetInitialRegisters, nullptr, nullptr,
};

// The order differs from CONTEXT (rdx is 1 and rcx is 2, for example), so the registers cannot be
// copied as a block.
void FillRegisters(const CONTEXT& c, Dwarf_Word* r) {
  // DWARF numbering of x86-64.
  r[0] = c.Rax, r[1] = c.Rdx, r[2] = c.Rcx, r[3] = c.Rbx, r[4] = c.Rsi, r[5] = c.Rdi, r[6] = c.Rbp,
  r[7] = c.Rsp;
  r[8] = c.R8, r[9] = c.R9, r[10] = c.R10, r[11] = c.R11, r[12] = c.R12, r[13] = c.R13, r[14] = c.R14,
  r[15] = c.R15, r[16] = c.Rip;
}

struct FrameCollector {
  std::vector<StackFrame>* frames;
  size_t max;
};

int OnFrame(Dwfl_Frame* state, void* arg) {
  auto* collector = static_cast<FrameCollector*>(arg);
  Dwarf_Addr pc = 0;
  bool activation = false;
  if (!dwfl_frame_pc(state, &pc, &activation)) return DWARF_CB_ABORT;
  StackFrame frame;
  frame.pc = pc;
  Dwarf_Word sp = 0;
  // When the unwinder has no stack pointer for the frame, sp stays 0 and Walk reads no parameters
  // from it.
  if (dwfl_frame_reg(state, kDwarfRsp, &sp) == 0) frame.sp = sp;
  collector->frames->push_back(frame);
  // Checked after the push, so the frame that reaches the limit is kept. Aborting ends the walk
  // but not the result.
  return collector->frames->size() >= collector->max ? DWARF_CB_ABORT : DWARF_CB_OK;
}

std::string Demangle(const char* name) {
  int status = 0;
  // The demangled text is allocated with malloc, hence `free`. A name that is not a mangled C++
  // one fails here and is returned as it is.
  std::unique_ptr<char, decltype(&free)> plain(abi::__cxa_demangle(name, nullptr, nullptr, &status), &free);
  return status == 0 && plain ? std::string(plain.get()) : std::string(name);
}

// A pc of 0 is left alone, since subtracting 1 would wrap to the highest address. In frame 2, a pc
// of 0x1005 is looked up as 0x1004.
uint64_t LookupAddress(const StackFrame& frame, size_t frameIndex) {
  // Above the first frame the pc is a return address: the call lies just before it, and the
  // instruction after a call may already belong to the next line or function.
  return frameIndex == 0 || frame.pc == 0 ? frame.pc : frame.pc - 1;
}

}  // namespace

struct SymbolEngine::Session {
  Dwfl* dwfl = nullptr;
  ~Session() {
    if (dwfl) dwfl_end(dwfl);
  }
};

// Both are defined here because unique_ptr needs the complete Session type to destroy it.
SymbolEngine::SymbolEngine() = default;
SymbolEngine::~SymbolEngine() = default;

bool SymbolEngine::Initialize() {
  auto session = std::make_unique<Session>();
  session->dwfl = dwfl_begin(&kProcessCallbacks);
  if (!session->dwfl) return false;
  if (dwfl_linux_proc_report(session->dwfl, getpid()) != 0) return false;
  if (dwfl_report_end(session->dwfl, nullptr, nullptr) != 0) return false;
  // Stored only after every step has succeeded; on an earlier return the local session closes its
  // own handle.
  session_ = std::move(session);
  return true;
}

std::vector<StackFrame> SymbolEngine::Walk(const CONTEXT& context, size_t maxFrames) {
  std::vector<StackFrame> frames;
  if (!session_ || maxFrames == 0) return frames;
  WalkStart start{};
  // Only a label for libdwfl: the registers come from `context`, so the walk follows that thread
  // even when its real id is another.
  start.tid = getpid();
  FillRegisters(context, start.registers);

  // A call through a bad pointer stops at an address no module holds: report that address, then
  // go on from the return address the call pushed.
  if (!dwfl_addrmodule(session_->dwfl, context.Rip)) {
    StackFrame bad;
    bad.pc = context.Rip;
    bad.sp = context.Rsp;
    frames.push_back(bad);
    uint64_t returnAddress = 0;
    // The bad frame already counts towards the limit, so with maxFrames 1 the walk ends here. The
    // word at rsp is trusted as a return address only if it lies in a known module.
    if (frames.size() >= maxFrames || !ReadWord(context.Rsp, &returnAddress) ||
        !dwfl_addrmodule(session_->dwfl, returnAddress))
      return frames;
    start.registers[16] = returnAddress;
    // Undoes the push of the call, as a return would: with rsp at 0x1000, the caller continues
    // with 0x1008.
    start.registers[kDwarfRsp] = context.Rsp + 8;
  }

  // A session walks one thread once; a fresh one per walk keeps this simple and repeatable.
  Dwfl* dwfl = dwfl_begin(&kProcessCallbacks);
  if (!dwfl) return frames;
  // The order is fixed: modules are reported, the report is closed, and only then can the thread
  // state be attached.
  if (dwfl_linux_proc_report(dwfl, getpid()) == 0 && dwfl_report_end(dwfl, nullptr, nullptr) == 0 &&
      dwfl_attach_state(dwfl, nullptr, getpid(), &kThreadCallbacks, &start)) {
    // Appends to the same vector, so a bad first frame is included in the limit.
    FrameCollector collector{&frames, maxFrames};
    dwfl_getthread_frames(dwfl, start.tid, &OnFrame, &collector);
  }
  dwfl_end(dwfl);

  // Runs after the walk because a frame's return address and parameters come from the frame that
  // follows it; the last frame keeps zeros.
  for (size_t i = 0; i < frames.size(); ++i) {
    if (i + 1 >= frames.size()) break;
    const StackFrame& caller = frames[i + 1];
    frames[i].returnAddress = caller.pc;
    // Once the return address is popped, the caller's sp points just above it. With sp at 0x1008
    // the words are read from 0x1008, 0x1010, 0x1018 and 0x1020; an unreadable one keeps its 0.
    if (caller.sp)
      for (int k = 0; k < 4; ++k) ReadWord(caller.sp + 8 * static_cast<uint64_t>(k), &frames[i].params[k]);
  }
  return frames;
}

// `name` is written only on success. The lookup uses symbol tables, so it can succeed where
// FindLine finds no line information.
bool SymbolEngine::FindFunction(const StackFrame& frame, size_t frameIndex, std::string* name) {
  if (!session_) return false;
  const uint64_t address = LookupAddress(frame, frameIndex);
  Dwfl_Module* module = dwfl_addrmodule(session_->dwfl, address);
  if (!module) return false;
  GElf_Off offset = 0;
  GElf_Sym symbol;
  const char* raw = dwfl_module_addrinfo(module, address, &offset, &symbol, nullptr, nullptr, nullptr);
  if (!raw) return false;
  *name = Demangle(raw);
  return true;
}

bool SymbolEngine::FindLine(const StackFrame& frame, size_t frameIndex, SourceLine* line) {
  if (!session_) return false;
  const uint64_t address = LookupAddress(frame, frameIndex);
  Dwfl_Module* module = dwfl_addrmodule(session_->dwfl, address);
  if (!module) return false;
  Dwfl_Line* found = dwfl_module_getsrc(module, address);
  if (!found) return false;
  int lineNumber = 0;
  const char* file = dwfl_lineinfo(found, nullptr, &lineNumber, nullptr, nullptr, nullptr);
  if (!file || lineNumber <= 0) return false;
  line->file = file;
  line->line = lineNumber;
  return true;
}

}  // namespace platform::crash
