// The texts the red-packet windows show for amounts, won items, pending winnings and the server's
// verdict on a sent packet.
#pragma once

#include <cstdint>

#include "platform/mfc/cstring.h"

// The unit name of a won gift: 24 "个水晶", 70 "个雪糕", any other "个神秘礼物".
CString GetRedPacketGiftName(uint32_t giftId);
// Hundredths as coins: "12" for 1200, "12.34" for 1234, "0.05" for 5.
CString HundredthsText(uint64_t hundredths);
// A pending winning's row: "       恭喜您！将在<s>秒后获得 <amount>Pemba币".
CString PendingRowText(uint32_t seconds, uint64_t amount);
// The won items: "<n> <unit> " for each kind with both a count and an id.
CString WonItemsText(uint32_t packageNum, uint32_t packageId, uint32_t package2Num,
                     const CString& package2Name, uint32_t package2Id);
// The error a refused packet shows (codes 2 to 12; empty above; 0 and 1 have no text).
CString GiveResultText(uint32_t code, uint32_t limit);
