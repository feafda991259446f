// Head pictures: a user's own picture file, else one of the 68 numbered default heads of the
// "packdelta.dll" image pack.
#pragma once

#include "common/DrawHelpers.h"

HBITMAP LoadHeadBitmap(BOOL customHead, int number, const CString& path, int width, int height);

class CSKLObjCom;

// Cuts a head picture to a circle with the mask "syspng\circle_<r>.png" of the resource database
// (r = half the smaller side: 15, 18, 22, 25 or 30). The picture is changed in place; returns its
// new bitmap, or null for another size or a missing mask.
HBITMAP CropBitmapToCircle(Gdiplus::Bitmap* picture);

// A new, empty image list of the opened skin, named "Orvanta_Define_Myself_<n>" with n from 1001
// on; null without a skin.
CSKLObjCom* CreateSKLImageList();
