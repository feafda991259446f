#include "orvanta/Net/LinkWatch.h"

#include <algorithm>

void CLinkWatch::Reset(const CChannelReader::Progress& now) {
  m_last = now;
  m_nSilentBeats = 0;
  m_nStalledBeats = 0;
  m_bServerBeaten = false;
  m_nSinceServerBeat = 0;
  m_nLongestGap = 0;
}

CLinkWatch::Verdict CLinkWatch::Beat(const CChannelReader::Progress& now, bool behind) {
  const CChannelReader::Progress last = m_last;
  m_last = now;
  // The server's pace is learnt even while the UI is behind: a heart-beat held back only makes a
  // gap look longer, which judges more leniently.
  if (m_nSinceServerBeat < UINT32_MAX / kDeadBeats) ++m_nSinceServerBeat;
  if (now.heartbeats != last.heartbeats) {
    if (m_bServerBeaten) m_nLongestGap = std::max(m_nLongestGap, m_nSinceServerBeat);
    m_bServerBeaten = true;
    m_nSinceServerBeat = 0;
  }
  if (behind) {
    m_nSilentBeats = 0;
    m_nStalledBeats = 0;
    return Verdict::kAlive;
  }
  m_nSilentBeats = m_nLongestGap && now.frames == last.frames ? m_nSilentBeats + 1 : 0;
  m_nStalledBeats = now.unfinished && now.bytes == last.bytes ? m_nStalledBeats + 1 : 0;
  if (m_nStalledBeats >= kDeadBeats) return Verdict::kStalledFrame;
  if (m_nLongestGap && m_nSilentBeats >= SilenceLimit()) return Verdict::kSilent;
  return Verdict::kAlive;
}
