/*
 * Draws gifts and their decorations from nothing but an id, a tier or a text, and returns encoded
 * pictures. A gift's id leads to its look, whose price sets the tier and whose tier sets the
 * palette, so one price change also recolours the icon and the effect. Animations come in two
 * forms: separate frames passed to the GIF encoder, or one wide PNG with the frames side by side,
 * where frame f starts at x = f * width. No state is kept between calls, so the same arguments
 * give the same drawing.
 */
#include "tools/art/gift_art.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "tools/art/gif_writer.h"

namespace art {

namespace {

// The name does more than label the gift: LookOfGift also passes it to MotifForName, so renaming
// an entry can change its picture.
struct Known {
  int id;
  const char8_t* name;
  int price;
};

// The gifts the shipped scene list names, at the prices the demo's catalogue gives them.
constexpr Known kKnown[] = {
    {1, u8"玫瑰", 100},     {2, u8"棒棒糖", 100}, {3, u8"掌声", 200},  {4, u8"么么哒", 500},
    {5, u8"钻戒", 1000},    {6, u8"跑车", 5000},  {7, u8"游艇", 5000}, {8, u8"城堡", 50000},
    {43, u8"星星", 100},    {49, u8"月亮", 1000}, {85, u8"阳光", 0},   {90, u8"免费礼物", 0},
    {120, u8"皇冠", 20000}, {151, u8"积分卡", 0},
};

// Unnamed gifts go round these, so a panel of them is not one shape.
constexpr Motif kRound[] = {Motif::kHeart,  Motif::kFlower,  Motif::kStar,    Motif::kCake,
                            Motif::kCrown,  Motif::kRing,    Motif::kBalloon, Motif::kCar,
                            Motif::kRocket, Motif::kDiamond, Motif::kKiss,    Motif::kLollipop,
                            Motif::kBoat,   Motif::kGiftBox, Motif::kMoon,    Motif::kCastle};

}  // namespace

// Each limit belongs to the lower tier: 100 is tier 0, 101 is tier 1. Free gifts, at price 0, land
// in tier 0 too.
int TierOfPrice(int price) {
  if (price <= 100) return 0;
  if (price <= 1000) return 1;
  if (price <= 5000) return 2;
  if (price <= 20000) return 3;
  return 4;
}

GiftLook LookOfGift(int id) {
  for (const Known& k : kKnown)
    if (k.id == id) {
      std::string name = U8(k.name);
      const Motif motif = MotifForName(name, Motif::kGiftBox);
      return {name, k.price, motif, TierOfPrice(k.price)};
    }
  const int round = static_cast<int>(std::size(kRound));
  // Adding the length before the second remainder keeps a negative id inside the array: -1 % 16 is
  // -1, which becomes 15, the castle.
  const Motif motif = kRound[((id % round) + round) % round];
  // Every fifth gift a step dearer, so the tiers mix along the panel.
  static const int kPrices[] = {100, 500, 100, 2000, 10000, 100, 1000, 5000, 50000, 300};
  // Since 7 and 10 share no factor, ten ids in a row visit all ten prices, out of order. Id 9
  // gives 63 % 10 = 3, so price 2000 and tier 2.
  const int price = kPrices[((id * 7) % 10 + 10) % 10];
  return {"", price, motif, TierOfPrice(price)};
}

void DrawGift(Sketch& s, int id, double cx, double cy, double size, double phase) {
  const GiftLook look = LookOfGift(id);
  const Palette p = TierPalette(look.tier);
  cairo_t* cr = s.cr();
  // The tier's glow behind the icon.
  cairo_pattern_t* glow = cairo_pattern_create_radial(cx, cy, 0, cx, cy, size / 2);
  cairo_pattern_add_color_stop_rgba(glow, 0, p.glow.r, p.glow.g, p.glow.b, 0.55);
  cairo_pattern_add_color_stop_rgba(glow, 0.7, p.glow.r, p.glow.g, p.glow.b, 0.18);
  cairo_pattern_add_color_stop_rgba(glow, 1, p.glow.r, p.glow.g, p.glow.b, 0);
  cairo_set_source(cr, glow);
  cairo_arc(cr, cx, cy, size / 2, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_pattern_destroy(glow);
  // The motif bobs by 3% of the size and is itself drawn at 84%, which leaves it room to move. At
  // phase 0 the offset is zero, so a still icon sits centred.
  const double bob = std::sin(phase * 2 * M_PI) * size * 0.03;
  DrawMotif(cr, look.motif, cx, cy + bob, size * 0.84, p);
  // A still icon under 100 pixels goes without the twinkle. Where drawn, it varies between 0.2 and
  // 1.0 of its full size.
  if (phase > 0 || size >= 100) {  // a twinkle at the shoulder
    const double t = 0.6 + 0.4 * std::sin(phase * 2 * M_PI + 1);
    s.Star(cx + size * 0.33, cy - size * 0.33, size * 0.09 * t, size * 0.03 * t, 4, 0, {1, 1, 1, 0.95});
  }
}

std::vector<uint8_t> GiftIconPng(int id, int size) {
  Sketch s(size, size);
  DrawGift(s, id, size / 2.0, size / 2.0, size);
  return s.Png();
}

std::vector<uint8_t> GiftIconGif(int id, int size, int frames) {
  std::vector<std::unique_ptr<Sketch>> sketches;
  std::vector<GifFrame> list;
  for (int f = 0; f < frames; ++f) {
    sketches.push_back(std::make_unique<Sketch>(size, size));
    // The phase stops one step short of 1, because phase 1 would repeat the pose of frame 0 and
    // make the loop pause there.
    DrawGift(*sketches.back(), id, size / 2.0, size / 2.0, size, static_cast<double>(f) / frames);
    list.push_back({sketches.back()->pixels(), 120});
  }
  return EncodeGif(list);
}

std::vector<uint8_t> GiftEffectStrip(int id, int width, int height, int frames) {
  Sketch s(width * frames, height);
  const Palette p = TierPalette(LookOfGift(id).tier);
  cairo_t* cr = s.cr();
  const double full = std::min(width, height);
  for (int f = 0; f < frames; ++f) {
    // Unlike the looping pictures, this one runs once from start to finish, so the last frame
    // reaches t = 1. A single frame also gets 1 and shows the finished gift.
    const double t = frames > 1 ? static_cast<double>(f) / (frames - 1) : 1;
    const double cx = f * width + width / 2.0, cy = height / 2.0;
    // Scale in over the first half with a slight overshoot, then breathe.
    const double in = std::min(1.0, t * 2);
    // Growth runs from 0.35 at t = 0 through 0.70 at t = 0.25 to 1.0 at the middle. The second
    // half is one full sine wave that starts and ends at 1.0, so there is no jump where the halves
    // meet.
    const double scale =
        t < 0.5 ? 0.35 + 0.75 * in - 0.1 * in * in : 1.0 + 0.04 * std::sin((t - 0.5) * 4 * M_PI);
    // Clipping keeps sparks out of the neighbouring frames. It must be undone each round, since a
    // clip can only shrink and the next frame's would otherwise come out empty.
    cairo_save(cr);
    cairo_rectangle(cr, f * width, 0, width, height);
    cairo_clip(cr);
    // Behind the gift a burst of light, opaque: a window without a compositor shows partly clear
    // pixels over black.
    const double burst = full * 0.47 * in;
    cairo_new_path(cr);
    // Alternating long and short radii over 32 points give a 16-pointed star, which turns by half
    // a radian over the strip.
    for (int i = 0; i < 32; ++i) {
      const double r = i % 2 ? burst * 0.8 : burst, a = i * M_PI / 16 + t * 0.5;
      cairo_line_to(cr, cx + std::cos(a) * r, cy + std::sin(a) * r);
    }
    cairo_close_path(cr);
    cairo_pattern_t* glow = cairo_pattern_create_radial(cx, cy, 0, cx, cy, burst);
    cairo_pattern_add_color_stop_rgb(glow, 0, 1, 1, 1);
    cairo_pattern_add_color_stop_rgb(glow, 0.55, p.light.r, p.light.g, p.light.b);
    cairo_pattern_add_color_stop_rgb(glow, 1, p.main.r, p.main.g, p.main.b);
    cairo_set_source(cr, glow);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);
    for (int i = 0; i < 10; ++i) {  // sparks flying out
      const double a = i * 2 * M_PI / 10 + (i % 2) * 0.3;
      // The cap holds the spark centres within the burst's full radius: at t = 1 the farthest
      // would be at 0.56 of the frame but stays at 0.47.
      const double r = std::min(full * 0.47, full * (0.3 + 0.2 * t + (i % 3) * 0.03));
      const Rgba c = i % 2 ? Rgba{1, 0.95, 0.6} : p.light;
      s.Star(cx + std::cos(a) * r, cy + std::sin(a) * r, full * 0.045, full * 0.018, 4, a, c);
    }
    DrawMotif(cr, LookOfGift(id).motif, cx, cy, full * 0.7 * scale, p);
    cairo_restore(cr);
  }
  return s.Png();
}

std::vector<uint8_t> TierRingStrip(int tier, int width, int height, int frames) {
  Sketch s(width * frames, height);
  const Palette p = TierPalette(tier);
  const double r = std::min(width, height) * 0.42;
  for (int f = 0; f < frames; ++f) {
    const double cx = f * width + width / 2.0, cy = height / 2.0, turn = 2 * M_PI * f / std::max(1, frames);
    s.Ring(cx, cy, r, std::max(2.0, r * 0.06), p.main);
    s.Ring(cx, cy, r * 0.9, std::max(1.0, r * 0.02), p.light);
    for (int i = 0; i < 12; ++i) {  // beads running round the ring
      const double a = turn / 3 + i * M_PI / 6;
      s.Circle(cx + std::cos(a) * r, cy + std::sin(a) * r, std::max(2.0, r * (i % 3 ? 0.04 : 0.07)),
               i % 3 ? p.light : Rgba{1, 1, 1});
    }
    // The star goes round exactly once over the strip. Its outer tip reaches 1.14 r, about 0.48 of
    // the shorter side, so it stays in its frame without a clip.
    s.Star(cx + std::cos(turn) * r, cy + std::sin(turn) * r, r * 0.14, r * 0.05, 4, turn, {1, 1, 1});
  }
  return s.Png();
}

std::vector<uint8_t> CountMedalStrip(const std::string& text, int width, int height, int frames) {
  Sketch s(width * frames, height);
  const Palette p = TierPalette(3);
  const double r = std::min(width, height) * 0.44;
  for (int f = 0; f < frames; ++f) {
    const double cx = f * width + width / 2.0, cy = height / 2.0,
                 t = static_cast<double>(f) / std::max(1, frames);
    // The disc pulses between 0.84 and 1.0 of r and never exceeds it, so it can't spill into the
    // next frame.
    const double k = 0.92 + 0.08 * std::sin(t * 2 * M_PI);
    cairo_t* cr = s.cr();
    // Without a fresh path, cairo_arc would draw a line to its start from any current point left
    // by earlier drawing.
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, r * k, 0, 2 * M_PI);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, cy - r, 0, cy + r);
    cairo_pattern_add_color_stop_rgb(g, 0, p.light.r, p.light.g, p.light.b);
    cairo_pattern_add_color_stop_rgb(g, 1, p.dark.r, p.dark.g, p.dark.b);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    s.Ring(cx, cy, r * k * 0.86, std::max(1.5, r * 0.05), {1, 1, 1});
    s.Star(cx + std::cos(t * 2 * M_PI) * r * 0.7, cy + std::sin(t * 2 * M_PI) * r * 0.7, r * 0.16, r * 0.06,
           4, 0, {1, 1, 1});
    // Long texts shrink to fit the width: in a 100 x 100 frame four characters get 33 pixels and
    // six get 25. The length is in bytes, so a three-byte UTF-8 character counts as three and
    // shrinks the text sooner.
    s.Text(text, f * width, 0, width, height, std::min(r * 0.75, width / (text.size() * 0.5 + 1.0)),
           {1, 1, 1}, true, Align::kCenter, true);
  }
  return s.Png();
}

}  // namespace art
