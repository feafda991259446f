/*
 * Creates shared-memory segments, has the server attach them and puts pictures from them. The
 * link's mutex covers each use of the connection, so Close cannot pull it away in the middle of a
 * call; afterwards Put returns false and the memory stays usable. Put marks the segment pending,
 * and WaitIdle has to run before it is written again.
 */
#include "platform/display/x11/x_shm_segment.h"

#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <atomic>

#include "platform/gfx/diagnostics.h"

namespace platform::display::x11 {

namespace {

// An Xlib error handler gets no context of the caller's, so the refusal is passed back through a
// global.
std::atomic<bool> g_attachRefused{false};

int OnAttachError(Display*, XErrorEvent*) {
  g_attachRefused = true;
  return 0;
}

}  // namespace

void ShmLink::Close() {
  // Waits for a call in progress; has to run before the Connection is destroyed, since the link
  // holds a plain pointer.
  std::lock_guard<std::mutex> lock(mu_);
  c_ = nullptr;
}

std::shared_ptr<ShmSegment> ShmSegment::Create(std::shared_ptr<ShmLink> link, size_t bytes) {
  if (!link || bytes == 0) return nullptr;
  auto s = std::make_shared<ShmSegment>(Key(), link);
  std::unique_lock<std::mutex> lock(link->mu_);
  if (!link->c_) return nullptr;
  Display* dpy = link->c_->dpy();
  int major = 0, minor = 0;
  Bool pixmaps = False;
  if (!XShmQueryVersion(dpy, &major, &minor, &pixmaps)) return nullptr;
  s->info_.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (s->info_.shmid < 0) return nullptr;
  void* at = shmat(s->info_.shmid, nullptr, 0);
  if (at == reinterpret_cast<void*>(-1)) {
    // A System V segment outlives its process unless it is marked for removal, so this early exit
    // has to do it too.
    shmctl(s->info_.shmid, IPC_RMID, nullptr);
    return nullptr;
  }
  s->data_ = static_cast<uint8_t*>(at);
  s->size_ = bytes;
  s->info_.shmaddr = static_cast<char*>(at);
  s->info_.readOnly = True;  // the server only reads it
  // A server on another machine cannot attach: it answers with an error, caught here.
  XSync(dpy, False);
  // The sync above has sent errors of earlier requests to the usual handler; the one after the
  // attach brings its refusal in while ours is still installed.
  g_attachRefused = false;
  const XErrorHandler previous = XSetErrorHandler(OnAttachError);
  XShmAttach(dpy, &s->info_);
  XSync(dpy, False);
  XSetErrorHandler(previous);
  link->c_->WakeIfQueued();
  // Gone with the last detach, even after a crash.
  shmctl(s->info_.shmid, IPC_RMID, nullptr);
  if (g_attachRefused) return nullptr;  // the destructor only unmaps: nothing is attached
  s->attached_ = true;
  return s;
}

ShmSegment::~ShmSegment() {
  if (attached_) {
    std::lock_guard<std::mutex> lock(link_->mu_);
    // The server keeps reading until it detaches; our unmapping does not take its pages away.
    if (link_->c_) {
      XShmDetach(link_->c_->dpy(), &info_);
      XFlush(link_->c_->dpy());
    }
  }
  // Also runs for a segment the server refused or whose connection has closed.
  if (data_) shmdt(data_);
}

bool ShmSegment::Put(Drawable target, GC gc, Visual* visual, int depth, int width, int height, int rowBytes,
                     int x0, int y0, int x1, int y1) {
  std::lock_guard<std::mutex> lock(link_->mu_);
  if (!attached_ || !link_->c_) return false;
  Display* dpy = link_->c_->dpy();
  XImage* image =
      XShmCreateImage(dpy, visual, static_cast<unsigned>(depth), ZPixmap, reinterpret_cast<char*>(data_),
                      &info_, static_cast<unsigned>(width), static_cast<unsigned>(height));
  if (!image) return false;
  // The server's row layout has to match the caller's: 100 pixels at 32 bits need 400 bytes a row,
  // with no padding. The whole picture also has to lie within the segment.
  const bool fits = image->bits_per_pixel == 32 && image->bytes_per_line == rowBytes &&
                    static_cast<size_t>(rowBytes) * static_cast<size_t>(height) <= size_;
  if (fits) {
    XShmPutImage(dpy, target, gc, image, x0, y0, x0, y0, static_cast<unsigned>(x1 - x0),
                 static_cast<unsigned>(y1 - y0), False);
    pending_ = true;
  }
  image->data = nullptr;  // the segment's, not the image's
  XDestroyImage(image);
  return fits;
}

void ShmSegment::WaitIdle() {
  std::lock_guard<std::mutex> lock(link_->mu_);
  if (!pending_ || !link_->c_) return;
  // Requests are handled in order, so once the server answers the sync it has finished the earlier
  // puts. Without a pending put the round trip is saved.
  XSync(link_->c_->dpy(), False);
  pending_ = false;
  link_->c_->WakeIfQueued();
}

}  // namespace platform::display::x11
