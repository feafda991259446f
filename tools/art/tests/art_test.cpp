#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <regex>
#include <string>

#include "platform/gfx/icons.h"
#include "platform/gfx/image_decoder.h"
#include "platform/win/resources.h"
#include "testing/test_files.h"
#include "tools/art/gift_art.h"
#include "tools/art/motif.h"
#include "tools/art/race_car.h"
#include "tools/art/room_art.h"
#include "tools/art/sketch.h"

namespace {

// Every gift of the scene list web-sim serves is drawn under that name, as a motif its name asks
// for: never the shape a name without a known word falls back to.
TEST(GiftArt, EveryCatalogueNameGetsAMotifOfItsOwn) {
  const std::string list =
      test_child::ReadWholeFile(test_child::BuildProgramFolder() + "/webdata/api/scenelist.json");
  const std::regex entry(R"re("sceneId":\s*(\d+),\s*"sceneName":\s*"([^"]*)")re");
  int names = 0;
  for (std::sregex_iterator it(list.begin(), list.end(), entry), end; it != end; ++it, ++names) {
    const int id = std::stoi((*it)[1]);
    const std::string name = (*it)[2];
    const art::Motif asked = art::MotifForName(name, art::Motif::kCount);
    EXPECT_NE(asked, art::Motif::kCount) << name << ": no word of it is known";
    const art::GiftLook look = art::LookOfGift(id);
    EXPECT_EQ(look.name, name) << id;
    EXPECT_EQ(look.motif, asked) << name;
  }
  EXPECT_GE(names, 10) << "the scene list was not read";
}

// Dearer never means a lower tier, the whole range is used, and every gift's colours follow its price.
TEST(GiftArt, TiersRiseWithPrice) {
  int last = art::TierOfPrice(0);
  EXPECT_EQ(last, 0);
  for (int price = 0; price <= 200000; price += 50) {
    const int tier = art::TierOfPrice(price);
    EXPECT_GE(tier, last) << price;
    last = tier;
  }
  EXPECT_EQ(last, 4);
  for (int id = 1; id <= 200; ++id)
    EXPECT_EQ(art::LookOfGift(id).tier, art::TierOfPrice(art::LookOfGift(id).price)) << id;
}

// Every kind of picture the room asks the database for comes out drawn at the size asked.
TEST(RoomArt, EachTypeIsDrawnAtItsSize) {
  const struct {
    int type, index, width, height, frames;
  } cases[] = {
      {1, 0, 34, 16, 1},     {2, 0, 20, 20, 1},      {75, 0, 60, 60, 1},    {93, 0, 80, 80, 1},
      {101, 5, 120, 120, 1}, {102, 5, 48, 48, 4},    {103, 7, 160, 160, 6}, {104, 99, 48, 48, 1},
      {105, 3, 48, 48, 1},   {106, 8, 300, 60, 1},   {112, 3, 36, 36, 1},   {113, 0, 1638, 81, 1},
      {114, 0, 200, 200, 1}, {117, 0, 300, 300, 1},  {119, 151, 32, 32, 1}, {120, 0, 18, 18, 1},
      {120, 16, 18, 18, 1},  {121, 18, 16, 16, 1},   {125, 10, 32, 14, 1},  {126, 1, 20, 20, 1},
      {127, 2, 48, 48, 1},   {210, 20, 300, 300, 1}, {211, 1, 300, 300, 1}, {300, 62, 45, 45, 1},
      {301, 115, 65, 65, 4}, {350, 69, 60, 60, 1},
  };
  for (const auto& c : cases) {
    const std::vector<uint8_t> bytes = art::RoomPicture(c.type, c.index, c.width, c.height, c.frames);
    const auto image = platform::gfx::DecodeImage(bytes.data(), bytes.size(), "picture");
    ASSERT_TRUE(image) << c.type;
    EXPECT_EQ(image->width(), c.width) << c.type;
    EXPECT_EQ(image->height(), c.height) << c.type;
    EXPECT_EQ(image->frames.size(), static_cast<size_t>(c.frames)) << c.type;
  }
  EXPECT_TRUE(art::RoomPicture(9999, 0, 10, 10, 1).empty());
}

// The strip plays one cell per frame, each holding the gift (not a clear cell).
TEST(GiftArt, EffectStripDrawsEveryFrame) {
  const std::vector<uint8_t> bytes = art::GiftEffectStrip(5, 160, 160, 6);
  const auto image = platform::gfx::DecodeImage(bytes.data(), bytes.size(), "strip");
  ASSERT_TRUE(image);
  ASSERT_EQ(image->width(), 960);
  const platform::gfx::Pixmap& pixels = *image->frames[0].pixels;
  for (int f = 0; f < 6; ++f) {
    int drawn = 0;
    for (int y = 0; y < 160; ++y)
      for (int x = f * 160; x < (f + 1) * 160; ++x) drawn += (pixels.Pixel(x, y) >> 24) != 0;
    EXPECT_GT(drawn, 160 * 160 / 20) << "frame " << f;
  }
}

// Both programs' icon groups hold every size a window manager asks for.
TEST(ProgramArt, IconGroupsHoldEverySize) {
  const char* dir = std::getenv("ORVANTA_PROGRAM_DIR");
  ASSERT_NE(dir, nullptr);
  for (const char* file : {"Orvanta.res", "Game.res"}) {
    std::vector<platform::PackEntry> entries;
    ASSERT_TRUE(platform::ReadResourcePack(std::string(dir) + "/" + file, &entries)) << file;
    std::vector<int> sizes;
    for (const auto& e : entries) {
      if (e.type != "#14" || e.name != "#128") continue;
      for (const auto& icon : platform::gfx::ParseIconGroup(e.data.data(), e.data.size(), false)) {
        sizes.push_back(icon.width);
        const std::string key = "#" + std::to_string(icon.id);
        bool drawn = false;
        for (const auto& p : entries)
          if (p.type == "#3" && p.name == key) {
            const auto image = platform::gfx::DecodeImage(p.data.data(), p.data.size(), key);
            drawn = image && image->width() == icon.width && image->height() == icon.height;
          }
        EXPECT_TRUE(drawn) << file << " " << icon.width;
      }
    }
    EXPECT_EQ(sizes, (std::vector<int>{16, 32, 48, 64, 128})) << file;
  }
}

// The number on a car's door shows at both sizes the packs draw, the race sprite's small car too:
// the disc holds dark digit pixels, and they differ from car to car.
TEST(RaceCarArt, TheDoorShowsTheCarsNumberAtEverySize) {
  const struct { int w, h; } sizes[] = {{54, 24}, {85, 36}};
  for (auto [w, h] : sizes) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    std::vector<std::vector<bool>> digits;
    for (int car = 0; car < art::kRaceCars; ++car) {
      art::Sketch s(w, h);
      art::DrawRaceCar(s, 0, 0, w, h, car, false);
      cairo_surface_flush(cairo_get_target(s.cr()));
      const platform::gfx::Pixmap& px = *s.pixels();
      const int cx = w / 2, cy = static_cast<int>(h * 0.585), r = 4;
      std::vector<bool> dark;
      int count = 0;
      for (int y = cy - r; y <= cy + r; ++y)
        for (int x = cx - r; x <= cx + r; ++x) {
          const uint32_t p = px.Pixel(x, y);
          const bool d =
              (p >> 24) > 0x80 && ((p >> 16) & 0xFF) < 0xA0 && ((p >> 8) & 0xFF) < 0xA0 && (p & 0xFF) < 0xA0;
          dark.push_back(d);
          count += d;
        }
      EXPECT_GT(count, 3) << "car " << car;
      digits.push_back(dark);
    }
    for (int car = 1; car < art::kRaceCars; ++car) EXPECT_NE(digits[car], digits[0]) << "car " << car;
  }
}

}  // namespace
