/*
 * Writes the points-card count into gift 151's number text through FormatItemCount; a closed
 * switch, a gift not in the list or an item without a number text leaves the list untouched.
 */
#include "orvanta/gifts/panel/SceneNormalObj.h"

#include "orvanta/app/host/ActivitySwitch.h"

namespace {
constexpr int kSwitchPointsCard = 21;
constexpr uint32_t kPointsCardGift = 151;
}  // namespace

void CSceneNormalObj::UpdatePointsCardCount(uint32_t count) {
  const CActivitySwitch* switches = CActivitySwitch::GetInstance();
  if (!switches || !switches->IsOpen(kSwitchPointsCard)) return;
  const SceneListItem* item = FindItem(kPointsCardGift);
  if (!item || !item->numberText) return;
  item->numberText->SetVisible2(TRUE, TRUE, 0);
  if (auto* number = dynamic_cast<CSKLStaticCom*>(item->numberText)) number->SetText2(FormatItemCount(count));
}
