/*
 * Notify has an empty body, so a call has no effect.
 */
#include "orvanta/app/ObserverManage.h"

void CObserverManage::Notify(int, int, const uint8_t*, unsigned long) {}
