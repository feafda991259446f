/*
 * Holds a loopback TCP port for tests: the constructor binds port 0 so the system picks a free
 * one, getsockname reads back which, and the destructor releases it; m_port stays 0 when bind
 * fails.
 */
#include "loopback_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

LoopbackListener::LoopbackListener(bool listening) {
  m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return;
  if (listening) ::listen(m_fd, 8);
  socklen_t len = sizeof a;
  ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
  m_port = ntohs(a.sin_port);
}

LoopbackListener::~LoopbackListener() {
  if (m_fd >= 0) ::close(m_fd);
}

int LoopbackListener::Accept() const {
  return ::accept(m_fd, nullptr, nullptr);
}

void CloseDescriptor(int fd) {
  if (fd >= 0) ::close(fd);
}
