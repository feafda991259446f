// Game's command line: "Game <host window> <owner window> [<pop once>]", handles as decimal text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The blank-separated words of a command line, the program's own path left out.
std::vector<std::u16string> SplitGameCommandLine(const std::u16string& line, bool skipProgram);

// A window handle token: decimal digits only, not 0, within 32 bits. Anything else is no handle
// (and never names a kernel object).
bool ParseWindowToken(const std::u16string& token, uint32_t* value);

// An optional number as wcstoul reads it: leading digits, 0 for none.
uint32_t ParseNumberToken(const std::u16string& token);
