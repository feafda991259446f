// The receive ring driven through its public interface by random operations (reserve and copy,
// pop, take all into a batch and read the batch, clear, resize) and checked after each against a
// plain double-ended queue: the same records, in the same order, byte for byte. Each record's bytes
// are its own, so a record written over another shows.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "orvanta/Net/FrameAllocator.h"
#include "orvanta/Net/StreamQueue.h"
#include "orvanta/Net/tests/net_test_peer.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  fprintf(stderr, "stream queue: %s\n", what);
  abort();
}

std::string Record(uint32_t serial, uint32_t len) {
  std::string bytes(len, '\0');
  for (uint32_t i = 0; i < len; ++i) bytes[i] = static_cast<char>((serial * 131u + i) ^ (i >> 8));
  return bytes;
}

void Check(bool ok, const char* what) {
  if (!ok) Fail(what);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (FrameAllocator::init(), true);
  (void)ready;
  FuzzedDataProvider in(data, size);
  CSafeStreamQueue queue;
  CStreamQueue batch(nullptr);
  std::deque<std::string> queued, taken;
  uint32_t serial = 0;
  while (in.remaining_bytes() > 0) {
    switch (in.ConsumeIntegralInRange<int>(0, 7)) {
      case 0:
      case 1: {  // reserve, then copy the record in
        const uint32_t len = in.ConsumeBool() ? in.ConsumeIntegralInRange<uint32_t>(0, 64)
                                              : in.ConsumeIntegralInRange<uint32_t>(0, 70000);
        const std::string bytes = Record(++serial, len);
        if (uint8_t* p = queue.Alloc(len)) {
          if (len) memcpy(p, bytes.data(), len);
          queued.push_back(bytes);
        }
        break;
      }
      case 2: {  // the locked push
        const std::string bytes = Record(++serial, in.ConsumeIntegralInRange<uint32_t>(0, 300));
        if (queue.Push(bytes.data(), static_cast<uint32_t>(bytes.size()))) queued.push_back(bytes);
        break;
      }
      case 3: {  // pop one
        FrameVector v;
        const bool got = CNetTestPeer::PopInto(queue, v);
        Check(got == !queued.empty(), "pop disagrees about emptiness");
        if (got) {
          Check(v.Size() == queued.front().size() &&
                    (v.Size() == 0 || memcmp(v.Data(), queued.front().data(), v.Size()) == 0),
                "popped record differs");
          queued.pop_front();
        }
        break;
      }
      case 4:  // take everything into the batch, which must hold none
        if (taken.empty()) {
          Check(queue.TakeAll(batch) == !queued.empty(), "take-all disagrees about emptiness");
          taken.swap(queued);
          queued.clear();
        }
        break;
      case 5: {  // read the batch in place
        CStreamQueue::Record r;
        const bool got = batch.Pop(r) == 0;
        Check(got == !taken.empty(), "batch pop disagrees about emptiness");
        if (got) {
          Check(r.dwLen == taken.front().size() &&
                    (r.dwLen == 0 || memcmp(r.pData, taken.front().data(), r.dwLen) == 0),
                "batch record differs");
          taken.pop_front();
        }
        break;
      }
      case 6:
        queue.Clear();
        queued.clear();
        break;
      default: {  // move the records into a buffer of a chosen size
        uint64_t total = 0;
        for (const auto& r : queued) total += r.size();
        const uint32_t to = in.ConsumeIntegralInRange<uint32_t>(0, 200000);
        const bool moved = queue.Resize(to);
        if (moved) Check(total <= to, "resized below what it holds");
        break;
      }
    }
    Check(queue.Count() == queued.size() && queue.Empty() == queued.empty(), "queue count differs");
    Check(batch.Count() == taken.size() && batch.Empty() == taken.empty(), "batch count differs");
  }
  return 0;
}
