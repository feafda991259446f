// Effect sounds: a WAV file played asynchronously; a new sound cuts the one playing.
#pragma once

#include <string>

#include "platform/win/types.h"

inline constexpr DWORD SND_SYNC = 0x0000;
inline constexpr DWORD SND_ASYNC = 0x0001;
inline constexpr DWORD SND_NODEFAULT = 0x0002;
inline constexpr DWORD SND_LOOP = 0x0008;
inline constexpr DWORD SND_PURGE = 0x0040;
inline constexpr DWORD SND_FILENAME = 0x00020000;

// A null name (or SND_PURGE) stops the sound and drops one not started yet. With SND_ASYNC the call
// returns once the play is taken: the file is read, converted and started on the player's thread,
// and a later play or stop takes the place of one still loading; FALSE only when the file is not
// there or not readable (a file that is no WAV, or no output, is logged there). Without it the
// call waits for the sound to start: FALSE when the file cannot be read or no audio output opens.
BOOL PlaySoundW(LPCWSTR name, HMODULE module, DWORD flags);

namespace platform {
// What is playing now, for tests: the file's path and whether it loops; empty when silent. `mixed`
// counts the bytes the output has asked for since it opened: it grows while the device runs.
// `started` counts the sounds started since the program began and `lastStarted` names the last:
// they stay once it ends, as a sound may end before a busy test reads the state. `accepted` counts
// the plays taken (counted when PlaySoundW returns); `pending` is true while one of them has not
// started nor been dropped yet.
struct SoundState {
  std::string path;
  bool looping = false;
  unsigned long long mixed = 0;
  unsigned long long started = 0;
  std::string lastStarted;
  unsigned long long accepted = 0;
  bool pending = false;
};
SoundState CurrentSound();

// While held, the player's thread takes the next play and waits before reading its file, as a slow
// file would keep it; SoundLoadHeldForTesting tells when it waits so.
void HoldSoundLoadsForTesting(bool hold);
bool SoundLoadHeldForTesting();

// SDL's audio subsystem, shared by the effect sounds and the stream's sound: the first hold starts
// it, the last release ends it, so one user's close never stops the other's device. False when it
// cannot start (SDL's error names why).
bool HoldSdlAudio();
void ReleaseSdlAudio();
}  // namespace platform
