// A list test's pictures as the program has them: the store's key, the resource store and the
// default-heads pack, loaded from the program folder and let go when the test ends.
#pragma once

#include <string>

#include "orvanta/app/core/AppUtil.h"
#include "orvanta/app/core/SetupConfig.h"
#include "orvanta/app/res/RcDbManager.h"
#include "platform/win/files.h"
#include "platform/win/window.h"

class ProgramPictures {
 public:
  // `headsPack` is the program context's slot for the default-heads pack.
  explicit ProgramPictures(HMODULE& headsPack)
      : headsPack_(headsPack), keyLoaded_(LoadKey()), store_(RcDbLocations{Folder(), ""}) {
    headsPack_ = LoadLibraryW(GetExeDir() + u"../bin/packdelta.dll");
  }
  ~ProgramPictures() {
    if (headsPack_) FreeLibrary(headsPack_);
    headsPack_ = nullptr;
  }
  ProgramPictures(const ProgramPictures&) = delete;
  ProgramPictures& operator=(const ProgramPictures&) = delete;

  bool Loaded() const { return keyLoaded_ && headsPack_ != nullptr; }

 private:
  static bool LoadKey() {
    GetSetupConfig()->Load(GetExeDir() + u"../bin/Orvanta_setup.ini");
    return true;
  }
  static std::string Folder() { return platform::NativePath((GetExeDir() + u"../bin/").str()); }

  HMODULE& headsPack_;
  bool keyLoaded_;  // the store reads its key when it is made
  CRcDbManager store_;
};
