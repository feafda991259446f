#include "platform/win/codepage.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win/window.h"
#include "platform/win/wstr.h"

namespace {

thread_local DWORD t_locale = LOCALE_CHINESE_PRC;

UINT ResolveCodePage(UINT codePage) {
  if (codePage == CP_ACP) return 936;
  if (codePage == CP_THREAD_ACP) return platform::ThreadCodePage();
  return codePage;
}

const char* IconvName(UINT codePage) {
  switch (codePage) {
    case 936: return "CP936";
    case 1252: return "CP1252";
    default: return nullptr;
  }
}

// One converter per direction and code page per thread; iconv descriptors are not thread-safe.
class IconvCache {
 public:
  ~IconvCache() {
    for (auto& e : entries_) iconv_close(e.cd);
  }
  iconv_t Get(const char* to, const char* from) {
    for (auto& e : entries_)
      if (e.to == to && e.from == from) {
        iconv(e.cd, nullptr, nullptr, nullptr, nullptr);
        return e.cd;
      }
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return cd;
    entries_.push_back({to, from, cd});
    return cd;
  }

 private:
  struct Entry {
    std::string to, from;
    iconv_t cd;
  };
  std::vector<Entry> entries_;
};
thread_local IconvCache t_iconv;

constexpr char16_t kReplacement = 0xFFFD;

// Decodes UTF-8; returns false on the first invalid sequence when `strict`.
bool DecodeUtf8(const unsigned char* s, size_t n, std::u16string& out, bool strict) {
  size_t i = 0;
  while (i < n) {
    unsigned char c = s[i];
    uint32_t cp;
    size_t len;
    if (c < 0x80) {
      cp = c;
      len = 1;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      len = 2;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      len = 3;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07;
      len = 4;
    } else {
      if (strict) return false;
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    bool ok = i + len <= n;
    for (size_t k = 1; ok && k < len; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) ok = false;
      else cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    if (ok) {
      static constexpr uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
      if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) ok = false;
    }
    if (!ok) {
      if (strict) return false;
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += len;
  }
  return true;
}

bool EncodeUtf8(const char16_t* s, size_t n, std::string& out, bool strict) {
  for (size_t i = 0; i < n; ++i) {
    uint32_t cp = s[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      if (strict) return false;
      cp = kReplacement;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return true;
}

// Decodes an 8-bit code page through iconv, replacing what does not decode.
bool DecodeLegacy(UINT codePage, const char* s, size_t n, std::u16string& out, bool strict) {
  const char* name = IconvName(codePage);
  if (!name) return false;
  iconv_t cd = t_iconv.Get("UTF-16LE", name);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  char* in = const_cast<char*>(s);
  size_t inLeft = n;
  std::vector<char16_t> buf(n + 4);
  while (inLeft > 0) {
    char* outPtr = reinterpret_cast<char*>(buf.data());
    size_t outLeft = buf.size() * sizeof(char16_t);
    size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    out.append(buf.data(), (reinterpret_cast<char16_t*>(outPtr) - buf.data()));
    if (r != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) continue;
    if (strict) return false;
    out.push_back(kReplacement);  // invalid or cut-off sequence: skip one byte
    ++in;
    --inLeft;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  return true;
}

bool EncodeLegacy(UINT codePage, const char16_t* s, size_t n, std::string& out, const char* defaultChar,
                  bool* usedDefault, bool strict) {
  const char* name = IconvName(codePage);
  if (!name) return false;
  iconv_t cd = t_iconv.Get(name, "UTF-16LE");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  const std::string fallback = defaultChar ? std::string(defaultChar) : std::string("?");
  char* in = reinterpret_cast<char*>(const_cast<char16_t*>(s));
  size_t inLeft = n * sizeof(char16_t);
  std::vector<char> buf(n * 2 + 8);
  while (inLeft > 0) {
    char* outPtr = buf.data();
    size_t outLeft = buf.size();
    size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    out.append(buf.data(), outPtr - buf.data());
    if (r != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) continue;
    if (strict) return false;
    out += fallback;
    if (usedDefault) *usedDefault = true;
    // Skip one UTF-16 unit, or a whole surrogate pair.
    char16_t unit;
    memcpy(&unit, in, sizeof unit);
    size_t skip = (unit >= 0xD800 && unit <= 0xDBFF && inLeft >= 4) ? 4 : 2;
    in += std::min(skip, inLeft);
    inLeft -= std::min(skip, inLeft);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  return true;
}

}  // namespace

namespace platform {

UINT ThreadCodePage() { return t_locale == LOCALE_ENGLISH_US ? 1252 : 936; }

size_t WideLength(const WCHAR* s) { return s ? std::char_traits<char16_t>::length(s) : 0; }

int WideCompare(const WCHAR* a, const WCHAR* b) {
  while (*a && *a == *b) ++a, ++b;
  return static_cast<int>(*a) - static_cast<int>(*b);
}

int WideCompareNoCase(const WCHAR* a, const WCHAR* b) {
  auto lower = [](char16_t c) -> int { return (c >= u'A' && c <= u'Z') ? c + 32 : c; };
  while (*a && lower(*a) == lower(*b)) ++a, ++b;
  return lower(*a) - lower(*b);
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  DecodeUtf8(reinterpret_cast<const unsigned char*>(utf8.data()), utf8.size(), out, false);
  return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size() * 3);
  EncodeUtf8(utf16.data(), utf16.size(), out, false);
  return out;
}

std::u16string AnsiToWide(std::string_view ansi) {
  std::u16string out;
  DecodeLegacy(ThreadCodePage(), ansi.data(), ansi.size(), out, false);
  return out;
}

std::string WideToAnsi(std::u16string_view wide) {
  std::string out;
  EncodeLegacy(ThreadCodePage(), wide.data(), wide.size(), out, nullptr, nullptr, false);
  return out;
}

}  // namespace platform

int _wtoi(const WCHAR* s) {
  if (!s) return 0;
  while (*s == u' ' || (*s >= u'\t' && *s <= u'\r')) ++s;
  bool negative = false;
  if (*s == u'+' || *s == u'-') negative = (*s++ == u'-');
  uint32_t value = 0;
  while (*s >= u'0' && *s <= u'9') value = value * 10u + static_cast<uint32_t>(*s++ - u'0');
  return static_cast<int>(negative ? 0u - value : value);
}

BOOL SetThreadLocale(DWORD lcid) {
  if (lcid != LOCALE_CHINESE_PRC && lcid != LOCALE_ENGLISH_US) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  t_locale = lcid;
  return TRUE;
}

DWORD GetThreadLocale() { return t_locale; }
UINT GetACP() { return 936; }

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR src, int srcBytes, LPWSTR dst, int dstChars) {
  if (!src || srcBytes == 0 || srcBytes < -1 || dstChars < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const size_t n = srcBytes == -1 ? strlen(src) + 1 : static_cast<size_t>(srcBytes);
  const bool strict = (flags & MB_ERR_INVALID_CHARS) != 0;
  const UINT cp = ResolveCodePage(codePage);
  std::u16string out;
  bool ok = cp == CP_UTF8 ? DecodeUtf8(reinterpret_cast<const unsigned char*>(src), n, out, strict)
                          : DecodeLegacy(cp, src, n, out, strict);
  if (!ok) {
    SetLastError(IconvName(cp) || cp == CP_UTF8 ? ERROR_NO_UNICODE_TRANSLATION : ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (dstChars == 0) return static_cast<int>(out.size());
  if (out.size() > static_cast<size_t>(dstChars)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::copy(out.begin(), out.end(), dst);
  return static_cast<int>(out.size());
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR src, int srcChars, LPSTR dst, int dstBytes,
                        LPCSTR defaultChar, BOOL* usedDefaultChar) {
  if (!src || srcChars == 0 || srcChars < -1 || dstBytes < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const size_t n = srcChars == -1 ? platform::WideLength(src) + 1 : static_cast<size_t>(srcChars);
  const bool strict = (flags & WC_ERR_INVALID_CHARS) != 0;
  const UINT cp = ResolveCodePage(codePage);
  if (usedDefaultChar) *usedDefaultChar = FALSE;
  std::string out;
  bool used = false;
  bool ok = cp == CP_UTF8 ? EncodeUtf8(src, n, out, strict)
                          : EncodeLegacy(cp, src, n, out, defaultChar, &used, strict);
  if (!ok) {
    SetLastError(IconvName(cp) || cp == CP_UTF8 ? ERROR_NO_UNICODE_TRANSLATION : ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (usedDefaultChar && used) *usedDefaultChar = TRUE;
  if (dstBytes == 0) return static_cast<int>(out.size());
  if (out.size() > static_cast<size_t>(dstBytes)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  memcpy(dst, out.data(), out.size());
  return static_cast<int>(out.size());
}
