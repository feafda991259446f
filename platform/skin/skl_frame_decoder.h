// Decodes pictures kept encoded (an animation's frames) on a thread of its own, oldest request
// first, so the frame about to be drawn is ready when it is asked for and the UI thread does not
// decode it.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/skin/skl_image.h"

namespace skl {

// A picture's bytes; `keep` holds the memory they lie in. Without `data`, `read` fetches the bytes
// when the picture is decoded, on the decoder's thread (false when they cannot be had), so a
// picture of a database costs neither its read on the UI thread nor memory while it waits.
// `mapped`: the bytes lie in a resource pack's mapping, whose pages are given back once read (read
// again from the file if the picture is decoded again).
struct EncodedPicture {
  const uint8_t* data = nullptr;
  size_t size = 0;
  std::shared_ptr<const void> keep;
  std::function<bool(std::vector<uint8_t>*)> read;
  bool mapped = false;
};

class FrameDecoder {
 public:
  struct Job;
  using JobPtr = std::shared_ptr<Job>;

  FrameDecoder() = default;
  // Waits for the picture in hand, drops the others.
  ~FrameDecoder();
  FrameDecoder(const FrameDecoder&) = delete;
  FrameDecoder& operator=(const FrameDecoder&) = delete;

  // Queues the picture; its thread starts with the first request.
  JobPtr Queue(EncodedPicture picture);
  // The job's pixels: decoded here if the thread has not begun it, else waited for. Null when the
  // bytes do not decode.
  PixmapPtr Take(const JobPtr& job);
  // A job not begun is dropped; one in hand finishes and its pixels go with it.
  void Cancel(const JobPtr& job);

  // The first picture of the bytes, decoded on the calling thread; null when they do not decode.
  // Its transparent margins keep no memory while it waits to be drawn (an animation's frames are
  // mostly margins).
  static PixmapPtr Decode(const EncodedPicture& picture);

 private:
  void Run();

  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<JobPtr> queue_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace skl
