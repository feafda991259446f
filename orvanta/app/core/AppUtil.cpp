/*
 * Converts text between UTF-8, UTF-16 and the thread's ANSI code page, checks web replies, and
 * finds or creates the program's folders. Conversions go through UTF-16 and log a line when
 * something had to be replaced. A web reply passes ParseWebReply first; WebReplySucceeded and
 * GetWebReplyError then read the parsed root. The per-user and picture folders prefer the
 * application data folder and fall back to the one beside the executable.
 */
#include "orvanta/app/core/AppUtil.h"

#include <memory>
#include <mutex>
#include <sstream>

#include "orvanta/app/core/LogFile.h"
#include "platform/win/win32.h"

// The first call only measures, the second fills. The length is passed without the terminator, so
// `n` counts none either. Empty text returns early because the API treats a zero length as an
// error.
std::string WideToAnsi(const CString& text) {
  if (text.IsEmpty()) return {};
  BOOL replaced = FALSE;
  const int n = WideCharToMultiByte(CP_THREAD_ACP, 0, text.GetString(), text.GetLength(), nullptr, 0, nullptr,
                                    &replaced);
  std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0)
    WideCharToMultiByte(CP_THREAD_ACP, 0, text.GetString(), text.GetLength(), out.data(), n, nullptr,
                        &replaced);
  if (n <= 0 || replaced) WriteLog("[%s] 文本转换失败，无法转换的字符已替换\n", "WideToAnsi");
  return out;
}

namespace {

// Measures strictly first, so that invalid bytes are noticed and logged under the caller's name,
// then measures again leniently. The final conversion is lenient in both cases; for valid text the
// length is the same.
CString DecodeToWide(UINT codePage, const std::string& text, const char* caller) {
  if (text.empty()) return CString();
  const int len = static_cast<int>(text.size());
  int n = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), len, nullptr, 0);
  if (n <= 0) {
    WriteLog("[%s] 文本转换失败，无法转换的字符已替换\n", caller);
    n = MultiByteToWideChar(codePage, 0, text.data(), len, nullptr, 0);
  }
  std::u16string out(static_cast<size_t>(n > 0 ? n : 0), u'\0');
  if (n > 0) MultiByteToWideChar(codePage, 0, text.data(), len, out.data(), n);
  return CString(std::move(out));
}

}  // namespace

CString Utf8ToWide(const std::string& utf8) {
  return DecodeToWide(CP_UTF8, utf8, "Utf8ToWide");
}
CString AnsiToWide(const std::string& ansi) {
  return DecodeToWide(CP_THREAD_ACP, ansi, "AnsiToWide");
}
std::string Utf8ToAnsi(const std::string& utf8) {
  return WideToAnsi(Utf8ToWide(utf8));
}

bool ParseJsonText(const char* begin, const char* end, Json::Value& root, std::string* errors) {
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string why;
  bool ok = false;
  try {
    ok = reader->parse(begin, end, &root, &why);
  } catch (const std::exception& e) {
    why = e.what();
    // Drops whatever was parsed before the throw, so the caller never sees half a tree.
    root = Json::Value();
  }
  if (errors) *errors = why;
  return ok;
}

namespace {

// jsoncpp reads an integer that fits a signed 64-bit value as one and larger ones as unsigned;
// reading either as the other throws, so the type decides.
bool IsIntegerCode(const Json::Value& code) {
  return code.type() == Json::intValue || code.type() == Json::uintValue;
}

// Call only after IsIntegerCode, since every type but intValue takes the unsigned branch.
bool IsZeroCode(const Json::Value& code) {
  return code.type() == Json::intValue ? code.asLargestInt() == 0 : code.asLargestUInt() == 0;
}

}  // namespace

bool ParseWebReply(const std::string& reply, Json::Value& root) {
  std::string errors;
  if (!ParseJsonText(reply.data(), reply.data() + reply.size(), root, &errors)) {
    WriteLog("Web返回数据不对，解析失败\n");
    return false;
  }
  // Looking up a name in a JSON array or number throws, so the type is tested first and a shared
  // null value stands in for the code.
  const Json::Value& code = root.isObject() ? root["code"] : Json::Value::nullSingleton();
  if (root.isObject() && root["data"].isObject() && root["error"].isString() && IsIntegerCode(code)) {
    // A non-zero code still returns true: with code 5 the reply is usable, and WebReplySucceeded
    // is what tells the failure.
    if (!IsZeroCode(code)) WriteLog("Web操作失败：%s\n", GetWebReplyError(root).c_str());
    return true;
  }
  WriteLog("Web返回数据类型不对\n");
  return false;
}

bool WebReplySucceeded(const Json::Value& root) {
  if (!root.isObject()) return false;
  const Json::Value& code = root["code"];
  return IsIntegerCode(code) && IsZeroCode(code);
}

std::string GetWebReplyError(const Json::Value& root) {
  if (!root.isObject() || !root["error"].isString()) return {};
  return Utf8ToAnsi(root["error"].asString());
}

// Worked out once and cached. Callers append names directly, so they rely on the trailing
// backslash: C:\Orvanta\app.exe gives C:\Orvanta\.
CString GetExeDir() {
  static const CString dir = [] {
    WCHAR module[MAX_PATH] = {0};
    GetModuleFileNameW(nullptr, module, MAX_PATH);
    std::u16string drive, folder;
    SplitPath(module, &drive, &folder, nullptr, nullptr);
    return CString(drive + folder);
  }();
  return dir;
}

namespace {

// CreateDirectoryW makes only the last folder of a path, so callers go from the outer folder
// inwards. A failure is not reported.
void EnsureFolder(const CString& path) {
  if (!PathFileExistsW(path)) CreateDirectoryW(path, nullptr);
}

CString AppDataFolder() {
  WCHAR path[MAX_PATH] = {0};
  if (SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, path) != S_OK) return CString();
  return CString(path);
}

}  // namespace

// The folders are made beside the executable, but the result is relative and has no trailing
// backslash: user 42 gives users\42.
CString GetUserDir(uint32_t userId) {
  CString relative;
  relative.Format(u"users\\%u", userId);
  EnsureFolder(GetExeDir() + u"users\\");
  EnsureFolder(GetExeDir() + relative);
  return relative;
}

CString GetUserHeadDir(uint32_t userId) {
  const CString exeDir = GetExeDir();
  EnsureFolder(exeDir + u"users\\");
  CString result;
  result.Format(u"%susers\\%u\\UserHeadImage\\", exeDir.GetString(), userId);
  const CString appData = AppDataFolder();
  if (!appData.IsEmpty()) {
    CString userFolder;
    userFolder.Format(u"%s\\pemba\\%u\\", appData.GetString(), userId);
    EnsureFolder(appData + u"\\pemba\\");
    EnsureFolder(userFolder);
    result.Format(u"%s\\pemba\\%u\\UserHeadImage\\", appData.GetString(), userId);
  } else {
    CString userFolder;
    userFolder.Format(u"%susers\\%u\\", exeDir.GetString(), userId);
    EnsureFolder(userFolder);
  }
  EnsureFolder(result);
  return result;
}

std::string GetAdPicDir() {
  const CString appData = AppDataFolder();
  CString result;
  if (!appData.IsEmpty())
    result.Format(u"%s\\pemba\\common\\ad_show\\", appData.GetString());
  else
    result.Format(u"%susers\\common\\ad_show\\", GetExeDir().GetString());
  EnsureFolder(result);
  return WideToAnsi(result);
}
