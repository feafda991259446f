// The race window's two money conversions: the wire carries u32 hundredths of a coin, the window
// keeps single-precision coins nudged up by 0.0001 so that cut-off conversions land on the cent.
#pragma once

#include <cstdint>

// 150 -> 1.5001f, 10 -> 0.1001f.
float HundredthsToCoins(uint32_t hundredths);
// Cuts below a tenth: 0.1f -> 10, 1.5f -> 150, 2.99f -> 290, 0.29f -> 20.
uint32_t CoinsToHundredths(float coins);

// The single-precision tenth the window compares stakes and winnings with.
inline constexpr float kTenthCoin = 0.1f;
