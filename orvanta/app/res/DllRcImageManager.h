// The wealth-level, wealth-star and mount image tables over the image packs: which bitmap ids,
// how many frames and what size a level, a star or a mount has.
#pragma once

#include <array>
#include <cstdint>

#include "common/Singleton.h"
#include "orvanta/app/res/MountFrames.h"
#include "platform/mfc/cstring.h"
#include "platform/win/types.h"

class CSKLImageListCom;
class CRcDbManager;

// One image strip in a pack: frames are the bitmap ids firstId, firstId + 1, ...
struct ResImageInfo {
  bool valid = true;
  int32_t firstId = 0;
  HMODULE module = nullptr;
  int32_t frameCount = 1;
  int32_t width = 0;
  int32_t height = 0;
  CString caption;  // blanks that keep the badge's width free where it stands inside text
};

class CDllRcImageManager : public Singleton<CDllRcImageManager> {
 public:
  // Over the application's packs, looked up when asked (they load after this object is made).
  CDllRcImageManager();
  // Over the given modules, with database frames from `store` (the program's when null).
  explicit CDllRcImageManager(const ImagePackModules& packs, CRcDbManager* store = nullptr);

  void GetWealthLevelImage(int level, ResImageInfo& info) const;
  void GetWealthStarImage(int level, int star, ResImageInfo& info) const;

  // Fills `list` with the mount's frames; false for mount 45 or when a pack is missing.
  bool LoadMountImageList(int mountId, CString& name, int& frameCount, int& width, int& height,
                          CSKLImageListCom* list) const;

  HMODULE Pack(ImagePack pack) const;

 private:
  bool m_bOwnPacks = false;
  ImagePackModules m_packs{};
  CRcDbManager* m_pStore = nullptr;
};
