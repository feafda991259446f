// Judges at each of the client's heart-beats whether the connection is dead however it looks. UI
// thread; fed with what the receive side has counted.
//
// Two rules, each over kDeadBeats heart-beat intervals in a row:
// - silence: no whole frame arrived. Only on a connection that has delivered a heart-beat of the
//   server's: a server that never sends one may leave a quiet room without a frame for long.
// - a stalled frame: an unfinished frame is held and no byte came (a length word that claims more
//   than ever comes). On every connection.
// A UI that is behind holds the reader back: that quiet is ours, not the link's, and resets both.
#pragma once

#include <cstdint>

#include "orvanta/Net/ChannelReader.h"

class CLinkWatch {
 public:
  static constexpr uint32_t kDeadBeats = 3;

  enum class Verdict { kAlive, kSilent, kStalledFrame };

  // A new connection, whose progress so far is `now`.
  void Reset(const CChannelReader::Progress& now);
  // One heart-beat interval has passed; `behind` when the UI holds received payloads.
  Verdict Beat(const CChannelReader::Progress& now, bool behind);

  uint32_t SilentBeats() const { return m_nSilentBeats; }
  uint32_t StalledBeats() const { return m_nStalledBeats; }

 private:
  CChannelReader::Progress m_last;
  uint32_t m_nSilentBeats = 0;
  uint32_t m_nStalledBeats = 0;
};
