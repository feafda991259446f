#include "platform/crash/dump_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/crash/dump_format.h"

namespace platform::crash {

namespace {

// Sequential writer that patches each section's size once its bytes are out.
class SectionWriter {
 public:
  explicit SectionWriter(int fd) : fd_(fd) {}

  bool Write(const void* data, uint64_t size) {
    const uint64_t written = WriteSome(data, size);
    return written == size;
  }

  // Writes what can be read of [data, data + size); a short count where the memory ends.
  uint64_t WriteSome(const void* data, uint64_t size) {
    const char* p = static_cast<const char*>(data);
    uint64_t done = 0;
    while (done < size) {
      const ssize_t n = write(fd_, p + done, size - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;  // EFAULT where the memory ends, or the disk is full
      done += static_cast<uint64_t>(n);
    }
    offset_ += done;
    return done;
  }

  bool Begin(uint32_t type) {
    sectionStart_ = offset_;
    dump::SectionHeader header{type, 0, 0};
    return Write(&header, sizeof header);
  }

  bool End() {
    const uint64_t size = offset_ - sectionStart_ - sizeof(dump::SectionHeader);
    const off_t at = static_cast<off_t>(sectionStart_ + offsetof(dump::SectionHeader, size));
    return pwrite(fd_, &size, sizeof size, at) == static_cast<ssize_t>(sizeof size);
  }

 private:
  int fd_;
  uint64_t offset_ = 0;
  uint64_t sectionStart_ = 0;
};

void FillException(const CrashCapture& c, dump::ExceptionSection* s) {
  memset(s, 0, sizeof *s);
  s->code = c.record.ExceptionCode;
  s->flags = c.record.ExceptionFlags;
  s->address = reinterpret_cast<uint64_t>(c.record.ExceptionAddress);
  s->numberParameters = c.record.NumberParameters;
  s->uncaughtException = c.uncaughtException ? 1 : 0;
  for (uint32_t i = 0; i < dump::kMaxParameters && i < c.record.NumberParameters; ++i)
    s->parameters[i] = c.record.ExceptionInformation[i];
  s->signo = c.facts.signo;
  s->siCode = c.facts.siCode;
  s->siErrno = c.siErrno;
  s->pid = c.pid;
  s->tid = c.tid;
  s->time = c.time;
  s->faultAddress = c.facts.faultAddress;
}

void FillRegisters(const CrashCapture& c, dump::RegistersSection* s) {
  memset(s, 0, sizeof *s);
  const CONTEXT& x = c.context;
  s->rax = x.Rax, s->rbx = x.Rbx, s->rcx = x.Rcx, s->rdx = x.Rdx;
  s->rsi = x.Rsi, s->rdi = x.Rdi, s->rbp = x.Rbp, s->rsp = x.Rsp;
  s->r8 = x.R8, s->r9 = x.R9, s->r10 = x.R10, s->r11 = x.R11;
  s->r12 = x.R12, s->r13 = x.R13, s->r14 = x.R14, s->r15 = x.R15;
  s->rip = x.Rip, s->eflags = x.EFlags;
  s->cs = x.SegCs, s->fs = x.SegFs, s->gs = x.SegGs;
  s->err = c.err, s->trapno = c.trapno, s->oldmask = c.oldmask, s->cr2 = c.cr2;
  s->mxcsr = x.MxCsr;
  s->hasFpState = c.hasFpState ? 1 : 0;
  memcpy(s->fpState, c.fpState, sizeof s->fpState);
}

bool CopyMemoryMap(SectionWriter& out) {
  const int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buf[4096];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.Write(buf, static_cast<uint64_t>(n));
  }
  close(fd);
  return true;
}

}  // namespace

bool WriteDumpFile(const char* nativePath, const CrashCapture& capture) {
  if (!nativePath || !*nativePath) return false;
  // A dump of an earlier crash goes first. The new file is made here and read by its owner only:
  // it holds the faulting stack, which may hold anything the program had in hand. A file or link
  // planted at the path in between makes the open fail rather than be written through.
  unlink(nativePath);
  const int fd = open(nativePath, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  SectionWriter out(fd);

  dump::FileHeader header{};
  memcpy(header.magic, dump::kMagic, sizeof header.magic);
  header.version = dump::kVersion;
  out.Write(&header, sizeof header);

  dump::ExceptionSection exception;
  FillException(capture, &exception);
  out.Begin(dump::kException);
  out.Write(&exception, sizeof exception);
  out.End();

  dump::RegistersSection registers;
  FillRegisters(capture, &registers);
  out.Begin(dump::kRegisters);
  out.Write(&registers, sizeof registers);
  out.End();

  out.Begin(dump::kStack);
  out.Write(&capture.stackStart, sizeof capture.stackStart);
  if (capture.stackEnd > capture.stackStart)
    out.WriteSome(reinterpret_cast<const void*>(capture.stackStart), capture.stackEnd - capture.stackStart);
  out.End();

  out.Begin(dump::kMemoryMap);
  CopyMemoryMap(out);
  out.End();

  close(fd);
  return true;
}

}  // namespace platform::crash
