// Text on the race area: GDI+ text from a point, with a face, height and weight.
#pragma once

#include "platform/gfx/gdi.h"
#include "platform/win/types.h"

void DrawTextGdiPlus(HDC dc, const WCHAR* text, int fontHeight, COLORREF colour, int x, int y, int width,
                     int height, int weight, BOOL underline, const WCHAR* faceName);
