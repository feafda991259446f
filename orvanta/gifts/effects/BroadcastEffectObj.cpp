/*
 * Turns broadcast records into laid-out banners and plays them on the overlay's free-draw control.
 * AddBroadcast builds and measures an item, queues it and starts the timer if nothing else was
 * waiting; OnTimer then asks the queue for one step and redraws, starts the next banner or hides
 * the form. Painting and hit testing both add the queue's offset to the left of m_startBox, so the
 * place that reacts to the mouse follows the place that is drawn. Init must have found the control
 * before a banner is accepted.
 */
#include "orvanta/gifts/effects/BroadcastEffectObj.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "common/DrawHelpers.h"
#include "common/SkinContext.h"
#include "orvanta/app/core/AppUtil.h"
#include "orvanta/app/core/MainCharacter.h"
#include "orvanta/app/host/HostLink.h"
#include "orvanta/app/res/DllRcImageManager.h"
#include "orvanta/app/res/ImageCache.h"
#include "orvanta/gifts/BroadcastInfo.h"
#include "orvanta/gifts/effects/EffectPlayWnd.h"
#include "platform/gfx/gdiplus.h"
#include "platform/win/win32.h"

namespace {

constexpr int kStartGap = 53;  // the start box lies this far right of the banner control
constexpr uint32_t kCodeOpenGame = 17;
constexpr uint32_t kCodeGoToChannel = 18;

// "方正" at 15 px: heavy and underlined to measure, bold to draw.
LOGFONTW BannerLogFont(LONG weight, bool underline) {
  // Layout measures with weight 900 and painting draws with 700, so the measured box leaves the
  // drawn text some room. The zeroed structure also ends the face name, as the copy below brings
  // no terminator.
  LOGFONTW lf{};
  lf.lfHeight = 15;
  lf.lfWeight = weight;
  lf.lfUnderline = underline ? 1 : 0;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfPitchAndFamily = 0x20;
  const std::u16string face = u"方正";
  std::copy(face.begin(), face.end(), lf.lfFaceName);
  return lf;
}

std::unique_ptr<Gdiplus::StringFormat> BannerFormat(Gdiplus::StringTrimming trimming) {
  // Turning hotkey prefixes off keeps an "&" in a nickname as a plain character instead of an
  // underline mark.
  auto format = std::make_unique<Gdiplus::StringFormat>(Gdiplus::StringFormat::GenericDefault());
  format->SetHotkeyPrefix(Gdiplus::HotkeyPrefixNone);
  format->SetTrimming(trimming);
  format->SetAlignment(Gdiplus::StringAlignmentNear);
  format->SetLineAlignment(Gdiplus::StringAlignmentNear);
  return format;
}

// A badge or picture stands centred in the banner's height, or at its top when taller.
float CentredTop(uint32_t height, int bannerHeight) {
  // A negative height is raised to 0 before the cast, which would otherwise make it huge. A
  // picture 20 high in a banner of 35 gets (35 - 20) / 2 = 7.
  const uint32_t h = static_cast<uint32_t>(std::max(bannerHeight, 0));
  return height < h ? static_cast<float>((h - height) / 2) : 0.0f;
}

bool Contains(const RECT& r, POINT p) {
  // Right and bottom edges are outside, so a pixel on the border of two adjoining boxes belongs to
  // one of them.
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

}  // namespace

CBroadcastEffectObj::~CBroadcastEffectObj() {
  Unbind();
}

void CBroadcastEffectObj::Unbind() {
  // The destructor comes here too, possibly after an earlier Unbind, so everything below must bear
  // being done twice. With the pointers null, AddBroadcast drops new records and painting takes
  // none.
  if (CTimerManager* timers = CTimerManager::GetInstance()) timers->KillTimer(this, -1);
  m_queue.Clear();
  m_pOwner = nullptr;
  m_pForm = nullptr;
  m_pControl = nullptr;
  m_startBox = RECT{};
}

void CBroadcastEffectObj::Init(CWnd* owner, CSkinObjResBaseCom* form) {
  m_pOwner = owner;
  m_pForm = form;
  if (!form) return;
  m_pControl = form->GetObjectByCaption(SKL_TYPE_FREEDRAW, u"SKLFreeDrawCtrl_Broadcast", 0);
  // The form stays hidden until a banner starts, while the control inside it is made visible once
  // here and then follows the form.
  form->SetVisible2(FALSE, TRUE, 0);
  if (!m_pControl) return;
  m_pControl->SetVisible2(TRUE, FALSE, 0);
  m_pControl->SetBlendWithParent(TRUE);
  const RECT r = m_pControl->GetRect();
  // A control from 100 to 700 gives a shift of 653 and a start box from 753 to 1353.
  const int shift = (r.right - r.left) + kStartGap;
  m_startBox = RECT{r.left + shift, r.top, r.right + shift, r.bottom};
}

void CBroadcastEffectObj::AddBroadcast(const BroadcastInfo& info) {
  if (!m_pOwner || !m_pOwner->GetSafeHwnd() || !m_pControl) return;
  BroadcastItem item(info);
  if (!item.Build()) return;
  // Measured before queueing, because the queue needs contentWidth to tell when the banner has
  // scrolled out.
  LayoutSegments(item);
  // An own id of 0 matches nobody, so a record whose dwUserId is 0 doesn't count as the user's
  // own.
  const uint32_t me = OwnUserId();
  // False means the item was refused or waits behind another banner; the one on show must then
  // keep its tick and offset, so nothing is restarted.
  if (!m_queue.Push(std::move(item), me != 0 && info.dwUserId == me)) return;
  ApplyBackground();
  m_queue.Start();
  if (CTimerManager* timers = CTimerManager::GetInstance()) timers->SetTimer(this, kTimerId, kTickMs, 1);
  // The form is still hidden at this point, so the overlay has to be forced to show; its own check
  // might find nothing playing.
  if (g_pEffectPlayWnd && g_pEffectPlayWnd->GetSafeHwnd()) g_pEffectPlayWnd->UpdateVisibility(true);
  if (m_pForm) m_pForm->SetVisible2(TRUE, TRUE, 0);
}

int CBroadcastEffectObj::OnTimer(UINT id) {
  if (id != kTimerId) return 0;
  if (!m_pForm) {  // unbound: nothing left to move
    if (CTimerManager* timers = CTimerManager::GetInstance()) timers->KillTimer(this, kTimerId);
    return 1;
  }
  // Any result but -1 counts as hovering, the gaps between segments included. A frozen step leaves
  // the tick alone, so the hold goes on from where it stopped.
  switch (m_queue.Advance(Geometry(), HitTest() != -1)) {
    case CBannerQueue::Step::kEmpty:
    case CBannerQueue::Step::kFinished: Hide(); break;
    case CBannerQueue::Step::kFrozen:
    case CBannerQueue::Step::kStill: break;
    case CBannerQueue::Step::kRedraw:
    case CBannerQueue::Step::kScrolled: Redraw(); break;
    case CBannerQueue::Step::kNext:
      // Advance has already popped the old banner and called the queue's Start, so only the
      // background, timer and form are renewed here.
      StartShown();
      Redraw();
      break;
  }
  return 1;
}

CBannerQueue::Geometry CBroadcastEffectObj::Geometry() const {
  CBannerQueue::Geometry g;
  if (!m_pControl) return g;
  const RECT r = m_pControl->GetRect();
  g.controlLeft = r.left;
  g.controlRight = r.right;
  g.startLeft = m_startBox.left;
  return g;
}

void CBroadcastEffectObj::StartShown() {
  ApplyBackground();
  if (CTimerManager* timers = CTimerManager::GetInstance()) timers->SetTimer(this, kTimerId, kTickMs, 1);
  if (m_pForm) m_pForm->SetVisible2(TRUE, TRUE, 0);
}

void CBroadcastEffectObj::ApplyBackground() {
  if (m_queue.Empty() || !m_pForm) return;
  CSKLRes* skin = GetSkinContext().skin;
  auto* image =
      skin ? dynamic_cast<CSKLImageCom*>(skin->GetResObject(SKL_RES_IMAGE, u"VideoTrumpet_BG")) : nullptr;
  m_pForm->SetBackgroundImage(image);
  m_pForm->DirectDraw(TRUE);
}

void CBroadcastEffectObj::Hide() {
  // Nothing is left to move: the timer stops until the next banner arrives.
  if (CTimerManager* timers = CTimerManager::GetInstance()) timers->KillTimer(this, kTimerId);
  if (m_pControl) m_pControl->DirectDraw(TRUE);
  // The form must be hidden before UpdateVisibility(false), which keeps the overlay up as long as
  // this form is visible.
  if (m_pForm) m_pForm->SetVisible2(FALSE, TRUE, 0);
  if (g_pEffectPlayWnd && g_pEffectPlayWnd->GetSafeHwnd()) g_pEffectPlayWnd->UpdateVisibility(false);
}

void CBroadcastEffectObj::Redraw() {
  if (auto* control = dynamic_cast<CSKLControlBaseCom*>(m_pControl)) control->DirectRedraw2(nullptr);
}

void CBroadcastEffectObj::LayoutSegments(BroadcastItem& item) const {
  const RECT r = m_pControl ? m_pControl->GetRect() : RECT{};
  const int bannerHeight = r.bottom - r.top;
  HWND window = m_pOwner ? m_pOwner->GetSafeHwnd() : nullptr;
  HDC windowDc = GetDC(window);
  HDC dc = CreateCompatibleDC(windowDc);
  float x = 0;
  {
    // The inner block ends the life of the graphics and font objects before the DC they were made
    // on is deleted.
    Gdiplus::Graphics graphics(dc);
    const LOGFONTW lf = BannerLogFont(900, true);
    Gdiplus::Font font(dc, &lf);
    const auto format = BannerFormat(Gdiplus::StringTrimmingEllipsisCharacter);
    for (BannerSegment& segment : item.segments) {
      switch (segment.type) {
        case BannerSegment::kText: {
          const CString text = AnsiToWide(segment.text);
          Gdiplus::RectF measured;
          // The 2000 x 100 box bounds the measurement; a longer text would be measured only as far
          // as it fits.
          graphics.MeasureString(text.GetString(), text.GetLength(), &font, Gdiplus::RectF(0, 0, 2000, 100),
                                 format.get(), &measured);
          segment.x = x;
          segment.y = 5;
          segment.width = measured.Width;
          segment.height = measured.Height;
          x += measured.Width;
          break;
        }
        case BannerSegment::kWealthBadge: {
          ResImageInfo level;
          if (const CDllRcImageManager* packs = CDllRcImageManager::GetInstance())
            packs->GetWealthLevelImage(static_cast<int>(item.info.dwWealthLevel), level);
          const uint32_t w = static_cast<uint32_t>(std::max(level.width, 0));
          const uint32_t h = static_cast<uint32_t>(std::max(level.height, 0));
          segment.x = x;
          segment.y = CentredTop(h, bannerHeight);
          segment.width = static_cast<float>(w);
          segment.height = static_cast<float>(h);
          // Badges and pictures are followed by one spare pixel, while texts join directly: a
          // badge 30 wide at x 0 puts the next piece at 31.
          x += static_cast<float>(w) + 1;
          break;
        }
        case BannerSegment::kPicture:
          segment.x = x;
          segment.y = CentredTop(segment.pictureHeight, bannerHeight);
          segment.width = static_cast<float>(segment.pictureWidth);
          segment.height = static_cast<float>(segment.pictureHeight);
          x += static_cast<float>(segment.pictureWidth) + 1;
          break;
        default: break;
      }
    }
  }
  DeleteDC(dc);
  ReleaseDC(window, windowDc);
  // The fraction is dropped, so pieces ending at 412.7 give a width of 412. Scrolling, hovering
  // and clicks all use this figure.
  item.contentWidth = static_cast<int32_t>(x);
}

int CBroadcastEffectObj::OnFreeDraw(const SKLFreeDrawInfo* info) {
  // Returning 0 lets the overlay offer the paint to its other players; from here on the control is
  // known to be the banner's, and 1 is returned even if nothing can be drawn.
  if (!info || !m_pControl || info->control != m_pControl) return 0;
  const BroadcastItem* item = m_queue.Front();
  if (!m_pControl->IsVisible() || !item || !info->hdc || !info->target) return 1;
  // On the first tick of a banner the offset cancels the start gap: with the control at 100 and
  // the start box at 753 the offset is -653, so the content begins exactly at the target's left.
  const RECT control = m_pControl->GetRect();
  // The start box counts in window coordinates; the target may lie elsewhere in another DC.
  const float left =
      static_cast<float>(info->target->left + (m_startBox.left - control.left) + m_queue.Offset());
  const float top = static_cast<float>(info->target->top);

  Gdiplus::Graphics graphics(info->hdc);
  const LOGFONTW lf = BannerLogFont(700, false);
  Gdiplus::Font font(info->hdc, &lf);
  const auto format = BannerFormat(Gdiplus::StringTrimmingNone);
  const CDllRcImageManager* packs = CDllRcImageManager::GetInstance();
  CImageCache* cache = GetImageCache();
  for (const BannerSegment& segment : item->segments) {
    const float x = left + segment.x, y = top + segment.y;
    switch (segment.type) {
      case BannerSegment::kText: {
        const CString text = AnsiToWide(segment.text);
        Gdiplus::SolidBrush brush{Gdiplus::Color(segment.colour)};
        graphics.DrawString(text.GetString(), text.GetLength(), &font,
                            Gdiplus::RectF(x, y, segment.width, segment.height), format.get(), &brush);
        break;
      }
      case BannerSegment::kWealthBadge: {
        if (!packs || !cache) break;
        ResImageInfo level, star;
        packs->GetWealthLevelImage(static_cast<int>(item->info.dwWealthLevel), level);
        packs->GetWealthStarImage(static_cast<int>(item->info.dwWealthLevel),
                                  static_cast<int>(item->info.dwWealthStar), star);
        // The star is drawn second, over the level image and in the same box, which layout sized
        // from the level image alone.
        for (const ResImageInfo* strip : {&level, &star}) {
          // Also keeps a strip without frames from causing a division by zero in the modulo below.
          if (strip->frameCount <= 0 || !strip->module) continue;
          // The frame changes every third tick, matching the redraws during the hold. With 4
          // frames, tick 14 gives 14 / 3 = 4, and 4 % 4 = 0, the first frame again.
          const int frame = strip->firstId + (m_queue.Tick() / 3) % strip->frameCount;
          AlphaBlendBitmap(info->hdc, cache->GetResBitmap(strip->module, static_cast<uint32_t>(frame)),
                           static_cast<int>(x), static_cast<int>(y), static_cast<int>(segment.width),
                           static_cast<int>(segment.height), 0, 0, 0, 0, 255, FALSE);
        }
        break;
      }
      case BannerSegment::kPicture:
        if (segment.picture)
          AlphaBlendBitmap(info->hdc, segment.picture.get(), static_cast<int>(x), static_cast<int>(y),
                           static_cast<int>(segment.width), static_cast<int>(segment.height), 0, 0, 0, 0, 255,
                           FALSE);
        break;
      default: break;
    }
  }
  return 1;
}

int CBroadcastEffectObj::HitTest() const {
  if (!m_pOwner || !m_pOwner->GetSafeHwnd()) return -1;
  POINT cursor{};
  // If the cursor can't be read or converted, the answer is "not on the banner", so the banner
  // keeps moving.
  if (!GetCursorPos(&cursor) || !ScreenToClient(m_pOwner->GetSafeHwnd(), &cursor)) return -1;
  return HitTestAt(cursor);
}

int CBroadcastEffectObj::HitTestAt(POINT cursor) const {
  const BroadcastItem* item = m_queue.Front();
  if (!item || !m_pControl) return -1;
  const RECT r = m_pControl->GetRect();
  const int x0 = m_startBox.left + m_queue.Offset();
  // The content's box, cut at the control's right edge only: left of the control lies the
  // banner's trumpet, and resting there holds a banner that is scrolling out.
  const RECT visible{x0, r.top, std::min<int>(r.right, x0 + item->contentWidth), r.bottom};
  if (visible.left >= visible.right || visible.top >= visible.bottom) return -1;
  int index = 1;
  for (const BannerSegment& segment : item->segments) {
    const int left = x0 + static_cast<int>(segment.x);
    // Boxes use whole pixels: the position and width are cut down, and only the height is rounded.
    RECT box{left, r.top + static_cast<int>(segment.y), left + static_cast<int>(segment.width),
             r.top + static_cast<int>(segment.y) + static_cast<int>(std::lround(segment.height))};
    box.left = std::max(box.left, visible.left);
    // A segment wholly past the control's right edge ends up with right at or before left, so it
    // contains no point.
    box.right = std::min(box.right, visible.right);
    if (Contains(box, cursor)) return index;
    ++index;
  }
  return Contains(visible, cursor) ? 0 : -1;
}

int CBroadcastEffectObj::OnClick(CSkinObjResBaseCom* control, const POINT* pressedAt) {
  if (!control || control != m_pControl) return 0;
  const BroadcastItem* item = m_queue.Front();
  // A click beside the content is still claimed with 1 but leads nowhere. Which segment was hit
  // doesn't matter, as the whole banner is one link.
  if (!item || (pressedAt ? HitTestAt(*pressedAt) : HitTest()) == -1) return 1;
  const uint32_t value = static_cast<uint32_t>(item->linkValue);
  // A channel link of 0 sends nothing, whereas a game link is sent whatever its value.
  if (item->linkKind == BroadcastItem::kChannelLink && item->linkValue != 0)
    SendHostCode(kCodeGoToChannel, value);
  else if (item->linkKind == BroadcastItem::kGameLink)
    SendHostCode(kCodeOpenGame, value);
  return 1;
}
