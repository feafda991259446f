// Pango and GLib for the drawing layer. GLib defines TRUE and FALSE as macros; our Win32 types
// declare them as constants, which must come first.
#pragma once

// clang-format off
#include "platform/win/types.h"
#include <pango/pangocairo.h>
// clang-format on
