// Our MFC shapes: CString, CWnd, CFrameWnd, CWinApp.
#pragma once

#include "platform/mfc/cstring.h"
#include "platform/mfc/cwinapp.h"
#include "platform/mfc/cwnd.h"
#include "platform/win/win32.h"
