// The performer's sound: the player's PCM blocks go through the audio ring to SDL's audio thread,
// which mixes one slot per callback at the user's volume.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

class CAudioOutput {
 public:
  static constexpr uint32_t kMaxVolume = 128;

  // The one instance, made on first use and kept for the life of the process.
  static CAudioOutput* GetInstance();

  // Opens the device with the first block's format; a block of another rate or channel count opens
  // it again with that format. A failed open is not retried before the next Close.
  void Open(int rate, int channels, int samples);
  // Stops and closes the device and gives back SDL's audio subsystem. The ring is emptied unless
  // the player's thread may still be writing (`resetRing` false).
  void Close(bool resetRing = true);

  void SetVolume(uint32_t volume) { m_volume.store(volume > kMaxVolume ? kMaxVolume : volume); }
  void SetMute(bool mute) { m_mute.store(mute ? 1 : 0); }
  uint32_t GetVolume() const { return m_volume.load(); }
  bool IsMuted() const { return m_mute.load() != 0; }
  bool IsOpened() const { return m_opened.load(std::memory_order_acquire); }
  // The format the device was asked for; 0 while closed.
  int OpenRate() const { return m_rate; }
  int OpenChannels() const { return m_channels; }
  int OpenSamples() const { return m_samples; }

  static void SdlCallback(void* user, uint8_t* stream, int len);

 private:
  CAudioOutput();
  void CloseDeviceLocked();

  std::atomic<uint32_t> m_volume{kMaxVolume};
  std::atomic<uint32_t> m_mute{0};
  std::atomic<bool> m_opened{false};
  std::mutex m_openLock;  // Open (play thread) against Close (UI thread); never taken by the callback
  std::atomic<uint32_t> m_device{0};
  bool m_sdlAudioHeld = false;
  std::atomic<int> m_rate{0};
  std::atomic<int> m_channels{0};
  std::atomic<int> m_samples{0};
};

// The player's PCM callback (play thread): opens the output and queues the block.
void PushAudioPcm(const uint8_t* data, int length, int rate, int channels, int samples);
