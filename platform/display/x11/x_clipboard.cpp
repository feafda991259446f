/*
 * Exchanges text with other X clients through one selection, using an input-only helper window
 * both as its owner and as the place where converted text arrives. Set only claims the selection
 * and keeps the text in owned_; the bytes travel later, when a client asks and Handle answers from
 * that copy. Get returns owned_ while it is held, and otherwise asks the current owner and blocks
 * for the answer. Handle clears owned_ when the selection is lost, so it must be given the helper
 * window's events.
 */
#include "platform/display/x11/x_clipboard.h"

#include <X11/Xatom.h>
#include <poll.h>

#include <chrono>
#include <vector>

#include "platform/gfx/diagnostics.h"

namespace platform::display::x11 {

namespace {
constexpr int kAnswerWaitMs = 1000;
}

XClipboard::XClipboard(const Connection& c, Atom selection) : c_(c), selection_(selection) {
  XSetWindowAttributes a{};
  a.event_mask = PropertyChangeMask;
  helper_ =
      XCreateWindow(c.dpy(), c.root(), -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent, CWEventMask, &a);
}

XClipboard::~XClipboard() {
  XDestroyWindow(c_.dpy(), helper_);
}

bool XClipboard::Set(const std::string& utf8) {
  XSetSelectionOwner(c_.dpy(), selection_, helper_, CurrentTime);
  // XSetSelectionOwner returns no useful result, so reading the owner back is the test.
  const bool ours = XGetSelectionOwner(c_.dpy(), selection_) == helper_;
  c_.WakeIfQueued();
  if (!ours) {
    gfx::Diagnose("could not take the %s selection", selection_ == XA_PRIMARY ? "PRIMARY" : "CLIPBOARD");
    return false;
  }
  owned_ = utf8;
  return true;
}

std::optional<std::string> XClipboard::Get() {
  // Asking ourselves would time out: the loop below takes only SelectionNotify, so Handle could
  // not answer the request.
  if (owned_) return owned_;
  Display* dpy = c_.dpy();
  const Atoms& at = c_.atoms();
  if (XGetSelectionOwner(dpy, selection_) == None) {
    c_.WakeIfQueued();
    return std::nullopt;
  }
  XDeleteProperty(dpy, helper_, at.selectionProperty);
  XConvertSelection(dpy, selection_, at.utf8String, at.selectionProperty, helper_, CurrentTime);
  XFlush(dpy);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerWaitMs);
  XEvent e;
  bool answered = false;
  // Takes only the helper's SelectionNotify and leaves other events queued. The time left is
  // recomputed each round, so unrelated traffic cannot extend the wait: after 300 ms, poll gets at
  // most 700.
  while (!(answered = XCheckTypedWindowEvent(dpy, helper_, SelectionNotify, &e))) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{c_.fd(), POLLIN, 0};
    poll(&p, 1, static_cast<int>(left.count()));
  }
  c_.WakeIfQueued();  // other events read meanwhile wait in Xlib's queue
  if (!answered) {
    gfx::Diagnose("the clipboard owner did not answer");
    return std::nullopt;
  }
  // None means the owner refused the conversion.
  if (e.xselection.property == None) return std::nullopt;
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  std::optional<std::string> text;
  // The length counts 32-bit units, so 1 << 24 allows 64 MiB.
  if (XGetWindowProperty(dpy, helper_, at.selectionProperty, 0, 1 << 24, True, AnyPropertyType, &type,
                         &format, &count, &after, &data) == Success) {
    if (type == at.incr)
      gfx::Diagnose("clipboard text too large to read");
    else if (data && format == 8)
      text = std::string(reinterpret_cast<char*>(data), count);
  }
  if (data) XFree(data);
  c_.WakeIfQueued();
  return text;
}

bool XClipboard::Handle(const XEvent& e) {
  Display* dpy = c_.dpy();
  const Atoms& at = c_.atoms();
  if (e.type == SelectionClear && e.xselectionclear.window == helper_) {
    owned_.reset();
    return true;
  }
  if (e.type != SelectionRequest || e.xselectionrequest.owner != helper_) return false;
  const XSelectionRequestEvent& req = e.xselectionrequest;
  XSelectionEvent reply{};
  reply.type = SelectionNotify;
  reply.display = dpy;
  reply.requestor = req.requestor;
  reply.selection = req.selection;
  reply.target = req.target;
  reply.time = req.time;
  // None is the refusal, and it stands unless a branch below stores data.
  reply.property = None;
  const Atom property = req.property != None ? req.property : req.target;  // obsolete clients
  if (owned_ && req.target == at.targets) {
    // Not STRING: that is Latin-1, and the text is UTF-8.
    const Atom targets[] = {at.targets, at.utf8String, at.text};
    // Format 32 takes an array of longs, which Atom matches; 3 counts elements, not bytes.
    XChangeProperty(dpy, req.requestor, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(targets), 3);
    reply.property = property;
  } else if (owned_ && (req.target == at.utf8String || req.target == at.text)) {
    XChangeProperty(dpy, req.requestor, property, at.utf8String, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(owned_->data()), static_cast<int>(owned_->size()));
    reply.property = property;
  }
  // Sent after the property is written, since the requestor reads it on this event. Refusals are
  // sent too, so it need not wait.
  XSendEvent(dpy, req.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
  XFlush(dpy);
  return true;
}

}  // namespace platform::display::x11
