// One-line diagnostics of the drawing layer on stderr: corrupt pictures, bad packs, missing fonts.
#pragma once

namespace platform::gfx {

// printf-style; the line gets a "[gfx] " prefix and a line end.
void Diagnose(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace platform::gfx
