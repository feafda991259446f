// Driving a live skinned window in tests: controls are found by caption in the window's form and
// worked through the window's own messages (mouse moves, button presses, keys, the wheel), the
// path the display takes for a user's input. Every call returns false when the window has no form
// or the control is not there or not shown.
#pragma once

#include <string_view>

#include "platform/win/types.h"

class CSkinObjResBaseCom;
class CSkyloomCom;

namespace skl::testing {

CSkyloomCom* FormOf(HWND hwnd);
// The first object with the caption in drawing order (any type when `type` is 0).
CSkinObjResBaseCom* Find(HWND hwnd, std::u16string_view caption, int type = 0);
// Client point at the centre of an object.
POINT CenterOf(const CSkinObjResBaseCom* object);

bool MoveTo(HWND hwnd, POINT client);
bool ClickAt(HWND hwnd, POINT client);
bool Hover(HWND hwnd, std::u16string_view caption);
// The pointer leaves the window (WM_MOUSELEAVE).
bool Leave(HWND hwnd);
bool Click(HWND hwnd, std::u16string_view caption);
bool DoubleClick(HWND hwnd, std::u16string_view caption);
bool RightClick(HWND hwnd, std::u16string_view caption);
// Sets a check box to `on` by clicking it when it differs.
bool Check(HWND hwnd, std::u16string_view caption, bool on);
// Presses at `from` and releases at `to`, both relative to the control's top-left.
bool Drag(HWND hwnd, std::u16string_view caption, POINT from, POINT to);
// Drags a slider's thumb to a fraction (0 to 1) of its track.
bool DragSlider(HWND hwnd, std::u16string_view caption, double fraction);
bool Wheel(HWND hwnd, std::u16string_view caption, int delta);
// Clicks the control to focus it, then types each character.
bool Type(HWND hwnd, std::u16string_view caption, std::u16string_view text);
// A key press and release on the focused control, with Ctrl and Shift held as asked.
bool PressKey(HWND hwnd, UINT vk, bool ctrl = false, bool shift = false);
bool ClickTabItem(HWND hwnd, std::u16string_view caption, int index);
bool ClickListRow(HWND hwnd, std::u16string_view caption, int row);
// Clicks run `run` of line `line` of a show-rich-edit (a link, for example).
bool ClickRun(HWND hwnd, std::u16string_view caption, int line, int run);
// Chooses the item of the open pop-up menu by moving to it and clicking it.
bool PickMenuItem(UINT id);

}  // namespace skl::testing
