// The race's cars: a side view of a small sports car facing right, in one of six body colours,
// drawn into any box so the board pictures, the podium and the race sprites show the same car.
#pragma once

#include "tools/art/sketch.h"

namespace art {

inline constexpr int kRaceCars = 6;

// Body colour of car 0 to 5: red, blue, green, yellow, purple, cyan.
Rgba RaceCarColor(int car);

// The car fills the box (x, y, w, h); a box about 2.3 times as wide as high looks right. The
// number sits on the door; `glow` lays a warm halo behind the car.
void DrawRaceCar(Sketch& s, double x, double y, double w, double h, int car, bool glow);

}  // namespace art
