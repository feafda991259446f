// Received bytes as a hostile server could send them, cut into chunks the input chooses (and runs
// of one byte long enough to pass the limit of a frame's size), fed to the service's receive side.
// What it queues is checked against a plain reading of the whole stream: every whole frame's payload
// in order, heart-beats left out, and the connection given up exactly when a length word claims more
// than the limit, whatever the chunks.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "orvanta/Net/ClientNetService.h"
#include "orvanta/Net/FrameAllocator.h"
#include "orvanta/Net/FrameCodec.h"
#include "orvanta/Net/tests/net_test_peer.h"

namespace {

// The stream as a reader that sees all of it reads it.
struct Model {
  std::string stream;
  size_t consumed = 0;
  std::vector<std::string> payloads;  // every whole frame's, heart-beats left out
  bool refused = false;               // a length word claimed more than a frame may hold

  void Add(const std::string& bytes) {
    stream += bytes;
    while (!refused) {
      if (stream.size() - consumed < 4) break;
      const auto* p = reinterpret_cast<const uint8_t*>(stream.data() + consumed);
      const uint32_t length = (uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16);
      if (length > CFrameCodec::kMaxPayload) {
        refused = true;
        break;
      }
      if (stream.size() - consumed - 4 < length) break;
      if (!CFrameCodec::IsHeartbeat(p + 4, length)) payloads.push_back(stream.substr(consumed + 4, length));
      consumed += 4 + length;
    }
  }
  size_t Pending() const { return stream.size() - consumed; }
};

[[noreturn]] void Fail(const char* what, size_t at) {
  fprintf(stderr, "frame reassembly: %s (payload %zu)\n", what, at);
  abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (FrameAllocator::init(), true);
  (void)ready;
  FuzzedDataProvider in(data, size);
  CClientNetService service;
  Model model;
  size_t checked = 0;
  bool ended = false;
  while (in.remaining_bytes() > 0 && !ended) {
    std::string chunk;
    if (in.ConsumeIntegralInRange<int>(0, 7) == 0) {
      chunk.assign(in.ConsumeIntegralInRange<size_t>(1, 3 * CFrameCodec::kMaxPendingBytes / 2),
                   static_cast<char>(in.ConsumeIntegral<uint8_t>()));
    } else {
      chunk = in.ConsumeBytesAsString(in.ConsumeIntegralInRange<size_t>(0, 512));
    }
    model.Add(chunk);
    ended = CNetTestPeer::Feed(service, chunk.data(), static_cast<int>(chunk.size())) != 0;
    FrameVector v;
    while (CNetTestPeer::PopInto(service.GetReceiveQueue(), v)) {
      if (checked >= model.payloads.size()) Fail("a payload the stream does not hold", checked);
      const std::string got(reinterpret_cast<const char*>(v.Data()), v.Size());
      if (got != model.payloads[checked]) Fail("a payload differs from the stream's", checked);
      ++checked;
      v.Release();
    }
    // Only an empty frame at the very end of what came may wait for the next bytes.
    const size_t waiting = model.payloads.size() - checked;
    const bool emptyLast = waiting == 1 && model.payloads.back().empty() && model.Pending() == 0;
    if (waiting > 0 && !emptyLast) Fail("a whole frame was not queued", checked);
    if (ended != model.refused)
      Fail(ended ? "gave up within the limit" : "took a frame over the limit", checked);
  }
  return 0;
}
