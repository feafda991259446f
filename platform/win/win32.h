// Everything of our Win32 stand-in, for code written against Win32.
#pragma once

#include "platform/win/clock.h"
#include "platform/win/codepage.h"
#include "platform/win/crt.h"
#include "platform/win/files.h"
#include "platform/win/ini.h"
#include "platform/win/messages.h"
#include "platform/win/module.h"
#include "platform/win/process.h"
#include "platform/win/resources.h"
#include "platform/win/sound.h"
#include "platform/win/types.h"
#include "platform/win/window.h"
#include "platform/win/wininet.h"
#include "platform/win/wstr.h"
