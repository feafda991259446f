// The dead-link judgement from beat to beat, on the receive side's counters.
#include <gtest/gtest.h>

#include <vector>

#include "orvanta/Net/LinkWatch.h"

namespace {

using Progress = CChannelReader::Progress;
using Verdict = CLinkWatch::Verdict;

// What the watch is told at one interval: the reader's counters then, and whether the UI was
// behind. `behind` defaults to false, so a list built from counters alone means a UI that keeps
// up.
struct Beat {
  Progress progress;
  bool behind = false;
};

// Beats `beats` from a connection that had `start`; the 1-based beat that found the link dead, or 0.
int DiesAt(const Progress& start, const std::vector<Beat>& beats, Verdict* verdict) {
  CLinkWatch watch;
  watch.Reset(start);
  for (size_t i = 0; i < beats.size(); ++i) {
    *verdict = watch.Beat(beats[i].progress, beats[i].behind);
    // The first verdict other than alive ends the run, and later beats are not fed. When 0 is
    // returned, *verdict holds kAlive from the last beat.
    if (*verdict != Verdict::kAlive) return static_cast<int>(i) + 1;
  }
  return 0;
}

std::vector<Beat> Repeat(const Progress& p, int n) {
  return std::vector<Beat>(static_cast<size_t>(n), Beat{p});
}

std::vector<Beat> Then(std::vector<Beat> a, const std::vector<Beat>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A server that sends a heart-beat (and nothing else) every `every` intervals for `beats` intervals.
std::vector<Beat> BeatingEvery(uint64_t every, uint64_t beats) {
  std::vector<Beat> out;
  for (uint64_t i = 1; i <= beats; ++i) {
    // Whole division holds the counters still between heart-beats. With `every` 6, intervals 1 to
    // 5 repeat {5, 0, 100} and interval 6 gives {6, 1, 106}: one frame, one heart-beat, and 6
    // bytes for the length word and its 2-byte payload.
    const uint64_t n = i / every;
    out.push_back({{5 + n, n, 100 + 6 * n, false}});
  }
  return out;
}

// Three intervals of the server's own pace without news end the link. At a pace of 1 the beats at
// 1 and 2 are followed by silence at 3, 4 and 5, so it dies at 5. At a pace of 6 the last beat is
// at 12, and 12 + 3 * 6 is 30. The stalled frame dies at 4, not 3, because its first beat still
// gains 9 bytes over the start. With the UI behind at beat 5, the two silent beats before it no
// longer count and 6, 7 and 8 end the link.
TEST(LinkWatch, SilenceCountsOnTheServersOwnPaceOnceItHasBeatenTwiceAndAStalledFrameAlways) {
  const Progress start{5, 0, 100, false};
  std::vector<Beat> gaining, flowing;
  for (uint64_t i = 1; i <= 10; ++i) {
    gaining.push_back({{5, 0, 100 + i, true}});
    flowing.push_back({{5 + i, i, 100 + 6 * i, false}});
  }
  // The server's heart-beats came in the first two intervals.
  const std::vector<Beat> twice = BeatingEvery(1, 2);
  const Progress beaten = twice.back().progress;
  const struct {
    const char* what;
    std::vector<Beat> beats;
    int diesAt;
    Verdict verdict;
  } cases[] = {
      {"a server that never beats keeps a quiet link", Repeat(start, 10), 0, Verdict::kAlive},
      {"a server that has beaten once, its pace unknown, keeps a quiet link", Repeat({6, 1, 106, false}, 10),
       0, Verdict::kAlive},
      {"a server that beats each interval goes quiet", Then(twice, Repeat(beaten, 3)), 5, Verdict::kSilent},
      {"a server that beats every 6 intervals keeps a quiet room", BeatingEvery(6, 60), 0, Verdict::kAlive},
      {"a server that beats every 6 intervals goes quiet",
       Then(BeatingEvery(6, 12), Repeat(BeatingEvery(6, 12).back().progress, 18)), 30, Verdict::kSilent},
      {"frames keep a beating server's link", flowing, 0, Verdict::kAlive},
      {"an unfinished frame that gains nothing", Repeat({5, 0, 109, true}, 4), 4, Verdict::kStalledFrame},
      {"an unfinished frame that keeps gaining", gaining, 0, Verdict::kAlive},
      {"a UI behind starts the count again",
       Then(twice, Then(Repeat(beaten, 2), Then({Beat{beaten, true}}, Repeat(beaten, 3)))), 8,
       Verdict::kSilent},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Verdict verdict = Verdict::kAlive;
    EXPECT_EQ(DiesAt(start, c.beats, &verdict), c.diesAt);
    EXPECT_EQ(verdict, c.verdict);
  }
}

}  // namespace
