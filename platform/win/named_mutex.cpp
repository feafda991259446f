#include "platform/win/named_mutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <mutex>
#include <string>

#include "platform/win/handle_space.h"
#include "platform/win/no_destructor.h"
#include "platform/win/window.h"

namespace {

// One lock file per name in the user's private runtime folder. Names become file names with every
// byte outside [A-Za-z0-9._-] written as %XX, so no name can climb out of the folder.
std::string LockFileName(LPCWSTR name) {
  std::string utf8;
  for (const WCHAR* p = name; *p; ++p) {
    char32_t c = *p;
    if (c >= 0xD800 && c < 0xDC00 && p[1] >= 0xDC00 && p[1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (p[1] - 0xDC00);
      ++p;
    }
    if (c < 0x80) {
      utf8 += static_cast<char>(c);
    } else if (c < 0x800) {
      utf8 += static_cast<char>(0xC0 | (c >> 6));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      utf8 += static_cast<char>(0xE0 | (c >> 12));
      utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      utf8 += static_cast<char>(0xF0 | (c >> 18));
      utf8 += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  static const char kHex[] = "0123456789ABCDEF";
  std::string file;
  for (unsigned char c : utf8) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '_' || c == '-' || c == '.';
    if (plain) {
      file += static_cast<char>(c);
    } else {
      file += '%';
      file += kHex[c >> 4];
      file += kHex[c & 15];
    }
  }
  if (file.empty() || file[0] == '.') file.insert(0, "%");
  return file;
}

// The handles live until the process ends; their descriptors keep the locks.
struct MutexHandle {
  int fd;
};
std::mutex g_mu;
std::deque<MutexHandle>& Handles() {
  static NoDestructor<std::deque<MutexHandle>> handles;
  return *handles;
}

}  // namespace

HANDLE CreateMutexW(void*, BOOL, LPCWSTR name) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const std::string root = platform::win::PrivateRuntimeDir();
  if (root.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return nullptr;
  }
  const std::string dir = root + "/mutex";
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return nullptr;
  }
  const std::string path = dir + "/" + LockFileName(name);
  std::lock_guard<std::mutex> lock(g_mu);
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  // A lock held through another open file, by us or by another process, means the name exists.
  const bool exists = flock(fd, LOCK_EX | LOCK_NB) != 0;
  MutexHandle& handle = Handles().emplace_back(MutexHandle{fd});
  SetLastError(exists ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return &handle;
}
