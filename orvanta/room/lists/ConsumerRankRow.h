// One row of the rich-fan rank list: rank picture, round head and flag for the top three, name,
// points.
#pragma once

#include <cstdint>
#include <string>

#include "orvanta/room/lists/GuardHeadCache.h"
#include "orvanta/room/lists/RoundHeadShelf.h"
#include "platform/mfc/cstring.h"
#include "platform/skin/skyloom.h"

struct ConsumerRankRow {
  // Binds the item's controls and shows the entry at `rank` (from 1), a top row with the head
  // picture `known` (the default one until the host has named it). The caller repaints the list
  // once it is filled. The item's data keeps the rank whose pictures it shows, so an item refilled
  // at the same place keeps them.
  void Fill(CSkinObjResBaseCom* item, uint32_t userId, const std::string& name, uint32_t points,
            uint32_t rank, const GuardHead* known = nullptr, CRoundHeadShelf* heads = nullptr);
  bool Top() const { return rank >= 1 && rank <= 3; }
  // The host's head picture, for the top three only.
  // Heads are cut once per picture on `heads` when given.
  void SetHeadImage(uint32_t customHead, uint32_t defaultHead, const CString& path,
                    CRoundHeadShelf* heads = nullptr);
  void ShowPoints(uint32_t points);

  uint32_t userId = 0;
  uint32_t rank = 0;
  CSkinObjResBaseCom* rankStatic = nullptr;
  CSkinObjResBaseCom* head = nullptr;
  CSkinObjResBaseCom* flag = nullptr;
  CSkinObjResBaseCom* nickName = nullptr;
  CSkinObjResBaseCom* point = nullptr;
};

struct ConsumerRankEntry {
  uint32_t userId = 0;
  uint32_t points = 0;
  std::string name;  // ANSI code page, at most 32 bytes
  ConsumerRankRow row;
};
