// channel-sim: the media and channel servers' stand-in as a process.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

#include "sim/channel/ChannelSim.h"

namespace {

// Printed for --help and for arguments that are not understood. The commands listed are carried
// out by ChannelSim::Execute, except quit, which main handles itself, so a new command needs an
// entry both there and here.
const char kUsage[] =
    "usage: channel-sim [--listen HOST:PORT] [--script FILE]\n"
    "\n"
    "Listens on HOST:PORT (default 127.0.0.1:0, an ephemeral port), prints \"listening HOST:PORT\",\n"
    "runs the script's commands, then reads more commands from standard input. Every event is\n"
    "printed as one line. Commands:\n"
    "  login-result auto|N      answer logins with N (auto: 1, or 3 for a login carrying a key)\n"
    "  reconn-key auto|K        hand out K as the reconnect key (auto: 1001, 1002, ...)\n"
    "  enter-result N [PERF]    the enter result's retcode and performer id after a good login\n"
    "  fault NAME               none, refuse, unanswered, silent, no-echo, drop-mid-frame,\n"
    "                           close-after-login, oversized, garbage, trickle\n"
    "  drop                     close every client connection\n"
    "  heartbeat                send a heart-beat to every client\n"
    "  send HEX                 send one payload to every client\n"
    "  send-msg NAME [FIELDS]   send one message of the schemas to every client: its name and its\n"
    "                           field values in protocol-buffers text format, e.g.\n"
    "                           send-msg NotifyUserPerformKChannel userid: 7 channelid: 42\n"
    "                           send-msg NotifyHornToChannel json: '{\"type\":1,\"txt\":\"...\"}'\n"
    "                           send-msg NotifyChannelRedPacketClose20160527 id: 3 arryrecord { coin: 5 }\n"
    "                           msg is the message's id unless given; texts are written in UTF-8\n"
    "                           and sent in code page 936\n"
    "  flood RATE SECONDS NAME [FIELDS]\n"
    "                           send RATE messages a second for SECONDS, built as send-msg builds\n"
    "                           them; in FIELDS {seq} becomes 1, 2, ... and {ms} the send time\n"
    "                           (CLOCK_MONOTONIC, ms). Prints \"flood start MS COUNT NAME\" and\n"
    "                           \"flood end MS sent N\"; the script waits until it is done\n"
    "  sleep MS                 pause the script\n"
    "  wait-login N [MS]        pause until N logins were received in all\n"
    "  wait-msg ID [N] [MS]     pause until N messages of id ID were received in all\n"
    "  wait-closed [MS]         pause until every client has closed its connection\n"
    "  echo TEXT                print TEXT as an event line (a mark for whoever watches)\n"
    "Red-packet grabs (8294) and gives (8292) are also printed field by field.\n"
    "  quit                     end the program\n";

// Set by a signal and by the command thread, read by main: lock-free, so a handler may store it.
std::atomic<bool> g_stop{false};
static_assert(std::atomic<bool>::is_always_lock_free);
// Only stores the flag, as little else is allowed in a signal handler; main looks at it every 50
// ms and does the actual shutdown.
void OnSignal(int) {
  g_stop = true;
}

bool SplitHostPort(const std::string& text, std::string* host, uint16_t* port) {
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos) return false;
  *host = text.substr(0, colon);
  const unsigned long p = strtoul(text.c_str() + colon + 1, nullptr, 10);
  // Checked before narrowing to 16 bits, where 65536 would turn into 0.
  if (p > 65535) return false;
  *port = static_cast<uint16_t>(p);
  return !host->empty();
}

}  // namespace

// Exit codes are 2 for bad arguments, 1 when the port or the script cannot be opened, and 0
// otherwise.
int main(int argc, char** argv) {
  std::string host = "127.0.0.1", script;
  uint16_t port = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // An option without its value fails this test and ends in the usage text.
    if (a == "--listen" && i + 1 < argc) {
      if (!SplitHostPort(argv[++i], &host, &port)) {
        std::cerr << "channel-sim: bad --listen value " << argv[i] << "\n";
        return 2;
      }
    } else if (a == "--script" && i + 1 < argc) {
      script = argv[++i];
    } else {
      std::cerr << kUsage;
      return a == "--help" || a == "-h" ? 0 : 2;
    }
  }

  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  // With the signal ignored, writing to an output whose reader has gone fails instead of killing
  // the process.
  std::signal(SIGPIPE, SIG_IGN);

  // Events are printed by the serving thread and by the threads running commands, so the mutex
  // keeps lines whole. It and print are declared before the server and so outlive it, as its
  // thread uses them until it is joined.
  std::mutex out;
  auto print = [&](const std::string& line) {
    std::lock_guard<std::mutex> lock(out);
    // std::endl flushes, so a program reading through a pipe sees each event at once.
    std::cout << line << std::endl;
  };

  sim::ChannelSim server;
  server.SetEventSink(print);
  if (!server.Start(host, port)) {
    std::cerr << "channel-sim: cannot listen on " << host << ":" << port << "\n";
    return 1;
  }
  // Printed only after a successful start, when Port returns the real number even if 0 was asked
  // for.
  print("listening " + server.Host() + ":" + std::to_string(server.Port()));

  // False means quit and nothing else; a failed command is printed and the next line still runs.
  auto run = [&](const std::string& line) {
    if (line == "quit") return false;
    std::string error;
    if (!server.Execute(line, &error)) print("error: " + error);
    return true;
  };
  if (!script.empty()) {
    std::ifstream in(script);
    if (!in) {
      std::cerr << "channel-sim: cannot read " << script << "\n";
      return 1;
    }
    // The script runs to its end before standard input is read. A quit inside it leaves main
    // directly, and the server's destructor does the stopping.
    for (std::string line; std::getline(in, line);)
      if (!run(line)) return 0;
  }
  // Commands from standard input; without one (closed input) serve until a signal.
  std::thread commands([&] {
    // Reaching the end of input ends this thread without setting g_stop, so the server goes on.
    for (std::string line; !g_stop && std::getline(std::cin, line);)
      if (!run(line)) {
        g_stop = true;
        break;
      }
  });
  // getline may block for as long as standard input stays open, so joining this thread could keep
  // a signal from ending the program.
  commands.detach();
  while (!g_stop) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  server.Stop();
  return 0;
}
