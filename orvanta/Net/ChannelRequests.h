// Channel requests sent from outside the room's panels.
#pragma once

#include <cstdint>
#include <string>

#include "platform/mfc/cstring.h"

// RequestLeaveKChannel (8198) with the user and the channel; the send's result.
bool SendRequestLeaveKChannel(uint32_t userId, uint64_t channelId);

// RequestPublicChatKChannel (8201): the own user, the current channel and the chat text in the ANSI
// code page, cut to its first 128 bytes; the send's result.
bool SendRequestPublicChatKChannel(const CString& text);

// 8-bit text of the ANSI code page cut to at most `limit` bytes, never inside a character, and before
// a NUL.
std::string CutAnsiText(const std::string& ansi, size_t limit);
