/*
 * Plays mount entries one after another on the effect overlay. AddEntry parks an entry until the
 * host answers with a head picture or the wait runs out; Enqueue then moves it to the play list,
 * whose front is the entry on screen. PlayNext prepares that front entry's images, card and
 * control, OnTimer advances the frame and moves the card, and OnFreeDraw paints the frame when the
 * control is redrawn. The image lists and frame counters are shared by all entries, so they must
 * be emptied and refilled between two of them.
 */
#include "orvanta/gifts/effects/MountEnterEffectObj.h"

#include <malloc.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "common/DrawHelpers.h"
#include "orvanta/app/core/AppUtil.h"
#include "orvanta/app/core/Helpers.h"
#include "orvanta/app/core/LogFile.h"
#include "orvanta/app/core/MainCharacter.h"
#include "orvanta/app/core/ProgramContext.h"
#include "orvanta/app/host/HostLink.h"
#include "orvanta/app/host/HostRecord.h"
#include "orvanta/app/res/BitmapHelpers.h"
#include "orvanta/app/res/DllRcImageManager.h"
#include "orvanta/app/res/EncodedStrip.h"
#include "orvanta/app/res/RcDbManager.h"
#include "orvanta/app/res/ResImagePath.h"
#include "orvanta/gifts/effects/EffectPlayWnd.h"
#include "orvanta/gifts/effects/MountCardPlacer.h"
#include "platform/gfx/canvas.h"
#include "platform/gfx/gdiplus.h"
#include "platform/win/win32.h"

namespace {

constexpr int kGuardBackType = 210, kGuardBackFrames = 20;
constexpr int kGuardHeadType = 211, kGuardHeadFrames = 28;
constexpr int kGuardMinWidth = 1000, kGuardMinHeight = 593;
constexpr int kHeadSide = 60;
constexpr uint32_t kRoaringMount = 20;

CSKLImageListCom* NewImageList() {
  return dynamic_cast<CSKLImageListCom*>(CreateSKLImageList());
}

// The user's head picture cut to a circle; the caller owns it.
HBITMAP RoundHead(const MountEnterInfo& entry) {
  HBITMAP square = LoadUserHeadBitmap(entry.customHead ? TRUE : FALSE, static_cast<int>(entry.defaultHead),
                                      AnsiToWide(entry.headPath), kHeadSide, kHeadSide);
  if (!square) return nullptr;
  std::unique_ptr<Gdiplus::Bitmap> picture(CreateBitmapFromHBITMAP(square));
  HBITMAP round = picture ? CropBitmapToCircle(picture.get()) : nullptr;
  if (!round) return square;  // no mask: the square picture rather than none
  DeleteObject(square);
  return round;
}

// An image of a list stretched into `dst`.
void DrawListImage(const CSKLImageListCom* list, int index, HDC hdc, const RECT& dst) {
  // A missing list or picture, or a DC that cannot be drawn on, leaves the target as it was.
  const skl::PixmapPtr* pixmap = list ? list->Get(index) : nullptr;
  if (!pixmap || !*pixmap) return;
  platform::gfx::Canvas canvas(hdc);
  if (!canvas.drawable()) return;
  skl::Painter(canvas.cr()).Picture(**pixmap, dst);
  canvas.Touch(dst);
}

// A series of the store's pictures kept encoded: the list decodes each as it plays.
void LoadSeries(CSKLImageListCom* list, int type, int count) {
  CRcDbManager* store = GetRcDbManager();
  if (!list || !store) return;
  CEncodedStrip strip;
  // The stored pictures are numbered from 1, not 0.
  for (int i = 1; i <= count; ++i) strip.AddStored(store, GetResImagePath(type, static_cast<uint16_t>(i)));
  strip.FillList(list);  // an image the store does not have is left out
}

template <typename T>
T* Find(CSkinObjResBaseCom* parent, int type, const char16_t* caption) {
  // A control of another class under the same caption comes back as null, just like a missing one,
  // so callers need a single check.
  return parent ? dynamic_cast<T*>(parent->GetObjectByCaption(type, caption, 0)) : nullptr;
}

void Redraw(CSkinObjResBaseCom* control) {
  if (auto* c = dynamic_cast<CSKLControlBaseCom*>(control)) c->DirectRedraw2(nullptr);
}

}  // namespace

CMountEnterEffectObj::~CMountEnterEffectObj() {
  Unbind();
}

// Also run by the destructor, possibly after an earlier call, so each step must bear repeating.
// The image lists are emptied but not dropped, and a later Init takes them up again.
void CMountEnterEffectObj::Unbind() {
  StopHeadWait();
  if (CTimerManager* timers = CTimerManager::GetInstance()) timers->KillTimer(this, -1);
  m_waiting.Clear();
  m_playList.clear();
  EmptyLists();
  m_nFrame = m_nFrameCount = 0;
  m_pOwner = nullptr;
  m_pForm = nullptr;
  m_pUserInfoForm = nullptr;
  m_pDrawControl = nullptr;
}

int CMountEnterEffectObj::Init(CWnd* owner, CSkinObjResBaseCom* form) {
  m_pOwner = owner;
  m_pForm = form;
  // The result is 1 even without a form; the pointers then stay null and the other methods test
  // them before use.
  if (!form) return 1;
  m_pUserInfoForm = form->GetObjectByCaption(SKL_TYPE_FORM, u"UIForm_UserInfo", 0);
  if (m_pUserInfoForm) m_pUserInfoForm->SetVisible2(FALSE, FALSE, 0);
  m_pDrawControl = form->GetObjectByCaption(SKL_TYPE_FREEDRAW, u"SKLFreeDrawCtrl_Mount", 0);
  form->SetVisible2(FALSE, FALSE, 0);
  if (!m_pMountFrames) m_pMountFrames = NewImageList();
  if (!m_pGuardBack) m_pGuardBack = NewImageList();
  if (!m_pGuardHead) m_pGuardHead = NewImageList();
  return 1;
}

void CMountEnterEffectObj::AddEntry(const MountEnterInfo& info) {
  MountEnterInfo entry = info;
  entry.tick = GetTickCount();
  // Read before Add, since afterwards the new entry would itself count as waiting and the host
  // would not be asked.
  const bool asked = entry.cherishid != 0 && m_waiting.Waits(entry.cherishid);
  if (!m_waiting.Add(entry, Guarded(entry) ? 1 : 0, Own(entry))) return;
  if (entry.cherishid != 0 && !asked) {
    // The host may answer while this send waits; the answer then finds the entry waiting.
    HostRecordWriter ask(kHostAskHeadImage);
    ask.U32(entry.cherishid);
    SendToHost(ask.data(), ask.size());
  }
  // If the answer came during the send, the list is empty again here and no timer is needed. The
  // id test keeps a second timer from starting beside a running one.
  if (m_waiting.Size() == 1 && m_nHeadWaitId == 0)
    m_nHeadWaitId = m_headWait.AddTimer(false, [this](int) { CheckWaiting(); });
}

void CMountEnterEffectObj::CheckWaiting() {
  // An entry whose answer does not come in time plays all the same, so a silent host cannot hold
  // it back for good.
  for (const MountEnterInfo& entry : m_waiting.Expire(GetTickCount())) Enqueue(entry);
  if (m_waiting.Empty()) StopHeadWait();
}

void CMountEnterEffectObj::StopHeadWait() {
  if (m_nHeadWaitId == 0) return;
  if (CTimerManager* timers = CTimerManager::GetInstance()) timers->KillTimer(&m_headWait, m_nHeadWaitId);
  // Zero stands for no timer running; without this reset AddEntry would not start the next one.
  m_nHeadWaitId = 0;
}

void CMountEnterEffectObj::OnHeadImage(uint32_t userId, uint32_t customHead, uint32_t defaultHead,
                                       const CString& path) {
  // One answer may release several entries, since a user with more than one waiting is asked about
  // once.
  for (const MountEnterInfo& entry : m_waiting.Answer(userId, customHead, defaultHead, WideToAnsi(path)))
    Enqueue(entry);
  if (m_waiting.Empty()) StopHeadWait();
}

bool CMountEnterEffectObj::Own(const MountEnterInfo& entry) {
  const uint32_t own = OwnUserId();
  // An own id of 0 matches nobody; without that test entries with a cherishid of 0 would pass for
  // the user's own.
  return own != 0 && entry.cherishid == own;
}

void CMountEnterEffectObj::Enqueue(const MountEnterInfo& entry) {
  if (!m_playList.Push(entry, Guarded(entry) ? 1 : 0, Own(entry)).added) return;
  // With more than one entry the player is already running, and OnTimer reaches this one when
  // those ahead have ended.
  if (m_playList.size() != 1) return;
  // Set before PlayNext, which kills the timer when no entry can be loaded. The other way round,
  // the timer would be left running on an empty list.
  if (CTimerManager* timers = CTimerManager::GetInstance()) timers->SetTimer(this, kTimerId, kFrameMs, 1);
  PlayNext();
  // An entry whose mount could not be loaded leaves nothing to show.
  if (m_playList.empty()) return;
  const bool overlay = g_pEffectPlayWnd && g_pEffectPlayWnd->GetSafeHwnd();
  // Shown before a hidden overlay maps, the form's first frame is composed as the overlay shows:
  // one present, where a form shown after it would present the overlay without it first.
  if (m_pForm && overlay && !g_pEffectPlayWnd->IsWindowVisible()) m_pForm->SetVisible2(TRUE, FALSE, 0);
  if (overlay) g_pEffectPlayWnd->UpdateVisibility(true);
  if (m_pForm) m_pForm->SetVisible2(TRUE, TRUE, 0);
}

void CMountEnterEffectObj::PlayNext() {
  // Entries whose images fail to load are dropped one by one until one is ready, which leaves the
  // frame timer running for it. When none is left, the timer stops and the form is hidden.
  while (!m_playList.empty()) {
    m_nFrame = 0;
    if (Prepare(m_playList.front())) return;
    m_playList.pop_front();
  }
  if (CTimerManager* timers = CTimerManager::GetInstance()) timers->KillTimer(this, kTimerId);
  if (m_pForm) {
    m_pForm->DirectDraw(TRUE);
    m_pForm->SetVisible2(FALSE, TRUE, 0);
  }
  if (g_pEffectPlayWnd && g_pEffectPlayWnd->GetSafeHwnd()) g_pEffectPlayWnd->UpdateVisibility(false);
}

bool CMountEnterEffectObj::Prepare(const MountEnterInfo& entry) {
  // Zeroed so that a failed load leaves no count from the entry before; OnFreeDraw paints nothing
  // while it is 0. The load also fills the mount name and size, which FillCard and
  // PlaceDrawControl need afterwards.
  m_nFrameCount = 0;
  const CDllRcImageManager* packs = CDllRcImageManager::GetInstance();
  int width = 0, height = 0;
  if (!m_pMountFrames || !packs ||
      !packs->LoadMountImageList(static_cast<int>(entry.mountid), m_strMountName, m_nFrameCount, width,
                                 height, m_pMountFrames)) {
    WriteLog("mount enter effect load Image fail!\n");
    return false;
  }
  if (Guarded(entry)) {
    if (m_pGuardBack) m_pGuardBack->DeleteImageList();
    if (m_pGuardHead) m_pGuardHead->DeleteImageList();
    LoadSeries(m_pGuardBack, kGuardBackType, kGuardBackFrames);
    LoadSeries(m_pGuardHead, kGuardHeadType, kGuardHeadFrames);
    m_guardUserHead.reset(RoundHead(entry));  // cut once, drawn every frame
  }
  FillCard(entry);
  PlaceDrawControl(entry, width, height);
  return true;
}

void CMountEnterEffectObj::FillCard(const MountEnterInfo& entry) {
  if (!m_pUserInfoForm) return;
  if (!CMountCardPlacer::HasCard(entry.mountid, Guarded(entry))) {
    m_pUserInfoForm->SetVisible2(FALSE, TRUE, 0);
    return;
  }
  // Inside a hidden form the card draws nothing yet: the form's own show draws it.
  m_pUserInfoForm->SetVisible2(TRUE, m_pForm && m_pForm->IsVisible() ? TRUE : FALSE, 0);
  // Without a head control the picture has no taker, so its handle is deleted here.
  if (auto* head = Find<CSKLLogoObjCom>(m_pUserInfoForm, SKL_TYPE_LOGO, u"LogoObj_Head"))
    head->SetImageHandle(RoundHead(entry));
  else if (HBITMAP unused = RoundHead(entry))
    DeleteObject(unused);
  // The length is capped at the array's 33 bytes, so a name without a NUL is not read past its
  // end.
  const std::string nick(entry.channelnickname, strnlen(entry.channelnickname, sizeof entry.channelnickname));
  if (auto* name = Find<CSKLStaticCom>(m_pUserInfoForm, SKL_TYPE_STATIC, u"Static_Name"))
    name->SetText2(AnsiToWide(nick));
  if (auto* mount = Find<CSKLStaticCom>(m_pUserInfoForm, SKL_TYPE_STATIC, u"Static_MountName"))
    mount->SetText2(m_strMountName);
  if (auto* prompt = Find<CSKLStaticCom>(m_pUserInfoForm, SKL_TYPE_STATIC, u"Static_Prompt1"))
    prompt->SetText2(u"领着");
  if (CSkinObjResBaseCom* prompt = m_pUserInfoForm->GetObjectByCaption(SKL_TYPE_STATIC, u"Static_Prompt2", 0))
    prompt->SetVisible2(TRUE, FALSE, 0);
}

void CMountEnterEffectObj::PlaceDrawControl(const MountEnterInfo& entry, int width, int height) {
  if (!m_pDrawControl || !m_pOwner || !m_pOwner->GetSafeHwnd()) return;
  if (Guarded(entry)) {
    // A guarded 800 x 600 mount gets a 1000 x 600 control, leaving room for the back, head frame
    // and texts.
    width = std::max(width, kGuardMinWidth);
    height = std::max(height, kGuardMinHeight);
  }
  RECT client{};
  GetClientRect(m_pOwner->GetSafeHwnd(), &client);
  // The image is centred, then the control reaches 80 px further up and 9 px further down. A 600 x
  // 400 mount in a 1200 x 800 client gets the rectangle 300, 120, 900, 609.
  const int x = ((client.right - client.left) - width) / 2;
  const int y = ((client.bottom - client.top) - height) / 2;
  m_pDrawControl->SetRect(RECT{x, y - 80, x + width, y + height + 9}, nullptr, TRUE);
}

int CMountEnterEffectObj::OnTimer(UINT id) {
  if (id != kTimerId) return 0;
  if (m_playList.empty()) {
    if (CTimerManager* timers = CTimerManager::GetInstance()) timers->KillTimer(this, kTimerId);
    WriteLog("理论上不应该走这里来。记录下\n");
    return 1;
  }
  ++m_nFrame;
  // With 20 frames, ticks 1 to 20 show the entry and tick 21 ends it, 2625 ms in all at 125 ms a
  // tick. On tick 20 OnFreeDraw already paints nothing.
  if (m_nFrame > m_nFrameCount) {
    // The order matters: PlayNext takes whatever is at the front and fills the shared lists, so
    // the finished entry must be gone and its images emptied first.
    m_playList.pop_front();
    EmptyLists();
    if (m_pUserInfoForm) m_pUserInfoForm->SetVisible2(FALSE, FALSE, 0);
    PlayNext();
    if (m_pForm) m_pForm->DirectDraw(TRUE);
    // The entry's strip and frames are freed: the heap's free pages go back at once, as a busy
    // room's queued effects may keep the overlay from hiding for long.
    malloc_trim(0);
    return 1;
  }
  // The frame number passes 2 once per entry, so the sound starts once.
  if (m_playList.front().mountid == kRoaringMount && m_nFrame == 2) PlaySoundFile(u"dasheng.wav", false);
  PlaceCard();
  if (m_pDrawControl && m_pDrawControl->IsVisible()) Redraw(m_pDrawControl);
  return 1;
}

void CMountEnterEffectObj::EmptyLists() {
  // The pictures go while the list objects stay for the next entry.
  for (CSKLImageListCom* list : {m_pMountFrames, m_pGuardBack, m_pGuardHead})
    if (list) list->DeleteImageList();
  m_guardUserHead.reset();
}

void CMountEnterEffectObj::PlaceCard() {
  if (!m_pDrawControl || !m_pForm || !m_pUserInfoForm || m_playList.empty()) return;
  const MountEnterInfo& entry = m_playList.front();
  // The same test as in FillCard, so a card hidden there is not brought back by a later frame.
  if (!CMountCardPlacer::HasCard(entry.mountid, Guarded(entry))) return;
  const RECT card = m_pUserInfoForm->GetRect();
  const MountCardPlace place = CMountCardPlacer::Place(m_pDrawControl->GetRect(), m_pForm->GetRect(),
                                                       SIZE{card.right - card.left, card.bottom - card.top},
                                                       m_nFrame, m_nFrameCount, entry.mountid);
  // A false value does not hide the card; it just leaves its visibility alone.
  if (place.show) m_pUserInfoForm->SetVisible2(TRUE, TRUE, 0);
  m_pUserInfoForm->SetRect(place.rect, nullptr, TRUE);
}

int CMountEnterEffectObj::OnFreeDraw(const SKLFreeDrawInfo* info) {
  // 0 tells the caller that the record belongs to another control. From here on the answer is 1,
  // even when there is nothing to paint.
  if (!info || !m_pDrawControl || info->control != m_pDrawControl) return 0;
  if (!m_pDrawControl->IsVisible() || m_nFrame >= m_nFrameCount || !info->hdc || !info->target ||
      m_playList.empty())
    return 1;
  const MountEnterInfo& entry = m_playList.front();
  const RECT& t = *info->target;
  const bool guard = Guarded(entry);
  // Loops a list shorter than the mount's animation: frame 23 of 20 images shows image 3. Callers
  // must check for a count above 0 first, or the modulo divides by zero.
  auto frameOf = [&](const CSKLImageListCom* list) { return m_nFrame % list->GetImageCount(); };
  // Painted from back to front: glowing back, mount, user's head, head frame, then texts.
  if (guard && m_pGuardBack && m_pGuardBack->GetImageCount() > 0)
    DrawListImage(m_pGuardBack, frameOf(m_pGuardBack), info->hdc, t);
  if (m_pMountFrames && m_pMountFrames->GetImageCount() > 0)
    DrawListImage(m_pMountFrames, frameOf(m_pMountFrames), info->hdc, t);
  if (!guard) return 1;

  // The presentation's places count in the window; the target may lie elsewhere in another DC.
  const RECT control = m_pDrawControl->GetRect();
  // With the control at 100 in the window and the target at 0, dx is -100 and the head picture
  // moves from 360 to 260.
  const int dx = t.left - control.left, dy = t.top - control.top;
  if (m_nFrame > 3 && m_guardUserHead)
    AlphaBlendBitmap(info->hdc, m_guardUserHead.get(), 360 + dx, 489 + dy, 62, 62, 0, 0, 0, 0, 255, FALSE);
  if (m_pGuardHead && m_pGuardHead->GetImageCount() > 0) {
    const int count = m_pGuardHead->GetImageCount();
    int index = m_nFrame;
    // The head frame plays in, holds its fourth image from the end, and plays its last three as
    // the mount ends. With 28 images and 60 frames, frames 0 to 23 show their own image, 24 to 56
    // show image 24, and 57 to 59 show 25 to 27.
    if (m_nFrameCount - 4 < m_nFrame && m_nFrame < m_nFrameCount)
      index = count + m_nFrame - m_nFrameCount;
    else if (m_nFrame >= count - 4)
      index = count - 4;
    // A list of fewer than four images would otherwise give a negative index: with 2 images the
    // hold position is -2, which becomes 0.
    index = std::clamp(index, 0, count - 1);
    DrawListImage(m_pGuardHead, index, info->hdc, RECT{t.left, t.top + 300, t.right, t.bottom});
  }
  // With 60 frames the texts stand from frame 4 to 56, gone before the head frame's closing images
  // begin. The rectangle carries just the shift in its left and top.
  if (m_nFrame > 3 && m_nFrame < m_nFrameCount - 3) DrawGuardTexts(info->hdc, RECT{dx, dy, 0, 0}, entry);
  return 1;
}

void CMountEnterEffectObj::DrawGuardTexts(HDC hdc, const RECT& shift, const MountEnterInfo& entry) const {
  const CProgramContext* context = CProgramContext::GetInstance();
  // Without a program context the second face and the smaller height are used.
  const bool yaHei = context && context->m_bHasYaHeiFont;
  LOGFONTW lf{};
  lf.lfHeight = yaHei ? 21 : 20;
  lf.lfWeight = FW_BOLD;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfPitchAndFamily = FF_SWISS;
  const std::u16string face = yaHei ? u"微软雅黑" : u"宋体";
  // The copy brings no terminator; the zeroed structure supplies it after these short names.
  std::copy(face.begin(), face.end(), lf.lfFaceName);
  Gdiplus::Graphics graphics(hdc);
  Gdiplus::Font font(hdc, &lf);
  Gdiplus::SolidBrush brush{Gdiplus::Color(0xFFFFF600)};
  const float dx = static_cast<float>(shift.left), dy = static_cast<float>(shift.top);
  Gdiplus::StringFormat centred;
  centred.SetAlignment(Gdiplus::StringAlignmentCenter);
  centred.SetLineAlignment(Gdiplus::StringAlignmentCenter);
  // The mount name is centred in its box, while the nickname below starts at its box's left edge.
  // Both boxes are in window coordinates and need the shift.
  graphics.DrawString(m_strMountName.GetString(), m_strMountName.GetLength(), &font,
                      Gdiplus::RectF(460 + dx, 520 + dy, 100, 18), &centred, &brush);
  const CString nick = AnsiToWide(
      std::string(entry.channelnickname, strnlen(entry.channelnickname, sizeof entry.channelnickname)));
  Gdiplus::StringFormat left;
  graphics.DrawString(nick.GetString(), nick.GetLength(), &font, Gdiplus::RectF(440 + dx, 500 + dy, 190, 21),
                      &left, &brush);
}
