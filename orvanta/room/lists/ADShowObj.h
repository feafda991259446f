// The ad carousel: pictures from the web service, rotated, each opening its page on a click.
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "orvanta/app/core/TimerManager.h"
#include "orvanta/app/web/HttpObserver.h"
#include "orvanta/room/lists/AdCarousel.h"
#include "platform/mfc/afx.h"
#include "platform/skin/skyloom.h"

class CADShowObj : public ITimerCallBack {
 public:
  CADShowObj() = default;
  CADShowObj(const CADShowObj&) = delete;
  CADShowObj& operator=(const CADShowObj&) = delete;

  // The room's "UIForm_ADShow" and the room; 0 when either is missing, else 1.
  int InitUI(CSkinObjResBaseCom* root, CWnd* owner);
  int OnTimer(UINT id) override;
  // 1 when taken, else 0.
  int OnClick(CSkinObjResBaseCom* control);
  // 1 when the record is for the picture control, else 0.
  int OnFreeDraw(const SKLFreeDrawInfo* info);
  bool OnAdListReply(bool ok, const uint8_t* data, unsigned long size);

  const CAdCarousel& Carousel() const { return m_carousel; }
  // Ad `index`'s radio box and picture (null until loaded).
  CSkinObjResBaseCom* RadioOf(size_t index) const;
  HBITMAP PictureOf(size_t index) const;

 private:
  CSkinObjResBaseCom* m_pRoot = nullptr;
  CWnd* m_pOwner = nullptr;
  CSkinObjResBaseCom* m_pPicture = nullptr;  // "SKLFreeDrawCtrl_ADShow"
  CSkinObjResBaseCom* m_pRadioTemplate = nullptr;
  CSkinObjResBaseCom* m_pIndicators = nullptr;  // "UIForm_ADSelectList"

  struct BitmapDeleter {
    void operator()(HBITMAP bitmap) const;
  };
  using Picture = std::unique_ptr<std::remove_pointer_t<HBITMAP>, BitmapDeleter>;
  struct AdView {
    int id = 0;
    CSkinObjResBaseCom* radio = nullptr;
    Picture picture;
  };

  void SetupAds();
  void LayoutIndicators();
  void LoadPicture(int id, const std::string& path);
  void SelectRadio(size_t index, BOOL notify);

  CAdCarousel m_carousel;
  std::vector<AdView> m_views;  // parallel to the carousel's ads
  CHttpObserver m_http;
};
