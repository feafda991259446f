// The library's log: through the program's hook when it set one (SetWriteLogFn), else stderr.
#pragma once

namespace skl {

using LogFn = int (*)(const char* format, ...);

void SetLogFn(LogFn fn);
// printf-style, narrow text in the program's code page; a line end is added.
void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace skl
