// The emoticon grid of the picker: loads a set of pictures from an image pack, paints them in
// 31-px cells, follows the cell under the pointer and puts the clicked emoticon into its target.
#pragma once

#include <vector>

#include "orvanta/app/core/TimerManager.h"
#include "platform/mfc/afx.h"
#include "platform/skin/skyloom.h"

class CVideoFaceShow : public ITimerCallBack {
 public:
  struct FaceItem {
    int code = -1;
    IVQAnimatedImage* image = nullptr;  // owned
    RECT cell{};
  };

  static constexpr int kCell = 31;
  static constexpr int kColumns = 16;

  CVideoFaceShow() = default;
  ~CVideoFaceShow() override;
  CVideoFaceShow(const CVideoFaceShow&) = delete;
  CVideoFaceShow& operator=(const CVideoFaceShow&) = delete;

  void Bind(CSkinObjResBaseCom* drawControl, CWnd* owner, CSKLRichEditCom* target);
  // Set 0 (the free pictures) or 4 (the members'); other numbers do nothing.
  void LoadSet(int set);
  void Paint(const SKLFreeDrawInfo* info);
  // Points in the pop-up's client coordinates.
  void OnMouseMove(POINT pt);
  void OnLButtonUp(POINT pt, bool ctrl);
  int OnTimer(UINT /*id*/) override { return 1; }

  int GetHoveredCode() const { return m_nHovered; }
  const std::vector<FaceItem>& GetItems() const { return m_items; }
  int GetMaximum() const { return m_nMaximum; }

 private:
  void ReleaseImages();
  bool PointInControl(POINT pt) const;

  CWnd* m_pOwner = nullptr;
  CSkinObjResBaseCom* m_pDraw = nullptr;
  CSKLRichEditCom* m_pTarget = nullptr;
  std::vector<FaceItem> m_items;
  int m_nHovered = -1;
  int m_nMaximum = 5;  // emoticons an input may hold; -1: no limit
};
