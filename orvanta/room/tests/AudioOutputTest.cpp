// The audio output on SDL's disk driver: what the callback mixed is read back from its file.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "orvanta/room/video/AudioOutput.h"
#include "orvanta/room/video/SlotRing.h"
#include "platform/win/sound.h"
#include "platform/win/wstr.h"
#include "testing/app_fixture.h"
#include "testing/eventually.h"
#include "testing/wav_file.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class AudioOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mix_ = fs::temp_directory_path() / ("audio-mix-" + std::to_string(getpid()) + ".raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", mix_.c_str(), 1);
    out_ = CAudioOutput::GetInstance();
    ASSERT_NE(out_, nullptr);
    out_->SetVolume(128);
    out_->SetMute(false);
  }
  void TearDown() override {
    out_->Close();
    std::error_code ec;
    fs::remove(mix_, ec);
  }

  // A block of `samples` stereo frames, every sample `value`.
  static std::vector<int16_t> Block(int samples, int16_t value) {
    return std::vector<int16_t>(static_cast<size_t>(samples) * 2, value);
  }
  static void Push(const std::vector<int16_t>& block, int rate = 44100) {
    PushAudioPcm(reinterpret_cast<const uint8_t*>(block.data()), static_cast<int>(block.size() * 2), rate, 2,
                 static_cast<int>(block.size() / 2));
  }
  static bool Drained() {
    return test_child::Eventually([] { return !AudioPcmRing().Front(); }, 2s);
  }
  // The mixed samples written so far (closing flushes the file).
  std::vector<int16_t> Mix() {
    out_->Close();
    std::ifstream in(mix_, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> samples(bytes.size() / 2);
    memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
  }
  static int16_t Peak(const std::vector<int16_t>& samples) {
    int16_t peak = 0;
    for (int16_t s : samples) peak = std::max<int16_t>(peak, static_cast<int16_t>(std::abs(s)));
    return peak;
  }

  orvanta_test::ShellSingletons shell;
  fs::path mix_;
  CAudioOutput* out_ = nullptr;
};

TEST_F(AudioOutputTest, TheFirstBlockOpensTheDeviceWithItsFormat) {
  Push(Block(1024, 1000));
  EXPECT_TRUE(out_->IsOpened());
  EXPECT_EQ(out_->OpenRate(), 44100);
  EXPECT_EQ(out_->OpenChannels(), 2);
  EXPECT_EQ(out_->OpenSamples(), 1024);
  // Another rate reopens it; after a close the next block opens it again with its own format.
  Push(Block(512, 1000), 48000);
  EXPECT_EQ(out_->OpenRate(), 48000);
  out_->Close();
  EXPECT_FALSE(out_->IsOpened());
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);  // our hold on SDL's audio is given back
  Push(Block(256, 1000), 22050);
  EXPECT_EQ(out_->OpenRate(), 22050);
  EXPECT_EQ(out_->OpenSamples(), 256);
}

TEST_F(AudioOutputTest, VolumeScalesTheMixAndMuteSilencesItWhileTheRingDrains) {
  const struct {
    uint32_t volume;
    bool mute;
    int16_t peak;
  } cases[] = {{128, false, 8000}, {64, false, 4000}, {300, false, 8000}, {128, true, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.volume);
    out_->SetVolume(c.volume);
    out_->SetMute(c.mute);
    for (int i = 0; i < 5; ++i) Push(Block(1024, 8000));
    ASSERT_TRUE(Drained());
    const std::vector<int16_t> mix = Mix();
    ASSERT_GE(mix.size(), 5u * 2048u);
    EXPECT_EQ(Peak(mix), c.peak);
  }
}

TEST_F(AudioOutputTest, AFullRingDropsTheNewestBlock) {
  AudioPcmRingType& ring = AudioPcmRing();
  ring.Reset();
  // No device drains it: the output failed to open counts as open, and blocks pile up.
  setenv("SDL_AUDIODRIVER", "nosuchdriver", 1);
  for (int16_t i = 0; i < 25; ++i) Push(Block(16, i));
  EXPECT_TRUE(out_->IsOpened());
  int full = 0;
  for (uint32_t i = 0; i < AudioPcmRingType::kSize; ++i) full += ring.slot(i).full.load() ? 1 : 0;
  EXPECT_EQ(full, 20);
  EXPECT_EQ(reinterpret_cast<const int16_t*>(ring.slot(0).data.data())[0], 0);  // not overwritten
  out_->Close();
  EXPECT_EQ(ring.Front(), nullptr);
}

// The effect sounds and the stream's sound share SDL's audio: closing the stream's output, whichever
// of the two opened first, leaves a looping effect playing; SDL's audio ends with the last user.
TEST_F(AudioOutputTest, ClosingTheStreamsSoundLeavesTheEffectSoundsPlaying) {
  // ALSA's null output takes two devices at once, which the dummy and disk drivers do not.
  setenv("SDL_AUDIODRIVER", "alsa", 1);
  setenv("AUDIODEV", "null", 1);
  const fs::path wav = fs::temp_directory_path() / ("effect-" + std::to_string(getpid()) + ".wav");
  test_child::WriteToneWav(wav.string(), 4410, 2, 44100);
  const std::u16string name = platform::Utf8ToUtf16(wav.string());
  for (const bool streamFirst : {true, false}) {
    SCOPED_TRACE(streamFirst);
    if (streamFirst) Push(Block(1024, 1000));
    ASSERT_TRUE(PlaySoundW(name.c_str(), nullptr, SND_FILENAME | SND_ASYNC | SND_LOOP));
    // It opens its output on the player's thread.
    ASSERT_TRUE(test_child::Eventually([&] { return platform::CurrentSound().path == wav.string(); }, 60s));
    if (!streamFirst) Push(Block(1024, 1000));
    ASSERT_TRUE(out_->IsOpened());
    out_->Close();
    const unsigned long long before = platform::CurrentSound().mixed;
    // Its device still runs: the mixer moves on, however late a loaded machine lets its thread run.
    test_child::Eventually([&] { return platform::CurrentSound().mixed > before; }, 4s);
    EXPECT_GT(platform::CurrentSound().mixed, before);
    EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    PlaySoundW(nullptr, nullptr, 0);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
  }
  unsetenv("AUDIODEV");
  std::error_code ec;
  fs::remove(wav, ec);
}

}  // namespace
