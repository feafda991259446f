// The maker's system library that Game links: its log writer and program-folder query, and the
// parts of its file and log services that Game's crash report uses.
#pragma once

#include <cstdint>

#include "platform/win/types.h"

// Writes one time-stamped entry, ending in a line feed, to the library's log: the file
// "log\<program>_[yy_mm_dd]HH-MM-SS.log" beside the program, made at the first entry. An entry that
// cannot be written is lost.
void Release_WriteLogF(const char* format, ...) __attribute__((format(printf, 1, 2)));

class CFileHelper {
 public:
  // The program's folder ending with its separator, NUL-terminated; cut short to fit `size`
  // characters (the file named with it is then not found).
  static void GetModuleDir(WCHAR* buffer, int size);
};

// When the program started: "[mm/dd/yy HH:MM:SS]".
const char* GetExeStartTime();

// Makes sure every entry written so far is in the file. Entries reach the file as they are written,
// so nothing waits in memory when a crash comes.
void DumpCachLog();

class CFileLog {
 public:
  // The log file's path in the ANSI code page; empty before the first entry.
  virtual const char* GetLogFileName() const = 0;

 protected:
  ~CFileLog() = default;
};

CFileLog* Engine_GetFileLog();

// A file of the library, by ANSI path.
class File {
 public:
  enum OpenMode { modeRead = 1, modeWrite = 2 };

  File() = default;
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // modeWrite creates the file or empties it.
  bool Open(const char* ansiPath, int mode);
  void Close();
  int64_t GetLength() const;
  // Bytes read or written; -1 on failure.
  int Read(void* buffer, int size);
  int Write(const void* data, int size);
  // The system's error number of the last call that failed.
  int GetError() const { return error_; }

 private:
  int fd_ = -1;
  int error_ = 0;
};
