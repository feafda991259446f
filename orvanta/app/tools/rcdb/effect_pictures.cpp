/*
 * Builds a list of picture names, each paired with a function that draws that picture when called.
 * Building the list draws nothing and reads only the scene file; the caller runs the draw
 * functions later, on several threads, so each one holds its own copy of the values it needs. A
 * name can occur twice in the list, and the caller then keeps the later drawing.
 */
#include "orvanta/app/tools/rcdb/effect_pictures.h"

#include <cmath>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "orvanta/app/res/ResImagePath.h"
#include "tools/art/gift_art.h"
#include "tools/art/sketch.h"

namespace {

struct StripSize {
  int width, height, frames;
};

std::vector<uint8_t> StarStrip() {
  const StripSize size{296, 218, 15};
  art::Sketch s(size.width * size.frames, size.height);
  for (int f = 0; f < size.frames; ++f) {
    // Frames lie side by side, so frame 0 has its centre at x = 148 and frame 1 at x = 444.
    const double cx = f * size.width + size.width / 2.0, cy = size.height / 2.0;
    // Over the 15 frames the star turns a fifth of a circle, 72 degrees. A five-pointed star looks
    // the same after that, so the turning repeats without a jump. The 15 must stay equal to
    // size.frames.
    s.Star(cx, cy, 80 + 8 * std::sin(f * 0.8), 34, 5, f * 2 * M_PI / 15 / 5, {1.0, 0.84, 0.1, 0.95});
    s.Text(art::U8(u8"幸运"), f * size.width, cy - 20, size.width, 40, 26, {0.75, 0.1, 0.1}, true);
  }
  return s.Png();
}

// "×" and the digits 1-9, then 0, in cells of 23 x 34.
std::vector<uint8_t> Glyphs() {
  art::Sketch s(23 * 11, 34);
  // The order fixes each glyph's place: digit 3 is in cell 3, from x = 69, while 0 is in the last
  // cell, from x = 230.
  const std::string cells[] = {art::U8(u8"×"), "1", "2", "3", "4", "5", "6", "7", "8", "9", "0"};
  for (int i = 0; i < 11; ++i)
    s.Text(cells[i], i * 23, 0, 23, 34, 30, {1.0, 0.86, 0.2}, true, art::Align::kCenter, true);
  return s.Png();
}

std::vector<uint8_t> TextBack() {
  art::Sketch s(500, 49);
  s.RoundRect(20, 10, 460, 32, 16, {1.0, 0.93, 0.97, 0.9});
  return s.Png();
}

// The gifts of scene_xml.xml with their strip sizes.
std::map<int, StripSize> SceneStrips(const std::string& programDir) {
  // If the file cannot be opened the text stays empty and the result is an empty map, not an
  // error.
  std::ifstream in(programDir + "data/scene_xml.xml");
  std::stringstream text;
  text << in.rdbuf();
  const std::string xml = text.str();
  std::map<int, StripSize> strips;
  const std::regex item("<sceneitem([^>]*)>");
  auto number = [](const std::string& attributes, const char* name) {
    std::smatch m;
    // The word boundary keeps a name from matching the tail of a longer one. A missing attribute
    // gives 0, which the check below rejects.
    const std::regex r(std::string("\\b") + name + "=\"(\\d+)\"");
    return std::regex_search(attributes, m, r) ? std::stoi(m[1]) : 0;
  };
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), item); it != std::sregex_iterator(); ++it) {
    const std::string attributes = (*it)[1];
    const int id = number(attributes, "sceneid");
    // "hight" is the spelling looked up in the file; correcting it here would lose every height.
    const StripSize size{number(attributes, "width"), number(attributes, "hight"),
                         number(attributes, "PicNum")};
    if (id > 0 && size.width > 0 && size.height > 0 && size.frames > 0 && size.frames <= 64)
      strips[id] = size;
  }
  return strips;
}

}  // namespace

std::vector<EffectPicture> EffectPictures(const std::string& programDir) {
  std::vector<EffectPicture> out;
  const std::string effects = "publicscene\\scene_effect\\other_effect\\";
  const StripSize tiers[] = {{242, 182, 8},  {305, 207, 10}, {162, 152, 8},
                             {218, 165, 14}, {245, 184, 9},  {230, 171, 7}};
  for (int level = 0; level < 6; ++level)
    out.push_back({effects + "effect_bg_level" + std::to_string(level + 1) + ".png", [=] {
                     // The last two levels share ring 4 and differ only in strip size. The capture
                     // copies the whole size table, since the function runs after this one has
                     // returned.
                     return art::TierRingStrip(std::min(level, 4), tiers[level].width, tiers[level].height,
                                               tiers[level].frames);
                   }});
  out.push_back({effects + "luck_star.png", [] { return StarStrip(); }});
  out.push_back({effects + "text_show_back.png", [] { return TextBack(); }});
  out.push_back({GetResImagePath(109), [] { return Glyphs(); }});
  const std::pair<int, StripSize> counts[] = {
      {10, {311, 83, 13}},   {30, {245, 105, 9}},    {66, {186, 155, 13}},  {188, {184, 162, 19}},
      {520, {198, 154, 24}}, {1314, {252, 176, 13}}, {3344, {316, 196, 13}}};
  // Captured by name: the fuzz build's clang cannot capture structured bindings.
  for (const auto& [count, size] : counts)
    out.push_back({GetResImagePath(108, static_cast<uint16_t>(count)), [size = size, count = count] {
                     return art::CountMedalStrip(art::U8(u8"×") + std::to_string(count), size.width,
                                                 size.height, size.frames);
                   }});
  // These come before the fixed gifts below, so a scene item with id 21, 36 or 49 gives way to the
  // fixed drawing.
  for (const auto& [id, size] : SceneStrips(programDir))
    out.push_back({GetResImagePath(104, static_cast<uint16_t>(id)), [size = size, id = id] {
                     return art::GiftEffectStrip(id, size.width, size.height, size.frames);
                   }});
  // The number-shape gifts: two frames side by side, each one copy in the shape.
  for (int id : {21, 36, 49})
    out.push_back({GetResImagePath(104, static_cast<uint16_t>(id)),
                   [=] { return art::GiftEffectStrip(id, 32, 32, 2); }});
  for (int id : {37, 48, 81, 88})
    out.push_back({GetResImagePath(105, static_cast<uint16_t>(id)),
                   [=] { return art::GiftEffectStrip(id, 200, 200, 6); }});
  // All three variants get the same drawing, number 120, under different names.
  for (int variant = 1; variant <= 3; ++variant)
    out.push_back({GetResImagePath(127, static_cast<uint16_t>(variant)),
                   [=] { return art::GiftEffectStrip(120, 160, 160, 6); }});
  return out;
}
