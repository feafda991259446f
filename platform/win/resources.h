// Resource modules. The image packs beside the programs ("packalpha.dll" and the others) are
// resource containers of our own format, loaded with LoadLibraryW and read by id and type as the
// programs read Windows resource DLLs. The program's own resources (icons, strings) live in a pack
// named after the program with ".res" beside it.
//
// Pack format, little-endian: "ORVPACK1", u32 entry count, then per entry u32 type length, type,
// u32 name length, name, u32 offset, u32 size; then the data. Types and names are UTF-8; integer
// ids are written "#<decimal>", string names upper-case.
#pragma once

#include <string>
#include <vector>

#include "platform/win/types.h"

inline LPCWSTR const RT_BITMAP = MAKEINTRESOURCEW(2);
inline LPCWSTR const RT_ICON = MAKEINTRESOURCEW(3);
inline LPCWSTR const RT_DIALOG = MAKEINTRESOURCEW(5);
inline LPCWSTR const RT_STRING = MAKEINTRESOURCEW(6);
inline LPCWSTR const RT_RCDATA = MAKEINTRESOURCEW(10);
inline LPCWSTR const RT_GROUP_ICON = MAKEINTRESOURCEW(14);

HMODULE LoadLibraryW(LPCWSTR path);
BOOL FreeLibrary(HMODULE module);
HMODULE GetModuleHandleW(LPCWSTR name);
HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
DWORD SizeofResource(HMODULE module, HRSRC resource);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL data);
BOOL FreeResource(HGLOBAL data);
int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int size);

namespace platform {

struct PackEntry {
  std::string type;  // "#2", "PNG", ...
  std::string name;  // "#128", "LOGO", ...
  std::vector<uint8_t> data;
};

// The key a resource name or type is stored under.
std::string ResourceKey(LPCWSTR nameOrId);

// The pages a pack's bytes lie in leave the process once read (MappedFile::GiveBack); bytes that
// lie in no loaded pack are left alone.
void GiveBackResourcePages(const void* bytes, size_t length);

bool WriteResourcePack(const std::string& nativePath, const std::vector<PackEntry>& entries);
bool ReadResourcePack(const std::string& nativePath, std::vector<PackEntry>* entries);

// String resources are stored as type "#6" with the string id as name and UTF-8 text as data.
}  // namespace platform
