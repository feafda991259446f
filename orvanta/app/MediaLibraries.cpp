// The stream player's libraries, FFmpeg and SDL2, opened on the first call into them instead of at
// exec (see DeferredLibrary.h). Every function the program calls is defined here with the
// library's own declaration and forwards to the library's definition, looked up once. The program
// is linked with --as-needed, so these definitions leave the libraries out of its start.
//
// A call into FFmpeg or SDL2 that is not defined here fails the link of Orvanta with an undefined
// reference: add it below.
#include <SDL2/SDL.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/macros.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "orvanta/app/DeferredLibrary.h"

namespace {

#define ORVANTA_SONAME(name, major) "lib" name ".so." AV_STRINGIFY(major)

CDeferredLibrary &Format() {
  static CDeferredLibrary library(ORVANTA_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR));
  return library;
}
CDeferredLibrary &Codec() {
  static CDeferredLibrary library(ORVANTA_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR));
  return library;
}
CDeferredLibrary &Util() {
  static CDeferredLibrary library(ORVANTA_SONAME("avutil", LIBAVUTIL_VERSION_MAJOR));
  return library;
}
CDeferredLibrary &Scale() {
  static CDeferredLibrary library(ORVANTA_SONAME("swscale", LIBSWSCALE_VERSION_MAJOR));
  return library;
}
CDeferredLibrary &Resample() {
  static CDeferredLibrary library(ORVANTA_SONAME("swresample", LIBSWRESAMPLE_VERSION_MAJOR));
  return library;
}
CDeferredLibrary &Sdl() {
  static CDeferredLibrary library("libSDL2-2.0.so.0");
  return library;
}

}  // namespace

// The library's definition of `name`, found on the first call, called with the arguments.
#define FORWARD(library, name, ...)                                                    \
  static const auto real = reinterpret_cast<decltype(&name)>(library().Symbol(#name)); \
  return real(__VA_ARGS__)

int av_read_frame(AVFormatContext *s, AVPacket *pkt) {
  FORWARD(Format, av_read_frame, s, pkt);
}
AVFormatContext *avformat_alloc_context() {
  FORWARD(Format, avformat_alloc_context);
}
void avformat_close_input(AVFormatContext **s) {
  FORWARD(Format, avformat_close_input, s);
}
int avformat_find_stream_info(AVFormatContext *ic, AVDictionary **options) {
  FORWARD(Format, avformat_find_stream_info, ic, options);
}
int avformat_network_init() {
  FORWARD(Format, avformat_network_init);
}
int avformat_open_input(AVFormatContext **ps, const char *url, const AVInputFormat *fmt,
                        AVDictionary **options) {
  FORWARD(Format, avformat_open_input, ps, url, fmt, options);
}
AVPacket *av_packet_alloc() {
  FORWARD(Codec, av_packet_alloc);
}
void av_packet_free(AVPacket **pkt) {
  FORWARD(Codec, av_packet_free, pkt);
}
void av_packet_unref(AVPacket *pkt) {
  FORWARD(Codec, av_packet_unref, pkt);
}
AVCodecContext *avcodec_alloc_context3(const AVCodec *codec) {
  FORWARD(Codec, avcodec_alloc_context3, codec);
}
const AVCodec *avcodec_find_decoder(enum AVCodecID id) {
  FORWARD(Codec, avcodec_find_decoder, id);
}
void avcodec_free_context(AVCodecContext **avctx) {
  FORWARD(Codec, avcodec_free_context, avctx);
}
int avcodec_open2(AVCodecContext *avctx, const AVCodec *codec, AVDictionary **options) {
  FORWARD(Codec, avcodec_open2, avctx, codec, options);
}
int avcodec_parameters_to_context(AVCodecContext *codec, const AVCodecParameters *par) {
  FORWARD(Codec, avcodec_parameters_to_context, codec, par);
}
int avcodec_receive_frame(AVCodecContext *avctx, AVFrame *frame) {
  FORWARD(Codec, avcodec_receive_frame, avctx, frame);
}
int avcodec_send_packet(AVCodecContext *avctx, const AVPacket *avpkt) {
  FORWARD(Codec, avcodec_send_packet, avctx, avpkt);
}
int av_channel_layout_compare(const AVChannelLayout *chl, const AVChannelLayout *chl1) {
  FORWARD(Util, av_channel_layout_compare, chl, chl1);
}
int av_channel_layout_copy(AVChannelLayout *dst, const AVChannelLayout *src) {
  FORWARD(Util, av_channel_layout_copy, dst, src);
}
void av_channel_layout_default(AVChannelLayout *ch_layout, int nb_channels) {
  FORWARD(Util, av_channel_layout_default, ch_layout, nb_channels);
}
void av_channel_layout_uninit(AVChannelLayout *channel_layout) {
  FORWARD(Util, av_channel_layout_uninit, channel_layout);
}
void av_dict_free(AVDictionary **m) {
  FORWARD(Util, av_dict_free, m);
}
int av_dict_set(AVDictionary **pm, const char *key, const char *value, int flags) {
  FORWARD(Util, av_dict_set, pm, key, value, flags);
}
AVFrame *av_frame_alloc() {
  FORWARD(Util, av_frame_alloc);
}
void av_frame_free(AVFrame **frame) {
  FORWARD(Util, av_frame_free, frame);
}
void av_frame_unref(AVFrame *frame) {
  FORWARD(Util, av_frame_unref, frame);
}
void av_log_format_line(void *ptr, int level, const char *fmt, va_list vl, char *line, int line_size,
                        int *print_prefix) {
  FORWARD(Util, av_log_format_line, ptr, level, fmt, vl, line, line_size, print_prefix);
}
void av_log_set_callback(void (*callback)(void *, int, const char *, va_list)) {
  FORWARD(Util, av_log_set_callback, callback);
}
int av_samples_get_buffer_size(int *linesize, int nb_channels, int nb_samples, enum AVSampleFormat sample_fmt,
                               int align) {
  FORWARD(Util, av_samples_get_buffer_size, linesize, nb_channels, nb_samples, sample_fmt, align);
}
int av_strerror(int errnum, char *errbuf, size_t errbuf_size) {
  FORWARD(Util, av_strerror, errnum, errbuf, errbuf_size);
}
void sws_freeContext(struct SwsContext *swsContext) {
  FORWARD(Scale, sws_freeContext, swsContext);
}
struct SwsContext *sws_getCachedContext(struct SwsContext *context, int srcW, int srcH,
                                        enum AVPixelFormat srcFormat, int dstW, int dstH,
                                        enum AVPixelFormat dstFormat, int flags, SwsFilter *srcFilter,
                                        SwsFilter *dstFilter, const double *param) {
  FORWARD(Scale, sws_getCachedContext, context, srcW, srcH, srcFormat, dstW, dstH, dstFormat, flags,
          srcFilter, dstFilter, param);
}
int sws_scale(struct SwsContext *c, const uint8_t *const *srcSlice, const int *srcStride, int srcSliceY,
              int srcSliceH, uint8_t *const *dst, const int *dstStride) {
  FORWARD(Scale, sws_scale, c, srcSlice, srcStride, srcSliceY, srcSliceH, dst, dstStride);
}
int swr_alloc_set_opts2(struct SwrContext **ps, AVChannelLayout *outLayout, enum AVSampleFormat outFormat,
                        int outRate, AVChannelLayout *inLayout, enum AVSampleFormat inFormat, int inRate,
                        int logOffset, void *logContext) {
  FORWARD(Resample, swr_alloc_set_opts2, ps, outLayout, outFormat, outRate, inLayout, inFormat, inRate,
          logOffset, logContext);
}
int swr_convert(struct SwrContext *s, uint8_t **out, int outCount, const uint8_t **in, int inCount) {
  FORWARD(Resample, swr_convert, s, out, outCount, in, inCount);
}
void swr_free(struct SwrContext **s) {
  FORWARD(Resample, swr_free, s);
}
int swr_init(struct SwrContext *s) {
  FORWARD(Resample, swr_init, s);
}
int SDL_AudioInit(const char *driver) {
  FORWARD(Sdl, SDL_AudioInit, driver);
}
void SDL_AudioQuit() {
  FORWARD(Sdl, SDL_AudioQuit);
}
int SDL_BuildAudioCVT(SDL_AudioCVT *cvt, SDL_AudioFormat srcFormat, Uint8 srcChannels, int srcRate,
                      SDL_AudioFormat dstFormat, Uint8 dstChannels, int dstRate) {
  FORWARD(Sdl, SDL_BuildAudioCVT, cvt, srcFormat, srcChannels, srcRate, dstFormat, dstChannels, dstRate);
}
void SDL_CloseAudioDevice(SDL_AudioDeviceID dev) {
  FORWARD(Sdl, SDL_CloseAudioDevice, dev);
}
int SDL_ConvertAudio(SDL_AudioCVT *cvt) {
  FORWARD(Sdl, SDL_ConvertAudio, cvt);
}
void SDL_FreeWAV(Uint8 *buffer) {
  FORWARD(Sdl, SDL_FreeWAV, buffer);
}
const char *SDL_GetError() {
  FORWARD(Sdl, SDL_GetError);
}
int SDL_InitSubSystem(Uint32 flags) {
  FORWARD(Sdl, SDL_InitSubSystem, flags);
}
SDL_AudioSpec *SDL_LoadWAV_RW(SDL_RWops *src, int freesrc, SDL_AudioSpec *format, Uint8 **buffer,
                              Uint32 *length) {
  FORWARD(Sdl, SDL_LoadWAV_RW, src, freesrc, format, buffer, length);
}
void SDL_LockAudioDevice(SDL_AudioDeviceID dev) {
  FORWARD(Sdl, SDL_LockAudioDevice, dev);
}
void SDL_MixAudioFormat(Uint8 *dst, const Uint8 *src, SDL_AudioFormat format, Uint32 length, int volume) {
  FORWARD(Sdl, SDL_MixAudioFormat, dst, src, format, length, volume);
}
SDL_AudioDeviceID SDL_OpenAudioDevice(const char *device, int iscapture, const SDL_AudioSpec *desired,
                                      SDL_AudioSpec *obtained, int allowedChanges) {
  FORWARD(Sdl, SDL_OpenAudioDevice, device, iscapture, desired, obtained, allowedChanges);
}
void SDL_PauseAudioDevice(SDL_AudioDeviceID dev, int pauseOn) {
  FORWARD(Sdl, SDL_PauseAudioDevice, dev, pauseOn);
}
void SDL_QuitSubSystem(Uint32 flags) {
  FORWARD(Sdl, SDL_QuitSubSystem, flags);
}
SDL_RWops *SDL_RWFromFile(const char *file, const char *mode) {
  FORWARD(Sdl, SDL_RWFromFile, file, mode);
}
void SDL_UnlockAudioDevice(SDL_AudioDeviceID dev) {
  FORWARD(Sdl, SDL_UnlockAudioDevice, dev);
}
