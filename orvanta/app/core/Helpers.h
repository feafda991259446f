// Small helpers many windows share: formatting, nick names, links, starting the host client,
// effect sounds.
#pragma once

#include "common/CoinText.h"
#include "platform/mfc/cstring.h"

// printf into a buffer of the calling thread; valid until the thread formats again.
const char* FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
CString IntToCString(int value);
// At most 16 bytes of whole characters in the ANSI code page, then "…".
CString TruncateNickName(const CString& nick);
// Opens an http or https address with the desktop's opener; anything else is refused.
bool OpenUrl(const char* url);
// Starts a program of our own folder (a bare name is looked for there, nowhere else).
bool LaunchProgram(const CString& path, const WCHAR* parameters);
// Plays "sound\<name>" from the program's folder; a missing file plays nothing.
void PlaySoundFile(const CString& name, bool loop);
