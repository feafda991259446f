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
    std::lock_guard<std::mutex> lock(m_mu);
    m_wanted = true;
    LaunchUnlessHeld();
  }
  void Hold() {
    std::lock_guard<std::mutex> lock(m_mu);
    ++m_holds;
  }
  void Release() {
    std::lock_guard<std::mutex> lock(m_mu);
    --m_holds;
    LaunchUnlessHeld();
  }
  bool WaitUntilReady() {
    std::shared_future<bool> ready;
    {
      std::unique_lock<std::mutex> lock(m_mu);
      m_wanted = true;
      LaunchUnlessHeld();
      m_launched.wait(lock, [this] { return m_started; });
      ready = m_ready;
    }
    return ready.get();
  }
  // Waits for the set-up; with `cleanUp`, also undoes it (none may be running).
  void Stop(bool cleanUp) {
    std::lock_guard<std::mutex> lock(m_mu);
    if (m_thread.joinable()) m_thread.join();
    if (!cleanUp) return;
    m_wanted = false;
    if (!m_started) return;
    if (m_ready.get()) curl_global_cleanup();
    m_started = false;
  }

  // Waits for the set-up thread to end (at the process's exit).
  void Join() {
    std::lock_guard<std::mutex> lock(m_mu);
    if (m_thread.joinable()) m_thread.join();
  }

 private:
  void LaunchUnlessHeld() {
    if (m_started || !m_wanted || m_holds > 0) return;
    static std::once_flag joinAtExit;
    std::call_once(joinAtExit, [] { std::atexit(&JoinAtExit); });
    std::promise<bool> done;
    m_ready = done.get_future().share();
    m_thread = std::thread([done = std::move(done)]() mutable {
      platform::crash::EnableCrashStackForThisThread();
      done.set_value(curl_global_init(CURL_GLOBAL_ALL) == CURLE_OK);
    });
    m_started = true;
    m_launched.notify_all();
  }

  std::mutex m_mu;
  std::condition_variable m_launched;
  int m_holds = 0;
  bool m_wanted = false;
  bool m_started = false;
  std::thread m_thread;
  std::shared_future<bool> m_ready;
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
