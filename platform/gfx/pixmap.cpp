/*
 * Allocates, recycles and frees pixel memory and lays a Cairo surface over it. The creating
 * functions for owned memory go through Make, which takes a buffer from the pool or allocates one,
 * while Wrap borrows the caller's memory. The destructor sends each buffer back the way it came:
 * to the pool, to the system, or nowhere if lent. The pool is shared by the whole process under
 * one mutex, and a background thread empties it. Code that mixes direct access with Cairo drawing
 * must flush before reading and mark dirty after writing.
 */
#include "platform/gfx/pixmap.h"

#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/gfx/diagnostics.h"
#include "platform/win/no_destructor.h"

namespace platform::gfx {

namespace {

// Both AllocateBits and FreeBits choose by this size, so a buffer must be freed with the byte
// count it was allocated with. A 256x256 picture takes 262144 bytes and gets a mapping; 256x255
// comes from the heap.
constexpr size_t kOwnMappingBytes = 256 * 1024;

uint8_t* AllocateBits(size_t bytes, bool clear) {
  if (bytes >= kOwnMappingBytes) {
    // A mapping of its own: freeing it gives the pages back to the system at once, where the
    // heap would keep them resident for the next allocation.
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : static_cast<uint8_t*>(p);  // zeroed by the system
  }
  auto* p = static_cast<uint8_t*>(clear ? calloc(1, bytes) : malloc(bytes));
  return p;
}

void FreeBits(uint8_t* bits, size_t bytes) {
  if (!bits) return;
  if (bytes >= kOwnMappingBytes)
    munmap(bits, bytes);
  else
    free(bits);
}

// Pixel buffers that come and go at frame rate (video frames, composing) ask to be reused: a freed
// one is kept for the next of its size, which spares the page faults of fresh memory. The pool
// holds at most kCapBytes and lets go of what nobody took for a second. It is never destroyed:
// tables made before it may give buffers back during exit.
class BufferPool {
 public:
  static constexpr size_t kCapBytes = 16u << 20;
  static constexpr auto kIdle = std::chrono::seconds(1);

  static BufferPool& Instance() {
    static NoDestructor<BufferPool> pool;
    return *pool;
  }

  // Only an exact byte count matches, though the shape may differ: 100x200 and 200x100 both take
  // 80000 bytes. The buffer leaves the pool's count, belongs to the caller, and still holds its
  // old pixels.
  uint8_t* Take(size_t bytes) {
    std::lock_guard<std::mutex> lock(mu_);
    for (auto it = free_.begin(); it != free_.end(); ++it)
      if (it->bytes == bytes) {
        uint8_t* bits = it->bits;
        held_ -= bytes;
        free_.erase(it);
        return bits;
      }
    return nullptr;
  }

  void Give(uint8_t* bits, size_t bytes) {
    // A 2048x2048 buffer is exactly 16 MB and is still kept, after pushing out all others;
    // anything larger could never fit under the cap.
    if (bytes > kCapBytes) {
      FreeBits(bits, bytes);
      return;
    }
    // Evicted buffers are collected here and freed after the lock is released, so other threads do
    // not wait for the system to unmap them.
    std::vector<Entry> dropped;
    {
      std::lock_guard<std::mutex> lock(mu_);
      while (held_ + bytes > kCapBytes && !free_.empty()) {  // the oldest go first
        held_ -= free_.front().bytes;
        dropped.push_back(free_.front());
        free_.erase(free_.begin());
      }
      free_.push_back(Entry{bits, bytes, std::chrono::steady_clock::now()});
      held_ += bytes;
      // The first buffer given back starts the one reaper thread. The flag is tested and set under
      // the lock, so two threads cannot both start it.
      if (!reaper_) {
        reaper_ = true;
        std::thread([this] { Reap(); }).detach();
      }
    }
    wake_.notify_one();
    for (const Entry& e : dropped) FreeBits(e.bits, e.bytes);
  }

  size_t HeldBytes() {
    std::lock_guard<std::mutex> lock(mu_);
    return held_;
  }

 private:
  struct Entry {
    uint8_t* bits;
    size_t bytes;
    std::chrono::steady_clock::time_point freedAt;
  };

  // Sleeps until the oldest buffer has been idle for kIdle, or without a limit while the pool is
  // empty. Every wake-up looks at the list afresh, so an early or spurious one does no harm.
  void Reap() {
    std::unique_lock<std::mutex> lock(mu_);
    for (;;) {
      if (free_.empty()) {
        wake_.wait(lock);
        continue;
      }
      const auto due = free_.front().freedAt + kIdle;
      if (std::chrono::steady_clock::now() < due) {
        wake_.wait_until(lock, due);
        continue;
      }
      std::vector<Entry> stale;
      const auto now = std::chrono::steady_clock::now();
      // Entries are appended with their time taken under the lock, so the list stays in order of
      // age and the first one still young ends the search.
      while (!free_.empty() && now - free_.front().freedAt >= kIdle) {
        held_ -= free_.front().bytes;
        stale.push_back(free_.front());
        free_.erase(free_.begin());
      }
      lock.unlock();
      for (const Entry& e : stale) FreeBits(e.bits, e.bytes);
      lock.lock();
    }
  }

  std::mutex mu_;
  std::condition_variable wake_;
  std::vector<Entry> free_;  // oldest first
  size_t held_ = 0;
  bool reaper_ = false;
};

}  // namespace

size_t PooledPixelBytes() {
  return BufferPool::Instance().HeldBytes();
}

std::shared_ptr<Pixmap> Pixmap::Create(int width, int height, bool bottomUp) {
  return Make(width, height, bottomUp, true, false);
}

std::shared_ptr<Pixmap> Pixmap::CreateSparse(int width, int height) {
  auto p = Make(width, height, false, true, false);
  // A mapping of its own is zero and absent until written; a huge page would make 2 MB of it at
  // the first write.
  if (p && p->byteSize() >= kOwnMappingBytes) madvise(p->bits_, p->byteSize(), MADV_NOHUGEPAGE);
  return p;
}

std::shared_ptr<Pixmap> Pixmap::CreateUncleared(int width, int height, bool bottomUp) {
  return Make(width, height, bottomUp, false, false);
}

std::shared_ptr<Pixmap> Pixmap::CreatePooled(int width, int height, bool bottomUp, bool clear) {
  return Make(width, height, bottomUp, clear, true);
}

std::shared_ptr<Pixmap> Pixmap::Make(int width, int height, bool bottomUp, bool clear, bool pooled) {
  // The product is taken in 64 bits: 65536x65536 would overflow an int and could slip past the
  // limit.
  if (width <= 0 || height <= 0 || static_cast<int64_t>(width) * height > kMaxPixels) return nullptr;
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
  if (stride <= 0) return nullptr;
  auto p = std::make_shared<Pixmap>(PrivateTag());
  p->width_ = width;
  p->height_ = height;
  p->stride_ = stride;
  p->bottomUp_ = bottomUp;
  p->pooled_ = pooled;
  p->bits_ = pooled ? BufferPool::Instance().Take(p->byteSize()) : nullptr;
  // Clears only a recycled buffer, which holds old pixels. Done before the fallback below, since
  // AllocateBits clears fresh memory itself.
  if (p->bits_ && clear) memset(p->bits_, 0, p->byteSize());
  if (!p->bits_) p->bits_ = AllocateBits(p->byteSize(), clear);
  if (!p->bits_) {
    Diagnose("no memory for a %dx%d picture", width, height);
    return nullptr;
  }
  // Set only once there is a buffer. If the surface then fails, returning null runs the
  // destructor, which gives the buffer back.
  p->ownsBits_ = true;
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
  // Rows must hold the width and keep Cairo's 4-byte alignment: for 10 pixels a stride of 40 or 44
  // passes, 36 or 42 does not.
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
  // The surface points into the pixel memory, so it goes first. Lent memory is let go later still,
  // when owner_ is destroyed after this body.
  if (surface_) cairo_surface_destroy(surface_);
  if (!ownsBits_) return;
  if (pooled_)
    BufferPool::Instance().Give(bits_, byteSize());
  else
    FreeBits(bits_, byteSize());
}

uint32_t* Pixmap::Row(int y) {
  // In a bottom-up pixmap of 10 rows, row 0 lies at memory row 9. No range check is made on y.
  const int memoryRow = bottomUp_ ? height_ - 1 - y : y;
  return reinterpret_cast<uint32_t*>(bits_ + static_cast<size_t>(stride_) * memoryRow);
}

const uint32_t* Pixmap::Row(int y) const {
  return const_cast<Pixmap*>(this)->Row(y);
}

void Pixmap::GiveBackZeroPages() {
  if (!ownsBits_ || pooled_ || byteSize() < kOwnMappingBytes) return;
  Flush();
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  // Only whole pages can be given back. With 4096-byte pages, a 250x300 picture of 300000 bytes
  // has 73 of them, and its last 992 bytes are left alone.
  const size_t whole = byteSize() / page * page;  // the mapping starts on a page
  auto zeros = [&](size_t at) {
    const auto* words = reinterpret_cast<const uint64_t*>(bits_ + at);
    for (size_t i = 0; i < page / 8; ++i)
      if (words[i] != 0) return false;
    return true;
  };
  size_t run = 0;  // bytes of zero pages before `at`
  // Runs one step past the last page, so that a run of zeros reaching the end is released too.
  // Neighbouring pages go in one madvise call.
  for (size_t at = 0; at <= whole; at += page) {
    if (at < whole && zeros(at)) {
      run += page;
      continue;
    }
    if (run > 0) madvise(bits_ + at - run, run, MADV_DONTNEED);
    run = 0;
  }
}

// The caller destroys the returned surface. It does not keep the pixels alive, so the pixmap must
// outlive it.
cairo_surface_t* Pixmap::CreateOpaqueView() const {
  uint8_t* top = reinterpret_cast<uint8_t*>(const_cast<uint32_t*>(Row(0)));
  return cairo_image_surface_create_for_data(top, CAIRO_FORMAT_RGB24, width_, height_,
                                             bottomUp_ ? -stride_ : stride_);
}

std::shared_ptr<Pixmap> Pixmap::Clone() const {
  auto copy = Create(width_, height_, bottomUp_);
  if (!copy) return nullptr;
  Flush();
  // The copy has the same orientation, so equal strides mean the same layout and one memcpy will
  // do.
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
  // The surface already starts at the top row, so a bottom-up pixmap needs no flipping here.
  cairo_status_t status = cairo_surface_write_to_png(pixmap.surface(), nativePath.c_str());
  if (status != CAIRO_STATUS_SUCCESS) {
    Diagnose("cannot write %s: %s", nativePath.c_str(), cairo_status_to_string(status));
    return false;
  }
  return true;
}

}  // namespace platform::gfx
