// Text conversions, the web-reply check and the program's folders.
#pragma once

#include <json/json.h>

#include <cstdint>
#include <string>

#include "platform/mfc/cstring.h"

// Conversions never throw: text that does not convert is replaced and a log line says so.
std::string WideToAnsi(const CString& text);
CString Utf8ToWide(const std::string& utf8);
std::string Utf8ToAnsi(const std::string& utf8);
CString AnsiToWide(const std::string& ansi);

bool ParseWebReply(const std::string& reply, Json::Value& root);
std::string GetWebReplyError(const Json::Value& root);

CString GetExeDir();
CString GetUserDir(uint32_t userId);
CString GetUserHeadDir(uint32_t userId);
std::string GetAdPicDir();
