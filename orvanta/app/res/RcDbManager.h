// The resource store: pictures by name from the resource databases ("rc.db", "rc3.db", ...), in
// the user's application-data folder first, then beside the program, with loose files under
// "rcfiles\" as the fallback. Read-only apart from creating a missing table.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/Singleton.h"
#include "orvanta/app/res/SQLiteDBConnHandle.h"
#include "platform/win/types.h"

class IVQAnimatedImage;

// The two folders the store looks in, as ANSI paths ending with a backslash; an empty
// application-data folder means it could not be had.
struct RcDbLocations {
  std::string programDir;
  std::string appDataDir;  // "<application data>\pemba\"
  // The program's own folders.
  static RcDbLocations ForProgram();
};

// The program's store is made by the application object at start-up and closes its connections
// when it goes at exit.
class CRcDbManager : public Singleton<CRcDbManager> {
 public:
  // The program's folders; the first file connects on a thread of its own (a keyed file's key
  // derivation is slow by design), which every operation waits for before it reads.
  CRcDbManager();
  // The first file connects before the constructor returns, or on a thread of its own.
  explicit CRcDbManager(RcDbLocations locations, bool connectInBackground = false);
  ~CRcDbManager();
  CRcDbManager(const CRcDbManager&) = delete;
  CRcDbManager& operator=(const CRcDbManager&) = delete;

  // The resource's bytes followed by a 0 byte; `length` excludes it.
  bool GetFileData(std::vector<uint8_t>* data, uint32_t* length, const std::string& name);
  // Whether GetFileData would find the resource (a row of its database with bytes, or a loose
  // file), without reading its bytes: a strip's frames are listed when it is prepared and read as
  // they play. Safe on any thread, as GetFileData is.
  bool HasFile(const std::string& name);
  // A 32-bit bitmap of width x height (0 in either: the natural size); the caller deletes it.
  bool GetBitmap(HBITMAP* bitmap, int width, int height, const std::string& name);
  // Loads a GIF or PNG resource into an animated-image object of the skin library.
  bool LoadImageObj(IVQAnimatedImage* image, int a, int b, int c, int d, int e, const std::string& name);

  bool OpenRcDbFile(const std::string& name, int* fileNumber);

  const RcDbLocations& locations() const { return m_locations; }

 private:
  void ConnectFirstFile();
  void WaitForFirstFile();
  bool Connect(SQLiteDBConnHandle& handle, const std::string& fileName);
  bool getdiskimg(const std::string& name, std::vector<uint8_t>* data, uint32_t* length);

  RcDbLocations m_locations;
  std::map<int32_t, SQLiteDBConnHandle> m_mapConns;
  // Files that could not be connected: they are not tried again, so a broken file costs one
  // failure and one log line, not one per picture.
  std::set<int32_t> m_setFailed;
  std::recursive_mutex m_lock;
  std::thread m_firstFile;
  std::once_flag m_firstFileJoined;
};

// The store, or null before start-up and after exit.
CRcDbManager* GetRcDbManager();

// The text after the last "." (empty when there is none or nothing follows it).
std::string GetPathExtension(const std::string& name);
// The database a resource name lives in: the two characters after "rcfile_" read as a number, or 0;
// -1 for a name that names no valid file.
int RcDbFileNumber(const std::string& name);
// "rc.db" for 0; otherwise the number in base 5 before the ".": 7 gives "rc12.db".
std::string RcDbFileName(int fileNumber);
