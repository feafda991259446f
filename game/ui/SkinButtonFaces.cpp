/*
 * Looks up a button's face images by name in the skin and touches the button only after all three
 * are found.
 */
#include "game/ui/SkinButtonFaces.h"

#include "platform/skin/skl_controls.h"
#include "platform/skin/skl_res.h"

std::optional<SkinButtonFaces> SetSkinButtonFaces(CSKLButtonCom& button, CSKLRes& skin,
                                                  const std::u16string& prefix) {
  auto image = [&](const char16_t* state) {
    // A resource of another type casts to null, so it counts as a missing face.
    return dynamic_cast<CSKLImageCom*>(skin.GetResObject(SKL_RES_IMAGE, (prefix + state).c_str()));
  };
  SkinButtonFaces found{image(u"Normal"), image(u"Press"), image(u"Hot")};
  if (!found.normal || !found.press || !found.hot) return std::nullopt;
  button.SetGraphicsImage(0, found.normal);
  button.SetGraphicsImage(1, found.press);
  button.SetGraphicsImage(3, found.hot);
  return found;
}
