// The program's one log: a time-stamped record per WriteLog call, flushed at once, continued in a
// new file when the current one reaches its size limit (the first file's name with .1, .2, ...).
// The program's log files in the folder are kept under a ceiling: the oldest go when a new file
// starts, except those another run still writes (each run holds a lock on its open file).
#pragma once

#include <cstdio>
#include <mutex>
#include <string>

class CLogFile {
 public:
  static constexpr long kRotateSize = 61644800;  // 58.8 MiB
  // What the program's log files in the folder may take together, the new file included.
  static constexpr long long kFolderCeiling = 4LL * kRotateSize;

  CLogFile() = default;
  // Tests place the log elsewhere; the program uses the folder "log" beside its file.
  CLogFile(std::string folder, std::string programName);
  ~CLogFile();
  CLogFile(const CLogFile&) = delete;
  CLogFile& operator=(const CLogFile&) = delete;

  bool Open();
  int WriteLine(const char* text);
  void Close();
  const std::string& GetPath() const { return m_strPath; }
  // Smaller sizes for tests.
  void SetSizesForTesting(long rotateSize, long long folderCeiling) {
    m_nRotateSize = rotateSize;
    m_nFolderCeiling = folderCeiling;
  }

 private:
  void BuildPath();
  // Deletes the oldest of the program's log files, other than the one at `keep`, until they take
  // no more than the ceiling less one full file.
  void PruneFolder(const std::string& keep);

  std::string m_strPath;       // ANSI code page
  std::string m_strFirstPath;  // the first file's; the next ones add "." and the counter
  FILE* m_pFile = nullptr;
  int m_bRotate = 1;
  int m_nCounter = 0;
  std::string m_strFolder;        // empty: beside the program
  std::string m_strProgramName;   // empty: the program file's name
  std::string m_strNativeFolder;  // the folder and the file-name start, as the file system has them
  std::string m_strNativePrefix;
  long m_nRotateSize = kRotateSize;
  long long m_nFolderCeiling = kFolderCeiling;
};

// Test programs keep their log apart from every other process's; call before the first record.
void UseLogFolderForTesting(const std::string& folder, const std::string& programName);

// The process-wide lock every record and the log's creation are written under.
std::recursive_mutex& GetLogLock();
CLogFile& GetLogFile();
// A text longer than a record's 1,023 bytes is cut on a whole character and ends its line, so the
// next record starts on a line of its own.
int WriteLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
