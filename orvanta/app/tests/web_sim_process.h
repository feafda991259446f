// web-sim as a child process on a free loopback port, answering from a folder the test fills.
#pragma once

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/win/module.h"

extern char** environ;

namespace orvanta_test {

class WebSimProcess {
 public:
  explicit WebSimProcess(const std::string& dataDir) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    std::string path = platform::ProgramDir() + "../bin/web-sim";
    std::string listen = "127.0.0.1:0";
    std::string data = dataDir;
    char* argv[] = {path.data(),   const_cast<char*>("--listen"),
                    listen.data(), const_cast<char*>("--data"),
                    data.data(),   nullptr};
    EXPECT_EQ(posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    out_ = fds[0];  // kept open: web-sim prints a line per request
    std::string line;
    char c;
    while (read(out_, &c, 1) == 1 && c != '\n') line += c;
    port_ = atoi(line.c_str() + strlen("listening "));
  }
  ~WebSimProcess() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    close(out_);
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

  pid_t pid_ = -1;
  int port_ = 0;
  int out_ = -1;
};

}  // namespace orvanta_test
