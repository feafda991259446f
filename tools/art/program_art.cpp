// The programs' own resource packs: their icons and the strings they load.
#include "platform/gfx/icons.h"
#include "tools/art/packs.h"
#include "tools/art/sketch.h"

namespace art {

namespace {

// An app icon: a rounded tile with a symbol, drawn afresh at each size.
std::vector<uint8_t> AppIcon(int size, bool game) {
  Sketch s(size, size);
  const Rgba top = game ? Rgba{0.98, 0.55, 0.15} : Rgba{0.62, 0.35, 0.95};
  const Rgba bottom = game ? Rgba{0.85, 0.2, 0.1} : Rgba{0.32, 0.12, 0.65};
  s.Panel(0, 0, size, size, size * 0.22, top, bottom);
  cairo_t* cr = s.cr();
  if (game) {  // a chequered flag
    const double cell = size * 0.14, x0 = size * 0.28, y0 = size * 0.22;
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x)
        s.RoundRect(x0 + x * cell, y0 + y * cell, cell, cell, 0,
                    (x + y) % 2 ? Rgba{0.1, 0.1, 0.1} : Rgba{1, 1, 1});
    s.RoundRect(x0 - cell * 0.6, y0, cell * 0.4, size * 0.62, 0, {0.95, 0.95, 0.95});
  } else {  // a play symbol in a ring
    s.Ring(size / 2.0, size / 2.0, size * 0.3, std::max(1.0, size * 0.06), {1, 1, 1});
    cairo_move_to(cr, size * 0.42, size * 0.35);
    cairo_line_to(cr, size * 0.66, size * 0.5);
    cairo_line_to(cr, size * 0.42, size * 0.65);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
  }
  return s.Png();
}

// An icon group `group` with one picture per size; picture ids start at `firstPicture`.
Entries IconGroup(unsigned group, unsigned firstPicture, const std::vector<int>& sizes, bool game) {
  Entries entries;
  std::vector<platform::gfx::IconEntry> directory;
  unsigned id = firstPicture;
  for (int size : sizes) {
    std::vector<uint8_t> png = AppIcon(size, game);
    directory.push_back({size, size, static_cast<uint16_t>(id), static_cast<uint32_t>(png.size())});
    entries.push_back({"#3", Id(id++), std::move(png)});
  }
  entries.push_back({"#14", Id(group), platform::gfx::EncodeIconGroup(directory, false)});
  return entries;
}

Entries String(unsigned id, const char8_t* text) {
  return {{"#6", Id(id), {text, text + std::char_traits<char8_t>::length(text)}}};
}

}  // namespace

std::vector<PackPlan> ProgramPacks() {
  PackPlan orvanta{"Orvanta.res", {}}, game{"Game.res", {}};
  orvanta.jobs.push_back([] { return IconGroup(128, 1, {16, 32, 48, 64, 128}, false); });
  orvanta.jobs.push_back([] { return String(100, u8"OLE 初始化失败。  请确保 OLE 库是正确的版本。"); });
  // The game's big icon (128) and small icon (129).
  game.jobs.push_back([] { return IconGroup(128, 1, {16, 32, 48, 64, 128}, true); });
  game.jobs.push_back([] { return IconGroup(129, 6, {16, 32}, true); });
  return {orvanta, game};
}

}  // namespace art
