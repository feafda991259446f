/*
 * Chooses the per-user runtime folder by trying candidates in a fixed order and returning the
 * first that EnsurePrivateDir accepts. An explicit override ends the search whether or not it is
 * usable, and the home folder is tried last, with a message on stderr.
 */
#include "platform/win/runtime_dir.h"

#include <pwd.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace platform::win {
namespace {

// Room left in a socket path for "/ep<block>.sock".
constexpr size_t kEndpointNameRoom = 20;

// Creates one level only, so the parent must exist. An existing path is then checked: lstat does
// not follow a symbolic link, so a link is refused even if it leads to a folder. A folder of this
// user with mode 0755 has 0055 left under the mask and is narrowed to 0700.
bool EnsurePrivateDir(const std::string& dir) {
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  if (lstat(dir.c_str(), &st) != 0) return false;
  if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return false;
  if ((st.st_mode & 0077) != 0 && chmod(dir.c_str(), 0700) != 0) return false;
  return true;
}

std::string HomeDir() {
  if (const char* home = getenv("HOME"); home && *home == '/') return home;
  passwd pw{};
  passwd* found = nullptr;
  char buf[4096];
  if (getpwuid_r(geteuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_dir &&
      *found->pw_dir == '/')
    return found->pw_dir;
  return {};
}

// The folder under the user's home, for when the shared temporary folder is taken.
std::string HomeFallback(const std::string& taken) {
  // Limits the messages to one per process, however often the folder is asked for.
  static std::atomic<bool> told{false};
  const std::string home = HomeDir();
  std::string dir;
  if (!home.empty()) {
    const std::string cache = home + "/.cache";
    if (mkdir(cache.c_str(), 0700) == 0 || errno == EEXIST) dir = cache + "/orvanta-runtime";
  }
  // On Linux sun_path has 108 bytes, so a folder path of 87 bytes passes and one of 88 is refused.
  if (!dir.empty() && dir.size() + kEndpointNameRoom >= sizeof(sockaddr_un::sun_path)) {
    if (!told.exchange(true))
      fprintf(stderr, "window handles: %s is too long a path for sockets\n", dir.c_str());
    return {};
  }
  const bool ok = !dir.empty() && EnsurePrivateDir(dir);
  if (!told.exchange(true)) {
    if (ok)
      fprintf(stderr, "window handles: %s is not a private folder of this user; using %s\n", taken.c_str(),
              dir.c_str());
    else
      fprintf(stderr, "window handles: %s is not a private folder of this user, nor is %s\n", taken.c_str(),
              dir.empty() ? "a folder under the home" : dir.c_str());
  }
  return ok ? dir : std::string();
}

}  // namespace

std::string PrivateRuntimeDir() {
  return PrivateRuntimeDirWithTmp("/tmp");
}

std::string PrivateRuntimeDirWithTmp(const std::string& tmpRoot) {
  if (const char* own = getenv("ORVANTA_RUNTIME_DIR"); own && *own) {
    std::string dir = own;
    return EnsurePrivateDir(dir) ? dir : std::string();
  }
  if (const char* xdg = getenv("XDG_RUNTIME_DIR"); xdg && *xdg) {
    std::string dir = std::string(xdg) + "/orvanta";
    if (EnsurePrivateDir(dir)) return dir;
  }
  std::string dir = tmpRoot + "/orvanta-" + std::to_string(geteuid());
  if (EnsurePrivateDir(dir)) return dir;
  return HomeFallback(dir);
}

}  // namespace platform::win
