// web-sim: the web services on loopback. Every GET is answered from a data folder, so replies can
// be edited; rules make a path fail on purpose.
//
//   web-sim [--listen HOST:PORT] [--data DIR]
//
// A request for /a/b is answered with the file DIR/a/b, or DIR/a/b.json; "{{base}}" in a reply
// becomes this server's address ("http://HOST:PORT") and "{{md5:PATH}}" the MD5 of the data folder's
// file PATH. Rules, from DIR/rules.txt (one per line) or set at run time with
// GET /__sim/rule?path=P&mode=M&arg=A (and cleared with /__sim/clear):
//   status CODE   answer with that status and the file's body (or a short error page)
//   garbage       answer 200 with a body that is not JSON
//   delay MS      answer after MS milliseconds
//   trickle MS    send the file in ten pieces spread over MS milliseconds
//   close         drop the connection without an answer
// GET /__sim/requests lists the requests seen so far, one per line. Each request is also printed as
// "GET <path>?<query>". The first line printed is "listening <port>". A port in use is refused
// (exit status 1); port 0 takes a free one.
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "orvanta/app/web/Md5.h"
#include "platform/win/module.h"

namespace {

struct Rule {
  std::string mode;
  long arg = 0;
};

class WebSim {
 public:
  WebSim(std::string dataDir) : dataDir_(std::move(dataDir)) { LoadRules(); }

  void Serve(const std::string& host, int port) {
    server_.Get(R"(/__sim/rule)", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard<std::mutex> lock(mu_);
      rules_[req.get_param_value("path")] =
          Rule{req.get_param_value("mode"), atol(req.get_param_value("arg").c_str())};
      res.set_content("ok\n", "text/plain");
    });
    server_.Get(R"(/__sim/clear)", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard<std::mutex> lock(mu_);
      rules_.clear();
      res.set_content("ok\n", "text/plain");
    });
    server_.Get(R"(/__sim/requests)", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard<std::mutex> lock(mu_);
      std::string all;
      for (const auto& line : seen_) all += line + "\n";
      res.set_content(all, "text/plain");
    });
    server_.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) { Answer(req, res); });
    // cpp-httplib's default sets SO_REUSEPORT, with which a second web-sim on a taken port starts
    // without a word and shares the requests: a port in use is refused instead.
    server_.set_socket_options([](socket_t sock) {
      int yes = 1;
      setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    int bound = port;
    if (port == 0)
      bound = server_.bind_to_any_port(host);
    else if (!server_.bind_to_port(host, port))
      bound = -1;
    if (bound <= 0) {
      fprintf(stderr, "web-sim: cannot listen on %s:%d (in use, or not an address of this machine)\n",
              host.c_str(), port);
      exit(1);
    }
    base_ = "http://" + host + ":" + std::to_string(bound);
    printf("listening %d\n", bound);
    fflush(stdout);
    server_.listen_after_bind();
  }

 private:
  void LoadRules() {
    std::ifstream in(dataDir_ + "/rules.txt");
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream words(line);
      std::string path;
      Rule rule;
      if (words >> path >> rule.mode && path[0] != '#') {
        words >> rule.arg;
        rules_[path] = rule;
      }
    }
  }

  // Paths never leave the data folder.
  bool ReadFile(const std::string& path, std::string* body) {
    if (path.find("..") != std::string::npos) return false;
    for (const std::string& candidate : {dataDir_ + path, dataDir_ + path + ".json"}) {
      std::ifstream in(candidate, std::ios::binary);
      if (!in) continue;
      std::stringstream s;
      s << in.rdbuf();
      *body = s.str();
      for (size_t at; (at = body->find("{{base}}")) != std::string::npos;) body->replace(at, 8, base_);
      ReplaceDigests(body);
      return true;
    }
    return false;
  }

  // "{{md5:PATH}}" becomes the MD5 of the data folder's file PATH (empty when there is none).
  void ReplaceDigests(std::string* body) {
    for (size_t at; (at = body->find("{{md5:")) != std::string::npos;) {
      const size_t close = body->find("}}", at);
      if (close == std::string::npos) break;
      const std::string path = body->substr(at + 6, close - at - 6);
      std::string digest;
      if (path.find("..") == std::string::npos) {
        std::ifstream in(dataDir_ + "/" + path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        if (in) digest = Md5Hex(s.str().data(), s.str().size());
      }
      body->replace(at, close + 2 - at, digest);
    }
  }

  void Answer(const httplib::Request& req, httplib::Response& res) {
    std::string line = req.path;
    if (!req.params.empty()) {
      line += "?";
      bool first = true;
      for (const auto& [k, v] : req.params) line += (first ? "" : "&") + k + "=" + v, first = false;
    }
    printf("GET %s\n", line.c_str());
    fflush(stdout);
    Rule rule;
    {
      std::lock_guard<std::mutex> lock(mu_);
      seen_.push_back(line);
      if (auto it = rules_.find(req.path); it != rules_.end()) rule = it->second;
    }
    if (rule.mode == "delay") std::this_thread::sleep_for(std::chrono::milliseconds(rule.arg));
    if (rule.mode == "close") {
      res.set_content_provider(1, "text/plain", [](size_t, size_t, httplib::DataSink&) { return false; });
      return;
    }
    if (rule.mode == "garbage") {
      res.set_content("<html>not json", "text/html");
      return;
    }
    std::string body;
    const bool found = ReadFile(req.path, &body);
    if (rule.mode == "status") {
      res.status = static_cast<int>(rule.arg);
      res.set_content(found ? body : "error page\n", "text/plain");
      return;
    }
    if (!found) {
      res.status = 404;
      res.set_content("not found\n", "text/plain");
      return;
    }
    const char* type = req.path.size() > 5 && req.path.ends_with(".txt") ? "text/plain" : "application/json";
    if (rule.mode == "trickle") {
      auto bytes = std::make_shared<std::string>(std::move(body));
      const auto pause = std::chrono::milliseconds(rule.arg / 10);
      const size_t piece = std::max<size_t>(1, (bytes->size() + 9) / 10);
      res.set_content_provider(bytes->size(), type,
                               [bytes, pause, piece](size_t offset, size_t length, httplib::DataSink& sink) {
                                 std::this_thread::sleep_for(pause);
                                 return sink.write(bytes->data() + offset, std::min(piece, length));
                               });
      return;
    }
    res.set_content(body, type);
  }

  httplib::Server server_;
  std::string dataDir_;
  std::string base_;
  std::mutex mu_;
  std::map<std::string, Rule> rules_;
  std::vector<std::string> seen_;
};

}  // namespace

int main(int argc, char** argv) {
  std::string listen = "127.0.0.1:18080";
  std::string data = platform::ProgramDir() + "webdata";
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--listen" && i + 1 < argc)
      listen = argv[++i];
    else if (arg == "--data" && i + 1 < argc)
      data = argv[++i];
    else {
      fprintf(stderr, "usage: web-sim [--listen HOST:PORT] [--data DIR]\n");
      return 2;
    }
  }
  const size_t colon = listen.rfind(':');
  if (colon == std::string::npos) {
    fprintf(stderr, "web-sim: --listen wants HOST:PORT\n");
    return 2;
  }
  WebSim sim(data);
  sim.Serve(listen.substr(0, colon), atoi(listen.c_str() + colon + 1));
  return 0;
}
