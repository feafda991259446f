// Amounts travel as unsigned hundredths of a coin; these give the short texts the windows show.
#pragma once

#include <cstdint>

#include "platform/mfc/cstring.h"

// 1200 -> "12", 1250 -> "12.5", 1205 -> "12.05", 0 -> "0".
CString FormatCoinText(uint32_t hundredths);
// Game's form of the same rule.
void FormatCoinText(uint32_t hundredths, CString& text);
// As FormatCoinText, in units of ten thousand coins ("万") from ten thousand coins on.
CString FormatCoinTextWan(uint32_t hundredths);
