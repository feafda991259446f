#include "platform/vqsystem/vqSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>

#include "platform/win/files.h"
#include "platform/win/module.h"
#include "platform/win/wstr.h"

namespace {

std::string LocalTimeText(time_t when, const char* format) {
  tm local{};
  char buf[64] = {0};
  if (!localtime_r(&when, &local) || strftime(buf, sizeof buf, format, &local) == 0) return {};
  return buf;
}

// Taken when the library is loaded, which is when the program starts.
const std::string g_startTime = LocalTimeText(time(nullptr), "[%m/%d/%y %H:%M:%S]");

class FileLog final : public CFileLog {
 public:
  const char* GetLogFileName() const override {
    std::lock_guard<std::mutex> lock(mu_);
    return path_.c_str();
  }

  void Write(const char* text) {
    std::lock_guard<std::mutex> lock(mu_);
    if (!file_ && !Open()) return;
    const std::string prefix = LocalTimeText(time(nullptr), "[%y_%m_%d] %H:%M:%S ");
    fputs(prefix.c_str(), file_);
    fputs(text, file_);
    const size_t length = strlen(text);
    if (length == 0 || text[length - 1] != '\n') fputc('\n', file_);
    fflush(file_);
  }

  void Flush() {
    std::lock_guard<std::mutex> lock(mu_);
    if (file_) fflush(file_);
  }

 private:
  bool Open() {
    if (path_.empty()) {
      const std::string program = platform::ProgramPath();
      const std::string name = program.substr(program.rfind('/') + 1);
      const std::string folder = platform::WideToAnsi(platform::Utf8ToUtf16(platform::ProgramDir())) + "log";
      CreateDirectoryA(folder.c_str(), nullptr);
      path_ = folder + "\\" + platform::WideToAnsi(platform::Utf8ToUtf16(name)) + "_" +
              LocalTimeText(time(nullptr), "[%y_%m_%d]%H-%M-%S") + ".log";
    }
    file_ = _fsopen(path_.c_str(), "a", _SH_DENYNO);
    return file_ != nullptr;
  }

  mutable std::mutex mu_;
  std::string path_;
  FILE* file_ = nullptr;  // open for the life of the process
};

FileLog& TheLog() {
  static FileLog log;
  return log;
}

}  // namespace

void Release_WriteLogF(const char* format, ...) {
  char buf[1024] = {0};
  va_list args;
  va_start(args, format);
  vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  TheLog().Write(buf);
}

void CFileHelper::GetModuleDir(WCHAR* buffer, int size) {
  if (!buffer || size <= 0) return;
  const std::u16string dir = platform::Utf8ToUtf16(platform::ProgramDir());
  const size_t count = std::min(dir.size(), static_cast<size_t>(size - 1));
  std::copy_n(dir.data(), count, buffer);
  buffer[count] = 0;
}

const char* GetExeStartTime() {
  return g_startTime.c_str();
}

void DumpCachLog() {
  TheLog().Flush();
}

CFileLog* Engine_GetFileLog() {
  return &TheLog();
}

File::~File() {
  Close();
}

bool File::Open(const char* ansiPath, int mode) {
  Close();
  const std::string path = platform::NativePathAnsi(ansiPath ? ansiPath : "");
  const int flags = mode == modeWrite ? O_WRONLY | O_CREAT | O_TRUNC : O_RDONLY;
  fd_ = open(path.c_str(), flags | O_CLOEXEC, 0644);
  error_ = fd_ < 0 ? errno : 0;
  return fd_ >= 0;
}

void File::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

int64_t File::GetLength() const {
  struct stat st {};
  return fd_ >= 0 && fstat(fd_, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

int File::Read(void* buffer, int size) {
  int done = 0;
  while (fd_ >= 0 && done < size) {
    const ssize_t n = read(fd_, static_cast<char*>(buffer) + done, static_cast<size_t>(size - done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error_ = errno;
      return -1;
    }
    if (n == 0) break;
    done += static_cast<int>(n);
  }
  return fd_ >= 0 ? done : -1;
}

int File::Write(const void* data, int size) {
  int done = 0;
  while (fd_ >= 0 && done < size) {
    const ssize_t n = write(fd_, static_cast<const char*>(data) + done, static_cast<size_t>(size - done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error_ = errno;
      return -1;
    }
    done += static_cast<int>(n);
  }
  return fd_ >= 0 ? done : -1;
}
