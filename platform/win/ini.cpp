/*
 * Reads and writes INI settings by going through the whole file on every call; nothing is cached
 * between calls. Both getters share Find, which returns the first matching key. The writer copies
 * the lines into a new list, changing or dropping those concerned, and then replaces the file.
 * ReadLines strips the line ends and the writer puts CRLF back, so other lines keep their text.
 */
#include "platform/win/ini.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/win/files.h"

namespace {

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

// A file that cannot be opened gives no lines, so reads fall back to the default and a write
// starts a new file.
std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Text after the closing bracket is ignored: "[ Log ] x" names the section "Log".
bool IsSection(const std::string& line, std::string* name) {
  std::string t = Trim(line);
  if (t.size() < 2 || t.front() != '[') return false;
  size_t close = t.find(']');
  if (close == std::string::npos) return false;
  if (name) *name = Trim(t.substr(1, close - 1));
  return true;
}

// Splits at the first '=', so "a=b=c" gives key "a" and value "b=c".
bool SplitKey(const std::string& line, std::string* key, std::string* value) {
  size_t eq = line.find('=');
  if (eq == std::string::npos) return false;
  *key = Trim(line.substr(0, eq));
  *value = Trim(line.substr(eq + 1));
  return true;
}

// Leaves *value untouched when nothing matches; GetPrivateProfileStringA relies on this to keep
// its default. A section that appears twice is searched in both places.
bool Find(const std::string& path, const char* section, const char* key, std::string* value) {
  bool inSection = false;
  for (const std::string& line : ReadLines(path)) {
    std::string name;
    if (IsSection(line, &name)) {
      inSection = strcasecmp(name.c_str(), section) == 0;
      continue;
    }
    std::string k, v;
    if (inSection && SplitKey(line, &k, &v) && strcasecmp(k.c_str(), key) == 0) {
      // The length check keeps a lone quote character from being taken as a pair.
      if (v.size() >= 2 && ((v.front() == '"' && v.back() == '"') || (v.front() == '\'' && v.back() == '\'')))
        v = v.substr(1, v.size() - 2);
      *value = v;
      return true;
    }
  }
  return false;
}

}  // namespace

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size,
                               LPCSTR fileName) {
  if (!buffer || size == 0) return 0;
  std::string value = defaultValue ? Trim(defaultValue) : std::string();
  if (section && key && fileName) Find(platform::NativePathAnsi(fileName), section, key, &value);
  // Cuts the value to leave room for the terminator: "hello" with size 4 stores "hel" and returns
  // 3.
  size_t n = std::min<size_t>(value.size(), size - 1);
  memcpy(buffer, value.data(), n);
  buffer[n] = 0;
  return static_cast<DWORD>(n);
}

// The default serves only when the key is not found. A value without leading digits gives 0,
// "12abc" gives 12, and "-5" gives 0xFFFFFFFB.
UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR fileName) {
  std::string value;
  if (!section || !key || !fileName || !Find(platform::NativePathAnsi(fileName), section, key, &value))
    return static_cast<UINT>(defaultValue);
  // Leading decimal digits (or 0x and hex digits), as the Windows reader takes them.
  const char* p = value.c_str();
  bool negative = *p == '-';
  if (negative) ++p;
  long long v = 0;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) v = strtoll(p + 2, nullptr, 16);
  else
    while (*p >= '0' && *p <= '9') v = v * 10 + (*p++ - '0'), v = v > 0xFFFFFFFFLL ? 0xFFFFFFFFLL : v;
  return static_cast<UINT>(negative ? -v : v);
}

// A null value removes the key. The file is rewritten even when no line changes.
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
  if (!section || !fileName) return FALSE;
  const std::string path = platform::NativePathAnsi(fileName);
  std::vector<std::string> lines = ReadLines(path);
  std::vector<std::string> out;
  bool inSection = false, sectionSeen = false, written = false;
  size_t sectionEnd = 0;
  for (const std::string& line : lines) {
    std::string name;
    if (IsSection(line, &name)) {
      if (inSection && !written && key && value) {
        // sectionEnd lies just after the section's last non-blank line. Adding y=2 to "[a]",
        // "x=1", "", "[b]" inserts at index 2, so the blank line still stands before "[b]".
        out.insert(out.begin() + static_cast<std::ptrdiff_t>(sectionEnd), std::string(key) + "=" + value);
        written = true;
      }
      inSection = strcasecmp(name.c_str(), section) == 0;
      if (inSection) sectionSeen = true;
      if (inSection && !key) continue;  // a null key removes the section
      out.push_back(line);
      sectionEnd = out.size();
      continue;
    }
    if (inSection) {
      if (!key) continue;
      std::string k, v;
      if (SplitKey(line, &k, &v) && strcasecmp(k.c_str(), key) == 0) {
        // The first match is replaced in place; further copies of the key are dropped, as written
        // is then set.
        if (value && !written) out.push_back(std::string(key) + "=" + value);
        written = true;
        sectionEnd = out.size();
        continue;
      }
      out.push_back(line);
      if (!Trim(line).empty()) sectionEnd = out.size();
      continue;
    }
    out.push_back(line);
  }
  if (key && value && !written) {
    // Still being inside the section means that it was the last one in the file, so no following
    // header triggered the insertion.
    if (inSection) {
      out.insert(out.begin() + static_cast<std::ptrdiff_t>(sectionEnd), std::string(key) + "=" + value);
    } else if (!sectionSeen) {
      out.push_back(std::string("[") + section + "]");
      out.push_back(std::string(key) + "=" + value);
    }
  }
  // Written beside and renamed over, so an interrupted write never leaves the settings half gone.
  const std::string temporary = path + ".tmp";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    if (!file) return FALSE;
    for (const std::string& line : out) file << line << "\r\n";
    // Closing flushes the buffer, so a failed write shows up here, before the old file is
    // replaced.
    file.close();
    if (!file) {
      std::remove(temporary.c_str());
      return FALSE;
    }
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    return FALSE;
  }
  return TRUE;
}
