// A peer on 127.0.0.1 made with BSD sockets, kept apart from the WinSock names under test.
#pragma once

#include <cstdint>

class LoopbackListener {
 public:
  // Binds an ephemeral port; without `listening` the port refuses connections.
  explicit LoopbackListener(bool listening = true);
  ~LoopbackListener();
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;

  uint16_t Port() const { return m_port; }
  // The accepted connection's descriptor; the caller closes it with CloseDescriptor.
  int Accept() const;

 private:
  int m_fd = -1;
  uint16_t m_port = 0;
};

void CloseDescriptor(int fd);
