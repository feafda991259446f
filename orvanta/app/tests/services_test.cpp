#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "app_fixture.h"
#include "orvanta/app/MainCharacter.h"

namespace {

using orvanta_test::LogTail;
using orvanta_test::Utf8;

TEST(ServerClock, FollowsTheHostsReportWithoutOverflow) {
  CTimeCounter counter;
  platform::AdvanceClockForTesting(2500);
  SetServerTimeFromHost(1700000000u);
  EXPECT_EQ(g_nServerTimeOffset, 1699999998);
  platform::AdvanceClockForTesting(7500);
  EXPECT_EQ(GetServerTime(), 1700000008u);
  EXPECT_EQ(GetServerTimeMs(), 1699999998ull * 1000 + 10000);

  CTimeCounter fresh;
  platform::AdvanceClockForTesting(5500);
  SetServerTimeFromHost(1000);
  EXPECT_EQ(GetServerTime(), 995u + 5u);
  EXPECT_EQ(g_nServerTimeOffset, 995);
  // Values near the ends of the range wrap as 32-bit values instead of overflowing.
  SetServerTimeFromHost(0xFFFFFFFFu);
  EXPECT_EQ(static_cast<uint32_t>(g_nServerTimeOffset), 0xFFFFFFFFu - 5u);
  EXPECT_EQ(GetServerTime(), 0xFFFFFFFFu);
}

TEST(WebReply, IsJudgedByTheTypesOfItsThreeMembers) {
  struct Case {
    const char* text;
    bool ok;
    const char* logged;
  };
  const Case cases[] = {
      {R"({"code":0,"data":{"x":1},"error":""})", true, nullptr},
      {R"({"code":5,"data":{},"error":"\u5931\u8d25"})", true, "Web操作失败：失败"},
      {R"({"code":0,"data":[],"error":""})", false, "Web返回数据类型不对"},
      {R"({"code":"1","data":{},"error":""})", false, "Web返回数据类型不对"},
      {R"({"code":1.5,"data":{},"error":""})", false, "Web返回数据类型不对"},
      {"not json", false, "Web返回数据不对，解析失败"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    LogTail log;
    Json::Value root;
    EXPECT_EQ(ParseWebReply(c.text, root), c.ok);
    if (c.logged) {
      EXPECT_TRUE(log.Contains(Utf8(c.logged))) << log.Text();
    }
  }
}

TEST(Conversions, ReplaceWhatDoesNotConvertAndSaySo) {
  LogTail log;
  EXPECT_EQ(Utf8ToWide("ok\xC3").str(), u"ok\uFFFD");
  EXPECT_TRUE(log.Contains(Utf8("[Utf8ToWide] 文本转换失败")));
  EXPECT_EQ(WideToAnsi(CString(u"a\u0E01")), "a?");
  EXPECT_EQ(Utf8ToAnsi("\xE6\x8F\x90\xE7\xA4\xBA"), std::string("提示"));
}

}  // namespace
