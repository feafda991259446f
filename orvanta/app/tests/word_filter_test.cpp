// The sensitive-word filter: the levels, the word file, the host's lists, MD5 and the web update.
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "orvanta/app/MainFrm.h"
#include "orvanta/app/OrvantaApp.h"
#include "orvanta/app/core/SetupConfig.h"
#include "orvanta/app/text/SensitiveWordFilter.h"
#include "orvanta/app/web/Md5.h"
#include "orvanta/app/web/ObserverManage.h"
#include "rc_fixture.h"
#include "testing/app_fixture.h"
#include "web_sim_process.h"

extern char** environ;

namespace {

using orvanta_test::DrainMessages;
using orvanta_test::LogTail;
using orvanta_test::TempFolder;
using orvanta_test::Utf8;
using orvanta_test::WriteFile;

std::string Crlf(std::initializer_list<const char*> lines) {
  std::string out;
  for (const char* line : lines) out += Utf8(line) + "\r\n";  // literals are CP936; the file is UTF-8
  return out;
}

const std::string kWords = Crlf({"// test words",
                                 "before any section",
                                 "//特级敏感词",
                                 "敏感",
                                 "AB",
                                 "ABC",
                                 "//一级敏感词",
                                 "坏词",
                                 "//二级敏感词",
                                 "ab",
                                 "//三级敏感词",
                                 "三级",
                                 "//四级敏感词",
                                 "四级",
                                 "//运营敏感词",
                                 "运营词",
                                 "//竞品敏感词",
                                 "星河直播1",
                                 "彩云直播2",
                                 "月光秀场",
                                 "9"});

std::string Filter(const CSensitiveWordFilter& filter, const std::string& utf8) {
  CString text(platform::Utf8ToUtf16(utf8));
  filter.FilterText(text);
  return platform::Utf16ToUtf8(text.str());
}

class WordFilter : public ::testing::Test {
 protected:
  std::string WordFile(const std::string& bytes) {
    const std::string path = dir_ / "FilterString.txt";
    WriteFile(path, bytes);
    return path;
  }
  TempFolder dir_{"words"};
};

TEST_F(WordFilter, EachLevelMasksAsItShould) {
  CSensitiveWordFilter filter(WordFile(kWords), false);
  ASSERT_TRUE(filter.IsPatternUsable());
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"敏感", "**"},
      {"敏 感", "**"},
      {"说敏哈感话", "说**话"},  // fillers between the characters
      {"敏1感", "敏1感"},        // digits stop a filler run
      {"敏a感", "敏a感"},        // so do a, e and f
      {"敏X感", "**"},           // other letters do not
      {"ABC", "**C"},            // the first word in order wins at a position
      {"AxBxB!", "**!"},         // fillers are greedy
      {"abc", "**c"},            // level 2 is case-sensitive, plain text
      {"坏词和坏词", "**和**"},
      {"三级四级", "****"},
      {"运营词", "运营词"},           // kept, not applied
      {"来星河直播看", "来Pemba看"},  // competitor rule: final 1 gives "Pemba"
      {"彩云直播", "**"},             // final 2: "**"
      {"月光秀场见", "**见"},         // no final digit: the whole word
      {"9", "9"},                     // a bare digit leaves nothing to look for
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Filter(filter, Utf8(c.in)), Utf8(c.out)) << Utf8(c.in);
}

TEST_F(WordFilter, LongTextsWithoutAMatchStayCheap) {
  CSensitiveWordFilter filter(WordFile(Crlf({"//特级敏感词", "敏感词语", "敏x"})), false);
  // Many starts, many places for every character, never the last: a backtracking engine would
  // try each combination.
  std::string text;
  for (int i = 0; i < 400; ++i) text += Utf8("敏感词 ");
  EXPECT_EQ(Filter(filter, text), text);
  EXPECT_EQ(Filter(filter, text + Utf8("语")), "**");
}

TEST_F(WordFilter, TheWordFileFormatIsStrict) {
  LogTail log;
  CSensitiveWordFilter lf(WordFile("//特级敏感词\n敏感\n//一级敏感词\n坏词\n"), false);
  for (int level = 1; level <= 7; ++level) EXPECT_TRUE(lf.Words(level).empty());
  EXPECT_FALSE(lf.IsPatternUsable());
  EXPECT_TRUE(log.Contains(Utf8("无法解析特级敏感词正则表达式")));

  CSensitiveWordFilter bom(WordFile("\xEF\xBB\xBF" + Crlf({"//特级敏感词", "敏感", "//一级敏感词", "坏词"})),
                           false);
  EXPECT_TRUE(bom.Words(1).empty());
  EXPECT_EQ(bom.Words(2).size(), 1u);

  CSensitiveWordFilter tail(WordFile(Crlf({"//一级敏感词", "有", "", "//注释", " 带空格 "}) + "没有"), false);
  EXPECT_EQ(tail.Words(2).size(), 2u);
  EXPECT_TRUE(tail.Words(2).count(platform::Utf8ToUtf16(Utf8(" 带空格 "))));

  CSensitiveWordFilter missing(dir_ / "none.txt", false);
  EXPECT_FALSE(missing.IsPatternUsable());
  CString text(u"abc");
  missing.FilterText(text);
  EXPECT_EQ(text.str(), u"abc");
}

std::vector<uint8_t> HostRecord(uint32_t level, const std::string& json, bool terminate = true) {
  std::vector<uint8_t> r(10 + json.size() + (terminate ? 1 : 0), 0);
  r[0] = 19;
  memcpy(r.data() + 2, &level, 4);
  memcpy(r.data() + 10, json.data(), json.size());
  return r;
}

// The host's lists together are held to the web list's cap: a record larger than it is refused
// before it is read, and words past it are left out; each with a log line.
TEST_F(WordFilter, TheHostsWordsAreHeldToTheWebListsCap) {
  orvanta_test::ShellSingletons shell;
  GetSetupConfig()->dwFilterStringMaxBytes = 44;
  CSensitiveWordFilter filter(dir_ / "none.txt", false);
  LogTail log;
  auto first = HostRecord(3, R"(["aaaa","bbbb","aaaa"])");  // a repeated word counts once
  filter.AddHostWords(first.data(), static_cast<uint32_t>(first.size()));
  auto second = HostRecord(2, R"(["cccccccccccccccc","dddddddddddddddd"])");
  filter.AddHostWords(second.data(), static_cast<uint32_t>(second.size()));
  EXPECT_EQ(filter.HostWordBytes(), 40u);
  auto third = HostRecord(2, R"(["eeeee","ff"])");  // "eeeee" would pass the cap; "ff" fits
  filter.AddHostWords(third.data(), static_cast<uint32_t>(third.size()));
  EXPECT_EQ(filter.HostWordBytes(), 42u);
  EXPECT_EQ(filter.Words(2).size(), 3u);
  EXPECT_TRUE(log.Contains(Utf8("主程序屏蔽词已达上限44字节，忽略了1个")));
  auto large = HostRecord(1, "[\"" + std::string(44, 'x') + "\"]");
  filter.AddHostWords(large.data(), static_cast<uint32_t>(large.size()));
  EXPECT_TRUE(log.Contains(Utf8("超过上限44，已丢弃")));
  EXPECT_TRUE(filter.Words(1).empty());
  EXPECT_EQ(Filter(filter, "ff eeeee"), "** eeeee");
}

TEST_F(WordFilter, HostListsAddWords) {
  CSensitiveWordFilter filter(dir_ / "none.txt", false);
  LogTail log;
  auto level3 =
      HostRecord(3, "[\"" + std::string("\xB2\xE2\xCA\xD4") + "\", 5, \"\", null]");  // CP936 "测试"
  filter.AddHostWords(level3.data(), static_cast<uint32_t>(level3.size()));
  EXPECT_EQ(Filter(filter, Utf8("一次测试")), Utf8("一次**"));  // plain levels apply at once
  EXPECT_TRUE(log.Contains(Utf8("忽略了3个")));
  EXPECT_FALSE(
      log.Contains(Utf8("无法解析特级敏感词正则表达式")));  // a level-3 list leaves the pattern alone

  auto level1 = HostRecord(1, "[\"XY\"]", false);  // not NUL-terminated: the record's end stops the text
  filter.AddHostWords(level1.data(), static_cast<uint32_t>(level1.size()));
  filter.WaitForPattern();  // built on a worker
  EXPECT_TRUE(filter.IsPatternUsable());
  EXPECT_EQ(Filter(filter, "X Y"), "**");

  for (const std::string& bad : {std::string("{\"a\":1}"), std::string("[\"unterminated")}) {
    auto record = HostRecord(2, bad);
    filter.AddHostWords(record.data(), static_cast<uint32_t>(record.size()));
  }
  EXPECT_TRUE(log.Contains(Utf8("屏蔽词列表不是JSON数组")));
  auto badLevel = HostRecord(9, "[\"x\"]");
  filter.AddHostWords(badLevel.data(), static_cast<uint32_t>(badLevel.size()));
  filter.AddHostWords(badLevel.data(), 6);
  EXPECT_EQ(Filter(filter, "x"), "x");
}

// A host that sends one huge level-1 list and then many small ones: one builder thread does all
// the builds, each record hands it only its own new words (never a copy of the whole list), and a
// line sent while builds are pending is masked with the newest words.
TEST_F(WordFilter, HostListsHandOnlyTheirNewWordsToOneBuilder) {
  CSensitiveWordFilter filter(dir_ / "none.txt", false);
  constexpr size_t kHuge = 220000;
  std::string json = "[";
  for (size_t i = 0; i < kHuge; ++i) {
    std::string word = "q";  // no word of the list meets the test's lines
    for (size_t n = i; word.size() < 5; n /= 16) word += static_cast<char>('g' + n % 16);
    json += (i ? ",\"" : "\"") + word + std::to_string(i / 65536) + "\"";
  }
  json += "]";
  const auto huge = HostRecord(1, json);
  filter.AddHostWords(huge.data(), static_cast<uint32_t>(huge.size()));
  ASSERT_EQ(filter.Words(1).size(), kHuge);
  for (int i = 0; i < 500; ++i) {
    const auto one = HostRecord(1, "[\"n" + std::to_string(i) + "x\"]");
    filter.AddHostWords(one.data(), static_cast<uint32_t>(one.size()));
  }
  EXPECT_EQ(filter.Builder().ThreadsStarted(), 1u);
  EXPECT_EQ(filter.Builder().WordsHanded(), kHuge + 500);
  EXPECT_EQ(Filter(filter, "k n499x k"), "k ** k");  // no wait before: the newest word applies
  EXPECT_EQ(Filter(filter, "qghij0 n0x"), "** **");
  EXPECT_TRUE(filter.IsPatternUsable());
  // A level-3 list or a list of words already held hands nothing more.
  const auto again = HostRecord(1, "[\"n7x\"]");
  filter.AddHostWords(again.data(), static_cast<uint32_t>(again.size()));
  const auto plain = HostRecord(3, "[\"plain\"]");
  filter.AddHostWords(plain.data(), static_cast<uint32_t>(plain.size()));
  EXPECT_EQ(filter.Builder().WordsHanded(), kHuge + 500);
  EXPECT_EQ(filter.Builder().Requested(), 502u);  // the word file's and one per record that added
}

TEST(Md5, MatchesTheReferenceDigests) {
  struct Case {
    std::string in;
    const char* hex;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
  };
  for (const Case& c : cases) EXPECT_EQ(Md5Hex(c.in.data(), c.in.size()), c.hex) << c.in;
  const std::string rfc = "12345678901234567890123456789012345678901234567890123456789012345678901234567890";
  EXPECT_EQ(Md5Hex(rfc.data(), rfc.size()), "57edf4a22be3c955ac49da2e2107b67a");
  CMd5 pieces;  // the same bytes fed in uneven parts
  for (size_t at = 0; at < rfc.size(); at += 7)
    pieces.Update(rfc.data() + at, std::min<size_t>(7, rfc.size() - at));
  EXPECT_EQ(pieces.FinalHex(), "57edf4a22be3c955ac49da2e2107b67a");
}

// ---- the update from the web service, against web-sim ----

using orvanta_test::WebSimProcess;

class WordFilterUpdate : public ::testing::Test {
 protected:
  void SetUp() override {
    frame_ = new CMainFrame;  // deletes itself with its window
    ASSERT_TRUE(frame_->LoadFrame(128));
    app_.m_pMainWnd = frame_;
    WriteFile(web_ / "files/FilterString.txt", Crlf({"//一级敏感词", "新词"}));
    Reply(
        R"({"code":0,"data":{"md5":"{{md5:files/FilterString.txt}}","url":"{{base}}/files/FilterString.txt"},"error":""})");
    sim_ = std::make_unique<WebSimProcess>(web_.path());
    snprintf(GetSetupConfig()->BaseUrl, sizeof GetSetupConfig()->BaseUrl, "%s", sim_->Base().c_str());
    snprintf(GetSetupConfig()->FilterStringUrl, sizeof GetSetupConfig()->FilterStringUrl, "api/filterstring");
  }
  void TearDown() override {
    if (app_.m_pMainWnd) app_.m_pMainWnd->DestroyWindow();
    DrainMessages();
  }
  void Reply(const std::string& json) { WriteFile(web_ / "api/filterstring.json", json); }
  // Runs the UI thread's messages until `done` holds or a generous limit passes.
  static void PumpUntil(const std::function<bool()>& done) {
    test_child::PumpUntil(done, std::chrono::seconds(5), DrainMessages);
  }
  // Lets replies that might still come arrive.
  static void PumpFor(int ms) { test_child::PumpFor(std::chrono::milliseconds(ms), DrainMessages); }

  orvanta_test::ShellSingletons shell_;
  COrvantaApp app_;
  CObserverManage registry_;
  CMainFrame* frame_ = nullptr;
  TempFolder web_{"web"};
  TempFolder program_{"program"};
  std::unique_ptr<WebSimProcess> sim_;
};

TEST_F(WordFilterUpdate, AFileWithAnotherDigestIsDownloadedAndAdded) {
  const std::string file = program_ / "FilterString.txt";
  WriteFile(file, Crlf({"//一级敏感词", "旧词"}));
  CSensitiveWordFilter filter(file, true);
  const std::u16string added = platform::Utf8ToUtf16(Utf8("新词"));
  PumpUntil([&] { return filter.Words(2).count(added) > 0; });
  EXPECT_EQ(filter.Words(2).size(), 2u);  // the old words stay
  EXPECT_EQ(GetFileMd5(file), GetFileMd5(web_ / "files/FilterString.txt"));
  EXPECT_EQ(Filter(filter, Utf8("旧词新词")), "****");
  EXPECT_FALSE(std::filesystem::exists(file + ".download"));
}

// The list is replaced only by a download of the digest the service named, within the size limit.
TEST_F(WordFilterUpdate, GarbageOrAnOversizedDownloadKeepsTheOldList) {
  const std::string file = program_ / "FilterString.txt";
  const std::string old = Crlf({"//一级敏感词", "旧词"});
  struct Case {
    const char* name;
    std::function<void()> arrange;
    const char* logged;
  } cases[] = {
      {"garbage", [&] { sim_->Rule("/files/FilterString.txt", "garbage"); }, "与服务器给出的"},
      {"oversized",
       [&] {
         sim_->Clear();
         static const std::string kLongWord(5000, 'x');
         WriteFile(web_ / "files/FilterString.txt", Crlf({"//一级敏感词", kLongWord.c_str()}));
         GetSetupConfig()->dwFilterStringMaxBytes = 4096;
       },
       "字节，已放弃"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(file, old);
    c.arrange();
    LogTail log;
    CSensitiveWordFilter filter(file, true);
    PumpUntil([&] { return log.Contains(Utf8(c.logged)); });
    EXPECT_TRUE(log.Contains(Utf8(c.logged)));
    PumpFor(100);
    EXPECT_EQ(GetFileMd5(file), Md5Hex(old.data(), old.size()));
    EXPECT_EQ(filter.Words(2).size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(file + ".download"));
  }
}

TEST_F(WordFilterUpdate, ACurrentFileOrABadReplyDownloadsNothing) {
  const std::string file = program_ / "FilterString.txt";
  WriteFile(file, Crlf({"//一级敏感词", "新词"}));  // the same bytes as the web's
  WriteFile(web_ / "files/FilterString.txt", Crlf({"//一级敏感词", "新词"}));
  {
    CSensitiveWordFilter current(file, true);
    PumpUntil([&] { return sim_->Requests().find("/api/filterstring") != std::string::npos; });
    PumpFor(200);
  }
  EXPECT_EQ(sim_->Requests().find("/files/FilterString.txt"), std::string::npos);
  const std::string same = GetFileMd5(file);
  for (
      const char* reply :
      {R"({"code":1,"data":{"md5":"x","url":"{{base}}/files/FilterString.txt"},"error":"no"})",
       R"({"code":-1,"data":{"md5":"x","url":"{{base}}/files/FilterString.txt"},"error":"no"})",
       R"({"code":18446744073709551615,"data":{"md5":"x","url":"{{base}}/files/FilterString.txt"},"error":"no"})",
       R"({"code":0,"data":{"md5":5,"url":"{{base}}/files/FilterString.txt"},"error":""})", "not json"}) {
    WriteFile(file, Crlf({"//一级敏感词", "本地"}));
    Reply(reply);
    CSensitiveWordFilter filter(file, true);
    PumpFor(300);
    EXPECT_EQ(filter.Words(2).size(), 1u) << reply;
  }
  EXPECT_EQ(same, GetFileMd5(web_ / "files/FilterString.txt"));

  LogTail log;
  Reply(R"({"code":0,"data":{"md5":"x","url":"{{base}}/files/missing.txt"},"error":""})");
  CSensitiveWordFilter failed(file, true);
  PumpUntil([&] { return log.Contains(Utf8("下载屏蔽字文件失败")); });
  EXPECT_TRUE(log.Contains(Utf8("下载屏蔽字文件失败")));
  EXPECT_EQ(failed.Words(2).size(), 1u);
}

}  // namespace
