// Effect sounds taken at once and started on the player's thread, in the order they were asked for.
#include "platform/win/sound.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/win/wstr.h"
#include "testing/eventually.h"
#include "testing/wav_file.h"

namespace {

using namespace std::chrono_literals;

class EffectSounds : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::string dir = "/tmp/effect-sounds-" + std::to_string(getpid());
    system(("mkdir -p '" + dir + "'").c_str());
    for (const char* name : {"a", "b"}) {
      paths_.push_back(dir + "/" + name + ".wav");
      test_child::WriteToneWav(paths_.back(), 22050 * 5);  // five seconds: still playing when read
    }
    missing_ = dir + "/missing.wav";
    dir_ = dir;
  }
  void TearDown() override {
    platform::HoldSoundLoadsForTesting(false);
    PlaySoundW(nullptr, nullptr, 0);
    (void)system(("rm -rf '" + dir_ + "'").c_str());
  }
  static BOOL Play(const std::string& path) {
    return PlaySoundW(platform::Utf8ToUtf16(path).c_str(), nullptr, SND_FILENAME | SND_ASYNC);
  }
  static bool Settled() {
    return test_child::Eventually([] { return !platform::CurrentSound().pending; }, 60s);
  }

  std::vector<std::string> paths_;
  std::string missing_, dir_;
};

TEST_F(EffectSounds, AnAsynchronousPlayReturnsBeforeItsFileIsReadAndStartsOnItsOwn) {
  const platform::SoundState before = platform::CurrentSound();
  platform::HoldSoundLoadsForTesting(true);
  ASSERT_TRUE(Play(paths_[0]));
  ASSERT_TRUE(test_child::Eventually([] { return platform::SoundLoadHeldForTesting(); }, 60s));
  platform::SoundState taken = platform::CurrentSound();
  EXPECT_EQ(taken.accepted, before.accepted + 1);
  EXPECT_TRUE(taken.pending);
  EXPECT_EQ(taken.started, before.started) << "the file is read on the player's thread";
  EXPECT_TRUE(taken.path.empty());

  platform::HoldSoundLoadsForTesting(false);
  ASSERT_TRUE(Settled());
  const platform::SoundState playing = platform::CurrentSound();
  EXPECT_EQ(playing.started, before.started + 1);
  EXPECT_EQ(playing.path, paths_[0]);

  // A file that is not there is refused at once and leaves the sound playing.
  EXPECT_FALSE(Play(missing_));
  EXPECT_EQ(platform::CurrentSound().accepted, playing.accepted);
  EXPECT_EQ(platform::CurrentSound().path, paths_[0]);
}

// Commands given while the player's thread reads an earlier file: the last one wins, and a play
// replaced before it started never sounds.
TEST_F(EffectSounds, TheLastCommandWinsOverPlaysStillLoading) {
  struct Case {
    const char* name;
    std::vector<int> commands;  // an index of paths_, or -1 for a stop
    int playing;                // -1: silence
  } cases[] = {
      {"a, b, stop", {0, 1, -1}, -1},
      {"a, b", {0, 1}, 1},
      {"a, stop, b", {0, -1, 1}, 1},
      {"a, stop", {0, -1}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlaySoundW(nullptr, nullptr, 0);
    const unsigned long long started = platform::CurrentSound().started;
    platform::HoldSoundLoadsForTesting(true);
    ASSERT_TRUE(Play(paths_[c.commands[0]]));
    // The first play is taken and being read while the others come.
    ASSERT_TRUE(test_child::Eventually([] { return platform::SoundLoadHeldForTesting(); }, 60s));
    for (size_t i = 1; i < c.commands.size(); ++i) {
      if (c.commands[i] < 0)
        EXPECT_TRUE(PlaySoundW(nullptr, nullptr, 0));
      else
        EXPECT_TRUE(Play(paths_[c.commands[i]]));
    }
    platform::HoldSoundLoadsForTesting(false);
    ASSERT_TRUE(Settled());
    const platform::SoundState s = platform::CurrentSound();
    if (c.playing < 0) {
      EXPECT_TRUE(s.path.empty()) << s.path;
      EXPECT_EQ(s.started, started);
    } else {
      EXPECT_EQ(s.path, paths_[c.playing]);
      EXPECT_EQ(s.started, started + 1) << "the replaced play never started";
    }
  }
  // Without a hold too: two plays in a row leave the second playing.
  ASSERT_TRUE(Play(paths_[0]));
  ASSERT_TRUE(Play(paths_[1]));
  ASSERT_TRUE(Settled());
  EXPECT_EQ(platform::CurrentSound().path, paths_[1]);
  EXPECT_EQ(platform::CurrentSound().lastStarted, paths_[1]);
}

}  // namespace
