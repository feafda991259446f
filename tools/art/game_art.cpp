// The race window's pack: boards, cars, the track, digits, the podium, the winners board and the
// chip cursors, in the navy, slate and gold of Game's window. Sizes fit a race area of 320 x 240,
// the layout the race drawing assumes: boards in two rows of three, six lanes 38 pixels apart, each
// race sprite drawn 17 to 19 pixels above its lane (so a sprite carries that much clear headroom and
// its car sits inside the lane), podium cars at fixed points, ten winner rows of 22 from the top.
#include <cmath>
#include <cstdint>

#include "platform/gfx/icons.h"
#include "platform/gfx/paths.h"
#include "tools/art/packs.h"
#include "tools/art/race_car.h"
#include "tools/art/sketch.h"

namespace art {

namespace {

constexpr int kArea[2] = {320, 240};
constexpr int kBoard[2] = {105, 100};
constexpr int kCarPicture[2] = {93, 60};
constexpr int kLanes = 6, kLanePitch = 38, kLaneHeight = kLanePitch - 2;
// The sprite's top lies 17 (cars 0-2, 5), 18 (car 3) or 19 (car 4) pixels above its lane; the car
// stands in rows 24 to 48, lane rows 5 to 31 whatever the lift. Sprites and lane labels both start
// at the area's left edge, so the car keeps clear of the label's width: at the start line every
// lane's number stays in sight.
constexpr int kLaneLabelWidth = 24;
constexpr int kSprite[2] = {84, 55};
constexpr double kSpriteCar[4] = {kLaneLabelWidth + 5, 24, 54, 24};  // x, y, w, h
// Where the car stands in its board and podium picture: wheels touch row 50.
constexpr double kPictureCar[4] = {4, 16, 85, 36};

const Rgba kNavy{0.118, 0.141, 0.188};   // the window's background
const Rgba kSlate{0.165, 0.196, 0.259};  // its title bar
const Rgba kDeep{0.067, 0.086, 0.125};   // the race page
const Rgba kGold{0.96, 0.77, 0.32};
const Rgba kWhite{1, 1, 1};

std::vector<uint8_t> Picture(int w, int h, const std::function<void(Sketch&)>& draw) {
  Sketch s(w, h);
  draw(s);
  return s.Png();
}

std::vector<uint8_t> Label(int w, int h, const std::string& text, Rgba color, double px) {
  return Picture(w, h, [&](Sketch& s) { s.Text(text, 0, 0, w, h, px, color, true, Align::kCenter, true); });
}

void Gradient(Sketch& s, double x, double y, double w, double h, Rgba top, Rgba bottom) {
  cairo_t* cr = s.cr();
  cairo_pattern_t* g = cairo_pattern_create_linear(0, y, 0, y + h);
  cairo_pattern_add_color_stop_rgba(g, 0, top.r, top.g, top.b, top.a);
  cairo_pattern_add_color_stop_rgba(g, 1, bottom.r, bottom.g, bottom.b, bottom.a);
  cairo_rectangle(cr, x, y, w, h);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
}

// A fixed scatter of points: the same picture on every build.
double Scatter(unsigned i, unsigned salt) {
  uint32_t v = i * 2654435761u ^ salt * 40503u;
  v ^= v >> 13;
  v *= 0x5bd1e995u;
  v ^= v >> 15;
  return (v & 0xFFFF) / 65535.0;
}

void Confetti(Sketch& s, int count, double x, double y, double w, double h, unsigned salt) {
  for (int i = 0; i < count; ++i) {
    const Rgba c = RaceCarColor(i % kRaceCars).Lighter(0.2).WithAlpha(0.85);
    const double cx = x + Scatter(i, salt) * w, cy = y + Scatter(i, salt + 1) * h;
    cairo_save(s.cr());
    cairo_translate(s.cr(), cx, cy);
    cairo_rotate(s.cr(), Scatter(i, salt + 2) * M_PI);
    s.RoundRect(-2.5, -1, 5, 2, 0.5, c);
    cairo_restore(s.cr());
  }
}

// The night track behind the idle and preparation pictures: a road running to the horizon between
// kerbs, under a navy sky.
void TrackScene(Sketch& s) {
  const double w = kArea[0], h = kArea[1], horizon = 132;
  Gradient(s, 0, 0, w, horizon, kDeep, kSlate.Lighter(0.08));
  Gradient(s, 0, horizon, w, h - horizon, kNavy.Darker(0.2), kDeep);
  for (int i = 0; i < 40; ++i)
    s.Circle(Scatter(i, 7) * w, Scatter(i, 8) * (horizon - 10), 0.5 + Scatter(i, 9), {1, 1, 1, 0.5});
  cairo_t* cr = s.cr();
  auto quad = [&](double topL, double topR, double botL, double botR, Rgba c) {
    cairo_move_to(cr, topL, horizon);
    cairo_line_to(cr, topR, horizon);
    cairo_line_to(cr, botR, h);
    cairo_line_to(cr, botL, h);
    cairo_close_path(cr);
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
    cairo_fill(cr);
  };
  quad(146, 174, -30, 350, {0.78, 0.18, 0.16});  // kerbs
  quad(150, 170, -6, 326, {0.24, 0.26, 0.3});
  // Kerb stripes: white blocks growing toward the viewer.
  for (int k = 0; k < 7; ++k) {
    const double t0 = std::pow(k / 7.0, 1.8), t1 = std::pow((k + 0.5) / 7.0, 1.8);
    for (int side : {-1, 1}) {
      const double a0 = 160 + side * (10 + t0 * 176), a1 = 160 + side * (14 + t0 * 180);
      const double b0 = 160 + side * (10 + t1 * 176), b1 = 160 + side * (14 + t1 * 180);
      cairo_move_to(cr, a0, horizon + t0 * (h - horizon));
      cairo_line_to(cr, a1, horizon + t0 * (h - horizon));
      cairo_line_to(cr, b1, horizon + t1 * (h - horizon));
      cairo_line_to(cr, b0, horizon + t1 * (h - horizon));
      cairo_close_path(cr);
      cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
      cairo_fill(cr);
    }
  }
  // The centre line's dashes.
  for (int k = 0; k < 6; ++k) {
    const double t0 = std::pow(k / 6.0, 1.8), t1 = std::pow((k + 0.45) / 6.0, 1.8);
    const double y0 = horizon + t0 * (h - horizon), y1 = horizon + t1 * (h - horizon);
    const double w0 = 0.6 + t0 * 4, w1 = 0.6 + t1 * 4;
    cairo_move_to(cr, 160 - w0, y0);
    cairo_line_to(cr, 160 + w0, y0);
    cairo_line_to(cr, 160 + w1, y1);
    cairo_line_to(cr, 160 - w1, y1);
    cairo_close_path(cr);
    cairo_set_source_rgba(cr, 1, 0.85, 0.3, 0.9);
    cairo_fill(cr);
  }
}

std::vector<uint8_t> IdleBackdrop() {
  return Picture(kArea[0], kArea[1], [](Sketch& s) {
    TrackScene(s);
    // The countdown stands top right, beside the stopwatch.
    s.RoundRect(204, 10, 104, 46, 10, kDeep.WithAlpha(0.75));
    s.Text(U8(u8"Pemba赛车"), 0, 58, kArea[0], 40, 30, kGold, true, Align::kCenter, true);
    s.Text(U8(u8"下一局即将开始"), 0, 96, kArea[0], 20, 13, kWhite.WithAlpha(0.9), false, Align::kCenter,
           true);
    DrawRaceCar(s, 40, 176, 110, 47, 0, false);
    DrawRaceCar(s, 170, 168, 120, 51, 1, false);
  });
}

std::vector<uint8_t> PrepareBackdrop() {
  return Picture(kArea[0], kArea[1], [](Sketch& s) {
    TrackScene(s);
    // The start gantry: five red lights.
    s.Panel(70, 24, 180, 44, 10, kSlate.Lighter(0.1), kDeep);
    for (int i = 0; i < 5; ++i) {
      const double cx = 94 + i * 33;
      s.Circle(cx, 46, 13, {0.05, 0.05, 0.07});
      s.Circle(cx, 46, 10, {0.95, 0.16, 0.14});
      s.Circle(cx - 3, 43, 3.5, {1, 0.7, 0.65, 0.8});
    }
    s.Text(U8(u8"准备中"), 0, 72, kArea[0], 36, 28, kWhite, true, Align::kCenter, true);
    s.Text(U8(u8"押注即将开始"), 0, 106, kArea[0], 20, 13, kGold, false, Align::kCenter, true);
  });
}

std::vector<uint8_t> Stopwatch() {
  return Picture(40, 40, [](Sketch& s) {
    s.RoundRect(16, 1, 8, 5, 1.5, kGold.Darker(0.2));
    s.Circle(20, 22, 16, kGold.Darker(0.35));
    s.Circle(20, 22, 14, kWhite);
    for (int i = 0; i < 12; ++i) {
      const double a = i * M_PI / 6;
      s.Circle(20 + 11 * std::sin(a), 22 - 11 * std::cos(a), i % 3 ? 0.8 : 1.4, kNavy);
    }
    cairo_t* cr = s.cr();
    cairo_move_to(cr, 20, 22);
    cairo_line_to(cr, 20, 12);
    cairo_move_to(cr, 20, 22);
    cairo_line_to(cr, 26, 25);
    cairo_set_source_rgb(cr, 0.85, 0.15, 0.12);
    cairo_set_line_width(cr, 2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    s.Circle(20, 22, 2, kNavy);
  });
}

// A car's board: its number on a strip of its colour, room for the car and a line of text.
std::vector<uint8_t> Board(int car, bool confirmed) {
  return Picture(kBoard[0], kBoard[1], [&](Sketch& s) {
    const Rgba c = RaceCarColor(car);
    if (confirmed) {
      s.Panel(2, 2, kBoard[0] - 4, kBoard[1] - 4, 8, {0.42, 0.32, 0.12}, {0.22, 0.16, 0.06});
    } else {
      s.Panel(2, 2, kBoard[0] - 4, kBoard[1] - 4, 8, kSlate.Lighter(0.06), kNavy.Darker(0.1));
    }
    // The floor the car stands on, the text band under it.
    s.RoundRect(8, 68, kBoard[0] - 16, 6, 3, {0, 0, 0, 0.3});
    s.RoundRect(4, 77, kBoard[0] - 8, 19, 4, {0, 0, 0, 0.35});
    cairo_save(s.cr());
    cairo_rectangle(s.cr(), 2, 2, kBoard[0] - 4, 17);
    cairo_clip(s.cr());
    s.Panel(2, 2, kBoard[0] - 4, 30, 8, c.Lighter(0.15), c.Darker(0.25));
    cairo_restore(s.cr());
    s.Text(std::to_string(car + 1) + U8(u8"号"), 8, 2, 40, 17, 12, kWhite, true, Align::kLeft, true);
    if (confirmed) {
      s.RoundRect(62, 4, 38, 13, 6.5, kGold);
      s.Text(U8(u8"已押"), 62, 4, 38, 13, 10, kNavy, true);
      cairo_t* cr = s.cr();
      platform::gfx::AddRoundedRectPath(cr, 2.5, 2.5, kBoard[0] - 5, kBoard[1] - 5, 8);
      cairo_set_source_rgba(cr, kGold.r, kGold.g, kGold.b, 1);
      cairo_set_line_width(cr, 2);
      cairo_stroke(cr);
    }
  });
}

std::vector<uint8_t> CarPicture(int car, bool highlighted) {
  return Picture(kCarPicture[0], kCarPicture[1], [=](Sketch& s) {
    DrawRaceCar(s, kPictureCar[0], kPictureCar[1], kPictureCar[2], kPictureCar[3], car, highlighted);
  });
}

// Chips as the stake buttons show them: a coloured disc with a notched white rim and the value.
std::vector<uint8_t> ChipCursor(const std::string& value, int index) {
  return Picture(32, 32, [&](Sketch& s) {
    static const Rgba kChip[5] = {
        {0.55, 0.58, 0.64}, {0.15, 0.45, 0.92}, {0.89, 0.18, 0.17}, {0.16, 0.62, 0.30}, {0.45, 0.22, 0.72}};
    const Rgba c = kChip[index];
    s.Circle(16, 16, 15, c.Darker(0.45));
    s.Circle(16, 16, 14, c);
    cairo_t* cr = s.cr();
    for (int i = 0; i < 8; ++i) {
      const double a = i * M_PI / 4;
      cairo_new_sub_path(cr);
      cairo_arc(cr, 16, 16, 12, a - 0.17, a + 0.17);
      cairo_arc_negative(cr, 16, 16, 14, a + 0.17, a - 0.17);
      cairo_close_path(cr);
    }
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
    s.Circle(16, 16, 9.5, c.Lighter(0.15));
    s.Ring(16, 16, 9.5, 1, {1, 1, 1, 0.85});
    s.Text(value, 4, 5, 24, 22, value.size() > 2 ? 9 : 11, kWhite, true, Align::kCenter, true);
  });
}

std::vector<uint8_t> Medal(int place) {
  static const Rgba kMedal[3] = {{1, 0.8, 0.22}, {0.8, 0.82, 0.88}, {0.84, 0.52, 0.26}};
  return Picture(24, 24, [place](Sketch& s) {
    cairo_t* cr = s.cr();
    for (int side : {-1, 1}) {
      cairo_move_to(cr, 12 + side * 2, 0);
      cairo_line_to(cr, 12 + side * 8, 0);
      cairo_line_to(cr, 12 + side * 3, 10);
      cairo_line_to(cr, 12 - side * 1, 10);
      cairo_close_path(cr);
      const Rgba r = side < 0 ? Rgba{0.85, 0.2, 0.2} : Rgba{0.18, 0.42, 0.85};
      cairo_set_source_rgb(cr, r.r, r.g, r.b);
      cairo_fill(cr);
    }
    const Rgba m = kMedal[place];
    s.Circle(12, 15, 8.5, m.Darker(0.4));
    s.Circle(12, 15, 7.5, m);
    s.Circle(10, 13, 2.5, m.Lighter(0.5).WithAlpha(0.7));
    s.Text(std::to_string(place + 1), 4, 8, 16, 14, 10, kWhite, true, Align::kCenter, true);
  });
}

// The podium behind the three winning cars: each car's wheels touch its block. Place 2 stands at
// (20, 108), place 1 at (115, 101), place 3 at (207, 107); the band on top takes the own result.
std::vector<uint8_t> Podium() {
  return Picture(kArea[0], kArea[1], [](Sketch& s) {
    Gradient(s, 0, 0, kArea[0], kArea[1], {0.16, 0.16, 0.32}, kDeep);
    cairo_t* cr = s.cr();
    for (double cx : {66.0, 160.0, 254.0}) {  // spotlights
      cairo_move_to(cr, cx - 6, 0);
      cairo_line_to(cr, cx + 6, 0);
      cairo_line_to(cr, cx + 46, 200);
      cairo_line_to(cr, cx - 46, 200);
      cairo_close_path(cr);
      cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, 200);
      cairo_pattern_add_color_stop_rgba(g, 0, 1, 0.95, 0.75, 0.22);
      cairo_pattern_add_color_stop_rgba(g, 1, 1, 0.95, 0.75, 0);
      cairo_set_source(cr, g);
      cairo_fill(cr);
      cairo_pattern_destroy(g);
    }
    Confetti(s, 30, 26, 58, 268, 40, 21);
    s.RoundRect(28, 20, 264, 34, 8, kDeep.WithAlpha(0.7));
    const double floor = kPictureCar[1] + kPictureCar[3] - 2;  // wheel bottoms in a car picture
    struct Block {
      double left, right, top;
      Rgba face;
      const char* number;
    };
    const Block blocks[] = {
        {14, 118, 108 + floor, {0.72, 0.75, 0.82}, "2"},
        {206, 306, 107 + floor, {0.80, 0.50, 0.26}, "3"},
        {110, 214, 101 + floor, {0.95, 0.74, 0.24}, "1"},
    };
    for (const Block& b : blocks) {
      s.Panel(b.left, b.top, b.right - b.left, kArea[1] - b.top + 6, 4, b.face.Lighter(0.25),
              b.face.Darker(0.35));
      s.RoundRect(b.left + 2, b.top, b.right - b.left - 4, 3, 1.5, b.face.Lighter(0.55));
      s.Text(b.number, b.left, b.top + 22, b.right - b.left, kArea[1] - b.top - 22, 34, kWhite.WithAlpha(0.9),
             true, Align::kCenter, true);
    }
  });
}

// A winners-board row: opaque, so the podium under the board never shows through its texts.
std::vector<uint8_t> WinnerRow(int kind) {
  return Picture(280, 22, [kind](Sketch& s) {
    if (kind == 2) {
      Gradient(s, 0, 0, 280, 22, {0.50, 0.34, 0.08}, {0.36, 0.23, 0.04});
      s.RoundRect(0, 0, 280, 1, 0, kGold);
      s.RoundRect(0, 21, 280, 1, 0, kGold);
    } else {
      const Rgba top = kind == 0 ? kSlate.Lighter(0.04) : kNavy,
                 bottom = kind == 0 ? kSlate : kNavy.Darker(0.1);
      Gradient(s, 0, 0, 280, 22, top, bottom);
      s.RoundRect(0, 21, 280, 1, 0, {0, 0, 0, 1});
    }
  });
}

std::vector<uint8_t> RankBadge(int row) {
  return Picture(22, 22, [row](Sketch& s) {
    static const Rgba kTop[3] = {{1, 0.78, 0.2}, {0.78, 0.8, 0.86}, {0.82, 0.5, 0.24}};
    const Rgba c = row < 3 ? kTop[row] : Rgba{0.36, 0.42, 0.54};
    s.Circle(11, 11, 9.5, c.Darker(0.4));
    s.Circle(11, 11, 8.5, c);
    s.Text(std::to_string(row + 1), 0, 0, 22, 22, 11, kWhite, true, Align::kCenter, true);
  });
}

template <class Make>
void AddPng(PackPlan& plan, unsigned id, Make make) {
  plan.jobs.push_back([id, make] { return Entries{PngEntry(id, make())}; });
}

}  // namespace

std::vector<PackPlan> GamePacks() {
  PackPlan zeta{"packzeta.dll", {}};
  AddPng(zeta, 101, PrepareBackdrop);
  AddPng(zeta, 102, IdleBackdrop);
  AddPng(zeta, 103, Stopwatch);
  for (int car = 0; car < kLanes; ++car) {
    AddPng(zeta, 104 + car, [car] { return Board(car, false); });
    AddPng(zeta, 110 + car, [car] { return Board(car, true); });
    AddPng(zeta, 130 + car, [car] { return CarPicture(car, false); });
    AddPng(zeta, 136 + car, [car] { return CarPicture(car, true); });
    AddPng(zeta, 146 + car, [car] {
      return Picture(kSprite[0], kSprite[1], [car](Sketch& s) {
        DrawRaceCar(s, kSpriteCar[0], kSpriteCar[1], kSpriteCar[2], kSpriteCar[3], car, false);
      });
    });
    for (int bet = 0; bet < 2; ++bet)
      AddPng(zeta, (bet ? 166 : 160) + car, [car, bet] {
        return Picture(kLaneLabelWidth, kLaneHeight, [car, bet](Sketch& s) {
          // The bet car's label: its own colour in a gold frame, under a gold star.
          const Rgba c = RaceCarColor(car);
          s.Panel(1, 1, 22, kLaneHeight - 2, 5, c.Lighter(0.2), c.Darker(0.3));
          if (bet) {
            platform::gfx::AddRoundedRectPath(s.cr(), 1.5, 1.5, 21, kLaneHeight - 3, 5);
            cairo_set_source_rgb(s.cr(), kGold.r, kGold.g, kGold.b);
            cairo_set_line_width(s.cr(), 2.5);
            cairo_stroke(s.cr());
            s.Star(12, 9, 6, 2.6, 5, 0, kGold.Lighter(0.3));
          }
          s.Text(std::to_string(car + 1), 0, bet ? 10 : 0, 24, kLaneHeight - (bet ? 10 : 0), 15, kWhite, true,
                 Align::kCenter, true);
        });
      });
    AddPng(zeta, 195 + car, [car] {
      return Picture(40, 20, [car](Sketch& s) {
        const Rgba c = RaceCarColor(car);
        s.Panel(1, 1, 38, 18, 9, c.Lighter(0.2), c.Darker(0.25));
        s.Text(std::to_string(car + 1) + U8(u8"号"), 0, 0, 40, 20, 12, kWhite, true, Align::kCenter, true);
      });
    });
  }
  // The hover flash: six frames of 105 px, a gold glow that swells and fades.
  AddPng(zeta, 116, [] {
    return Picture(6 * kBoard[0], kBoard[1], [](Sketch& s) {
      cairo_t* cr = s.cr();
      for (int f = 0; f < 6; ++f) {
        const double a = 0.25 + 0.6 * std::sin((f + 0.5) * M_PI / 6);
        for (int ring = 0; ring < 3; ++ring) {
          platform::gfx::AddRoundedRectPath(cr, f * kBoard[0] + 2.5 + ring, 2.5 + ring,
                                            kBoard[0] - 5 - 2 * ring, kBoard[1] - 5 - 2 * ring, 8);
          cairo_set_source_rgba(cr, kGold.r, kGold.g, kGold.b, a / (ring + 1));
          cairo_set_line_width(cr, 1.5);
          cairo_stroke(cr);
        }
      }
    });
  });
  for (int d = 0; d < 10; ++d) {
    AddPng(zeta, 117 + d, [d] { return Label(12, 18, std::to_string(d), kGold.Lighter(0.3), 15); });
    AddPng(zeta, 181 + d, [d] { return Label(16, 24, std::to_string(d), kGold, 22); });
  }
  AddPng(zeta, 191, [] { return Label(8, 24, ".", kGold, 22); });
  AddPng(zeta, 127, [] { return Label(24, 18, U8(u8"人"), kWhite, 13); });
  AddPng(zeta, 128, [] { return Label(48, 18, U8(u8"已选:"), kWhite, 13); });
  // The track: six lanes of asphalt with dashed lines between them, seamless across its width
  // (it scrolls and repeats).
  AddPng(zeta, 142, [] {
    return Picture(kArea[0], kLanes * kLanePitch, [](Sketch& s) {
      for (int lane = 0; lane < kLanes; ++lane)
        Gradient(s, 0, lane * kLanePitch, kArea[0], kLanePitch,
                 lane % 2 ? Rgba{0.23, 0.25, 0.29} : Rgba{0.25, 0.27, 0.31}, Rgba{0.21, 0.23, 0.27});
      for (int i = 0; i < 260; ++i)
        s.Circle(Scatter(i, 3) * kArea[0], Scatter(i, 4) * kLanes * kLanePitch, 0.7,
                 Scatter(i, 5) > 0.5 ? Rgba{1, 1, 1, 0.07} : Rgba{0, 0, 0, 0.12});
      for (int lane = 1; lane < kLanes; ++lane)
        for (int x = 0; x < kArea[0]; x += 32)
          s.RoundRect(x + 7, lane * kLanePitch - 1, 18, 2, 1, {1, 1, 1, 0.7});
      for (int x = 0; x < kArea[0]; x += 16) {
        s.RoundRect(x, 0, 8, 2, 0, {0.85, 0.2, 0.18});
        s.RoundRect(x + 8, 0, 8, 2, 0, {0.95, 0.95, 0.95});
        s.RoundRect(x, kLanes * kLanePitch - 2, 8, 2, 0, {0.85, 0.2, 0.18});
        s.RoundRect(x + 8, kLanes * kLanePitch - 2, 8, 2, 0, {0.95, 0.95, 0.95});
      }
    });
  });
  for (unsigned id : {144u, 145u})
    AddPng(zeta, id, [id] {
      return Picture(10, kLanes * kLanePitch, [id](Sketch& s) {
        for (int y = 0; y < kLanes * kLanePitch; y += 5)
          for (int x = 0; x < 10; x += 5)
            s.RoundRect(
                x, y, 5, 5, 0,
                ((x + y) / 5) % 2 ? Rgba{0.96, 0.96, 0.96} : (id == 145 ? Rgba{0.06, 0.06, 0.08} : kGold));
      });
    });
  // Speed lines behind the car, in the sprite's frame.
  for (int f = 0; f < 2; ++f)
    AddPng(zeta, 158 + f, [f] {
      return Picture(kSprite[0], kSprite[1], [f](Sketch& s) {
        for (int i = 0; i < 4; ++i) {
          const double y = kSpriteCar[1] + 3 + i * 5 + f * 2, len = 9 - ((i + f) % 2) * 3;
          s.RoundRect(kSpriteCar[0] - len + f * 2, y, len, 1.6, 0.8, {1, 1, 1, 0.75});
        }
      });
    });
  for (int n = 0; n < 5; ++n)
    AddPng(zeta, 172 + n, [n] {
      return Picture(80, 80, [n](Sketch& s) {
        const Rgba ring = n == 4 ? Rgba{0.2, 0.8, 0.35} : Rgba{0.92, 0.25, 0.2};
        s.Circle(40, 40, 37, ring.Darker(0.4));
        s.Circle(40, 40, 34, ring);
        s.Circle(40, 40, 28, kDeep.WithAlpha(0.92));
        s.Text(n == 4 ? "GO" : std::to_string(4 - n), 0, 0, 80, 80, n == 4 ? 30 : 40, kWhite, true,
               Align::kCenter, true);
      });
    });
  for (int place = 0; place < 3; ++place) AddPng(zeta, 177 + place, [place] { return Medal(place); });
  AddPng(zeta, 180, Podium);
  AddPng(zeta, 192, [] { return Label(48, 24, U8(u8"赢得"), kWhite, 16); });
  AddPng(zeta, 193, [] { return Label(64, 24, U8(u8"Pemba币"), kGold, 14); });
  AddPng(zeta, 194, [] { return Label(150, 24, U8(u8"很遗憾，没有中奖"), {1, 0.82, 0.8}, 15); });
  for (int row = 0; row < 3; ++row) AddPng(zeta, 201 + row, [row] { return WinnerRow(row); });
  for (int row = 0; row < 10; ++row) AddPng(zeta, 204 + row, [row] { return RankBadge(row); });

  // Chip cursors 214 to 218, hot spot in the middle.
  const char* values[] = {"0.1", "1", "5", "10", "50"};
  for (int i = 0; i < 5; ++i) {
    const std::string value = values[i];
    const unsigned group = 214 + i, picture = 1 + i;
    zeta.jobs.push_back([value, i, group, picture] {
      std::vector<uint8_t> png = ChipCursor(value, i);
      std::vector<uint8_t> data(4 + png.size());
      data[0] = data[2] = 16;  // hot spot x, y: the middle
      std::copy(png.begin(), png.end(), data.begin() + 4);
      const auto dir = platform::gfx::EncodeIconGroup(
          {{32, 32, static_cast<uint16_t>(picture), static_cast<uint32_t>(data.size())}}, true);
      return Entries{{"#1", Id(picture), std::move(data)}, {"#12", Id(group), dir}};
    });
  }
  return {zeta};
}

}  // namespace art
