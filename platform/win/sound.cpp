#include "platform/win/sound.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/win/files.h"
#include "platform/win/no_destructor.h"

namespace {

std::mutex g_sdlAudioLock;
int g_sdlAudioHolds = 0;  // SDL counts its own inits too; this one also tells whether a holder is alone

// Without a sound server the sounds still play, into the dummy output; the driver is SDL's for all
// its devices, so it is changed only while the caller is the one holder.
bool SwitchToDummyOutputIfAlone() {
  std::lock_guard<std::mutex> lock(g_sdlAudioLock);
  if (g_sdlAudioHolds != 1) return false;
  SDL_AudioQuit();
  return SDL_AudioInit("dummy") == 0;
}

// One output device; the callback mixes nothing but the current sound. The device and its hold on
// SDL's audio are given back when the sound is stopped.
class EffectPlayer {
 public:
  static EffectPlayer& Instance() {
    static NoDestructor<EffectPlayer> player;
    return *player;
  }

  bool Play(const std::string& path, bool loop) {
    std::lock_guard<std::mutex> lock(mu_);
    std::vector<uint8_t> samples;
    if (!OpenLocked() || !Load(path, &samples)) return false;
    SDL_LockAudioDevice(device_);
    samples_ = std::move(samples);
    position_ = 0;
    loop_ = loop;
    path_ = path;
    SDL_UnlockAudioDevice(device_);
    ++started_;
    lastStarted_ = path;
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

  void Stop() {
    std::lock_guard<std::mutex> lock(mu_);
    if (!device_) return;
    SDL_CloseAudioDevice(device_);  // its callback has returned for good after this
    device_ = 0;
    samples_.clear();
    path_.clear();
    mixed_ = 0;
    platform::ReleaseSdlAudio();
  }

  platform::SoundState State() {
    std::lock_guard<std::mutex> lock(mu_);
    platform::SoundState state;
    state.started = started_;
    state.lastStarted = lastStarted_;
    if (!device_) return state;
    SDL_LockAudioDevice(device_);
    state.path = path_;
    state.looping = loop_;
    state.mixed = mixed_;
    SDL_UnlockAudioDevice(device_);
    return state;
  }

 private:
  bool OpenLocked() {
    if (device_) return true;
    if (!platform::HoldSdlAudio()) {
      fprintf(stderr, "sound: no audio: %s\n", SDL_GetError());
      return false;
    }
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &EffectPlayer::Fill;
    want.userdata = this;
    mixed_ = 0;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &deviceFormat_, 0);
    if (!device_ && SwitchToDummyOutputIfAlone())
      device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &deviceFormat_, 0);
    if (!device_) {
      fprintf(stderr, "sound: cannot open an output: %s\n", SDL_GetError());
      platform::ReleaseSdlAudio();
    }
    return device_ != 0;
  }

  // The file converted to the device's format.
  bool Load(const std::string& path, std::vector<uint8_t>* out) {
    SDL_AudioSpec fileFormat;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(path.c_str(), &fileFormat, &buffer, &length)) {
      fprintf(stderr, "sound: cannot read %s: %s\n", path.c_str(), SDL_GetError());
      return false;
    }
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, fileFormat.format, fileFormat.channels, fileFormat.freq, deviceFormat_.format,
                          deviceFormat_.channels, deviceFormat_.freq) < 0) {
      SDL_FreeWAV(buffer);
      return false;
    }
    std::vector<uint8_t> data(static_cast<size_t>(length) *
                              static_cast<size_t>(cvt.len_mult > 0 ? cvt.len_mult : 1));
    memcpy(data.data(), buffer, length);
    SDL_FreeWAV(buffer);
    cvt.buf = data.data();
    cvt.len = static_cast<int>(length);
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) return false;
    data.resize(static_cast<size_t>(cvt.needed ? cvt.len_cvt : static_cast<int>(length)));
    *out = std::move(data);
    return true;
  }

  static void Fill(void* user, Uint8* stream, int len) {
    auto* self = static_cast<EffectPlayer*>(user);
    memset(stream, self->deviceFormat_.silence, static_cast<size_t>(len));
    self->mixed_ += static_cast<unsigned long long>(len);
    size_t written = 0;
    while (written < static_cast<size_t>(len) && !self->samples_.empty()) {
      const size_t left = self->samples_.size() - self->position_;
      const size_t n = std::min(left, static_cast<size_t>(len) - written);
      memcpy(stream + written, self->samples_.data() + self->position_, n);
      written += n;
      self->position_ += n;
      if (self->position_ >= self->samples_.size()) {
        if (!self->loop_) {
          self->samples_.clear();
          self->path_.clear();
        }
        self->position_ = 0;
      }
    }
  }

  std::mutex mu_;
  SDL_AudioDeviceID device_ = 0;
  SDL_AudioSpec deviceFormat_{};
  std::vector<uint8_t> samples_;
  size_t position_ = 0;
  bool loop_ = false;
  std::string path_;
  unsigned long long mixed_ = 0;
  unsigned long long started_ = 0;  // guarded by mu_, as lastStarted_
  std::string lastStarted_;
};

}  // namespace

BOOL PlaySoundW(LPCWSTR name, HMODULE, DWORD flags) {
  if (!name || (flags & SND_PURGE)) {
    EffectPlayer::Instance().Stop();
    return TRUE;
  }
  return EffectPlayer::Instance().Play(platform::NativePath(name), (flags & SND_LOOP) != 0) ? TRUE : FALSE;
}

namespace platform {

SoundState CurrentSound() {
  return EffectPlayer::Instance().State();
}

bool HoldSdlAudio() {
  std::lock_guard<std::mutex> lock(g_sdlAudioLock);
  if (g_sdlAudioHolds == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  ++g_sdlAudioHolds;
  return true;
}

void ReleaseSdlAudio() {
  std::lock_guard<std::mutex> lock(g_sdlAudioLock);
  if (g_sdlAudioHolds == 0) return;
  if (--g_sdlAudioHolds == 0) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace platform
