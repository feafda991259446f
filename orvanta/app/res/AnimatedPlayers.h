// Animated pictures in skin controls, stepped by software timer 1025 every 200 ms: a GIF or PNG
// of the resource database (its owner draws the current frame), and the wealth badge with its
// star strip (drawn here on the control's free-draw paint).
#pragma once

#include <cstdint>
#include <vector>

#include "orvanta/app/core/TimerManager.h"
#include "platform/mfc/cstring.h"
#include "platform/skin/skyloom.h"

class CRcDbManager;

inline constexpr int kAnimationTimer = 1025;
inline constexpr uint32_t kAnimationIntervalMs = 200;

class CGifPlayerObj : public ITimerCallBack {
 public:
  // Images come from the application's skin and the program's store unless others are given.
  CGifPlayerObj() = default;
  CGifPlayerObj(CSKLRes* skin, CRcDbManager* store) : m_pSkin(skin), m_pStore(store) {}
  ~CGifPlayerObj() override;
  CGifPlayerObj(const CGifPlayerObj&) = delete;
  CGifPlayerObj& operator=(const CGifPlayerObj&) = delete;

  void Init(CSKLControlBaseCom* control, int imageType, uint16_t index);
  bool LoadFromRcDb(IVQAnimatedImage* image, const CString& name);
  void Play();
  void Stop();
  int OnTimer(UINT id) override;

  IVQAnimatedImage* image() const { return m_pImage; }
  uint32_t frame() const { return m_dwFrame; }
  bool loaded() const { return m_bLoaded; }

 private:
  CSKLControlBaseCom* m_pControl = nullptr;
  IVQAnimatedImage* m_pImage = nullptr;
  bool m_bLoaded = false;
  uint32_t m_dwFrame = 0;
  CSKLRes* m_pSkin = nullptr;
  CRcDbManager* m_pStore = nullptr;
};

class CWealthPlayerObj : public ITimerCallBack {
 public:
  CWealthPlayerObj() = default;
  ~CWealthPlayerObj() override = default;
  CWealthPlayerObj(const CWealthPlayerObj&) = delete;
  CWealthPlayerObj& operator=(const CWealthPlayerObj&) = delete;

  bool SetWealth(int level, int star);
  void Play();
  void Stop();
  int OnTimer(UINT id) override;
  // The free-draw paint of WM_SKL_FREEDRAW: true when the record is this badge's control.
  bool OnPaint(const SKLFreeDrawInfo* info);

  CSKLControlBaseCom* m_pControl = nullptr;  // set by the owner
  uint32_t frame() const { return m_dwFrame; }
  const std::vector<HBITMAP>& levelFrames() const { return m_vecLevelFrames; }
  const std::vector<HBITMAP>& starFrames() const { return m_vecStarFrames; }

 private:
  bool m_bLoaded = false;
  uint32_t m_dwFrame = 0;
  std::vector<HBITMAP> m_vecLevelFrames;  // owned by the image cache
  std::vector<HBITMAP> m_vecStarFrames;
};
