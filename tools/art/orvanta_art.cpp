// The image packs of Orvanta: wealth badges and stars, emoticons, default head pictures and the
// mounts' frame strips; and the banner ads web-sim serves.
#include <cmath>

#include "tools/art/badge_art.h"
#include "tools/art/gif_writer.h"
#include "tools/art/packs.h"
#include "tools/art/room_art.h"
#include "tools/art/sketch.h"

namespace art {

namespace {

// Badges and star frames share this height, so a star's position near the top right corner fits
// the badge.
constexpr int kBadgeHeight = 16;

// Fixes the height only. The qualified call with three arguments reaches the function outside this
// unnamed namespace, so it does not recurse.
std::vector<uint8_t> WealthBadge(int level, int width) {
  return art::WealthBadge(level, width, kBadgeHeight);
}

// One frame of a star strip: a small star twinkling over five frames at the badge's top right
// corner, clear of the level's number.
std::vector<uint8_t> StarFrame(int star, int frame, int width) {
  Sketch s(width, kBadgeHeight);
  // Stars 1 to 12 get hues from 70 to 345 in steps of 25, so no two share a colour.
  const Rgba c = Hsv(45 + star * 25, 0.75, 1.0);
  // One full sine wave over five frames, so the size loops without a jump. The factor runs from
  // about 0.83 to 1.17; frame 0 is exactly 1.
  const double pulse = 1.0 + 0.18 * std::sin(frame * 2 * M_PI / 5);
  const double cx = width - 4.5, cy = 4.5;
  s.Star(cx, cy, 4.5 * pulse, 1.9 * pulse, 5, frame * M_PI / 25, c);
  s.Star(cx, cy, 1.6, 0.7, 4, 0, {1, 1, 1, 0.9});
  return s.Png();
}

// A round face; `code` picks the colour, eyes and mouth so neighbours differ.
void Face(Sketch& s, int code, int frame) {
  // For a 24-pixel picture r is 10.5. The margin of 1.5 leaves room for frame 1, which lifts the
  // face by one pixel.
  const double size = s.width(), r = size / 2 - 1.5;
  const double bob = frame == 1 ? -1 : 0;
  const double cx = size / 2, cy = size / 2 + bob;
  // The hue stays within 40 to 99. As 37 and 60 have no common factor, 60 codes in a row all
  // differ: code 1 gives 77, code 2 gives 54.
  const Rgba skin = Hsv(40 + (code * 37) % 60, 0.75, 1.0);
  s.Circle(cx, cy, r, skin.Darker(0.25));
  s.Circle(cx, cy, r - 1, skin);
  const bool blink = frame == 2;
  cairo_t* cr = s.cr();
  cairo_set_source_rgb(cr, 0.2, 0.12, 0.05);
  cairo_set_line_width(cr, 1.4);
  for (int side : {-1, 1}) {
    const double ex = cx + side * r * 0.38, ey = cy - r * 0.2;
    // Closed eyes are short lines: in the blink frame for each code, and in all frames where code
    // % 5 is 3.
    if (blink || code % 5 == 3) {
      cairo_move_to(cr, ex - 2, ey);
      cairo_line_to(cr, ex + 2, ey);
      cairo_stroke(cr);
    } else {
      s.Circle(ex, ey, code % 4 == 1 ? 2.2 : 1.6, {0.2, 0.12, 0.05});
    }
  }
  const double my = cy + r * 0.35, mw = r * 0.5;
  switch (code % 4) {
    case 0:  // smile
      // With y growing downward, 0.2 to 0.8 pi is the lower part of the circle, a smile; the frown
      // below uses the upper part. Shifting the centre up or down brings the visible arc back near
      // the mouth's line.
      cairo_arc(cr, cx, my - mw * 0.6, mw, 0.2 * M_PI, 0.8 * M_PI);
      cairo_stroke(cr);
      break;
    case 1:  // open mouth
      s.Circle(cx, my, mw * 0.45, {0.65, 0.15, 0.12});
      break;
    case 2:  // frown
      cairo_arc(cr, cx, my + mw * 0.8, mw, 1.2 * M_PI, 1.8 * M_PI);
      cairo_stroke(cr);
      break;
    default:  // grin
      cairo_move_to(cr, cx - mw, my);
      cairo_line_to(cr, cx + mw, my);
      cairo_stroke(cr);
  }
  if (code % 7 == 0) s.Circle(cx + r * 0.55, cy + r * 0.1, 2, {1, 0.45, 0.5, 0.7});  // blush
}

std::vector<uint8_t> StillEmoticon(int code) {
  Sketch s(24, 24);
  Face(s, code, 0);
  return s.Png();
}

std::vector<uint8_t> AnimatedEmoticon(int code) {
  std::vector<GifFrame> frames;
  // The sketches live until EncodeGif has returned, so a frame that refers to their pixels stays
  // valid. Holding them by pointer keeps each one in place while the vector grows.
  std::vector<std::unique_ptr<Sketch>> sketches;
  for (int f = 0; f < 3; ++f) {
    sketches.push_back(std::make_unique<Sketch>(24, 24));
    Face(*sketches.back(), code, f);
    sketches.back()->Star(20, 4, 3.5, 1.5, 5, f * 0.4, Hsv(code * 23, 0.8, 1));
    // The last frame, the blink, is shown for a shorter time than the other two.
    frames.push_back(GifFrame{sketches.back()->pixels(), f == 2 ? 200 : 300});
  }
  return EncodeGif(frames);
}

std::vector<uint8_t> DefaultHead(int n) {
  constexpr int kSize = 100;
  Sketch s(kSize, kSize);
  // The hue passes 360 from n = 8 on (376), so Hsv is called with values beyond one turn.
  const Rgba bg = Hsv(n * 47, 0.45, 0.9);
  s.Panel(0, 0, kSize, kSize, 0, bg.Lighter(0.2), bg.Darker(0.15));
  const Rgba person = bg.Darker(0.55).WithAlpha(0.85);
  s.Circle(kSize / 2.0, 40, 18, person);
  cairo_t* cr = s.cr();
  cairo_new_sub_path(cr);
  // The shoulders are the upper half of a circle centred on the bottom edge. They rise to y = 64,
  // six pixels below the head, which ends at 58.
  cairo_arc(cr, kSize / 2.0, 100, 36, M_PI, 2 * M_PI);
  cairo_set_source_rgba(cr, person.r, person.g, person.b, person.a);
  cairo_fill(cr);
  return s.Png();
}

// One mount's frames in a pack. pack counts from 1 to 4, and first and last are resource ids, both
// included. Ranges within one pack must not overlap, or two pictures would claim the same id.
struct MountStrip {
  int id;
  const char8_t* name;
  int width, height;
  int pack;  // packeps_<pack>
  int first, last;
};

// The mounts whose frames live in the packs (the others come from the resource database).
constexpr MountStrip kMounts[] = {
    {1, u8"财神", 520, 531, 3, 401, 426},
    {2, u8"初始独角兽", 1450, 281, 1, 300, 320},
    {3, u8"仙剑飞天", 1049, 319, 3, 1146, 1173},
    {4, u8"仙剑鬼灵", 1049, 353, 3, 1174, 1213},
    {5, u8"烈火葫芦", 1049, 386, 3, 1214, 1240},
    {6, u8"灵弩射天", 967, 555, 3, 1241, 1284},
    {7, u8"万剑归宗", 932, 662, 3, 1285, 1323},
    {8, u8"小毛驴", 1000, 280, 2, 600, 626},
    {9, u8"青霜", 1000, 400, 1, 760, 786},
    {10, u8"赤焰", 1000, 400, 1, 735, 759},
    {11, u8"紫电霜狼", 980, 421, 1, 818, 844},
    {12, u8"赤焰猎豹", 1000, 350, 1, 845, 869},
    {13, u8"银辉独角兽", 1347, 274, 1, 400, 420},
    {14, u8"风行银辉独角兽", 1350, 301, 1, 500, 523},
    {15, u8"金翼烈焰独角兽", 1224, 331, 1, 600, 619},
    {16, u8"吉星财神", 695, 602, 3, 501, 534},
    {18, u8"鸿运财神", 1095, 792, 3, 701, 725},
    {19, u8"羊驼", 974, 306, 2, 900, 930},
    {20, u8"孙大圣", 800, 740, 4, 301, 329},
    {21, u8"金斗云", 1000, 400, 4, 600, 616},
    {22, u8"五福如意", 1140, 404, 4, 620, 645},
    {1000, u8"龙", 901, 535, 2, 300, 326},
    {1001, u8"冰虎", 1035, 761, 1, 701, 734},
    {1002, u8"凤凰", 617, 728, 2, 400, 425},
    {1003, u8"麒麟", 797, 633, 3, 301, 334},
    {10001, u8"心有灵犀一点通", 1000, 600, 1, 787, 817},
    {10002, u8"五洲震荡风雷激", 1000, 390, 1, 870, 894},
};

// frame counts from 0. The first mount, with ids 401 to 426, has 26 frames, numbered 0 to 25.
std::vector<uint8_t> MountFramePng(const MountStrip& m, int frame) {
  return MountFrame(m.id, U8(m.name), m.width, m.height, frame, m.last - m.first + 1);
}

template <class Make>
void AddPng(PackPlan& plan, unsigned id, Make make) {
  // Nothing is drawn here. The job keeps copies of id and make, because it runs later on one of
  // main's worker threads; make must therefore not write to anything other jobs use.
  plan.jobs.push_back([id, make] { return Entries{PngEntry(id, make())}; });
}

}  // namespace

// Only lists the jobs, so it is quick; the drawing happens when main runs them.
std::vector<PackPlan> OrvantaPacks() {
  PackPlan alpha{"packalpha.dll", {}}, beta{"packbeta.dll", {}}, gamma{"packgamma.dll", {}},
      delta{"packdelta.dll", {}};
  std::vector<PackPlan> eps;
  for (int i = 1; i <= 4; ++i) eps.push_back(PackPlan{"packeps_" + std::to_string(i) + ".dll", {}});

  // Wealth levels 1 to 28; level 0 lives in packbeta.
  for (int level = 1; level <= 18; ++level)
    AddPng(alpha, 2219 + level, [level] { return WealthBadge(level, 43); });
  // These ids follow no rule, so they are listed: level 19 takes the first and level 26 the last.
  // The table and the loop's bounds must change together.
  const unsigned upper[] = {2238, 2239, 2240, 2625, 2242, 3100, 3125, 3163};
  for (int level = 19; level <= 26; ++level)
    AddPng(alpha, upper[level - 19], [level] { return WealthBadge(level, 53); });
  AddPng(alpha, 4080, [] { return WealthBadge(27, 56); });
  AddPng(alpha, 4061, [] { return WealthBadge(28, 56); });
  AddPng(beta, 2049, [] { return WealthBadge(0, 43); });

  // Star strips of five frames, one strip per band of levels (1 to 18, 19 to 28).
  for (int star = 1; star <= 12; ++star) {
    PackPlan& pack = star <= 7 ? alpha : beta;
    // The bases keep the two bands apart. In packalpha, stars 1 to 7 take 2301 to 2335 for the
    // narrow badges and 2341 to 2375 for the wide ones; in packbeta, star 8 starts at 10000 and
    // 10100.
    const unsigned lowBase = star <= 7 ? 2296 : 9960, highBase = star <= 7 ? 2336 : 10060;
    for (int f = 0; f < 5; ++f) {
      AddPng(pack, 5 * star + lowBase + f, [star, f] { return StarFrame(star, f, 43); });
      AddPng(pack, 5 * star + highBase + f, [star, f] { return StarFrame(star, f, 53); });
    }
  }

  // Emoticons: still PNGs 1300 + code (codes 0 to 94), animated GIFs 1801 + n (codes 501 + n).
  for (int code = 0; code <= 94; ++code) AddPng(gamma, 1300 + code, [code] { return StillEmoticon(code); });
  // Added directly because AddPng would file the picture under the type PNG.
  for (int n = 0; n <= 58; ++n)
    alpha.jobs.push_back([n] { return Entries{{"GIF", Id(1801 + n), AnimatedEmoticon(501 + n)}}; });

  // Default head pictures 1 to 68.
  for (int n = 1; n <= 68; ++n) AddPng(delta, 699 + 4 * n, [n] { return DefaultHead(n); });

  // The jobs hold a reference to the table's row, which is valid later only because kMounts has
  // static storage; id is copied, as it changes with each turn.
  for (const MountStrip& m : kMounts)
    for (int id = m.first; id <= m.last; ++id)
      AddPng(eps[m.pack - 1], id, [&m, id] { return MountFramePng(m, id - m.first); });

  // The packs are copied here, so a job added to alpha or the others after this line would be
  // lost.
  std::vector<PackPlan> plans{alpha, beta, gamma, delta};
  plans.insert(plans.end(), eps.begin(), eps.end());
  return plans;
}

// The paths are relative to the program folder, and main creates their directories. Main calls
// these draw functions one after another, once the pool has finished.
std::vector<FilePlan> WebFiles() {
  // The ads of web-sim's list, under the titles it gives them.
  return {
      {"webdata/files/ads/ad1.png",
       [] { return AdBanner(U8(u8"夏日活动"), U8(u8"清凉一夏 好礼天天送"), 1, 240, 100); }},
      {"webdata/files/ads/ad2.png",
       [] { return AdBanner(U8(u8"新人礼包"), U8(u8"新用户专享 进房即领"), 0, 240, 100); }},
  };
}

// Takes the bytes by value and moves them on, so a freshly drawn picture reaches its entry without
// being copied.
platform::PackEntry PngEntry(unsigned id, std::vector<uint8_t> png) {
  return {"PNG", Id(id), std::move(png)};
}

}  // namespace art
