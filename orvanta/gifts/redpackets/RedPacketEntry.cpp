/*
 * Builds a red packet entry by value, fitting name and password into its fixed-size fields.
 */
#include "orvanta/gifts/redpackets/RedPacketEntry.h"

#include <cstring>
#include <string>

#include "orvanta/Net/ChannelRequests.h"

namespace {

// Cuts to size - 1 bytes to leave room for the terminator, so size must be at least 1. Null text
// gives an empty field.
void CopyCut(char* field, size_t size, const char* text) {
  const std::string cut = CutAnsiText(text ? text : "", size - 1);
  std::memcpy(field, cut.data(), cut.size());
  field[cut.size()] = '\0';
}

}  // namespace

RedPacketEntry RedPacketEntry::Make(uint32_t id, const char* name, uint32_t delay, uint32_t people,
                                    uint64_t channelId, const char* password) {
  RedPacketEntry entry;
  entry.id = id;
  entry.delay = delay;
  entry.people = people;
  entry.channelId = channelId;
  CopyCut(entry.name, kNameBytes, name);
  CopyCut(entry.password, kPasswordBytes, password);
  return entry;
}
