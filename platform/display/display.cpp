// The display service: listens to our window layer, forwards painting to the drawing layer and
// mirroring to the backend in use (X11 or headless).
#include "platform/display/display.h"

#include <cctype>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "platform/display/backend.h"
#include "platform/display/x11/x_backend.h"
#include "platform/gfx/diagnostics.h"
#include "platform/gfx/icons.h"
#include "platform/gfx/window_surface.h"
#include "platform/win/module.h"
#include "platform/win/window.h"
#include "platform/win/wstr.h"

namespace platform::display {

namespace {

// Goes by the style bit alone, so an owned popup counts as top-level.
bool IsTopLevel(HWND hwnd) {
  return (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CHILD) == 0;
}

// Keeps each selection in memory as UTF-8, indexed by the enum's value. A selection never set
// reads as nullopt, one set to empty text as an empty string. The other backend calls keep their
// do-nothing defaults.
class HeadlessBackend final : public Backend {
 public:
  bool SetClipboard(Selection which, const std::string& utf8) override {
    std::lock_guard<std::mutex> lock(mu_);
    text_[static_cast<int>(which)] = utf8;
    return true;
  }
  std::optional<std::string> Clipboard(Selection which) override {
    std::lock_guard<std::mutex> lock(mu_);
    return text_[static_cast<int>(which)];
  }

 private:
  std::mutex mu_;
  std::optional<std::string> text_[2];
};

// Sits between three layers: window events come in as a listener, finished pixels as a presenter,
// and requests for backing memory as a lender. Most window events reach the backend for top-level
// windows only, while the drawing layer also hears of child windows, which it has to paint.
class DisplayService final : public WindowChangeListener, public gfx::Presenter, public gfx::StoreLender {
 public:
  DisplayService(Mode mode, std::unique_ptr<Backend> backend) : mode_(mode), backend_(std::move(backend)) {}

  Mode mode() const { return mode_; }
  Backend& backend() { return *backend_; }

  void OnWindowCreated(HWND hwnd) override {
    if (IsTopLevel(hwnd)) backend_->Created(hwnd);
  }
  // Not filtered by IsTopLevel, so the backend must accept a window it was never told was created.
  void OnWindowDestroyed(HWND hwnd) override {
    gfx::NoteWindowDestroyed(hwnd);
    backend_->Destroyed(hwnd);
  }
  void OnWindowShown(HWND hwnd, bool visible, bool activating) override {
    if (IsTopLevel(hwnd)) backend_->Shown(hwnd, visible, activating);
    gfx::NoteWindowShown(hwnd, visible);
  }
  void OnWindowMoved(HWND hwnd) override {
    gfx::NoteWindowMoved(hwnd);
    if (IsTopLevel(hwnd)) backend_->Moved(hwnd);
  }
  // Unfiltered as well, like activation and capture below: the backend may be handed a child
  // window here.
  void OnWindowZOrder(HWND hwnd) override { backend_->Restacked(hwnd); }
  void OnWindowInvalidated(HWND hwnd, const RECT* rect) override { gfx::NoteWindowInvalidated(hwnd, rect); }
  void OnWindowTextChanged(HWND hwnd) override {
    if (IsTopLevel(hwnd)) backend_->Retitled(hwnd);
  }
  void OnWindowActivated(HWND hwnd) override { backend_->Activated(hwnd); }
  void OnWindowIconChanged(HWND hwnd) override {
    if (IsTopLevel(hwnd)) backend_->IconChanged(hwnd);
  }
  void OnWindowStateChanged(HWND hwnd) override {
    if (IsTopLevel(hwnd)) backend_->StateChanged(hwnd);
  }
  void OnCaptureChanged(HWND hwnd) override { backend_->CaptureChanged(hwnd); }

  void Present(HWND topLevel, const RECT& rect) override { backend_->Present(topLevel, rect); }
  gfx::LentStore Lend(HWND topLevel, int width, int height) override {
    return backend_->LendStore(topLevel, width, height);
  }

 private:
  const Mode mode_;
  std::unique_ptr<Backend> backend_;
};

// Guards g_service. The public calls below hold it while they are inside the backend, so a backend
// method reached that way must not call back into them: the mutex is not recursive and the thread
// would deadlock. Window events arrive through the listener pointer and do not take it.
std::mutex g_mu;
std::unique_ptr<DisplayService> g_service;

// With both names empty, /opt/bin/Tool gives the class "Tool" and the instance "tool". A path
// without a slash is used whole, because npos + 1 wraps to 0. A class given without an instance is
// lowercased in the same way.
ProgramNames Resolved(ProgramNames names) {
  if (names.className.empty()) {
    const std::string path = ProgramPath();
    names.className = path.substr(path.rfind('/') + 1);
  }
  if (names.instance.empty())
    for (char ch : names.className)
      names.instance += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return names;
}

Mode Begin(bool allowX, const ProgramNames& names) {
  {
    std::lock_guard<std::mutex> lock(g_mu);
    // A display already running wins over the arguments: StartHeadless after a start on X returns
    // kX11 and changes nothing.
    if (g_service) return g_service->mode();
    std::unique_ptr<Backend> backend;
    Mode mode = Mode::kHeadless;
    const char* display = getenv("DISPLAY");
    // An unset or empty DISPLAY leads to headless without a message; only a failed attempt to open
    // one is diagnosed.
    if (allowX && display && *display) {
      backend = x11::OpenXBackend(Resolved(names));
      if (backend)
        mode = Mode::kX11;
      else
        gfx::Diagnose("cannot open the X display %s; running headless", display);
    }
    if (!backend) backend = std::make_unique<HeadlessBackend>();
    g_service = std::make_unique<DisplayService>(mode, std::move(backend));
  }
  // The hooks are connected after g_mu is released, so code they trigger can use the public calls.
  // They hold a plain pointer to the service, so Stop must not run while this is going on.
  DisplayService* s = g_service.get();
  SetWindowChangeListener(s);
  gfx::SetPresenter(s);
  gfx::SetStoreLender(s);
  gfx::SetCursorSink([s](HCURSOR cursor) { s->backend().ShowCursor(cursor); });
  // Windows made before the display started are mirrored now, bottom first so they stack right.
  std::vector<HWND> existing;
  // The enumeration runs from the top down and each window is inserted at the front: A, B, C with
  // A on top becomes C, B, A.
  EnumTopLevelWindows([&](HWND h) { existing.insert(existing.begin(), h); });
  for (HWND h : existing) {
    s->OnWindowCreated(h);
    // Hidden windows are only announced as created; their later showing arrives as an ordinary
    // event.
    if (IsWindowVisible(h)) s->OnWindowShown(h, true, h == GetActiveWindow());
  }
  return s->mode();
}

}  // namespace

Mode Start(const ProgramNames& names) {
  return Begin(true, names);
}
Mode StartHeadless() {
  return Begin(false, {});
}

void Stop() {
  // Declared outside the locked scope so the service outlives the lock and is destroyed at the end
  // of the function, after the hooks that point to it are cleared. Meanwhile the public calls
  // already see no display.
  std::unique_ptr<DisplayService> gone;
  {
    std::lock_guard<std::mutex> lock(g_mu);
    gone = std::move(g_service);
  }
  if (!gone) return;
  SetWindowChangeListener(nullptr);
  gfx::SetPresenter(nullptr);
  gfx::SetStoreLender(nullptr);
  gfx::SetCursorSink(nullptr);
}

Mode CurrentMode() {
  std::lock_guard<std::mutex> lock(g_mu);
  return g_service ? g_service->mode() : Mode::kNone;
}

bool RenderWindowToPng(HWND hwnd, const std::string& nativePath) {
  return gfx::WriteWindowPng(hwnd, nativePath);
}

namespace {

bool SetSelectionText(Selection which, std::u16string_view text) {
  // Callers use UTF-16 and backends UTF-8, so the conversion happens here. False means that no
  // display is running or that the backend refused.
  std::lock_guard<std::mutex> lock(g_mu);
  return g_service && g_service->backend().SetClipboard(which, Utf16ToUtf8(text));
}

std::optional<std::u16string> GetSelectionText(Selection which) {
  std::lock_guard<std::mutex> lock(g_mu);
  // To the caller, no display and no text look the same; empty text is still a value.
  if (!g_service) return std::nullopt;
  auto text = g_service->backend().Clipboard(which);
  if (!text) return std::nullopt;
  return Utf8ToUtf16(*text);
}

}  // namespace

bool SetClipboardText(std::u16string_view text) {
  return SetSelectionText(Selection::kClipboard, text);
}

std::optional<std::u16string> GetClipboardText() {
  return GetSelectionText(Selection::kClipboard);
}

bool SetPrimarySelectionText(std::u16string_view text) {
  return SetSelectionText(Selection::kPrimary, text);
}

std::optional<std::u16string> GetPrimarySelectionText() {
  return GetSelectionText(Selection::kPrimary);
}

void SetCompositionSpot(HWND hwnd, POINT client) {
  std::lock_guard<std::mutex> lock(g_mu);
  if (g_service) g_service->backend().SetCompositionSpot(hwnd, client);
}

void SetInputMethodEnabled(HWND hwnd, bool enabled) {
  std::lock_guard<std::mutex> lock(g_mu);
  if (g_service) g_service->backend().SetInputMethodEnabled(hwnd, enabled);
}

unsigned long NativeWindowOf(HWND hwnd) {
  std::lock_guard<std::mutex> lock(g_mu);
  return g_service ? g_service->backend().NativeWindowOf(hwnd) : 0;
}

}  // namespace platform::display

// Succeeds for any request of sufficient size, even with no display or without TME_LEAVE. A cancel
// reaches the backend as a null window, whatever hwndTrack says, and only when TME_LEAVE is set
// too.
BOOL TrackMouseEvent(TRACKMOUSEEVENT* track) {
  if (!track || track->cbSize < sizeof(TRACKMOUSEEVENT)) return FALSE;
  std::lock_guard<std::mutex> lock(platform::display::g_mu);
  if (platform::display::g_service && (track->dwFlags & TME_LEAVE))
    platform::display::g_service->backend().TrackLeave(track->dwFlags & TME_CANCEL ? nullptr
                                                                                   : track->hwndTrack);
  return TRUE;
}
