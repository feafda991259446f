// Web requests: each GET runs on a thread of its own with libcurl; its result comes back to the
// requester's callback on the UI thread. The requester owns this object; once it is destroyed its
// callbacks are never called.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "orvanta/app/web/ObserverManage.h"

using HttpDataCallback = std::function<bool(bool ok, const uint8_t* data, unsigned long size)>;
using HttpDownloadCallback = std::function<bool(bool ok, int unused, int error)>;

class CHttpObserver : public CObserverSet {
 public:
  // `maxBytes` (0: no limit) ends a reply that grows beyond it as a failure.
  bool RegGetHttpDataObserver(const char* szURL, HttpDataCallback callback, uint64_t maxBytes = 0);
  bool RegDownFileObserver(const char* szUrl, const char* filePath, HttpDownloadCallback callback,
                           uint64_t maxBytes = 0);
  void StartHttpRequest(const std::string& host, uint16_t port, const std::string& path,
                        HttpDataCallback callback, uint64_t maxBytes = 0);
};

// Requests whose threads are still running (the HTTP library's global state stays while any is).
int HttpRequestsInFlight();

// The URL with the value of any "token=" parameter hidden, for logs.
std::string RedactUrl(const std::string& url);
