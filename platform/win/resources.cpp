/*
 * Serves Win32-style module and resource calls from pack files mapped into memory. LoadLibraryW
 * checks a pack's index and records where each entry's bytes lie; FindResourceW turns a type and
 * name into a handle on such an entry, LoadResource passes that handle on, and LockResource yields
 * a pointer straight into the mapping. Modules and handles live in one table behind one mutex, and
 * both die when the module's last reference is freed. WriteResourcePack and ReadResourcePack
 * handle the same format through file streams, without touching that table.
 */
#include "platform/win/resources.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>

#include "platform/win/files.h"
#include "platform/win/mapped_file.h"
#include "platform/win/module.h"
#include "platform/win/window.h"
#include "platform/win/wstr.h"

namespace {

constexpr char kMagic[8] = {'O', 'R', 'V', 'P', 'A', 'C', 'K', '1'};
constexpr uint32_t kMaxEntries = 1u << 20;

// A pack mapped into memory; its entries are views of the mapping, read when first touched.
struct ResourceModule {
  struct Entry {
    const uint8_t* data;
    uint32_t size;
  };
  std::string path;
  int refs = 1;
  platform::MappedFile file;
  // Keyed by type first, then name. Map nodes do not move, so an Entry's address can serve as the
  // key of its handle and be kept inside it.
  std::map<std::pair<std::string, std::string>, Entry> entries;
};

struct ResourceHandle {
  const ResourceModule::Entry* entry;
};

class ModuleTable {
 public:
  static ModuleTable& Instance() {
    static ModuleTable table;
    return table;
  }
  std::mutex mu;
  // An HMODULE is the address of the ResourceModule itself; holding each by pointer keeps that
  // address fixed when the vector grows.
  std::vector<std::unique_ptr<ResourceModule>> modules;
  // Resource handles stay valid while their module is loaded; they are owned here.
  std::map<const ResourceModule::Entry*, std::unique_ptr<ResourceHandle>> handles;

  // Call with mu held. The handle is only compared with live addresses, not dereferenced, so an
  // unknown one yields null.
  ResourceModule* Find(HMODULE m) {
    for (auto& mod : modules)
      if (reinterpret_cast<HMODULE>(mod.get()) == m) return mod.get();
    return nullptr;
  }
};

bool ReadU32(std::istream& in, uint32_t* v) {
  return static_cast<bool>(in.read(reinterpret_cast<char*>(v), 4));
}

// Reads the pack's index from the mapping; every entry must lie inside the file.
class IndexReader {
 public:
  IndexReader(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
  bool U32(uint32_t* v) {
    // Comparing the bytes left, rather than advancing first, keeps the pointer from passing the
    // end of the mapping.
    if (end_ - p_ < 4) return false;
    std::memcpy(v, p_, 4);
    p_ += 4;
    return true;
  }
  bool Text(std::string* out) {
    uint32_t len = 0;
    if (!U32(&len) || len > 1024 || static_cast<size_t>(end_ - p_) < len) return false;
    out->assign(reinterpret_cast<const char*>(p_), len);
    p_ += len;
    return true;
  }
  const uint8_t* at() const { return p_; }

 private:
  const uint8_t* p_;
  const uint8_t* end_;
};

// Returns null for a file that cannot be opened or whose header or index does not hold together.
// The entries point into the mapping owned by the same object, so they are good only as long as it
// lives.
std::unique_ptr<ResourceModule> LoadModule(const std::string& path) {
  auto mod = std::make_unique<ResourceModule>();
  mod->path = path;
  if (!mod->file.Open(path)) return nullptr;
  const uint8_t* const base = mod->file.data();
  const size_t fileSize = mod->file.size();
  if (fileSize < sizeof kMagic || memcmp(base, kMagic, sizeof kMagic) != 0) return nullptr;
  IndexReader in(base + sizeof kMagic, fileSize - sizeof kMagic);
  uint32_t count = 0;
  // Every entry takes at least 16 bytes of index: a count past that is no pack.
  if (!in.U32(&count) || count > kMaxEntries || count > fileSize / 16) return nullptr;
  struct Index {
    std::string type, name;
    uint32_t offset = 0, size = 0;
  };
  std::vector<Index> index(count);
  for (Index& ix : index)
    if (!in.Text(&ix.type) || !in.Text(&ix.name) || !in.U32(&ix.offset) || !in.U32(&ix.size)) return nullptr;
  // Offsets in the index count from the first byte after it, so they can be checked only once the
  // whole index has been read.
  const uint64_t dataStart = static_cast<uint64_t>(in.at() - base);
  for (Index& ix : index) {
    // The sum is made in 64 bits, so two large 32-bit values cannot wrap to a small one. With the
    // data at 40, offset 10 and size 5, the file must have at least 55 bytes.
    if (dataStart + ix.offset + ix.size > fileSize) return nullptr;
    // If a type and name occur twice, the later entry replaces the earlier one.
    mod->entries[{std::move(ix.type), std::move(ix.name)}] =
        ResourceModule::Entry{base + dataStart + ix.offset, ix.size};
  }
  return mod;
}

}  // namespace

namespace platform {

// Id 128 becomes "#128", "logo" becomes "LOGO" and null becomes an empty key. FindResourceW
// compares keys exactly, so a pack must store its names in this form.
std::string ResourceKey(LPCWSTR nameOrId) {
  if (!nameOrId) return {};
  if (IS_INTRESOURCE(nameOrId)) return "#" + std::to_string(reinterpret_cast<uintptr_t>(nameOrId));
  std::string key = Utf16ToUtf8(nameOrId);
  std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::toupper(c); });
  return key;
}

bool WriteResourcePack(const std::string& nativePath, const std::vector<PackEntry>& entries) {
  std::ofstream out(nativePath, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  out.write(kMagic, sizeof kMagic);
  u32(static_cast<uint32_t>(entries.size()));
  // Runs along with the index: data sizes 5 and 3 get offsets 0 and 5. The second loop must
  // therefore write the data in the same order.
  uint64_t offset = 0;
  for (auto& e : entries) {
    u32(static_cast<uint32_t>(e.type.size()));
    out.write(e.type.data(), static_cast<std::streamsize>(e.type.size()));
    u32(static_cast<uint32_t>(e.name.size()));
    out.write(e.name.data(), static_cast<std::streamsize>(e.name.size()));
    u32(static_cast<uint32_t>(offset));
    u32(static_cast<uint32_t>(e.data.size()));
    offset += e.data.size();
  }
  for (auto& e : entries)
    out.write(reinterpret_cast<const char*>(e.data.data()), static_cast<std::streamsize>(e.data.size()));
  return static_cast<bool>(out);
}

// Copies each entry out, in index order and with duplicates kept, unlike LoadModule. A bad header
// or index leaves *entries as it was; a failure after that leaves it empty or partly filled.
bool ReadResourcePack(const std::string& nativePath, std::vector<PackEntry>* entries) {
  std::ifstream in(nativePath, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  const uint64_t fileSize = static_cast<uint64_t>(in.tellg());
  in.seekg(0);
  char magic[8];
  uint32_t count = 0;
  if (!in.read(magic, 8) || memcmp(magic, kMagic, 8) != 0 || !ReadU32(in, &count) || count > kMaxEntries)
    return false;
  struct Index {
    std::string type, name;
    uint32_t offset, size;
  };
  // Grows as entries are read, so a count larger than the file can hold fails at the first missing
  // byte instead of reserving room for it.
  std::vector<Index> index;
  for (uint32_t i = 0; i < count; ++i) {
    Index ix;
    uint32_t len = 0;
    if (!ReadU32(in, &len) || len > 1024) return false;
    ix.type.resize(len);
    if (!in.read(ix.type.data(), len) || !ReadU32(in, &len) || len > 1024) return false;
    ix.name.resize(len);
    if (!in.read(ix.name.data(), len) || !ReadU32(in, &ix.offset) || !ReadU32(in, &ix.size)) return false;
    index.push_back(std::move(ix));
  }
  const uint64_t dataStart = static_cast<uint64_t>(in.tellg());
  entries->clear();
  for (auto& ix : index) {
    if (dataStart + ix.offset + ix.size > fileSize) return false;
    PackEntry e{ix.type, ix.name, std::vector<uint8_t>(ix.size)};
    in.seekg(static_cast<std::streamoff>(dataStart + ix.offset));
    if (ix.size && !in.read(reinterpret_cast<char*>(e.data.data()), ix.size)) return false;
    entries->push_back(std::move(e));
  }
  return true;
}

}  // namespace platform

HMODULE LoadLibraryW(LPCWSTR path) {
  if (!path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::string native = platform::NativePath(path);
  // A relative name is looked up beside the program, not in the current directory.
  if (!native.empty() && native[0] != '/') native = platform::ProgramDir() + native;
  auto& table = ModuleTable::Instance();
  // Held through the load, so two threads asking for the same path get one module with two
  // references.
  std::lock_guard<std::mutex> lock(table.mu);
  for (auto& mod : table.modules)
    if (mod->path == native) {
      ++mod->refs;
      return reinterpret_cast<HMODULE>(mod.get());
    }
  auto mod = LoadModule(native);
  if (!mod) {
    // A file that is no valid pack is reported in the same way as a missing one.
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  table.modules.push_back(std::move(mod));
  return reinterpret_cast<HMODULE>(table.modules.back().get());
}

BOOL FreeLibrary(HMODULE module) {
  auto& table = ModuleTable::Instance();
  std::lock_guard<std::mutex> lock(table.mu);
  for (auto it = table.modules.begin(); it != table.modules.end(); ++it) {
    if (reinterpret_cast<HMODULE>(it->get()) != module) continue;
    if (--(*it)->refs > 0) return TRUE;
    // The handles are keyed by the addresses of this module's entries, so they must go before the
    // module that holds those entries.
    for (auto& [key, entry] : (*it)->entries) table.handles.erase(&entry);
    table.modules.erase(it);
    return TRUE;
  }
  return FALSE;
}

// Adds no reference, so the result needs no FreeLibrary. A name matches a full path or its last
// components: "a.dll" finds "/x/a.dll" but not "/x/ba.dll", because a slash must precede the
// match. The first match in load order wins.
HMODULE GetModuleHandleW(LPCWSTR name) {
  if (name) {
    std::string wanted = platform::NativePath(name);
    auto& table = ModuleTable::Instance();
    std::lock_guard<std::mutex> lock(table.mu);
    for (auto& mod : table.modules) {
      const std::string& p = mod->path;
      if (p == wanted ||
          (p.size() > wanted.size() && p.compare(p.size() - wanted.size(), wanted.size(), wanted) == 0 &&
           p[p.size() - wanted.size() - 1] == '/'))
        return reinterpret_cast<HMODULE>(mod.get());
    }
    return nullptr;
  }
  // The program module: its resource pack is loaded once and kept.
  static HMODULE program = [] {
    HMODULE m = LoadLibraryW(platform::Utf8ToUtf16(platform::ProgramPath() + ".res").c_str());
    if (m) return m;
    // Without its pack the program still has a module handle, with no resources.
    auto& table = ModuleTable::Instance();
    // LoadLibraryW has released this mutex by now; taking it before that call would deadlock, as
    // std::mutex is not recursive.
    std::lock_guard<std::mutex> lock(table.mu);
    auto mod = std::make_unique<ResourceModule>();
    mod->path = platform::ProgramPath() + ".res";
    table.modules.push_back(std::move(mod));
    return reinterpret_cast<HMODULE>(table.modules.back().get());
  }();
  return program;
}

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
  // Must come before the lock below, since GetModuleHandleW takes the same mutex.
  if (!module) module = GetModuleHandleW(nullptr);
  auto& table = ModuleTable::Instance();
  std::lock_guard<std::mutex> lock(table.mu);
  ResourceModule* mod = table.Find(module);
  if (!mod) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  auto it = mod->entries.find({platform::ResourceKey(type), platform::ResourceKey(name)});
  if (it == mod->entries.end()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  // The first find creates the handle; later finds of the same entry return that one.
  auto& handle = table.handles[&it->second];
  if (!handle) handle = std::make_unique<ResourceHandle>(ResourceHandle{&it->second});
  return reinterpret_cast<HRSRC>(handle.get());
}

// Reads through the handle without the lock, so the module must stay loaded during the call.
DWORD SizeofResource(HMODULE, HRSRC resource) {
  return resource ? static_cast<DWORD>(reinterpret_cast<ResourceHandle*>(resource)->entry->size) : 0;
}

// The bytes are already mapped, so the resource handle doubles as the data handle; null passes
// through.
HGLOBAL LoadResource(HMODULE, HRSRC resource) {
  return resource;
}

LPVOID LockResource(HGLOBAL data) {
  if (!data) return nullptr;
  // The pack's pages are mapped read-only, as a resource section is.
  const ResourceModule::Entry* entry = reinterpret_cast<ResourceHandle*>(data)->entry;
  // An empty resource gives null just as a null handle does; SizeofResource does not tell them
  // apart either, as both give 0.
  return entry->size == 0 ? nullptr : const_cast<uint8_t*>(entry->data);
}

void platform::GiveBackResourcePages(const void* bytes, size_t length) {
  ModuleTable& table = ModuleTable::Instance();
  // Keeps the module from being unloaded between the lookup and the call on its file.
  std::lock_guard<std::mutex> lock(table.mu);
  for (const auto& mod : table.modules) {
    if (!mod->file.Contains(bytes)) continue;
    mod->file.GiveBack(bytes, length);
    return;
  }
}

BOOL FreeResource(HGLOBAL) {
  // Zero is success for this Win32 call. The table owns the handle until its module is unloaded.
  return FALSE;
}

// The id is itself the entry's name, without the blocks of sixteen strings that Windows uses. On
// failure the buffer is left untouched and the result is 0.
int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int size) {
  HRSRC res = FindResourceW(instance, MAKEINTRESOURCEW(id), RT_STRING);
  if (!res || !buffer || size <= 0) return 0;
  auto* data = static_cast<const char*>(LockResource(LoadResource(instance, res)));
  // LockResource returns null for an empty string, and std::string must not be built from a null
  // pointer.
  std::u16string text = platform::Utf8ToUtf16(std::string(data ? data : "", SizeofResource(instance, res)));
  // One unit is kept for the terminator: "hello" into a size of 4 stores "hel" and returns 3.
  size_t n = std::min<size_t>(text.size(), static_cast<size_t>(size - 1));
  std::copy_n(text.data(), n, buffer);
  buffer[n] = 0;
  return static_cast<int>(n);
}
