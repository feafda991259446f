// First-in first-out queues of byte records in one ring buffer, and the locked variant that carries
// received payloads from the receive thread to the UI thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>

class FrameVector;

class CStreamQueue {
 public:
  struct Record {
    uint8_t* pData = nullptr;
    uint32_t dwLen = 0;
    uint32_t dwSerial = 0;  // the connection that received it (0: none)
  };

  static constexpr uint32_t kDefaultCapacity = 0x200000;
  static constexpr uint32_t kSmallCapacity = 8192;
  // What one record costs besides its bytes, counted against a limit.
  static constexpr uint32_t kRecordCost = sizeof(Record);

  // With a buffer of 2 MiB.
  CStreamQueue();
  // Without a buffer (Init gives it one).
  explicit CStreamQueue(std::nullptr_t);
  virtual ~CStreamQueue() = default;
  CStreamQueue(const CStreamQueue&) = delete;
  CStreamQueue& operator=(const CStreamQueue&) = delete;

  // For an empty queue: a fresh 8 KiB buffer.
  void Init();
  // Reserves `len` bytes for a new record at the end, of the connection `serial`; where to copy
  // them, or null when the buffer cannot grow (past the limit, when one is set).
  uint8_t* Alloc(uint32_t len, uint32_t serial = 0);
  // The most bytes the queue may hold; 0 (the default) sets no limit. Under a limit every record
  // counts its own size besides its bytes, so records without bytes are bounded too. An empty
  // queue's larger buffer is made smaller at once.
  void SetLimit(uint32_t bytes);
  uint32_t GetLimit() const { return m_dwLimit; }
  // 0 with the oldest record removed, 1 when the queue is empty.
  int Pop(Record& out);
  // Moves every queued record into a new buffer of `size` bytes; false (queue unchanged) when the
  // records do not fit in it or it cannot be allocated.
  bool Resize(uint32_t size);
  // Moves every record and the buffer they lie in to `to` (which holds none), keeping `to`'s
  // buffer, if it has one, for the records to come.
  void HandOver(CStreamQueue& to);
  // Frees the buffer of an empty queue whose buffer grew past its grow step; the next Alloc or
  // HandOver makes one of the usual size.
  void ShrinkIfGrown();

  bool Empty() const { return m_records.empty(); }
  // The oldest record, or null.
  const Record* Front() const { return m_records.empty() ? nullptr : &m_records.front(); }
  size_t Count() const { return m_records.size(); }
  uint32_t GetCapacity() const { return m_dwCapacity; }
  uint32_t GetReadOffset() const { return m_dwRead; }
  uint32_t GetWriteOffset() const { return m_dwWrite; }
  const uint8_t* GetBuffer() const { return m_pBuffer.get(); }

 protected:
  void DropAll();
  const std::deque<Record>& Records() const { return m_records; }

 private:
  struct FreeDeleter {
    void operator()(uint8_t* p) const { std::free(p); }
  };
  using Buffer = std::unique_ptr<uint8_t, FreeDeleter>;
  static Buffer Allocate(uint32_t size, const char* where);
  // Where a record of `len` bytes goes, or -1 when there is no room for it.
  int64_t PlaceFor(uint32_t len) const;
  uint32_t OffsetOf(const Record& r) const { return static_cast<uint32_t>(r.pData - m_pBuffer.get()); }

  // Bytes lie in [read, write) until the writer wraps; then in [read, end of the old lap) and
  // [0, write), and m_nBeforeWrap counts the records still queued in the old lap. Keeping that
  // count rather than comparing offsets tells a full ring (write == read) from an empty one,
  // zero-length records included.
  Buffer m_pBuffer;
  uint32_t m_dwRead = 0;
  uint32_t m_dwWrite = 0;
  uint32_t m_dwCapacity = 0;
  uint32_t m_dwGrowStep = 0;
  uint32_t m_dwLimit = 0;
  size_t m_nBeforeWrap = 0;
  uint64_t m_qwCounted = 0;  // the bytes and kRecordCost of every queued record
  std::deque<Record> m_records;
};

// A CStreamQueue whose every operation holds one lock, for one writer and one reader thread.
class CSafeStreamQueue : public CStreamQueue {
 public:
  CSafeStreamQueue() = default;
  ~CSafeStreamQueue() override { Clear(); }

  // Reserves and copies one record of the connection `serial` under the lock; false when it could
  // not be queued.
  bool Push(const void* data, uint32_t len, uint32_t serial = 0);
  // Drops every record.
  void Clear();
  bool HasRecords();
  struct Fill {
    size_t records = 0;
    uint64_t bytes = 0;
    uint32_t capacity = 0;
  };
  Fill GetFill();
  // Moves every queued record into `batch` (holding none) under one lock, so that they can be read
  // in place while the writer goes on; false when nothing was queued.
  bool TakeAll(CStreamQueue& batch);
  // Wakes a writer waiting for room and makes it give up, until ResumeWaiting; called by the side
  // that stops the writer's thread, before it waits for that thread.
  void StopWaiting();
  void ResumeWaiting();

  // Holds the lock while the records of one received chunk are queued.
  class Writer {
   public:
    explicit Writer(CSafeStreamQueue& queue) : m_queue(queue), m_guard(queue.m_lock) {}
    // Reserves and copies one record; false when it could not be queued.
    bool Push(const void* data, uint32_t len, uint32_t serial = 0) {
      return m_queue.PushLocked(data, len, serial);
    }
    // Whether the queue holds records, so that a refused record may fit once they are taken.
    bool HasRecords() const { return !m_queue.Empty(); }
    // Lets go of the lock until the reader takes records or StopWaiting is called; false when
    // the wait was stopped.
    bool WaitForRoom();

   private:
    CSafeStreamQueue& m_queue;
    std::unique_lock<std::mutex> m_guard;
  };

 private:
  friend class CNetTestPeer;

  // Pops the oldest record into `out` (passed empty) so that it holds exactly the record; false
  // when the queue is empty. A record of length 0 leaves `out` without storage.
  bool PopInto(FrameVector& out);
  bool PushLocked(const void* data, uint32_t len, uint32_t serial);

  std::mutex m_lock;
  std::condition_variable m_room;  // records were taken, or waiting was stopped
  uint64_t m_nTakes = 0;           // how often records were taken
  bool m_bStopWaiting = false;
};
