/*
 * Runs a small state machine for each of four eggs and draws them from skin pictures. Init must
 * come first: it loads the pictures, keeps the bag's point and the band, and creates the eggs.
 * Step then moves each egg through its stages, from start to rest, and wakes a resting one. The
 * three draw methods each paint the eggs of one stage, reading what Step left behind. A click is
 * tested against the same positions and turned into a request to the server.
 */
#include "orvanta/gifts/effects/FuLinMenAnimation.h"

#include <string>

#include "BaseMsg.pb.h"
#include "common/SkinContext.h"
#include "orvanta/Net/ClientNetService.h"
#include "orvanta/app/core/Crc32Checked.h"
#include "orvanta/app/core/MainCharacter.h"
#include "orvanta/app/core/RandomSource.h"
#include "orvanta/app/core/RoomServices.h"
#include "orvanta/app/core/TipsWnd.h"
#include "orvanta/app/core/VideoChannelInfo.h"
#include "orvanta/gifts/events/FuLinMenMgrObj.h"
#include "platform/gfx/canvas.h"
#include "platform/skin/skyloom.h"

namespace {

void DrawImage(const CSKLImageCom* image, HDC hdc, const RECT& dst) {
  if (!image) return;
  platform::gfx::Canvas canvas(hdc);
  if (!canvas.drawable()) return;
  skl::Painter painter(canvas.cr());
  image->Draw(painter, dst);
  canvas.Touch(dst);
}

CSKLImageCom* SkinImage(const char16_t* name) {
  CSKLRes* skin = GetSkinContext().skin;
  return skin ? dynamic_cast<CSKLImageCom*>(skin->GetResObject(SKL_RES_IMAGE, name)) : nullptr;
}

// The index is checked against the set because skin pictures can be missing; a null result makes
// the callers skip that egg.
const CSKLImageCom* At(const std::vector<CSKLImageCom*>& set, uint8_t index) {
  return index < set.size() ? set[index] : nullptr;
}

}  // namespace

// Lengths in steps of 150 ms: the egg rises for 1.35 s, is shown for 1.8 s and has 0.6 s of last
// frames. With the one step spent in kStart, a full round takes 26 steps, or 3.9 s.
int CFuLinMenAnimation::GetFrameCount(uint32_t stage) {
  switch (stage) {
    case FuLinMenEgg::kRising: return 9;
    case FuLinMenEgg::kShown: return 12;
    case FuLinMenEgg::kLastFrames: return 4;
    default: return 0;
  }
}

void CFuLinMenAnimation::Init(POINT origin, const RECT& band) {
  m_origin = origin;
  m_band = band;
  m_maxActive = kMaxActive;
  m_eggs.clear();
  LoadImages();
  for (int i = 0; i < 4; ++i) {
    FuLinMenEgg egg;
    // A coin toss decides whether an egg sets off on the first step or rests, so the four do not
    // all move in unison.
    egg.stage = RandomSource().Below(2) == 1 ? FuLinMenEgg::kIdle : FuLinMenEgg::kStart;
    PlaceAtRandom(egg);
    m_eggs.push_back(egg);
  }
}

// A picture the skin lacks is left out, which shortens the set instead of leaving a null in it.
// The rising set holds a single picture, so a rising egg grows without changing its image.
void CFuLinMenAnimation::LoadImages() {
  m_set1.clear();
  m_set2.clear();
  if (CSKLImageCom* first = SkinImage(u"ColorEgg_1")) m_set1.push_back(first);
  for (const char16_t* name : {u"ColorEgg_1", u"ColorEgg_2", u"ColorEgg_3", u"ColorEgg_4"})
    if (CSKLImageCom* image = SkinImage(name)) m_set2.push_back(image);
  m_set3 = m_set2;
}

// Rows and columns 10 px apart around the band's centre; y first, then x.
void CFuLinMenAnimation::PlaceAtRandom(FuLinMenEgg& egg) const {
  const int rows = (m_band.bottom - m_band.top) / 10, columns = (m_band.right - m_band.left) / 10;
  // For a band from 490 to 600 there are 11 rows around 545: draws of 0 to 10 become -5 to 5, so y
  // runs from 495 to 595. This places the top-left corner, so the picture itself may reach past
  // the band.
  egg.y = (m_band.top + m_band.bottom) / 2 +
          (static_cast<int>(RandomSource().Below(static_cast<uint32_t>(std::max(rows, 0)))) - rows / 2) * 10;
  egg.x =
      (m_band.left + m_band.right) / 2 +
      (static_cast<int>(RandomSource().Below(static_cast<uint32_t>(std::max(columns, 0)))) - columns / 2) *
          10;
}

void CFuLinMenAnimation::Advance(FuLinMenEgg& egg, const std::vector<CSKLImageCom*>& set) {
  egg.frameIndex = set.empty() ? 0 : static_cast<uint8_t>((egg.frameIndex + 1) % set.size());
}

void CFuLinMenAnimation::Step() {
  // Counts the eggs that were rising or shown when this step reached them, including one that
  // moves on to its last frames in this very step. Eggs in kStart or kLastFrames do not count.
  int active = 0;
  for (FuLinMenEgg& egg : m_eggs) {
    switch (egg.stage) {
      case FuLinMenEgg::kStart:
        egg.stage = FuLinMenEgg::kRising;
        egg.framesLeft = static_cast<uint8_t>(GetFrameCount(FuLinMenEgg::kRising));
        egg.frameIndex = 0;
        PlaceAtRandom(egg);
        break;
      case FuLinMenEgg::kRising:
      case FuLinMenEgg::kShown: {
        const bool rising = egg.stage == FuLinMenEgg::kRising;
        if (egg.framesLeft > 0) --egg.framesLeft;
        if (egg.framesLeft == 0) {
          egg.stage = rising ? FuLinMenEgg::kShown : FuLinMenEgg::kLastFrames;
          egg.framesLeft = static_cast<uint8_t>(GetFrameCount(egg.stage));
          egg.frameIndex = 0;
        } else {
          // The index restarts at 0 with each stage, so with four pictures the 12 shown steps make
          // exactly three rounds.
          Advance(egg, rising ? m_set1 : m_set2);
        }
        ++active;
        break;
      }
      case FuLinMenEgg::kLastFrames:
        if (egg.framesLeft > 0) --egg.framesLeft;
        if (egg.framesLeft == 0)
          egg.stage = FuLinMenEgg::kIdle;
        else
          Advance(egg, m_set3);
        break;
      default: break;
    }
  }
  // At most one resting egg starts again: at once while fewer than two move, else now and then.
  for (FuLinMenEgg& egg : m_eggs) {
    if (egg.stage != FuLinMenEgg::kIdle) continue;
    // The limit is a threshold for waking eggs, not a cap: with two already moving, each resting
    // egg still gets its own 1 in 9 draw, and the first to win it ends the search.
    if (active < m_maxActive || RandomSource().Below(9) == 0) {
      egg.stage = FuLinMenEgg::kStart;
      break;
    }
  }
}

void CFuLinMenAnimation::DrawStage1(HDC hdc, POINT shift) const {
  constexpr int n = 9;
  for (const FuLinMenEgg& egg : m_eggs) {
    const CSKLImageCom* image = egg.stage == FuLinMenEgg::kRising ? At(m_set1, egg.frameIndex) : nullptr;
    if (!image) continue;
    const int f = egg.framesLeft;
    // framesLeft falls from 9 to 1 while rising, sliding the corner from the bag to the egg's
    // place as the size grows. With the bag at x 300, the egg at 120 and f = 3, left is 120 + 60 =
    // 180, and a 60 px wide picture is drawn 40 px wide. At f = 9 the size is zero.
    const int left = egg.x - (egg.x - m_origin.x) * f / n, top = egg.y - (egg.y - m_origin.y) * f / n;
    const RECT dst{left, top, left + image->GetWidth() * (n - f) / n, top + image->GetHeight() * (n - f) / n};
    DrawImage(image, hdc,
              RECT{dst.left + shift.x, dst.top + shift.y, dst.right + shift.x, dst.bottom + shift.y});
  }
}

void CFuLinMenAnimation::DrawStage2(HDC hdc, POINT shift) const {
  for (const FuLinMenEgg& egg : m_eggs) {
    const CSKLImageCom* image = egg.stage == FuLinMenEgg::kShown ? At(m_set2, egg.frameIndex) : nullptr;
    if (!image) continue;
    const int x = egg.x + shift.x, y = egg.y + shift.y;
    DrawImage(image, hdc, RECT{x, y, x + image->GetWidth(), y + image->GetHeight()});
  }
}

void CFuLinMenAnimation::DrawStage3(HDC hdc, POINT shift) const {
  for (const FuLinMenEgg& egg : m_eggs) {
    const CSKLImageCom* image = egg.stage == FuLinMenEgg::kLastFrames ? At(m_set3, egg.frameIndex) : nullptr;
    if (!image) continue;
    const int x = egg.x + shift.x, y = egg.y + shift.y;
    DrawImage(image, hdc, RECT{x, y, x + image->GetWidth(), y + image->GetHeight()});
  }
}

// Takes overlay client coordinates, the same as the eggs' own, so no shift is applied. The whole
// picture rectangle counts, right and bottom edges excluded. A rising egg cannot be hit, as it is
// not yet at its place or full size.
int CFuLinMenAnimation::HitTestAndRob(int x, int y) {
  bool hit = false;
  for (const FuLinMenEgg& egg : m_eggs) {
    if (egg.stage != FuLinMenEgg::kShown && egg.stage != FuLinMenEgg::kLastFrames) continue;
    // m_set2 also serves the last frames, since LoadImages makes m_set3 a copy of it.
    const CSKLImageCom* image = At(m_set2, egg.frameIndex);
    if (!image) continue;
    if (x >= egg.x && x < egg.x + image->GetWidth() && y >= egg.y && y < egg.y + image->GetHeight()) {
      hit = true;
      break;
    }
  }
  if (!hit) return 0;
  CWnd* room = LiveRoomWindow();
  const CMainCharacter* me = CMainCharacter::GetInstance();
  if (room && me && me->m_bGuest) {
    ShowGuestAccountTips(room, GetLuckyBag());
    return 1;
  }
  const uint32_t now = GetServerTime();
  // The check value is worked out as the server's protocol asks, but the request's field stays empty.
  if (CCrc32Checked_Manager* checks = CCrc32Checked_Manager::GetInstance())
    (void)checks->GetCheckCode(OwnUserId(), now);
  // The request names the channel, user, time and performer but no egg, which is why the search
  // above stops at the first hit.
  KChannelMsg::ReqRobFuLinMen rob;
  rob.set_msg(eReqRobFuLinMen);
  rob.set_channelid(CurrentChannelId());
  rob.set_userid(OwnUserId());
  rob.set_time(now);
  rob.set_performerid(CurrentPerformerId());
  if (CClientNetService* net = CClientNetService::GetInstance()) net->SendProtoMessage(rob);
  return 1;
}
