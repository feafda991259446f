// One announced red packet as the list window keeps it: the server's numbers, the sender's name,
// the password, and the row controls while the packet has a row.
#pragma once

#include <cstdint>

#include "platform/skin/skyloom.h"

struct RedPacketEntry {
  static constexpr size_t kNameBytes = 33;
  static constexpr size_t kPasswordBytes = 65;

  uint32_t id = 0;
  uint32_t delay = 0;   // seconds until it may be grabbed; 0 = open
  uint32_t people = 0;  // 0 = no more participants needed
  char name[kNameBytes] = {};
  uint64_t channelId = 0;
  uint8_t ready = 0;  // the server declared it grabbable
  char password[kPasswordBytes] = {};
  CSkinObjResBaseCom* digit1 = nullptr;  // "Static_Num1", tens
  CSkinObjResBaseCom* digit2 = nullptr;  // "Static_Num2", units
  CSkinObjResBaseCom* button = nullptr;  // "Button_Bonus"

  // Every number 0, both texts empty, no row.
  void Reset() { *this = RedPacketEntry{}; }
  // Name and password cut to their fields on a whole character; a null text is empty.
  static RedPacketEntry Make(uint32_t id, const char* name, uint32_t delay, uint32_t people,
                             uint64_t channelId, const char* password);
  bool HasPassword() const { return password[0] != '\0'; }
  // Open without delay and without more participants.
  bool OpenNow() const { return people == 0 && delay == 0; }
};
