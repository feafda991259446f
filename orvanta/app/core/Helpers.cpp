/*
 * Formats text, shortens nick names and hands addresses, programs and sounds to the system.
 * Nothing is kept between calls except FormatText's buffer, one per thread. The two launchers log
 * a failed start and return false, while a missing sound is passed over without a record.
 */
#include "orvanta/app/core/Helpers.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "orvanta/app/core/AppUtil.h"
#include "orvanta/app/core/LogFile.h"
#include "platform/win/win32.h"

const char* FormatText(const char* format, ...) {
  // Longer output is cut at 1,023 bytes. Two results cannot serve as arguments of one call, since
  // both point here.
  thread_local char buffer[1024];
  va_list args;
  va_start(args, format);
  vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  buffer[sizeof buffer - 1] = 0;
  return buffer;
}

CString IntToCString(int value) {
  CString text;
  text.Format(u"%d", value);
  return text;
}

CString TruncateNickName(const CString& nick) {
  const std::string ansi = WideToAnsi(nick);
  if (ansi.size() <= 16) return AnsiToWide(ansi);
  // Whole characters only: a double-byte character is never cut in half.
  std::string kept;
  for (int i = 0; i < nick.GetLength();) {
    // A surrogate pair is converted as one piece, because its halves mean nothing alone.
    const bool pair = i + 1 < nick.GetLength() && nick[i] >= 0xD800 && nick[i] <= 0xDBFF;
    const std::string piece = platform::WideToAnsi(nick.str().substr(static_cast<size_t>(i), pair ? 2 : 1));
    // Nine double-byte characters make 18 bytes, so eight are kept. Fifteen single-byte ones
    // before a double-byte one stop at 15, since 17 is over.
    if (kept.size() + piece.size() > 16) break;
    kept += piece;
    i += pair ? 2 : 1;
  }
  return AnsiToWide(kept) + u"\u2026";
}

bool OpenUrl(const char* url) {
  if (!url) return false;
  const std::string text = url;
  const std::string lower = [&] {
    std::string s = text.substr(0, 8);
    for (char& c : s) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return s;
  }();
  if (lower.rfind("http://", 0) != 0 && lower.rfind("https://", 0) != 0) {
    WriteLog("[OpenUrl] 只打开http和https地址，已拒绝：%s\n", url);
    return false;
  }
  const auto result = reinterpret_cast<uintptr_t>(ShellExecuteA(nullptr, "open", url, nullptr, nullptr, SW_SHOWNORMAL));
  // ShellExecute reports success as a value above 32.
  if (result <= 32) {
    WriteLog("OpenUrl Error : code = %d\n", static_cast<int>(result));
    return false;
  }
  return true;
}

bool LaunchProgram(const CString& path, const WCHAR* parameters) {
  CString full = path;
  if (full.Find(u'/') != 0 && !(full.GetLength() > 1 && full[1] == u':')) {
    // A bare or relative name is taken from our own folder, never from the current one or PATH.
    int slash = std::max(full.ReverseFind(u'\\'), full.ReverseFind(u'/'));
    // Folders in a relative name are dropped: "tools\a.exe" becomes "a.exe" beside the program.
    full = GetExeDir() + full.Mid(slash + 1);
  }
  // CreateProcessW may write into its command line, so it gets a copy.
  std::u16string commandLine = parameters ? parameters : u"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (CreateProcessW(full, parameters ? commandLine.data() : nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                     &startup, &process)) {
    // Closing the handles does not end the started program.
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return true;
  }
  WriteLog("CreateProcess 打开 %s 失败,错误码：%u\n", WideToAnsi(full).c_str(), GetLastError());
  const auto result = reinterpret_cast<uintptr_t>(ShellExecuteW(nullptr, u"open", full, parameters, nullptr, SW_SHOWNORMAL));
  if (result <= 32) {
    WriteLog("ShellExecute 打开 %s 失败,错误码：%u\n", WideToAnsi(full).c_str(), GetLastError());
    return false;
  }
  return true;
}

void PlaySoundFile(const CString& name, bool loop) {
  const CString path = GetExeDir() + u"sound\\" + name;
  if (!PathFileExistsW(path)) return;
  // The call returns at once; a looping sound plays until another PlaySound call replaces or stops
  // it.
  PlaySoundW(path, nullptr, SND_FILENAME | SND_ASYNC | (loop ? SND_LOOP : 0));
}
