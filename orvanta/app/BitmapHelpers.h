// Head pictures: a user's own picture file, else one of the 68 numbered default heads of the
// "packdelta.dll" image pack.
#pragma once

#include "common/DrawHelpers.h"

HBITMAP LoadHeadBitmap(BOOL customHead, int number, const CString& path, int width, int height);
