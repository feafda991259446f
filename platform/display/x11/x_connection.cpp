/*
 * Connects to the X server and answers questions about the desktop around the program's windows.
 * Open makes the one object, with its atoms, alpha visual and wake descriptor ready before anyone
 * sees it. The later queries wait for a reply, and while waiting Xlib may move events from the
 * socket into its own queue, so each of them ends in WakeIfQueued, which makes wakeFd_ readable;
 * DrainWake resets it.
 */
#include "platform/display/x11/x_connection.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/gfx/diagnostics.h"

namespace platform::display::x11 {

namespace {

// X errors are reported one line each and never end the program: a request on a window that
// has just gone away is a normal race.
int OnXError(Display* dpy, XErrorEvent* e) {
  char text[128];
  // The text comes from Xlib's own tables, without a request to the server, which an error handler
  // may not make. Xlib ignores the result; returning at all is what keeps the program running,
  // since the default handler exits.
  XGetErrorText(dpy, e->error_code, text, sizeof text);
  gfx::Diagnose("X error: %s (request %d, resource %#lx)", text, e->request_code, e->resourceid);
  return 0;
}

}  // namespace

std::unique_ptr<Connection> Connection::Open(const ProgramNames& programNames) {
  // Has to come before any other Xlib call, or the display is opened without its locks.
  XInitThreads();
  // A server that just lost its last client resets and refuses connections for a moment.
  Display* dpy = nullptr;
  // Five tries with 100 ms after each failure: an absent server costs about half a second, then
  // the caller gets null.
  for (int attempt = 0; attempt < 5 && !(dpy = XOpenDisplay(nullptr)); ++attempt) usleep(100 * 1000);
  if (!dpy) return nullptr;
  XSetErrorHandler(OnXError);
  auto c = std::make_unique<Connection>(Key());
  c->dpy_ = dpy;
  c->names_ = programNames;
  c->screen_ = DefaultScreen(dpy);
  c->root_ = RootWindow(dpy, c->screen_);
  // Same order as the members of Atoms, because the reply is written over the struct as an array:
  // names[4], _NET_WM_NAME, lands in netWmName.
  const char* names[] = {"WM_PROTOCOLS",
                         "WM_DELETE_WINDOW",
                         "WM_TAKE_FOCUS",
                         "WM_STATE",
                         "_NET_WM_NAME",
                         "UTF8_STRING",
                         "_NET_WM_STATE",
                         "_NET_WM_STATE_ABOVE",
                         "_NET_WM_STATE_SKIP_TASKBAR",
                         "_NET_WM_STATE_SKIP_PAGER",
                         "_MOTIF_WM_HINTS",
                         "_NET_WM_WINDOW_TYPE",
                         "_NET_WM_WINDOW_TYPE_NORMAL",
                         "_NET_WM_WINDOW_TYPE_DIALOG",
                         "_NET_WM_WINDOW_TYPE_UTILITY",
                         "_NET_WM_WINDOW_TYPE_POPUP_MENU",
                         "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU",
                         "_NET_WM_WINDOW_TYPE_TOOLTIP",
                         "_NET_WM_WINDOW_TYPE_NOTIFICATION",
                         "_NET_WM_PID",
                         "_NET_WM_ICON",
                         "_NET_ACTIVE_WINDOW",
                         "_NET_WM_USER_TIME",
                         "_NET_SUPPORTING_WM_CHECK",
                         "CLIPBOARD",
                         "TARGETS",
                         "TEXT",
                         "INCR",
                         "ORVANTA_SELECTION"};
  constexpr int kCount = sizeof names / sizeof names[0];
  // Catches a name added on one side only; two swapped names would still compile.
  static_assert(sizeof(Atoms) == kCount * sizeof(Atom));
  // One request for the whole list. False creates the atoms that do not exist yet, so a missing
  // one is not returned as None.
  XInternAtoms(dpy, const_cast<char**>(names), kCount, False, reinterpret_cast<Atom*>(&c->atoms_));
  XVisualInfo info;
  if (XMatchVisualInfo(dpy, c->screen_, 32, TrueColor, &info)) {
    // A window whose visual differs from its parent's needs a colormap made for that visual.
    // Without a match both members stay zero and hasArgb is false.
    c->argbVisual_ = info.visual;
    c->argbColormap_ = XCreateColormap(dpy, c->root_, info.visual, AllocNone);
  }
  if (DefaultDepth(dpy, c->screen_) != 24 && DefaultDepth(dpy, c->screen_) != 32)
    gfx::Diagnose("the X screen has depth %d; colours will be wrong (24 or 32 expected)",
                  DefaultDepth(dpy, c->screen_));
  // Non-blocking, so that the read loop in DrainWake ends once the counter is empty.
  c->wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  return c;
}

Connection::~Connection() {
  if (argbColormap_) XFreeColormap(dpy_, argbColormap_);
  XCloseDisplay(dpy_);
  if (wakeFd_ >= 0) close(wakeFd_);
}

bool Connection::WindowManagerRunning() const {
  Atom type;
  int format;
  unsigned long n, after;
  unsigned char* data = nullptr;
  // Success only means the request went through: a missing property gives it too, with n at 0, so
  // the count decides.
  const bool found = XGetWindowProperty(dpy_, root_, atoms_.netSupportingWmCheck, 0, 1, False, XA_WINDOW,
                                        &type, &format, &n, &after, &data) == Success &&
                     n == 1;
  if (data) XFree(data);
  WakeIfQueued();
  return found;
}

RECT Connection::WorkArea() const {
  const Atom workArea = XInternAtom(dpy_, "_NET_WORKAREA", False);
  const Atom current = XInternAtom(dpy_, "_NET_CURRENT_DESKTOP", False);
  auto cardinals = [&](Atom property) {
    std::vector<long> values;
    Atom type;
    int format;
    unsigned long n = 0, after;
    unsigned char* data = nullptr;
    // Xlib hands out 32-bit items as longs, 8 bytes each on a 64-bit system, hence the long
    // pointers. Any failure leaves the list empty.
    if (XGetWindowProperty(dpy_, root_, property, 0, 1024, False, XA_CARDINAL, &type, &format, &n, &after,
                           &data) == Success &&
        data && format == 32)
      values.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + n);
    if (data) XFree(data);
    return values;
  };
  const std::vector<long> areas = cardinals(workArea);
  const std::vector<long> desktop = cardinals(current);
  WakeIfQueued();
  // Four values per desktop: desktop 2 starts at index 8. If the list is too short for that, the
  // first desktop's area is used.
  size_t at = desktop.size() == 1 && desktop[0] >= 0 ? static_cast<size_t>(desktop[0]) * 4 : 0;
  if (at + 4 > areas.size()) at = 0;
  if (areas.size() < 4) return RECT{};
  // The property holds x, y, width and height, a RECT holds edges: 0, 30, 1920, 1050 becomes 0,
  // 30, 1920, 1080.
  return RECT{areas[at], areas[at + 1], areas[at] + areas[at + 2], areas[at + 1] + areas[at + 3]};
}

bool Connection::CompositorRunning() const {
  // A compositor owns the selection named after its screen, _NET_WM_CM_S0 for screen 0.
  const std::string name = "_NET_WM_CM_S" + std::to_string(screen_);
  const Atom selection = XInternAtom(dpy_, name.c_str(), False);
  const bool running = XGetSelectionOwner(dpy_, selection) != None;
  WakeIfQueued();
  return running;
}

void Connection::SendToRoot(Window w, Atom type, const std::array<long, 5>& data) const {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = type;
  e.xclient.format = 32;
  for (size_t i = 0; i < data.size(); ++i) e.xclient.data.l[i] = data[i];
  // These masks deliver the event to the client that selected them on the root, which is the
  // window manager.
  XSendEvent(dpy_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  XFlush(dpy_);
}

void Connection::WakeIfQueued() const {
  // QueuedAlready only counts what Xlib holds and reads nothing more from the socket.
  if (XEventsQueued(dpy_, QueuedAlready) > 0) {
    const uint64_t one = 1;
    if (write(wakeFd_, &one, sizeof one) < 0) {
      // The counter is saturated: the loop is being woken already.
    }
  }
}

void Connection::DrainWake() const {
  uint64_t value;
  // The first read takes the whole count and sets it to zero; the second fails and ends the loop.
  while (read(wakeFd_, &value, sizeof value) > 0) {
  }
}

}  // namespace platform::display::x11
