// The program's one log: a time-stamped record per WriteLog call, flushed at once, continued in a
// new file when the current one reaches its size limit.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>

class CLogFile {
 public:
  static constexpr long kRotateSize = 61644800;  // 58.8 MiB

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

 private:
  void BuildPath();

  std::string m_strPath;  // ANSI code page
  FILE* m_pFile = nullptr;
  int m_bRotate = 1;
  int m_nCounter = 0;
  std::string m_strFolder;       // empty: beside the program
  std::string m_strProgramName;  // empty: the program file's name
};

// Test programs keep their log apart from every other process's; call before the first record.
void UseLogFolderForTesting(const std::string& folder, const std::string& programName);

// The process-wide lock every record and the log's creation are written under.
std::recursive_mutex& GetLogLock();
CLogFile& GetLogFile();
int WriteLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
