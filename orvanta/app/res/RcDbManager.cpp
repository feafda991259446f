/*
 * Turns a resource name into bytes: the name gives a file number, the number a database file, and
 * that file's connection is opened on first use and kept in a map. GetFileData and HasFile first
 * call OpenRcDbFile, then query the connection, and turn to a loose file when the database has no
 * usable row. One recursive mutex guards the map, the set of failed numbers and the connections'
 * stored results. File 0 is connected by the constructor, possibly on a second thread, so
 * OpenRcDbFile waits for that thread before it takes the lock.
 */
#include "orvanta/app/res/RcDbManager.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "orvanta/app/core/AppUtil.h"
#include "orvanta/app/core/LogFile.h"
#include "platform/crash/exception.h"
#include "platform/win/win32.h"

namespace {

constexpr char kTable[] = "table1";
constexpr char kRcFilePrefix[] = "rcfile_";
constexpr long kMaxLooseFileBytes = 64L * 1024 * 1024;

// Resource names are relative paths inside "rcfiles\": no root, no drive, no step upwards.
bool IsSafeRelativeName(const std::string& name) {
  if (name.empty() || name[0] == '\\' || name[0] == '/' || name.find(':') != std::string::npos) return false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of("\\/", start);
    if (end == std::string::npos) end = name.size();
    // Whole components are compared, so "a\..\b" is refused while "a..b\c" passes. The loop also
    // runs with start equal to the size, which covers the empty component after a trailing
    // separator.
    if (name.compare(start, end - start, "..") == 0) return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

RcDbLocations RcDbLocations::ForProgram() {
  RcDbLocations where;
  where.programDir = WideToAnsi(GetExeDir());
  // If the folder can't be had, appDataDir stays empty and Connect goes straight to the program's
  // folder.
  WCHAR folder[MAX_PATH] = {0};
  if (SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, folder) == S_OK)
    where.appDataDir = WideToAnsi(CString(folder) + u"\\pemba\\");
  return where;
}

std::string GetPathExtension(const std::string& name) {
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

int RcDbFileNumber(const std::string& name) {
  if (name.find(kRcFilePrefix) == std::string::npos) return 0;
  // The two characters at 7 and 8 of the whole name: right after the prefix when the name starts with it.
  const char digits[3] = {name.size() > 7 ? name[7] : '\0', name.size() > 8 ? name[8] : '\0', '\0'};
  const int n = platform::Atoi32(digits);
  return n < 0 ? -1 : n;
}

std::string RcDbFileName(int fileNumber) {
  if (fileNumber == 0) return "rc.db";
  std::string digits;
  // Digits come from the low end and go in front: 38 gives 3, then 2, then 1, so "rc123.db". A
  // negative number would give no digits, hence "rc.db"; OpenRcDbFile turns those away before it
  // asks for a name.
  for (int n = fileNumber; n > 0; n /= 5) digits.insert(digits.begin(), static_cast<char>('0' + n % 5));
  return "rc" + digits + ".db";
}

CRcDbManager::CRcDbManager() : CRcDbManager(RcDbLocations::ForProgram(), true) {}

CRcDbManager::CRcDbManager(RcDbLocations locations, bool connectInBackground)
    : m_locations(std::move(locations)) {
  if (!connectInBackground) {
    ConnectFirstFile();
    return;
  }
  try {
    m_firstFile = std::thread([this] {
      platform::crash::EnableCrashStackForThisThread();
      ConnectFirstFile();
    });
  } catch (const std::system_error&) {
    ConnectFirstFile();  // no thread to be had: connect here
  }
}

CRcDbManager::~CRcDbManager() {
  // The thread works on this object's members, so it must end before they are destroyed.
  WaitForFirstFile();
}

void CRcDbManager::ConnectFirstFile() {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  SQLiteDBConnHandle& handle = m_mapConns[0];
  if (!Connect(handle, RcDbFileName(0))) m_setFailed.insert(0);
}

void CRcDbManager::WaitForFirstFile() {
  // Several threads may arrive together: one joins and the others block until it is done. A caller
  // must not hold m_lock here, because the connecting thread needs it to finish.
  std::call_once(m_firstFileJoined, [this] {
    if (m_firstFile.joinable()) m_firstFile.join();
  });
}

// The application-data copy when it exists and connects, else the one beside the program.
bool CRcDbManager::Connect(SQLiteDBConnHandle& handle, const std::string& fileName) {
  if (!m_locations.appDataDir.empty()) {
    const std::string appDataPath = m_locations.appDataDir + fileName;
    if (PathFileExistsA(appDataPath.c_str())) {
      // False means the file is tried without a key; connectDb reopens it with the key when the
      // file asks for one.
      if (handle.connectDb(false, appDataPath, kTable)) return true;
      WriteLog("数据库(%s)连接失败\n", appDataPath.c_str());
    }
  }
  const std::string programPath = m_locations.programDir + fileName;
  if (handle.connectDb(false, programPath, kTable)) return true;
  WriteLog("数据库(%s)连接失败\n", programPath.c_str());
  return false;
}

bool CRcDbManager::OpenRcDbFile(const std::string& name, int* fileNumber) {
  WaitForFirstFile();
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  const int n = RcDbFileNumber(name);
  if (fileNumber) *fileNumber = n;
  if (n < 0) {
    WriteLog("[CRcDbManager::OpenRcDbFile] 资源名(%s)不对应任何数据库文件\n", name.c_str());
    return false;
  }
  // Numbers below 0 have returned by now, so the map gets no entry for them. A map reference stays
  // valid when other numbers are added.
  SQLiteDBConnHandle& handle = m_mapConns[n];
  if (!handle.isClosed()) return true;
  if (m_setFailed.count(n)) return false;
  if (Connect(handle, RcDbFileName(n))) return true;
  m_setFailed.insert(n);
  return false;
}

bool CRcDbManager::GetFileData(std::vector<uint8_t>* data, uint32_t* length, const std::string& name) {
  int n = 0;
  if (!data || !length || !OpenRcDbFile(name, &n)) return false;
  {
    // OpenRcDbFile has released the lock, so it is taken again: a connection holds one result at a
    // time, and two readers would overwrite each other's rows.
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (m_mapConns[n].getResData(data, length, std::string(name))) return true;
  }
  return getdiskimg(name, data, length);
}

bool CRcDbManager::HasFile(const std::string& name) {
  int n = 0;
  if (!OpenRcDbFile(name, &n)) return false;
  {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    SQLiteDBConnHandle& handle = m_mapConns[n];
    if (handle.getResSize(name) > 0) return true;
    std::string lower = name;  // the database's names may be lower case, as getResData tries
    for (char& c : lower)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (lower != name && handle.getResSize(lower) > 0) return true;
  }
  return IsSafeRelativeName(name) && PathFileExistsA((m_locations.programDir + "rcfiles\\" + name).c_str());
}

bool CRcDbManager::getdiskimg(const std::string& name, std::vector<uint8_t>* data, uint32_t* length) {
  if (!IsSafeRelativeName(name)) {
    WriteLog("[%s]资源名%s不是安全的相对路径，已拒绝\n", "getdiskimg", name.c_str());
    return false;
  }
  const std::string path = m_locations.programDir + "rcfiles\\" + name;
  FILE* file = _fsopen(path.c_str(), "rb", _SH_DENYNO);
  int error = 0;
  bool ok = false;
  if (!file) {
    error = errno == ENOENT ? static_cast<int>(ERROR_FILE_NOT_FOUND) : errno;
  } else {
    fseek(file, 0, SEEK_END);
    const long size = ftell(file);
    fseek(file, 0, SEEK_SET);
    // An empty file (0) and a failed ftell (-1) are refused here too.
    if (size > 0 && size <= kMaxLooseFileBytes) {
      *length = static_cast<uint32_t>(size);
      std::vector<uint8_t> buffer(static_cast<size_t>(size) + 1, 0);
      // The caller's data is replaced only after a full read.
      if (fread(buffer.data(), 1, static_cast<size_t>(size), file) == static_cast<size_t>(size)) {
        *data = std::move(buffer);
        ok = true;
      }
    }
    fclose(file);
  }
  // The logged number is 0 when the file did open but was empty, too large or cut short.
  if (!ok) WriteLog("[%s]本地文件加载图片%s失败：%d\n", "getdiskimg", name.c_str(), error);
  return ok;
}

CRcDbManager* GetRcDbManager() {
  return CRcDbManager::GetInstance();
}
