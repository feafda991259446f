// The effect overlay's mount player: a user arriving on a mount gets the mount's animation in the
// middle of the overlay with a card of the user's round head picture, nickname and mount name (a
// guard-privileged user a larger presentation with a glowing back and head frame). The head picture
// is asked of the host first; entries play one at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>

#include "orvanta/app/core/BoundedQueue.h"
#include "orvanta/app/core/TimerManager.h"
#include "orvanta/app/web/ObserverManage.h"
#include "orvanta/gifts/effects/MountEnterInfo.h"
#include "orvanta/gifts/effects/MountEntryWaitList.h"
#include "platform/mfc/afx.h"
#include "platform/mfc/cstring.h"
#include "platform/skin/skyloom.h"

class CSKLImageListCom;

class CMountEnterEffectObj : public ITimerCallBack {
 public:
  static constexpr UINT kTimerId = 1025;
  static constexpr uint32_t kFrameMs = 125;
  static constexpr uint32_t kGuardBit = 2;
  // Entries ready to play, the playing one first: far beyond a normal room. Past it the newest
  // waiting entry goes (the newcomer, unless it is the user's own or a plain one before a guard's).
  static constexpr size_t kMaxPlaying = 100;

  CMountEnterEffectObj() = default;
  ~CMountEnterEffectObj() override;
  CMountEnterEffectObj(const CMountEnterEffectObj&) = delete;
  CMountEnterEffectObj& operator=(const CMountEnterEffectObj&) = delete;

  // Binds the player to the overlay and its "UIForm_MountEnter" form; 1.
  int Init(CWnd* owner, CSkinObjResBaseCom* form);
  // The overlay's window is going: stops both timers, drops the waiting and playing entries and
  // every pointer into the window.
  void Unbind();
  // Queues a copy of the entry and asks the host for the user's head picture (once for entries of
  // one user waiting together).
  void AddEntry(const MountEnterInfo& info);
  // A user's head picture (host record kind 5); an answer nobody waits for is ignored.
  void OnHeadImage(uint32_t userId, uint32_t customHead, uint32_t defaultHead, const CString& path);
  int OnTimer(UINT id) override;
  // 1 when the record is for the player's drawing control, else 0.
  int OnFreeDraw(const SKLFreeDrawInfo* info);
  CSkinObjResBaseCom* GetForm() const { return m_pForm; }

  CSkinObjResBaseCom* GetDrawControl() const { return m_pDrawControl; }
  CSkinObjResBaseCom* GetUserCard() const { return m_pUserInfoForm; }
  int Frame() const { return m_nFrame; }
  int FrameCount() const { return m_nFrameCount; }
  size_t Playing() const { return m_playList.size(); }
  size_t Waiting() const { return m_waiting.Size(); }
  const MountEnterInfo* Current() const { return m_playList.empty() ? nullptr : &m_playList.front(); }

 private:
  void CheckWaiting();
  void StopHeadWait();
  void Enqueue(const MountEnterInfo& entry);
  void PlayNext();
  bool Prepare(const MountEnterInfo& entry);
  void FillCard(const MountEnterInfo& entry);
  void PlaceDrawControl(const MountEnterInfo& entry, int width, int height);
  void PlaceCard();
  void EmptyLists();
  void DrawGuardTexts(HDC hdc, const RECT& target, const MountEnterInfo& entry) const;
  bool Guarded(const MountEnterInfo& entry) const { return (entry.guardprivilegeflag & kGuardBit) != 0; }
  static bool Own(const MountEnterInfo& entry);

  CWnd* m_pOwner = nullptr;
  CSkinObjResBaseCom* m_pForm = nullptr;
  CSkinObjResBaseCom* m_pUserInfoForm = nullptr;
  CSkinObjResBaseCom* m_pDrawControl = nullptr;
  CSKLImageListCom* m_pMountFrames = nullptr;
  CSKLImageListCom* m_pGuardBack = nullptr;
  CSKLImageListCom* m_pGuardHead = nullptr;
  struct BitmapDeleter {
    void operator()(HBITMAP bitmap) const { DeleteObject(bitmap); }
  };
  // The guarded user's round head picture for the entry playing.
  std::unique_ptr<std::remove_pointer_t<HBITMAP>, BitmapDeleter> m_guardUserHead;
  int m_nFrame = 0;
  int m_nFrameCount = 0;
  CBoundedQueue<MountEnterInfo> m_playList{"CMountEnterEffectObj", kMaxPlaying, true};
  CMountEntryWaitList m_waiting;
  CString m_strMountName;
  CTimerObserver m_headWait;
  int m_nHeadWaitId = 0;
};
