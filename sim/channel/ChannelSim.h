// A stand-in for the media and channel servers: a real TCP server on loopback that speaks the
// channel framing and schemas. It answers the media login, sends the enter result, answers
// heart-beats and injects faults on command. Usable in-process (tests) and as `channel-sim`.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sim {

enum class Fault {
  kNone,
  kRefuse,           // connections are refused
  kUnanswered,       // connection attempts are neither accepted nor refused
  kSilent,           // accepted, then nothing is ever sent
  kNoEcho,           // everything answered but the client's heart-beats, and none sent of its own
  kDropMidFrame,     // the login reply is cut in the middle of its frame and the connection closed
  kCloseAfterLogin,  // the connection is closed right after the login reply
  kOversizedFrame,   // the login is answered by a frame of 1,000,000 bytes
  kGarbagePayload,   // the login is answered by a payload that is no protocol message
  kTrickle,          // every byte is sent on its own
};

struct LoginRequest {
  uint32_t userid = 0;
  uint64_t channelid = 0;
  uint32_t token = 0;
  uint32_t reconnKey = 0;
  std::vector<int> fieldsPresent;  // field numbers on the wire, in order
};

class ChannelSim {
 public:
  ChannelSim();
  ~ChannelSim();
  ChannelSim(const ChannelSim&) = delete;
  ChannelSim& operator=(const ChannelSim&) = delete;

  // Listens on host:port (port 0: an ephemeral one) and starts serving; false when it cannot.
  bool Start(const std::string& host = "127.0.0.1", uint16_t port = 0);
  void Stop();
  uint16_t Port() const { return m_port; }
  const std::string& Host() const { return m_host; }

  // Runs one command line of the command language (see channel-sim --help); false with a reason
  // when the line is not understood.
  bool Execute(const std::string& line, std::string* error = nullptr);

  void SetFault(Fault fault);
  // A retcode below 0 answers 1 to a first login and 3 to one carrying a key.
  void SetLoginResult(int retcode);
  // A key below 0 hands out 1001, 1002, ... in turn.
  void SetReconnKey(int64_t key);
  void SetEnterResult(uint32_t retcode, uint32_t performerId);
  // Closes every client connection now.
  void DropConnections();
  void SendHeartbeat();
  void SendPayload(const std::string& payload);
  // Bytes as they stand, framed or not, to every client.
  void SendRaw(const std::string& bytes);

  // A payload of the four schemas by message name (`NotifyHornToChannel`) and field values in the
  // protocol-buffers text format (`json: '{"type":1}'`, `arryrecord { coin: 5 name: "张三" }`).
  // `msg` is the message's own id unless the fields give it; texts of bytes fields are taken as UTF-8
  // and sent in code page 936, except a value that is no UTF-8 (written with \x escapes), which goes
  // as it stands. False with a reason when the name or a field is not understood.
  static bool BuildMessage(const std::string& name, const std::string& fields, std::string* payload,
                           std::string* error = nullptr);

  std::vector<LoginRequest> Logins() const;
  std::vector<uint32_t> ReplyKeys() const;  // reconn_key of every login reply sent
  int Heartbeats() const;
  int Connections() const;
  int OpenConnections() const;               // client connections open now
  std::vector<uint32_t> MessageIds() const;  // ids of other messages received
  // Waits until `pred` holds (checked on every event) or `timeoutMs` passes.
  bool WaitUntil(const std::function<bool()>& pred, int timeoutMs);

  // Every event as a line of text (for the process's standard output).
  void SetEventSink(std::function<void(const std::string&)> sink);

  static bool ParseFault(const std::string& name, Fault* out);

 private:
  struct Client {
    int fd = -1;
    std::string pending;
    uint32_t userid = 0;
    uint64_t channelid = 0;
  };

  void Serve();
  bool OpenListener(bool listening);
  void ApplyListenerMode();
  void AcceptClients();
  bool ReadClient(Client& c);
  void HandlePayload(Client& c, const std::string& payload);
  void HandleLogin(Client& c, const std::string& payload);
  bool SendFrame(Client& c, const std::string& payload);
  bool SendBytes(Client& c, const std::string& bytes);
  void CloseClient(Client& c);
  bool Flood(double rate, double seconds, const std::string& name, const std::string& fields,
             std::string* error);
  void Emit(const std::string& line);
  void Notify();

  std::string m_host;
  uint16_t m_port = 0;
  int m_listenFd = -1;
  int m_fillerFd = -1;  // keeps a zero-backlog listener's queue full
  int m_wakeFd = -1;
  std::thread m_thread;
  std::atomic<bool> m_stop{false};

  mutable std::mutex m_mu;
  std::condition_variable m_changed;
  std::vector<Client> m_clients;
  Fault m_fault = Fault::kNone;
  Fault m_listenerMode = Fault::kNone;
  int m_loginResult = -1;
  int64_t m_fixedKey = -1;
  uint32_t m_nextKey = 1001;
  uint32_t m_enterResult = 1;
  uint32_t m_performerId = 0;
  std::vector<LoginRequest> m_logins;
  std::vector<uint32_t> m_replyKeys;
  std::vector<uint32_t> m_messageIds;
  int m_heartbeats = 0;
  int m_connections = 0;
  std::function<void(const std::string&)> m_sink;
};

}  // namespace sim
