// The check code of the red-packet grab and lucky-door rob requests: CRC-32 over the user id, the
// server second and the check constant shared with the server (a setting).
#pragma once

#include <cstdint>

#include "common/Singleton.h"

// Made by the application object at start-up; GetInstance() is null before and after.
class CCrc32Checked_Manager : public Singleton<CCrc32Checked_Manager> {
 public:
  CCrc32Checked_Manager() = default;
  uint32_t GetCheckCode(uint32_t userId, uint32_t serverSeconds);

 private:
  void InitTable();
  int m_bTableBuilt = 0;
  uint32_t m_table[256] = {};
};
