// Splitting a URL into its parts, as the Windows internet library does.
#pragma once

#include "platform/win/types.h"

struct URL_COMPONENTSA {
  DWORD dwStructSize;
  LPSTR lpszScheme;
  DWORD dwSchemeLength;
  int nScheme;
  LPSTR lpszHostName;
  DWORD dwHostNameLength;
  WORD nPort;
  LPSTR lpszUserName;
  DWORD dwUserNameLength;
  LPSTR lpszPassword;
  DWORD dwPasswordLength;
  LPSTR lpszUrlPath;
  DWORD dwUrlPathLength;
  LPSTR lpszExtraInfo;
  DWORD dwExtraInfoLength;
};

// Fills the buffers the caller provides (with their lengths given, as the programs call it): scheme,
// host, user, password, path; the query stays with the path when there is no extra-info buffer.
// The port is the URL's, or the scheme's default. FALSE for a URL without "scheme://".
BOOL InternetCrackUrlA(LPCSTR url, DWORD urlLength, DWORD flags, URL_COMPONENTSA* parts);
