// The race area's painting, by window state, from the image pack's pictures and a few texts.
#include <cstdio>
#include <string>

#include "common/CoinText.h"
#include "common/DrawHelpers.h"
#include "game/app/PembaUserInfo.h"
#include "game/race/Money.h"
#include "game/ui/DrawTextGdiPlus.h"
#include "game/ui/GameWnd.h"
#include "platform/win/wstr.h"

namespace {

constexpr WCHAR kFace[] = u"方正";
constexpr COLORREF kWhite = RGB(255, 255, 255);

std::u16string Wide(const std::string& ansi) {
  return platform::AnsiToWide(ansi);
}

// The format must consume exactly one unsigned value. Output beyond 63 bytes is cut off.
std::string Printf(const char* format, unsigned value) {
  char text[64];
  snprintf(text, sizeof text, format, value);
  return text;
}

void Text(HDC dc, const std::u16string& text, int height, int x, int y, int weight = 700) {
  DrawTextGdiPlus(dc, text.c_str(), height, kWhite, x, y, 0, 0, weight, FALSE, kFace);
}

}  // namespace

// A picture that fails to load is skipped and the rest of the scene is still painted.
void CGameWnd::DrawImage(HDC dc, int id, int x, int y, int width, int height, BYTE alpha) {
  HBITMAP bitmap = GetPngBitmap(id);
  if (bitmap) AlphaBlendBitmap(dc, bitmap, x, y, width, height, 0, 0, 0, 0, alpha);
}

// The model's state alone picks the scene. An unknown state paints nothing.
void CGameWnd::PaintRaceArea(HDC dc, const RECT& target) {
  switch (m_race.WindowState()) {
    case GAMEWND_STATE_IDLE: DrawIdle(dc, target); break;
    case GAMEWND_STATE_PREPARE: DrawPrepare(dc, target); break;
    case GAMEWND_STATE_CHOOSING: DrawChoosing(dc, target); break;
    case GAMEWND_STATE_BET_PLACED: DrawBetPlaced(dc, target); break;
    case GAMEWND_STATE_RACE_READY: DrawRaceReady(dc, target); break;
    case GAMEWND_STATE_RACING: DrawRacing(dc, target); break;
    case GAMEWND_STATE_RACE_DONE: DrawPodium(dc, target); break;
    case GAMEWND_STATE_ROUND_END: DrawRoundEnd(dc, target); break;
    default: break;
  }
}

void CGameWnd::DrawIdle(HDC dc, const RECT& rc) {
  DrawImage(dc, 102, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
  const int countdown = m_race.m_nCountdown;
  // Zero gets a leading space, which makes it two characters wide like the counts from 10 up.
  Text(dc, Wide(countdown == 0 ? std::string(" 0") : Printf("%u", static_cast<unsigned>(countdown))), 30,
       rc.left + 215, rc.top + 13, 900);
  DrawImage(dc, 103, rc.left + 260, rc.top + 13);
}

void CGameWnd::DrawPrepare(HDC dc, const RECT& rc) {
  DrawImage(dc, 101, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
}

// Lays the six cars out in two rows of three, first the boards with their texts, then the
// counters, and last the car pictures on top. Both car loops go to a new row after car 2. With rc
// at (0, 0) and boards 100 by 110, cars 0 to 2 start at x = 2, 102 and 202 with y = 22, and car 3
// at (2, 132).
void CGameWnd::DrawBoards(HDC dc, const RECT& rc, bool betPlaced) {
  const CRaceModel& race = m_race;
  int x = rc.left + 2, y = rc.top + 22;
  for (int car = 0; car < kRaceCars; ++car) {
    const bool confirmed = betPlaced && car == race.m_nConfirmedCar;
    // Each set has one picture per car: car 4 uses 108 normally and 114 once its bet is confirmed.
    const int id = (confirmed ? 110 : 104) + car;
    DrawImage(dc, id, x, y);
    const SIZE board = GetBitmapSize(GetPngBitmap(id));
    if (confirmed) {
      Text(dc, Wide(FormatStake(race.m_fStake)) + u"Pemba币", 13, x + 38, y + 80);
    } else {
      const CarStatistics& stats = race.m_carStats[car];
      const std::string text = race.m_bBoardTextToggle == 0 ? Printf("选择:%u人", stats.chosen)
                                                            : Printf("今日获胜:%u次", stats.winsToday);
      Text(dc, Wide(text), 13, x + 5, y + 80);
    }
    if (car == 2) {
      x = rc.left + 2;
      y += board.cy;
    } else {
      x += board.cx;
    }
  }
  DrawImage(dc, 128, rc.left, rc.top + 3);
  const SIZE before = GetBitmapSize(GetPngBitmap(128));
  // Picture 128, the number and picture 127 form one line, each placed after the measured width of
  // what precedes it. If 128 is 40 wide and the digits 24, picture 127 starts at rc.left + 64.
  const SIZE digits =
      DrawDigits(dc, Printf("%u", race.m_dwChosenTotal), rc.left + before.cx, rc.top + 3, false);
  DrawImage(dc, 127, rc.left + before.cx + digits.cx, rc.top + 3);
  Text(dc, Wide(Printf("剩余:%us", static_cast<unsigned>(race.m_nCountdown))), 15, rc.left + 240, rc.top + 5);
  // Car pictures on the same pitch.
  x = rc.left + 6;
  y = rc.top + 42;
  for (int car = 0; car < kRaceCars; ++car) {
    // Before the bet is placed both the hovered and the chosen car stand out. Afterwards only the
    // confirmed one does, so moving the mouse no longer changes the picture.
    const bool highlighted =
        betPlaced ? car == race.m_nConfirmedCar : (car == race.m_nHoveredCar || car == race.m_nBetCar);
    DrawImage(dc, (highlighted ? 136 : 130) + car, x, y);
    if (!betPlaced && car == race.m_nFlashCar) {
      HBITMAP flash = GetPngBitmap(116);
      const SIZE strip = GetBitmapSize(flash);
      // Picture 116 holds its frames side by side, each 105 wide. Tick 2 copies from source x =
      // 210, and car 4 is in column 1 of row 1, so it lands at x = 105 and one strip height down.
      if (flash)
        AlphaBlendBitmap(dc, flash, rc.left + 105 * (car % 3), rc.top + 24 + strip.cy * (car / 3), 105,
                         strip.cy, 105 * static_cast<int>(race.m_dwFlashTicks), 0, 105, strip.cy, 255);
    }
    // The pitch is taken from the plain board even for a confirmed car, so a car's two board
    // pictures must be the same size for cars and boards to line up.
    const SIZE board = GetBitmapSize(GetPngBitmap(104 + car));
    if (car == 2) {
      x = rc.left + 6;
      y += board.cy;
    } else {
      x += board.cx;
    }
  }
}

void CGameWnd::DrawChoosing(HDC dc, const RECT& rc) {
  DrawBoards(dc, rc, false);
}

// The model can veto this paint, and then nothing at all is drawn for this call.
void CGameWnd::DrawBetPlaced(HDC dc, const RECT& rc) {
  if (!m_race.CheckBetPlacedPaint()) return;
  DrawBoards(dc, rc, true);
}

// Paints the starting grid and also writes the model's rectangles for background, lines and cars.
// DrawRacing takes its positions from these, so this scene has to be painted before the race is.
void CGameWnd::DrawRaceReady(HDC dc, const RECT& rc) {
  CRaceModel& race = m_race;
  const SIZE tile = GetBitmapSize(GetPngBitmap(142));
  race.m_rcBackground = {rc.left, rc.top, rc.left + tile.cx, rc.top + tile.cy};
  DrawImage(dc, 142, rc.left, rc.top);
  if (race.m_bSecondTile) DrawImage(dc, 142, race.m_rcBackground.right, rc.top);
  const SIZE line = GetBitmapSize(GetPngBitmap(144));
  DrawImage(dc, 144, rc.left + 100, rc.top);
  race.m_rcStartLine = {rc.left + 100, rc.top, rc.left + 100 + line.cx, rc.top + line.cy};
  // Begins exactly at the right edge, so the finish line is out of view at the start.
  race.m_rcFinishLine = {rc.right, rc.top, rc.right + line.cx, rc.top + line.cy};
  int y = rc.top;
  for (int car = 0; car < kRaceCars; ++car) {
    const int id = (car == race.m_nBetCar ? 166 : 160) + car;
    DrawImage(dc, id, rc.left, y);
    y += GetBitmapSize(GetPngBitmap(id)).cy + 2;
  }
  // Offsets that move each sprite from its 38-pixel lane step. Car 3 gets 38 * 3 - 18, so its top
  // is 96 below rc.top.
  static constexpr int kLift[kRaceCars] = {-17, -17, -17, -18, -19, -17};
  for (int car = 0; car < kRaceCars; ++car) {
    const SIZE sprite = GetBitmapSize(GetPngBitmap(146 + car));
    // A sprite that did not load gets no rectangle, and DrawRacing stops at the first car that has
    // none.
    if (sprite.cx <= 0) continue;
    const int top = rc.top + 38 * car + kLift[car];
    race.m_carRects[car] = RECT{rc.left, top, rc.left + sprite.cx, top + sprite.cy};
    DrawImage(dc, 146 + car, rc.left, top);
  }
  DrawCentred(dc, 172 + static_cast<int>(race.m_dwStartDelayTicks), rc);
}

// Half the spare space goes on each side: a 100-wide picture in a 300-wide area starts 100 in. A
// larger picture gets a negative offset and overlaps both edges.
void CGameWnd::DrawCentred(HDC dc, int id, const RECT& rc) {
  const SIZE size = GetBitmapSize(GetPngBitmap(id));
  DrawImage(dc, id, rc.left + (rc.right - rc.left - size.cx) / 2,
            rc.top + (rc.bottom - rc.top - size.cy) / 2);
}

// Draws from the model's current rectangles, back to front: background, lines, lane pictures, then
// cars with their overlays.
void CGameWnd::DrawRacing(HDC dc, const RECT& rc) {
  CRaceModel& race = m_race;
  DrawImage(dc, 142, race.m_rcBackground.left, race.m_rcBackground.top);
  if (race.m_bSecondTile) DrawImage(dc, 142, race.m_rcBackground.right, race.m_rcBackground.top);
  auto stretched = [&](int id, const RECT& r) {
    // Skips an empty rectangle and a line that has scrolled completely past the left edge.
    if (r.right > r.left && rc.left < r.right)
      DrawImage(dc, id, r.left, r.top, r.right - r.left, r.bottom - r.top);
  };
  stretched(144, race.m_rcStartLine);
  if (race.m_bFinishShown) stretched(145, race.m_rcFinishLine);
  int y = rc.top;
  for (int car = 0; car < kRaceCars; ++car) {
    const int id = (car == race.m_nBetCar ? 166 : 160) + car;
    DrawImage(dc, id, rc.left, y);
    y += GetBitmapSize(GetPngBitmap(id)).cy + 2;
  }
  // The background and lanes are already painted, so a refusal here leaves out only the cars and
  // what follows them.
  if (!race.CheckRacingPaint()) return;
  for (int car = 0; car < kRaceCars; ++car) {
    auto it = race.m_carRects.find(car);
    if (it == race.m_carRects.end()) break;
    const RECT& r = it->second;
    // Medals appear only once scrolling has stopped, for cars more than 257 past the left edge,
    // and each medal ends exactly at that mark.
    if (race.m_nScrollSpeed == 0 && r.left > rc.left + 257) {
      for (int place = 0; place < 3; ++place) {
        // Places hold car numbers from 1, while the loop counts from 0. A 4 in m_places[0] gives
        // picture 177 to the car with index 3.
        if (race.m_places[place] != car + 1) continue;
        const SIZE medal = GetBitmapSize(GetPngBitmap(177 + place));
        DrawImage(dc, 177 + place, rc.left + 257 - medal.cx, r.top + 22);
      }
    }
    DrawImage(dc, 146 + car, r.left, r.top);
    // The blink value must be 0 or 1, since 160 already begins the lane pictures. Alpha 210 lets
    // the car show through.
    if (race.m_moving[car]) DrawImage(dc, 158 + race.m_nBlink, r.left, r.top, 0, 0, 210);
  }
  // Lower tick values are not drawn in this scene. Tick 4 gives picture 176.
  if (race.m_dwStartDelayTicks >= 4) DrawCentred(dc, 172 + static_cast<int>(race.m_dwStartDelayTicks), rc);
}

void CGameWnd::DrawPodium(HDC dc, const RECT& rc) {
  const CRaceModel& race = m_race;
  const int x = rc.left, y = rc.top;
  DrawImage(dc, 180, x, y);
  // Until all three places are known only the background is drawn, as -1 would lead to wrong
  // picture ids.
  for (int place : race.m_places)
    if (place == -1) return;
  // Second place stands on the left, first in the middle and third on the right. Car number 1
  // gives 130, the same picture DrawBoards uses for car index 0.
  DrawImage(dc, 129 + race.m_places[1], x + 20, y + 108);
  DrawImage(dc, 129 + race.m_places[0], x + 115, y + 101);
  DrawImage(dc, 129 + race.m_places[2], x + 207, y + 107);
  if (race.m_nPlace >= 1 && race.m_nPlace <= 3) {
    DrawImage(dc, 192, x + 40, y + 25);
    const int after = x + 40 + GetBitmapSize(GetPngBitmap(192)).cx;
    const SIZE digits = DrawDigits(dc, FormatStake(race.m_fWinnings), after, y + 25, true);
    DrawImage(dc, 193, after + digits.cx, y + 25);
  } else if (race.m_fStake >= kTenthCoin || (race.m_fWinnings < kTenthCoin && race.m_nBetCar != -1)) {
    DrawImage(dc, 194, x + 85, y + 25);
  }
  DrawImage(dc, 194 + race.m_places[1], x + 49, y + 63);
  DrawImage(dc, 194 + race.m_places[0], x + 145, y + 55);
  DrawImage(dc, 194 + race.m_places[2], x + 233, y + 63);
}

// Paints the winners list over the podium: first ten row backgrounds, however few winners there
// are, then the entries. User id 0 stands for no user and matches no row.
void CGameWnd::DrawRoundEnd(HDC dc, const RECT& rc) {
  DrawPodium(dc, rc);
  const CPembaUserInfo* user = GetUserInfo();
  const uint32_t own = user ? user->GetUserId() : 0;
  const std::vector<RankEntry>& winners = m_race.RankList(0);
  int top = rc.top + 10, pitch = 0;
  for (size_t row = 0; row < 10; ++row) {
    const int id = WinnerRowPicture(row, winners, own);
    DrawImage(dc, id, rc.left + 20, top);
    // The last background's height becomes the step for every text row, so pictures 201 to 203
    // must be equally high.
    pitch = GetBitmapSize(GetPngBitmap(id)).cy;
    top += pitch;
  }
  // Only the ten rows that have backgrounds are shown.
  top = rc.top + 10;
  for (size_t row = 0; row < winners.size() && row < 10; ++row) {
    const RankEntry& entry = winners[row];
    DrawImage(dc, 204 + static_cast<int>(row), rc.left + 20, top);
    const std::string name = WinnerName(entry);
    Text(dc, Wide(name), 15, rc.left + 50, top + 5);
    Text(dc, FormatCoinText(entry.amount).GetString() + std::u16string(u"Pemba币"), 15, rc.left + 220,
         top + 5);
    top += pitch;
  }
}

// The user's own row wins over the alternating pair, so row 3 is 202 for others and 203 for its
// owner.
int CGameWnd::WinnerRowPicture(size_t row, const std::vector<RankEntry>& winners, uint32_t ownUserId) {
  if (ownUserId != 0 && row < winners.size() && winners[row].userId == ownUserId) return 203;
  return row % 2 == 0 ? 201 : 202;
}

std::string CGameWnd::WinnerName(const RankEntry& entry) {
  if (entry.name.empty()) return Printf("%u", entry.userId);
  // Names of up to 19 bytes pass unchanged. From 20 bytes on they take the shortened form.
  if (entry.name.size() + 1 <= 20) return entry.name;
  // Twenty bytes at most, never half a double-byte character, then the ellipsis.
  std::string head = entry.name.substr(0, 20);
  // The limit of 21 covers the 20 bytes kept and the terminating zero that c_str supplies.
  return hostpkt::CutAnsiName(reinterpret_cast<const uint8_t*>(head.c_str()), 21) + "…";
}

// Keeps digits and, if allowed, the first point: "1.2.3" becomes "1.23", or "123" without points.
std::string CGameWnd::FilterDigits(const std::string& text, bool allowPoint) {
  std::string kept;
  bool point = false;
  for (char c : text) {
    if (c >= '0' && c <= '9')
      kept += c;
    else if (c == '.' && allowPoint && !point) {
      kept += c;
      point = true;
    }
  }
  return kept;
}

// Places each digit after the measured width of those before it and returns the total, so callers
// can continue the line. A 7 is picture 188 in the result set and 124 in the plain one, and only
// the result set has a point, 191.
SIZE CGameWnd::DrawDigits(HDC dc, const std::string& text, int x, int y, bool resultSet) {
  SIZE total{0, 0};
  for (char c : FilterDigits(text, resultSet)) {
    const int id = c == '.' ? 191 : (resultSet ? 181 : 117) + (c - '0');
    const SIZE size = GetBitmapSize(GetPngBitmap(id));
    DrawImage(dc, id, x + total.cx, y);
    total.cx += size.cx;
    if (size.cy > total.cy) total.cy = size.cy;
  }
  return total;
}

// Rounds to one decimal and drops a zero decimal together with its point: 2.5 stays "2.5", 10
// becomes "10", and 9.96 rounds to "10.0" and ends as "10".
std::string CGameWnd::FormatStake(float coins) {
  char text[64];
  snprintf(text, sizeof text, "%.1f", static_cast<double>(coins));
  std::string s = text;
  // The last character is always the decimal, so a whole number such as 100 loses only ".0" and
  // none of its own zeros.
  if (!s.empty() && s.back() == '0' && s.size() >= 2) s.resize(s.size() - 2);
  return s;
}
