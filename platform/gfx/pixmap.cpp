#include "platform/gfx/pixmap.h"

#include <cstring>
#include <mutex>
#include <vector>

#include "platform/gfx/diagnostics.h"
#include "platform/win/no_destructor.h"

namespace platform::gfx {

namespace {

// Large pixel buffers come and go at frame rate (a video frame, its bitmap, the composing
// bitmap); a few freed ones are kept for reuse, which spares the page faults of fresh memory.
// The pool is never destroyed: tables made before it may give buffers back during exit.
class BufferPool {
 public:
  static constexpr size_t kMinBytes = 1 << 20;
  static constexpr size_t kKept = 4;

  static BufferPool& Instance() {
    static NoDestructor<BufferPool> pool;
    return *pool;
  }

  std::unique_ptr<uint8_t[]> Take(size_t bytes) {
    if (bytes < kMinBytes) return nullptr;
    std::lock_guard<std::mutex> lock(mu_);
    for (auto it = free_.begin(); it != free_.end(); ++it)
      if (it->first == bytes) {
        auto buffer = std::move(it->second);
        free_.erase(it);
        return buffer;
      }
    return nullptr;
  }

  void Give(std::unique_ptr<uint8_t[]> buffer, size_t bytes) {
    if (bytes < kMinBytes) return;
    std::lock_guard<std::mutex> lock(mu_);
    if (free_.size() == kKept) free_.erase(free_.begin());
    free_.emplace_back(bytes, std::move(buffer));
  }

 private:
  std::mutex mu_;
  std::vector<std::pair<size_t, std::unique_ptr<uint8_t[]>>> free_;
};

}  // namespace

std::shared_ptr<Pixmap> Pixmap::Create(int width, int height, bool bottomUp) {
  return Make(width, height, bottomUp, true);
}

std::shared_ptr<Pixmap> Pixmap::CreateUncleared(int width, int height, bool bottomUp) {
  return Make(width, height, bottomUp, false);
}

std::shared_ptr<Pixmap> Pixmap::Make(int width, int height, bool bottomUp, bool clear) {
  if (width <= 0 || height <= 0 || static_cast<int64_t>(width) * height > kMaxPixels) return nullptr;
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
  if (stride <= 0) return nullptr;
  auto p = std::make_shared<Pixmap>(PrivateTag());
  p->width_ = width;
  p->height_ = height;
  p->stride_ = stride;
  p->bottomUp_ = bottomUp;
  p->buffer_ = BufferPool::Instance().Take(p->byteSize());
  if (p->buffer_ && clear) memset(p->buffer_.get(), 0, p->byteSize());
  if (!p->buffer_)
    p->buffer_ = clear ? std::make_unique<uint8_t[]>(p->byteSize())
                       : std::make_unique_for_overwrite<uint8_t[]>(p->byteSize());
  p->bits_ = p->buffer_.get();
  // Cairo walks rows top-down; a bottom-up buffer is seen from its last row with a negative stride.
  uint8_t* top = bottomUp ? p->bits_ + static_cast<size_t>(stride) * (height - 1) : p->bits_;
  p->surface_ = cairo_image_surface_create_for_data(top, CAIRO_FORMAT_ARGB32, width, height,
                                                    bottomUp ? -stride : stride);
  if (cairo_surface_status(p->surface_) != CAIRO_STATUS_SUCCESS) {
    Diagnose("cannot make a %dx%d surface: %s", width, height,
             cairo_status_to_string(cairo_surface_status(p->surface_)));
    return nullptr;
  }
  return p;
}

std::shared_ptr<Pixmap> Pixmap::Wrap(int width, int height, int stride, uint8_t* bits,
                                     std::shared_ptr<void> owner) {
  if (!bits || width <= 0 || height <= 0 || static_cast<int64_t>(width) * height > kMaxPixels) return nullptr;
  const int narrowest = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
  if (narrowest <= 0 || stride < narrowest || stride % 4 != 0) return nullptr;
  auto p = std::make_shared<Pixmap>(PrivateTag());
  p->width_ = width;
  p->height_ = height;
  p->stride_ = stride;
  p->owner_ = std::move(owner);
  p->bits_ = bits;
  p->surface_ = cairo_image_surface_create_for_data(bits, CAIRO_FORMAT_ARGB32, width, height, stride);
  if (cairo_surface_status(p->surface_) != CAIRO_STATUS_SUCCESS) {
    Diagnose("cannot make a %dx%d surface over lent memory: %s", width, height,
             cairo_status_to_string(cairo_surface_status(p->surface_)));
    return nullptr;
  }
  return p;
}

Pixmap::~Pixmap() {
  if (surface_) cairo_surface_destroy(surface_);
  if (buffer_) BufferPool::Instance().Give(std::move(buffer_), byteSize());
}

uint32_t* Pixmap::Row(int y) {
  const int memoryRow = bottomUp_ ? height_ - 1 - y : y;
  return reinterpret_cast<uint32_t*>(bits_ + static_cast<size_t>(stride_) * memoryRow);
}

const uint32_t* Pixmap::Row(int y) const {
  return const_cast<Pixmap*>(this)->Row(y);
}

cairo_surface_t* Pixmap::CreateOpaqueView() const {
  uint8_t* top = reinterpret_cast<uint8_t*>(const_cast<uint32_t*>(Row(0)));
  return cairo_image_surface_create_for_data(top, CAIRO_FORMAT_RGB24, width_, height_,
                                             bottomUp_ ? -stride_ : stride_);
}

std::shared_ptr<Pixmap> Pixmap::Clone() const {
  auto copy = Create(width_, height_, bottomUp_);
  if (!copy) return nullptr;
  Flush();
  if (copy->stride() == stride_) {
    memcpy(copy->bits(), bits(), byteSize());
  } else {  // lent memory with wider rows
    for (int y = 0; y < height_; ++y) memcpy(copy->Row(y), Row(y), static_cast<size_t>(width_) * 4);
  }
  copy->MarkDirty();
  return copy;
}

bool WritePng(const Pixmap& pixmap, const std::string& nativePath) {
  pixmap.Flush();
  cairo_status_t status = cairo_surface_write_to_png(pixmap.surface(), nativePath.c_str());
  if (status != CAIRO_STATUS_SUCCESS) {
    Diagnose("cannot write %s: %s", nativePath.c_str(), cairo_status_to_string(status));
    return false;
  }
  return true;
}

}  // namespace platform::gfx
