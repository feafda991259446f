// "Orvanta_setup.ini" beside the program (web service addresses and options, read once) and the
// per-user "MainChar.ini" (volume and mute, read and written key by key).
#pragma once

#include <cstdint>
#include <string>

#include "common/Singleton.h"
#include "platform/mfc/cstring.h"

inline constexpr uint32_t kDefaultHttpConnectTimeoutMs = 10000;
// A transfer slower than this many bytes a second for this many seconds is given up; a slow one
// that keeps moving is not.
inline constexpr uint32_t kDefaultHttpLowSpeedBytes = 300;
inline constexpr uint32_t kDefaultHttpLowSpeedSeconds = 30;
inline constexpr uint32_t kDefaultFilterStringMaxBytes = 4 * 1024 * 1024;
inline constexpr size_t kCheckKeyLength = 15;
inline constexpr size_t kRcDbKeyBytes = 16;

// Made by the application object at start-up, which loads the file beside the program.
struct CSetupConfig : Singleton<CSetupConfig> {
  char BaseUrl[261] = {0};
  char ServerInfoUrl[261] = {0};
  char VideoInfoUrl[261] = {0};
  uint8_t bOpenSklAni = 0;
  char WebMicUrl[261] = {0};
  char SceneListUrl[261] = {0};
  char GetUserInfoUrl[261] = {0};
  char FollowSingerUrl[261] = {0};
  char ADUrl[261] = {0};
  char ADPicBaseUrl[261] = {0};
  char IOSDownUrl[261] = {0};
  char AndroidDownUrl[261] = {0};
  char ConnectOffical[261] = {0};
  char HairyCrabUrl[261] = {0};
  char WriteLogUrl[261] = {0};
  char FilterStringUrl[261] = {0};
  char FallbackMediaHost[261] = {0};  // host[:port] of the stream address when the web gives none
  // Deployment values of ours: web request limits, the word list's largest download and the shared
  // check constant.
  uint32_t dwHttpConnectTimeoutMs = kDefaultHttpConnectTimeoutMs;
  uint32_t dwHttpLowSpeedBytes = kDefaultHttpLowSpeedBytes;
  uint32_t dwHttpLowSpeedSeconds = kDefaultHttpLowSpeedSeconds;
  uint32_t dwFilterStringMaxBytes = kDefaultFilterStringMaxBytes;
  uint8_t byCheckKey[kCheckKeyLength] = {0};
  // The key of the encrypted resource databases (SQLCipher), the deployment's.
  uint8_t byRcDbKey[kRcDbKeyBytes] = {0};

  void Load(const CString& iniPath);
  int GetVoiceSetupInt(const char* key, int defaultValue);
  BOOL SetVoiceSetupInt(const char* key, int value);
};

// The settings, or null before start-up and after exit.
CSetupConfig* GetSetupConfig();
CString GetMainCharIniPath();
