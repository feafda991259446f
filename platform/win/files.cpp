/*
 * Carries Windows-style file calls over to POSIX. The path arguments of the file calls go through
 * NativePath, the 8-bit forms by way of AnsiToWide first, and the UTF-8 result reaches stat,
 * mkdir, unlink or fopen. MakeDir and Remove turn errno into a Windows last-error code. SplitPath
 * works on the UTF-16 text alone and touches no disk.
 */
#include "platform/win/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/win/window.h"
#include "platform/win/wstr.h"

namespace platform {

// Only the separators change. A drive prefix stays, so C:\a\b becomes C:/a/b, which POSIX takes as
// a relative path.
std::string NativePath(std::u16string_view windowsPath) {
  std::u16string p(windowsPath);
  for (auto& c : p)
    if (c == u'\\') c = u'/';
  return Utf16ToUtf8(p);
}

std::string NativePathAnsi(std::string_view ansiPath) { return NativePath(AnsiToWide(ansiPath)); }

}  // namespace platform

namespace {

BOOL Exists(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 ? TRUE : FALSE;
}

// Makes one level only. A missing parent is reported as ERROR_PATH_NOT_FOUND, and so is every
// other failure except an entry that already exists.
BOOL MakeDir(const std::string& path) {
  if (mkdir(path.c_str(), 0755) == 0) return TRUE;
  SetLastError(errno == EEXIST ? ERROR_ALREADY_EXISTS : ERROR_PATH_NOT_FOUND);
  return FALSE;
}

BOOL Remove(const std::string& path) {
  if (unlink(path.c_str()) == 0) return TRUE;
  SetLastError(errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
  return FALSE;
}

}  // namespace

BOOL PathFileExistsW(LPCWSTR path) { return path ? Exists(platform::NativePath(path)) : FALSE; }
BOOL PathFileExistsA(LPCSTR path) { return path ? Exists(platform::NativePathAnsi(path)) : FALSE; }
BOOL CreateDirectoryW(LPCWSTR path, void*) { return path ? MakeDir(platform::NativePath(path)) : FALSE; }
BOOL CreateDirectoryA(LPCSTR path, void*) { return path ? MakeDir(platform::NativePathAnsi(path)) : FALSE; }
BOOL DeleteFileW(LPCWSTR path) { return path ? Remove(platform::NativePath(path)) : FALSE; }
BOOL DeleteFileA(LPCSTR path) { return path ? Remove(platform::NativePathAnsi(path)) : FALSE; }

// Files are never locked against others here, which is what every share flag the programs use asks.
FILE* _fsopen(const char* ansiPath, const char* mode, int) {
  if (!ansiPath || !mode) return nullptr;
  return fopen(platform::NativePathAnsi(ansiPath).c_str(), mode);
}

FILE* _wfsopen(const WCHAR* path, const WCHAR* mode, int) {
  if (!path || !mode) return nullptr;
  return fopen(platform::NativePath(path).c_str(), platform::Utf16ToUtf8(mode).c_str());
}

HRESULT SHGetFolderPathW(HWND, int folder, HANDLE, DWORD, LPWSTR path) {
  if (!path) return E_FAIL;
  std::string dir;
  if (folder == CSIDL_APPDATA || folder == CSIDL_LOCAL_APPDATA) {
    // An empty variable counts as unset: with no XDG_CONFIG_HOME and HOME=/home/u the result is
    // /home/u/.config.
    if (const char* xdg = getenv("XDG_CONFIG_HOME"); xdg && *xdg) dir = xdg;
    else if (const char* home = getenv("HOME"); home && *home) dir = std::string(home) + "/.config";
  }
  if (dir.empty()) return E_FAIL;
  mkdir(dir.c_str(), 0700);
  std::u16string wide = platform::Utf8ToUtf16(dir);
  // The caller's buffer must hold MAX_PATH units; at most MAX_PATH - 1 are copied, which leaves
  // room for the terminator.
  if (wide.size() >= MAX_PATH) return E_FAIL;
  std::copy(wide.begin(), wide.end(), path);
  path[wide.size()] = 0;
  return S_OK;
}

// Null outputs are skipped. For C:\log\x.tar.gz, start is 2 and the last separator is at 6, so the
// parts are "C:", "\log\", "x.tar" and ".gz". The dot is looked for after the last separator only,
// so a dot in a folder name starts no extension.
void SplitPath(std::u16string_view path, std::u16string* drive, std::u16string* dir, std::u16string* name,
               std::u16string* ext) {
  size_t start = 0;
  if (path.size() >= 2 && path[1] == u':') start = 2;
  if (drive) *drive = std::u16string(path.substr(0, start));
  size_t slash = path.find_last_of(u"\\/");
  size_t nameStart = (slash == std::u16string_view::npos || slash < start) ? start : slash + 1;
  if (dir) *dir = std::u16string(path.substr(start, nameStart - start));
  std::u16string_view file = path.substr(nameStart);
  size_t dot = file.rfind(u'.');
  if (name) *name = std::u16string(dot == std::u16string_view::npos ? file : file.substr(0, dot));
  if (ext) *ext = dot == std::u16string_view::npos ? std::u16string() : std::u16string(file.substr(dot));
}
