/*
 * AddHostWords has an empty body, so the record is ignored.
 */
#include "orvanta/app/SensitiveWordFilter.h"

void CSensitiveWordFilter::AddHostWords(const uint8_t*, uint32_t) {}
