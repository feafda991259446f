#include "platform/win/sound.h"

#include <SDL2/SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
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

bool ReadableFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), R_OK) == 0;
}

// One output device; the callback mixes nothing but the current sound. The device and its hold on
// SDL's audio are given back when the sound is stopped. An asynchronous play is opened, read and
// converted on the player's own thread, so the caller (the UI thread) does not wait for the disk
// or the device: one command waits at a time, and a later one (a play or a stop) replaces it.
class EffectPlayer {
 public:
  static EffectPlayer& Instance() {
    static NoDestructor<EffectPlayer> player;
    return *player;
  }

  // The sound starts on the player's thread; false when it cannot take commands any more.
  bool PlayLater(const std::string& path, bool loop) {
    std::lock_guard<std::mutex> lock(commandMu_);
    if (quit_) return false;
    if (!worker_.joinable()) {
      worker_ = std::thread([this] { Work(); });
      workerProcess_ = getpid();
      // The player outlives every static object; its thread must not outlive main.
      std::atexit([] { Instance().EndWorker(); });
    }
    pending_ = Command{path, loop, ++generation_};
    ++accepted_;
    commandReady_.notify_all();
    return true;
  }

  // On the caller's thread: waits for the file and the device.
  bool PlayNow(const std::string& path, bool loop) {
    uint64_t generation;
    {
      std::lock_guard<std::mutex> lock(commandMu_);
      pending_.reset();
      generation = ++generation_;
      ++accepted_;
    }
    return Start(Command{path, loop, generation});
  }

  // Drops a play not started yet and stops the one playing, before it returns.
  void Stop() {
    {
      std::lock_guard<std::mutex> lock(commandMu_);
      pending_.reset();
      ++generation_;
    }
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
    platform::SoundState state;
    {
      std::lock_guard<std::mutex> lock(commandMu_);
      state.accepted = accepted_;
      state.pending = pending_.has_value() || working_;
    }
    std::lock_guard<std::mutex> lock(mu_);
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

  void HoldLoads(bool hold) {
    std::lock_guard<std::mutex> lock(commandMu_);
    loadsHeld_ = hold;
    commandReady_.notify_all();
  }

  bool LoadHeld() {
    std::lock_guard<std::mutex> lock(commandMu_);
    return loadHeld_;
  }

 private:
  struct Command {
    std::string path;
    bool loop = false;
    uint64_t generation = 0;
  };

  void Work() {
    std::unique_lock<std::mutex> lock(commandMu_);
    for (;;) {
      commandReady_.wait(lock, [this] { return quit_ || pending_; });
      if (quit_) return;
      Command command = std::move(*pending_);
      pending_.reset();
      working_ = true;
      loadHeld_ = loadsHeld_;
      commandReady_.wait(lock, [this] { return quit_ || !loadsHeld_; });
      loadHeld_ = false;
      if (quit_) return;
      lock.unlock();
      Start(command);
      lock.lock();
      working_ = false;
    }
  }

  void EndWorker() {
    {
      std::lock_guard<std::mutex> lock(commandMu_);
      quit_ = true;
      commandReady_.notify_all();
    }
    // A forked child has the object but not the thread.
    if (worker_.joinable() && workerProcess_ == getpid()) worker_.join();
  }

  bool Current(const Command& command) {
    std::lock_guard<std::mutex> lock(commandMu_);
    return command.generation == generation_;
  }

  // Opens the output, reads the file without holding the player, and starts it unless a later
  // command came meanwhile.
  bool Start(const Command& command) {
    SDL_AudioSpec format{};
    {
      std::lock_guard<std::mutex> lock(mu_);
      if (!Current(command)) return false;
      if (!OpenLocked()) return false;
      format = deviceFormat_;
    }
    std::vector<uint8_t> samples;
    if (!Load(command.path, format, &samples)) return false;
    std::lock_guard<std::mutex> lock(mu_);
    // A stop closed the device, or a later play takes its place.
    if (!device_ || !Current(command)) return false;
    SDL_LockAudioDevice(device_);
    samples_ = std::move(samples);
    position_ = 0;
    loop_ = command.loop;
    path_ = command.path;
    SDL_UnlockAudioDevice(device_);
    ++started_;
    lastStarted_ = command.path;
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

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
  static bool Load(const std::string& path, const SDL_AudioSpec& device, std::vector<uint8_t>* out) {
    SDL_AudioSpec fileFormat;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(path.c_str(), &fileFormat, &buffer, &length)) {
      fprintf(stderr, "sound: cannot read %s: %s\n", path.c_str(), SDL_GetError());
      return false;
    }
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, fileFormat.format, fileFormat.channels, fileFormat.freq, device.format,
                          device.channels, device.freq) < 0) {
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

  // The device and what it plays: mu_, and SDL's device lock against the callback.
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

  // The commands: commandMu_ (taken after mu_ where both are held). Each command takes a new
  // generation; a play starts only while its generation is the last.
  std::mutex commandMu_;
  std::condition_variable commandReady_;
  std::optional<Command> pending_;
  uint64_t generation_ = 0;
  unsigned long long accepted_ = 0;
  bool working_ = false;
  bool loadsHeld_ = false;
  bool loadHeld_ = false;  // the thread has taken a play and waits for the hold to end
  bool quit_ = false;  // the process ends: no more commands
  std::thread worker_;
  pid_t workerProcess_ = 0;
};

}  // namespace

BOOL PlaySoundW(LPCWSTR name, HMODULE, DWORD flags) {
  if (!name || (flags & SND_PURGE)) {
    EffectPlayer::Instance().Stop();
    return TRUE;
  }
  const std::string path = platform::NativePath(name);
  const bool loop = (flags & SND_LOOP) != 0;
  if (!(flags & SND_ASYNC)) return EffectPlayer::Instance().PlayNow(path, loop) ? TRUE : FALSE;
  // The file is read later: only whether it is there is known now.
  if (!ReadableFile(path)) {
    fprintf(stderr, "sound: cannot read %s\n", path.c_str());
    return FALSE;
  }
  return EffectPlayer::Instance().PlayLater(path, loop) ? TRUE : FALSE;
}

namespace platform {

SoundState CurrentSound() {
  return EffectPlayer::Instance().State();
}

void HoldSoundLoadsForTesting(bool hold) {
  EffectPlayer::Instance().HoldLoads(hold);
}

bool SoundLoadHeldForTesting() {
  return EffectPlayer::Instance().LoadHeld();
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
