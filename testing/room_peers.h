// The peers a running Orvanta talks to, each test with its own: channel-sim and web-sim on free
// loopback ports, web-sim answering from a copy of the build's web data whose server list names
// that channel-sim, and the settings of a program folder pointed at that web-sim. Nothing listens
// on a fixed port, so two runs on one machine never meet. The simulators print a line per request
// and per message; their output goes to files (ChildProcess), so a test that reads none of it never
// stops them.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>

#include "testing/child_process.h"
#include "testing/test_files.h"

namespace test_child {

// The port of a simulator's first line, "listening [HOST:]PORT"; 0 when it did not come.
inline int ListenedPort(ChildProcess& sim) {
  std::string line;
  if (!sim.ReadLine(&line) || line.rfind("listening ", 0) != 0) return 0;
  const size_t colon = line.rfind(':');
  return std::atoi(line.c_str() + (colon == std::string::npos ? 10 : colon + 1));
}

class RoomPeers {
 public:
  // `channelScript`: channel-sim's script, if any.
  explicit RoomPeers(const std::string& channelScript = "") {
    namespace fs = std::filesystem;
    const std::string bin = BuildProgramFolder() + "/";
    std::vector<std::string> channelArgs{bin + "channel-sim", "--listen", "127.0.0.1:0"};
    if (!channelScript.empty()) {
      WriteText(dir_.path() + "/channel-script.txt", channelScript);
      channelArgs.insert(channelArgs.end(), {"--script", dir_.path() + "/channel-script.txt"});
    }
    channel_ = std::make_unique<ChildProcess>(channelArgs);
    channelPort_ = ListenedPort(*channel_);
    fs::copy(bin + "webdata", data(), fs::copy_options::recursive);
    const std::string list = data() + "/api/serverlist.json";
    WriteText(list, std::regex_replace(ReadWholeFile(list), std::regex(R"("port":\d+)"),
                                       "\"port\":" + std::to_string(channelPort_)));
    web_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{bin + "web-sim", "--listen", "127.0.0.1:0", "--data", data()});
    webPort_ = ListenedPort(*web_);
  }

  bool Up() const { return webPort_ > 0 && channelPort_ > 0; }
  int webPort() const { return webPort_; }
  int channelPort() const { return channelPort_; }
  ChildProcess& channel() { return *channel_; }
  ChildProcess& web() { return *web_; }

  // Points the settings file at `ini` at this web-sim.
  void PointSettingsAt(const std::string& ini) const {
    WriteText(ini, std::regex_replace(ReadWholeFile(ini), std::regex(R"(http://127\.0\.0\.1:\d+)"),
                                      "http://127.0.0.1:" + std::to_string(webPort_)));
  }

 private:
  std::string data() const { return dir_.path() + "/webdata"; }

  TempDir dir_;
  std::unique_ptr<ChildProcess> channel_;
  std::unique_ptr<ChildProcess> web_;
  int channelPort_ = 0;
  int webPort_ = 0;
};

// Orvanta's program folder in a place of the test's own: the program itself linked or copied (it
// finds its folder from its own path), its settings pointed at `peers`, a log folder of its own and
// everything else linked to the build's.
class OrvantaFolder {
 public:
  explicit OrvantaFolder(const RoomPeers& peers) {
    namespace fs = std::filesystem;
    const fs::path from = BuildProgramFolder();
    for (const auto& entry : fs::directory_iterator(from)) {
      const std::string name = entry.path().filename().string();
      const std::string to = dir_.path() + "/" + name;
      std::error_code error;
      if (name == "log" || name == "users") continue;
      if (name == "Orvanta") {
        fs::create_hard_link(entry.path(), to, error);
        if (error) fs::copy_file(entry.path(), to);
      } else if (name == "Orvanta_setup.ini") {
        fs::copy_file(entry.path(), to);
        peers.PointSettingsAt(to);
      } else {
        fs::create_symlink(entry.path(), to);
      }
    }
    fs::create_directory(dir_.path() + "/log");
  }
  // The folder, with its '/'.
  std::string path() const { return dir_.path() + "/"; }

 private:
  TempDir dir_;
};

}  // namespace test_child
