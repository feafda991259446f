#include "orvanta/room/video/AudioOutput.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "orvanta/app/core/LogFile.h"
#include "orvanta/app/core/SetupConfig.h"
#include "orvanta/room/video/SlotRing.h"
#include "platform/win/sound.h"

// Owns the SDL playback device and feeds it from a ring of PCM blocks. PushAudioPcm, on the play
// thread, opens the device when needed and queues a block; SdlCallback, on SDL's thread, takes the
// blocks out again. The two share the ring and the atomic volume and mute. Open and Close are
// serialized by m_openLock, and the ring is reset after the device is closed, so the callback is
// not reading it then.
CAudioOutput* CAudioOutput::GetInstance() {
  static CAudioOutput* instance = new (std::nothrow) CAudioOutput();  // kept: SDL's thread may still call
  return instance;
}

CAudioOutput::CAudioOutput() {
  if (CSetupConfig* config = GetSetupConfig()) {
    // A negative setting turns into a huge unsigned number, so -1 ends up as 128, just as 200
    // does.
    const auto volume = static_cast<uint32_t>(config->GetVoiceSetupInt("VolumeNum", kMaxVolume));
    m_volume.store(volume > kMaxVolume ? kMaxVolume : volume);
    m_mute.store(config->GetVoiceSetupInt("bForbitVolume", 0) != 0 ? 1 : 0);
  }
}

void CAudioOutput::Open(int rate, int channels, int samples) {
  if (m_opened.load(std::memory_order_acquire) &&
      (m_device == 0 || (rate == m_rate && channels == m_channels)))
    return;
  std::lock_guard<std::mutex> lock(m_openLock);
  // Tested again under the lock, since another thread may have opened or closed the device
  // meanwhile.
  if (m_opened.load(std::memory_order_relaxed)) {
    if (m_device == 0 || (rate == m_rate && channels == m_channels)) return;
    // The stream changed its format: the blocks of the old one are not played in the new one.
    CloseDeviceLocked();
    AudioPcmRing().Reset();
  }
  if (!m_sdlAudioHeld) {
    // Counted: the effect sounds share SDL's audio subsystem, and our Close must not end it for them.
    if (platform::HoldSdlAudio())
      m_sdlAudioHeld = true;
    else
      WriteLog("Could not initialize SDL - %s\n", SDL_GetError());
  }
  m_rate = rate;
  m_channels = channels;
  m_samples = samples;
  if (m_sdlAudioHeld && rate > 0 && channels > 0 && channels <= 255) {
    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(channels);
    want.silence = 0;
    want.samples = static_cast<Uint16>(std::clamp(samples, 1, 65535));
    want.callback = &CAudioOutput::SdlCallback;
    want.userdata = this;
    // With no format changes allowed, SDL converts for the hardware itself, so the callback can
    // count on 16-bit samples.
    m_device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (m_device == 0) WriteLog("can't open audio: %s\n", SDL_GetError());
  }
  m_opened.store(true, std::memory_order_release);  // also after a failure: tried again after Close
  // SDL opens a device paused; no callback comes before this.
  if (m_device) SDL_PauseAudioDevice(m_device, 0);
}

void CAudioOutput::CloseDeviceLocked() {
  if (m_device) {
    SDL_PauseAudioDevice(m_device, 1);
    SDL_CloseAudioDevice(m_device);  // the callback has returned for good after this
    m_device = 0;
  }
  m_opened.store(false, std::memory_order_release);
}

void CAudioOutput::Close(bool resetRing) {
  std::lock_guard<std::mutex> lock(m_openLock);
  if (!m_opened.load(std::memory_order_relaxed)) return;
  CloseDeviceLocked();
  if (resetRing) AudioPcmRing().Reset();
  if (m_sdlAudioHeld) {
    platform::ReleaseSdlAudio();
    m_sdlAudioHeld = false;
  }
  m_rate = 0;
  m_channels = 0;
  m_samples = 0;
}

void CAudioOutput::SdlCallback(void* user, uint8_t* stream, int len) {
  // SDL_MixAudioFormat adds to what is in the buffer, so it must start as silence; whatever the
  // slot cannot fill stays silent.
  memset(stream, 0, static_cast<size_t>(len));
  auto* self = static_cast<CAudioOutput*>(user);
  AudioPcmRingType& ring = AudioPcmRing();
  RingSlot* slot = ring.Front();
  if (!slot) return;
  if (slot->length > slot->readPos) {
    const uint32_t n = std::min(static_cast<uint32_t>(len), slot->length - slot->readPos);
    const int volume = self->m_mute.load() ? 0 : static_cast<int>(self->m_volume.load());
    SDL_MixAudioFormat(stream, slot->data.data() + slot->readPos, AUDIO_S16SYS, n, volume);
    slot->readPos += n;
  }
  // With 1024-byte callbacks a 2500-byte slot gives 1024, 1024 and 452 bytes and is then popped;
  // an empty slot is popped at once.
  if (slot->readPos >= slot->length) ring.Pop();
}

void PushAudioPcm(const uint8_t* data, int length, int rate, int channels, int samples) {
  if (!data || length <= 0) return;
  CAudioOutput* out = CAudioOutput::GetInstance();
  if (!out) return;
  out->Open(rate, channels, samples);
  AudioPcmRing().Push(data, static_cast<uint32_t>(length));
}
