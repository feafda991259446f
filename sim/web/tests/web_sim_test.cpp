// web-sim as a process.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "testing/child_process.h"
#include "testing/room_peers.h"

namespace {

using test_child::ChildProcess;

// A second web-sim on a port already taken would otherwise start without a word and take a share
// of the first one's requests.
TEST(WebSim, APortInUseIsRefusedWithAMessage) {
  const std::string program = test_child::BuildProgramFolder() + "/web-sim";
  ChildProcess first({program, "--listen", "127.0.0.1:0"});
  std::string line;
  ASSERT_TRUE(first.ReadLine(&line));
  ASSERT_EQ(line.rfind("listening ", 0), 0u) << line;
  const std::string port = line.substr(10);

  ChildProcess second({program, "--listen", "127.0.0.1:" + port});
  EXPECT_FALSE(second.ReadLine(&line)) << line;  // nothing listened
  second.Wait(std::chrono::seconds(60));
  EXPECT_EQ(second.ExitCode(), 1);
  EXPECT_NE(second.Errors().find("web-sim: cannot listen on 127.0.0.1:" + port), std::string::npos)
      << second.Errors();
}

}  // namespace
