// Shared-memory segments the X server has attached (MIT-SHM), and the connection they belong to.
// A put from a segment returns before the server has read it: the segment is not written until
// WaitIdle says the server is done with it.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/display/x11/x_connection.h"

namespace platform::display::x11 {

// The connection segments are attached on, while it is open. Segments may outlive it (a window's
// backing store is kept by the drawing layer): after Close they are plain memory.
class ShmLink {
 public:
  explicit ShmLink(const Connection& c) : c_(&c) {}
  void Close();

 private:
  friend class ShmSegment;
  std::mutex mu_;
  const Connection* c_;
};

class ShmSegment {
 public:
  // `bytes` of zeroed memory attached by the server; null when the server shares no memory with
  // us (it runs on another machine) or the system refuses a segment.
  static std::shared_ptr<ShmSegment> Create(std::shared_ptr<ShmLink> link, size_t bytes);

  struct Key {
   private:
    Key() = default;
    friend class ShmSegment;
  };
  ShmSegment(Key, std::shared_ptr<ShmLink> link) : link_(std::move(link)) {}
  ~ShmSegment();
  ShmSegment(const ShmSegment&) = delete;
  ShmSegment& operator=(const ShmSegment&) = delete;

  uint8_t* data() const { return data_; }
  size_t size() const { return size_; }
  bool Holds(const void* bits, size_t bytes) const { return bits == data_ && bytes <= size_; }

  // Puts [x0, x1) x [y0, y1) of the picture `rowBytes` a row at the start of the segment to the
  // same place of `target`; false when the segment cannot (the connection closed, or the server
  // lays out rows otherwise), so the caller puts the pixels another way.
  bool Put(Drawable target, GC gc, Visual* visual, int depth, int width, int height, int rowBytes, int x0,
           int y0, int x1, int y1);
  // Returns once the server has read what was put from the segment.
  void WaitIdle();

 private:
  std::shared_ptr<ShmLink> link_;
  XShmSegmentInfo info_{};
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
  bool attached_ = false;
  bool pending_ = false;  // a put may still be reading the segment; guarded by the link's mutex
};

}  // namespace platform::display::x11
