// Showing our windows. With an X display (DISPLAY set; Wayland desktops through XWayland) every
// visible top-level window of our layer is a real X window and input comes back as window
// messages; without one everything runs headless. Either way windows get WM_PAINT when invalidated
// and any window can be written to a PNG file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/win/types.h"

namespace platform::display {

enum class Mode { kNone, kHeadless, kX11 };

// The names the desktop knows the program's windows by (X's WM_CLASS), as its task bar and
// window rules match them. Empty: from the program file's name ("Tool": "tool", "Tool").
struct ProgramNames {
  std::string instance;
  std::string className;
};

// Starts the display for the calling thread, whose message loop then serves it: on X when a
// display can be opened, headless otherwise. Windows that exist already are shown too. Calling it
// again returns the mode in use.
Mode Start(const ProgramNames& names = {});
// Headless whatever DISPLAY says (tests, tools).
Mode StartHeadless();
// Closes the display; windows stay in our layer, off screen.
void Stop();
Mode CurrentMode();

// The window's pixels (after painting what is pending) as a PNG file.
bool RenderWindowToPng(HWND hwnd, const std::string& nativePath);

// Text on the clipboard: the X CLIPBOARD selection, or a process-wide one when headless.
bool SetClipboardText(std::u16string_view text);
std::optional<std::u16string> GetClipboardText();
// The selected text other programs paste with a middle click: the X PRIMARY selection, or a
// process-wide one when headless.
bool SetPrimarySelectionText(std::u16string_view text);
std::optional<std::u16string> GetPrimarySelectionText();

// Where text typed into `hwnd` is being composed (its caret, in client coordinates): the input
// method shows its composition and candidates there.
void SetCompositionSpot(HWND hwnd, POINT client);
// Whether keys typed into `hwnd`'s top-level window go through the input method: a password box
// takes them as typed, as Win32's does, never through a composition.
void SetInputMethodEnabled(HWND hwnd, bool enabled);

// The X window showing a top-level window; 0 when headless or not shown.
unsigned long NativeWindowOf(HWND hwnd);

}  // namespace platform::display

// Mouse-leave tracking (TME_LEAVE): the window gets one WM_MOUSELEAVE when the pointer leaves it.
struct TRACKMOUSEEVENT {
  DWORD cbSize;
  DWORD dwFlags;
  HWND hwndTrack;
  DWORD dwHoverTime;
};
inline constexpr DWORD TME_LEAVE = 0x00000002;
inline constexpr DWORD TME_CANCEL = 0x80000000;
BOOL TrackMouseEvent(TRACKMOUSEEVENT* track);
