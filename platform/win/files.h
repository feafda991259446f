// Files and folders. Programs write Windows paths ("log\\x.log", CP936 or UTF-16); at this edge a
// path becomes UTF-8 with '/' separators. The 8-bit form is decoded first, so a CP936 trail byte
// 0x5C is never taken for a separator.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/win/types.h"

namespace platform {
std::string NativePath(std::u16string_view windowsPath);
std::string NativePathAnsi(std::string_view ansiPath);
}  // namespace platform

BOOL PathFileExistsW(LPCWSTR path);
BOOL PathFileExistsA(LPCSTR path);
BOOL CreateDirectoryW(LPCWSTR path, void* security);
BOOL CreateDirectoryA(LPCSTR path, void* security);
BOOL DeleteFileW(LPCWSTR path);
BOOL DeleteFileA(LPCSTR path);

inline constexpr int _SH_DENYNO = 0x40;
FILE* _fsopen(const char* ansiPath, const char* mode, int shareFlag);
FILE* _wfsopen(const WCHAR* path, const WCHAR* mode, int shareFlag);

inline constexpr int CSIDL_APPDATA = 0x001a;
inline constexpr int CSIDL_LOCAL_APPDATA = 0x001c;
using HRESULT = int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
// The roaming application-data folder is the user's XDG configuration folder.
HRESULT SHGetFolderPathW(HWND owner, int folder, HANDLE token, DWORD flags, LPWSTR path);

// Splits a path into drive (always empty here), folder with trailing separator, name and extension.
void SplitPath(std::u16string_view path, std::u16string* drive, std::u16string* dir, std::u16string* name,
               std::u16string* ext);
