// A 32-bit premultiplied ARGB pixel buffer (the layout of a Windows 32-bit DIB: B, G, R, A bytes)
// with a Cairo image surface over it. Every HBITMAP, every window's backing store and every decoded
// picture is one of these.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>

namespace platform::gfx {

class Pixmap {
 public:
  // The largest picture we accept, in pixels; bigger requests (and corrupt sizes) fail.
  static constexpr int64_t kMaxPixels = 64LL * 1024 * 1024;

  // A zeroed (transparent black) pixmap; null when the size is not positive or too large. A
  // bottom-up pixmap keeps its last row first in memory, as a DIB with a positive height does.
  static std::shared_ptr<Pixmap> Create(int width, int height, bool bottomUp = false);
  // Zeroed too, for a picture written only where it shows: a large one's pages are made only as
  // they are first written (never as huge pages), so what stays unwritten costs no memory.
  static std::shared_ptr<Pixmap> CreateSparse(int width, int height);
  // Without clearing the memory, for callers that write every pixel at once.
  static std::shared_ptr<Pixmap> CreateUncleared(int width, int height, bool bottomUp = false);
  // For pixels that come and go at frame rate (video frames, composing): the buffer is reused by
  // the next pooled pixmap of its size made within a second of its freeing.
  static std::shared_ptr<Pixmap> CreatePooled(int width, int height, bool bottomUp = false,
                                              bool clear = true);
  // Top-down, over `stride` x `height` bytes of memory someone else lends (shared memory, say);
  // `owner` keeps that memory alive as long as the pixmap lives. The memory is not cleared. Null
  // for a bad size or a stride too narrow for Cairo.
  static std::shared_ptr<Pixmap> Wrap(int width, int height, int stride, uint8_t* bits,
                                      std::shared_ptr<void> owner);

  struct PrivateTag {
   private:
    PrivateTag() = default;
    friend class Pixmap;
  };
  explicit Pixmap(PrivateTag) {}
  ~Pixmap();
  Pixmap(const Pixmap&) = delete;
  Pixmap& operator=(const Pixmap&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  int stride() const { return stride_; }  // bytes from one row to the next in memory
  bool bottomUp() const { return bottomUp_; }
  bool pooled() const { return pooled_; }
  size_t byteSize() const { return static_cast<size_t>(stride_) * static_cast<size_t>(height_); }

  // The buffer as it lies in memory (for a bottom-up pixmap: the bottom row first).
  uint8_t* bits() { return bits_; }
  const uint8_t* bits() const { return bits_; }

  // Row y counted from the top, whatever the memory order.
  uint32_t* Row(int y);
  const uint32_t* Row(int y) const;
  uint32_t Pixel(int x, int y) const { return Row(y)[x]; }

  // The surface draws through Cairo. Call Flush before reading bits after Cairo drew, and
  // MarkDirty after writing bits directly.
  cairo_surface_t* surface() const { return surface_; }
  void Flush() const { cairo_surface_flush(surface_); }
  void MarkDirty() const { cairo_surface_mark_dirty(surface_); }

  // The pages of the pixel memory that hold only zeros (transparent black) go back to the system
  // and read as zeros again: a picture kept for a while with wide transparent margins costs only
  // its drawn part. The pixels stay the same. Only for memory of its own mapping (large, neither
  // pooled nor lent); a no-op otherwise.
  void GiveBackZeroPages();

  // An RGB24 view of the same memory, for drawing while ignoring the alpha bytes.
  cairo_surface_t* CreateOpaqueView() const;

  // A copy with the same size and orientation.
  std::shared_ptr<Pixmap> Clone() const;

 private:
  static std::shared_ptr<Pixmap> Make(int width, int height, bool bottomUp, bool clear, bool pooled);

  int width_ = 0;
  int height_ = 0;
  int stride_ = 0;
  bool bottomUp_ = false;
  bool ownsBits_ = false;        // ours, unless the memory is lent
  bool pooled_ = false;          // given back to the pool of frame buffers when freed
  std::shared_ptr<void> owner_;  // what keeps lent memory
  uint8_t* bits_ = nullptr;
  cairo_surface_t* surface_ = nullptr;
};

// Releases a Cairo object through its destroy function.
struct CairoSurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct CairoDeleter {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
struct CairoPatternDeleter {
  void operator()(cairo_pattern_t* p) const { cairo_pattern_destroy(p); }
};
using CairoSurfacePtr = std::unique_ptr<cairo_surface_t, CairoSurfaceDeleter>;
using CairoPtr = std::unique_ptr<cairo_t, CairoDeleter>;
using CairoPatternPtr = std::unique_ptr<cairo_pattern_t, CairoPatternDeleter>;

// Bytes of freed frame buffers the pool keeps for reuse (for tests and figures).
size_t PooledPixelBytes();

// Writes a pixmap as a PNG file (straight alpha, as PNG wants); false with a log line on failure.
bool WritePng(const Pixmap& pixmap, const std::string& nativePath);

}  // namespace platform::gfx
