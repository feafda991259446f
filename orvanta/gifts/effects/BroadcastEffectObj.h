// The effect overlay's banner player: queues the broadcast banners and shows one at a time over the
// room, standing still for a while and then scrolling out to the left; a click on a banner goes to
// the channel or game it names.
#pragma once

#include "orvanta/app/core/TimerManager.h"
#include "orvanta/gifts/effects/BannerQueue.h"
#include "platform/mfc/afx.h"
#include "platform/skin/skyloom.h"

struct BroadcastInfo;

class CBroadcastEffectObj : public ITimerCallBack {
 public:
  static constexpr UINT kTimerId = 1025;
  static constexpr uint32_t kTickMs = 70;

  CBroadcastEffectObj() = default;
  ~CBroadcastEffectObj() override;
  CBroadcastEffectObj(const CBroadcastEffectObj&) = delete;
  CBroadcastEffectObj& operator=(const CBroadcastEffectObj&) = delete;

  // Binds the player to the overlay and its "UIForm_Broadcast" form.
  void Init(CWnd* owner, CSkinObjResBaseCom* form);
  // The overlay's window is going: stops the timer, drops the queue and every pointer into it.
  void Unbind();
  // Queues a copy of the banner; records of kinds that are not shown, horn texts that do not parse
  // and records before the overlay has its window are dropped.
  void AddBroadcast(const BroadcastInfo& info);
  int OnTimer(UINT id) override;
  // Paints the banner when the record is for its control; 1 when it took the paint.
  int OnFreeDraw(const SKLFreeDrawInfo* info);
  // 1 when the control is the banner's (a link on it may go to the host), else 0. `pressedAt` is
  // where the click was pressed (overlay client coordinates); without it the cursor counts, which
  // may have moved on by the time a busy program hears of the click.
  int OnClick(CSkinObjResBaseCom* control, const POINT* pressedAt = nullptr);
  // -1 when the cursor is not on the shown banner's content, else the 1-based segment under it, or
  // 0 between segments.
  int HitTest() const;
  // The same for a point in the overlay's client coordinates.
  int HitTestAt(POINT point) const;
  CSkinObjResBaseCom* GetForm() const { return m_pForm; }
  CSkinObjResBaseCom* GetControl() const { return m_pControl; }
  const CBannerQueue& Queue() const { return m_queue; }

 private:
  void LayoutSegments(BroadcastItem& item) const;
  void ApplyBackground();
  void StartShown();
  void Hide();
  void Redraw();
  CBannerQueue::Geometry Geometry() const;

  CWnd* m_pOwner = nullptr;
  CSkinObjResBaseCom* m_pForm = nullptr;
  CSkinObjResBaseCom* m_pControl = nullptr;
  RECT m_startBox{};
  CBannerQueue m_queue;
};
