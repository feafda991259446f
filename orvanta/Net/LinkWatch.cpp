#include "orvanta/Net/LinkWatch.h"

void CLinkWatch::Reset(const CChannelReader::Progress& now) {
  m_last = now;
  m_nSilentBeats = 0;
  m_nStalledBeats = 0;
}

CLinkWatch::Verdict CLinkWatch::Beat(const CChannelReader::Progress& now, bool behind) {
  const CChannelReader::Progress last = m_last;
  m_last = now;
  if (behind) {
    m_nSilentBeats = 0;
    m_nStalledBeats = 0;
    return Verdict::kAlive;
  }
  m_nSilentBeats = now.heartbeats > 0 && now.frames == last.frames ? m_nSilentBeats + 1 : 0;
  m_nStalledBeats = now.unfinished && now.bytes == last.bytes ? m_nStalledBeats + 1 : 0;
  if (m_nStalledBeats >= kDeadBeats) return Verdict::kStalledFrame;
  if (m_nSilentBeats >= kDeadBeats) return Verdict::kSilent;
  return Verdict::kAlive;
}
