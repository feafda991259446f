// Window pixels and painting. Every top-level window of our layer draws into a backing store of
// its size (child windows draw into their top-level's store at their offset); a layered window
// shows what UpdateLayeredWindow gave it. Invalidated windows get WM_PAINT; what is drawn is handed
// to a presenter (the display) to put on screen.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/gfx/pixmap.h"
#include "platform/win/types.h"

namespace platform::gfx {

// Puts changed pixels of a top-level window on screen.
class Presenter {
 public:
  virtual ~Presenter() = default;
  // `rect` is in the window's own coordinates; the pixels are WindowPixels(topLevel).
  virtual void Present(HWND topLevel, const RECT& rect) = 0;
};
void SetPresenter(Presenter* presenter);

// A backing store in memory the display lends (shared with the X server), which the display puts
// on screen without copying it: the display may still read the pixels after Present returned.
struct LentStore {
  std::shared_ptr<Pixmap> pixels;  // cleared
  // Returns once the display no longer reads the pixels; called before they are drawn on.
  std::function<void()> waitIdle;
};

// Lends memory for the backing stores of top-level windows.
class StoreLender {
 public:
  virtual ~StoreLender() = default;
  // A store of that size for `topLevel`; empty pixels to have one made in ordinary memory.
  virtual LentStore Lend(HWND topLevel, int width, int height) = 0;
};
void SetStoreLender(StoreLender* lender);

// The window itself when it is top-level, else its top-level ancestor.
HWND TopLevelOf(HWND hwnd);

// The pixels a top-level window shows now; null before anything was drawn.
std::shared_ptr<Pixmap> WindowPixels(HWND topLevel);
// The backing store of a top-level window at its current size, made on first use.
std::shared_ptr<Pixmap> WindowSurface(HWND topLevel);
// True for windows whose content comes from UpdateLayeredWindow.
bool HasLayeredContent(HWND topLevel);

// What the window layer reports, forwarded by the display.
void NoteWindowInvalidated(HWND hwnd, const RECT* clientRect);
void NoteWindowShown(HWND hwnd, bool visible);
void NoteWindowMoved(HWND hwnd);
void NoteWindowDestroyed(HWND hwnd);

// Sends WM_PAINT at once to the window and its descendants that have something to paint.
void PaintNow(HWND hwnd);

// The window's pixels (a child: its part of its top-level's) as a PNG file, after painting what
// is pending.
bool WriteWindowPng(HWND hwnd, const std::string& nativePath);

// GDI objects made and not yet deleted (for leak checks).
size_t LiveGdiObjectCount();

}  // namespace platform::gfx
