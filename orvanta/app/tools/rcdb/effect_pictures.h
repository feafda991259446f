// The gift effects' pictures of the resource database, at the frame sizes and counts the gift
// player draws them with: tier backgrounds, the lucky star, count strips and glyphs, the text
// background, and a frame strip for every gift of the program folder's data\scene_xml.xml.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct EffectPicture {
  std::string name;
  std::function<std::vector<uint8_t>()> draw;
};

// `programDir` ends with "/"; its data\scene_xml.xml names the gifts and their strips.
std::vector<EffectPicture> EffectPictures(const std::string& programDir);
