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

// Parses JSON from a peer without throwing (jsoncpp throws on nesting deeper than its limit);
// `errors` says why a text was refused.
bool ParseJsonText(const char* begin, const char* end, Json::Value& root, std::string* errors);
// A web reply is an object with an integer "code", an object "data" and a text "error"; anything
// else is logged and refused. A usable reply with a non-zero code is logged as a failed operation.
bool ParseWebReply(const std::string& reply, Json::Value& root);
// A reply ParseWebReply accepted whose "code" is 0.
bool WebReplySucceeded(const Json::Value& root);
std::string GetWebReplyError(const Json::Value& root);

CString GetExeDir();
CString GetUserDir(uint32_t userId);
CString GetUserHeadDir(uint32_t userId);
std::string GetAdPicDir();
