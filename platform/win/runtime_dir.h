// The private per-user runtime folder: handle blocks, window endpoints and named locks live there.
#pragma once

#include <string>

namespace platform::win {

// $ORVANTA_RUNTIME_DIR, else $XDG_RUNTIME_DIR/orvanta, else /tmp/orvanta-<uid>, else (when that
// name is taken by someone else) $HOME/.cache/orvanta-runtime. Each is created with mode 0700 and
// refused when it is not a folder of this user. Every process of the user finds the same folder by
// this rule. Empty when none is usable.
std::string PrivateRuntimeDir();

// The same rule with `tmpRoot` in place of /tmp.
std::string PrivateRuntimeDirWithTmp(const std::string& tmpRoot);

}  // namespace platform::win
