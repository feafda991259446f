#include "orvanta/app/web/HttpLibrarySetUp.h"

#include <curl/curl.h>

#include <condition_variable>
#include <cstdlib>
#include <future>
#include <mutex>
#include <thread>

#include "orvanta/app/core/LogFile.h"
#include "orvanta/app/web/HttpObserver.h"
#include "platform/crash/exception.h"
#include "platform/win/no_destructor.h"

namespace {

void JoinAtExit();

// The library's global set-up, run once on a thread of its own: opening the library and its
// dependencies takes longer than anything else the UI thread does before the room shows. Requests
// wait for it; the clean-up at exit waits for the thread, and so does the process's exit in a
// program that never stops the library (a test, a tool), so it never outlives the program. While
// the library is loading, no thread of the process can be created, so holds put the load off.
class HttpLibrarySetUp {
 public:
  void Start() {
    std::lock_guard<std::mutex> lock(mu_);
    wanted_ = true;
    LaunchUnlessHeld();
  }
  void Hold() {
    std::lock_guard<std::mutex> lock(mu_);
    ++holds_;
  }
  void Release() {
    std::lock_guard<std::mutex> lock(mu_);
    --holds_;
    LaunchUnlessHeld();
  }
  bool WaitUntilReady() {
    std::shared_future<bool> ready;
    {
      std::unique_lock<std::mutex> lock(mu_);
      wanted_ = true;
      LaunchUnlessHeld();
      launched_.wait(lock, [this] { return started_; });
      ready = ready_;
    }
    return ready.get();
  }
  // Waits for the set-up; with `cleanUp`, also undoes it (none may be running).
  void Stop(bool cleanUp) {
    std::lock_guard<std::mutex> lock(mu_);
    if (thread_.joinable()) thread_.join();
    if (!cleanUp) return;
    wanted_ = false;
    if (!started_) return;
    if (ready_.get()) curl_global_cleanup();
    started_ = false;
  }

  // Waits for the set-up thread to end (at the process's exit).
  void Join() {
    std::lock_guard<std::mutex> lock(mu_);
    if (thread_.joinable()) thread_.join();
  }

 private:
  void LaunchUnlessHeld() {
    if (started_ || !wanted_ || holds_ > 0) return;
    static std::once_flag joinAtExit;
    std::call_once(joinAtExit, [] { std::atexit(&JoinAtExit); });
    std::promise<bool> done;
    ready_ = done.get_future().share();
    thread_ = std::thread([done = std::move(done)]() mutable {
      platform::crash::EnableCrashStackForThisThread();
      done.set_value(curl_global_init(CURL_GLOBAL_ALL) == CURLE_OK);
    });
    started_ = true;
    launched_.notify_all();
  }

  std::mutex mu_;
  std::condition_variable launched_;
  int holds_ = 0;
  bool wanted_ = false;
  bool started_ = false;
  std::thread thread_;
  std::shared_future<bool> ready_;
};

// Never destroyed: the application object, made before it, stops the library when it goes.
HttpLibrarySetUp& SetUp() {
  static NoDestructor<HttpLibrarySetUp> setUp;
  return *setUp;
}

void JoinAtExit() {
  SetUp().Join();
}

}  // namespace

void StartHttpLibrary() {
  SetUp().Start();
}

bool WaitForHttpLibrary() {
  return SetUp().WaitUntilReady();
}

CHttpLibraryHold::CHttpLibraryHold() {
  SetUp().Hold();
}

CHttpLibraryHold::~CHttpLibraryHold() {
  SetUp().Release();
}

void StopHttpLibrary() {
  const int running = HttpRequestsInFlight();
  if (running) WriteLog("[StopHttpLibrary] 还有%d个网络请求在进行，不清理HTTP库\n", running);
  SetUp().Stop(/*cleanUp=*/running == 0);
}
