/*
 * Checks how the room reads its start options: which values reach the user and channel models, and
 * when a quit message is posted. Parse sets the process's command line, runs
 * COrvantaApp::ParseCommandLine on fresh models and copies the outcome into a Parsed, so no case
 * sees values left by another. A FakeHost supplies the live window that the option -hCopydata must
 * name for the run to go on.
 */
#include <gtest/gtest.h>

#include "orvanta/app/OrvantaApp.h"
#include "orvanta/app/core/MainCharacter.h"
#include "orvanta/app/core/VideoChannelInfo.h"
#include "testing/app_fixture.h"

namespace {

using orvanta_test::DrainMessages;
using orvanta_test::FakeHost;

struct Parsed {
  bool result;
  bool quit;
  uint32_t user, token;
  uint8_t guest;
  uint64_t channel;
  int invisible;
};

Parsed Parse(std::vector<std::string> args) {
  // ParseCommandLine is handed neither model, yet its results are read from them, so both must
  // exist before it runs.
  CMainCharacter me;
  CVideoChannelInfo channel;
  COrvantaApp app;
  channel.m_nChannelId = 0;  // the model's own start value is not the command line's business
  orvanta_test::SetCommandLine(std::move(args));
  // Empties the queue first, so that the quit read after parsing can only come from this parse.
  DrainMessages();
  Parsed p{};
  p.result = app.ParseCommandLine();
  p.quit = DrainMessages();
  p.user = me.m_dwUserId;
  p.token = me.m_dwToken;
  p.guest = me.m_bGuest;
  p.channel = channel.m_nChannelId;
  p.invisible = channel.m_bInVisible;
  return p;
}

TEST(CommandLine, OptionsAreReadWithWindowsRuntimeSemantics) {
  FakeHost host;
  const std::string h = "-hCopydata" + std::to_string(HandleToU32(host.hwnd()));
  // An expected 0 means that the option was absent or that its text gave no usable value; -bGuest2
  // expects 1, as the flag is stored as 0 or 1.
  struct Case {
    std::vector<std::string> args;
    uint32_t user, token;
    uint8_t guest;
    uint64_t channel;
    int invisible;
  };
  const Case cases[] = {
      {{"Orvanta", h, "-userid7", "-mytoken99", "-bGuest2", "-channelid5", "-bInVisible1"}, 7, 99, 1, 5, 1},
      {{"Orvanta", h, "-mytoken0"}, 0, 0, 0, 0, 0},                         // 0 leaves the token alone
      {{"Orvanta", h, "-mytokenabc"}, 0, 0, 0, 0, 0},                       // so does a non-number
      {{"Orvanta", h, "-mytoken4294967295"}, 0, 4294967295u, 0, 0, 0},      // unsigned 32 bits
      {{"Orvanta", h, "-channelid-5"}, 0, 0, 0, 0, 0},                   // no sign: not a channel
      {{"Orvanta", h, "-channelid3000000000"}, 0, 0, 0, 3000000000u, 0},  // whole above 2^31
      {{"Orvanta", h, "-channelid18446744073709551616"}, 0, 0, 0, 0xFFFFFFFFFFFFFFFFull, 0},  // saturates
      {{"Orvanta", h, "-userid", "7"}, 0, 0, 0, 0, 0},                      // a blank leaves 0
      {{"Orvanta", h, "-userid5", "-userid9"}, 9, 0, 0, 0, 0},              // the last one wins
      {{"Orvanta", h, "-logfile", "-bGuest0"}, 0, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    Parsed p = Parse(c.args);
    EXPECT_TRUE(p.result);
    EXPECT_FALSE(p.quit);
    EXPECT_EQ(p.user, c.user);
    EXPECT_EQ(p.token, c.token);
    EXPECT_EQ(p.guest, c.guest);
    EXPECT_EQ(p.channel, c.channel);
    EXPECT_EQ(p.invisible, c.invisible);
  }
}

TEST(CommandLine, AMissingOrDeadHostWindowPostsQuit) {
  // The first run names a handle with no window behind it, the second names none; both have
  // another option, unlike the bare run below, which makes parsing return false without a quit.
  EXPECT_TRUE(Parse({"Orvanta", "-hCopydata12345", "-userid1"}).quit);
  EXPECT_TRUE(Parse({"Orvanta", "-userid1"}).quit);
  Parsed alone = Parse({"Orvanta"});
  EXPECT_FALSE(alone.result);
  EXPECT_FALSE(alone.quit);  // the host watch ends such a run a second later
}

}  // namespace
