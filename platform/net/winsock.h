// The WinSock 2 calls the channel socket makes, over BSD sockets. Names, constants and error codes
// are WinSock's; errno values are translated so callers see WSAGetLastError codes.
//
// Behaviours kept from WinSock that BSD sockets lack:
// - a non-blocking connect reports WSAEWOULDBLOCK, then WSAEALREADY while pending;
// - send never raises SIGPIPE;
// - on a blocking socket a send that outlasts SO_SNDTIMEO fails with WSAETIMEDOUT;
// - the keep-alive times and TCP_MAXRT (how long sent data may go unacknowledged) in seconds.
#pragma once

#include <cstdint>

// The BSD headers define some of these names as macros; they are set aside while this file
// declares them, so it can be included after those headers.
#pragma push_macro("AF_INET")
#undef AF_INET
#pragma push_macro("SOCK_STREAM")
#undef SOCK_STREAM
#pragma push_macro("SOL_SOCKET")
#undef SOL_SOCKET
#pragma push_macro("SO_SNDBUF")
#undef SO_SNDBUF
#pragma push_macro("SO_RCVBUF")
#undef SO_RCVBUF
#pragma push_macro("SO_SNDTIMEO")
#undef SO_SNDTIMEO
#pragma push_macro("SO_RCVTIMEO")
#undef SO_RCVTIMEO
#pragma push_macro("SO_KEEPALIVE")
#undef SO_KEEPALIVE
#pragma push_macro("IPPROTO_TCP")
#undef IPPROTO_TCP
#pragma push_macro("TCP_KEEPALIVE")
#undef TCP_KEEPALIVE
#pragma push_macro("TCP_MAXRT")
#undef TCP_MAXRT
#pragma push_macro("TCP_KEEPCNT")
#undef TCP_KEEPCNT
#pragma push_macro("TCP_KEEPINTVL")
#undef TCP_KEEPINTVL
#pragma push_macro("INADDR_ANY")
#undef INADDR_ANY
#pragma push_macro("INADDR_NONE")
#undef INADDR_NONE
#pragma push_macro("FIONBIO")
#undef FIONBIO
#pragma push_macro("htons")
#undef htons
#pragma push_macro("ntohs")
#undef ntohs
#pragma push_macro("htonl")
#undef htonl

namespace winsock {

using SOCKET = uintptr_t;
inline constexpr SOCKET INVALID_SOCKET = ~SOCKET{0};
inline constexpr int SOCKET_ERROR = -1;

inline constexpr int AF_INET = 2;
inline constexpr int SOCK_STREAM = 1;
inline constexpr int SOL_SOCKET = 0xFFFF;
inline constexpr int SO_SNDBUF = 0x1001;
inline constexpr int SO_RCVBUF = 0x1002;
inline constexpr int SO_SNDTIMEO = 0x1005;  // DWORD milliseconds
inline constexpr int SO_RCVTIMEO = 0x1006;
inline constexpr int SO_KEEPALIVE = 0x0008;
inline constexpr int IPPROTO_TCP = 6;
inline constexpr int TCP_KEEPALIVE = 3;   // seconds idle before the first keep-alive probe
inline constexpr int TCP_MAXRT = 5;       // seconds sent data may go unacknowledged
inline constexpr int TCP_KEEPCNT = 16;    // unanswered probes that end the connection
inline constexpr int TCP_KEEPINTVL = 17;  // seconds between probes
inline constexpr int SD_RECEIVE = 0;
inline constexpr int SD_SEND = 1;
inline constexpr int SD_BOTH = 2;
inline constexpr long FIONBIO = static_cast<long>(0x8004667EL);
inline constexpr uint32_t INADDR_ANY = 0;
inline constexpr uint32_t INADDR_NONE = 0xFFFFFFFF;

inline constexpr int WSAEINTR = 10004;
inline constexpr int WSAEBADF = 10009;
inline constexpr int WSAEACCES = 10013;
inline constexpr int WSAEFAULT = 10014;
inline constexpr int WSAEINVAL = 10022;
inline constexpr int WSAEMFILE = 10024;
inline constexpr int WSAEWOULDBLOCK = 10035;
inline constexpr int WSAEINPROGRESS = 10036;
inline constexpr int WSAEALREADY = 10037;
inline constexpr int WSAENOTSOCK = 10038;
inline constexpr int WSAEMSGSIZE = 10040;
inline constexpr int WSAEAFNOSUPPORT = 10047;
inline constexpr int WSAEADDRINUSE = 10048;
inline constexpr int WSAEADDRNOTAVAIL = 10049;
inline constexpr int WSAENETDOWN = 10050;
inline constexpr int WSAENETUNREACH = 10051;
inline constexpr int WSAECONNABORTED = 10053;
inline constexpr int WSAECONNRESET = 10054;
inline constexpr int WSAENOBUFS = 10055;
inline constexpr int WSAEISCONN = 10056;
inline constexpr int WSAENOTCONN = 10057;
inline constexpr int WSAESHUTDOWN = 10058;
inline constexpr int WSAETIMEDOUT = 10060;
inline constexpr int WSAECONNREFUSED = 10061;
inline constexpr int WSAEHOSTUNREACH = 10065;
inline constexpr int WSANOTINITIALISED = 10093;
inline constexpr int WSAVERNOTSUPPORTED = 10092;
inline constexpr int WSAHOST_NOT_FOUND = 11001;
inline constexpr int WSASYSCALLFAILURE = 10107;

struct in_addr {
  uint32_t s_addr;  // network order
};
struct sockaddr {
  uint16_t sa_family;
  char sa_data[14];
};
struct sockaddr_in {
  int16_t sin_family;
  uint16_t sin_port;  // network order
  in_addr sin_addr;
  char sin_zero[8];
};
struct hostent {
  char* h_name;
  char** h_aliases;
  int16_t h_addrtype;
  int16_t h_length;
  char** h_addr_list;
};

struct WSADATA {
  uint16_t wVersion;
  uint16_t wHighVersion;
  char szDescription[257];
  char szSystemStatus[129];
};

inline constexpr uint16_t MAKEWORD(uint8_t lo, uint8_t hi) {
  return static_cast<uint16_t>(lo | (hi << 8));
}
inline constexpr uint8_t LOBYTE(uint16_t w) {
  return static_cast<uint8_t>(w & 0xFF);
}
inline constexpr uint8_t HIBYTE(uint16_t w) {
  return static_cast<uint8_t>(w >> 8);
}

int WSAStartup(uint16_t versionRequested, WSADATA* data);
int WSACleanup();
int WSAGetLastError();
void WSASetLastError(int error);

SOCKET socket(int af, int type, int protocol);
int bind(SOCKET s, const sockaddr* name, int namelen);
int connect(SOCKET s, const sockaddr* name, int namelen);
int recv(SOCKET s, char* buf, int len, int flags);
int send(SOCKET s, const char* buf, int len, int flags);
int shutdown(SOCKET s, int how);
int closesocket(SOCKET s);
int ioctlsocket(SOCKET s, long cmd, uint32_t* argp);
int setsockopt(SOCKET s, int level, int optname, const char* optval, int optlen);
int getsockopt(SOCKET s, int level, int optname, char* optval, int* optlen);

uint32_t inet_addr(const char* cp);
// The result lives in per-thread storage until the thread's next call.
hostent* gethostbyname(const char* name);

uint16_t htons(uint16_t v);
uint16_t ntohs(uint16_t v);
uint32_t htonl(uint32_t v);

// The highest version WSAStartup reports; tests lower it to see a start-up refused.
void SetHighestVersionForTesting(uint16_t version);

}  // namespace winsock

#pragma pop_macro("htonl")
#pragma pop_macro("ntohs")
#pragma pop_macro("htons")
#pragma pop_macro("FIONBIO")
#pragma pop_macro("INADDR_NONE")
#pragma pop_macro("INADDR_ANY")
#pragma pop_macro("TCP_KEEPINTVL")
#pragma pop_macro("TCP_KEEPCNT")
#pragma pop_macro("TCP_MAXRT")
#pragma pop_macro("TCP_KEEPALIVE")
#pragma pop_macro("IPPROTO_TCP")
#pragma pop_macro("SO_KEEPALIVE")
#pragma pop_macro("SO_RCVTIMEO")
#pragma pop_macro("SO_SNDTIMEO")
#pragma pop_macro("SO_RCVBUF")
#pragma pop_macro("SO_SNDBUF")
#pragma pop_macro("SOL_SOCKET")
#pragma pop_macro("SOCK_STREAM")
#pragma pop_macro("AF_INET")
