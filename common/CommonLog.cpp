/*
 * Formats a line and passes it to the installed function or to standard error.
 */
#include "common/CommonLog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace {
std::atomic<CommonLogFn> g_log{nullptr};
}

void SetCommonLog(CommonLogFn fn) { g_log = fn; }

int CommonLog(const char* format, ...) {
  char buf[1024] = {0};
  va_list args;
  va_start(args, format);
  vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  // Goes through "%s", since the finished text may hold percent signs.
  if (CommonLogFn fn = g_log.load()) return fn("%s", buf);
  fputs(buf, stderr);
  return 1;
}
