/*
 * Provides Win32 global memory blocks and an IStream that reads and writes such a block. Two
 * process-wide tables own everything: one maps handles to blocks, the other keeps streams alive
 * until their reference count drops to zero. A stream stores only its block's handle and looks it
 * up again on every read, write and seek, so once the block is freed these calls return an error.
 * Each table has its own mutex, which guards the table itself and not the contents of a block.
 */
#include "platform/gfx/global_memory.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/win/window.h"

namespace {

// Every block and stream lives in this table; handles are looked up, never trusted.
class GlobalTable {
 public:
  static GlobalTable& Instance() {
    static GlobalTable table;
    return table;
  }

  struct Block {
    std::vector<uint8_t> bytes;
    int locks = 0;
    bool fixed = false;  // its memory is its handle, so it never moves
  };

  HGLOBAL Alloc(UINT flags, size_t n) {
    auto block = std::make_unique<Block>();
    block->fixed = !(flags & GMEM_MOVEABLE);
    try {
      // Zeroed either way. Reserving one byte gives even an empty fixed block an address.
      block->bytes.reserve(std::max<size_t>(n, 1));
      // The reserve above already provided the room, so this fills in zeros without moving the
      // memory.
      block->bytes.resize(n);
    } catch (const std::bad_alloc&) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    std::lock_guard<std::mutex> lock(mu);
    // A fixed block's handle is its memory; a movable one gets its own address as handle.
    HGLOBAL handle = block->fixed ? block->bytes.data() : static_cast<HGLOBAL>(block.get());
    // Moving the unique_ptr leaves the Block and its bytes where they are, so the handle taken
    // from their address stays right.
    blocks.emplace(handle, std::move(block));
    return handle;
  }

  // The mutex covers only the lookup. The returned pointer is good until the handle is freed, so
  // callers must not keep it beyond that.
  Block* Find(HGLOBAL handle) {
    std::lock_guard<std::mutex> lock(mu);
    auto it = blocks.find(handle);
    return it == blocks.end() ? nullptr : it->second.get();
  }

  bool Free(HGLOBAL handle) {
    std::lock_guard<std::mutex> lock(mu);
    return blocks.erase(handle) > 0;
  }

  std::mutex mu;
  std::unordered_map<HGLOBAL, std::unique_ptr<Block>> blocks;
};

class HGlobalStream;

// Streams are freed by their last Release; the table owns them until then.
class StreamTable {
 public:
  static StreamTable& Instance() {
    static StreamTable table;
    return table;
  }
  IStream* Add(std::unique_ptr<HGlobalStream> s);
  void Remove(HGlobalStream* s);

 private:
  std::mutex mu_;
  std::unordered_map<HGlobalStream*, std::unique_ptr<HGlobalStream>> streams_;
};

class HGlobalStream final : public IStream {
 public:
  HGlobalStream(HGLOBAL block, bool owns) : block_(block), owns_(owns) {}
  ~HGlobalStream() {
    if (owns_) GlobalFree(block_);
  }

  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    // The count starts at 1 for the creator. Remove destroys this object, so the result is kept in
    // a local and no member is touched afterwards.
    const ULONG left = --refs_;
    if (left == 0) StreamTable::Instance().Remove(this);
    return left;
  }

  HRESULT Read(void* buffer, ULONG bytes, ULONG* read) override {
    auto* b = GlobalTable::Instance().Find(block_);
    if (!b || !buffer) return E_INVALIDARG;
    // The position may lie past the end after a Seek, and the comparison keeps the subtraction
    // from wrapping. At position 8 of a 10-byte block, a read of 4 delivers 2 bytes and S_FALSE.
    const size_t n = position_ < b->bytes.size() ? std::min<size_t>(bytes, b->bytes.size() - position_) : 0;
    if (n) memcpy(buffer, b->bytes.data() + position_, n);
    position_ += n;
    if (read) *read = static_cast<ULONG>(n);
    return n == bytes ? S_OK : S_FALSE;
  }

  HRESULT Write(const void* buffer, ULONG bytes, ULONG* written) override {
    auto* b = GlobalTable::Instance().Find(block_);
    if (!b || (!buffer && bytes)) return E_INVALIDARG;
    if (written) *written = 0;
    if (position_ + bytes > b->bytes.size()) {
      if (b->fixed) return E_OUTOFMEMORY;  // growing would move the memory its handle names
      // A movable block's handle is the address of its Block, so it survives the bytes being
      // reallocated. If a Seek went past the end, the gap is filled with zeros.
      b->bytes.resize(position_ + bytes);
    }
    if (bytes) memcpy(b->bytes.data() + position_, buffer, bytes);
    position_ += bytes;
    if (written) *written = bytes;
    return S_OK;
  }

  HRESULT Seek(LONGLONG move, DWORD origin, ULONGLONG* newPosition) override {
    auto* b = GlobalTable::Instance().Find(block_);
    if (!b) return E_INVALIDARG;
    // An unknown origin yields -1 and is refused below. A target before the start is refused too,
    // with the position unchanged, while one past the end is accepted.
    LONGLONG base = origin == STREAM_SEEK_SET   ? 0
                    : origin == STREAM_SEEK_CUR ? static_cast<LONGLONG>(position_)
                    : origin == STREAM_SEEK_END ? static_cast<LONGLONG>(b->bytes.size())
                                                : -1;
    if (base < 0 || base + move < 0) return E_INVALIDARG;
    position_ = static_cast<size_t>(base + move);
    if (newPosition) *newPosition = position_;
    return S_OK;
  }

 private:
  HGLOBAL block_;
  bool owns_;
  ULONG refs_ = 1;
  size_t position_ = 0;
};

IStream* StreamTable::Add(std::unique_ptr<HGlobalStream> s) {
  HGlobalStream* raw = s.get();
  std::lock_guard<std::mutex> lock(mu_);
  streams_.emplace(raw, std::move(s));
  return raw;
}

void StreamTable::Remove(HGlobalStream* s) {
  // Declared outside the inner scope so that the stream is destroyed after the mutex is released.
  // Its destructor may call GlobalFree, which takes the block table's lock.
  std::unique_ptr<HGlobalStream> gone;
  {
    std::lock_guard<std::mutex> lock(mu_);
    auto it = streams_.find(s);
    if (it == streams_.end()) return;
    gone = std::move(it->second);
    streams_.erase(it);
  }
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, size_t bytes) {
  return GlobalTable::Instance().Alloc(flags, bytes);
}

LPVOID GlobalLock(HGLOBAL block) {
  auto* b = GlobalTable::Instance().Find(block);
  if (!b) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  ++b->locks;
  return b->bytes.empty() ? nullptr : b->bytes.data();
}

BOOL GlobalUnlock(HGLOBAL block) {
  auto* b = GlobalTable::Instance().Find(block);
  if (!b || b->locks == 0) return FALSE;
  // TRUE means the block is still locked: going from 2 locks to 1 returns TRUE, from 1 to 0 FALSE.
  return --b->locks > 0 ? TRUE : FALSE;
}

HGLOBAL GlobalFree(HGLOBAL block) {
  // Null signals success, and an unknown handle is returned to the caller. Freeing null counts as
  // success.
  return !block || GlobalTable::Instance().Free(block) ? nullptr : block;
}

size_t GlobalSize(HGLOBAL block) {
  auto* b = GlobalTable::Instance().Find(block);
  return b ? b->bytes.size() : 0;
}

HRESULT CreateStreamOnHGlobal(HGLOBAL block, BOOL deleteOnRelease, IStream** stream) {
  if (!stream) return E_INVALIDARG;
  *stream = nullptr;
  if (!block) {
    // The block starts empty and must be movable, because Write can't grow a fixed one.
    block = GlobalAlloc(GMEM_MOVEABLE, 0);
    if (!block) return E_OUTOFMEMORY;
  } else if (!GlobalTable::Instance().Find(block)) {
    return E_INVALIDARG;
  }
  *stream = StreamTable::Instance().Add(std::make_unique<HGlobalStream>(block, deleteOnRelease != 0));
  return S_OK;
}
