// Orvanta's crash filter: the report goes into Orvanta's log with its start date and server time.
#pragma once

#include <functional>
#include <string>

// Installs the filter for every thread; `startText` gives the program's start date when it runs.
void InstallOrvantaCrashHandler(std::function<std::string()> startText);
