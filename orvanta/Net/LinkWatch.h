// Judges at each of the client's heart-beats whether the connection is dead however it looks. UI
// thread; fed with what the receive side has counted.
//
// Two rules:
// - silence: no whole frame arrived over kDeadBeats times the longest gap seen between two of the
//   server's heart-beats, counted in intervals (so kDeadBeats for a server that beats each). Only once the
//   connection has delivered two of them: a server that never beats may leave a quiet room without a frame
//   for long, and one that beats at its own slower pace must not lose its room between two beats.
// - a stalled frame: an unfinished frame is held and no byte came over kDeadBeats intervals (a
//   length word that claims more than ever comes). On every connection.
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
  // Intervals without a frame that make a connection silent; 0 while the rule is off.
  uint32_t SilenceLimit() const { return m_nLongestGap ? kDeadBeats * m_nLongestGap : 0; }
  uint32_t StalledBeats() const { return m_nStalledBeats; }

 private:
  CChannelReader::Progress m_last;
  uint32_t m_nSilentBeats = 0;
  uint32_t m_nStalledBeats = 0;
  bool m_bServerBeaten = false;     // a heart-beat of the server's has come
  uint32_t m_nSinceServerBeat = 0;  // intervals since it came
  uint32_t m_nLongestGap = 0;       // the longest between two of them, in intervals; 0: none yet
};
