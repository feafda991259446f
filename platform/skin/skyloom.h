// The skin UI library as the programs use it: the facade opens skin files, the opened skin
// (CSKLRes) makes forms bound to windows, and forms hold the controls found by caption.
#pragma once

#include <memory>

#include "platform/skin/skl_controls.h"
#include "platform/skin/skl_defs.h"
#include "platform/skin/skl_edit.h"
#include "platform/skin/skl_form.h"
#include "platform/skin/skl_lists.h"
#include "platform/skin/skl_menu.h"
#include "platform/skin/skl_object.h"
#include "platform/skin/skl_res.h"
#include "platform/skin/skl_richedit.h"
#include "platform/win/types.h"

using SkinLogFn = int (*)(const char* format, ...);

// Makes the objects of forms by type id. A program may install its own (SetControlFactory) to
// make its own kinds; ids it does not know it passes on to this class's default.
class CSKLControlFactoryCom {
 public:
  CSKLControlFactoryCom() = default;
  virtual ~CSKLControlFactoryCom();
  CSKLControlFactoryCom(const CSKLControlFactoryCom&) = delete;
  CSKLControlFactoryCom& operator=(const CSKLControlFactoryCom&) = delete;
  // Null for an unknown type id.
  virtual std::unique_ptr<CSkinObjResBaseCom> CreateControl(int type);
};

class CSkyloomFacade {
 public:
  virtual ~CSkyloomFacade() = default;
  virtual void SetControlFactory(CSKLControlFactoryCom* factory) = 0;
  virtual void SetWriteLogFn(SkinLogFn fn) = 0;
  // Opens the form file and the resource file (paths relative to the current folder); null, with
  // a log line, when either is missing or broken. The skin lives until the process ends.
  virtual CSKLRes* OpenSkinW(LPCWSTR sklPath, LPCWSTR sknPath, int reserved1, int reserved2,
                             int reserved3) = 0;
};

// The library's facade (one per process).
CSkyloomFacade* SKLGetSKLFacade();

namespace skl {
// The factory forms are made with now: the installed one, else the default.
CSKLControlFactoryCom& CurrentFactory();
}  // namespace skl
