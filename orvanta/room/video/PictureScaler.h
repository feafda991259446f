// Converts decoded pictures to packed 24-bit BGR at the size they are shown, with FFmpeg's scaler.
//
// FFmpeg gives its horizontal pass an AVX2 form that gathers its source pixels; where gathers are
// slow (some AMD and Intel processors) its SSE forms are cheaper, and all give the same pixels. The
// first pictures of the process are converted by each in turn, and the one that took less of the
// thread's time converts the rest.
#pragma once

#include <cstdint>

struct AVFrame;
struct SwsContext;

class PictureScaler {
 public:
  // Pictures each form converts before the cheaper one is kept.
  static constexpr int kTrialPictures = 12;

  PictureScaler() = default;
  // Always `form` (see KeptForm), never trying the other.
  explicit PictureScaler(int form) : m_fixedForm(form == 1 ? 1 : 0) {}
  ~PictureScaler();
  PictureScaler(const PictureScaler&) = delete;
  PictureScaler& operator=(const PictureScaler&) = delete;

  // `frame` scaled to `width` x `height` into `out` (rows of width * 3 bytes, top-down): area
  // averaging when the width shrinks, else bicubic. False when the scaler refuses the sizes or format.
  bool Convert(const AVFrame* frame, int width, int height, uint8_t* out);

  // The form kept for the process: -1 while trying, 0 FFmpeg's own choice, 1 without AVX2.
  static int KeptForm();

 private:
  SwsContext* Context(int form, const AVFrame* frame, int width, int height);

  int m_fixedForm = -1;
  SwsContext* m_contexts[2] = {nullptr, nullptr};  // FFmpeg's own choice; without AVX2
  int64_t m_trialNs[2] = {0, 0};
  int m_trials[2] = {0, 0};
};
