// The stream player: plays the performer's live stream on a thread of its own.
#pragma once

#include "platform/win/types.h"

class Cffplay {
 public:
  Cffplay() = default;
  Cffplay(const Cffplay&) = delete;
  Cffplay& operator=(const Cffplay&) = delete;

  // Asks for the stream address of the room (the performer's user id) and plays it; 0.
  int StartPlay(int roomId);
  // Starts the play thread for the stored address, or retries later while the last one ends.
  void StartPlayThread();

  // Null while no play thread runs.
  HANDLE GetThreadHandle() const { return m_hThread; }

 private:
  HANDLE m_hThread = nullptr;
};
