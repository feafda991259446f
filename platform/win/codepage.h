// Code page conversions with Win32 semantics. CP_ACP is 936, the system code page of the machines
// the programs are written for; CP_THREAD_ACP follows SetThreadLocale.
#pragma once

#include "platform/win/types.h"

inline constexpr DWORD MB_ERR_INVALID_CHARS = 0x00000008;
inline constexpr DWORD WC_ERR_INVALID_CHARS = 0x00000080;
inline constexpr DWORD LOCALE_CHINESE_PRC = 0x0804;
inline constexpr DWORD LOCALE_ENGLISH_US = 0x0409;

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR src, int srcBytes, LPWSTR dst, int dstChars);
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR src, int srcChars, LPSTR dst, int dstBytes,
                        LPCSTR defaultChar, BOOL* usedDefaultChar);
BOOL SetThreadLocale(DWORD lcid);
DWORD GetThreadLocale();
UINT GetACP();

namespace platform {
// The code page CP_THREAD_ACP stands for on this thread.
UINT ThreadCodePage();
}
