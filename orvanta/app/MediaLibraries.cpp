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
#include <libavutil/cpu.h>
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

// AV_STRINGIFY expands its argument before quoting it, so a major version of 60 turns "avformat"
// into "libavformat.so.60". Taking the number from the headers keeps the library opened at run
// time in step with the struct layouts compiled in here.
#define ORVANTA_SONAME(name, major) "lib" name ".so." AV_STRINGIFY(major)

// The local static is built on first use, and C++ makes that safe between threads.
// CDeferredLibrary has no dlclose, so the addresses the forwarders keep stay valid.
CDeferredLibrary &Format() {
  static CDeferredLibrary library(ORVANTA_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR));
  return library;
}
// Each library has its own object and once flag. libavformat already depends on libavcodec and
// libavutil, so opening those by the same soname gives the copy already loaded, with its shared
// state.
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
// SDL2 keeps this soname across its releases, so it is written out rather than built from a
// version macro.
CDeferredLibrary &Sdl() {
  static CDeferredLibrary library("libSDL2-2.0.so.0");
  return library;
}

}  // namespace

// The header's earlier declaration gives this definition its C linkage. A parameter list that
// differs from the header's is a conflicting declaration and fails to compile.
int av_read_frame(AVFormatContext *s, AVPacket *pkt) {
  DEFERRED_CALL(Format, av_read_frame, s, pkt);
}
// With no arguments the macro's variadic part is empty and the call becomes real().
AVFormatContext *avformat_alloc_context() {
  DEFERRED_CALL(Format, avformat_alloc_context);
}
// The address of the caller's pointer is forwarded, so the library can free the context and null
// the caller's own variable. The other free functions that take a double pointer work the same
// way.
void avformat_close_input(AVFormatContext **s) {
  DEFERRED_CALL(Format, avformat_close_input, s);
}
int avformat_find_stream_info(AVFormatContext *ic, AVDictionary **options) {
  DEFERRED_CALL(Format, avformat_find_stream_info, ic, options);
}
// A negative result is the library's own error. A failed load does not come back as a code,
// because Symbol aborts.
int avformat_network_init() {
  DEFERRED_CALL(Format, avformat_network_init);
}
// On failure the library frees a context passed in through ps and nulls the pointer, so the caller
// must not free it again.
int avformat_open_input(AVFormatContext **ps, const char *url, const AVInputFormat *fmt,
                        AVDictionary **options) {
  DEFERRED_CALL(Format, avformat_open_input, ps, url, fmt, options);
}
// Packet functions belong to libavcodec, although av_read_frame, which fills packets, is in
// libavformat. Looking them up through Util would fail and end the program.
AVPacket *av_packet_alloc() {
  DEFERRED_CALL(Codec, av_packet_alloc);
}
void av_packet_free(AVPacket **pkt) {
  DEFERRED_CALL(Codec, av_packet_free, pkt);
}
// Returning real's void result from a void function is valid C++, which lets one macro serve both
// kinds of forwarder.
void av_packet_unref(AVPacket *pkt) {
  DEFERRED_CALL(Codec, av_packet_unref, pkt);
}
AVCodecContext *avcodec_alloc_context3(const AVCodec *codec) {
  DEFERRED_CALL(Codec, avcodec_alloc_context3, codec);
}
const AVCodec *avcodec_find_decoder(enum AVCodecID id) {
  DEFERRED_CALL(Codec, avcodec_find_decoder, id);
}
void avcodec_free_context(AVCodecContext **avctx) {
  DEFERRED_CALL(Codec, avcodec_free_context, avctx);
}
int avcodec_open2(AVCodecContext *avctx, const AVCodec *codec, AVDictionary **options) {
  DEFERRED_CALL(Codec, avcodec_open2, avctx, codec, options);
}
int avcodec_parameters_to_context(AVCodecContext *codec, const AVCodecParameters *par) {
  DEFERRED_CALL(Codec, avcodec_parameters_to_context, codec, par);
}
int avcodec_receive_frame(AVCodecContext *avctx, AVFrame *frame) {
  DEFERRED_CALL(Codec, avcodec_receive_frame, avctx, frame);
}
int avcodec_send_packet(AVCodecContext *avctx, const AVPacket *avpkt) {
  DEFERRED_CALL(Codec, avcodec_send_packet, avctx, avpkt);
}
// From here to av_strerror the functions come from libavutil, frames included, unlike packets.
int av_channel_layout_compare(const AVChannelLayout *chl, const AVChannelLayout *chl1) {
  DEFERRED_CALL(Util, av_channel_layout_compare, chl, chl1);
}
int av_channel_layout_copy(AVChannelLayout *dst, const AVChannelLayout *src) {
  DEFERRED_CALL(Util, av_channel_layout_copy, dst, src);
}
void av_channel_layout_default(AVChannelLayout *ch_layout, int nb_channels) {
  DEFERRED_CALL(Util, av_channel_layout_default, ch_layout, nb_channels);
}
void av_channel_layout_uninit(AVChannelLayout *channel_layout) {
  DEFERRED_CALL(Util, av_channel_layout_uninit, channel_layout);
}
// The flags are state inside libavutil that the other FFmpeg libraries consult when they choose
// their routines, so a forced value has to be set before contexts are opened.
void av_force_cpu_flags(int flags) {
  DEFERRED_CALL(Util, av_force_cpu_flags, flags);
}
int av_get_cpu_flags() {
  DEFERRED_CALL(Util, av_get_cpu_flags);
}
void av_dict_free(AVDictionary **m) {
  DEFERRED_CALL(Util, av_dict_free, m);
}
int av_dict_set(AVDictionary **pm, const char *key, const char *value, int flags) {
  DEFERRED_CALL(Util, av_dict_set, pm, key, value, flags);
}
AVFrame *av_frame_alloc() {
  DEFERRED_CALL(Util, av_frame_alloc);
}
void av_frame_free(AVFrame **frame) {
  DEFERRED_CALL(Util, av_frame_free, frame);
}
void av_frame_unref(AVFrame *frame) {
  DEFERRED_CALL(Util, av_frame_unref, frame);
}
// This can be forwarded because it takes a va_list; a function with a bare "..." could not pass
// its arguments on through the macro. The call consumes vl, so a caller that needs it again must
// va_copy it first.
void av_log_format_line(void *ptr, int level, const char *fmt, va_list vl, char *line, int line_size,
                        int *print_prefix) {
  DEFERRED_CALL(Util, av_log_format_line, ptr, level, fmt, vl, line, line_size, print_prefix);
}
// The callback is held in the one loaded libavutil, so it also receives messages from the codec
// and format libraries, possibly on their worker threads.
void av_log_set_callback(void (*callback)(void *, int, const char *, va_list)) {
  DEFERRED_CALL(Util, av_log_set_callback, callback);
}
// With align 1 there is no padding: 2 channels of 1024 16-bit samples give 4096 bytes.
int av_samples_get_buffer_size(int *linesize, int nb_channels, int nb_samples, enum AVSampleFormat sample_fmt,
                               int align) {
  DEFERRED_CALL(Util, av_samples_get_buffer_size, linesize, nb_channels, nb_samples, sample_fmt, align);
}
int av_strerror(int errnum, char *errbuf, size_t errbuf_size) {
  DEFERRED_CALL(Util, av_strerror, errnum, errbuf, errbuf_size);
}
void sws_freeContext(struct SwsContext *swsContext) {
  DEFERRED_CALL(Scale, sws_freeContext, swsContext);
}
// The library may free the context passed in and return a different one, so the caller must
// replace its pointer with the result.
struct SwsContext *sws_getCachedContext(struct SwsContext *context, int srcW, int srcH,
                                        enum AVPixelFormat srcFormat, int dstW, int dstH,
                                        enum AVPixelFormat dstFormat, int flags, SwsFilter *srcFilter,
                                        SwsFilter *dstFilter, const double *param) {
  DEFERRED_CALL(Scale, sws_getCachedContext, context, srcW, srcH, srcFormat, dstW, dstH, dstFormat, flags,
                srcFilter, dstFilter, param);
}
int sws_scale(struct SwsContext *c, const uint8_t *const *srcSlice, const int *srcStride, int srcSliceY,
              int srcSliceH, uint8_t *const *dst, const int *dstStride) {
  DEFERRED_CALL(Scale, sws_scale, c, srcSlice, srcStride, srcSliceY, srcSliceH, dst, dstStride);
}
// Output parameters come before input ones. Both sides have the same types, so swapping them would
// still compile and convert the wrong way.
int swr_alloc_set_opts2(struct SwrContext **ps, AVChannelLayout *outLayout, enum AVSampleFormat outFormat,
                        int outRate, AVChannelLayout *inLayout, enum AVSampleFormat inFormat, int inRate,
                        int logOffset, void *logContext) {
  DEFERRED_CALL(Resample, swr_alloc_set_opts2, ps, outLayout, outFormat, outRate, inLayout, inFormat, inRate,
                logOffset, logContext);
}
// Both counts are samples per channel, not bytes.
int swr_convert(struct SwrContext *s, uint8_t **out, int outCount, const uint8_t **in, int inCount) {
  DEFERRED_CALL(Resample, swr_convert, s, out, outCount, in, inCount);
}
void swr_free(struct SwrContext **s) {
  DEFERRED_CALL(Resample, swr_free, s);
}
int swr_init(struct SwrContext *s) {
  DEFERRED_CALL(Resample, swr_init, s);
}
// SDL's headers declare their functions extern "C" themselves, so these definitions need no extra
// block.
int SDL_AudioInit(const char *driver) {
  DEFERRED_CALL(Sdl, SDL_AudioInit, driver);
}
void SDL_AudioQuit() {
  DEFERRED_CALL(Sdl, SDL_AudioQuit);
}
int SDL_BuildAudioCVT(SDL_AudioCVT *cvt, SDL_AudioFormat srcFormat, Uint8 srcChannels, int srcRate,
                      SDL_AudioFormat dstFormat, Uint8 dstChannels, int dstRate) {
  DEFERRED_CALL(Sdl, SDL_BuildAudioCVT, cvt, srcFormat, srcChannels, srcRate, dstFormat, dstChannels,
                dstRate);
}
void SDL_CloseAudioDevice(SDL_AudioDeviceID dev) {
  DEFERRED_CALL(Sdl, SDL_CloseAudioDevice, dev);
}
// Conversion happens in place in cvt->buf, which must hold len * len_mult bytes: 1000 bytes with a
// multiplier of 4 need 4000.
int SDL_ConvertAudio(SDL_AudioCVT *cvt) {
  DEFERRED_CALL(Sdl, SDL_ConvertAudio, cvt);
}
// The buffer comes from SDL_LoadWAV_RW and must go back to SDL's allocator through this call.
void SDL_FreeWAV(Uint8 *buffer) {
  DEFERRED_CALL(Sdl, SDL_FreeWAV, buffer);
}
// SDL2 keeps the error text per thread, so read it on the thread whose call failed.
const char *SDL_GetError() {
  DEFERRED_CALL(Sdl, SDL_GetError);
}
int SDL_InitSubSystem(Uint32 flags) {
  DEFERRED_CALL(Sdl, SDL_InitSubSystem, flags);
}
// A nonzero freesrc closes src even when loading fails. The SDL_LoadWAV macro expands to this call
// and SDL_RWFromFile, so it needs both forwarders.
SDL_AudioSpec *SDL_LoadWAV_RW(SDL_RWops *src, int freesrc, SDL_AudioSpec *format, Uint8 **buffer,
                              Uint32 *length) {
  DEFERRED_CALL(Sdl, SDL_LoadWAV_RW, src, freesrc, format, buffer, length);
}
// Holds off the device's audio callback until SDL_UnlockAudioDevice, so each lock needs its
// unlock.
void SDL_LockAudioDevice(SDL_AudioDeviceID dev) {
  DEFERRED_CALL(Sdl, SDL_LockAudioDevice, dev);
}
// length is in bytes, and volume runs from 0 to 128.
void SDL_MixAudioFormat(Uint8 *dst, const Uint8 *src, SDL_AudioFormat format, Uint32 length, int volume) {
  DEFERRED_CALL(Sdl, SDL_MixAudioFormat, dst, src, format, length, volume);
}
// Returns 0 on failure. A new device starts paused and plays only after SDL_PauseAudioDevice with
// pauseOn 0.
SDL_AudioDeviceID SDL_OpenAudioDevice(const char *device, int iscapture, const SDL_AudioSpec *desired,
                                      SDL_AudioSpec *obtained, int allowedChanges) {
  DEFERRED_CALL(Sdl, SDL_OpenAudioDevice, device, iscapture, desired, obtained, allowedChanges);
}
void SDL_PauseAudioDevice(SDL_AudioDeviceID dev, int pauseOn) {
  DEFERRED_CALL(Sdl, SDL_PauseAudioDevice, dev, pauseOn);
}
// Subsystems are reference counted, so each quit should match one successful SDL_InitSubSystem.
void SDL_QuitSubSystem(Uint32 flags) {
  DEFERRED_CALL(Sdl, SDL_QuitSubSystem, flags);
}
SDL_RWops *SDL_RWFromFile(const char *file, const char *mode) {
  DEFERRED_CALL(Sdl, SDL_RWFromFile, file, mode);
}
void SDL_UnlockAudioDevice(SDL_AudioDeviceID dev) {
  DEFERRED_CALL(Sdl, SDL_UnlockAudioDevice, dev);
}
