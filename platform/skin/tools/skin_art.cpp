// Draws the pictures the skins name (system buttons, dialog buttons, message icons) as PNG files
// into the folder given, at build time. Skin authors may replace any of them with their own art.
#include <cairo.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "platform/gfx/paths.h"

namespace {

struct Rgba {
  double r, g, b, a;
};
Rgba Hex(unsigned argb) {
  return Rgba{((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
              (argb >> 24) / 255.0};
}
void Source(cairo_t* cr, unsigned argb) {
  Rgba c = Hex(argb);
  cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

bool Write(const std::string& dir, const std::string& name, int w, int h,
           const std::function<void(cairo_t*)>& draw) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(s);
  draw(cr);
  cairo_destroy(cr);
  const std::string path = dir + "/" + name;
  const bool ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(s);
  if (!ok) fprintf(stderr, "skin-art: cannot write %s\n", path.c_str());
  return ok;
}

// A system button: a glyph on a face that shows on hover and press.
enum class Glyph { kClose, kMax, kRestore, kMin };
void SysButton(cairo_t* cr, Glyph g, int state) {
  const int size = 22;
  const bool close = g == Glyph::kClose;
  if (state > 0) {
    Source(cr, close ? (state == 1 ? 0xFFE81123 : 0xFFC50F1F) : (state == 1 ? 0xFFE5E8EE : 0xFFD3D8E0));
    platform::gfx::AddRoundedRectPath(cr, 0, 0, size, size, 3);
    cairo_fill(cr);
  }
  Source(cr, close && state > 0 ? 0xFFFFFFFF : 0xFF5A6270);
  cairo_set_line_width(cr, 1.2);
  const double a = 6.5, b = size - 6.5;
  switch (g) {
    case Glyph::kClose:
      cairo_move_to(cr, a, a);
      cairo_line_to(cr, b, b);
      cairo_move_to(cr, b, a);
      cairo_line_to(cr, a, b);
      break;
    case Glyph::kMax: cairo_rectangle(cr, a, a, b - a, b - a); break;
    case Glyph::kRestore:
      cairo_rectangle(cr, a, a + 2.5, b - a - 2.5, b - a - 2.5);
      cairo_move_to(cr, a + 2.5, a + 2.5);
      cairo_line_to(cr, a + 2.5, a);
      cairo_line_to(cr, b, a);
      cairo_line_to(cr, b, b - 2.5);
      cairo_line_to(cr, b - 2.5, b - 2.5);
      break;
    case Glyph::kMin:
      cairo_move_to(cr, a, size / 2.0 + 0.5);
      cairo_line_to(cr, b, size / 2.0 + 0.5);
      break;
  }
  cairo_stroke(cr);
}

// A dialog button face: state 0 normal, 1 hot, 2 pressed, 3 disabled.
void DialogButton(cairo_t* cr, bool primary, int state, int w, int h) {
  unsigned top, bottom, border;
  if (state == 3) {
    top = bottom = 0xFFE4E6EA;
    border = 0xFFD0D4DA;
  } else if (primary) {
    const unsigned base[3][2] = {
        {0xFF4A97EA, 0xFF2F7FD6}, {0xFF5EA6F2, 0xFF3E8DE2}, {0xFF2B74C4, 0xFF2467B0}};
    top = base[state][0];
    bottom = base[state][1];
    border = 0xFF2467B0;
  } else {
    const unsigned base[3][2] = {
        {0xFFFFFFFF, 0xFFF1F3F6}, {0xFFFFFFFF, 0xFFE7EBF0}, {0xFFE3E7EC, 0xFFEDF0F3}};
    top = base[state][0];
    bottom = base[state][1];
    border = 0xFFBFC6D0;
  }
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
  Rgba t = Hex(top), b = Hex(bottom);
  cairo_pattern_add_color_stop_rgba(p, 0, t.r, t.g, t.b, t.a);
  cairo_pattern_add_color_stop_rgba(p, 1, b.r, b.g, b.b, b.a);
  platform::gfx::AddRoundedRectPath(cr, 0.5, 0.5, w - 1, h - 1, 4);
  cairo_set_source(cr, p);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(p);
  Source(cr, border);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

// A round message icon with a sign in it.
enum class Sign { kCross, kBang, kQuestion, kTick };
void Icon(cairo_t* cr, unsigned color, Sign sign, bool triangle) {
  const double s = 40;
  Source(cr, color);
  if (triangle) {
    cairo_move_to(cr, s / 2, 3);
    cairo_line_to(cr, s - 2, s - 4);
    cairo_line_to(cr, 2, s - 4);
    cairo_close_path(cr);
  } else {
    cairo_arc(cr, s / 2, s / 2, s / 2 - 2, 0, 2 * M_PI);
  }
  cairo_fill(cr);
  Source(cr, 0xFFFFFFFF);
  cairo_set_line_width(cr, 3.4);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  const double c = s / 2, dy = triangle ? 3 : 0;
  switch (sign) {
    case Sign::kCross:
      cairo_move_to(cr, c - 7, c - 7);
      cairo_line_to(cr, c + 7, c + 7);
      cairo_move_to(cr, c + 7, c - 7);
      cairo_line_to(cr, c - 7, c + 7);
      cairo_stroke(cr);
      break;
    case Sign::kBang:
      cairo_move_to(cr, c, c - 9 + dy);
      cairo_line_to(cr, c, c + 3 + dy);
      cairo_stroke(cr);
      cairo_arc(cr, c, c + 9 + dy, 2.1, 0, 2 * M_PI);
      cairo_fill(cr);
      break;
    case Sign::kQuestion:
      cairo_arc(cr, c, c - 4, 6, M_PI * 1.05, M_PI * 2.35);
      cairo_line_to(cr, c, c + 3);
      cairo_stroke(cr);
      cairo_arc(cr, c, c + 9.5, 2.1, 0, 2 * M_PI);
      cairo_fill(cr);
      break;
    case Sign::kTick:
      cairo_move_to(cr, c - 9, c);
      cairo_line_to(cr, c - 2.5, c + 7);
      cairo_line_to(cr, c + 9.5, c - 7);
      cairo_stroke(cr);
      break;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: skin-art <output folder>\n");
    return 2;
  }
  const std::string dir = argv[1];
  mkdir(dir.c_str(), 0755);
  bool ok = true;
  const char* states[] = {"normal", "hot", "press"};
  const struct {
    const char* name;
    Glyph glyph;
  } sys[] = {{"sys_close", Glyph::kClose},
             {"sys_max", Glyph::kMax},
             {"sys_restore", Glyph::kRestore},
             {"sys_min", Glyph::kMin}};
  for (const auto& b : sys)
    for (int s = 0; s < 3; ++s)
      ok &= Write(dir, std::string(b.name) + "_" + states[s] + ".png", 22, 22,
                  [&](cairo_t* cr) { SysButton(cr, b.glyph, s); });
  const char* faces[] = {"normal", "hot", "press", "disable"};
  for (int s = 0; s < 4; ++s) {
    ok &= Write(dir, std::string("btn_blue_") + faces[s] + ".png", 24, 24,
                [&](cairo_t* cr) { DialogButton(cr, true, s, 24, 24); });
    ok &= Write(dir, std::string("btn_gray_") + faces[s] + ".png", 24, 24,
                [&](cairo_t* cr) { DialogButton(cr, false, s, 24, 24); });
  }
  ok &= Write(dir, "icon_error.png", 40, 40, [](cairo_t* cr) { Icon(cr, 0xFFE5484D, Sign::kCross, false); });
  ok &= Write(dir, "icon_warning.png", 40, 40, [](cairo_t* cr) { Icon(cr, 0xFFF0A020, Sign::kBang, true); });
  ok &=
      Write(dir, "icon_query.png", 40, 40, [](cairo_t* cr) { Icon(cr, 0xFF3D8BE0, Sign::kQuestion, false); });
  ok &= Write(dir, "icon_success.png", 40, 40, [](cairo_t* cr) { Icon(cr, 0xFF2EAD62, Sign::kTick, false); });
  ok &= Write(dir, "icon_exclamation.png", 40, 40,
              [](cairo_t* cr) { Icon(cr, 0xFFF08A24, Sign::kBang, false); });
  return ok ? 0 : 1;
}
