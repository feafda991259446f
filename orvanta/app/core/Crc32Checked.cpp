/*
 * Computes a table-driven CRC-32 whose table is built on the first call with a non-zero user id
 * and then kept in the object.
 */
#include "orvanta/app/core/Crc32Checked.h"

#include "orvanta/app/core/SetupConfig.h"

void CCrc32Checked_Manager::InitTable() {
  m_bTableBuilt = 1;
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    // Index 128 shifts down to 1 in seven steps, and the eighth yields 0xEDB88320.
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    m_table[i] = c;
  }
}

uint32_t CCrc32Checked_Manager::GetCheckCode(uint32_t userId, uint32_t serverSeconds) {
  if (userId == 0) return 0;
  if (!m_bTableBuilt) InitTable();
  uint8_t bytes[8 + kCheckKeyLength];
  for (int i = 0; i < 4; ++i) {
    // Low byte first on any machine: 0x01020304 goes in as 04 03 02 01.
    bytes[i] = static_cast<uint8_t>(userId >> (8 * i));
    bytes[4 + i] = static_cast<uint8_t>(serverSeconds >> (8 * i));
  }
  const CSetupConfig* config = GetSetupConfig();
  for (size_t i = 0; i < kCheckKeyLength; ++i) bytes[8 + i] = config ? config->byCheckKey[i] : 0;
  uint32_t crc = 0xFFFFFFFFu;
  for (uint8_t b : bytes) crc = m_table[(crc ^ b) & 0xFF] ^ (crc >> 8);
  return ~crc;
}
