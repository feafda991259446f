// The stream player: asks the web service for the performer's stream address and plays it with
// FFmpeg on a thread of its own. The thread touches no window: decoded pictures (BGR, rows
// top-down) and sound (interleaved S16) leave through the video and PCM callbacks into the rings,
// and its end through the exit callback, which posts to the room window.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "orvanta/app/web/HttpObserver.h"
#include "platform/win/types.h"

struct AVFormatContext;

// Exit codes of the play loop.
enum PlayerExitCode : int {
  kPlayerStopped = 0,     // the stop flag
  kPlayerOpenFailed = 1,  // open, probe, no streams, decoder or resampler
  kPlayerNoStream = 2,    // no video or no audio stream
  kPlayerReadFailed = 4,  // a read failed or timed out, or the stream ended
};

class Cffplay {
 public:
  using VideoCallback = std::function<void(const uint8_t* bgr, int bytes, int width, int height)>;
  using PcmCallback = std::function<void(const uint8_t* pcm, int bytes, int rate, int channels, int samples)>;
  using ExitCallback = std::function<void(int code)>;

  // An open or a single read may block this long before it is cut off.
  static constexpr uint32_t kBlockLimitMs = 5000;
  // A new thread starts at most this often, and the retry waits this long.
  static constexpr uint32_t kRetryMs = 3000;

  Cffplay();
  ~Cffplay();
  Cffplay(const Cffplay&) = delete;
  Cffplay& operator=(const Cffplay&) = delete;

  void SetCallbacks(VideoCallback video, PcmCallback pcm, ExitCallback exit);
  // The size the pictures are shown at: the conversion scales to it, so the pictures handed over
  // are no bigger than the view needs (0 x 0: the stream's own size). Any thread.
  void SetPictureSize(int width, int height) {
    m_pictureSize.store(width > 0 && height > 0 && width < 65536 && height < 65536
                            ? static_cast<uint32_t>(width) << 16 | static_cast<uint32_t>(height)
                            : 0u);
  }

  // Asks for the stream address of the room (the performer's user id) and plays it; 0. Room 0 only
  // tells a running thread to stop.
  int StartPlay(int roomId);
  // The reply of the address request (UI thread).
  void OnStreamUrlReply(bool ok, const std::string& text, int roomId);
  // Starts the play thread for the stored address; while the last one runs, or one started less
  // than kRetryMs ago, retries on a kRetryMs timer.
  void StartPlayThread();

  // Tells the thread to stop; it ends at its next packet or blocked call.
  void Stop() { m_stop.store(true, std::memory_order_release); }
  // Stops and joins the thread; false when it has not ended within `ms` (it will, having been told).
  bool StopAndWait(uint32_t ms);
  // Ends playing for good: the pending address request and a waiting retry are dropped, so nothing
  // starts the thread again, then StopAndWait.
  bool Halt(uint32_t ms);
  bool IsRunning() const { return m_running.load(std::memory_order_acquire); }
  // Non-null while a play thread runs.
  HANDLE GetThreadHandle() const { return IsRunning() ? const_cast<Cffplay*>(this) : nullptr; }

  const std::string& GetStreamUrl() const { return m_url; }
  void SetStreamUrl(const std::string& url) { m_url = url; }
  // Tests play local files; the web service's addresses never name one.
  void AllowFileInput(bool allow) { m_allowFile = allow; }
  bool IsRetryArmed() const { return m_retryArmed; }

  // The address a reply names when it is usable and its scheme is one we play, else the fallback
  // "rtmp://<fallbackHost>/mobile/<roomId>".
  static std::string StreamUrlFromReply(bool ok, const std::string& text, const std::string& fallbackHost,
                                        int roomId);
  static bool IsPlayableUrl(const std::string& url, bool allowFile);

 private:
  class Session;
  static int InterruptCallback(void* opaque);
  void ThreadMain(std::string url);
  void ArmRetry();

  CHttpObserver m_http;
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_running{false};
  std::thread m_thread;
  std::string m_url;
  bool m_allowFile = false;
  VideoCallback m_video;
  PcmCallback m_pcm;
  ExitCallback m_exit;
  std::atomic<uint64_t> m_readStartMs{0};
  std::atomic<uint32_t> m_pictureSize{0};  // width << 16 | height; 0: the stream's size
  uint64_t m_lastStartMs = 0;
  bool m_paceStarts = false;  // a start after an address reply is immediate
  bool m_retryArmed = false;
  uint32_t m_retryGeneration = 0;  // a retry armed before the last halt or new start does nothing
  CTimerObserver m_retry;
};
