/*
 * Checks code page conversion, path translation and number parsing against the results Windows
 * gives. Decode and Encode wrap the usual pair of calls, one to measure and one to fill. The
 * thread locale is state that outlasts a test, so the tests using CP_THREAD_ACP set it first.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/win/win32.h"

namespace {

// The length is passed explicitly, so no terminator is counted or written. A refused conversion
// measures 0 and comes back as an empty string.
std::u16string Decode(UINT cp, const std::string& bytes, DWORD flags = 0) {
  int n = MultiByteToWideChar(cp, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::u16string out(static_cast<size_t>(n), u'\0');
  if (n) MultiByteToWideChar(cp, flags, bytes.data(), static_cast<int>(bytes.size()), out.data(), n);
  return out;
}

std::string Encode(UINT cp, const std::u16string& text, BOOL* usedDefault = nullptr) {
  int n = WideCharToMultiByte(cp, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                              usedDefault);
  std::string out(static_cast<size_t>(n), '\0');
  if (n)
    WideCharToMultiByte(cp, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr,
                        usedDefault);
  return out;
}

TEST(CodePages, TextRoundTripsThroughThreadCodePageAndUtf8) {
  // Locale 0x804 makes 936 the thread's code page, which the byte comparisons below depend on.
  ASSERT_TRUE(SetThreadLocale(0x804));
  const std::u16string text = u"加载皮肤文件失败，请联系客服人员。Pemba提示";
  // Literals of the programs are code page 936 bytes already.
  EXPECT_EQ(Encode(CP_THREAD_ACP, text), std::string("加载皮肤文件失败，请联系客服人员。Pemba提示"));
  EXPECT_EQ(Decode(CP_THREAD_ACP, Encode(CP_THREAD_ACP, text)), text);
  EXPECT_EQ(Decode(CP_UTF8, Encode(CP_UTF8, text)), text);
  EXPECT_EQ(Encode(CP_UTF8, u"\U0001F600"), "\xF0\x9F\x98\x80");  // surrogate pairs
  // A character past the basic plane that the code page lacks is one "?", not one per unit.
  EXPECT_EQ(Encode(CP_THREAD_ACP, u"a\U0001F600b"), "a?b");
}

TEST(CodePages, CountsIncludeTheTerminatorWhenLengthIsMinusOne) {
  const char* ansi = "ab";
  // Two letters and the terminator make 3, so the two-unit buffer below is one short.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, ansi, -1, nullptr, 0), 3);
  WCHAR small[2];
  // Cleared first, so that the error read afterwards can only come from the call under test.
  SetLastError(0);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, ansi, -1, small, 2), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, ansi, 0, nullptr, 0), 0);
}

TEST(CodePages, InvalidInputIsReplacedOrRefusedOnRequest) {
  struct Case {
    UINT cp;
    std::string bytes;
    std::u16string replaced;
  };
  // In these cases each rejected byte yields one U+FFFD: the three bytes of the encoded surrogate
  // give three.
  const Case cases[] = {
      {CP_UTF8, "a\xC3", u"a\uFFFD"},                    // cut-off sequence
      {CP_UTF8, "\xC0\xAF", u"\uFFFD\uFFFD"},            // overlong
      {CP_UTF8, "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // encoded surrogate
      {936, "x\x81", u"x\uFFFD"},                        // lead byte without its trail
      {936, "\xFF", u"\uFFFD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(Decode(c.cp, c.bytes), c.replaced);
    SetLastError(0);
    // With this flag even the measuring call, which has no output buffer, must fail.
    EXPECT_EQ(MultiByteToWideChar(c.cp, MB_ERR_INVALID_CHARS, c.bytes.data(),
                                  static_cast<int>(c.bytes.size()), nullptr, 0),
              0);
    EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
  }
  BOOL usedDefault = FALSE;
  EXPECT_EQ(Encode(936, u"a\u00E9\u0E01b", &usedDefault),
            "a\xA8\xA6?b");  // e-acute exists in 936, Thai does not
  EXPECT_TRUE(usedDefault);
}

TEST(CodePages, ThreadLocaleChoosesTheThreadCodePage) {
  // The same letter shows which code page is in force: one byte under 0x409, two under 0x804. The
  // last check expects an unknown locale to be refused.
  ASSERT_TRUE(SetThreadLocale(0x409));
  EXPECT_EQ(Encode(CP_THREAD_ACP, u"\u00E9"), "\xE9");
  ASSERT_TRUE(SetThreadLocale(0x804));
  EXPECT_EQ(Encode(CP_THREAD_ACP, u"\u00E9"), "\xA8\xA6");
  EXPECT_FALSE(SetThreadLocale(0x123));
}

TEST(CodePages, WindowsPathsBecomeNativePathsWithoutSplittingCharacters) {
  // 0x5C is a trail byte of this character in code page 936; it is not a separator.
  const std::string ansi = std::string("log\\") + "\xD5\x5C" + "\\a.txt";
  const std::u16string decoded = platform::AnsiToWide("\xD5\x5C");
  // One unit proves that both bytes were read as a single character; otherwise the path check
  // below would prove nothing.
  ASSERT_EQ(decoded.size(), 1u);
  EXPECT_EQ(platform::NativePathAnsi(ansi), "log/" + platform::Utf16ToUtf8(decoded) + "/a.txt");
}

// Expects 32-bit limits even where long has 64 bits. Atoi32 clamps to the int32 range. Strtoul32
// negates modulo 2^32, so "-5" gives 4294967296 - 5 = 4294967291, while a magnitude too large for
// 32 bits gives UINT32_MAX.
TEST(Crt, ConversionsHaveThirtyTwoBitWindowsSemantics) {
  struct Case {
    const char* text;
    int32_t atoi;
    uint32_t strtoul;
  };
  const Case cases[] = {
      {"123", 123, 123},
      {"-5", -5, 4294967291u},
      {"2147483648", INT32_MAX, 2147483648u},
      {"-2147483649", INT32_MIN, 2147483647u},
      {"4294967296", INT32_MAX, UINT32_MAX},
      {"12abc", 12, 12},
      {"abc", 0, 0},
      {"", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(platform::Atoi32(c.text), c.atoi);
    EXPECT_EQ(platform::Strtoul32(c.text, nullptr, 10), c.strtoul);
  }
}

}  // namespace
