// Numbers of the race window: its timers, its window states, the race states the server reports
// and the bet result codes.
#pragma once

#include "platform/win/messages.h"
#include "platform/win/types.h"

inline constexpr UINT GAMEWND_TIMER_FRAME = 3;
inline constexpr UINT GAMEWND_TIMER_START_DELAY = 6;
inline constexpr UINT GAMEWND_TIMER_HOVER_FLASH = 7;
inline constexpr UINT GAMEWND_TIMER_BLINK = 8;
inline constexpr UINT GAMEWND_TIMER_COUNTDOWN = 9;
inline constexpr UINT GAMEWND_TIMER_CHECKPOINT = 11;
inline constexpr UINT GAMEWND_TIMER_RACE_END = 12;
inline constexpr UINT GAMEWND_TIMER_BET_BLINK = 14;
inline constexpr UINT GAMEWND_TIMER_SERVER_TIMEOUT = 16;
inline constexpr UINT GAMEWND_TIMER_SERVER_RETRY = 17;

inline constexpr UINT kFrameMs = 20;
inline constexpr UINT kStartDelayMs = 600;
inline constexpr UINT kHoverFlashMs = 80;
inline constexpr UINT kBlinkMs = 60;
inline constexpr UINT kCountdownMs = 1000;
inline constexpr UINT kCheckpointMs = 2000;
inline constexpr UINT kRaceEndMs = 1500;
inline constexpr UINT kBetBlinkMs = 3000;
inline constexpr UINT kServerRetryMs = 15000;
inline constexpr uint32_t kServerSecondsCap = 3600;
inline constexpr uint32_t kServerRetries = 50;

enum GameWndState : int {
  GAMEWND_STATE_IDLE = 0,
  GAMEWND_STATE_PREPARE = 1,
  GAMEWND_STATE_CHOOSING = 2,
  GAMEWND_STATE_BET_PLACED = 3,
  GAMEWND_STATE_RACE_READY = 4,
  GAMEWND_STATE_RACING = 5,
  GAMEWND_STATE_RACE_DONE = 6,
  GAMEWND_STATE_ROUND_END = 7,
  GAMEWND_STATE_CLOSED = 8,
};

enum RaceState : int {
  RACE_STATE_IDLE = 0,
  RACE_STATE_PREPARE = 101,
  RACE_STATE_BETTING = 102,
  RACE_STATE_RACING = 103,
  RACE_STATE_RESULT = 104,
  RACE_STATE_END = 105,
  RACE_STATE_CLOSED = 1000,
};

enum BetResultCode : int {
  BET_RESULT_OK = 0,
  BET_RESULT_NO_COINS = 1,
  BET_RESULT_NOT_BETTING_TIME = 2,
  BET_RESULT_BAD_CAR = 3,
  BET_RESULT_ONE_CAR_ONLY = 4,
  BET_RESULT_BAD_AMOUNT = 5,
  BET_RESULT_FULL = 6,
  BET_RESULT_OK_STAKE = 7,
  BET_RESULT_TOO_FAST = 8,
  BET_RESULT_UNKNOWN = 9,
};

// Posted by the host link with a bet result: wParam the accepted stake or 0, lParam the code.
inline constexpr UINT WM_BETRESULT = WM_USER + 100;

// Race-area images the layout measures.
inline constexpr int kPngTrackTile = 142;
inline constexpr int kPngStartLine = 144;
inline constexpr int kPngRaceSprite = 146;

inline constexpr int kRaceCars = 6;
