// Head pictures: a user's own picture file, else one of the 68 numbered default heads of the
// "packdelta.dll" image pack.
#pragma once

#include "common/DrawHelpers.h"

HBITMAP LoadHeadBitmap(BOOL customHead, int number, const CString& path, int width, int height);

// A head-picture path named by the host is read only when it lies inside a head-picture folder
// (GetUserHeadDir's "UserHeadImage" folder of any user id, beside the program or in the
// application data folder) and has no "." or ".." part that could climb out.
bool IsUserHeadPath(const CString& path);
// LoadHeadBitmap for a path from the host: a custom picture outside the head-picture folders is
// logged and gives the default picture, as a file that does not load would.
HBITMAP LoadUserHeadBitmap(BOOL customHead, int number, const CString& path, int width, int height);

class CSKLObjCom;

// Cuts a head picture to a circle with the mask "syspng\circle_<r>.png" of the resource database
// (r = half the smaller side: 15, 18, 22, 25 or 30). The picture is changed in place; returns its
// new bitmap, or null for another size or a missing mask.
HBITMAP CropBitmapToCircle(Gdiplus::Bitmap* picture);

// A head picture named by the host, cut round. The masks come in a few radii only, so a logo of
// another size gets its picture at the next larger masked size and draws it scaled to its own.
// Null when no picture loads.
HBITMAP LoadRoundUserHead(BOOL customHead, int number, const CString& path, int width, int height);

// A new, empty image list of the opened skin, named "Orvanta_Define_Myself_<n>" with n from 1001
// on; null without a skin.
CSKLObjCom* CreateSKLImageList();
