/*
 * Checks the shell's helper functions through their results and the log lines they leave: server
 * time, web reply parsing, text conversion, coin and nickname formatting, and opening links. Most
 * tests run a table of inputs against expected outputs. The clock test moves a held clock forward
 * by hand, and the link test puts a small script in place of the desktop opener and reads back
 * what it received. Expected log text passes through Utf8 before it is compared.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

#include "orvanta/app/core/Helpers.h"
#include "orvanta/app/core/MainCharacter.h"
#include "platform/win/clock.h"
#include "testing/app_fixture.h"
#include "testing/test_files.h"

namespace {

using orvanta_test::LogTail;
using orvanta_test::Utf8;

TEST(ServerClock, FollowsTheHostsReportWithoutOverflow) {
  platform::ScopedClockHoldForTesting hold;
  CTimeCounter counter;
  platform::AdvanceClockForTesting(2500);
  // The offset is the host's time less the whole seconds counted so far: 2500 ms counts as 2,
  // giving 1700000000 - 2 = 1699999998.
  SetServerTimeFromHost(1700000000u);
  EXPECT_EQ(g_nServerTimeOffset, 1699999998);
  platform::AdvanceClockForTesting(7500);
  // 2500 + 7500 ms make 10 whole seconds, so the time reads 1699999998 + 10.
  EXPECT_EQ(GetServerTime(), 1700000008u);
  // Real milliseconds pass too while the test runs (a loaded machine may hold it for a while).
  EXPECT_GE(GetServerTimeMs(), 1699999998ull * 1000 + 10000);
  EXPECT_LT(GetServerTimeMs(), 1699999998ull * 1000 + 70000);

  // A new counter starts the elapsed time again. 5500 ms then counts as 5 seconds and the offset
  // is 1000 - 5; continuing from the earlier 10 seconds would give 985.
  CTimeCounter fresh;
  platform::AdvanceClockForTesting(5500);
  SetServerTimeFromHost(1000);
  EXPECT_EQ(GetServerTime(), 995u + 5u);
  EXPECT_EQ(g_nServerTimeOffset, 995);
  // Values near the ends of the range wrap as 32-bit values instead of overflowing.
  SetServerTimeFromHost(0xFFFFFFFFu);
  // 0xFFFFFFFF - 5 is 0xFFFFFFFA, which is -6 as a signed 32-bit value, hence the cast. Adding the
  // 5 elapsed seconds brings back 0xFFFFFFFF.
  EXPECT_EQ(static_cast<uint32_t>(g_nServerTimeOffset), 0xFFFFFFFFu - 5u);
  EXPECT_EQ(GetServerTime(), 0xFFFFFFFFu);
}

TEST(WebReply, IsJudgedByTheTypesOfItsThreeMembers) {
  struct Case {
    std::string text;
    bool ok;
    const char* logged;
    bool succeeded = false;
  };
  // The brackets balance, so only the depth of nesting can make this fail, and it must be reported
  // as a parse failure, not as a wrong type like the shallow array [1,2].
  const std::string deep = std::string(5000, '[') + std::string(5000, ']');
  const std::string deepData =
      R"({"code":0,"data":)" + std::string(5000, '[') + std::string(5000, ']') + R"(,"error":""})";
  // A true ok means only that the three members have the right types. A nonzero code still parses,
  // but does not succeed and logs the error text. Integers up to 64 bits count as a code; the
  // 30-digit one does not.
  const Case cases[] = {
      {R"({"code":-1,"data":{},"error":"x"})", true, "Web操作失败：x"},
      {R"({"code":18446744073709551615,"data":{},"error":"x"})", true, "Web操作失败：x"},
      {R"({"code":9223372036854775808,"data":{},"error":"x"})", true, "Web操作失败：x"},
      {R"({"code":123456789012345678901234567890,"data":{},"error":""})", false, "Web返回数据类型不对"},
      {R"({"data":{},"error":""})", false, "Web返回数据类型不对"},
      {R"({"code":null,"data":{},"error":""})", false, "Web返回数据类型不对"},
      {R"({"code":true,"data":{},"error":""})", false, "Web返回数据类型不对"},
      {R"({"code":0,"data":"x","error":""})", false, "Web返回数据类型不对"},
      {R"({"code":0,"data":{},"error":7})", false, "Web返回数据类型不对"},
      {R"({"code":0,"data":{}})", false, "Web返回数据类型不对"},
      {R"([1,2])", false, "Web返回数据类型不对"},
      {deep, false, "Web返回数据不对，解析失败"},
      {deepData, false, "Web返回数据不对，解析失败"},
      {R"({"code":0,"data":{"x":1},"error":""})", true, nullptr, true},
      {R"({"code":5,"data":{},"error":"\u5931\u8d25"})", true, "Web操作失败：失败"},
      {R"({"code":0,"data":[],"error":""})", false, "Web返回数据类型不对"},
      {R"({"code":"1","data":{},"error":""})", false, "Web返回数据类型不对"},
      {R"({"code":1.5,"data":{},"error":""})", false, "Web返回数据类型不对"},
      {"not json", false, "Web返回数据不对，解析失败"},
  };
  for (const auto& c : cases) {
    // The nested rows run to 10,000 characters or more, so the trace is cut.
    SCOPED_TRACE(c.text.substr(0, 80));
    LogTail log;
    Json::Value root;
    EXPECT_EQ(ParseWebReply(c.text, root), c.ok);
    // The && keeps WebReplySucceeded from being asked about a reply that did not parse.
    EXPECT_EQ(ParseWebReply(c.text, root) && WebReplySucceeded(root), c.succeeded);
    if (c.logged) {
      EXPECT_TRUE(log.Contains(Utf8(c.logged))) << log.Text().substr(0, 400);
    }
  }
}

TEST(Conversions, ReplaceWhatDoesNotConvertAndSaySo) {
  LogTail log;
  // 0xC3 opens a two-byte UTF-8 sequence that never gets its second byte, so U+FFFD takes its
  // place.
  EXPECT_EQ(Utf8ToWide("ok\xC3").str(), u"ok\uFFFD");
  EXPECT_TRUE(log.Contains(Utf8("[Utf8ToWide] 文本转换失败")));
  // The Thai letter has no code page 936 form and becomes a question mark.
  EXPECT_EQ(WideToAnsi(CString(u"a\u0E01")), "a?");
  EXPECT_EQ(Utf8ToAnsi("\xE6\x8F\x90\xE7\xA4\xBA"), std::string("提示"));
}

}  // namespace

namespace {

TEST(Formatting, CoinAmountsAndNickNamesAsTheWindowsShowThem) {
  struct Coin {
    uint32_t hundredths;
    const char16_t* plain;
    const char16_t* wan;
  };
  // Amounts are in hundredths of a coin, and trailing zeros are dropped. From 10000 coins (1000000
  // hundredths) the second form counts in 万 with at most two rounded decimals: 123456700 is
  // 1234567 coins, or 123.4567万, shown as 123.46万.
  const Coin coins[] = {
      {1200, u"12", u"12"},
      {1250, u"12.5", u"12.5"},
      {1205, u"12.05", u"12.05"},
      {5, u"0.05", u"0.05"},
      {0, u"0", u"0"},
      {10, u"0.1", u"0.1"},
      {100, u"1", u"1"},
      {101, u"1.01", u"1.01"},
      {999999, u"9999.99", u"9999.99"},
      {1000000, u"10000", u"1万"},
      {100000000, u"1000000", u"100万"},
      {123456700, u"1234567", u"123.46万"},
      {4294967295u, u"42949672.95", u"4294.97万"},
  };
  for (const auto& c : coins) {
    SCOPED_TRACE(c.hundredths);
    EXPECT_EQ(FormatCoinText(c.hundredths), CString(c.plain));
    EXPECT_EQ(FormatCoinTextWan(c.hundredths), CString(c.wan));
    CString game;
    FormatCoinText(c.hundredths, game);
    EXPECT_EQ(game, CString(c.plain));
  }
  struct Nick {
    const char16_t* in;
    const char16_t* out;
  };
  // The limit is 16 bytes with a Chinese character counted as two, and a cut never leaves half a
  // character: one letter and seven characters take 15 bytes, and the eighth would end at 17.
  const Nick nicks[] = {
      {u"abcdefghijklmnop", u"abcdefghijklmnop"},     // 16 bytes: kept whole
      {u"abcdefghijklmnopq", u"abcdefghijklmnop…"},   // 17 bytes: cut
      {u"一二三四五六七八九", u"一二三四五六七八…"},  // 18 bytes: eight characters fit
      {u"a一二三四五六七八", u"a一二三四五六七…"},    // 17 bytes: the half character goes
      {u"", u""},
  };
  for (const auto& n : nicks)
    EXPECT_EQ(TruncateNickName(n.in), CString(n.out)) << platform::Utf16ToUtf8(n.in);
  EXPECT_EQ(IntToCString(-42), CString(u"-42"));
  EXPECT_STREQ(FormatText("%s-%d", "a", 7), "a-7");
}

TEST(Links, OnlyWebAddressesGoToTheDesktopOpenerAsOneArgument) {
  const std::string record = "/tmp/orvanta_opened_" + std::to_string(getpid());
  const std::string opener = record + ".sh";
  {
    // The inner scope flushes and closes the script before it is run; Linux refuses to execute a
    // file still open for writing.
    std::ofstream script(opener);
    script << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\" >> " << record << "; done\necho >> "
           << record << "\n";
  }
  chmod(opener.c_str(), 0700);
  setenv("ORVANTA_OPENER", opener.c_str(), 1);
  LogTail log;
  EXPECT_TRUE(OpenUrl("https://example.test/a b?x=1;rm -rf /"));
  EXPECT_FALSE(OpenUrl("file:///etc/passwd"));
  EXPECT_FALSE(OpenUrl("javascript:alert(1)"));
  EXPECT_FALSE(OpenUrl(nullptr));
  EXPECT_TRUE(log.Contains(Utf8("只打开http和https地址，已拒绝：file:///etc/passwd")));
  // A loaded machine starts it late.
  const std::string text = test_child::FirstLineOnceWritten(record, std::chrono::seconds(10));
  // A single pair of brackets shows that the space and the semicolon stayed inside one argument
  // and no shell split the address.
  EXPECT_EQ(text, "[https://example.test/a b?x=1;rm -rf /]");
  // The variable belongs to the whole process, so it is cleared before the script it names is
  // deleted.
  unsetenv("ORVANTA_OPENER");
  unlink(opener.c_str());
  unlink(record.c_str());
}

}  // namespace
