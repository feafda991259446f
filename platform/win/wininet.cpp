/*
 * Splits a URL by cutting one string step by step: scheme, then credentials, host and port, then
 * path and extra part. The text is checked before anything is written to `parts`, so a URL refused
 * as malformed leaves the caller's struct unchanged. A buffer that is too small is noticed only
 * during the final copying, when the port and earlier parts may already be filled in.
 */
#include "platform/win/wininet.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/win/window.h"

namespace {

bool Put(const std::string& value, LPSTR buffer, DWORD* length) {
  if (!buffer || !length || *length == 0) return true;
  // The terminating NUL needs room too: "http" fits a length of 5, while 4 is refused. On success
  // the length becomes 4, without the NUL.
  if (value.size() >= *length) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return false;
  }
  memcpy(buffer, value.c_str(), value.size() + 1);
  *length = static_cast<DWORD>(value.size());
  return true;
}

}  // namespace

BOOL InternetCrackUrlA(LPCSTR url, DWORD urlLength, DWORD, URL_COMPONENTSA* parts) {
  if (!url || !parts) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string text = urlLength ? std::string(url, urlLength) : std::string(url);
  size_t sep = text.find("://");
  if (sep == std::string::npos || sep == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string scheme = text.substr(0, sep);
  std::string rest = text.substr(sep + 3);
  size_t pathStart = rest.find_first_of("/?#");
  std::string authority = rest.substr(0, pathStart);
  std::string path = pathStart == std::string::npos ? std::string() : rest.substr(pathStart);
  std::string user, password;
  // The last @ ends the credentials and their first colon ends the user, so a password may contain
  // both characters: a:b@c@host gives user a and password b@c.
  if (size_t at = authority.rfind('@'); at != std::string::npos) {
    std::string credentials = authority.substr(0, at);
    authority = authority.substr(at + 1);
    size_t colon = credentials.find(':');
    user = credentials.substr(0, colon);
    if (colon != std::string::npos) password = credentials.substr(colon + 1);
  }
  std::string host = authority;
  WORD port = scheme == "https" ? 443 : scheme == "ftp" ? 21 : 80;
  if (size_t colon = authority.rfind(':'); colon != std::string::npos && authority.find(']') == std::string::npos) {
    host = authority.substr(0, colon);
    char* end = nullptr;
    long value = strtol(authority.c_str() + colon + 1, &end, 10);
    // strtol must stop at the end of the text, so 80x is refused; an empty port gives 0 and is
    // refused too.
    if (*end || value <= 0 || value > 65535) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    port = static_cast<WORD>(value);
  }
  std::string extra;
  if (parts->lpszExtraInfo && parts->dwExtraInfoLength) {
    if (size_t q = path.find_first_of("?#"); q != std::string::npos) {
      extra = path.substr(q);
      path = path.substr(0, q);
    }
  }
  parts->nPort = port;
  parts->nScheme = scheme == "http" ? 3 : scheme == "https" ? 4 : 0;
  if (!Put(scheme, parts->lpszScheme, &parts->dwSchemeLength) || !Put(host, parts->lpszHostName, &parts->dwHostNameLength) ||
      !Put(user, parts->lpszUserName, &parts->dwUserNameLength) ||
      !Put(password, parts->lpszPassword, &parts->dwPasswordLength) ||
      !Put(path, parts->lpszUrlPath, &parts->dwUrlPathLength) ||
      !Put(extra, parts->lpszExtraInfo, &parts->dwExtraInfoLength))
    return FALSE;
  return TRUE;
}
