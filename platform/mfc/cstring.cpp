/*
 * Builds text from MSVC-style wide formats and edits the UTF-16 string that a CString holds.
 * FormatWide is the core of the formatting half: it walks the format once, hands numbers to
 * snprintf with a rebuilt conversion, and pads characters and strings itself; Format, AppendFormat
 * and FormatV store or append what it returns. The editing half works on m_str in UTF-16 units,
 * clamping or rejecting bad positions so that callers get an empty result, -1 or unchanged text.
 * Code that writes through GetBuffer must call ReleaseBuffer before the length is right again.
 */
#include "platform/mfc/cstring.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/win/wstr.h"

namespace platform {
namespace {

// Fills up to `width` with spaces and never cuts: "ab" at width 5 gains three spaces, while a
// longer text or a width of -1 (none given) leaves it as it is.
std::u16string Pad(std::u16string text, int width, bool left) {
  if (width > 0 && static_cast<int>(text.size()) < width) {
    std::u16string pad(static_cast<size_t>(width) - text.size(), u' ');
    text = left ? text + pad : pad + text;
  }
  return text;
}

}  // namespace

std::u16string FormatWide(const WCHAR* format, va_list args) {
  std::u16string out;
  if (!format) return out;
  va_list ap;
  // Arguments are taken from a copy, so the caller's list is not advanced.
  va_copy(ap, args);
  for (const WCHAR* p = format; *p; ++p) {
    if (*p != u'%') {
      out += *p;
      continue;
    }
    if (p[1] == u'%') {
      out += u'%';
      ++p;
      continue;
    }
    // %[flags][width][.precision][length]type
    std::string conversion = "%";
    // q reads ahead while p stays on the '%'; p moves only once a type letter is found.
    const WCHAR* q = p + 1;
    bool leftAlign = false;
    while (*q && std::u16string_view(u"-+ #0").find(*q) != std::u16string_view::npos) {
      if (*q == u'-') leftAlign = true;
      conversion += static_cast<char>(*q++);
    }
    // -1 means not given. A '.' without digits gives precision 0, so %.s prints nothing, and a
    // negative precision from '*' counts as not given.
    int width = -1, precision = -1;
    if (*q == u'*') {
      width = va_arg(ap, int);
      if (width < 0) leftAlign = true, width = -width;
      ++q;
    } else if (*q >= u'0' && *q <= u'9') {
      width = 0;
      while (*q >= u'0' && *q <= u'9') width = width * 10 + (*q++ - u'0');
    }
    if (*q == u'.') {
      ++q;
      precision = 0;
      if (*q == u'*') {
        precision = va_arg(ap, int);
        ++q;
      } else {
        while (*q >= u'0' && *q <= u'9') precision = precision * 10 + (*q++ - u'0');
      }
    }
    // Values taken from '*' are written back as digits, so snprintf needs just the one value: %*d
    // with 6 and 42 becomes "%6lld" and yields four spaces and 42.
    if (width >= 0) conversion += std::to_string(width);
    if (precision >= 0) conversion += "." + std::to_string(precision);
    int size = 32;  // MSVC: int and long are 32 bits
    bool wideArg = true;
    if (q[0] == u'I' && q[1] == u'6' && q[2] == u'4') size = 64, q += 3;
    else if (q[0] == u'I' && q[1] == u'3' && q[2] == u'2') size = 32, q += 3;
    else if (q[0] == u'l' && q[1] == u'l') size = 64, q += 2;
    else if (*q == u'l' || *q == u'w') ++q;
    else if (*q == u'h') wideArg = false, ++q;
    else if (*q == u'z' || *q == u'I') size = 64, ++q;
    const WCHAR type = *q;
    // A format that ends inside a conversion stops here and drops the unfinished part: "50%" gives
    // "50".
    if (!type) break;
    p = q;
    // Holds one converted number; snprintf cuts anything beyond 511 characters.
    char buf[512];
    switch (type) {
      case u'd':
      case u'i': {
        // Read at the size the caller passed, then widened with its sign, so one "lld" conversion
        // serves both sizes.
        long long v = size == 64 ? va_arg(ap, long long) : static_cast<long long>(va_arg(ap, int));
        snprintf(buf, sizeof buf, (conversion + "lld").c_str(), v);
        out += Utf8ToUtf16(buf);
        break;
      }
      case u'u':
      case u'x':
      case u'X':
      case u'o': {
        // The 32-bit case goes through unsigned int to avoid sign extension: %x with -1 gives
        // ffffffff, not sixteen f's.
        unsigned long long v =
            size == 64 ? va_arg(ap, unsigned long long) : static_cast<unsigned long long>(va_arg(ap, unsigned int));
        snprintf(buf, sizeof buf, (conversion + "ll" + static_cast<char>(type)).c_str(), v);
        out += Utf8ToUtf16(buf);
        break;
      }
      case u'f':
      case u'e':
      case u'E':
      case u'g':
      case u'G': {
        double v = va_arg(ap, double);
        snprintf(buf, sizeof buf, (conversion + static_cast<char>(type)).c_str(), v);
        out += Utf8ToUtf16(buf);
        break;
      }
      case u'p': {
        void* v = va_arg(ap, void*);
        snprintf(buf, sizeof buf, "%p", v);
        out += Utf8ToUtf16(buf);
        break;
      }
      case u'c':
      case u'C': {
        int v = va_arg(ap, int);
        std::u16string text;
        // A wide %c keeps the UTF-16 unit as it is; %C and %hc take one byte through the ANSI code
        // page.
        if (type == u'c' && wideArg) text = std::u16string(1, static_cast<char16_t>(v));
        else text = AnsiToWide(std::string(1, static_cast<char>(v)));
        out += Pad(text, width, leftAlign);
        break;
      }
      case u's':
      case u'S': {
        std::u16string text;
        // Picks the argument's width: %s reads wide text, %S and %hs read 8-bit text. A null
        // pointer prints as (null) in both branches.
        if ((type == u's') == wideArg) {
          const WCHAR* s = va_arg(ap, const WCHAR*);
          text = s ? s : u"(null)";
        } else {
          const char* s = va_arg(ap, const char*);
          text = s ? AnsiToWide(s) : u"(null)";
        }
        // Precision cuts before the width pads, so %5.2s with "abc" gives three spaces and "ab".
        if (precision >= 0 && static_cast<int>(text.size()) > precision) text.resize(static_cast<size_t>(precision));
        out += Pad(text, width, leftAlign);
        break;
      }
      default:
        // An unknown type comes out as '%' and its letter, without flags or width: %5y gives %y.
        out += u'%';
        out += type;
        break;
    }
  }
  va_end(ap);
  return out;
}

std::u16string FormatWideArgs(const WCHAR* format, ...) {
  va_list args;
  va_start(args, format);
  std::u16string out = FormatWide(format, args);
  va_end(args);
  return out;
}

}  // namespace platform

CString::CString(const char* ansi) : m_str(ansi ? platform::AnsiToWide(ansi) : u"") {}

// Growing fills the new room with NULs, which lets ReleaseBuffer find the end of shorter text. The
// pointer holds only until the string is next changed.
WCHAR* CString::GetBuffer(int minLength) {
  if (minLength > GetLength()) m_str.resize(static_cast<size_t>(minLength));
  return m_str.data();
}

// Sets the exact length, cutting the text or filling it with NULs; a negative length counts as 0.
WCHAR* CString::GetBufferSetLength(int length) {
  m_str.resize(static_cast<size_t>(std::max(length, 0)));
  return m_str.data();
}

// With a negative length the text ends at its first NUL, or keeps its full length if it has none.
// A given length can only shorten the text.
void CString::ReleaseBuffer(int newLength) {
  if (newLength < 0) {
    size_t n = m_str.find(u'\0');
    if (n != std::u16string::npos) m_str.resize(n);
  } else {
    m_str.resize(std::min(static_cast<size_t>(newLength), m_str.size()));
  }
}

void CString::Format(const WCHAR* format, ...) {
  va_list args;
  va_start(args, format);
  // The result is complete before m_str is replaced, so the string's own text may be among the
  // arguments.
  m_str = platform::FormatWide(format, args);
  va_end(args);
}

void CString::AppendFormat(const WCHAR* format, ...) {
  va_list args;
  va_start(args, format);
  m_str += platform::FormatWide(format, args);
  va_end(args);
}

void CString::FormatV(const WCHAR* format, va_list args) { m_str = platform::FormatWide(format, args); }

int CString::Find(WCHAR ch, int start) const {
  if (start < 0 || start > GetLength()) return -1;
  size_t n = m_str.find(ch, static_cast<size_t>(start));
  return n == std::u16string::npos ? -1 : static_cast<int>(n);
}

// A start equal to the length is allowed, and an empty `sub` is found at `start` itself.
int CString::Find(const WCHAR* sub, int start) const {
  if (!sub || start < 0 || start > GetLength()) return -1;
  size_t n = m_str.find(sub, static_cast<size_t>(start));
  return n == std::u16string::npos ? -1 : static_cast<int>(n);
}

int CString::ReverseFind(WCHAR ch) const {
  size_t n = m_str.rfind(ch);
  return n == std::u16string::npos ? -1 : static_cast<int>(n);
}

int CString::Replace(const WCHAR* oldText, const WCHAR* newText) {
  if (!oldText || !*oldText) return 0;
  // Copies, because either argument may point into the text being changed.
  const std::u16string from = oldText, to = newText ? newText : u"";
  int count = 0;
  // The search resumes behind the inserted text, so a replacement containing the old text is not
  // replaced again: "a" to "aa" turns "aba" into "aabaa" and returns 2.
  for (size_t pos = m_str.find(from); pos != std::u16string::npos; pos = m_str.find(from, pos + to.size())) {
    m_str.replace(pos, from.size(), to);
    ++count;
  }
  return count;
}

int CString::Replace(WCHAR oldCh, WCHAR newCh) {
  int count = 0;
  for (auto& c : m_str)
    if (c == oldCh) c = newCh, ++count;
  return count;
}

int CString::Remove(WCHAR ch) {
  size_t before = m_str.size();
  std::erase(m_str, ch);
  return static_cast<int>(before - m_str.size());
}

int CString::Insert(int index, const WCHAR* text) {
  // A negative index inserts at the front, one past the end appends.
  index = std::clamp(index, 0, GetLength());
  if (text) m_str.insert(static_cast<size_t>(index), text);
  return GetLength();
}

int CString::Delete(int index, int count) {
  if (index >= 0 && index < GetLength() && count > 0) m_str.erase(static_cast<size_t>(index), static_cast<size_t>(count));
  return GetLength();
}

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

CString CString::Mid(int first, int count) const {
  first = std::clamp(first, 0, GetLength());
  // Limited after `first` is, so the range stays inside the text: Mid(3, 9) of "hello" gives "lo".
  count = std::clamp(count, 0, GetLength() - first);
  return CString(m_str.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

CString CString::Left(int count) const { return Mid(0, count); }

CString CString::Right(int count) const {
  count = std::clamp(count, 0, GetLength());
  return Mid(GetLength() - count, count);
}

// Changes A to Z only; accented and other letters stay as they are.
CString& CString::MakeLower() {
  for (auto& c : m_str)
    if (c >= u'A' && c <= u'Z') c = static_cast<WCHAR>(c + 32);
  return *this;
}

CString& CString::MakeUpper() {
  for (auto& c : m_str)
    if (c >= u'a' && c <= u'z') c = static_cast<WCHAR>(c - 32);
  return *this;
}

namespace {
// The range runs from tab to carriage return; a no-break space does not count, so trimming keeps
// it.
bool IsSpace(WCHAR c) { return c == u' ' || (c >= u'\t' && c <= u'\r') || c == 0x3000; }
}  // namespace

CString& CString::TrimLeft() {
  size_t i = 0;
  while (i < m_str.size() && IsSpace(m_str[i])) ++i;
  m_str.erase(0, i);
  return *this;
}

CString& CString::TrimRight() {
  while (!m_str.empty() && IsSpace(m_str.back())) m_str.pop_back();
  return *this;
}

CString& CString::Trim() { return TrimLeft().TrimRight(); }

int CString::Compare(const WCHAR* other) const { return platform::WideCompare(m_str.c_str(), other ? other : u""); }

int CString::CompareNoCase(const WCHAR* other) const {
  return platform::WideCompareNoCase(m_str.c_str(), other ? other : u"");
}
