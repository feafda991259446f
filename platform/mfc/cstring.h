// CString as the programs use it: UTF-16 text with MFC's operations and printf-style formatting
// in MSVC's dialect (%s is wide, %S narrow, %I64d 64-bit, l is 32-bit).
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

#include "platform/win/types.h"

namespace platform {
// Formats in MSVC's wide printf dialect.
std::u16string FormatWide(const WCHAR* format, va_list args);
std::u16string FormatWideArgs(const WCHAR* format, ...);
}  // namespace platform

class CString {
 public:
  CString() = default;
  CString(const WCHAR* s) : m_str(s ? s : u"") {}  // NOLINT: converts like MFC's
  CString(const WCHAR* s, int length) : m_str(s ? std::u16string(s, static_cast<size_t>(length)) : u"") {}
  CString(const std::u16string& s) : m_str(s) {}  // NOLINT
  CString(std::u16string&& s) : m_str(std::move(s)) {}  // NOLINT
  // From 8-bit text in the thread's ANSI code page.
  CString(const char* ansi);  // NOLINT
  CString(WCHAR ch, int repeat = 1) : m_str(static_cast<size_t>(repeat > 0 ? repeat : 0), ch) {}

  int GetLength() const { return static_cast<int>(m_str.size()); }
  bool IsEmpty() const { return m_str.empty(); }
  void Empty() { m_str.clear(); }
  const WCHAR* GetString() const { return m_str.c_str(); }
  operator const WCHAR*() const { return m_str.c_str(); }  // NOLINT
  const std::u16string& str() const { return m_str; }

  WCHAR GetAt(int i) const { return m_str.at(static_cast<size_t>(i)); }
  void SetAt(int i, WCHAR ch) { m_str.at(static_cast<size_t>(i)) = ch; }
  WCHAR operator[](int i) const { return GetAt(i); }

  // A writable buffer of at least `minLength` characters; ReleaseBuffer takes the text up to the
  // first NUL (or `newLength` when given).
  WCHAR* GetBuffer(int minLength = 0);
  WCHAR* GetBufferSetLength(int length);
  void ReleaseBuffer(int newLength = -1);

  void Format(const WCHAR* format, ...);
  void AppendFormat(const WCHAR* format, ...);
  void FormatV(const WCHAR* format, va_list args);

  int Find(WCHAR ch, int start = 0) const;
  int Find(const WCHAR* sub, int start = 0) const;
  int ReverseFind(WCHAR ch) const;
  int Replace(const WCHAR* oldText, const WCHAR* newText);
  int Replace(WCHAR oldCh, WCHAR newCh);
  int Remove(WCHAR ch);
  int Insert(int index, const WCHAR* text);
  int Delete(int index, int count = 1);
  CString Mid(int first) const;
  CString Mid(int first, int count) const;
  CString Left(int count) const;
  CString Right(int count) const;
  CString& MakeLower();
  CString& MakeUpper();
  CString& Trim();
  CString& TrimLeft();
  CString& TrimRight();
  int Compare(const WCHAR* other) const;
  int CompareNoCase(const WCHAR* other) const;

  CString& operator=(const WCHAR* s) {
    m_str = s ? s : u"";
    return *this;
  }
  CString& operator=(const char* ansi) { return *this = CString(ansi); }
  CString& operator+=(const CString& s) {
    m_str += s.m_str;
    return *this;
  }
  CString& operator+=(const WCHAR* s) {
    if (s) m_str += s;
    return *this;
  }
  CString& operator+=(WCHAR ch) {
    m_str += ch;
    return *this;
  }

  friend CString operator+(const CString& a, const CString& b) { return CString(a.m_str + b.m_str); }
  friend CString operator+(const CString& a, const WCHAR* b) { return CString(a.m_str + (b ? b : u"")); }
  friend CString operator+(const WCHAR* a, const CString& b) { return CString((a ? a : u"") + b.m_str); }
  friend CString operator+(const CString& a, WCHAR b) { return CString(a.m_str + b); }
  friend bool operator==(const CString& a, const CString& b) { return a.m_str == b.m_str; }
  friend bool operator==(const CString& a, const WCHAR* b) { return a.m_str == (b ? b : u""); }
  friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }
  friend bool operator!=(const CString& a, const WCHAR* b) { return !(a == b); }
  friend bool operator<(const CString& a, const CString& b) { return a.m_str < b.m_str; }

 private:
  std::u16string m_str;
};

using CStringW = CString;
