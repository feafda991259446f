/*
 * Exercises the HTTP requester against a real local server process that each test starts with its
 * own folder of replies. A test sets a rule for a path, such as a delay or a status, registers a
 * request with a callback and pumps the message loop until that callback has filled an optional.
 * Results arrive through the loop, so a test that stops pumping sees no answer. The low-speed
 * settings and the library's set-up state are shared with the code under test and are changed
 * before the request they should affect.
 */
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>

#include "orvanta/app/MainFrm.h"
#include "orvanta/app/OrvantaApp.h"
#include "orvanta/app/core/SetupConfig.h"
#include "orvanta/app/web/HttpLibrarySetUp.h"
#include "orvanta/app/web/HttpObserver.h"
#include "platform/win/module.h"
#include "testing/app_fixture.h"
#include "web_sim_process.h"

// POSIX leaves this declaration to the program. It has to stand outside the unnamed namespace,
// where it would get internal linkage and no longer name the C library's variable.
extern char** environ;

namespace {

using orvanta_test::DrainMessages;
using orvanta_test::LogTail;

// web-sim on a free port, with the replies of a folder made by the test.
class WebSim {
 public:
  // dir_ is declared before process_, so the folder and its files exist by the time the server is
  // started on them.
  WebSim() : dir_(MakeDataDir()), process_(dir_) {}
  ~WebSim() { (void)system(("rm -rf '" + dir_ + "'").c_str()); }
  std::string Url(const std::string& path) const { return process_.Url(path); }
  void Rule(const std::string& path, const std::string& mode, int arg = 0) { process_.Rule(path, mode, arg); }
  std::string Requests() { return process_.Requests(); }

 private:
  static std::string MakeDataDir() {
    // The process id keeps test programs running side by side out of each other's folders.
    std::string dir = "/tmp/orvanta_web_" + std::to_string(getpid());
    mkdir(dir.c_str(), 0700);
    mkdir((dir + "/api").c_str(), 0700);
    std::ofstream(dir + "/api/hello.json") << R"({"code":0,"data":{"who":"web"},"error":""})";
    // The CR LF line ends make any newline translation during a download visible.
    std::ofstream(dir + "/file.txt") << "line one\r\nline two\r\n";
    std::ofstream(dir + "/big.txt") << std::string(2000, 'b');
    return dir;
  }
  std::string dir_;
  orvanta_test::WebSimProcess process_;
};

struct Reply {
  bool ok;
  std::string body;
};

class Http : public ::testing::Test {
 protected:
  void SetUp() override {
    frame_ = new CMainFrame;
    ASSERT_TRUE(frame_->LoadFrame(128));
    app_.m_pMainWnd = frame_;
    // Set anew for each test, because some tests shorten the window.
    GetSetupConfig()->dwHttpLowSpeedSeconds = 5;
  }
  void TearDown() override {
    // A failed assertion in SetUp can leave the main window unset, and gtest still runs TearDown
    // then.
    if (app_.m_pMainWnd) app_.m_pMainWnd->DestroyWindow();
    DrainMessages();
  }
  // Runs the message loop until the callback has run (or a generous safety limit passes).
  template <typename T>
  static void PumpUntil(const std::optional<T>& value) {
    // Reaching the ten-second limit is not reported here, so callers must check that the optional
    // holds a value before reading it.
    test_child::PumpUntil([&] { return value.has_value(); }, std::chrono::seconds(10), DrainMessages);
  }
  // An empty result means that no callback ran, which differs from a reply with ok false: that is
  // a request that ended in failure.
  std::optional<Reply> Get(CHttpObserver& requester, const std::string& url) {
    std::optional<Reply> reply;
    const DWORD ui = GetCurrentThreadId();
    EXPECT_TRUE(
        requester.RegGetHttpDataObserver(url.c_str(), [&](bool ok, const uint8_t* data, unsigned long size) {
          EXPECT_EQ(GetCurrentThreadId(), ui);  // results come on the UI thread
          // The body is copied with its size, so it outlasts the callback and may contain zero
          // bytes.
          reply = Reply{ok, std::string(reinterpret_cast<const char*>(data), size)};
          return true;
        }));
    PumpUntil(reply);
    return reply;
  }

  orvanta_test::ShellSingletons shell_;
  COrvantaApp app_;
  CObserverManage registry_;
  CMainFrame* frame_ = nullptr;
  WebSim web_;
};

TEST_F(Http, RepliesComeBackOnTheUiThreadWithTheirStatus) {
  CHttpObserver requester;
  auto ok = Get(requester, web_.Url("/api/hello?uid=7&token=12345"));
  ASSERT_TRUE(ok);
  EXPECT_TRUE(ok->ok);
  EXPECT_EQ(ok->body, R"({"code":0,"data":{"who":"web"},"error":""})");
  // The URL was given with uid first, yet the server's record shows token first: the parameters
  // appear there in name order.
  EXPECT_NE(web_.Requests().find("/api/hello?token=12345&uid=7"), std::string::npos);

  web_.Rule("/api/hello", "status", 404);
  auto missing = Get(requester, web_.Url("/api/hello"));
  ASSERT_TRUE(missing);
  EXPECT_FALSE(missing->ok);
  EXPECT_EQ(missing->body, R"({"code":0,"data":{"who":"web"},"error":""})");  // the error page comes too

  web_.Rule("/api/hello", "garbage");
  auto garbage = Get(requester, web_.Url("/api/hello"));
  ASSERT_TRUE(garbage);
  EXPECT_TRUE(garbage->ok);  // judging the reply is the caller's business
  Json::Value root;
  EXPECT_FALSE(ParseWebReply(garbage->body, root));
}

// A request's registration goes with its answer: a room asking again and again (a performer notice
// each second) keeps nothing of the requests done.
TEST_F(Http, AnAnsweredRequestLeavesNoRegistration) {
  CHttpObserver requester;
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(Get(requester, web_.Url("/api/hello")));
  // A registration is known both to the shared registry and to the requester, so both must be
  // empty after the answers.
  EXPECT_EQ(registry_.EventCount(), 0u);
  EXPECT_TRUE(requester.registrations().empty());
}

TEST_F(Http, SilentOrBrokenServersEndInFailureNotInAHang) {
  CHttpObserver requester;
  GetSetupConfig()->dwHttpLowSpeedSeconds = 1;
  // The server stays silent for 3 seconds against a window of 1, so the request has to be given up
  // before the reply comes.
  web_.Rule("/slow", "delay", 3000);
  auto slow = Get(requester, web_.Url("/slow"));
  ASSERT_TRUE(slow);
  EXPECT_FALSE(slow->ok);
  web_.Rule("/cut", "close");
  auto cut = Get(requester, web_.Url("/cut"));
  ASSERT_TRUE(cut);
  EXPECT_FALSE(cut->ok);
  LogTail log;
  // Nothing is expected to listen on port 1, so connecting is refused at once. The log line must
  // keep the URL readable but show the token's value as ***.
  auto refused = Get(requester, "http://127.0.0.1:1/x?token=999&uid=1");
  ASSERT_TRUE(refused);
  EXPECT_FALSE(refused->ok);
  EXPECT_TRUE(log.Contains("couldn't connect to server url = http://127.0.0.1:1/x?token=***&uid=1"));
  EXPECT_FALSE(log.Contains("999"));
}

TEST_F(Http, DownloadsWriteTheFileOrSayWhyNot) {
  CHttpObserver requester;
  const std::string target = "/tmp/orvanta_dl_" + std::to_string(getpid()) + ".txt";
  std::optional<int> error;
  EXPECT_TRUE(
      requester.RegDownFileObserver(web_.Url("/file.txt").c_str(), target.c_str(), [&](bool ok, int, int e) {
        EXPECT_TRUE(ok);
        error = e;
        return true;
      }));
  PumpUntil(error);
  ASSERT_TRUE(error);
  EXPECT_EQ(*error, 0);
  std::ifstream in(target, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "line one\r\nline two\r\n");
  // Removed so that the later check for a missing file tests the failed request and not this
  // download's leftover.
  unlink(target.c_str());

  error.reset();
  requester.RegDownFileObserver(web_.Url("/file.txt").c_str(), "/nonexistent/dir/f.txt",
                                [&](bool, int, int e) { return error = e, true; });
  PumpUntil(error);
  // Error 2 stands for a target that cannot be written and 1, below, for a failed request. The
  // fallback -1 matches neither, so a callback that did not run fails the comparison.
  EXPECT_EQ(error.value_or(-1), 2);
  error.reset();
  requester.RegDownFileObserver(web_.Url("/nothing").c_str(), target.c_str(),
                                [&](bool, int, int e) { return error = e, true; });
  PumpUntil(error);
  EXPECT_EQ(error.value_or(-1), 1);
  EXPECT_NE(access(target.c_str(), F_OK), 0);  // a failed request creates no file

  LogTail log;
  // A null URL is turned down on the spot: the call returns false and logs, and there is no answer
  // to wait for.
  EXPECT_FALSE(
      requester.RegGetHttpDataObserver(nullptr, [](bool, const uint8_t*, unsigned long) { return true; }));
  EXPECT_TRUE(log.Contains("[CHttpObserver::RegGetHttpDataObserver] szURL is empty!"));
}

TEST_F(Http, ARequesterGoneBeforeItsAnswerIsNeverCalled) {
  bool called = false;
  // The delay makes sure the requester is destroyed at the end of the inner block while its
  // request is still running.
  web_.Rule("/api/hello", "delay", 200);
  {
    CHttpObserver requester;
    requester.RegGetHttpDataObserver(web_.Url("/api/hello").c_str(),
                                     [&](bool, const uint8_t*, unsigned long) { return called = true; });
  }
  // Let the answer arrive and be delivered to nobody.
  test_child::PumpUntil([] { return HttpRequestsInFlight() == 0; }, std::chrono::seconds(10), DrainMessages);
  // One more round handles a result that may have been queued as the count reached zero; only then
  // does the unset flag mean anything.
  DrainMessages();
  EXPECT_EQ(HttpRequestsInFlight(), 0);
  EXPECT_FALSE(called);
}

TEST_F(Http, ASlowReplyThatKeepsMovingIsReadWholeAndAStalledOrOversizedOneIsGivenUp) {
  CHttpObserver requester;
  // A transfer is given up when it stays under 20 bytes a second for 2 seconds. The trickled 2000
  // bytes take 3 seconds, longer than the window, but run far above that rate.
  GetSetupConfig()->dwHttpLowSpeedBytes = 20;
  GetSetupConfig()->dwHttpLowSpeedSeconds = 2;
  web_.Rule("/big.txt", "trickle", 3000);  // about 700 bytes a second for longer than the window
  auto slow = Get(requester, web_.Url("/big.txt"));
  ASSERT_TRUE(slow);
  EXPECT_TRUE(slow->ok);
  EXPECT_EQ(slow->body, std::string(2000, 'b'));

  web_.Rule("/api/hello", "delay", 5000);  // it would answer, but nothing moves for longer than the window
  auto stalled = Get(requester, web_.Url("/api/hello"));
  ASSERT_TRUE(stalled);
  EXPECT_FALSE(stalled->ok);

  LogTail log;
  std::optional<Reply> large;
  // The last argument caps the reply at 10 bytes. The file has 20, two lines of 8 characters plus
  // CR LF, so it fails although the server answers properly.
  requester.RegGetHttpDataObserver(
      web_.Url("/file.txt").c_str(),
      [&](bool ok, const uint8_t* data, unsigned long size) {
        return large = Reply{ok, std::string(reinterpret_cast<const char*>(data), size)}, true;
      },
      10);
  PumpUntil(large);
  ASSERT_TRUE(large);
  EXPECT_FALSE(large->ok);
  EXPECT_TRUE(log.Contains(orvanta_test::Utf8("返回数据超过10字节，已放弃")));
}

TEST_F(Http, TheLibraryIsNotCleanedUpUnderARequestInFlight) {
  StartHttpLibrary();
  ASSERT_TRUE(WaitForHttpLibrary());
  web_.Rule("/api/hello", "delay", 500);
  CHttpObserver requester;
  std::optional<Reply> reply;
  requester.RegGetHttpDataObserver(
      web_.Url("/api/hello").c_str(), [&](bool ok, const uint8_t* data, unsigned long size) {
        return reply = Reply{ok, std::string(reinterpret_cast<const char*>(data), size)}, true;
      });
  LogTail log;
  // The stop must leave the library usable: the delayed request still has to finish with its full
  // body below.
  StopHttpLibrary();  // as at exit, with the request still running
  EXPECT_TRUE(log.Contains(orvanta_test::Utf8("还有1个网络请求在进行，不清理HTTP库")));
  PumpUntil(reply);
  ASSERT_TRUE(reply);
  EXPECT_TRUE(reply->ok);
  EXPECT_EQ(reply->body, R"({"code":0,"data":{"who":"web"},"error":""})");
  // The callback having run does not show that the request is no longer counted, so the wait keeps
  // the second stop from meeting a count of one.
  test_child::Eventually([] { return HttpRequestsInFlight() == 0; }, std::chrono::seconds(10));
  LogTail after;
  StopHttpLibrary();  // nothing in flight: the clean-up runs
  EXPECT_FALSE(after.Contains(orvanta_test::Utf8("不清理HTTP库")));
}

TEST_F(Http, RequestsMadeUnderAHoldOnTheLibraryWaitForItsRelease) {
  StopHttpLibrary();  // nothing in flight: the next request sets the library up again
  std::optional<Reply> reply;
  CHttpObserver requester;
  {
    // The inner block sets the hold's lifetime: its end releases the library and lets the waiting
    // request go on.
    const CHttpLibraryHold hold;
    requester.RegGetHttpDataObserver(
        web_.Url("/api/hello").c_str(), [&](bool ok, const uint8_t* data, unsigned long size) {
          return reply = Reply{ok, std::string(reinterpret_cast<const char*>(data), size)}, true;
        });
    // The server has no delay rule here, so an answer missing after 200 ms is due to the hold. The
    // request already counts as in flight, which also makes a library stop see it.
    test_child::PumpFor(std::chrono::milliseconds(200), DrainMessages);
    EXPECT_FALSE(reply);
    EXPECT_EQ(HttpRequestsInFlight(), 1);
  }
  PumpUntil(reply);
  ASSERT_TRUE(reply);
  EXPECT_TRUE(reply->ok);
}

}  // namespace
