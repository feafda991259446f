// web-sim as a child process on a free loopback port, answering from a folder the test fills. It
// prints a line per request into a file of the child helper's, so nothing it writes ever stops it.
#pragma once

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/win/module.h"
#include "testing/child_process.h"
#include "testing/room_peers.h"

namespace orvanta_test {

class WebSimProcess {
 public:
  explicit WebSimProcess(const std::string& dataDir)
      : sim_({platform::ProgramDir() + "../bin/web-sim", "--listen", "127.0.0.1:0", "--data", dataDir}),
        port_(test_child::ListenedPort(sim_)) {
    EXPECT_GT(port_, 0) << "web-sim did not start: " << sim_.Errors();
  }
  WebSimProcess(const WebSimProcess&) = delete;
  WebSimProcess& operator=(const WebSimProcess&) = delete;

  std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  // Makes `path` fail from now on (status, garbage, delay, close).
  void Rule(const std::string& path, const std::string& mode, int arg = 0) const {
    Fetch("/__sim/rule?path=" + path + "&mode=" + mode + "&arg=" + std::to_string(arg));
  }
  // Drops every rule.
  void Clear() const { Fetch("/__sim/clear"); }
  // The requests served so far, a line each.
  std::string Requests() const { return Fetch("/__sim/requests"); }

 private:
  std::string Fetch(const std::string& path) const {
    std::string body;
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, Url(path).c_str());
    curl_easy_setopt(
        curl, CURLOPT_WRITEFUNCTION, +[](char* d, size_t s, size_t n, void* u) {
          static_cast<std::string*>(u)->append(d, s * n);
          return s * n;
        });
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    return body;
  }

  test_child::ChildProcess sim_;
  int port_ = 0;
};

}  // namespace orvanta_test
