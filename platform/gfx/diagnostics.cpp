/*
 * Formats one message into a fixed buffer, cutting it at 511 characters, and prints it to stderr.
 */
#include "platform/gfx/diagnostics.h"

#include <cstdarg>
#include <cstdio>

namespace platform::gfx {

void Diagnose(const char* format, ...) {
  char line[512];
  va_list args;
  va_start(args, format);
  vsnprintf(line, sizeof line, format, args);
  va_end(args);
  fprintf(stderr, "[gfx] %s\n", line);
}

}  // namespace platform::gfx
