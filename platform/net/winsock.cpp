// The BSD headers define macros with WinSock's names (AF_INET, SOL_SOCKET, INADDR_NONE...). Their
// values are captured first and the macros removed, so the WinSock constants can be declared.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace posix {
constexpr int kAfInet = AF_INET;
constexpr int kSockStream = SOCK_STREAM;
constexpr int kSolSocket = SOL_SOCKET;
constexpr int kSoSndBuf = SO_SNDBUF;
constexpr int kSoRcvBuf = SO_RCVBUF;
constexpr int kSoSndTimeo = SO_SNDTIMEO;
constexpr int kSoRcvTimeo = SO_RCVTIMEO;
constexpr int kSoKeepAlive = SO_KEEPALIVE;
constexpr int kIpprotoTcp = IPPROTO_TCP;
constexpr int kTcpKeepIdle = TCP_KEEPIDLE;
constexpr int kTcpKeepIntvl = TCP_KEEPINTVL;
constexpr int kTcpKeepCnt = TCP_KEEPCNT;
constexpr int kTcpUserTimeout = TCP_USER_TIMEOUT;
using SockAddrIn = ::sockaddr_in;
using SockAddr = ::sockaddr;
using InAddr = ::in_addr;
}  // namespace posix

#undef AF_INET
#undef SOCK_STREAM
#undef SOL_SOCKET
#undef SO_SNDBUF
#undef SO_RCVBUF
#undef SO_SNDTIMEO
#undef SO_RCVTIMEO
#undef SO_KEEPALIVE
#undef IPPROTO_TCP
#undef TCP_KEEPINTVL
#undef TCP_KEEPCNT
#undef INADDR_ANY
#undef INADDR_NONE
#undef htons
#undef ntohs
#undef htonl

#include "platform/net/winsock.h"

namespace winsock {
namespace {

// Kept per thread, so one thread's failure can't overwrite another's. Successful calls don't reset
// it, which means the value is meaningful only straight after a call that reported failure.
thread_local int t_lastError = 0;
std::atomic<uint16_t> g_highestVersion{MAKEWORD(2, 2)};
std::atomic<int> g_startups{0};

// Takes an errno value and returns the WinSock code. On Linux EAGAIN equals EWOULDBLOCK, so one
// label serves both; a second would be a duplicate case. Anything unlisted becomes
// WSASYSCALLFAILURE.
int Translate(int err) {
  switch (err) {
    case 0: return 0;
    case EINTR: return WSAEINTR;
    // A closed or invalid handle gives EBADF here, whereas WinSock reports it as not being a
    // socket.
    case EBADF: return WSAENOTSOCK;
    case EACCES: return WSAEACCES;
    case EFAULT: return WSAEFAULT;
    case EINVAL: return WSAEINVAL;
    case EMFILE:
    case ENFILE: return WSAEMFILE;
    case EWOULDBLOCK: return WSAEWOULDBLOCK;
    case EINPROGRESS: return WSAEWOULDBLOCK;  // WinSock's report of a non-blocking connect under way
    case EALREADY: return WSAEALREADY;
    case ENOTSOCK: return WSAENOTSOCK;
    case EMSGSIZE: return WSAEMSGSIZE;
    case EAFNOSUPPORT: return WSAEAFNOSUPPORT;
    case EADDRINUSE: return WSAEADDRINUSE;
    case EADDRNOTAVAIL: return WSAEADDRNOTAVAIL;
    case ENETDOWN: return WSAENETDOWN;
    case ENETUNREACH: return WSAENETUNREACH;
    case ECONNABORTED: return WSAECONNABORTED;
    case ECONNRESET: return WSAECONNRESET;
    case ENOBUFS:
    case ENOMEM: return WSAENOBUFS;
    case EISCONN: return WSAEISCONN;
    case ENOTCONN: return WSAENOTCONN;
    case EPIPE:
    case ESHUTDOWN: return WSAESHUTDOWN;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ECONNREFUSED: return WSAECONNREFUSED;
    case EHOSTUNREACH: return WSAEHOSTUNREACH;
    default: return WSASYSCALLFAILURE;
  }
}

// Expects an errno value, not a WSA code: a WSA code would fall into the default branch of
// Translate. Errors without a suitable errno, such as WSAHOST_NOT_FOUND, are therefore stored in
// t_lastError directly.
int Fail(int err) {
  t_lastError = Translate(err);
  return SOCKET_ERROR;
}

// Handles too large for an int, INVALID_SOCKET among them, become -1 instead of being truncated to
// some other open descriptor. The system call then fails with EBADF, which callers see as
// WSAENOTSOCK.
int Fd(SOCKET s) {
  return s > static_cast<SOCKET>(INT32_MAX) ? -1 : static_cast<int>(s);
}

// Tells a timeout from an ordinary would-block in recv and send. If the flags can't be read the
// answer is false, so the original error is reported unchanged.
bool IsBlocking(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && (flags & O_NONBLOCK) == 0;
}

// Rebuilds the address field by field because the two families of structs and constants are
// separate types. Port and address are already in network order and are copied without swapping. A
// null, short or non-IPv4 name returns false, which bind and connect report as WSAEFAULT.
bool ToPosix(const sockaddr* name, int namelen, posix::SockAddrIn* out) {
  if (!name || namelen < static_cast<int>(sizeof(sockaddr_in))) return false;
  const auto* in = reinterpret_cast<const sockaddr_in*>(name);
  if (in->sin_family != AF_INET) return false;
  std::memset(out, 0, sizeof *out);
  out->sin_family = posix::kAfInet;
  out->sin_port = in->sin_port;
  out->sin_addr.s_addr = in->sin_addr.s_addr;
  return true;
}

// The option numbers differ between the two systems, so each supported pair is mapped explicitly.
// The outputs are usable only when this returns true; callers turn false into WSAEINVAL.
bool MapOption(int level, int optname, int* posixLevel, int* posixName) {
  if (level == IPPROTO_TCP) {
    *posixLevel = posix::kIpprotoTcp;
    switch (optname) {
      case TCP_KEEPALIVE: *posixName = posix::kTcpKeepIdle; return true;
      case TCP_KEEPINTVL: *posixName = posix::kTcpKeepIntvl; return true;
      case TCP_KEEPCNT: *posixName = posix::kTcpKeepCnt; return true;
      case TCP_MAXRT: *posixName = posix::kTcpUserTimeout; return true;
      default: return false;
    }
  }
  if (level != SOL_SOCKET) return false;
  *posixLevel = posix::kSolSocket;
  switch (optname) {
    case SO_SNDBUF: *posixName = posix::kSoSndBuf; return true;
    case SO_RCVBUF: *posixName = posix::kSoRcvBuf; return true;
    case SO_SNDTIMEO: *posixName = posix::kSoSndTimeo; return true;
    case SO_RCVTIMEO: *posixName = posix::kSoRcvTimeo; return true;
    case SO_KEEPALIVE: *posixName = posix::kSoKeepAlive; return true;
    default: return false;
  }
}

// TCP_MAXRT counts seconds, its stand-in milliseconds.
bool IsMaxRetransmitTime(int level, int optname) {
  return level == IPPROTO_TCP && optname == TCP_MAXRT;
}

// Backing store for gethostbyname. The pointers in entry and addressList lead into the other
// members, so a copy of this struct would still point at the original.
struct HostEntry {
  std::string name;
  std::vector<in_addr> addresses;
  std::vector<char*> addressList;
  char* aliases[1] = {nullptr};
  hostent entry{};
};
thread_local HostEntry t_host;

}  // namespace

// Versions carry the major number in the low byte and the minor in the high byte. Asking for more
// than is available still succeeds, with the lower version in wVersion, so callers must check that
// field. Errors are returned directly and not stored for WSAGetLastError.
int WSAStartup(uint16_t versionRequested, WSADATA* data) {
  if (!data) return WSAEFAULT;
  const uint16_t highest = g_highestVersion.load();
  if (LOBYTE(versionRequested) < 1) return WSAVERNOTSUPPORTED;
  std::memset(data, 0, sizeof *data);
  // Major decides first, minor only on a tie. With highest lowered to 1.1 (0x0101), a request for
  // 2.2 (0x0202) is higher because 2 > 1, and wVersion becomes 0x0101.
  const bool higher =
      LOBYTE(versionRequested) > LOBYTE(highest) ||
      (LOBYTE(versionRequested) == LOBYTE(highest) && HIBYTE(versionRequested) > HIBYTE(highest));
  data->wVersion = higher ? highest : versionRequested;
  data->wHighVersion = highest;
  std::strcpy(data->szDescription, "WinSock 2.0 over BSD sockets");
  std::strcpy(data->szSystemStatus, "Running");
  ++g_startups;
  return 0;
}

// Balances one successful WSAStartup; a call beyond that count fails. The count only guards this
// function: open sockets are not closed when it reaches zero.
int WSACleanup() {
  if (g_startups.load() <= 0) {
    t_lastError = WSANOTINITIALISED;
    return SOCKET_ERROR;
  }
  --g_startups;
  return 0;
}

int WSAGetLastError() {
  return t_lastError;
}
void WSASetLastError(int error) {
  t_lastError = error;
}
void SetHighestVersionForTesting(uint16_t version) {
  g_highestVersion = version;
}

SOCKET socket(int af, int type, int protocol) {
  if (af != AF_INET || type != SOCK_STREAM) {
    t_lastError = WSAEAFNOSUPPORT;
    return INVALID_SOCKET;
  }
  // Close-on-exec keeps the descriptor from leaking into programs this process starts.
  const int fd = ::socket(posix::kAfInet, posix::kSockStream | SOCK_CLOEXEC, protocol);
  if (fd < 0) {
    Fail(errno);
    return INVALID_SOCKET;
  }
  return static_cast<SOCKET>(fd);
}

int bind(SOCKET s, const sockaddr* name, int namelen) {
  posix::SockAddrIn addr{};
  if (!ToPosix(name, namelen, &addr)) return Fail(EFAULT);
  if (::bind(Fd(s), reinterpret_cast<posix::SockAddr*>(&addr), sizeof addr) != 0) return Fail(errno);
  return 0;
}

int connect(SOCKET s, const sockaddr* name, int namelen) {
  posix::SockAddrIn addr{};
  if (!ToPosix(name, namelen, &addr)) return Fail(EFAULT);
  // On a non-blocking socket the first call fails with EINPROGRESS, reported as WSAEWOULDBLOCK,
  // and repeats give WSAEALREADY until the handshake ends. Callers can thus poll by calling again
  // with the same address.
  if (::connect(Fd(s), reinterpret_cast<posix::SockAddr*>(&addr), sizeof addr) != 0) return Fail(errno);
  return 0;
}

int recv(SOCKET s, char* buf, int len, int flags) {
  if (len < 0) return Fail(EINVAL);
  const ssize_t n = ::recv(Fd(s), buf, static_cast<size_t>(len), flags);
  if (n < 0) {
    // Saved first, because the fcntl call inside IsBlocking may overwrite errno.
    const int err = errno;
    // A blocking socket returns EAGAIN only when its SO_RCVTIMEO has run out, so that case becomes
    // WSAETIMEDOUT; a non-blocking one keeps WSAEWOULDBLOCK.
    if ((err == EAGAIN || err == EWOULDBLOCK) && IsBlocking(Fd(s))) return Fail(ETIMEDOUT);
    return Fail(err);
  }
  return static_cast<int>(n);
}

int send(SOCKET s, const char* buf, int len, int flags) {
  if (len < 0) return Fail(EINVAL);
  // MSG_NOSIGNAL turns a write to a closed connection into EPIPE; without it SIGPIPE would by
  // default end the process. The count returned can be less than len, so callers must send the
  // rest themselves.
  const ssize_t n = ::send(Fd(s), buf, static_cast<size_t>(len), flags | MSG_NOSIGNAL);
  if (n < 0) {
    const int err = errno;
    if ((err == EAGAIN || err == EWOULDBLOCK) && IsBlocking(Fd(s))) return Fail(ETIMEDOUT);
    return Fail(err);
  }
  return static_cast<int>(n);
}

int shutdown(SOCKET s, int how) {
  // Any value other than SD_RECEIVE and SD_SEND shuts down both directions.
  const int posixHow = how == SD_RECEIVE ? SHUT_RD : how == SD_SEND ? SHUT_WR : SHUT_RDWR;
  if (::shutdown(Fd(s), posixHow) != 0) return Fail(errno);
  return 0;
}

int closesocket(SOCKET s) {
  if (::close(Fd(s)) != 0) return Fail(errno);
  return 0;
}

int ioctlsocket(SOCKET s, long cmd, uint32_t* argp) {
  if (cmd != FIONBIO || !argp) return Fail(EINVAL);
  const int fd = Fd(s);
  // Reads the current flags first so that only O_NONBLOCK changes and the other status flags
  // survive. Non-zero *argp means non-blocking, zero blocking.
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0) return Fail(errno);
  const int wanted = *argp ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
  if (fcntl(fd, F_SETFL, wanted) != 0) return Fail(errno);
  return 0;
}

int setsockopt(SOCKET s, int level, int optname, const char* optval, int optlen) {
  int posixLevel = 0, posixName = 0;
  if (!MapOption(level, optname, &posixLevel, &posixName)) return Fail(EINVAL);
  if (!optval || optlen < static_cast<int>(sizeof(int))) return Fail(EFAULT);
  int value;
  std::memcpy(&value, optval, sizeof value);
  // The name alone is enough here, since MapOption has already rejected these numbers at the TCP
  // level. The value is read as an unsigned DWORD: 2500 ms becomes 2 s and 500000 µs. Zero means
  // no timeout on both systems.
  if (optname == SO_SNDTIMEO || optname == SO_RCVTIMEO) {
    const uint32_t ms = static_cast<uint32_t>(value);
    timeval tv{static_cast<time_t>(ms / 1000), static_cast<suseconds_t>((ms % 1000) * 1000)};
    if (::setsockopt(Fd(s), posixLevel, posixName, &tv, sizeof tv) != 0) return Fail(errno);
    return 0;
  }
  if (IsMaxRetransmitTime(level, optname)) {
    // The upper bound, 2147483 seconds, keeps the multiplication below within an int.
    if (value < 0 || value > INT32_MAX / 1000) return Fail(EINVAL);
    value *= 1000;
  }
  if (::setsockopt(Fd(s), posixLevel, posixName, &value, sizeof value) != 0) return Fail(errno);
  return 0;
}

int getsockopt(SOCKET s, int level, int optname, char* optval, int* optlen) {
  int posixLevel = 0, posixName = 0;
  if (!MapOption(level, optname, &posixLevel, &posixName)) return Fail(EINVAL);
  if (!optval || !optlen || *optlen < static_cast<int>(sizeof(int))) return Fail(EFAULT);
  int value = 0;
  if (optname == SO_SNDTIMEO || optname == SO_RCVTIMEO) {
    timeval tv{};
    socklen_t len = sizeof tv;
    if (::getsockopt(Fd(s), posixLevel, posixName, &tv, &len) != 0) return Fail(errno);
    // Back to whole milliseconds; the system may have rounded the stored time to its clock tick,
    // so the value can differ slightly from the one set.
    value = static_cast<int>(tv.tv_sec * 1000 + tv.tv_usec / 1000);
  } else {
    socklen_t len = sizeof value;
    if (::getsockopt(Fd(s), posixLevel, posixName, &value, &len) != 0) return Fail(errno);
    // Undoes the scaling in setsockopt: 30 seconds are stored as 30000 ms and read back as 30.
    if (IsMaxRetransmitTime(level, optname)) value /= 1000;
  }
  // Copied bytewise because the caller's buffer is a char pointer with no promised alignment.
  std::memcpy(optval, &value, sizeof value);
  *optlen = sizeof value;
  return 0;
}

uint32_t inet_addr(const char* cp) {
  if (!cp) return INADDR_NONE;
  posix::InAddr a{};
  // Only the full dotted form; WinSock's shorter forms are not used by the programs.
  if (::inet_pton(posix::kAfInet, cp, &a) != 1) return INADDR_NONE;
  return a.s_addr;
}

hostent* gethostbyname(const char* name) {
  if (!name) {
    t_lastError = WSAEFAULT;
    return nullptr;
  }
  addrinfo hints{};
  hints.ai_family = posix::kAfInet;
  // Naming one socket type stops getaddrinfo from listing each address once per type.
  hints.ai_socktype = posix::kSockStream;
  addrinfo* found = nullptr;
  // Every lookup failure, temporary ones included, is reported as WSAHOST_NOT_FOUND, and the
  // thread's previous result stays untouched.
  if (::getaddrinfo(name, nullptr, &hints, &found) != 0 || !found) {
    t_lastError = WSAHOST_NOT_FOUND;
    return nullptr;
  }
  HostEntry& h = t_host;
  h.name = name;
  h.addresses.clear();
  for (addrinfo* ai = found; ai; ai = ai->ai_next)
    h.addresses.push_back(in_addr{reinterpret_cast<posix::SockAddrIn*>(ai->ai_addr)->sin_addr.s_addr});
  ::freeaddrinfo(found);
  h.addressList.clear();
  // Pointers are taken only once addresses is complete, because a push_back could reallocate the
  // vector and leave them dangling.
  for (in_addr& a : h.addresses) h.addressList.push_back(reinterpret_cast<char*>(&a));
  h.addressList.push_back(nullptr);
  // The 4 is the length in bytes of an IPv4 address. The list ends with the null pushed above,
  // which is how callers find its end.
  h.entry = hostent{h.name.data(), h.aliases, AF_INET, 4, h.addressList.data()};
  return &h.entry;
}

// Byte order by value, so no system macro of the same name gets in the way.
uint16_t htons(uint16_t v) {
  // Writing the high byte first gives network order on any host: 0x1234 is stored as 12 34, which
  // a little-endian machine reads back as 0x3412.
  const uint8_t b[2] = {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
  uint16_t out;
  std::memcpy(&out, b, 2);
  return out;
}
uint16_t ntohs(uint16_t v) {
  // Swapping two bytes, or leaving them alone, is its own inverse, so one function serves both
  // directions.
  return htons(v);
}
uint32_t htonl(uint32_t v) {
  // Same method for four bytes: 0x7F000001 is stored as 7F 00 00 01, the address 127.0.0.1.
  const uint8_t b[4] = {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
                        static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
  uint32_t out;
  std::memcpy(&out, b, 4);
  return out;
}

}  // namespace winsock
