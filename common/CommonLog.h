// The log function shared code writes through; each program installs its own at start-up
// (Orvanta's WriteLog, Game's system-library writer). Without one, lines go to standard error.
#pragma once

using CommonLogFn = int (*)(const char* format, ...);

void SetCommonLog(CommonLogFn fn);
int CommonLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
