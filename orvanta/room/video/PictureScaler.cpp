/*
 * Scales decoded frames to packed BGR with swscale while timing two forms of its code against each
 * other. Convert picks a form, gets that form's context from Context, scales, and during the trial
 * adds the CPU time spent to the form's total. Once both have done kTrialPictures pictures, the
 * cheaper one goes into g_keptForm, which later calls on scalers without a fixed form read instead
 * of trying again.
 */
#include "orvanta/room/video/PictureScaler.h"

extern "C" {
#include <libavutil/cpu.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <time.h>

#include <atomic>

namespace {

constexpr int kWithoutAvx2 = 1;

// Decided once for the process: the processor does not change.
std::atomic<int> g_keptForm{-1};

int64_t ThreadNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

}  // namespace

PictureScaler::~PictureScaler() {
  for (SwsContext* context : m_contexts) sws_freeContext(context);
}

int PictureScaler::KeptForm() {
  return g_keptForm.load(std::memory_order_relaxed);
}

SwsContext* PictureScaler::Context(int form, const AVFrame* frame, int width, int height) {
  const int flags = width == frame->width ? SWS_BICUBIC : SWS_AREA;
  const auto format = static_cast<AVPixelFormat>(frame->format);
  // A reference, because sws_getCachedContext frees the old context and returns another when size,
  // format or flags change; the array must then hold the new one.
  SwsContext*& context = m_contexts[form];
  if (form != kWithoutAvx2) {
    context = sws_getCachedContext(context, frame->width, frame->height, format, width, height,
                                   AV_PIX_FMT_BGR24, flags, nullptr, nullptr, nullptr);
    return context;
  }
  // The scaler picks its code from the process's processor flags when the context is made. Only
  // the play thread uses FFmpeg, and a decoder opened meanwhile would give the same pixels.
  const int cpu = av_get_cpu_flags();
  av_force_cpu_flags(cpu & ~(AV_CPU_FLAG_AVX2 | AV_CPU_FLAG_AVX512 | AV_CPU_FLAG_AVX512ICL));
  context = sws_getCachedContext(context, frame->width, frame->height, format, width, height,
                                 AV_PIX_FMT_BGR24, flags, nullptr, nullptr, nullptr);
  av_force_cpu_flags(cpu);
  return context;
}

bool PictureScaler::Convert(const AVFrame* frame, int width, int height, uint8_t* out) {
  if (!frame || !out || width <= 0 || height <= 0) return false;
  int form = m_fixedForm >= 0 ? m_fixedForm : g_keptForm.load(std::memory_order_relaxed);
  if (form < 0 && !(av_get_cpu_flags() & AV_CPU_FLAG_AVX2)) {
    form = 0;  // nothing to choose between
    g_keptForm.store(form, std::memory_order_relaxed);
  }
  const bool trying = form < 0;
  // The form with fewer pictures goes next and a tie goes to 0, so counts run 0/0, 1/0, 1/1, 2/1
  // and the forms alternate.
  if (trying) form = m_trials[0] <= m_trials[1] ? 0 : kWithoutAvx2;
  SwsContext* context = Context(form, frame, width, height);
  if (!context) return false;
  uint8_t* planes[4] = {out, nullptr, nullptr, nullptr};
  int strides[4] = {width * 3, 0, 0, 0};
  // Read after Context, so the cost of building a context is not charged to the form.
  const int64_t start = trying ? ThreadNs() : 0;
  sws_scale(context, frame->data, frame->linesize, 0, frame->height, planes, strides);
  if (!trying) return true;
  m_trialNs[form] += ThreadNs() - start;
  if (++m_trials[form] == kTrialPictures && m_trials[1 - form] == kTrialPictures) {
    const int kept = m_trialNs[kWithoutAvx2] < m_trialNs[0] ? kWithoutAvx2 : 0;
    // The first scaler to finish its trial decides; a later one finds the value no longer -1 and
    // leaves it.
    int expected = -1;
    g_keptForm.compare_exchange_strong(expected, kept, std::memory_order_relaxed);
    sws_freeContext(m_contexts[1 - kept]);
    // Nulled because the destructor frees both entries, and Context can build a new one from null.
    m_contexts[1 - kept] = nullptr;
  }
  return true;
}
