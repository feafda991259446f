/*
 * Runs each web request as a GET on its own detached thread and brings the answer back through the
 * observer registry. A download wraps a data request, which splits the URL and passes the parts
 * on; a one-time registry entry is then made under a new event id and the worker starts. The
 * worker waits for the HTTP library, collects the reply in memory and sends it to the main window
 * under that event id. A shared count of running workers tells the library's clean-up whether it
 * may go ahead.
 */
#include "orvanta/app/web/HttpObserver.h"

#include <curl/curl.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <thread>

#include "orvanta/app/core/LogFile.h"
#include "orvanta/app/core/SetupConfig.h"
#include "orvanta/app/web/HttpLibrarySetUp.h"
#include "platform/crash/exception.h"
#include "platform/mfc/cwinapp.h"
#include "platform/win/win32.h"

namespace {

// Raised before a worker starts and lowered as its last step, so it is above zero for as long as a
// worker may use libcurl.
std::atomic<int>& InFlight() {
  static std::atomic<int> count{0};
  return count;
}

// Held by value, because the requester may be gone before the worker ends.
struct HttpRequest {
  std::string host;
  uint16_t port;
  std::string path;
  int eventId;
  HWND frame;
  long connectTimeoutMs;
  long lowSpeedBytes;
  long lowSpeedSeconds;
  uint64_t maxBytes;  // 0: no limit
};

struct ReplyBody {
  std::string bytes;
  uint64_t maxBytes;
  bool tooLarge = false;
};

// Returning fewer bytes than offered makes libcurl end the transfer with an error. With a limit of
// 1000 and 900 bytes held, a piece of 100 is kept and one of 101 is refused whole. libcurl hands
// over decoded data, so the limit counts unpacked bytes.
size_t AppendBody(char* data, size_t size, size_t count, void* user) {
  auto* body = static_cast<ReplyBody*>(user);
  const size_t n = size * count;
  if (body->maxBytes && body->bytes.size() + n > body->maxBytes) {
    body->tooLarge = true;
    return 0;  // ends the transfer
  }
  body->bytes.append(data, n);
  return n;
}

// The worker touches nothing shared but the frame it reports to, so it may outlive the program's
// objects; a result for a frame that is gone goes nowhere.
void HttpRequestThread(HttpRequest request) {
  platform::crash::EnableCrashStackForThisThread();
  char url[2048] = {0};
  const char* path = request.path.c_str();
  // The format below adds its own slash, so "/a" and "a" give the same URL.
  if (*path == '/') ++path;
  snprintf(url, sizeof url, "http://%s:%d/%s", request.host.c_str(), request.port, path);
  ReplyBody reply{{}, request.maxBytes};
  long code = 0;
  // This value stands when the library or its handle is not available, so the requester still gets
  // a failure.
  CURLcode result = CURLE_FAILED_INIT;
  const bool libraryReady = WaitForHttpLibrary();
  if (!libraryReady) WriteLog("[HttpRequestThread] HTTP库初始化失败\n");
  if (CURL* curl = libraryReady ? curl_easy_init() : nullptr) {
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded");
    headers = curl_slist_append(headers, "Accept-Language: zh-cn");
    curl_easy_setopt(curl, CURLOPT_URL, url);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http");
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    // Keeps libcurl from using signals for its timeouts, which does not suit a process with many
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "deflate");
    // libcurl does not copy the list, so it is freed only after the transfer.
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &AppendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, request.connectTimeoutMs);
    // There is no limit on the total time: a transfer is given up when it stays below this many
    // bytes per second for the time set next.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, request.lowSpeedBytes);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, request.lowSpeedSeconds);
    result = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
  }
  const std::string shown = RedactUrl(url);
  std::string& body = reply.bytes;
  // Tested first, since refusing a piece also makes the result an error and would be logged as
  // some other failure.
  if (reply.tooLarge)
    WriteLog("[HttpRequestThread] 返回数据超过%llu字节，已放弃 url = %s \n",
             static_cast<unsigned long long>(request.maxBytes), shown.c_str());
  else if (result == CURLE_OK && code != 200)
    WriteLog("req url data error code= %d \n", static_cast<int>(code));
  else if (result == CURLE_COULDNT_CONNECT)
    WriteLog("couldn't connect to server url = %s \n", shown.c_str());
  else if (result != CURLE_OK)
    WriteLog("other error url = %s, postData = %s \n", shown.c_str(), "");
  // Redirects are not followed, so a 301 counts as a failure, like any code but 200.
  const int ok = result == CURLE_OK && code == 200 ? 1 : 0;
  // Taken before the zero is added, so receivers get the length of the body alone.
  const unsigned long size = static_cast<unsigned long>(body.size());
  body.push_back('\0');  // receivers may read the body as text
  // The send returns only when the window has handled the message, so the body can stay in this
  // thread's memory.
  SendObserverResult(request.frame, request.eventId, ok, reinterpret_cast<const uint8_t*>(body.data()), size);
  --InFlight();
}

// The port the URL names, or 80.
uint16_t UrlPort(const std::string& url) {
  size_t start = url.find("://");
  start = start == std::string::npos ? 0 : start + 3;
  const size_t end = url.find_first_of("/?#", start);
  const std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
  const size_t colon = authority.rfind(':');
  if (colon == std::string::npos) return 80;
  const int port = platform::Atoi32(authority.c_str() + colon + 1);
  return port > 0 && port < 65536 ? static_cast<uint16_t>(port) : 80;
}

}  // namespace

int HttpRequestsInFlight() {
  return InFlight().load();
}

std::string RedactUrl(const std::string& url) {
  std::string out = url;
  // "a?token=abc&x=1" becomes "a?token=***&x=1". The mask holds no "token=", so the search moves
  // on and ends.
  for (size_t at = out.find("token="); at != std::string::npos; at = out.find("token=", at + 1)) {
    const size_t value = at + 6;
    const size_t end = out.find_first_of("&#", value);
    out.replace(value, (end == std::string::npos ? out.size() : end) - value, "***");
  }
  return out;
}

// Returns false only for a null URL, and the callback is then never called. A URL that cannot be
// split still starts a request, with an empty host, and true says nothing about its success.
bool CHttpObserver::RegGetHttpDataObserver(const char* szURL, HttpDataCallback callback, uint64_t maxBytes) {
  if (!szURL) {
    WriteLog("[%s] szURL is empty!", "CHttpObserver::RegGetHttpDataObserver");
    return false;
  }
  char host[256] = {0}, path[2048] = {0};
  URL_COMPONENTSA parts{};
  parts.dwStructSize = sizeof parts;
  parts.lpszHostName = host;
  parts.dwHostNameLength = sizeof host;
  parts.lpszUrlPath = path;
  parts.dwUrlPathLength = sizeof path;
  if (!InternetCrackUrlA(szURL, 0, 0, &parts)) host[0] = path[0] = 0;
  StartHttpRequest(host, UrlPort(szURL), path, std::move(callback), maxBytes);
  return true;
}

void CHttpObserver::StartHttpRequest(const std::string& host, uint16_t port, const std::string& path,
                                     HttpDataCallback callback, uint64_t maxBytes) {
  CObserverManage* registry = CObserverManage::GetInstance();
  const int eventId = registry ? registry->NextEventId() : 0;
  // The entry's id is known only once the entry is added, but the callback needs it to remove
  // itself; the shared number is filled in afterwards.
  auto entry = std::make_shared<int>(0);
  *entry = AddObserver(eventId, [this, eventId, entry, callback = std::move(callback)](
                                    int, int ok, const uint8_t* data, unsigned long size) {
    // Removed first, so the answer is delivered once. Nothing of this object is used after the
    // callback, which may destroy it.
    RemoveObserver(eventId, *entry);
    return callback(ok != 0, data, size);
  });
  const CSetupConfig* config = GetSetupConfig();
  CWnd* frame = AfxGetMainWnd();
  HttpRequest request{
      host,
      port,
      path,
      eventId,
      frame ? frame->m_hWnd : nullptr,
      static_cast<long>(config ? config->dwHttpConnectTimeoutMs : kDefaultHttpConnectTimeoutMs),
      static_cast<long>(config ? config->dwHttpLowSpeedBytes : kDefaultHttpLowSpeedBytes),
      static_cast<long>(config ? config->dwHttpLowSpeedSeconds : kDefaultHttpLowSpeedSeconds),
      maxBytes};
  // The library's global set-up is not safe on several threads at once, and done lazily by the
  // first worker it would race the others and the program's exit; it is started here, once.
  StartHttpLibrary();
  // Counted before the thread exists; otherwise a stop in between could see zero and clean up the
  // library under the new worker.
  ++InFlight();
  std::thread(HttpRequestThread, std::move(request)).detach();
}

// The callback's last argument is 0 for success, 1 for a failed request and 2 for a file that
// cannot be opened or written.
bool CHttpObserver::RegDownFileObserver(const char* szUrl, const char* filePath,
                                        HttpDownloadCallback callback, uint64_t maxBytes) {
  if (!szUrl) {
    WriteLog("[%s] szUrl is empty!", "CHttpObserver::RegDownFileObserver");
    return false;
  }
  const std::string file = filePath ? filePath : "";
  return RegGetHttpDataObserver(
      szUrl,
      [file, callback = std::move(callback)](bool ok, const uint8_t* data, unsigned long size) {
        if (!ok) return callback(false, 0, 1);
        // Opened only after a good reply, so a failed request leaves an existing file as it was.
        std::ofstream out(platform::NativePathAnsi(file), std::ios::binary | std::ios::trunc);
        if (!out) return callback(false, 0, 2);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        // Closing writes out what is still buffered, so the check after it also catches a failure
        // at the very end.
        out.close();
        if (!out) return callback(false, 0, 2);
        return callback(true, 0, 0);
      },
      maxBytes);
}
