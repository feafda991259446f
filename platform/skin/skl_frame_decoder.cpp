/*
 * Decodes pictures on one worker thread, started by the first Queue, and hands a picture's first
 * frame to the caller of Take. A job's state changes under mu_, while the decoding runs unlocked.
 * Take waits for a running job but decodes a queued one itself; Cancel gives up the result without
 * waiting.
 */
#include "platform/skin/skl_frame_decoder.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "platform/win/resources.h"

namespace skl {

struct FrameDecoder::Job {
  enum class State { kQueued, kRunning, kDone };
  EncodedPicture picture;
  State state = State::kQueued;
  bool cancelled = false;
  PixmapPtr pixels;
};

FrameDecoder::~FrameDecoder() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    stop_ = true;
    // Waiting jobs are dropped, but a decode under way is finished before the join returns.
    queue_.clear();
  }
  cv_.notify_all();
  if (thread_.joinable()) thread_.join();
}

PixmapPtr FrameDecoder::Decode(const EncodedPicture& picture) {
  std::vector<uint8_t> read;
  if (!picture.data && picture.read && (!picture.read(&read) || read.empty())) return nullptr;
  Decoded decoded =
      picture.data ? DecodePicture(picture.data, picture.size) : DecodePicture(read.data(), read.size());
  if (picture.mapped && picture.data) platform::GiveBackResourcePages(picture.data, picture.size);
  if (decoded.frames.empty()) return nullptr;
  PixmapPtr pixels = std::move(decoded.frames.front());
  pixels->GiveBackZeroPages();
  return pixels;
}

FrameDecoder::JobPtr FrameDecoder::Queue(EncodedPicture picture) {
  auto job = std::make_shared<Job>();
  job->picture = std::move(picture);
  {
    std::lock_guard<std::mutex> lock(mu_);
    queue_.push_back(job);
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  }
  cv_.notify_all();
  return job;
}

PixmapPtr FrameDecoder::Take(const JobPtr& job) {
  if (!job) return nullptr;
  std::unique_lock<std::mutex> lock(mu_);
  if (job->state == Job::State::kQueued) {
    queue_.erase(std::remove(queue_.begin(), queue_.end(), job), queue_.end());
    // Off the queue and marked under the lock, so the worker cannot decode the same job too.
    job->state = Job::State::kRunning;
    lock.unlock();
    PixmapPtr pixels = Decode(job->picture);
    lock.lock();
    job->state = Job::State::kDone;
    job->picture.keep.reset();
    return pixels;
  }
  cv_.wait(lock, [&] { return job->state == Job::State::kDone; });
  // The pixels are moved out, so a second Take of this job gets null.
  return std::move(job->pixels);
}

void FrameDecoder::Cancel(const JobPtr& job) {
  if (!job) return;
  PixmapPtr dropped;  // let go of outside the lock
  std::lock_guard<std::mutex> lock(mu_);
  if (job->state == Job::State::kQueued) {
    queue_.erase(std::remove(queue_.begin(), queue_.end(), job), queue_.end());
    job->state = Job::State::kDone;
    job->picture.keep.reset();
  }
  // A running job cannot be stopped; the worker sees this flag afterwards and keeps no pixels.
  job->cancelled = true;
  dropped = std::move(job->pixels);
}

void FrameDecoder::Run() {
  std::unique_lock<std::mutex> lock(mu_);
  for (;;) {
    cv_.wait(lock, [&] { return stop_ || !queue_.empty(); });
    if (stop_) return;
    JobPtr job = std::move(queue_.front());
    queue_.pop_front();
    job->state = Job::State::kRunning;
    // This copy has its own `keep`, so the reset under the lock below does not release the data;
    // that waits until the lock is open.
    EncodedPicture picture = job->picture;
    lock.unlock();
    PixmapPtr pixels = Decode(picture);
    lock.lock();
    job->state = Job::State::kDone;
    job->picture.keep.reset();
    if (!job->cancelled) job->pixels = std::move(pixels);
    cv_.notify_all();
    // What nobody waits for any more is let go of outside the lock.
    lock.unlock();
    pixels.reset();
    picture.keep.reset();
    job.reset();
    lock.lock();
  }
}

}  // namespace skl
