/*
 * Shows a message box over the live room window, unless a hook is installed, which then gets the
 * text and button set and supplies the answer itself.
 */
#include "orvanta/gifts/panel/PresentBox.h"

#include "common/SysMsgBox.h"
#include "orvanta/app/core/RoomServices.h"

namespace {

constexpr int kIconExclamation = 4;

PresentBoxHook& Hook() {
  static PresentBoxHook hook;
  return hook;
}

}  // namespace

int ShowPresentBox(const CString& text, int buttonSet) {
  if (Hook()) return Hook()(text, buttonSet);
  return ShowSysMsgBox(text, LiveRoomWindow(), buttonSet, kIconExclamation, u"Pemba提示", false);
}

void SetPresentBoxHookForTesting(PresentBoxHook hook) {
  Hook() = std::move(hook);
}
