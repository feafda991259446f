// The race window's pack: boards, cars, the track, digits, the podium and the chip cursors.
// Sizes fit a race area of 320 x 240, the layout the race drawing assumes (boards in two rows of
// three, six lanes 38 pixels apart).
#include <cmath>

#include "platform/gfx/icons.h"
#include "tools/art/packs.h"
#include "tools/art/sketch.h"

namespace art {

namespace {

constexpr int kArea[2] = {320, 240};
constexpr int kBoard[2] = {105, 100};
constexpr int kCarPicture[2] = {93, 60};
constexpr int kSprite[2] = {60, 30};
constexpr int kLanes = 6, kLanePitch = 38;

Rgba CarColor(int car) {
  return Hsv(car * 60.0, 0.75, 0.9);
}

// A side view of a small racing car filling the picture.
void Car(Sketch& s, int car, bool highlighted) {
  const double w = s.width(), h = s.height();
  const Rgba c = highlighted ? CarColor(car).Lighter(0.3) : CarColor(car);
  s.RoundRect(w * 0.05, h * 0.35, w * 0.9, h * 0.38, h * 0.12, c);
  s.RoundRect(w * 0.3, h * 0.12, w * 0.38, h * 0.3, h * 0.1, c.Darker(0.15));
  s.RoundRect(w * 0.36, h * 0.17, w * 0.26, h * 0.18, h * 0.06, {0.75, 0.9, 1.0, 0.9});
  for (double wx : {0.25, 0.75}) {
    s.Circle(w * wx, h * 0.74, h * 0.17, {0.12, 0.12, 0.14});
    s.Circle(w * wx, h * 0.74, h * 0.07, {0.7, 0.7, 0.72});
  }
  s.Text(std::to_string(car + 1), w * 0.05, h * 0.35, w * 0.9, h * 0.38, h * 0.3, {1, 1, 1}, true,
         Align::kCenter, true);
  if (highlighted) {
    cairo_rectangle(s.cr(), 1, 1, w - 2, h - 2);
    cairo_set_source_rgba(s.cr(), 1, 0.85, 0.2, 1);
    cairo_set_line_width(s.cr(), 2);
    cairo_stroke(s.cr());
  }
}

std::vector<uint8_t> Picture(int w, int h, const std::function<void(Sketch&)>& draw) {
  Sketch s(w, h);
  draw(s);
  return s.Png();
}

std::vector<uint8_t> Label(int w, int h, const std::string& text, Rgba color, double px) {
  return Picture(w, h, [&](Sketch& s) { s.Text(text, 0, 0, w, h, px, color, true, Align::kCenter, true); });
}

std::vector<uint8_t> Backdrop(const std::string& title, Rgba top, Rgba bottom) {
  return Picture(kArea[0], kArea[1], [&](Sketch& s) {
    s.Panel(0, 0, kArea[0], kArea[1], 6, top, bottom);
    s.Text(title, 0, 0, kArea[0], kArea[1], 28, {1, 1, 1, 0.85}, true, Align::kCenter, true);
  });
}

std::vector<uint8_t> Board(int car, bool confirmed) {
  return Picture(kBoard[0], kBoard[1], [&](Sketch& s) {
    const Rgba c = confirmed ? Rgba{0.95, 0.75, 0.2} : Rgba{0.2, 0.24, 0.32};
    s.Panel(2, 2, kBoard[0] - 4, kBoard[1] - 4, 6, c.Lighter(0.25), c);
    s.RoundRect(6, 6, 22, 16, 4, CarColor(car));
    s.Text(std::to_string(car + 1), 6, 6, 22, 16, 12, {1, 1, 1}, true);
  });
}

std::vector<uint8_t> ChipCursor(const std::string& value, int index) {
  return Picture(32, 32, [&](Sketch& s) {
    const Rgba c = Hsv(200 + index * 35, 0.7, 0.9);
    s.Circle(16, 16, 15, c.Darker(0.3));
    s.Circle(16, 16, 13, c);
    s.Ring(16, 16, 10, 1.5, {1, 1, 1, 0.8});
    s.Text(value, 3, 4, 26, 24, value.size() > 2 ? 9 : 11, {1, 1, 1}, true, Align::kCenter, true);
  });
}

template <class Make>
void AddPng(PackPlan& plan, unsigned id, Make make) {
  plan.jobs.push_back([id, make] { return Entries{PngEntry(id, make())}; });
}

}  // namespace

std::vector<PackPlan> GamePacks() {
  PackPlan zeta{"packzeta.dll", {}};
  AddPng(zeta, 101, [] { return Backdrop(U8(u8"准备中"), {0.25, 0.3, 0.55}, {0.1, 0.12, 0.25}); });
  AddPng(zeta, 102, [] { return Backdrop(U8(u8"赛车"), {0.15, 0.45, 0.3}, {0.05, 0.2, 0.12}); });
  AddPng(zeta, 103, [] {
    return Picture(40, 40, [](Sketch& s) { s.Star(20, 20, 18, 8, 5, 0, {1, 0.8, 0.2}); });
  });
  for (int car = 0; car < 6; ++car) {
    AddPng(zeta, 104 + car, [car] { return Board(car, false); });
    AddPng(zeta, 110 + car, [car] { return Board(car, true); });
    AddPng(zeta, 130 + car, [car] {
      return Picture(kCarPicture[0], kCarPicture[1], [car](Sketch& s) { Car(s, car, false); });
    });
    AddPng(zeta, 136 + car, [car] {
      return Picture(kCarPicture[0], kCarPicture[1], [car](Sketch& s) { Car(s, car, true); });
    });
    AddPng(zeta, 146 + car,
           [car] { return Picture(kSprite[0], kSprite[1], [car](Sketch& s) { Car(s, car, false); }); });
    for (int bet = 0; bet < 2; ++bet)
      AddPng(zeta, (bet ? 166 : 160) + car, [car, bet] {
        return Picture(24, kLanePitch - 2, [car, bet](Sketch& s) {
          s.Panel(0, 0, 24, kLanePitch - 2, 4, bet ? Rgba{1, 0.85, 0.3} : CarColor(car).Lighter(0.2),
                  bet ? Rgba{0.85, 0.6, 0.1} : CarColor(car).Darker(0.2));
          s.Text(std::to_string(car + 1), 0, 0, 24, kLanePitch - 2, 14, {1, 1, 1}, true, Align::kCenter,
                 true);
        });
      });
    AddPng(zeta, 195 + car, [car] {
      return Picture(40, 20, [car](Sketch& s) {
        s.Panel(0, 0, 40, 20, 8, CarColor(car).Lighter(0.2), CarColor(car).Darker(0.2));
        s.Text(std::to_string(car + 1) + U8(u8"号"), 0, 0, 40, 20, 11, {1, 1, 1}, true, Align::kCenter, true);
      });
    });
  }
  // The hover flash: six frames of 105 px, a glow that swells and fades.
  AddPng(zeta, 116, [] {
    return Picture(6 * kBoard[0], kBoard[1], [](Sketch& s) {
      for (int f = 0; f < 6; ++f) {
        const double a = 0.15 + 0.5 * std::sin((f + 0.5) * M_PI / 6);
        s.RoundRect(f * kBoard[0] + 3, 3, kBoard[0] - 6, kBoard[1] - 6, 8, {1, 0.95, 0.5, a});
      }
    });
  });
  for (int d = 0; d < 10; ++d) {
    AddPng(zeta, 117 + d, [d] { return Label(12, 18, std::to_string(d), {1, 0.95, 0.6}, 15); });
    AddPng(zeta, 181 + d, [d] { return Label(16, 24, std::to_string(d), {1, 0.85, 0.2}, 22); });
  }
  AddPng(zeta, 191, [] { return Label(8, 24, ".", {1, 0.85, 0.2}, 22); });
  AddPng(zeta, 127, [] { return Label(24, 18, U8(u8"人"), {1, 1, 1}, 13); });
  AddPng(zeta, 128, [] { return Label(48, 18, U8(u8"已选:"), {1, 1, 1}, 13); });
  AddPng(zeta, 142, [] {
    return Picture(kArea[0], kLanes * kLanePitch, [](Sketch& s) {
      s.Fill({0.28, 0.3, 0.33});
      for (int lane = 1; lane < kLanes; ++lane)
        for (int x = 0; x < kArea[0]; x += 24)
          s.RoundRect(x, lane * kLanePitch - 1, 14, 2, 1, {1, 1, 1, 0.6});
    });
  });
  for (unsigned id : {144u, 145u})
    AddPng(zeta, id, [id] {
      return Picture(10, kLanes * kLanePitch, [id](Sketch& s) {
        for (int y = 0; y < kLanes * kLanePitch; y += 5)
          for (int x = 0; x < 10; x += 5)
            s.RoundRect(x, y, 5, 5, 0,
                        ((x + y) / 5) % 2 ? Rgba{1, 1, 1} : Rgba{id == 145 ? 0.8 : 0.1, 0.1, 0.1});
      });
    });
  for (int f = 0; f < 2; ++f)
    AddPng(zeta, 158 + f, [f] {
      return Picture(kSprite[0], kSprite[1], [f](Sketch& s) {
        for (int i = 0; i < 4; ++i) s.RoundRect(2 + f * 5, 6 + i * 6, 16 - f * 4, 2, 1, {1, 1, 1, 0.7});
      });
    });
  for (int n = 0; n < 5; ++n)
    AddPng(zeta, 172 + n, [n] {
      return Picture(80, 80, [n](Sketch& s) {
        s.Circle(40, 40, 36, {0, 0, 0, 0.45});
        s.Text(n == 4 ? "GO" : std::to_string(4 - n), 0, 0, 80, 80, 40, {1, 0.9, 0.3}, true, Align::kCenter,
               true);
      });
    });
  const Rgba medals[] = {{1, 0.8, 0.2}, {0.78, 0.8, 0.85}, {0.8, 0.5, 0.25}};
  for (int place = 0; place < 3; ++place)
    AddPng(zeta, 177 + place, [place, medals] {
      return Picture(24, 24, [place, medals](Sketch& s) {
        s.Circle(12, 12, 11, medals[place].Darker(0.3));
        s.Circle(12, 12, 9, medals[place]);
        s.Text(std::to_string(place + 1), 0, 0, 24, 24, 12, {1, 1, 1}, true, Align::kCenter, true);
      });
    });
  AddPng(zeta, 180, [] {
    return Picture(kArea[0], kArea[1], [](Sketch& s) {
      s.Panel(0, 0, kArea[0], kArea[1], 6, {0.35, 0.2, 0.5}, {0.12, 0.06, 0.2});
      s.Panel(20, 150, 80, 60, 4, {0.78, 0.8, 0.85}, {0.5, 0.52, 0.58});
      s.Panel(115, 140, 90, 70, 4, {1, 0.85, 0.3}, {0.8, 0.6, 0.1});
      s.Panel(207, 155, 90, 55, 4, {0.85, 0.55, 0.3}, {0.6, 0.35, 0.15});
    });
  });
  AddPng(zeta, 192, [] { return Label(48, 24, U8(u8"赢得"), {1, 1, 1}, 16); });
  AddPng(zeta, 193, [] { return Label(64, 24, U8(u8"Pemba币"), {1, 1, 1}, 14); });
  AddPng(zeta, 194, [] { return Label(150, 24, U8(u8"很遗憾，没有中奖"), {1, 0.8, 0.8}, 15); });
  for (int row = 0; row < 3; ++row)
    AddPng(zeta, 201 + row, [row] {
      return Picture(280, 22, [row](Sketch& s) {
        const Rgba c = row == 2   ? Rgba{0.95, 0.7, 0.2, 0.8}
                       : row == 0 ? Rgba{1, 1, 1, 0.14}
                                  : Rgba{1, 1, 1, 0.07};
        s.RoundRect(0, 1, 280, 20, 4, c);
      });
    });
  for (int row = 0; row < 10; ++row)
    AddPng(zeta, 204 + row, [row] {
      return Picture(22, 22, [row](Sketch& s) {
        s.Circle(11, 11, 10, row < 3 ? Hsv(45 - row * 15, 0.7, 1) : Rgba{0.45, 0.5, 0.6});
        s.Text(std::to_string(row + 1), 0, 0, 22, 22, 11, {1, 1, 1}, true, Align::kCenter, true);
      });
    });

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
