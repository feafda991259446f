#include "orvanta/app/core/LogFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/win/no_destructor.h"
#include "platform/win/win32.h"

namespace {

std::string NowText(const char* format) {
  time_t now = time(nullptr);
  tm local{};
  char buf[64] = {0};
  if (!localtime_r(&now, &local) || strftime(buf, sizeof buf, format, &local) == 0) return {};
  return buf;
}

}  // namespace

CLogFile::CLogFile(std::string folder, std::string programName)
    : m_strFolder(std::move(folder)), m_strProgramName(std::move(programName)) {}

CLogFile::~CLogFile() {
  Close();
}

void CLogFile::Close() {
  if (m_pFile) fclose(m_pFile);
  m_pFile = nullptr;
}

void CLogFile::BuildPath() {
  std::u16string folder, name;
  if (m_strFolder.empty() || m_strProgramName.empty()) {
    WCHAR module[MAX_PATH] = {0};
    GetModuleFileNameW(nullptr, module, MAX_PATH);
    std::u16string drive, dir;
    SplitPath(module, &drive, &dir, &name, nullptr);
    folder = drive + dir + u"log";
  }
  if (!m_strFolder.empty()) folder = platform::AnsiToWide(m_strFolder);
  if (!m_strProgramName.empty()) name = platform::AnsiToWide(m_strProgramName);
  // The log may name the user, the room and the host's records: readable by its owner only.
  if (!PathFileExistsW(folder.c_str())) mkdir(platform::NativePath(folder).c_str(), 0700);
  const std::string stamp = NowText("[%y_%m_%d]%H-%M-%S");
  char path[MAX_PATH + 1] = {0};
  snprintf(path, sizeof path, "%s\\%s_%s.log", platform::WideToAnsi(folder).c_str(),
           platform::WideToAnsi(name).c_str(), stamp.c_str());
  m_strFirstPath = path;
  m_strPath = path;
  const std::string start = platform::NativePath(folder + u"\\" + name + u"_");
  const size_t slash = start.rfind('/');
  m_strNativeFolder = slash == std::string::npos ? "." : start.substr(0, slash);
  m_strNativePrefix = slash == std::string::npos ? start : start.substr(slash + 1);
}

void CLogFile::PruneFolder(const std::string& keep) {
  struct Entry {
    std::string path;
    long long size;
    time_t modified;
  };
  std::vector<Entry> files;
  long long total = 0;
  if (DIR* dir = opendir(m_strNativeFolder.c_str())) {
    while (const dirent* e = readdir(dir)) {
      const std::string name = e->d_name;
      if (name.rfind(m_strNativePrefix, 0) != 0 || name.find(".log") == std::string::npos) continue;
      const std::string path = m_strNativeFolder + "/" + name;
      struct stat st {};
      if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
      files.push_back({path, static_cast<long long>(st.st_size), st.st_mtime});
      total += st.st_size;
    }
    closedir(dir);
  }
  std::sort(files.begin(), files.end(), [](const Entry& a, const Entry& b) {
    return a.modified != b.modified ? a.modified < b.modified : a.path < b.path;
  });
  for (const Entry& f : files) {
    if (total <= m_nFolderCeiling - m_nRotateSize) break;
    if (f.path == keep) continue;
    // A file another run still writes (another room, say) holds its lock: it stays, and its crash
    // report finds it. The lock is held while the file goes, so no run takes it up meanwhile.
    const int fd = open(f.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
    const bool removed = free && unlink(f.path.c_str()) == 0;
    close(fd);
    if (removed) total -= f.size;
  }
}

bool CLogFile::Open() {
  if (m_strPath.empty()) BuildPath();
  for (;;) {
    m_pFile = _fsopen(m_strPath.c_str(), "a+", _SH_DENYNO);
    if (!m_pFile) {
      perror("fopen failed");
      return false;
    }
    // The open file is locked while this run writes it: another run started in the same second
    // from the same folder goes on to a file of its own, and no run's pruning removes it.
    const int fd = fileno(m_pFile);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
    const bool ours = flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
    fseek(m_pFile, 0, SEEK_END);
    const long size = ftell(m_pFile);
    if (ours && (!m_bRotate || size < m_nRotateSize)) {
      PruneFolder(platform::NativePathAnsi(m_strPath));
      return true;
    }
    // The next file: the first one's name and the counter, .log.1, .log.2, ...
    ++m_nCounter;
    m_strPath = m_strFirstPath + "." + std::to_string(m_nCounter);
    fclose(m_pFile);
    m_pFile = nullptr;
  }
}

int CLogFile::WriteLine(const char* text) {
  if (!m_pFile) {
    perror("fopen failed");
    return 0;
  }
  if (m_bRotate && ftell(m_pFile) > m_nRotateSize - 1) {
    Close();
    if (!Open()) return 0;
  }
  const std::string prefix = NowText("[%y_%m_%d] %H:%M:%S ");
  fwrite(prefix.data(), 1, prefix.size(), m_pFile);
  fwrite(text, 1, strlen(text), m_pFile);
  fflush(m_pFile);
  return 1;
}

// Neither the lock nor the file is ever destroyed: request threads may still log while the process
// ends. Every record is flushed, so nothing is lost by leaving the file to the system.
std::recursive_mutex& GetLogLock() {
  static NoDestructor<std::recursive_mutex> lock;
  return *lock;
}

namespace {
std::string& TestFolder() {
  static NoDestructor<std::string> folder;
  return *folder;
}
std::string& TestName() {
  static NoDestructor<std::string> name;
  return *name;
}
}  // namespace

void UseLogFolderForTesting(const std::string& folder, const std::string& programName) {
  TestFolder() = folder;
  TestName() = programName;
}

CLogFile& GetLogFile() {
  std::lock_guard<std::recursive_mutex> guard(GetLogLock());
  static NoDestructor<CLogFile> log(TestFolder(), TestName());
  static const bool opened = log->Open();
  (void)opened;
  return *log;
}

namespace {

// Where a text of `len` bytes in code page 936 may be cut at or before `limit` without splitting a
// double-byte character.
size_t WholeCharacterCut(const char* text, size_t len, size_t limit) {
  size_t at = 0;
  while (at < len) {
    const auto c = static_cast<unsigned char>(text[at]);
    const size_t step = c >= 0x81 && c <= 0xFE && at + 1 < len ? 2 : 1;
    if (at + step > limit) break;
    at += step;
  }
  return at;
}

}  // namespace

int WriteLog(const char* format, ...) {
  char buf[1024] = {0};
  va_list args;
  va_start(args, format);
  const int full = vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  buf[sizeof buf - 1] = 0;
  if (full >= static_cast<int>(sizeof buf)) {
    // Cut: the record keeps its line end, so the next one does not run on in the same line.
    const size_t cut = WholeCharacterCut(buf, sizeof buf - 1, sizeof buf - 2);
    buf[cut] = '\n';
    buf[cut + 1] = 0;
  }
  std::lock_guard<std::recursive_mutex> guard(GetLogLock());
  return GetLogFile().WriteLine(buf);
}
