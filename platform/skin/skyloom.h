// The skin UI library's facade as the programs open their skins through it.
#pragma once

#include "platform/win/types.h"

using SkinLogFn = int (*)(const char* format, ...);

class CSKLRes;

class CSKLControlFactoryCom {
 public:
  virtual ~CSKLControlFactoryCom() = default;
};

class CSkyloomFacade {
 public:
  virtual ~CSkyloomFacade() = default;
  virtual void SetControlFactory(CSKLControlFactoryCom* factory) = 0;
  virtual void SetWriteLogFn(SkinLogFn fn) = 0;
  // Opens the form file and the resource file; null when either is missing or broken.
  virtual CSKLRes* OpenSkinW(LPCWSTR sklPath, LPCWSTR sknPath, int, int, int) = 0;
};

// The library's facade, or null when the library is not available.
CSkyloomFacade* SKLGetSKLFacade();

class CSKLRes {
 public:
  virtual ~CSKLRes() = default;
  virtual BOOL GetSklVersion(LPWSTR buffer, int size) = 0;
  virtual BOOL GetSknVersion(LPWSTR buffer, int size) = 0;
};
