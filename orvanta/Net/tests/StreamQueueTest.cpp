#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "orvanta/Net/FrameAllocator.h"
#include "orvanta/Net/StreamQueue.h"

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
  ASSERT_TRUE(q.PopInto(v));
  EXPECT_EQ(v.Size(), 5u);
  EXPECT_EQ(std::memcmp(v.Data(), "hello", 5), 0);
  v.Release();
  ASSERT_TRUE(q.PopInto(v));
  EXPECT_FALSE(v.HasStorage());
  EXPECT_FALSE(q.PopInto(v));
}

}  // namespace
