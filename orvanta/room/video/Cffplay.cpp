/*
 * Plays a room's live stream: it asks a web service for the address, then reads, decodes and
 * converts the stream on a thread of its own. Control runs from StartPlay through OnStreamUrlReply
 * to StartPlayThread, whose thread runs one Session; packets go through Decode to the picture and
 * PCM callbacks, which are called on that thread. m_stop asks the thread to end and also cuts
 * blocked FFmpeg calls, while m_running tells that a session is still alive. A new thread starts
 * only after the old session has ended; until then a timer tries again.
 */
#include "orvanta/room/video/Cffplay.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
}

#include <json/json.h>

#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "orvanta/app/core/AppUtil.h"
#include "orvanta/app/core/LogFile.h"
#include "orvanta/app/core/MainCharacter.h"
#include "orvanta/app/core/SetupConfig.h"
#include "orvanta/room/video/PictureScaler.h"
#include "platform/win/clock.h"

namespace {

// The whitelist also binds the protocols opened underneath, so tcp and tls must be listed for rtmp
// and https to work.
constexpr char kNetProtocols[] = "rtmp,rtmps,http,https,tcp,tls";
constexpr char kAllProtocols[] = "rtmp,rtmps,http,https,tcp,tls,file";

// FFmpeg's free functions take the address of a pointer and null it; here that is the deleter's
// own parameter.
struct FormatCloser {
  void operator()(AVFormatContext* ctx) const { avformat_close_input(&ctx); }
};
struct CodecFreer {
  void operator()(AVCodecContext* ctx) const { avcodec_free_context(&ctx); }
};
struct FrameFreer {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFreer {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct SwrFreer {
  void operator()(SwrContext* ctx) const { swr_free(&ctx); }
};

using CodecPtr = std::unique_ptr<AVCodecContext, CodecFreer>;

std::string ErrorText(int rc) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {0};
  av_strerror(rc, text, sizeof text);
  return text;
}

// A decoder opened on the stream's parameters, or null.
CodecPtr OpenDecoder(const AVStream* stream) {
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  if (!codec) return nullptr;
  CodecPtr ctx(avcodec_alloc_context3(codec));
  if (!ctx || avcodec_parameters_to_context(ctx.get(), stream->codecpar) < 0) return nullptr;
  if (avcodec_open2(ctx.get(), codec, nullptr) < 0) return nullptr;
  return ctx;
}

}  // namespace

// One opened input with its decoders and converters; lives on the play thread only.
class Cffplay::Session {
 public:
  explicit Session(Cffplay& player) : m_player(player) {}

  // Returns kPlayerStopped when the stop flag ended the play, otherwise the code of the step that
  // failed. The end of the stream is a read error too, so it gives kPlayerReadFailed.
  int Run(const std::string& url, bool allowFile) {
    AVFormatContext* raw = avformat_alloc_context();
    if (!raw) return kPlayerOpenFailed;
    // The context is allocated by hand so that the interrupt callback is in place before
    // avformat_open_input, which may already block while connecting.
    raw->interrupt_callback.callback = &Cffplay::InterruptCallback;
    raw->interrupt_callback.opaque = &m_player;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", allowFile ? kAllProtocols : kNetProtocols, 0);
    // The stamp is next renewed before the first packet, so the open and the stream probe share
    // one time limit.
    m_player.m_readStartMs.store(platform::MonotonicMs(), std::memory_order_relaxed);
    const int opened = avformat_open_input(&raw, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0) return Failed(kPlayerOpenFailed);  // the context is freed by the failed open
    m_format.reset(raw);
    if (avformat_find_stream_info(raw, nullptr) < 0 || raw->nb_streams == 0) return Failed(kPlayerOpenFailed);

    // The last video and the last audio stream are played.
    for (unsigned i = 0; i < raw->nb_streams; ++i) {
      const AVMediaType type = raw->streams[i]->codecpar->codec_type;
      if (type == AVMEDIA_TYPE_VIDEO) m_videoIndex = static_cast<int>(i);
      if (type == AVMEDIA_TYPE_AUDIO) m_audioIndex = static_cast<int>(i);
    }
    // Both kinds are required: a stream with pictures but no sound ends here.
    if (m_videoIndex < 0 || m_audioIndex < 0) return Failed(kPlayerNoStream);
    m_video = OpenDecoder(raw->streams[m_videoIndex]);
    m_audio = m_video ? OpenDecoder(raw->streams[m_audioIndex]) : nullptr;
    if (!m_video || !m_audio) return Failed(kPlayerOpenFailed);
    m_frame.reset(av_frame_alloc());
    m_packet.reset(av_packet_alloc());
    if (!m_frame || !m_packet) return Failed(kPlayerOpenFailed);
    if (!MakeResampler(m_audio->sample_rate, m_audio->sample_fmt, m_audio->ch_layout)) {
      WriteLog("[Cffplay::PlayLoop] 无法创建音频重采样器\n");
      return Failed(kPlayerOpenFailed);
    }

    while (!m_player.m_stop.load(std::memory_order_acquire)) {
      // Renewed for each packet, so the limit bounds a single read and not the whole play.
      m_player.m_readStartMs.store(platform::MonotonicMs(), std::memory_order_relaxed);
      const int rc = av_read_frame(raw, m_packet.get());
      if (rc == AVERROR(EAGAIN)) continue;
      if (rc < 0) {
        // A stop makes the blocked read fail as well; without this test it would be reported as a
        // lost stream.
        if (m_player.m_stop.load(std::memory_order_acquire)) return kPlayerStopped;
        WriteLog("av_read_frame error:%d :%s\n", rc, ErrorText(rc).c_str());
        return kPlayerReadFailed;
      }
      if (m_packet->stream_index == m_videoIndex)
        Decode(m_video.get(), true);
      else if (m_packet->stream_index == m_audioIndex)
        Decode(m_audio.get(), false);
      // Also drops the packets of streams that are not played; the same packet object is filled
      // again by the next read.
      av_packet_unref(m_packet.get());
    }
    return kPlayerStopped;
  }

 private:
  // An error met because the stop flag cut a call short is a stop.
  int Failed(int code) const {
    return m_player.m_stop.load(std::memory_order_acquire) ? kPlayerStopped : code;
  }

  // One packet may give no frame or several, so frames are taken until the decoder has no more. A
  // packet the decoder refuses is dropped and the play goes on.
  void Decode(AVCodecContext* ctx, bool video) {
    if (avcodec_send_packet(ctx, m_packet.get()) < 0) return;
    while (avcodec_receive_frame(ctx, m_frame.get()) == 0) {
      if (video)
        OnVideoFrame();
      else
        OnAudioFrame();
      av_frame_unref(m_frame.get());
    }
  }

  void OnVideoFrame() {
    if (!m_player.m_video) return;
    const AVFrame* f = m_frame.get();
    if (f->width <= 0 || f->height <= 0) return;
    // Scaled to the size the view shows, never up.
    const uint32_t size = m_player.m_pictureSize.load(std::memory_order_relaxed);
    int w = f->width, h = f->height;
    // The wanted size holds the width in the high 16 bits and the height in the low ones:
    // 0x02800168 is 640 by 360. A 1280 by 720 frame is shrunk to that, but a 640 by 480 one keeps
    // its size, since both sides must be smaller. Zero leaves the frame's own size.
    if (size != 0 && static_cast<int>(size >> 16) < f->width && static_cast<int>(size & 0xFFFF) < f->height) {
      w = static_cast<int>(size >> 16);
      h = static_cast<int>(size & 0xFFFF);
    }
    // Sized from each picture: a stream may change its size while it plays.
    const size_t bytes = static_cast<size_t>(w) * 3 * static_cast<size_t>(h);
    if (m_bgr.size() != bytes) m_bgr.assign(bytes, 0);
    if (!m_scaler.Convert(f, w, h, m_bgr.data())) return;
    // The next picture overwrites this buffer, so the receiver must copy whatever it keeps after
    // the call.
    m_player.m_video(m_bgr.data(), static_cast<int>(bytes), w, h);
  }

  void OnAudioFrame() {
    if (!m_player.m_pcm) return;
    const AVFrame* f = m_frame.get();
    if (f->nb_samples <= 0 || f->ch_layout.nb_channels <= 0) return;
    // A stream may change its sound format while it plays; the converter is then rebuilt, and the
    // frame is dropped if that fails.
    if ((f->sample_rate != m_swrRate || f->format != m_swrFormat ||
         av_channel_layout_compare(&f->ch_layout, &m_swrLayout) != 0) &&
        !MakeResampler(f->sample_rate, static_cast<AVSampleFormat>(f->format), f->ch_layout))
      return;
    const int channels = m_outLayout.nb_channels;
    const int bytes = av_samples_get_buffer_size(nullptr, channels, f->nb_samples, AV_SAMPLE_FMT_S16, 1);
    if (bytes <= 0) return;
    // The buffer only grows, so it may be larger than the block; the length passed on comes from
    // the converted sample count.
    if (m_pcmBuffer.size() < static_cast<size_t>(bytes)) m_pcmBuffer.resize(static_cast<size_t>(bytes));
    uint8_t* out = m_pcmBuffer.data();
    const int samples = swr_convert(m_swr.get(), &out, f->nb_samples,
                                    const_cast<const uint8_t**>(f->extended_data), f->nb_samples);
    if (samples <= 0) return;
    // Two bytes for each 16-bit sample: 1024 samples in two channels make 4096 bytes.
    m_player.m_pcm(out, samples * channels * 2, m_swrRate, channels, samples);
  }

  // Builds a converter to interleaved 16-bit samples. Rate and channel count stay the same, so a
  // frame never gives more samples than it holds, and OnAudioFrame can size its output by the
  // input.
  bool MakeResampler(int rate, AVSampleFormat format, const AVChannelLayout& layout) {
    m_swr.reset();
    av_channel_layout_uninit(&m_swrLayout);
    av_channel_layout_uninit(&m_outLayout);
    if (rate <= 0 || layout.nb_channels <= 0) return false;
    // A stream may tell only its channel count; the usual layout for that count stands in, stereo
    // for two.
    if (layout.order == AV_CHANNEL_ORDER_UNSPEC)
      av_channel_layout_default(&m_swrLayout, layout.nb_channels);
    else if (av_channel_layout_copy(&m_swrLayout, &layout) < 0)
      return false;
    av_channel_layout_default(&m_outLayout, layout.nb_channels);
    SwrContext* swr = nullptr;
    if (swr_alloc_set_opts2(&swr, &m_outLayout, AV_SAMPLE_FMT_S16, rate, &m_swrLayout, format, rate, 0,
                            nullptr) < 0)
      return false;
    // Owned before swr_init, so the failure path frees it.
    m_swr.reset(swr);
    if (swr_init(swr) < 0) {
      m_swr.reset();
      return false;
    }
    // Compared against the frames' own layout from now on.
    av_channel_layout_uninit(&m_swrLayout);
    if (av_channel_layout_copy(&m_swrLayout, &layout) < 0) return false;
    m_swrRate = rate;
    m_swrFormat = format;
    return true;
  }

 public:
  // A layout may own an allocated channel map, which no destructor frees; the other FFmpeg objects
  // go with their smart pointers.
  ~Session() {
    av_channel_layout_uninit(&m_swrLayout);
    av_channel_layout_uninit(&m_outLayout);
  }

 private:
  Cffplay& m_player;
  std::unique_ptr<AVFormatContext, FormatCloser> m_format;
  CodecPtr m_video;
  CodecPtr m_audio;
  std::unique_ptr<AVFrame, FrameFreer> m_frame;
  std::unique_ptr<AVPacket, PacketFreer> m_packet;
  std::unique_ptr<SwrContext, SwrFreer> m_swr;
  PictureScaler m_scaler;
  AVChannelLayout m_swrLayout{};
  AVChannelLayout m_outLayout{};
  int m_swrRate = 0;
  int m_swrFormat = -1;
  int m_videoIndex = -1;
  int m_audioIndex = -1;
  std::vector<uint8_t> m_bgr;
  std::vector<uint8_t> m_pcmBuffer;
};

namespace {

// FFmpeg's own errors go to the program's log, not to the console.
void LogFfmpeg(void* avcl, int level, const char* format, va_list args) {
  // FFmpeg's levels rise as messages get less severe, so errors and graver messages pass.
  if (level > AV_LOG_ERROR) return;
  char line[512];
  int prefix = 1;
  av_log_format_line(avcl, level, format, args, line, sizeof line, &prefix);
  WriteLog("[FFmpeg] %s", line);
}

// FFmpeg is first touched when a stream starts: the program opens its libraries then, not at start-up.
void InitFfmpegOnce() {
  // The language runs a local static's initializer once, even when several threads arrive
  // together.
  static const bool once = [] {
    avformat_network_init();
    av_log_set_callback(&LogFfmpeg);
    return true;
  }();
  (void)once;
}

}  // namespace

Cffplay::Cffplay() = default;

Cffplay::~Cffplay() {
  if (!StopAndWait(kBlockLimitMs)) {
    // Told to stop, the thread's blocked call is cut at once; it still uses this object until then.
    WriteLog("[Cffplay::~Cffplay] 播放线程未在%ums内结束，继续等待\n", kBlockLimitMs);
  }
  // Still joinable only when the wait above timed out; destroying a joinable std::thread would
  // terminate the program.
  if (m_thread.joinable()) m_thread.join();
}

// The play thread reads these without a lock, so they must be set while no thread runs.
void Cffplay::SetCallbacks(VideoCallback video, PcmCallback pcm, ExitCallback exit) {
  m_video = std::move(video);
  m_pcm = std::move(pcm);
  m_exit = std::move(exit);
}

// FFmpeg polls this inside blocking calls, and a non-zero result makes the call fail. It fires on
// a stop request, or when the current step has lasted longer than kBlockLimitMs.
int Cffplay::InterruptCallback(void* opaque) {
  const auto* player = static_cast<const Cffplay*>(opaque);
  if (player->m_stop.load(std::memory_order_acquire)) return 1;
  return platform::MonotonicMs() - player->m_readStartMs.load(std::memory_order_relaxed) > kBlockLimitMs ? 1
                                                                                                         : 0;
}

// Polls m_running because a std::thread join has no time limit. On false the thread is still
// running and still has to be joined.
bool Cffplay::StopAndWait(uint32_t ms) {
  Stop();
  const uint64_t until = platform::MonotonicMs() + ms;
  while (IsRunning()) {
    if (platform::MonotonicMs() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // m_running falls before the exit callback is called, so this join waits for that callback too,
  // beyond the limit in `ms`.
  if (m_thread.joinable()) m_thread.join();
  return true;
}

// Drops the pending request and voids the waiting retry before stopping, so that neither can start
// a new thread after the stop.
bool Cffplay::Halt(uint32_t ms) {
  m_http.RemoveAllObservers();
  ++m_retryGeneration;
  m_retryArmed = false;
  return StopAndWait(ms);
}

// Returns 0 on every path; the play itself starts later, when the address arrives.
int Cffplay::StartPlay(int roomId) {
  if (IsRunning()) Stop();  // the old thread is not waited for
  // The old performer's address is not played again, by a waiting retry or otherwise.
  ++m_retryGeneration;
  m_retryArmed = false;
  m_url.clear();
  if (roomId == 0) return 0;
  const uint64_t started = platform::MonotonicMs();
  m_http.RemoveAllObservers();  // only the newest request's reply counts
  const CSetupConfig* config = GetSetupConfig();
  const CMainCharacter* me = CMainCharacter::GetInstance();
  if (!config) return 0;
  char url[1024] = {0};
  snprintf(url, sizeof url, "%s%s?uid=%d&token=%u&ispush=0&roomId=%d", config->BaseUrl, config->VideoInfoUrl,
           me ? static_cast<int>(me->m_dwUserId) : 0, me ? me->m_dwToken : 0U, roomId);
  m_http.RegGetHttpDataObserver(url, [this, roomId, started](bool ok, const uint8_t* data,
                                                             unsigned long size) {
    const std::string text = data ? std::string(reinterpret_cast<const char*>(data), size) : std::string();
    OnStreamUrlReply(ok, text, roomId);
    WriteLog("获取视频引擎的url地址所花费的时间：%d\n", static_cast<int>(platform::MonotonicMs() - started));
    return true;
  });
  return 0;
}

// Searching backwards from position 0 can match only at the very start, which makes this a prefix
// test. It is case-sensitive, and a bare path is refused even when files are allowed.
bool Cffplay::IsPlayableUrl(const std::string& url, bool allowFile) {
  static const char* const kSchemes[] = {"rtmp://", "rtmps://", "http://", "https://", "tcp://", "tls://"};
  for (const char* scheme : kSchemes)
    if (url.rfind(scheme, 0) == 0) return true;
  return allowFile && url.rfind("file:", 0) == 0;
}

// Only the first entry of the server list is considered. A failed request, a bad reply or an
// unsupported scheme leads to the fallback host, where room 42 gives a path ending in /mobile/42.
std::string Cffplay::StreamUrlFromReply(bool ok, const std::string& text, const std::string& fallbackHost,
                                        int roomId) {
  Json::Value root;
  if (ok && ParseWebReply(text, root) && WebReplySucceeded(root)) {
    const Json::Value& list = root["data"]["serverList"];
    if (list.isArray() && !list.empty() && list[0].isString()) {
      std::string url = list[0].asString();
      // Passing false keeps a reply from naming a local file, whatever m_allowFile says.
      if (IsPlayableUrl(url, false)) return url;
      WriteLog("[Cffplay::OnStreamUrlReply] 不支持的视频地址，改用默认地址\n");
    }
  }
  WriteLog("获取视频引擎的url地址出错\n");
  return "rtmp://" + fallbackHost + "/mobile/" + std::to_string(roomId);
}

void Cffplay::OnStreamUrlReply(bool ok, const std::string& text, int roomId) {
  const CSetupConfig* config = GetSetupConfig();
  m_url = StreamUrlFromReply(ok, text, config ? config->FallbackMediaHost : "", roomId);
  // A fresh address may start at once, however recent the last start was.
  m_paceStarts = false;
  StartPlayThread();
}

void Cffplay::ArmRetry() {
  if (m_retryArmed) return;
  m_retryArmed = true;
  // The timer remembers the generation it was armed in. Armed in 4 and fired after StartPlay made
  // it 5, it does nothing and leaves m_retryArmed alone, which may by then belong to a newer
  // timer.
  const uint32_t generation = m_retryGeneration;
  const int id = m_retry.AddTimer(true, [this, generation](int) {
    if (generation != m_retryGeneration) return;
    // Cleared first, because StartPlayThread may need to arm the next retry.
    m_retryArmed = false;
    StartPlayThread();
    WriteLog("[Cffplay::StartPlayThread] 定时重试开启视频\n");
  });
  if (id == 0) {
    m_retryArmed = false;
    WriteLog("[Cffplay::StartPlayThread] 无法安排重试\n");
  }
}

void Cffplay::StartPlayThread() {
  if (m_url.empty()) return;
  InitFfmpegOnce();
  const uint64_t now = platform::MonotonicMs();
  // An old thread still ending, or a stream that fails at once, is tried again later, not in a spin.
  if (IsRunning() || (m_paceStarts && now - m_lastStartMs < kRetryMs)) {
    ArmRetry();
    return;
  }
  if (m_thread.joinable()) m_thread.join();  // ended already
  WriteLog("[%s] open video thread.\n", "Cffplay::StartPlayThread");
  // Cleared only after the old thread was joined; earlier, that thread could miss its stop.
  // m_running is set before the thread exists, so a second call cannot start another one.
  m_stop.store(false, std::memory_order_release);
  m_running.store(true, std::memory_order_release);
  m_lastStartMs = now;
  m_paceStarts = true;
  try {
    // The thread gets its own copy of the address, so StartPlay may clear m_url while it runs.
    m_thread = std::thread(&Cffplay::ThreadMain, this, m_url);
  } catch (const std::system_error& e) {
    // No thread will clear the flag now; left set, it would make StopAndWait time out.
    m_running.store(false, std::memory_order_release);
    WriteLog("[Cffplay::StartPlayThread] 无法创建播放线程：%s\n", e.what());
  }
}

void Cffplay::ThreadMain(std::string url) {
  int code = kPlayerStopped;
  {
    // The inner block destroys the session, with its input and decoders, before m_running falls.
    Session session(*this);
    code = session.Run(url, m_allowFile);
  }
  // Copied while the thread still counts as running; no member is touched after the store below.
  ExitCallback exit = m_exit;
  m_running.store(false, std::memory_order_release);
  // A requested stop is not reported. The callback runs on the play thread itself, so it must not
  // call StartPlayThread or StopAndWait directly: they would join their own thread.
  if (code != kPlayerStopped && exit) exit(code);
}
