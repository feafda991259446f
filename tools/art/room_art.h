// The room's other pictures in the resource database: floaters and their burst, fireworks, the
// salary fire, the phone mark, backpack items, lucky bags, the guard's arrival, the effects' tier
// backgrounds, and the banner ads web-sim serves.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace art {

// The picture of image `type` and `index` at width x height; `frames` above 1 makes an animated
// GIF. Empty for a type this file does not draw.
std::vector<uint8_t> RoomPicture(int type, int index, int width, int height, int frames);

// A mount's frame: the creature trotting, its name on a ribbon below it.
std::vector<uint8_t> MountFrame(int id, const std::string& utf8Name, int width, int height, int frame,
                                int frames);

// A banner ad: a headline and a picture in the room's colours; `variant` picks the picture.
std::vector<uint8_t> AdBanner(const std::string& utf8Headline, const std::string& utf8Line, int variant,
                              int width, int height);

}  // namespace art
