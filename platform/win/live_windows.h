// Which windows of the user's session exist, readable by every process without asking the owner.
//
// Each handle block has a small file beside its link in the private runtime folder: the owner's
// process id and start time, then a bit per handle of the block, set while the window lives.
// Another process then answers IsWindow from the bit and whether the owner process lives (the same
// process, not a later one given its id), as Win32 answers it without the owner's thread: a program
// paused by a debugger, or swapping, keeps its windows. Where the file is missing or cut short the
// answer is the owner's life alone, which the system tells from the owner's endpoint.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>

namespace platform::win {

class LiveWindows {
 public:
  enum class State { kLive, kGone, kUnknown };

  static LiveWindows& Instance();

  // The owner marks its window made or destroyed.
  void Mark(uint32_t handle, bool live);
  // What the files tell of another process's window; kUnknown when neither its block's file nor
  // its owner's endpoint can be read.
  State Of(uint32_t handle) const;
  // Removes this process's files (at exit).
  void Release();

  ~LiveWindows();

 private:
  LiveWindows() = default;
  int BlockFile(uint32_t block);

  std::mutex mu_;
  std::map<uint32_t, int> files_;  // our blocks' open files
};

// Whether a process of that id runs (not ended, not a zombie).
bool ProcessLives(uint32_t pid);

}  // namespace platform::win
