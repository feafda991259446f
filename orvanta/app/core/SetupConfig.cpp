/*
 * Fills the settings singleton from one ini file through the Windows profile calls, and reads or
 * writes single voice values in a second, per-user ini. Load copies texts, numbers and two hex
 * keys into fields that other code then reads directly. The voice calls keep nothing in memory:
 * each works out the user's path again and goes to the file.
 */
#include "orvanta/app/core/SetupConfig.h"

#include "orvanta/app/core/AppUtil.h"
#include "orvanta/app/core/LogFile.h"
#include "orvanta/app/core/MainCharacter.h"
#include "platform/win/win32.h"

namespace {

constexpr char kUrlSection[] = "UrlSetup";
constexpr char kDirectSection[] = "DirectSetup";
constexpr char kVoiceSection[] = "OrvantaVoiceSetup";

// Hex digits, two per byte; anything shorter leaves the rest zero.
void ReadHexKey(const char* text, uint8_t* out, size_t size) {
  // Stops at the first missing digit, so a lone last digit is dropped: "0A1" sets out[0] to 0x0A
  // and leaves out[1] as it was.
  for (size_t i = 0; i < size && text[2 * i] && text[2 * i + 1]; ++i) {
    const char pair[3] = {text[2 * i], text[2 * i + 1], 0};
    out[i] = static_cast<uint8_t>(strtoul(pair, nullptr, 16));
  }
}

}  // namespace

void CSetupConfig::Load(const CString& iniPath) {
  const std::string path = WideToAnsi(iniPath);
  const char* file = path.c_str();
  // The limit of 260 counts the terminator, so a longer value is cut to 259 characters. A missing
  // key overwrites the field with an empty string.
  auto text = [&](const char* key, char* out) {
    GetPrivateProfileStringA(kUrlSection, key, "", out, 260, file);
  };
  text("BaseUrl", BaseUrl);
  text("ServerInfoUrl", ServerInfoUrl);
  text("VideoInfoUrl", VideoInfoUrl);
  bOpenSklAni = GetPrivateProfileIntA(kDirectSection, "bOpenSklAni", 0, file) != 0 ? 1 : 0;
  text("WebMicUrl", WebMicUrl);
  text("SceneListUrl", SceneListUrl);
  text("GetUserInfoUrl", GetUserInfoUrl);
  text("FollowSingerUrl", FollowSingerUrl);
  text("ADUrl", ADUrl);
  text("ADPicBaseUrl", ADPicBaseUrl);
  text("IOSDownUrl", IOSDownUrl);
  text("AndroidDownUrl", AndroidDownUrl);
  text("ConnectOffical", ConnectOffical);
  text("HairyCrabUrl", HairyCrabUrl);
  text("WriteLogUrl", WriteLogUrl);
  text("FilterStringUrl", FilterStringUrl);
  text("FallbackMediaHost", FallbackMediaHost);
  dwHttpConnectTimeoutMs = GetPrivateProfileIntA(kDirectSection, "HttpConnectTimeoutMs",
                                                 static_cast<int>(kDefaultHttpConnectTimeoutMs), file);
  // The default stands in only for a missing key; a written 0 is kept as 0.
  auto number = [&](const char* key, uint32_t defaultValue) {
    return static_cast<uint32_t>(
        GetPrivateProfileIntA(kDirectSection, key, static_cast<int>(defaultValue), file));
  };
  dwHttpLowSpeedBytes = number("HttpLowSpeedBytes", kDefaultHttpLowSpeedBytes);
  dwHttpLowSpeedSeconds = number("HttpLowSpeedSeconds", kDefaultHttpLowSpeedSeconds);
  dwFilterStringMaxBytes = number("FilterStringMaxBytes", kDefaultFilterStringMaxBytes);
  char key[64] = {0};
  GetPrivateProfileStringA(kDirectSection, "CheckCodeKey", "", key, sizeof key, file);
  ReadHexKey(key, byCheckKey, kCheckKeyLength);
  // A missing key is only logged and loading goes on, with the key bytes left as they were.
  if (!key[0]) WriteLog("[CSetupConfig::Load] 没有设置CheckCodeKey，校验码将不被服务器接受\n");
  char rcKey[64] = {0};
  GetPrivateProfileStringA(kDirectSection, "RcDbKey", "", rcKey, sizeof rcKey, file);
  ReadHexKey(rcKey, byRcDbKey, kRcDbKeyBytes);
  if (!rcKey[0]) WriteLog("[CSetupConfig::Load] 没有设置RcDbKey，加密的资源数据库将无法读取\n");
}

CSetupConfig* GetSetupConfig() {
  return CSetupConfig::GetInstance();
}

CString GetMainCharIniPath() {
  const CMainCharacter* me = CMainCharacter::GetInstance();
  // The folder follows the current user id, or 0 while there is no character object, so the path
  // can change between calls.
  return GetExeDir() + GetUserDir(me ? me->m_dwUserId : 0) + u"\\MainChar.ini";
}

int CSetupConfig::GetVoiceSetupInt(const char* key, int defaultValue) {
  const CString path = GetMainCharIniPath();
  if (path.IsEmpty()) return defaultValue;
  return static_cast<int>(GetPrivateProfileIntA(kVoiceSection, key, defaultValue, WideToAnsi(path).c_str()));
}

// Stores the value as decimal text, the form GetVoiceSetupInt parses back. Returns 0 when the
// write fails.
BOOL CSetupConfig::SetVoiceSetupInt(const char* key, int value) {
  const CString path = GetMainCharIniPath();
  if (path.IsEmpty()) return 0;
  return WritePrivateProfileStringA(kVoiceSection, key, std::to_string(value).c_str(),
                                    WideToAnsi(path).c_str());
}
