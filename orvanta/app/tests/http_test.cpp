#include <curl/curl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <thread>

#include "app_fixture.h"
#include "orvanta/app/HttpObserver.h"
#include "orvanta/app/MainFrm.h"
#include "orvanta/app/OrvantaApp.h"
#include "orvanta/app/SetupConfig.h"
#include "platform/win/module.h"

extern char** environ;

namespace {

using orvanta_test::DrainMessages;
using orvanta_test::LogTail;

// web-sim on a free port, with the replies of a folder made by the test.
class WebSim {
 public:
  WebSim() {
    dir_ = "/tmp/orvanta_web_" + std::to_string(getpid());
    mkdir(dir_.c_str(), 0700);
    mkdir((dir_ + "/api").c_str(), 0700);
    std::ofstream(dir_ + "/api/hello.json") << R"({"code":0,"data":{"who":"web"},"error":""})";
    std::ofstream(dir_ + "/file.txt") << "line one\r\nline two\r\n";
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    std::string path = platform::ProgramDir() + "../bin/web-sim";
    std::string listen = "127.0.0.1:0";
    char* argv[] = {path.data(), const_cast<char*>("--listen"), listen.data(), const_cast<char*>("--data"),
                    dir_.data(), nullptr};
    EXPECT_EQ(posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string line;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') line += c;
    close(fds[0]);
    port_ = atoi(line.c_str() + strlen("listening "));
  }
  ~WebSim() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    (void)system(("rm -rf '" + dir_ + "'").c_str());
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  void Rule(const std::string& path, const std::string& mode, int arg = 0) {
    std::string body;
    Fetch("/__sim/rule?path=" + path + "&mode=" + mode + "&arg=" + std::to_string(arg), &body);
  }
  std::string Requests() {
    std::string body;
    Fetch("/__sim/requests", &body);
    return body;
  }

 private:
  void Fetch(const std::string& path, std::string* body) {
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, Url(path).c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, +[](char* d, size_t s, size_t n, void* u) {
      static_cast<std::string*>(u)->append(d, s * n);
      return s * n;
    });
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, body);
    curl_easy_perform(curl);
    curl_easy_cleanup(curl);
  }
  std::string dir_;
  pid_t pid_ = -1;
  int port_ = 0;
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
    GetSetupConfig()->dwHttpTimeoutMs = 5000;
  }
  void TearDown() override {
    if (app_.m_pMainWnd) app_.m_pMainWnd->DestroyWindow();
    DrainMessages();
  }
  // Runs the message loop until the callback has run (or a generous safety limit passes).
  template <typename T>
  void PumpUntil(const std::optional<T>& value) {
    for (int i = 0; i < 2000 && !value; ++i) {
      DrainMessages();
      if (!value) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  std::optional<Reply> Get(CHttpObserver& requester, const std::string& url) {
    std::optional<Reply> reply;
    const DWORD ui = GetCurrentThreadId();
    EXPECT_TRUE(requester.RegGetHttpDataObserver(url.c_str(), [&](bool ok, const uint8_t* data, unsigned long size) {
      EXPECT_EQ(GetCurrentThreadId(), ui);  // results come on the UI thread
      reply = Reply{ok, std::string(reinterpret_cast<const char*>(data), size)};
      return true;
    }));
    PumpUntil(reply);
    return reply;
  }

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

TEST_F(Http, SilentOrBrokenServersEndInFailureNotInAHang) {
  CHttpObserver requester;
  GetSetupConfig()->dwHttpTimeoutMs = 300;
  web_.Rule("/slow", "delay", 3000);
  auto slow = Get(requester, web_.Url("/slow"));
  ASSERT_TRUE(slow);
  EXPECT_FALSE(slow->ok);
  web_.Rule("/cut", "close");
  auto cut = Get(requester, web_.Url("/cut"));
  ASSERT_TRUE(cut);
  EXPECT_FALSE(cut->ok);
  LogTail log;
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
  EXPECT_TRUE(requester.RegDownFileObserver(web_.Url("/file.txt").c_str(), target.c_str(), [&](bool ok, int, int e) {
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
  unlink(target.c_str());

  error.reset();
  requester.RegDownFileObserver(web_.Url("/file.txt").c_str(), "/nonexistent/dir/f.txt",
                                [&](bool, int, int e) { return error = e, true; });
  PumpUntil(error);
  EXPECT_EQ(error.value_or(-1), 2);
  error.reset();
  requester.RegDownFileObserver(web_.Url("/nothing").c_str(), target.c_str(), [&](bool, int, int e) {
    return error = e, true;
  });
  PumpUntil(error);
  EXPECT_EQ(error.value_or(-1), 1);
  EXPECT_NE(access(target.c_str(), F_OK), 0);  // a failed request creates no file

  LogTail log;
  EXPECT_FALSE(requester.RegGetHttpDataObserver(nullptr, [](bool, const uint8_t*, unsigned long) { return true; }));
  EXPECT_TRUE(log.Contains("[CHttpObserver::RegGetHttpDataObserver] szURL is empty!"));
}

TEST_F(Http, ARequesterGoneBeforeItsAnswerIsNeverCalled) {
  bool called = false;
  web_.Rule("/api/hello", "delay", 200);
  {
    CHttpObserver requester;
    requester.RegGetHttpDataObserver(web_.Url("/api/hello").c_str(), [&](bool, const uint8_t*, unsigned long) {
      return called = true;
    });
  }
  // Let the answer arrive and be delivered to nobody.
  for (int i = 0; i < 100 && HttpRequestsInFlight() > 0; ++i) {
    DrainMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  DrainMessages();
  EXPECT_EQ(HttpRequestsInFlight(), 0);
  EXPECT_FALSE(called);
}

}  // namespace
