/*
 * Converts between wire hundredths and coins; cutting to tenths turns 0.7f into 60 but the nudged
 * 0.7001f into 70.
 */
#include "game/race/Money.h"

float HundredthsToCoins(uint32_t hundredths) {
  float coins = static_cast<float>(hundredths / 100.0);
  coins = static_cast<float>(static_cast<double>(coins) + static_cast<double>(0.0001f));
  return coins;
}

uint32_t CoinsToHundredths(float coins) {
  const auto tenths = static_cast<int64_t>(static_cast<double>(coins) * 10.0);
  return static_cast<uint32_t>(tenths) * 10u;
}
