#pragma once

// Vertical scrolling shared by lists and rich edits: a thin bar on the right, moved by wheel and by
// dragging the bar.
class SklScrollState {
 public:
  int pos = 0;
  int content = 0;  // total height
  int view = 0;     // visible height
  int Max() const { return content > view ? content - view : 0; }
  bool Clamp() {
    const int old = pos;
    if (pos > Max()) pos = Max();
    if (pos < 0) pos = 0;
    return old != pos;
  }
  bool AtEnd() const { return pos >= Max(); }
};
