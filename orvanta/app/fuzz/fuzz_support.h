// What the channel fuzz targets share: how an envelope names its message, and which messages the
// channel routes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "BaseMsg.pb.h"
#include "orvanta/Net/MessageRouter.h"

namespace orvanta_fuzz {

// A protobuf varint, as the envelope's first field carries the message id.
inline std::string Varint(uint64_t v) {
  std::string out;
  do {
    uint8_t b = v & 0x7F;
    v >>= 7;
    if (v) b |= 0x80;
    out += static_cast<char>(b);
  } while (v);
  return out;
}

// The message ids the router has a route for, in the order the message type lists them.
inline std::vector<int> RoutedIds(const CMessageRouter& router) {
  std::vector<int> routed;
  const auto* type = MSG_TYPE_descriptor();
  for (int i = 0; i < type->value_count(); ++i)
    if (router.HasRoute(type->value(i)->number())) routed.push_back(type->value(i)->number());
  return routed;
}

}  // namespace orvanta_fuzz
