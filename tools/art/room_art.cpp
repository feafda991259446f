/*
 * Draws the room's pictures in code and returns them as encoded image bytes. RoomPicture picks a
 * drawing by type number and either calls one of the other art modules or runs a local helper
 * through Make or Strip, which own the Sketch and do the encoding. MountFrame and AdBanner stand
 * apart: each composes one PNG directly, back to front. Sizes are mostly fractions of the
 * requested width and height, so a drawing scales with its picture. No state is carried from one
 * call to the next here, so a picture depends on its arguments alone.
 */
#include "tools/art/room_art.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "tools/art/badge_art.h"
#include "tools/art/gif_writer.h"
#include "tools/art/gift_art.h"
#include "tools/art/motif.h"
#include "tools/art/sketch.h"

namespace art {

namespace {

const Rgba kRoomViolet{0.24, 0.12, 0.42}, kRoomPink{1.0, 0.36, 0.62};

// Stacks three flames on one base, largest first, so the paler inner ones stay visible. With h =
// 100 they rise 100, 72 and 44. `flicker` shifts the tip and bends the left side; 0 gives the
// still shape.
void Flame(Sketch& s, double cx, double base, double h, double flicker) {
  cairo_t* cr = s.cr();
  const Rgba layers[] = {{0.95, 0.25, 0.08}, {1.0, 0.55, 0.1}, {1.0, 0.88, 0.4}};
  for (int i = 0; i < 3; ++i) {
    const double k = 1.0 - i * 0.28, w = h * 0.42 * k, top = base - h * k;
    cairo_move_to(cr, cx, top + flicker * h * 0.05);
    cairo_curve_to(cr, cx + w * 0.2, top + h * 0.3 * k, cx + w, base - h * 0.35 * k, cx + w * 0.6, base);
    cairo_curve_to(cr, cx + w * 0.2, base + h * 0.05, cx - w * 0.2, base + h * 0.05, cx - w * 0.6, base);
    cairo_curve_to(cr, cx - w, base - h * 0.35 * k, cx - w * 0.2 + flicker, top + h * 0.3 * k, cx,
                   top + flicker * h * 0.05);
    cairo_set_source_rgb(cr, layers[i].r, layers[i].g, layers[i].b);
    cairo_fill(cr);
  }
}

void Phone(Sketch& s, int w, int h) {
  const double pw = w * 0.46, ph = h * 0.8, x = (w - pw) / 2, y = (h - ph) / 2;
  s.Panel(x, y, pw, ph, pw * 0.16, {0.35, 0.35, 0.42}, {0.15, 0.15, 0.2});
  s.Panel(x + pw * 0.1, y + ph * 0.12, pw * 0.8, ph * 0.7, 2, kRoomPink.Lighter(0.3),
          kRoomViolet.Lighter(0.2));
  s.Circle(w / 2.0, y + ph * 0.91, pw * 0.07, {0.8, 0.8, 0.85});
  s.Star(w / 2.0, y + ph * 0.45, pw * 0.22, pw * 0.09, 5, 0, {1, 1, 1});
}

// A burst of sparks of one hue; `t` 0..1 opens it.
void Firework(Sketch& s, double cx, double cy, double r, Rgba c, double t) {
  cairo_t* cr = s.cr();
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int ring = 0; ring < 2; ++ring)
    for (int i = 0; i < 16; ++i) {
      // The 16 spokes stand 22.5 degrees apart, and the outer ring is turned by half a step so
      // that its spokes fall between the inner ones. Fully open, the inner spokes run from 0.2 to
      // 0.55 of r and the outer from 0.45 to 0.95.
      const double a = i * M_PI / 8 + ring * M_PI / 16;
      const double r0 = r * (0.2 + 0.25 * ring) * t, r1 = r * (0.55 + 0.4 * ring) * t;
      cairo_move_to(cr, cx + std::cos(a) * r0, cy + std::sin(a) * r0);
      cairo_line_to(cr, cx + std::cos(a) * r1, cy + std::sin(a) * r1);
      const Rgba k = ring ? c : c.Lighter(0.5);
      cairo_set_source_rgba(cr, k.r, k.g, k.b, 0.9);
      cairo_set_line_width(cr, std::max(1.5, r * 0.035));
      cairo_stroke(cr);
      s.Circle(cx + std::cos(a) * r1, cy + std::sin(a) * r1, std::max(1.2, r * 0.03), k.Lighter(0.4));
    }
  s.Circle(cx, cy, r * 0.08, {1, 1, 1, 0.9});
}

// Draws the bag from fractions of the picture. `door` shifts the red by 4 degrees of hue, 355 for
// door 0 and 359 for door 1, while `k` sets the number of stars through its remainder by 4.
void LuckyBag(Sketch& s, int w, int h, int door, int k) {
  cairo_t* cr = s.cr();
  const Rgba red = Hsv(355 + door * 4, 0.85, 0.9);
  const double cx = w / 2.0;
  cairo_move_to(cr, cx - w * 0.18, h * 0.3);  // body
  cairo_curve_to(cr, cx - w * 0.5, h * 0.45, cx - w * 0.45, h * 0.95, cx, h * 0.95);
  cairo_curve_to(cr, cx + w * 0.45, h * 0.95, cx + w * 0.5, h * 0.45, cx + w * 0.18, h * 0.3);
  cairo_close_path(cr);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, h * 0.3, 0, h * 0.95);
  const Rgba top = red.Lighter(0.3), bottom = red.Darker(0.25);
  cairo_pattern_add_color_stop_rgb(g, 0, top.r, top.g, top.b);
  cairo_pattern_add_color_stop_rgb(g, 1, bottom.r, bottom.g, bottom.b);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  cairo_move_to(cr, cx - w * 0.2, h * 0.12);  // the tied neck
  cairo_line_to(cr, cx + w * 0.2, h * 0.12);
  cairo_line_to(cr, cx + w * 0.12, h * 0.3);
  cairo_line_to(cr, cx - w * 0.12, h * 0.3);
  cairo_close_path(cr);
  cairo_set_source_rgb(cr, red.r, red.g, red.b);
  cairo_fill(cr);
  // The gold band spans 0.27 to 0.33 of the height, covering the seam at 0.3 where neck and body
  // meet, so it has to come after both.
  s.RoundRect(cx - w * 0.16, h * 0.27, w * 0.32, h * 0.06, 2, {1.0, 0.82, 0.3});
  s.Circle(cx, h * 0.63, w * 0.2, {1.0, 0.82, 0.3});
  s.Text(U8(u8"福"), cx - w * 0.2, h * 0.63 - w * 0.2, w * 0.4, w * 0.4, w * 0.26, {0.75, 0.08, 0.08}, true);
  // More glitter on the bigger prizes.
  for (int i = 0; i < k % 4; ++i)
    s.Star(w * (0.2 + 0.3 * i), h * 0.2, w * 0.06, w * 0.025, 4, 0, {1, 0.95, 0.6});
}

// Pictures and GIFs of the same drawing; `draw(s, phase)`.
template <class Draw>
std::vector<uint8_t> Make(int w, int h, int frames, Draw draw) {
  // One frame or fewer gives a PNG at phase 0; more give a GIF.
  if (frames <= 1) {
    Sketch s(w, h);
    draw(s, 0.0);
    return s.Png();
  }
  std::vector<std::unique_ptr<Sketch>> sketches;
  std::vector<GifFrame> list;
  for (int f = 0; f < frames; ++f) {
    sketches.push_back(std::make_unique<Sketch>(w, h));
    // The phase stops short of 1, which would repeat the first frame when the GIF loops: four
    // frames get 0, 0.25, 0.5 and 0.75.
    draw(*sketches.back(), static_cast<double>(f) / frames);
    list.push_back({sketches.back()->pixels(), 120});
  }
  return EncodeGif(list);
}

// A strip of `cells` of w x h side by side.
template <class Draw>
std::vector<uint8_t> Strip(int w, int h, int cells, Draw draw) {
  // Unlike Make, this hands `draw` the cell's left edge in pixels, and the drawing must add it
  // itself because the origin is not moved. The progress includes both ends: 14 cells run from
  // 0/13 to 13/13. A single cell gets 0, with the divisor held at 1.
  Sketch s(w * cells, h);
  for (int c = 0; c < cells; ++c) {
    // Clips in cairo only ever shrink by intersection, so each cell needs its own save and
    // restore; without them the second cell would be clipped away entirely.
    cairo_save(s.cr());
    cairo_rectangle(s.cr(), c * w, 0, w, h);
    cairo_clip(s.cr());
    draw(s, c * w, static_cast<double>(c) / std::max(1, cells - 1));
    cairo_restore(s.cr());
  }
  return s.Png();
}

}  // namespace

// Square subjects take the shorter side as their size. Many types read `index` in their own way,
// as an item, a colour choice or a step of an animation, so check the case before passing one.
// Several cases draw a single picture whatever `frames` says.
std::vector<uint8_t> RoomPicture(int type, int index, int w, int h, int frames) {
  switch (type) {
    case 1: return SystemBadge(w, h);
    case 2: return CouponBadge(std::min(w, h));
    case 75: return Make(w, h, frames, [=](Sketch& s, double) { Flame(s, w / 2.0, h * 0.9, h * 0.8, 0); });
    case 93: return Make(w, h, frames, [=](Sketch& s, double) { Phone(s, w, h); });
    case 101:
    case 104:
    case 105:
    case 119:
      if (frames > 1) return GiftEffectStrip(index, w, h, frames);
      return GiftIconPng(index, std::min(w, h));
    case 102:
    case 103: return GiftIconGif(index, std::min(w, h), frames);
    case 106:  // the gift line's tier band
      return Make(w, h, 1, [=](Sketch& s, double) {
        // Index counts from 1 here: 1 to 5 give tiers 0 to 4, and 6 starts over at 0.
        const Palette p = TierPalette((index - 1) % 5);
        s.Panel(0, h * 0.15, w, h * 0.7, h * 0.35, p.main.WithAlpha(0.85), p.dark.WithAlpha(0.85));
      });
    case 112:  // free-present floaters
      return Make(w, h, 1, [=](Sketch& s, double) {
        const Motif motifs[] = {Motif::kHeart, Motif::kFlower, Motif::kStar, Motif::kLollipop,
                                Motif::kBalloon};
        // Motif and palette cycle separately, so a pair comes back only after 15 indexes; index 7
        // is a star in palette 1. Index must not be negative, as it selects an array element.
        DrawMotif(s.cr(), motifs[index % 5], w / 2.0, h / 2.0, std::min(w, h) * 0.92, TierPalette(index % 3));
      });
    case 113:  // the floaters' burst: 14 cells of 117 x 81
      // Only the cell count follows `w`; the cell size is fixed and `h` is not used. A width of
      // 1638 gives 14 cells, and one below 117 still gives a single full cell.
      return Strip(117, 81, std::max(1, w / 117), [](Sketch& s, int x0, double t) {
        for (int i = 0; i < 7; ++i) {
          // Seven motifs fan out around straight up, 0.42 radians apart, as y grows downwards.
          // Over the strip they move from 8 to 42 pixels out and shrink from 19.8 to 10.8.
          const double a = -M_PI / 2 + (i - 3) * 0.42, r = 8 + 34 * t;
          DrawMotif(s.cr(), i % 2 ? Motif::kHeart : Motif::kStar, x0 + 58.5 + std::cos(a) * r,
                    60 + std::sin(a) * r, 18 * (1.1 - t * 0.5), TierPalette(i % 3));
        }
      });
    case 114:
      return Make(w, h, 1, [=](Sketch& s, double) { Firework(s, w / 2.0, h / 2.0, w / 2.0, {1, 1, 1}, 1); });
    case 115:
      return Make(w, h, 1, [=](Sketch& s, double) {
        Firework(s, w / 2.0, h / 2.0, w / 2.0, {1, 0.78, 0.2}, 1);
      });
    case 116:
      return Make(w, h, 1, [=](Sketch& s, double) {
        Firework(s, w / 2.0, h / 2.0, w / 2.0, {0.7, 0.4, 1}, 1);
      });
    case 117:
    case 118:
      return Make(w, h, 1, [=](Sketch& s, double) {
        Firework(s, w * 0.5, h * 0.45, w * 0.42, kRoomPink, 1);
        Firework(s, w * 0.25, h * 0.7, w * 0.2, {1, 0.8, 0.3}, 0.9);
        Firework(s, w * 0.78, h * 0.72, w * 0.18, {0.5, 0.8, 1}, 0.8);
      });
    case 120: return GuardSymbol(index, std::min(w, h));
    case 121: return GuardNumber(index, std::min(w, h));
    case 125: return RankFlag(index, w, h);
    case 126: return RankNumber(index, std::min(w, h));
    case 127: return GiftIconPng(120, std::min(w, h));
    case 210:  // the guard's arrival: a ring of light opening behind the head
      return Make(w, h, 1, [=](Sketch& s, double) {
        // Each index is one still of the animation. From 0 to 20 the main ring grows from 0.2 to
        // 0.45 of the width while its opacity falls from 1 to 0.4.
        const double t = index / 20.0;
        s.Ring(w / 2.0, h / 2.0, w * (0.2 + 0.25 * t), w * 0.04, Rgba{1, 0.8, 0.3, 1 - t * 0.6});
        s.Ring(w / 2.0, h / 2.0, w * (0.1 + 0.3 * t), w * 0.015, Rgba{1, 1, 1, 0.8 - t * 0.5});
        for (int i = 0; i < 8; ++i) {
          const double a = i * M_PI / 4 + t;
          s.Star(w / 2.0 + std::cos(a) * w * 0.4 * t, h / 2.0 + std::sin(a) * h * 0.4 * t, w * 0.04,
                 w * 0.015, 4, a, {1, 0.9, 0.5, 1 - t * 0.5});
        }
      });
    case 211:  // the guard's head: the shield growing in
      return Make(w, h, 1, [=](Sketch& s, double) {
        // The growth ends at index 14 and later stills hold the final size: index 7 gives half of
        // the width, 14 and above give 0.7. The ring fades in with the same progress.
        const double t = std::min(1.0, index / 14.0), size = w * (0.3 + 0.4 * t);
        const Palette p = TierPalette(3);
        DrawMotif(s.cr(), Motif::kCrown, w / 2.0, h / 2.0, size, p);
        s.Ring(w / 2.0, h / 2.0, size * 0.62, w * 0.02, {1, 0.85, 0.4, t});
      });
    case 300:
    case 301:  // backpack items: the gift they hold
      if (frames > 1) return GiftIconGif(index, std::min(w, h), frames);
      return GiftIconPng(index, std::min(w, h));
    // The index packs two numbers: 23 means door 2 and k 3.
    case 350: return Make(w, h, 1, [=](Sketch& s, double) { LuckyBag(s, w, h, index / 10, index % 10); });
    default: return {};
  }
}

// Draws one frame per call, so the caller steps `frame` from 0 to `frames` - 1. The gait runs
// through two cycles per loop and the sparkles through one turn; keep such multiples of the phase
// whole, or the loop will jump at its end.
std::vector<uint8_t> MountFrame(int id, const std::string& name, int width, int height, int frame,
                                int frames) {
  Sketch s(width, height);
  const double phase = 2 * M_PI * frame / std::max(1, frames);
  const double w = width, h = height;
  // One unit scales the whole creature, whichever side is tighter: 500 x 320 gives 100. Tail and
  // sparkles reach a little over 1.9 units from the centre, within the 2.5 available on each side.
  const double unit = std::min(w / 5.0, h / 3.2);
  const double cx = w / 2, ground = h - unit * 0.75;
  const double bob = std::sin(phase * 2) * unit * 0.05;
  const Rgba body = Hsv(id * 53.0, 0.6, 0.85);
  cairo_t* cr = s.cr();

  cairo_save(cr);  // shadow
  cairo_translate(cr, cx, ground + unit * 0.05);
  cairo_scale(cr, unit * 1.3, unit * 0.15);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.25);
  cairo_fill(cr);
  cairo_restore(cr);

  // At 500 x 320 the ground is at 245 and the body's centre at 140, give or take a bob of 5.
  const double bodyY = ground - unit * 1.05 + bob;
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, unit * 0.16);
  for (int leg = 0; leg < 4; ++leg) {  // legs swing in diagonal pairs
    const double lx = cx + (leg < 2 ? -1 : 1) * unit * 0.7 + (leg % 2) * unit * 0.2;
    // Legs 0 and 3 meet the condition and swing together; 1 and 2 run half a cycle behind. Legs 0
    // and 1 are the rear pair, and odd ones are darker. Only the foot swings, while the top
    // follows the body's bob.
    const double swing = std::sin(phase * 2 + (leg % 2 == leg / 2 ? 0 : M_PI)) * unit * 0.25;
    cairo_move_to(cr, lx, bodyY + unit * 0.2);
    cairo_line_to(cr, lx + swing, ground);
    const Rgba legColor = body.Darker(leg % 2 ? 0.35 : 0.2);
    cairo_set_source_rgba(cr, legColor.r, legColor.g, legColor.b, 1);
    cairo_stroke(cr);
  }
  cairo_save(cr);  // body
  cairo_translate(cr, cx, bodyY);
  cairo_scale(cr, unit * 1.15, unit * 0.55);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  // Restoring before the fill keeps the ellipse but drops the scaling, so the gradient below can
  // use plain picture coordinates.
  cairo_restore(cr);
  cairo_pattern_t* shade = cairo_pattern_create_linear(0, bodyY - unit * 0.55, 0, bodyY + unit * 0.55);
  const Rgba top = body.Lighter(0.3), bottom = body.Darker(0.2);
  cairo_pattern_add_color_stop_rgb(shade, 0, top.r, top.g, top.b);
  cairo_pattern_add_color_stop_rgb(shade, 1, bottom.r, bottom.g, bottom.b);
  cairo_set_source(cr, shade);
  cairo_fill(cr);
  cairo_pattern_destroy(shade);
  const double headX = cx + unit * 1.25, headY = bodyY - unit * 0.55 + std::sin(phase * 2 + 1) * unit * 0.04;
  s.Circle(headX, headY, unit * 0.38, body);
  s.Circle(headX + unit * 0.14, headY - unit * 0.08, unit * 0.06, {1, 1, 1});
  s.Circle(headX + unit * 0.16, headY - unit * 0.08, unit * 0.03, {0.1, 0.1, 0.1});
  cairo_move_to(cr, cx - unit * 1.1, bodyY - unit * 0.1);  // tail
  cairo_curve_to(cr, cx - unit * 1.6, bodyY - unit * 0.6, cx - unit * 1.5,
                 bodyY + std::sin(phase * 2) * unit * 0.3, cx - unit * 1.9, bodyY - unit * 0.2);
  cairo_set_line_width(cr, unit * 0.1);
  const Rgba tail = body.Darker(0.3);
  cairo_set_source_rgb(cr, tail.r, tail.g, tail.b);
  cairo_stroke(cr);
  for (int i = 0; i < 3; ++i) {  // sparkles circling the mount
    const double a = phase + i * 2 * M_PI / 3;
    s.Star(cx + std::cos(a) * unit * 1.8, bodyY - unit * 0.3 + std::sin(a) * unit * 0.7, unit * 0.12,
           unit * 0.05, 4, a, Hsv(id * 53.0 + 60, 0.4, 1));
  }
  // The ribbon comes last and lies over the creature. At unit 100 it starts at 274, clear of the
  // ground at 245; its minimum height of 22 makes it overlap the feet on small frames. An empty
  // name leaves it out.
  if (!name.empty()) {
    const double ribbonH = std::max(22.0, unit * 0.42), ribbonW = std::min(w * 0.8, unit * 3.2);
    s.Panel(cx - ribbonW / 2, h - ribbonH - 4, ribbonW, ribbonH, ribbonH / 2, {0.18, 0.1, 0.3, 0.85},
            {0.08, 0.04, 0.16, 0.85});
    s.Text(name, cx - ribbonW / 2, h - ribbonH - 4, ribbonW, ribbonH, ribbonH * 0.6, {1, 0.9, 0.55}, true);
  }
  return s.Png();
}

// Puts the picture at the right and the text and button at the left, over a diagonal gradient. Odd
// variants get the sun and a warmer ground, even ones the gift box.
std::vector<uint8_t> AdBanner(const std::string& headline, const std::string& line, int variant, int w,
                              int h) {
  Sketch s(w, h);
  cairo_t* cr = s.cr();
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, w, h);
  const Rgba a = variant % 2 ? Rgba{0.98, 0.45, 0.35} : kRoomPink, b = kRoomViolet;
  cairo_pattern_add_color_stop_rgb(g, 0, a.r, a.g, a.b);
  cairo_pattern_add_color_stop_rgb(g, 1, b.r, b.g, b.b);
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  for (int i = 0; i < 5; ++i)  // soft bubbles in the ground
    s.Circle(w * (0.1 + 0.22 * i), h * (i % 2 ? 0.85 : 0.15), h * (0.18 + 0.06 * (i % 3)), {1, 1, 1, 0.08});
  const double pic = h * 0.86;
  if (variant % 2) {  // a sun over the sea for the summer event
    DrawMotif(cr, Motif::kSun, w - pic * 0.55, h * 0.42, pic * 0.8, TierPalette(3));
    // Each wave starts where the last one ended. Five steps of 0.22 cover the 1.1 of `pic` between
    // this point and the edge, so the line ends exactly at the right border.
    cairo_move_to(cr, w - pic * 1.1, h * 0.86);
    for (int i = 0; i < 5; ++i)
      cairo_rel_curve_to(cr, pic * 0.05, -pic * 0.06, pic * 0.17, -pic * 0.06, pic * 0.22, 0);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.8);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
  } else {  // a gift box with stars for the newcomers' pack
    DrawMotif(cr, Motif::kGiftBox, w - pic * 0.55, h * 0.52, pic * 0.82, TierPalette(3));
    s.Star(w - pic * 1.0, h * 0.22, h * 0.07, h * 0.03, 4, 0, {1, 1, 0.8});
    s.Star(w - pic * 0.12, h * 0.15, h * 0.05, h * 0.02, 4, 0, {1, 1, 0.8});
  }
  // Leaves the text the space beside the picture: at 400 x 100 `pic` is 86 and the text gets
  // 295.7, starting at 12. The banner must be wider than about 0.9 of its height plus 14, or this
  // turns negative.
  const double textW = w - pic * 1.05 - 14;
  s.Text(headline, 12, h * 0.14, textW, h * 0.4, h * 0.26, {1, 1, 1}, true, Align::kLeft, true);
  s.Text(line, 12, h * 0.52, textW, h * 0.2, h * 0.13, {1, 0.93, 0.75}, false, Align::kLeft);
  // The button is 0.7 of the height wide unless the text column is narrower; its label below
  // repeats the same box to stay centred on it.
  s.Panel(12, h * 0.74, std::min(textW, h * 0.7), h * 0.17, h * 0.085, {1, 0.85, 0.35}, {0.98, 0.62, 0.15});
  s.Text(U8(u8"立即参与"), 12, h * 0.74, std::min(textW, h * 0.7), h * 0.17, h * 0.11, {0.45, 0.15, 0.05},
         true);
  return s.Png();
}

}  // namespace art
