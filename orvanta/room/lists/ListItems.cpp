/*
 * Trims from the end, scrolls to the top, then adds items until one cannot be made, so callers
 * must allow for fewer than they asked.
 */
#include "orvanta/room/lists/ListItems.h"

#include "platform/skin/skl_lists.h"

void KeepItemCount(CSKLScrollContainerCom* rows, size_t count) {
  if (!rows) return;
  if (count == 0) {
    rows->Clear();
    return;
  }
  while (static_cast<size_t>(rows->GetItemCount()) > count) rows->RemoveItem(rows->GetItemCount() - 1);
  if (rows->GetScrollPos() != 0) rows->ScrollTo(0);
  while (static_cast<size_t>(rows->GetItemCount()) < count)
    if (!rows->InsertItem(-1, TRUE)) break;  // no template: no items
}
