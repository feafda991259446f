// Starting a helper program from the crash report (the error dialog).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform::crash {

// Runs `program` with `args`, hands it `input` on its standard input and waits for it to end.
// The child starts with default signal handling and nothing blocked. Returns its exit status, or -1
// when it could not be started or did not exit by itself.
int RunProgramWithInput(const std::string& program, const std::vector<std::string>& args,
                        std::string_view input);

}  // namespace platform::crash
