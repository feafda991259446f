#include "platform/skin/skl_log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace skl {

namespace {
std::atomic<LogFn> g_fn{nullptr};
}

void SetLogFn(LogFn fn) {
  g_fn = fn;
}

void Log(const char* format, ...) {
  char line[1024];
  va_list args;
  va_start(args, format);
  vsnprintf(line, sizeof(line), format, args);
  va_end(args);
  // The hook takes a format: pass the text as an argument so a '%' in a name stays text.
  if (LogFn fn = g_fn.load()) {
    fn("[Skyloom] %s\n", line);
  } else {
    fprintf(stderr, "[Skyloom] %s\n", line);
  }
}

}  // namespace skl
