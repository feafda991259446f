/*
 * Keeps one current handlers object that is never null: a do-nothing default stands in until
 * another is installed.
 */
#include "orvanta/gifts/GiftMessageHandlers.h"

namespace {
IGiftMessageHandlers g_defaults;
IGiftMessageHandlers* g_handlers = &g_defaults;
}  // namespace

IGiftMessageHandlers& GiftMessageHandlers() {
  return *g_handlers;
}
void SetGiftMessageHandlers(IGiftMessageHandlers* handlers) {
  g_handlers = handlers ? handlers : &g_defaults;
}
