// The test helpers themselves: children that write more than anyone reads keep running, and the
// helpers' own failures fail the test instead of leaving a child or a file somewhere else.
#include "testing/child_process.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "testing/room_peers.h"
#include "testing/test_files.h"

namespace {

using test_child::ChildProcess;

// A loopback connection whose every send and receive gives up after the ceiling: a peer that
// stopped serving fails the test within it rather than at ctest's time-out.
class Connection {
 public:
  explicit Connection(int port) : fd_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    const timeval ceiling{30, 0};
    setsockopt(fd_.get(), SOL_SOCKET, SO_SNDTIMEO, &ceiling, sizeof ceiling);
    setsockopt(fd_.get(), SOL_SOCKET, SO_RCVTIMEO, &ceiling, sizeof ceiling);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = connect(fd_.get(), reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
  }
  bool connected() const { return connected_; }

  bool Send(const std::string& bytes) {
    for (size_t sent = 0; sent < bytes.size();) {
      const ssize_t n = send(fd_.get(), bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return false;
      sent += static_cast<size_t>(n);
    }
    return true;
  }
  // Exactly `size` bytes; false when they did not come within the ceiling.
  bool Receive(size_t size, std::string* bytes) {
    bytes->resize(size);
    for (size_t got = 0; got < size;) {
      const ssize_t n = recv(fd_.get(), bytes->data() + got, size - got, 0);
      if (n <= 0) return false;
      got += static_cast<size_t>(n);
    }
    return true;
  }
  // Everything up to the peer's close.
  bool ReceiveAll(std::string* bytes) {
    char chunk[4096];
    ssize_t n;
    while ((n = recv(fd_.get(), chunk, sizeof chunk, 0)) > 0) bytes->append(chunk, static_cast<size_t>(n));
    return n == 0;
  }

 private:
  test_child::Fd fd_;
  bool connected_ = false;
};

// channel-sim prints a line for each message, under the lock that also serves its clients; far
// more lines than a pipe holds, none of them read, and each message still gets its answer.
TEST(RoomPeers, ChannelSimAnswersThousandsOfMessagesNobodyReadsTheLinesOf) {
  test_child::RoomPeers peers;
  ASSERT_TRUE(peers.Up());
  Connection channel(peers.channelPort());
  ASSERT_TRUE(channel.connected());
  const std::string heartbeat("\x02\x00\x00\x00\x00\x01", 6);  // length word, then the payload
  std::string batch;
  for (int i = 0; i < 500; ++i) batch += heartbeat;
  for (int round = 0; round < 40; ++round) {  // 20,000 lines "heartbeat N": some 250 KB
    ASSERT_TRUE(channel.Send(batch)) << "round " << round;
    std::string answers;
    ASSERT_TRUE(channel.Receive(batch.size(), &answers))
        << "channel-sim stopped answering in round " << round;
    ASSERT_EQ(answers, batch);
  }
}

// web-sim prints a line for each request.
TEST(RoomPeers, WebSimServesThousandsOfRequestsNobodyReadsTheLinesOf) {
  test_child::RoomPeers peers;
  ASSERT_TRUE(peers.Up());
  for (int i = 0; i < 4000; ++i) {  // some 100 KB of "GET /api/serverlist.json"
    Connection web(peers.webPort());
    ASSERT_TRUE(web.connected()) << "request " << i;
    ASSERT_TRUE(web.Send("GET /api/serverlist.json HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n")) << "request " << i;
    std::string reply;
    ASSERT_TRUE(web.ReceiveAll(&reply)) << "web-sim stopped answering at request " << i;
    ASSERT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u) << reply;
  }
}

// A child that writes a megabyte nobody reads ends by itself; what it wrote is all there after.
TEST(ChildProcess, AChildNeverWaitsForItsOutputToBeRead) {
  ChildProcess child(
      {"/bin/sh", "-c", "head -c 1000000 /dev/zero | tr '\\0' x; echo; echo done; echo oops >&2"});
  ASSERT_TRUE(child.Started());
  ASSERT_EQ(child.Wait(), 0) << "the child was stopped at its ceiling";
  std::string line;
  ASSERT_TRUE(child.ReadLine(&line));
  EXPECT_EQ(line, std::string(1000000, 'x'));
  ASSERT_TRUE(child.ReadLine(&line));
  EXPECT_EQ(line, "done");
  EXPECT_FALSE(child.ReadLine(&line)) << "the end of the output: " << line;
  EXPECT_EQ(child.Errors(), "oops\n");
}

// The helper's own failures throw (failing the test) and leave no child behind; a program that
// cannot start is told apart from one that ran.
TEST(ChildProcess, WhatTheHelperCannotSetUpFailsTheTest) {
  test_child::Options unwritable;
  unwritable.stdoutFile = "/nonexistent-folder/out.txt";
  EXPECT_THROW(ChildProcess({"/bin/true"}, unwritable), std::runtime_error);
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "a child was started anyway";

  ChildProcess missing({"/nonexistent-folder/program"});
  EXPECT_FALSE(missing.Started());
  test_child::Options elsewhere;
  elsewhere.cwd = "/nonexistent-folder";
  ChildProcess homeless({"/bin/true"}, elsewhere);
  EXPECT_FALSE(homeless.Started());

  ChildProcess failing({"/bin/false"});
  EXPECT_TRUE(failing.Started());
  failing.Wait();
  EXPECT_EQ(failing.ExitCode(), 1);
}

// A temporary folder that cannot be made fails the test; the files of a test never land at the
// filesystem's root.
TEST(TempDir, AFolderThatCannotBeMadeFailsTheTest) {
  const char* saved = std::getenv("TMPDIR");
  const std::string before = saved ? saved : "";
  setenv("TMPDIR", "/nonexistent-folder", 1);
  EXPECT_THROW(test_child::TempDir(), std::runtime_error);
  EXPECT_THROW(test_child::RoomPeers(), std::runtime_error);
  if (saved)
    setenv("TMPDIR", before.c_str(), 1);
  else
    unsetenv("TMPDIR");
  EXPECT_FALSE(std::filesystem::exists("/webdata"));
  EXPECT_THROW(test_child::WriteText("/nonexistent-folder/file.txt", "text"), std::runtime_error);
}

}  // namespace
