// channel-sim as a separate process, the way the demo runs it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "KChannelMsg.pb.h"
#include "net_fixture.h"
#include "testing/child_process.h"

namespace net_test {
namespace {

class SimProcess : public NetFixture {
 protected:
  // Starts channel-sim with `script` and connects to it once the script has printed "ready": the sim
  // listens before it runs its script, so a client connecting at once could be answered before the
  // script's settings are made. The process's output stays readable. The scripts end only once the
  // client has closed, so a server that quit early cannot turn the test's own close into a drop.
  test_child::ChildProcess* StartSim(const std::string& scriptText, const std::string& name) {
    const char* dir = std::getenv("ORVANTA_PROGRAM_DIR");
    EXPECT_NE(dir, nullptr);
    if (!dir) return nullptr;
    script = ::testing::TempDir() + name + "_" + std::to_string(getpid()) + ".txt";
    std::ofstream(script) << scriptText;
    sim_ = std::make_unique<test_child::ChildProcess>(
        std::vector<std::string>{std::string(dir) + "/channel-sim", "--script", script});
    std::string listening;
    EXPECT_TRUE(sim_->ReadLine(&listening));
    EXPECT_EQ(listening.rfind("listening 127.0.0.1:", 0), 0u) << listening;
    for (std::string mark; sim_->ReadLine(&mark) && mark != "ready";) {
    }
    ConnectTo("127.0.0.1", listening.substr(listening.rfind(':') + 1));
    return sim_.get();
  }
  // The rest of the process's output once it has ended; its exit status must be 0.
  std::string Finish(test_child::ChildProcess* sim) {
    std::string rest;
    for (std::string line; sim->ReadLine(&line);) rest += line + "\n";
    sim->Wait();
    EXPECT_EQ(sim->ExitCode(), 0);
    std::remove(script.c_str());
    return rest;
  }
  std::unique_ptr<test_child::ChildProcess> sim_;
  std::string script;
};

TEST_F(SimProcess, ServesALoginFromItsScript) {
  test_child::ChildProcess* sim = StartSim(
      "reconn-key 4242\necho ready\nwait-login 1 20000\nwait-closed 20000\nquit\n", "channel_sim_login");
  ASSERT_NE(sim, nullptr);
  EXPECT_TRUE(Pump([&] { return me->m_dwMediaReconnKey == 4242u; }));
  service->Disconnect();
  const std::string rest = Finish(sim);
  EXPECT_NE(rest.find("login userid=123456 channelid=4294967362 token=777 reconn_key=0"), std::string::npos)
      << rest;
}

TEST_F(SimProcess, SendsAnyMessageOfTheSchemasByNameFromItsScript) {
  const char8_t script[] =  // a script file is UTF-8 text
      u8"echo ready\n"
      u8"wait-login 1 20000\n"
      u8"send-msg NotifyUserPerformKChannel userid: 7 channelid: 4294967362\n"
      u8"send-msg NotifyChannelRedPacketClose20160527 id: 3 name: \"张三\" arryrecord { coin: 5 name: "
      u8"\"李四\" }\n"
      u8"send-msg NoSuchMessage\n"
      u8"wait-closed 20000\nquit\n";
  test_child::ChildProcess* sim = StartSim(reinterpret_cast<const char*>(script), "channel_sim_send_msg");
  ASSERT_NE(sim, nullptr);
  ASSERT_TRUE(Pump([&] { return calls.size() >= 6; }));  // the enter result, then the two messages' calls
  service->Disconnect();
  KChannelMsg::NotifyUserPerformKChannel perform;
  ASSERT_TRUE(perform.ParseFromString(calls[1].payload));
  EXPECT_EQ(calls[1].name, "OnNotifyUserPerform");
  EXPECT_EQ(perform.userid(), 7u);
  EXPECT_EQ(perform.channelid(), kChannelId);
  // Texts written in UTF-8 travel in code page 936 and reach the chat as UTF-16.
  EXPECT_EQ(calls[2].name, "ShowVideoShowBonusWnd");
  EXPECT_EQ(calls[3].name + " " + calls[3].args, "RemovePacket 3");
  EXPECT_EQ(calls[4].args, orvanta_test::Utf8("张三 0 0 0 0 0 0 0"));
  EXPECT_EQ(calls[5].args, orvanta_test::Utf8("李四 0 0 5 0 0 0 0"));
  const std::string rest = Finish(sim);
  EXPECT_NE(rest.find("sent NotifyUserPerformKChannel"), std::string::npos) << rest;
  EXPECT_NE(rest.find("error: no message NoSuchMessage in the schemas"), std::string::npos) << rest;
}

}  // namespace
}  // namespace net_test
