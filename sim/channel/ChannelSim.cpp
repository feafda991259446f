/*
 * Runs a TCP server on one background thread and scripts its behaviour from other threads. Serve
 * polls the sockets, ReadClient cuts the received bytes into length-prefixed frames, and
 * HandlePayload answers heart-beats, passes logins to HandleLogin and records other messages.
 * Execute turns a line of text into calls of the same setters and senders that in-process users
 * call. Clients, fault settings and records are shared under m_mu, while the poll itself runs
 * unlocked. Events go through Emit, which feeds the sink and wakes the threads waiting in
 * WaitUntil and SetFault.
 */
#include "sim/channel/ChannelSim.h"

#include <arpa/inet.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/tokenizer.h>
#include <google/protobuf/text_format.h>
#include <iconv.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <sstream>

#include "BaseMsg.pb.h"
#include "KChannelInMsg.pb.h"
#include "KChannelMediaMsg.pb.h"
#include "KChannelMsg.pb.h"
#include "sim/hex_text.h"

namespace sim {
namespace {

// Far above what a client keeps of an unfinished frame, whatever its receive chunks.
constexpr uint32_t kOversizedLength = 1000000;

// The prefix is the payload length in four bytes, lowest first, not counting the prefix itself:
// 300 bytes give 2c 01 00 00.
std::string Frame(const std::string& payload) {
  const uint32_t n = static_cast<uint32_t>(payload.size());
  std::string out{static_cast<char>(n), static_cast<char>(n >> 8), static_cast<char>(n >> 16),
                  static_cast<char>(n >> 24)};
  return out + payload;
}

// The explicit length is needed because the first byte is zero, which would end a plain C string
// at once.
const std::string kHeartbeat("\x00\x01", 2);

// Field numbers of a payload, in wire order.
std::vector<int> FieldNumbers(const std::string& payload) {
  std::vector<int> out;
  google::protobuf::io::CodedInputStream in(reinterpret_cast<const uint8_t*>(payload.data()),
                                            static_cast<int>(payload.size()));
  // ReadTag gives 0 at the end of the data and on a malformed tag, so both end the list. A
  // repeated field is listed once per occurrence.
  while (uint32_t tag = in.ReadTag()) {
    // The low three bits of a tag are the wire type; tag 0x12 is field 2.
    out.push_back(static_cast<int>(tag >> 3));
    if (!google::protobuf::internal::WireFormatLite::SkipField(&in, tag)) break;
  }
  return out;
}

std::string EnterResult(uint32_t userid, uint64_t channelid, uint32_t retcode, uint32_t performerId) {
  KChannelMsg::ReturnEnterKChannel enter;
  enter.set_msg(eReturnEnterKChannel);
  enter.set_userid(userid);
  enter.set_channelid(channelid);
  enter.set_retcode(static_cast<KChannelMsg::RETURN_ENTER_KCHANNEL_CODE>(retcode));
  enter.set_performerid(performerId);
  return enter.SerializeAsString();
}

namespace pb = google::protobuf;

// UTF-8 text in code page 936; false when the text is no UTF-8 or has no such character.
bool Utf8ToCp936(const std::string& utf8, std::string* out) {
  iconv_t cd = iconv_open("CP936", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string in = utf8;
  // A character takes at least one byte in UTF-8 and at most two in code page 936, so twice the
  // input cannot run out of room.
  out->assign(in.size() * 2 + 4, '\0');
  char* src = in.data();
  char* dst = out->data();
  size_t left = in.size(), room = out->size();
  const bool ok = iconv(cd, &src, &left, &dst, &room) != static_cast<size_t>(-1);
  iconv_close(cd);
  // iconv counts room down as it writes, so the difference is the converted length. After a
  // failure this leaves only the converted beginning, which callers must not use.
  out->resize(out->size() - room);
  return ok;
}

// Every bytes field that holds UTF-8 text gets it in code page 936, nested elements included.
void BytesToCp936(pb::Message* message) {
  // ListFields gives only the fields that are set, so unset ones stay off the wire. The accessors
  // used below expect message fields to be repeated and bytes fields to be singular.
  const pb::Reflection* r = message->GetReflection();
  std::vector<const pb::FieldDescriptor*> fields;
  r->ListFields(*message, &fields);
  for (const pb::FieldDescriptor* f : fields) {
    if (f->type() == pb::FieldDescriptor::TYPE_MESSAGE) {
      for (int i = 0; i < r->FieldSize(*message, f); ++i)
        BytesToCp936(r->MutableRepeatedMessage(message, f, i));
    } else if (f->type() == pb::FieldDescriptor::TYPE_BYTES) {
      std::string text;
      // A value that cannot be converted keeps its bytes, which is how raw bytes written with
      // escapes pass through unchanged.
      if (Utf8ToCp936(r->GetString(*message, f), &text)) r->SetString(message, f, text);
    }
  }
}

// Text of code page 936 in UTF-8 for printing; the bytes in hex when they are no such text.
std::string Cp936ToUtf8(const std::string& text) {
  iconv_t cd = iconv_open("UTF-8", "CP936");
  if (cd == reinterpret_cast<iconv_t>(-1)) return text;
  // One input byte yields at most one character, which takes up to three bytes in UTF-8 here.
  std::string in = text, out(text.size() * 3 + 4, '\0');
  char* src = in.data();
  char* dst = out.data();
  size_t left = in.size(), room = out.size();
  const bool ok = iconv(cd, &src, &left, &dst, &room) != static_cast<size_t>(-1);
  iconv_close(cd);
  out.resize(out.size() - room);
  return ok ? out : "\\x" + text;
}

// The red-packet requests a user makes, field by field, for the people watching the simulator.
std::optional<std::string> RedPacketRequestLine(uint32_t id, const std::string& payload) {
  // Returns nothing both for other message ids and for a payload that does not parse.
  // HandlePayload has already printed the general line by then, so this one is only an addition.
  std::ostringstream line;
  if (id == eReqGetChannelRedPacket20160825) {
    KChannelMsg::ReqGetChannelRedPacket20160825 grab;
    if (!grab.ParseFromString(payload)) return std::nullopt;
    line << "grab id=" << grab.id() << " channelid=" << grab.channelid() << " passwd=\""
         << Cp936ToUtf8(grab.passwd()) << "\" time=" << grab.time() << " crc32=" << grab.crc32()
         << " selfuserid=" << grab.selfuserid() << " selfchannelid=" << grab.selfchannelid();
    return line.str();
  }
  if (id == eReqGiveChannelRedPacket20160428) {
    KChannelMsg::ReqGiveChannelRedPacket20160428 give;
    if (!give.ParseFromString(payload)) return std::nullopt;
    line << "give coin=" << give.coin() << " count=" << give.count() << " flag=" << give.flag()
         << " type=" << give.type() << " passwd=\"" << Cp936ToUtf8(give.passwd())
         << "\" selfuserid=" << give.selfuserid() << " selfchannelid=" << give.selfchannelid();
    return line.str();
  }
  return std::nullopt;
}

std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  // The unsigned type keeps bytes from 0x80 up from becoming negative indices into the digits.
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

}  // namespace

ChannelSim::ChannelSim() = default;

// A std::thread that is still joinable when destroyed ends the program, so the serving thread has
// to be joined first. Stop may have run before; a second call finds nothing left to close.
ChannelSim::~ChannelSim() {
  Stop();
}

// Leaves *out untouched when the name is unknown, so callers may read it only after a true result.
bool ChannelSim::ParseFault(const std::string& name, Fault* out) {
  static const std::pair<const char*, Fault> kNames[] = {
      {"none", Fault::kNone},
      {"refuse", Fault::kRefuse},
      {"unanswered", Fault::kUnanswered},
      {"silent", Fault::kSilent},
      {"no-echo", Fault::kNoEcho},
      {"drop-mid-frame", Fault::kDropMidFrame},
      {"close-after-login", Fault::kCloseAfterLogin},
      {"oversized", Fault::kOversizedFrame},
      {"garbage", Fault::kGarbagePayload},
      {"trickle", Fault::kTrickle},
  };
  for (const auto& [n, f] : kNames)
    if (name == n) {
      *out = f;
      return true;
    }
  return false;
}

// Opens and binds m_listenFd from m_host and m_port. With listening false the socket stays bound
// only, which is what the refusing mode needs.
bool ChannelSim::OpenListener(bool listening) {
  m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (m_listenFd < 0) return false;
  // Lets ApplyListenerMode bind the same port again although earlier connections on it may still
  // linger in the TCP stack.
  const int one = 1;
  ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(m_port);
  if (::inet_pton(AF_INET, m_host.c_str(), &a.sin_addr) != 1) return false;
  if (::bind(m_listenFd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return false;
  socklen_t len = sizeof a;
  ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&a), &len);
  // Port 0 is replaced by the one the system picked, so a later reopening returns to the port
  // clients already know.
  m_port = ntohs(a.sin_port);
  return !listening || ::listen(m_listenFd, 16) == 0;
}

bool ChannelSim::Start(const std::string& host, uint16_t port) {
  m_host = host;
  m_port = port;
  if (!OpenListener(true)) {
    if (m_listenFd >= 0) ::close(m_listenFd);
    m_listenFd = -1;
    return false;
  }
  // The wake descriptor has to exist before the thread starts, since Serve puts it into its first
  // poll set.
  m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  m_stop = false;
  m_thread = std::thread([this] { Serve(); });
  return true;
}

// The thread is joined before m_mu is taken, because Serve needs that lock to finish its round;
// holding it here would deadlock. After the join no serving code can touch the descriptors being
// closed.
void ChannelSim::Stop() {
  if (m_thread.joinable()) {
    m_stop = true;
    Notify();
    m_thread.join();
  }
  std::lock_guard<std::mutex> lock(m_mu);
  for (Client& c : m_clients) CloseClient(c);
  m_clients.clear();
  for (int* fd : {&m_listenFd, &m_fillerFd, &m_wakeFd}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

// Wakes Serve out of its poll. Several calls before it wakes add up in the eventfd counter and
// cost a single round.
void ChannelSim::Notify() {
  if (m_wakeFd >= 0) {
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(m_wakeFd, &one, sizeof one);
  }
}

// Callers such as AcceptClients hold m_mu here, so the sink must not call back into a method that
// takes it: the mutex is not recursive. The sink runs on whichever thread caused the event.
void ChannelSim::Emit(const std::string& line) {
  if (m_sink) m_sink(line);
  m_changed.notify_all();
}

void ChannelSim::SetEventSink(std::function<void(const std::string&)> sink) {
  std::lock_guard<std::mutex> lock(m_mu);
  m_sink = std::move(sink);
}

// Called with the lock held, on the serving thread.
void ChannelSim::ApplyListenerMode() {
  // Only two faults concern the listener; the rest map to kNone. Going from trickle to silent
  // therefore leaves the port alone, while going from refuse to silent reopens it. Connections
  // already accepted are kept either way.
  const Fault wanted = m_fault == Fault::kRefuse || m_fault == Fault::kUnanswered ? m_fault : Fault::kNone;
  if (wanted == m_listenerMode) return;
  if (m_fillerFd >= 0) ::close(m_fillerFd);
  m_fillerFd = -1;
  ::close(m_listenFd);
  m_listenFd = -1;
  // A bound socket that does not listen refuses; a listener whose one-entry queue is taken by a
  // connection nobody accepts drops further attempts without an answer.
  if (!OpenListener(wanted == Fault::kNone)) Emit("error: cannot reopen the listening port");
  if (wanted == Fault::kUnanswered && m_listenFd >= 0) {
    ::listen(m_listenFd, 0);
    // This connection is never accepted, so it keeps occupying the queue until the mode changes
    // and the descriptor is closed.
    m_fillerFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(m_port);
    ::inet_pton(AF_INET, m_host.c_str(), &a.sin_addr);
    ::connect(m_fillerFd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  }
  // SetFault waits for this value, so it is set only after the port has been reopened; the Emit
  // that follows wakes the waiter.
  m_listenerMode = wanted;
  Emit(std::string("listener ") + (wanted == Fault::kRefuse       ? "refusing"
                                   : wanted == Fault::kUnanswered ? "not answering"
                                                                  : "accepting"));
}

void ChannelSim::Serve() {
  while (!m_stop) {
    // The poll set is rebuilt each round, since clients and listener may have changed. Slot 0 is
    // the wake descriptor, slot 1 the listener, and clients start at 2.
    std::vector<pollfd> fds;
    {
      std::lock_guard<std::mutex> lock(m_mu);
      ApplyListenerMode();
      fds.push_back({m_wakeFd, POLLIN, 0});
      // poll ignores a negative descriptor, so the slot keeps its place while no connections are
      // to be accepted.
      fds.push_back({m_listenerMode == Fault::kNone ? m_listenFd : -1, POLLIN, 0});
      for (const Client& c : m_clients) fds.push_back({c.fd, POLLIN, 0});
    }
    // Polling without the lock lets other threads send and change settings meanwhile. An
    // interrupted poll just starts a new round, and the timeout of 100 ms bounds how long m_stop
    // can go unnoticed.
    if (::poll(fds.data(), fds.size(), 100) < 0) continue;
    if (fds[0].revents) {
      uint64_t v;
      // The first read resets the counter and the next one fails because the descriptor is
      // non-blocking, which ends the loop. Left undrained, it would make every later poll return
      // at once.
      while (::read(m_wakeFd, &v, sizeof v) > 0) {
      }
    }
    std::lock_guard<std::mutex> lock(m_mu);
    if (fds[1].revents && m_listenerMode == Fault::kNone) AcceptClients();
    for (size_t i = 2; i < fds.size(); ++i) {
      if (!fds[i].revents) continue;
      // Clients are matched by descriptor rather than by position, because the list may have
      // changed while the lock was released.
      for (Client& c : m_clients)
        if (c.fd == fds[i].fd && !ReadClient(c)) CloseClient(c);
    }
    // Closed clients are removed only here, after the loops over the list. CloseClient merely
    // marks them, so it can be called in the middle of an iteration.
    std::erase_if(m_clients, [](const Client& c) { return c.fd < 0; });
  }
}

// Takes one connection per round; further ones in the queue keep the listener readable and are
// taken in the next rounds.
void ChannelSim::AcceptClients() {
  const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) return;
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  timeval tv{2, 0};  // a client that stops reading does not hold the server up for long
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  m_clients.push_back(Client{fd, {}, 0, 0});
  ++m_connections;
  Emit("connected " + std::to_string(m_connections));
}

// False asks Serve to close the client. Bytes of an unfinished frame stay in c.pending until a
// later call completes it.
bool ChannelSim::ReadClient(Client& c) {
  char buf[8192];
  const ssize_t n = ::recv(c.fd, buf, sizeof buf, MSG_DONTWAIT);
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return true;
  if (n <= 0) {
    Emit("client closed");
    return false;
  }
  c.pending.append(buf, static_cast<size_t>(n));
  size_t p = 0;
  // One read may hold several frames or part of one. With a 6-byte heart-beat frame followed by 3
  // bytes, the first pass moves p to 6 and the loop then stops, as 3 bytes hold no prefix.
  while (c.pending.size() - p >= 4 && c.fd >= 0) {
    uint32_t len;
    // The prefix may start at any offset, so it is copied out rather than read through a possibly
    // misaligned pointer.
    std::memcpy(&len, c.pending.data() + p, 4);
    // Only the low 24 bits count as length; the top byte of the prefix is ignored.
    len &= 0xFFFFFF;
    // The loop condition guarantees at least 4 bytes after p, so this unsigned subtraction cannot
    // wrap.
    if (c.pending.size() - p - 4 < len) break;
    const std::string payload = c.pending.substr(p + 4, len);
    p += 4 + len;
    HandlePayload(c, payload);
  }
  if (c.fd < 0) return true;  // closed by a fault on purpose
  c.pending.erase(0, p);
  // The limit of 65536 bytes applies to what remains after complete frames were taken. A frame
  // announcing 70000 bytes is thus cut off while it is still arriving.
  if (c.pending.size() > 0x10000) {
    Emit("client frame too large, closing");
    return false;
  }
  return true;
}

// Heart-beats are tested first because their two bytes are no protocol message: a leading zero
// byte is an invalid tag, and parsing would report them as unreadable.
void ChannelSim::HandlePayload(Client& c, const std::string& payload) {
  if (payload.size() >= 2 && payload[0] == 0 && payload[1] == 1) {
    ++m_heartbeats;
    Emit("heartbeat " + std::to_string(m_heartbeats));
    // The heart-beat has been counted by now, so Heartbeats also grows under the faults that leave
    // it unanswered.
    if (m_fault != Fault::kSilent && m_fault != Fault::kNoEcho) SendFrame(c, kHeartbeat);
    return;
  }
  // Parsing as the base message serves to read the id; the full payload is then parsed again with
  // the type that the id selects.
  BaseMsg base;
  if (!base.ParseFromString(payload)) {
    Emit("unreadable payload " + Hex(payload));
    return;
  }
  if (base.msg() == eRequestLoginKMedia) {
    HandleLogin(c, payload);
    return;
  }
  // Logins have returned before this point, so they appear in Logins and not in MessageIds, and
  // wait-msg does not count them.
  m_messageIds.push_back(static_cast<uint32_t>(base.msg()));
  Emit("message " + std::to_string(base.msg()) + " " + Hex(payload));
  if (auto line = RedPacketRequestLine(static_cast<uint32_t>(base.msg()), payload)) Emit(*line);
}

void ChannelSim::HandleLogin(Client& c, const std::string& payload) {
  KChannelMediaMsg::RequestLoginKMedia req;
  if (!req.ParseFromString(payload)) {
    Emit("unreadable login " + Hex(payload));
    return;
  }
  // The request is recorded before any fault is applied, so wait-login also works when the login
  // is never answered.
  LoginRequest login{req.userid(), req.channelid(), req.token(), req.reconn_key(), FieldNumbers(payload)};
  m_logins.push_back(login);
  c.userid = req.userid();
  c.channelid = req.channelid();
  std::ostringstream line;
  line << "login userid=" << req.userid() << " channelid=" << req.channelid() << " token=" << req.token()
       << " reconn_key=" << req.reconn_key() << " clientmark=" << req.clientmark().size();
  Emit(line.str());
  if (m_fault == Fault::kSilent) return;

  KChannelMediaMsg::ReturnLoginKMedia reply;
  reply.set_msg(eReturnLoginKMedia);
  reply.set_userid(req.userid());
  // A result of 0 or more is sent as it stands. In automatic mode the request's key decides: zero
  // means a first login, anything else a reconnect.
  const int retcode = m_loginResult >= 0 ? m_loginResult
                                         : (req.reconn_key() ? KChannelMediaMsg::RECONN_SUCCESS
                                                             : KChannelMediaMsg::LOGIN_SUCCESS);
  reply.set_retcode(static_cast<KChannelMediaMsg::RETURN_LOGIN_CODE>(retcode));
  // A fixed key leaves the counter alone. The counter also moves when a fault below spoils the
  // reply: if that login drew 1001, the next one gets 1002.
  const uint32_t key = m_fixedKey >= 0 ? static_cast<uint32_t>(m_fixedKey) : m_nextKey++;
  reply.set_reconn_key(key);
  const std::string replyBytes = reply.SerializeAsString();

  switch (m_fault) {
    case Fault::kDropMidFrame: {
      const std::string frame = Frame(replyBytes);
      // Half of the whole frame is sent, prefix included: of a 20-byte frame the client gets 10
      // and keeps waiting for the rest when the connection closes.
      SendBytes(c, frame.substr(0, frame.size() / 2));
      Emit("dropped in the middle of the login reply");
      CloseClient(c);
      return;
    }
    case Fault::kOversizedFrame: {
      // The prefix is truthful and the full 1,000,004 bytes are sent; the connection stays open,
      // so how it ends is up to the client.
      const std::string frame = Frame(std::string(kOversizedLength, 'x'));
      SendBytes(c, frame);
      Emit("sent an oversized frame");
      return;
    }
    case Fault::kGarbagePayload:
      // Every 0xFF byte says that its varint goes on, so the first tag never ends and no protobuf
      // parser accepts the payload.
      SendFrame(c, std::string(8, '\xFF'));
      Emit("sent a garbage payload");
      return;
    default: break;
  }
  // The faults above have returned, so keys of cut or replaced replies are not listed.
  m_replyKeys.push_back(key);
  if (!SendFrame(c, replyBytes)) return;
  Emit("login reply retcode=" + std::to_string(retcode) + " reconn_key=" + std::to_string(key));
  // The enter result follows the login reply on the same connection and only after a success code;
  // a forced failure code ends the exchange with the reply.
  if (retcode == KChannelMediaMsg::LOGIN_SUCCESS || retcode == KChannelMediaMsg::RECONN_SUCCESS) {
    SendFrame(c, EnterResult(c.userid, c.channelid, m_enterResult, m_performerId));
    Emit("enter result retcode=" + std::to_string(m_enterResult));
  }
  // By now the enter result has been sent too, where one was due. Closing sets c.fd to -1, which
  // also stops ReadClient from handling further frames of this client.
  if (m_fault == Fault::kCloseAfterLogin) {
    Emit("closing after the login");
    CloseClient(c);
  }
}

// A client already closed but not yet removed from the list is skipped here, so the senders can
// loop over m_clients without checking. A false result does not close the client.
bool ChannelSim::SendBytes(Client& c, const std::string& bytes) {
  if (c.fd < 0) return false;
  // Callers hold m_mu, so a trickled send keeps other users of the lock waiting: 1000 bytes take
  // at least one second.
  if (m_fault == Fault::kTrickle) {
    for (char b : bytes) {
      if (::send(c.fd, &b, 1, MSG_NOSIGNAL) != 1) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  size_t sent = 0;
  while (sent < bytes.size()) {
    // send may take only part of the data, so the loop goes on from there. MSG_NOSIGNAL turns a
    // vanished peer into an error instead of a SIGPIPE, and the send timeout set on accepting ends
    // a stalled call.
    const ssize_t n = ::send(c.fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

bool ChannelSim::SendFrame(Client& c, const std::string& payload) {
  return SendBytes(c, Frame(payload));
}

void ChannelSim::CloseClient(Client& c) {
  // Makes closing twice harmless; without it a descriptor number reused in the meantime could be
  // closed by mistake.
  if (c.fd < 0) return;
  ::shutdown(c.fd, SHUT_RDWR);
  ::close(c.fd);
  c.fd = -1;
}

void ChannelSim::SetFault(Fault fault) {
  std::unique_lock<std::mutex> lock(m_mu);
  m_fault = fault;
  // For a fault that does not concern the listener the wait below is usually met at once. Waiting
  // releases m_mu, which Serve needs to apply the mode, and gives up silently after 5 seconds.
  const Fault listener = fault == Fault::kRefuse || fault == Fault::kUnanswered ? fault : Fault::kNone;
  Notify();
  // Wait for the serving thread to reopen the port, so the next connect meets the new mode.
  m_changed.wait_for(lock, std::chrono::seconds(5),
                     [&] { return m_listenerMode == listener || !m_thread.joinable(); });
}

void ChannelSim::SetLoginResult(int retcode) {
  std::lock_guard<std::mutex> lock(m_mu);
  m_loginResult = retcode;
}

void ChannelSim::SetReconnKey(int64_t key) {
  std::lock_guard<std::mutex> lock(m_mu);
  m_fixedKey = key;
}

void ChannelSim::SetEnterResult(uint32_t retcode, uint32_t performerId) {
  std::lock_guard<std::mutex> lock(m_mu);
  m_enterResult = retcode;
  m_performerId = performerId;
}

void ChannelSim::DropConnections() {
  std::lock_guard<std::mutex> lock(m_mu);
  for (Client& c : m_clients) CloseClient(c);
  Emit("dropped every connection");
  // The closed entries are still in the list; waking Serve lets it remove them without waiting for
  // its poll to time out.
  Notify();
}

void ChannelSim::SendHeartbeat() {
  std::lock_guard<std::mutex> lock(m_mu);
  for (Client& c : m_clients) SendFrame(c, kHeartbeat);
}

void ChannelSim::SendPayload(const std::string& payload) {
  std::lock_guard<std::mutex> lock(m_mu);
  for (Client& c : m_clients) SendFrame(c, payload);
}

void ChannelSim::SendRaw(const std::string& bytes) {
  std::lock_guard<std::mutex> lock(m_mu);
  for (Client& c : m_clients) SendBytes(c, bytes);
}

// This and the other record getters return copies made under the lock, so the caller can go
// through them while the server keeps appending.
std::vector<LoginRequest> ChannelSim::Logins() const {
  std::lock_guard<std::mutex> lock(m_mu);
  return m_logins;
}

std::vector<uint32_t> ChannelSim::ReplyKeys() const {
  std::lock_guard<std::mutex> lock(m_mu);
  return m_replyKeys;
}

int ChannelSim::Heartbeats() const {
  std::lock_guard<std::mutex> lock(m_mu);
  return m_heartbeats;
}

int ChannelSim::Connections() const {
  std::lock_guard<std::mutex> lock(m_mu);
  return m_connections;
}

int ChannelSim::OpenConnections() const {
  std::lock_guard<std::mutex> lock(m_mu);
  // Entries closed but not yet removed have a negative descriptor and must not count.
  return static_cast<int>(
      std::count_if(m_clients.begin(), m_clients.end(), [](const Client& c) { return c.fd >= 0; }));
}

std::vector<uint32_t> ChannelSim::MessageIds() const {
  std::lock_guard<std::mutex> lock(m_mu);
  return m_messageIds;
}

// The condition is called without m_mu, because conditions such as those in Execute call getters
// that lock it. It is tested at least once, even with a timeout of 0.
bool ChannelSim::WaitUntil(const std::function<bool()>& pred, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!pred()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::unique_lock<std::mutex> lock(m_mu);
    // An event that falls between the test and this wait would be missed, so the wait lasts at
    // most 20 ms before the condition is tested again.
    m_changed.wait_for(lock, std::chrono::milliseconds(20));
  }
  return true;
}

bool ChannelSim::BuildMessage(const std::string& name, const std::string& fields, std::string* payload,
                              std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  const pb::FileDescriptor* schemas[] = {BaseMsg::descriptor()->file(),
                                         KChannelMediaMsg::RequestLoginKMedia::descriptor()->file(),
                                         KChannelMsg::ReturnEnterKChannel::descriptor()->file(),
                                         KChannelInMsg::UserLoginInfoKChannel::descriptor()->file()};
  const pb::Descriptor* type = nullptr;
  // Searches the files in the order listed and keeps the first match.
  for (const pb::FileDescriptor* file : schemas)
    if (!type) type = file->FindMessageTypeByName(name);
  if (!type) return fail("no message " + name + " in the schemas");
  std::unique_ptr<pb::Message> message(pb::MessageFactory::generated_factory()->GetPrototype(type)->New());
  struct Collector : pb::io::ErrorCollector {
    void AddError(int, int column, const std::string& message) override {
      // The parser counts columns from 0, people from 1. Several errors are joined into one text.
      text += "column " + std::to_string(column + 1) + ": " + message;
    }
    std::string text;
  } errors;
  pb::TextFormat::Parser parser;
  parser.RecordErrorsTo(&errors);
  if (!parser.ParseFromString(fields, message.get())) return fail(name + ": " + errors.text);
  // This has to follow the parsing, which reads the texts as UTF-8, and precede the serializing.
  BytesToCp936(message.get());
  const pb::Reflection* r = message->GetReflection();
  const pb::FieldDescriptor* msg = type->FindFieldByName("msg");
  // An id of 0 counts as not given. For NotifyHornToChannel the value eNotifyHornToChannel is then
  // looked up in the enum; without such a value msg stays as it is.
  if (msg && msg->enum_type() && r->GetEnumValue(*message, msg) == 0) {
    if (const pb::EnumValueDescriptor* id = msg->enum_type()->FindValueByName("e" + name))
      r->SetEnumValue(message.get(), msg, id->number());
  }
  *payload = message->SerializeAsString();
  return true;
}

namespace {

int64_t MonotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // Whole milliseconds, rounded down: 12 s and 345678901 ns give 12345.
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void ReplaceAll(std::string* text, const std::string& from, const std::string& to) {
  // The search resumes after the inserted text, so a replacement that contains the pattern is not
  // replaced again. The pattern must not be empty, or the loop would never end.
  for (size_t at = text->find(from); at != std::string::npos; at = text->find(from, at + to.size()))
    text->replace(at, from.size(), to);
}

}  // namespace

// Steady pacing against the start, so a late message is made up at once rather than shifting the
// rest; each message is built when it is due, so its stamp is its send time.
bool ChannelSim::Flood(double rate, double seconds, const std::string& name, const std::string& fields,
                       std::string* error) {
  // The count is rounded down: 2.5 a second for 1.5 seconds gives 3 messages.
  const auto total = static_cast<uint64_t>(rate * seconds);
  const auto start = std::chrono::steady_clock::now();
  {
    // The lock is held for this line only, since SendPayload takes it again for every message.
    std::lock_guard<std::mutex> lock(m_mu);
    Emit("flood start " + std::to_string(MonotonicMs()) + " " + std::to_string(total) + " " + name);
  }
  uint64_t sent = 0;
  for (uint64_t i = 0; i < total; ++i) {
    // The first message is due at once; at a rate of 50, the one with i = 3 is due 60000
    // microseconds after the start.
    std::this_thread::sleep_until(start + std::chrono::microseconds(static_cast<int64_t>(i * 1e6 / rate)));
    std::string text = fields, payload;
    ReplaceAll(&text, "{seq}", std::to_string(i + 1));
    ReplaceAll(&text, "{ms}", std::to_string(MonotonicMs()));
    // Wrong fields already show at the first message; the flood then stops with the reason and
    // prints no end line.
    if (!BuildMessage(name, text, &payload, error)) return false;
    SendPayload(payload);
    ++sent;
  }
  std::lock_guard<std::mutex> lock(m_mu);
  Emit("flood end " + std::to_string(MonotonicMs()) + " sent " + std::to_string(sent));
  return true;
}

// Runs the command on the calling thread, so sleeps, waits and floods hold up the script but not
// the server. The lock is not held across commands, as the methods called here take it themselves.
bool ChannelSim::Execute(const std::string& line, std::string* error) {
  std::istringstream in(line);
  std::string cmd, arg;
  in >> cmd;
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  // Blank lines and lines starting with # count as done, so scripts can have comments.
  if (cmd.empty() || cmd[0] == '#') return true;
  if (cmd == "fault") {
    Fault f;
    if (!(in >> arg) || !ParseFault(arg, &f)) return fail("unknown fault: " + arg);
    SetFault(f);
  } else if (cmd == "login-result") {
    if (!(in >> arg)) return fail("login-result needs auto or a number");
    SetLoginResult(arg == "auto" ? -1 : atoi(arg.c_str()));
  } else if (cmd == "reconn-key") {
    if (!(in >> arg)) return fail("reconn-key needs auto or a number");
    SetReconnKey(arg == "auto" ? -1 : static_cast<int64_t>(strtoul(arg.c_str(), nullptr, 10)));
  } else if (cmd == "enter-result") {
    uint32_t retcode = 1, performer = 0;
    if (!(in >> retcode)) return fail("enter-result needs a number");
    in >> performer;
    SetEnterResult(retcode, performer);
  } else if (cmd == "drop") {
    DropConnections();
  } else if (cmd == "heartbeat") {
    SendHeartbeat();
  } else if (cmd == "send") {
    std::string rest;
    std::getline(in, rest);
    const std::optional<std::string> bytes = sim::ParseHexBytes(rest);
    if (!bytes) return fail("send needs the payload in hexadecimal");
    SendPayload(*bytes);
  } else if (cmd == "send-msg") {
    std::string name, rest, bytes, why;
    in >> name;
    std::getline(in, rest);
    if (!BuildMessage(name, rest, &bytes, &why)) return fail(why);
    SendPayload(bytes);
    // The lock is taken only now because SendPayload needed it a moment ago.
    std::lock_guard<std::mutex> lock(m_mu);
    Emit("sent " + name + " " + Hex(bytes));
  } else if (cmd == "flood") {
    double rate = 0, seconds = 0;
    std::string name, rest;
    // A positive rate is required because Flood divides by it.
    if (!(in >> rate >> seconds >> name) || rate <= 0 || seconds <= 0)
      return fail("flood needs a rate, seconds and a message name");
    std::getline(in, rest);
    return Flood(rate, seconds, name, rest, error);
  } else if (cmd == "sleep") {
    int ms = 0;
    in >> ms;
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  } else if (cmd == "wait-login") {
    // An argument left out keeps its default, because reading at the end of the line stores
    // nothing. The count covers logins since the simulator was created, so one received before
    // this command satisfies it.
    size_t n = 1;
    int timeoutMs = 60000;
    in >> n >> timeoutMs;
    if (!WaitUntil([&] { return Logins().size() >= n; }, timeoutMs)) return fail("no login in time");
  } else if (cmd == "wait-closed") {
    // Lets a client take in everything sent before the script goes on (and ends the program).
    int timeoutMs = 60000;
    in >> timeoutMs;
    if (!WaitUntil([&] { return OpenConnections() == 0; }, timeoutMs))
      return fail("a client stayed connected");
  } else if (cmd == "echo") {
    std::string rest;
    std::getline(in, rest);
    // Drops the space that separates the command from its text. The test for empty is needed
    // because substr(1) on an empty string throws.
    Emit(rest.empty() ? rest : rest.substr(1));
  } else if (cmd == "wait-msg") {
    uint32_t id = 0;
    size_t n = 1;
    int timeoutMs = 60000;
    in >> id >> n >> timeoutMs;
    auto count = [&] {
      size_t seen = 0;
      for (uint32_t m : MessageIds()) seen += m == id ? 1 : 0;
      return seen;
    };
    if (!WaitUntil([&] { return count() >= n; }, timeoutMs))
      return fail("no message " + std::to_string(id) + " in time");
  } else {
    return fail("unknown command: " + cmd);
  }
  return true;
}

}  // namespace sim
