#pragma once

#include <optional>
#include <string>

class CSKLButtonCom;
class CSKLImageCom;
class CSKLRes;

// The three faces every skin button set has: "<prefix>Normal", "<prefix>Press", "<prefix>Hot".
struct SkinButtonFaces {
  CSKLImageCom* normal = nullptr;
  CSKLImageCom* press = nullptr;
  CSKLImageCom* hot = nullptr;
};

// Gives the button its normal, press and hot faces from the skin's images named after prefix and
// returns them, so the caller can set its other faces; a set with a face missing leaves the button
// as it was.
std::optional<SkinButtonFaces> SetSkinButtonFaces(CSKLButtonCom& button, CSKLRes& skin,
                                                  const std::u16string& prefix);
