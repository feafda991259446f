// What a display does with the windows of our layer: mirrors top-level windows, presents their
// pixels, shows the cursor, places the input method and keeps the clipboard and the selection. The X11 and
// headless displays implement it.
#pragma once

#include <optional>
#include <string>

#include "platform/gfx/window_surface.h"
#include "platform/win/types.h"

namespace platform::display {

// CLIPBOARD: what Ctrl+C and Ctrl+V move. PRIMARY: the text selected last, which a middle click
// pastes.
enum class Selection { kClipboard, kPrimary };

class Backend {
 public:
  virtual ~Backend() = default;
  virtual void Created(HWND) {}
  virtual void Destroyed(HWND) {}
  // `activating`: the window is activated as it shows.
  virtual void Shown(HWND, bool /*visible*/, bool /*activating*/) {}
  virtual void Moved(HWND) {}
  virtual void Restacked(HWND) {}
  virtual void Retitled(HWND) {}
  virtual void IconChanged(HWND) {}
  virtual void StateChanged(HWND) {}
  virtual void Activated(HWND) {}
  virtual void CaptureChanged(HWND) {}
  virtual void Present(HWND, const RECT&) {}
  // Memory for a top-level window's backing store that Present puts on screen without a copy.
  virtual gfx::LentStore LendStore(HWND, int, int) { return {}; }
  virtual void ShowCursor(HCURSOR) {}
  virtual void TrackLeave(HWND) {}
  virtual unsigned long NativeWindowOf(HWND) { return 0; }
  // Where keys typed into `hwnd` are being composed: the caret, in its client coordinates.
  virtual void SetCompositionSpot(HWND, POINT) {}
  virtual void SetInputMethodEnabled(HWND, bool) {}
  virtual bool SetClipboard(Selection which, const std::string& utf8) = 0;
  virtual std::optional<std::string> Clipboard(Selection which) = 0;
};

}  // namespace platform::display
