/*
 * Runs queued gifts through the overlay one after another. AddEffect starts playback when the
 * queue was empty, PlayNext finds the next gift whose pictures load, and OnTimer counts its ticks
 * and moves on once they exceed playcount. Painting is separate: OnFreeDraw only reads the layers,
 * m_current and m_dwTick that the timer side has set. The playing gift stays at the front of the
 * queue until it ends, and an emptied queue leads to StopAll.
 */
#include "orvanta/gifts/effects/GiftEffectPlayObj.h"

#include <malloc.h>

#include "orvanta/app/core/AppUtil.h"
#include "orvanta/app/core/LogFile.h"
#include "orvanta/app/core/MainCharacter.h"
#include "orvanta/app/core/RoomServices.h"
#include "orvanta/gifts/effects/EffectPlayWnd.h"
#include "platform/win/files.h"
#include "platform/win/sound.h"
#include "platform/win/win32.h"

namespace {

const IGiftCatalogue* Catalogue() {
  return GetGiftCatalogue();
}

bool RoomInFront() {
  CWnd* room = LiveRoomWindow();
  return room && room->GetSafeHwnd() && GetForegroundWindow() == room->GetSafeHwnd();
}

}  // namespace

CGiftEffectPlayObj::CGiftEffectPlayObj() : m_shapeDriver(RECT{0, 30, 1024, 720}) {}

CGiftEffectPlayObj::~CGiftEffectPlayObj() {
  Unbind();
}

void CGiftEffectPlayObj::ClearLayers() {
  m_tierBackground.Clear();
  m_giftImage.Clear();
  m_luckStar.Clear();
  m_countImage.Clear();
  m_textBanner.Clear();
  m_shapeDriver.Clear();
}

// Unlike StopAll this asks neither the overlay nor the control to redraw or hide, since the window
// is going. After it a new Init is needed before anything can be shown.
void CGiftEffectPlayObj::Unbind() {
  if (CTimerManager* timers = CTimerManager::GetInstance()) timers->KillTimer(this, -1);
  ClearLayers();
  m_queue.Clear();
  m_dwActive = 0;
  m_combo.Bind(nullptr);
  m_pOwner = nullptr;
  m_pGiftControl = nullptr;
}

int CGiftEffectPlayObj::Init(CWnd* owner, CSkinObjResBaseCom* form, CSkinObjResBaseCom* giftControl) {
  m_pOwner = owner;
  m_pGiftControl = giftControl;
  if (m_pGiftControl) m_pGiftControl->SetVisible2(TRUE, FALSE, 0);
  m_combo.Bind(form);
  return 1;
}

// An unknown item costs 0, so its gift simply joins the end of the queue.
uint32_t CGiftEffectPlayObj::PriceOf(uint32_t item) {
  uint32_t price = 0;
  const IGiftCatalogue* catalogue = Catalogue();
  if (!catalogue || !catalogue->FindItemPrice(item, &price)) return 0;
  return price;
}

void CGiftEffectPlayObj::AddEffect(const GiftEffectInfo& info) {
  const uint32_t me = OwnUserId();
  // An own id of 0 matches no sender, so a record with presenterid 0 is not taken for the user's
  // own gift.
  m_queue.Push(info, PriceOf(info.itemid), me != 0 && info.presenterid == me);
  // A longer queue means a gift is already playing, and OnTimer will reach this one in its turn.
  if (m_queue.Size() != 1) return;
  m_dwActive = 1;
  PlayNext();
  // A gift whose pictures are missing was dropped, and playback has stopped already.
  if (!m_dwActive) return;
  if (auto* overlay = dynamic_cast<CEffectPlayWnd*>(m_pOwner)) overlay->ShowAtRoomCorner();
  if (m_pGiftControl) {
    m_pGiftControl->SetVisible2(TRUE, TRUE, 0);
    if (auto* control = dynamic_cast<CSKLControlBaseCom*>(m_pGiftControl)) control->DirectRedraw2();
  }
}

// The tick restarts for each attempt, and a gift that cannot start is dropped in favour of the
// next. The loop ends with one gift running or with the queue empty and playback stopped.
void CGiftEffectPlayObj::PlayNext() {
  while (!m_queue.Empty()) {
    m_dwTick = 0;
    if (StartEffect(m_queue.Front())) return;
    m_queue.PopFront();
  }
  StopAll();
}

// Sets the timer for the kind of gift and stops the other kind's, so just one drives the tick.
// False means the gift cannot be shown and PlayNext drops it. m_current is replaced only after the
// gift's pictures have loaded.
bool CGiftEffectPlayObj::StartEffect(const GiftEffectInfo& info) {
  CTimerManager* timers = CTimerManager::GetInstance();
  const IGiftCatalogue* catalogue = Catalogue();
  const std::u16string sceneName = catalogue ? catalogue->GetSceneName(info.itemid) : u"礼物";
  // Ticks start from 0 again with each effect, so a tick number left from the last one could
  // silence a sound of this one.
  m_soundedTick = -1;
  if (IsShapeItem(info.itemid)) {
    if (timers) {
      timers->KillTimer(this, kGiftFrameTimer);
      timers->SetTimer(this, kGiftShapeTimer, 30, 1);
    }
    if (!m_shapeDriver.Init(info.itemid, info.itemnum, info.playcount)) return false;
    m_shapeDriver.Advance(0);
    m_textBanner.Build(info.itemid, info.itemnum, info.presenterid, info.presenternickname, sceneName);
    m_current = info;
    return true;
  }
  if (timers) {
    timers->KillTimer(this, kGiftShapeTimer);
    timers->SetTimer(this, kGiftFrameTimer, 200, 1);
  }
  if (!m_giftImage.Load(info.itemid, info.itemnum)) return false;
  m_tierBackground.Set(info.itemnum);
  m_luckStar.Set(info.itemid, info.getlucky);
  m_countImage.Prepare(info.itemid, info.itemnum);
  m_textBanner.Build(info.itemid, info.itemnum, info.presenterid, info.presenternickname, sceneName);
  m_current = info;
  m_combo.ShowFor(info);
  return true;
}

int CGiftEffectPlayObj::OnTimer(UINT id) {
  if (id != kGiftFrameTimer && id != kGiftShapeTimer) return 0;
  if (m_queue.Empty()) {
    if (CTimerManager* timers = CTimerManager::GetInstance()) timers->KillTimer(this, static_cast<int>(id));
    WriteLog("理论上不应该走这里来。记录下\n");
    return 1;
  }
  ++m_dwTick;
  // This refers into the queue and is dead once PopFront runs; the branch that pops returns
  // without using it again.
  const GiftEffectInfo& playing = m_queue.Front();
  GiftSceneGeometry geometry;
  const IGiftCatalogue* catalogue = Catalogue();
  if (catalogue && catalogue->FindSceneGeometry(m_giftImage.Item(), &geometry))
    m_giftImage.Advance(m_dwTick, playing.playcount, geometry);
  m_combo.Blink(m_dwTick, m_dwTick <= playing.playcount);
  // With playcount 10 on the 200 ms timer, ticks 1 to 10 belong to the effect and tick 11, about
  // 2.2 seconds in, ends it.
  if (m_dwTick > playing.playcount) {
    m_queue.PopFront();
    PlayNext();
    // The ended effect's pictures are freed: the heap's free pages go back now, not only when
    // the overlay hides, which queued effects may put off for long.
    malloc_trim(0);
    return 1;
  }
  if (IsShapeItem(playing.itemid)) m_shapeDriver.Advance(m_dwTick);
  if (m_pGiftControl && m_pGiftControl->IsVisible())
    if (auto* control = dynamic_cast<CSKLControlBaseCom*>(m_pGiftControl)) control->DirectRedraw2();
  return 1;
}

const char16_t* CGiftEffectPlayObj::SoundFor(uint32_t item, uint32_t frame) {
  if (item == 48 && frame == 12) return u"bomb.wav";
  if (item == 59 && frame == 1) return u"kiss.wav";
  if (item == 81 && frame == 1) return u"queqiao.wav";
  return nullptr;
}

// Called from painting, which may happen several times in a tick. The tick is marked only when the
// room is in front, so a repaint later in the same tick can still sound. A later tick that shows
// the same frame sounds again.
void CGiftEffectPlayObj::SoundCheck() {
  const char16_t* sound = SoundFor(m_current.itemid, m_giftImage.Frame());
  if (!sound || m_soundedTick == static_cast<int64_t>(m_dwTick) || !RoomInFront()) return;
  m_soundedTick = m_dwTick;
  const CString path = GetExeDir() + u"sound\\" + sound;
  if (PathFileExistsW(path)) PlaySoundW(path, nullptr, SND_FILENAME | SND_ASYNC);
}

// Later layers cover earlier ones: background, gift, star, count. If the catalogue has no geometry
// for the item, its strip and sound are skipped and the others are still drawn.
void CGiftEffectPlayObj::PaintOrdinary(HDC dc) {
  m_tierBackground.Draw(dc, m_dwTick);
  GiftSceneGeometry g;
  const IGiftCatalogue* catalogue = Catalogue();
  if (catalogue && catalogue->FindSceneGeometry(m_current.itemid, &g)) {
    EffectBitmap::DrawStripFrame(dc, m_giftImage.Strip(), static_cast<int>(g.offx), static_cast<int>(g.offy),
                                 static_cast<int>(g.width), static_cast<int>(g.hight), m_giftImage.Frame());
    SoundCheck();
  }
  m_luckStar.Draw(dc, m_dwTick);
  m_countImage.Draw(dc, m_dwTick);
}

int CGiftEffectPlayObj::OnFreeDraw(const SKLFreeDrawInfo* info) {
  // The control must be the gift's own and visible, with playback running; the text line then goes
  // on top of either kind of effect.
  if (!info || info->control != m_pGiftControl || !m_pGiftControl || !m_pGiftControl->IsVisible() ||
      !m_dwActive || !info->hdc || !info->target)
    return 0;
  if (IsShapeItem(m_current.itemid))
    m_shapeDriver.Draw(info->hdc, *info->target);
  else
    PaintOrdinary(info->hdc);
  m_textBanner.Draw(info->hdc);
  return 0;
}

int CGiftEffectPlayObj::OnComboSend() {
  m_combo.Send(m_current);
  return 1;
}

// The layers are let go before DirectDraw, so a repaint it causes finds the ended effect's
// pictures gone. Both timers are killed because either kind of gift may have been last.
void CGiftEffectPlayObj::StopAll() {
  ClearLayers();
  if (CTimerManager* timers = CTimerManager::GetInstance()) {
    timers->KillTimer(this, kGiftFrameTimer);
    timers->KillTimer(this, kGiftShapeTimer);
  }
  if (m_pGiftControl) {
    m_pGiftControl->DirectDraw();
    m_dwActive = 0;
  }
  if (auto* overlay = dynamic_cast<CEffectPlayWnd*>(m_pOwner)) overlay->UpdateVisibility(false);
}
