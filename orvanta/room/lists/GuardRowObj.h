// One row of the guard list: round head, guard symbol and level, nickname.
#pragma once

#include <cstdint>
#include <string>

#include "orvanta/room/lists/GuardHeadCache.h"
#include "orvanta/room/lists/RoundHeadShelf.h"
#include "platform/mfc/cstring.h"
#include "platform/skin/skyloom.h"

class GuardRowObj {
 public:
  // Binds the row's controls in `item` and shows the guard, a real guard with the head picture
  // `known` (the default one until the host has named it). Heads are cut once per picture on
  // `heads` when given. An item refilled shows what a fresh one would; its data names the symbol and
  // level it shows, which stay while they are the same.
  void Fill(CSkinObjResBaseCom* item, uint32_t userId, const std::string& name, uint32_t guardMode,
            uint32_t cherishLevel, const GuardHead* known = nullptr, CRoundHeadShelf* heads = nullptr);
  void SetHeadImage(uint32_t customHead, uint32_t defaultHead, const CString& path,
                    CRoundHeadShelf* heads = nullptr);

  // The symbol picture for a guard: 0 for a paid mode, else the first level of its band of three.
  static int SymbolFor(uint32_t guardMode, uint32_t cherishLevel);

  uint32_t userid = 0;
  CSkinObjResBaseCom* item = nullptr;
  CSkinObjResBaseCom* head = nullptr;
  CSkinObjResBaseCom* flag = nullptr;
  CSkinObjResBaseCom* flagLevel = nullptr;
  CSkinObjResBaseCom* nickName = nullptr;
};

// A head picture 44 x 44 cut to a circle; null when it cannot be made.
HBITMAP RoundGuardHead(uint32_t customHead, uint32_t defaultHead, const CString& path);
