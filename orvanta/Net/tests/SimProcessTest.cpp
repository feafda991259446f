// channel-sim as a separate process, the way the demo runs it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "net_fixture.h"

namespace net_test {
namespace {

class SimProcess : public NetFixture {};

TEST_F(SimProcess, ServesALoginFromItsScript) {
  const char* dir = std::getenv("ORVANTA_PROGRAM_DIR");
  ASSERT_NE(dir, nullptr);
  const std::string script = ::testing::TempDir() + "channel_sim_script_" + std::to_string(getpid()) + ".txt";
  std::ofstream(script) << "reconn-key 4242\nwait-login 1 20000\nsleep 200\nquit\n";
  const std::string command = std::string(dir) + "/channel-sim --script " + script + " </dev/null";
  FILE* sim = popen(command.c_str(), "r");
  ASSERT_NE(sim, nullptr);
  char line[256] = {0};
  ASSERT_NE(fgets(line, sizeof line, sim), nullptr);
  const std::string listening(line);
  ASSERT_EQ(listening.rfind("listening 127.0.0.1:", 0), 0u) << listening;
  const std::string port =
      listening.substr(listening.rfind(':') + 1, listening.find_last_not_of("\r\n") - listening.rfind(':'));
  ConnectTo("127.0.0.1", port);
  EXPECT_TRUE(Pump([&] { return me->m_dwMediaReconnKey == 4242u; }));
  std::string rest;
  while (fgets(line, sizeof line, sim)) rest += line;
  EXPECT_EQ(pclose(sim), 0);
  EXPECT_NE(rest.find("login userid=123456 channelid=4294967362 token=777 reconn_key=0"), std::string::npos)
      << rest;
  std::remove(script.c_str());
}

}  // namespace
}  // namespace net_test
