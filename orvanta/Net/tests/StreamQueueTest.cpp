#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <random>
#include <thread>
#include <vector>

#include "orvanta/Net/FrameAllocator.h"
#include "orvanta/Net/StreamQueue.h"
#include "orvanta/Net/tests/net_test_peer.h"

namespace {

class FrameArena : public ::testing::Test {
 protected:
  void SetUp() override { FrameAllocator::init(); }
};

TEST_F(FrameArena, RoundsEveryRequestUpToSixteenBytes) {
  const uint32_t start = FrameAllocator::GetTop();
  for (auto [size, step] : {std::pair{1u, 16u}, {16u, 16u}, {17u, 32u}}) {
    const uint32_t before = FrameAllocator::GetTop();
    void* p = FrameAllocator::alloc(size);
    EXPECT_TRUE(FrameAllocator::Owns(p));
    EXPECT_EQ(FrameAllocator::GetTop() - before, step) << "size " << size;
  }
  FrameAllocator::Rewind(start);
  EXPECT_EQ(FrameAllocator::GetTop(), start);
}

TEST_F(FrameArena, OverflowFallsBackToTheHeapWithoutTouchingTheArena) {
  void* big = FrameAllocator::alloc(FrameAllocator::kCapacity - 64);
  ASSERT_TRUE(FrameAllocator::Owns(big));
  const uint32_t top = FrameAllocator::GetTop();
  void* heap1 = FrameAllocator::alloc(100);
  void* heap2 = FrameAllocator::alloc(100);
  EXPECT_FALSE(FrameAllocator::Owns(heap1));
  EXPECT_FALSE(FrameAllocator::Owns(heap2));
  EXPECT_EQ(FrameAllocator::GetTop(), top);
  std::memset(heap1, 0xAB, 100);  // usable memory
  FrameAllocator::_free(heap1);
  FrameAllocator::_free(heap2);
  FrameAllocator::_free(big);  // an arena block: left for the rewind
  FrameAllocator::Rewind(0);
}

TEST_F(FrameArena, NestedMarksKeepTheOuterBlock) {
  const uint32_t outer = FrameAllocator::GetTop();
  auto* a = static_cast<uint8_t*>(FrameAllocator::alloc(40));
  std::memset(a, 0x5A, 40);
  const uint32_t inner = FrameAllocator::GetTop();
  auto* b = static_cast<uint8_t*>(FrameAllocator::alloc(40));
  FrameAllocator::alloc(1000);
  std::memset(b, 0, 40);
  FrameAllocator::Rewind(inner);
  EXPECT_EQ(FrameAllocator::alloc(40), b);  // the inner blocks are reusable at once
  for (int i = 0; i < 40; ++i) ASSERT_EQ(a[i], 0x5A);
  FrameAllocator::Rewind(outer);
  EXPECT_EQ(FrameAllocator::alloc(8), a);
}

TEST_F(FrameArena, VectorGrowsKeepingItsBytes) {
  const uint32_t mark = FrameAllocator::GetTop();
  FrameVector v;
  ASSERT_TRUE(v.Grow(3));
  std::memcpy(v.Data(), "abc", 3);
  v.SetSize(3);
  ASSERT_TRUE(v.Grow(2 * FrameAllocator::kCapacity));  // too big for the arena: heap
  EXPECT_FALSE(FrameAllocator::Owns(v.Data()));
  EXPECT_EQ(v.Size(), 3u);
  EXPECT_EQ(std::memcmp(v.Data(), "abc", 3), 0);
  v.Release();
  EXPECT_FALSE(v.HasStorage());
  FrameAllocator::Rewind(mark);
}

std::vector<uint8_t> Bytes(uint32_t len, uint8_t fill) {
  return std::vector<uint8_t>(len, fill);
}

void Put(CStreamQueue& q, uint32_t len, uint8_t fill) {
  uint8_t* p = q.Alloc(len);
  ASSERT_NE(p, nullptr);
  std::memset(p, fill, len);
}

void ExpectPop(CStreamQueue& q, uint32_t len, uint8_t fill) {
  CStreamQueue::Record r;
  ASSERT_EQ(q.Pop(r), 0);
  ASSERT_EQ(r.dwLen, len);
  EXPECT_EQ(std::vector<uint8_t>(r.pData, r.pData + r.dwLen), Bytes(len, fill));
}

TEST(StreamQueue, WrapsWhenTheTailIsTooShortAndKeepsFifoOrder) {
  CStreamQueue q(nullptr);
  q.Init();
  Put(q, 3000, 'A');
  Put(q, 3000, 'B');
  ExpectPop(q, 3000, 'A');
  uint8_t* c = q.Alloc(2500);  // 2,192 bytes of tail are too short: back to 0
  ASSERT_EQ(c, q.GetBuffer());
  std::memset(c, 'C', 2500);
  ExpectPop(q, 3000, 'B');
  EXPECT_EQ(q.GetReadOffset(), 0u);
  EXPECT_EQ(q.GetWriteOffset(), 2500u);
  uint8_t* d = q.Alloc(1000);
  ASSERT_EQ(d, q.GetBuffer() + 2500);
  std::memset(d, 'D', 1000);
  ExpectPop(q, 2500, 'C');
  ExpectPop(q, 1000, 'D');
  CStreamQueue::Record r;
  EXPECT_EQ(q.Pop(r), 1);
  EXPECT_EQ(q.GetCapacity(), 8192u);
}

TEST(StreamQueue, GrowsByTheRequestOrTheGrowStepAndMovesRecords) {
  CStreamQueue q;
  ASSERT_NE(q.Alloc(3000000), nullptr);
  EXPECT_EQ(q.GetCapacity(), 2097152u + 3000000u);

  CStreamQueue full;
  Put(full, 1000, 'x');
  Put(full, 2097152 - 1000, 'y');
  Put(full, 10, 'z');
  EXPECT_EQ(full.GetCapacity(), 2u * 2097152u);
  ExpectPop(full, 1000, 'x');
  ExpectPop(full, 2097152 - 1000, 'y');
  ExpectPop(full, 10, 'z');
}

TEST(StreamQueue, GrowingAWrappedQueueKeepsOrder) {
  CStreamQueue q(nullptr);
  q.Init();
  Put(q, 3000, 'A');
  Put(q, 3000, 'B');
  ExpectPop(q, 3000, 'A');
  Put(q, 2500, 'C');  // wrapped to 0
  Put(q, 4000, 'D');  // no room anywhere: the buffer grows and the records move
  EXPECT_GT(q.GetCapacity(), 8192u);
  ExpectPop(q, 3000, 'B');
  ExpectPop(q, 2500, 'C');
  ExpectPop(q, 4000, 'D');
}

TEST(StreamQueue, ALimitStopsTheGrowthAndARecordWithinItFitsOnceTheQueueIsEmpty) {
  CStreamQueue q(nullptr);
  q.Init();  // 8 KiB
  q.SetLimit(20000);
  ASSERT_NE(q.Alloc(6000), nullptr);
  ASSERT_NE(q.Alloc(6000), nullptr);  // grows to 8,192 + 8,192
  EXPECT_EQ(q.GetCapacity(), 16384u);
  ASSERT_NE(q.Alloc(5000), nullptr);
  EXPECT_EQ(q.GetCapacity(), 20000u);  // the growth stops at the limit
  EXPECT_EQ(q.Alloc(6000), nullptr);   // no room within it: the writer waits for the reader
  EXPECT_EQ(q.Count(), 3u);
  CStreamQueue::Record r;
  while (q.Pop(r) == 0) {
  }
  EXPECT_NE(q.Alloc(19000), nullptr);  // larger than the room was, within the limit
  EXPECT_EQ(q.GetCapacity(), 20000u);
  CStreamQueue empty(nullptr);
  empty.Init();
  empty.SetLimit(4096);  // an empty queue's larger buffer goes down to the limit
  EXPECT_EQ(empty.GetCapacity(), 4096u);
  EXPECT_EQ(empty.Alloc(5000), nullptr);  // can never fit
}

TEST(StreamQueue, PoppingTheLastRecordRestartsAtTheBeginning) {
  CStreamQueue q(nullptr);
  q.Init();
  Put(q, 100, 1);
  Put(q, 100, 2);
  ExpectPop(q, 100, 1);
  ExpectPop(q, 100, 2);
  EXPECT_EQ(q.GetReadOffset(), 0u);
  EXPECT_EQ(q.GetWriteOffset(), 0u);
  EXPECT_EQ(q.Alloc(10), q.GetBuffer());
}

TEST_F(FrameArena, SafeQueuePopsIntoAVectorHoldingExactlyTheRecord) {
  CSafeStreamQueue q;
  ASSERT_TRUE(q.Push("hello", 5));
  ASSERT_TRUE(q.Push("", 0));
  FrameVector v;
  ASSERT_TRUE(CNetTestPeer::PopInto(q, v));
  EXPECT_EQ(v.Size(), 5u);
  EXPECT_EQ(std::memcmp(v.Data(), "hello", 5), 0);
  v.Release();
  ASSERT_TRUE(CNetTestPeer::PopInto(q, v));
  EXPECT_FALSE(v.HasStorage());
  EXPECT_FALSE(CNetTestPeer::PopInto(q, v));
}

// The queue run side by side with a std::deque of what it should hold. Each record's bytes follow
// from its serial number, so an overwritten record or one handed out of turn shows on its pop.
class RingAgainstModel {
 public:
  explicit RingAgainstModel(CStreamQueue& q) : m_q(q) {}

  void Push(uint32_t len) {
    uint8_t* p = m_q.Alloc(len);
    ASSERT_NE(p, nullptr) << "len " << len;
    const std::vector<uint8_t> bytes = Payload(m_next, len);
    if (len) std::memcpy(p, bytes.data(), len);
    m_model.push_back({m_next++, len});
    m_queued += len;
    CheckShape();
  }

  void Pop() {
    CStreamQueue::Record r;
    if (m_model.empty()) {
      ASSERT_EQ(m_q.Pop(r), 1);
      return;
    }
    ASSERT_EQ(m_q.Pop(r), 0);
    const Entry e = m_model.front();
    m_model.pop_front();
    m_queued -= e.len;
    ASSERT_EQ(r.dwLen, e.len) << "record " << e.serial;
    ASSERT_TRUE(e.len == 0 || std::equal(r.pData, r.pData + e.len, Payload(e.serial, e.len).begin()))
        << "record " << e.serial << " of " << e.len << " bytes came out changed";
    CheckShape();
  }

  void Resize(uint32_t size) {
    EXPECT_EQ(m_q.Resize(size), size >= m_queued) << "size " << size << " queued " << m_queued;
    CheckShape();
  }

  void Drain() {
    while (!m_model.empty() && !::testing::Test::HasFatalFailure()) Pop();
    Pop();
  }

  uint64_t Queued() const { return m_queued; }
  size_t Records() const { return m_model.size(); }

 private:
  struct Entry {
    uint32_t serial;
    uint32_t len;
  };

  static std::vector<uint8_t> Payload(uint32_t serial, uint32_t len) {
    std::vector<uint8_t> v(len);
    for (uint32_t i = 0; i < len; ++i) v[i] = static_cast<uint8_t>(serial * 131 + i * 7 + (i >> 8));
    return v;
  }

  void CheckShape() {
    ASSERT_EQ(m_q.Count(), m_model.size());
    ASSERT_LE(m_q.GetWriteOffset(), m_q.GetCapacity());
    ASSERT_LE(m_q.GetReadOffset(), m_q.GetCapacity());
    ASSERT_LE(m_queued, m_q.GetCapacity());
    if (m_model.empty()) {
      ASSERT_EQ(m_q.GetReadOffset(), 0u);
      ASSERT_EQ(m_q.GetWriteOffset(), 0u);
    }
  }

  CStreamQueue& m_q;
  std::deque<Entry> m_model;
  uint32_t m_next = 0;
  uint64_t m_queued = 0;
};

TEST(StreamQueueModel, RandomPushPopAndResizeKeepEveryRecord) {
  for (uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
    SCOPED_TRACE(seed);
    std::mt19937 gen(seed);
    CStreamQueue q(nullptr);
    q.Init();
    RingAgainstModel ring(q);
    for (int step = 0; step < 20000 && !HasFatalFailure(); ++step) {
      const uint32_t pick = gen() % 100;
      if (pick < 52) {
        ring.Pop();
      } else if (pick < 65) {
        ring.Push(0);
      } else if (pick < 98) {
        ring.Push(1 + gen() % 3000);
      } else {
        // Exactly the bytes queued, too few by one, or room to spare.
        const uint64_t queued = ring.Queued();
        const uint64_t sizes[] = {queued, queued ? queued - 1 : 0, q.GetCapacity() + 8192ull};
        ring.Resize(static_cast<uint32_t>(sizes[gen() % 3]));
      }
    }
    ring.Drain();
  }
}

// Lengths aimed at the ring's edges: the tail exactly, the gap before the reader exactly, one more
// than either, and zero-length records while the ring is exactly full.
TEST(StreamQueueModel, PushesSizedToTheRingsEdgesKeepEveryRecord) {
  for (uint32_t seed : {7u, 8u, 9u}) {
    SCOPED_TRACE(seed);
    std::mt19937 gen(seed);
    CStreamQueue q(nullptr);
    q.Init();
    RingAgainstModel ring(q);
    for (int step = 0; step < 20000 && !HasFatalFailure(); ++step) {
      const uint32_t r = q.GetReadOffset(), w = q.GetWriteOffset(), c = q.GetCapacity();
      std::vector<uint32_t> edges = {0, 0, 1, c - w, c - w + 1, r, r + 1};
      if (r > w) edges.insert(edges.end(), {r - w, r - w + 1});
      if (r > 0) edges.push_back(r - 1);
      uint32_t len = edges[gen() % edges.size()];
      if (len > 4096) len = 1 + gen() % 100;  // keep the ring from growing without bound
      if (gen() % 3 == 0) {
        ring.Pop();
      } else {
        ring.Push(len);
      }
    }
    ring.Drain();
  }
}

TEST(StreamQueueModel, ZeroLengthRecordsAroundAnExactlyFullRing) {
  CStreamQueue q(nullptr);
  q.Init();
  RingAgainstModel ring(q);
  ring.Push(1000);
  ring.Push(0);
  ring.Push(8192 - 1000);  // up to the end of the buffer
  ring.Pop();
  ring.Push(1000);  // wraps into the first record's place: write == read, every byte in use
  ASSERT_EQ(q.GetWriteOffset(), q.GetReadOffset());
  ring.Pop();  // the zero-length record
  ring.Push(0);
  ring.Push(10);  // no room left: the ring grows, moving what it holds
  ring.Push(0);
  ring.Resize(static_cast<uint32_t>(ring.Queued()));
  EXPECT_EQ(q.GetCapacity(), 8202u);  // not a byte to spare
  ring.Drain();
}

TEST_F(FrameArena, AWrappedFullQueueDeliversEveryPayloadAsSent) {
  // The 2 MiB receive queue filled to its last byte after the writer wrapped, with a zero-length
  // frame at its head: popping that frame must not let the next payload overwrite queued ones.
  const uint32_t cap = CStreamQueue::kDefaultCapacity;
  CSafeStreamQueue q;
  const std::vector<uint8_t> first(60000, 'p'), sent(60000, 'a'), later(60000, 'b');
  const std::vector<uint8_t> filler(cap - 60000, 'f');
  ASSERT_TRUE(q.Push(first.data(), 60000));
  ASSERT_TRUE(q.Push(nullptr, 0));
  ASSERT_TRUE(q.Push(filler.data(), static_cast<uint32_t>(filler.size())));
  auto popBytes = [&q] {
    FrameVector v;
    EXPECT_TRUE(CNetTestPeer::PopInto(q, v));
    std::vector<uint8_t> bytes(v.Data(), v.Data() + v.Size());
    v.Release();
    FrameAllocator::Rewind(0);
    return bytes;
  };
  EXPECT_EQ(popBytes(), first);
  ASSERT_TRUE(q.Push(sent.data(), 60000));
  EXPECT_EQ(q.GetWriteOffset(), q.GetReadOffset());
  EXPECT_TRUE(popBytes().empty());
  ASSERT_TRUE(q.Push(later.data(), 60000));
  EXPECT_EQ(popBytes(), filler);
  EXPECT_EQ(popBytes(), sent);
  EXPECT_EQ(popBytes(), later);
  FrameVector none;
  EXPECT_FALSE(CNetTestPeer::PopInto(q, none));
}

}  // namespace

namespace {

// Every record read in place from a taken batch while the writer goes on filling the queue, across
// growth and wraps: each arrives whole, in order, with its own bytes.
TEST(SafeStreamQueue, BatchesTakenWhileTheWriterGoesOnHoldEveryRecordInOrder) {
  constexpr uint32_t kRecords = 20000;
  CSafeStreamQueue q;
  q.Init();  // small, so that it grows and wraps
  std::thread writer([&] {
    std::vector<uint8_t> bytes;
    for (uint32_t i = 0; i < kRecords;) {
      CSafeStreamQueue::Writer batch(q);
      for (int k = 0; k < 7 && i < kRecords; ++k, ++i) {
        bytes.assign(4 + i % 300, static_cast<uint8_t>(i));
        std::memcpy(bytes.data(), &i, 4);
        ASSERT_TRUE(batch.Push(bytes.data(), static_cast<uint32_t>(bytes.size())));
      }
    }
  });
  CStreamQueue batch(nullptr);
  uint32_t next = 0;
  bool intact = true;
  while (next < kRecords && intact) {
    if (!q.TakeAll(batch)) {
      std::this_thread::yield();
      continue;
    }
    CStreamQueue::Record r;
    while (batch.Pop(r) == 0) {
      uint32_t n = 0;
      std::memcpy(&n, r.pData, 4);
      intact = n == next && r.dwLen == 4 + n % 300 &&
               std::all_of(r.pData + 4, r.pData + r.dwLen,
                           [&](uint8_t b) { return b == static_cast<uint8_t>(n); });
      if (!intact) break;
      ++next;
    }
  }
  writer.join();
  EXPECT_TRUE(intact) << "record " << next;
  EXPECT_EQ(next, kRecords);
}

}  // namespace
