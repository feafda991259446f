// Draws the pictures the skins name (system buttons, dialog buttons, message icons, the live room's
// buttons and marks) as PNG files into the folder given, at build time. Skin authors may replace
// any of them with their own art.
#include <cairo.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "platform/gfx/paths.h"

namespace {

// Everything goes through Write: it makes a blank picture, runs the drawing function it was given,
// saves the result as PNG and says whether that worked. main and the three art functions differ
// only in the names, sizes and drawings they pass in. Each drawing gets a fresh cairo context, so
// no colour, clip or path carries over between pictures, and their order does not matter. Colours
// travel as 0xAARRGGBB numbers until Hex splits them for cairo. Results are gathered with &=, so
// one failed file does not stop the rest but still turns the exit code to 1.
struct Rgba {
  double r, g, b, a;
};
// Takes 0xAARRGGBB and gives channels from 0 to 1, not multiplied by alpha. 0x33FFFFFF becomes
// white with alpha 51/255 = 0.2. The alpha byte must be written out: a colour given as six digits
// has alpha 0 and would draw nothing.
Rgba Hex(unsigned argb) {
  return Rgba{((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
              (argb >> 24) / 255.0};
}
// Replaces the context's whole source, a gradient included, and stays in force for later fills,
// strokes and text until the next call.
void Source(cairo_t* cr, unsigned argb) {
  Rgba c = Hex(argb);
  cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

// The drawing function runs before this returns, which is why callers can pass lambdas that
// capture loop variables and locals by reference.
bool Write(const std::string& dir, const std::string& name, int w, int h,
           const std::function<void(cairo_t*)>& draw) {
  // A new ARGB32 surface starts fully transparent, so whatever the drawing leaves alone stays
  // clear in the PNG. If creation fails, cairo returns a surface in an error state rather than
  // null, and the write below then reports the failure.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(s);
  draw(cr);
  // The surface has its own reference from its creation, so ending the context leaves it alive for
  // the PNG write.
  cairo_destroy(cr);
  const std::string path = dir + "/" + name;
  const bool ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(s);
  if (!ok) fprintf(stderr, "skin-art: cannot write %s\n", path.c_str());
  return ok;
}

// A system button: a glyph on a face that shows on hover and press.
enum class Glyph { kClose, kMax, kRestore, kMin };
// `dark`: for a dark title bar (light glyph, faces that lighten it).
void SysButton(cairo_t* cr, Glyph g, int state, bool dark = false) {
  const int size = 22;
  const bool close = g == Glyph::kClose;
  // State 0 paints no face at all, only the glyph, so the title bar shows through.
  if (state > 0) {
    unsigned face = state == 1 ? 0xFFE5E8EE : 0xFFD3D8E0;
    if (dark) face = state == 1 ? 0x33FFFFFF : 0x55FFFFFF;
    // The close button turns red on both light and dark bars; `dark` changes the face of the other
    // glyphs only.
    Source(cr, close ? (state == 1 ? 0xFFE81123 : 0xFFC50F1F) : face);
    platform::gfx::AddRoundedRectPath(cr, 0, 0, size, size, 3);
    cairo_fill(cr);
  }
  // The || binds before the ?:, so white is used for a close button on its red face and for any
  // glyph on a dark bar; the rest are grey.
  Source(cr, (close && state > 0) || dark ? 0xFFFFFFFF : 0xFF5A6270);
  cairo_set_line_width(cr, 1.2);
  // Glyphs span 6.5 to 15.5, nine units centred in 22. The half-pixel ends put straight lines on
  // pixel centres, which keeps the 1.2 line from smearing evenly over two rows.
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
      // The front square covers x 6.5 to 13 and y 9 to 15.5. The path after it is left open: it
      // traces only the parts of the back square that show, from (9, 9) round to (13, 13).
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

// A button face: a rounded rectangle filled top to bottom from one colour to the other, with a
// one-pixel border.
void GradientFace(cairo_t* cr, unsigned top, unsigned bottom, unsigned border, int w, int h) {
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
  const Rgba t = Hex(top), b = Hex(bottom);
  cairo_pattern_add_color_stop_rgba(p, 0, t.r, t.g, t.b, t.a);
  cairo_pattern_add_color_stop_rgba(p, 1, b.r, b.g, b.b, b.a);
  // The path is inset by half the border's width so that the stroke covers whole pixels. With w =
  // 24 it runs from 0.5 to 23.5, and the line fills pixel columns 0 and 23.
  platform::gfx::AddRoundedRectPath(cr, 0.5, 0.5, w - 1, h - 1, 4);
  cairo_set_source(cr, p);
  // The path must survive the fill, since the border below strokes the same outline.
  cairo_fill_preserve(cr);
  // The context holds its own reference to the pattern while it is the source, so this releases
  // only the local one.
  cairo_pattern_destroy(p);
  Source(cr, border);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

// A dialog button face: state 0 normal, 1 hot, 2 pressed, 3 disabled.
void DialogButton(cairo_t* cr, bool primary, int state, int w, int h) {
  unsigned top, bottom, border;
  // Disabled is handled before the tables because they have three rows, for states 0 to 2. It also
  // looks the same for primary and plain buttons.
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
    // The pressed row runs from darker to lighter, the other way round from the normal and hot
    // faces.
    const unsigned base[3][2] = {
        {0xFFFFFFFF, 0xFFF1F3F6}, {0xFFFFFFFF, 0xFFE7EBF0}, {0xFFE3E7EC, 0xFFEDF0F3}};
    top = base[state][0];
    bottom = base[state][1];
    border = 0xFFBFC6D0;
  }
  GradientFace(cr, top, bottom, border, w, h);
}

// A red face for a button that stops what runs: white text on it reads at 4.5:1 or better.
void StopButton(cairo_t* cr, int state, int w, int h) {
  // There is no disabled row, so state must be 0 to 2; main's loop for the red button stops there.
  const unsigned base[3][2] = {{0xFFC73A30, 0xFFA82E24}, {0xFFD04236, 0xFFB3352A}, {0xFFA82E24, 0xFFB0342A}};
  GradientFace(cr, base[state][0], base[state][1], 0xFF8E241B, w, h);
}

// A round message icon with a sign in it.
enum class Sign { kCross, kBang, kQuestion, kTick };
// All coordinates assume a 40 by 40 picture. The ground is filled first and the white sign goes
// over it; `triangle` picks the ground's shape independently of the sign.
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
  // The triangle is narrow at the top, so the bang moves down 3 there: its stem runs from 14 to 26
  // instead of 11 to 23. The other signs ignore dy and are centred for the circle.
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
      // The stroke above emptied the path, so this dot starts on its own with no line joining it
      // to the stem.
      cairo_arc(cr, c, c + 9 + dy, 2.1, 0, 2 * M_PI);
      cairo_fill(cr);
      break;
    case Sign::kQuestion:
      // Angles grow clockwise on screen because y points down. The hook starts at the left, goes
      // over the top and ends at the lower right, and the line that follows brings it back to the
      // middle.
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

// ---- the live room: flat faces on a dark violet ground ----

void RoundFill(cairo_t* cr, double x, double y, double w, double h, double r, unsigned argb) {
  Source(cr, argb);
  platform::gfx::AddRoundedRectPath(cr, x, y, w, h, r);
  cairo_fill(cr);
}

// Two mirrored curves run from the tip at cy + 0.45s to the notch at cy - 0.3s and back. With cy =
// 12.5 and s = 10 the tip is at 17 and the notch at 9.5. The control points lie outside the shape,
// so the heart is narrower than they suggest.
void Heart(cairo_t* cr, double cx, double cy, double s, unsigned argb) {
  Source(cr, argb);
  cairo_move_to(cr, cx, cy + s * 0.45);
  cairo_curve_to(cr, cx - s * 0.9, cy - s * 0.15, cx - s * 0.45, cy - s * 0.8, cx, cy - s * 0.3);
  cairo_curve_to(cr, cx + s * 0.45, cy - s * 0.8, cx + s * 0.9, cy - s * 0.15, cx, cy + s * 0.45);
  cairo_fill(cr);
}

// Strokes the path the caller has just built and then empties it, so the next shape starts clean.
// The round caps and joins stay set on the context.
void Stroke(cairo_t* cr, unsigned argb, double width) {
  Source(cr, argb);
  cairo_set_line_width(cr, width);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
}

// Centres the ink of the text, not its advance box, on (cx, cy). The bearings are the ink's offset
// from the pen position: for ink 10 high with y_bearing -10 and cy = 15.5, the baseline lands at
// 15.5 - 5 + 10 = 20.5.
void Label(cairo_t* cr, const char* text, double cx, double cy, double px, unsigned argb) {
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, px);
  cairo_text_extents_t e;
  cairo_text_extents(cr, text, &e);
  Source(cr, argb);
  cairo_move_to(cr, cx - e.width / 2 - e.x_bearing, cy - e.height / 2 - e.y_bearing);
  cairo_show_text(cr, text);
}

bool RoomArt(const std::string& dir) {
  bool ok = true;
  // Adds the common prefix and extension and folds the result into ok. &= calls Write even after
  // an earlier failure, which && would not.
  auto png = [&](const std::string& name, int w, int h, const std::function<void(cairo_t*)>& draw) {
    ok &= Write(dir, "room_" + name + ".png", w, h, draw);
  };
  const char* states[] = {"normal", "hot", "press", "disable"};
  for (int s = 0; s < 3; ++s) {
    png(std::string("sys_close_") + states[s], 22, 22,
        [&](cairo_t* cr) { SysButton(cr, Glyph::kClose, s, true); });
    png(std::string("sys_min_") + states[s], 22, 22,
        [&](cairo_t* cr) { SysButton(cr, Glyph::kMin, s, true); });
  }
  // Text buttons of the top bar: nothing until hovered.
  const unsigned top[] = {0x00000000, 0x26FFFFFF, 0x40FFFFFF};
  for (int s = 0; s < 3; ++s)
    png(std::string("top_") + states[s], 16, 16,
        [&](cairo_t* cr) { RoundFill(cr, 0, 0, 16, 16, 3, top[s]); });
  // The task bar: its light count text sits on the fill as well as on the track, so the fill is a
  // deep orange (4.8:1 and more against #E8E8E8) and the track the room's dark violet.
  png("task_back", 24, 16, [](cairo_t* cr) { RoundFill(cr, 0, 0, 24, 16, 8, 0xFF3A3350); });
  // The radius of 8 is half the height, which makes the ends full half circles, the same as the
  // track it lies on.
  png("task_fill", 24, 16, [](cairo_t* cr) {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, 16);
    cairo_pattern_add_color_stop_rgb(g, 0, 0xA8 / 255.0, 0x46 / 255.0, 0x08 / 255.0);
    cairo_pattern_add_color_stop_rgb(g, 1, 0x8A / 255.0, 0x38 / 255.0, 0x05 / 255.0);
    platform::gfx::AddRoundedRectPath(cr, 0, 0, 24, 16, 8);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
  });
  const unsigned pink[] = {0xFFFF4F8B, 0xFFFF6A9E, 0xFFE03A74, 0xFF5E4F70};
  const unsigned dark[] = {0xFF3A2F55, 0xFF47396A, 0xFF2E2545, 0xFF2A2438};
  for (int s = 0; s < 4; ++s) {
    png(std::string("pink_") + states[s], 24, 24,
        [&](cairo_t* cr) { RoundFill(cr, 0, 0, 24, 24, 4, pink[s]); });
    png(std::string("dark_") + states[s], 24, 24, [&](cairo_t* cr) {
      // The one-pixel rim is made by painting the lighter colour over the whole face and the
      // state's colour one pixel inside it. The inner radius is one less, so the rim keeps its
      // width round the corners.
      RoundFill(cr, 0, 0, 24, 24, 4, 0xFF56477A);
      RoundFill(cr, 1, 1, 22, 22, 3, dark[s]);
    });
  }
  // A pin: outlined when off, filled pink when the window stays on top.
  for (bool on : {false, true})
    png(on ? "pin_on" : "pin_off", 20, 20, [on](cairo_t* cr) {
      cairo_arc(cr, 10, 7, 4.5, 0, 2 * M_PI);
      if (on) {
        Source(cr, 0xFFFF4F8B);
        cairo_fill_preserve(cr);
      }
      // This outlines the head whether or not it was filled, and empties the path so that the
      // needle below is a separate line.
      Stroke(cr, on ? 0xFFFF4F8B : 0xFFA99FC4, 1.6);
      cairo_move_to(cr, 10, 11.5);
      cairo_line_to(cr, 10, 18);
      Stroke(cr, on ? 0xFFFF4F8B : 0xFFA99FC4, 1.6);
    });
  png("head_default", 48, 48, [](cairo_t* cr) {
    cairo_arc(cr, 24, 24, 24, 0, 2 * M_PI);
    // Limits everything after it to the circle, and clears the path too.
    cairo_clip(cr);
    Source(cr, 0xFF4A3D6B);
    cairo_paint(cr);
    Source(cr, 0xFF8A7BB0);
    cairo_arc(cr, 24, 19, 8.5, 0, 2 * M_PI);
    cairo_fill(cr);
    // The shoulders are the upper half of a circle centred on the bottom edge. Their outer ends at
    // (7, 48) and (41, 48) are about 29 from the centre, beyond the radius of 24, so the clip
    // trims them to the round edge.
    cairo_arc(cr, 24, 48, 17, M_PI, 2 * M_PI);
    cairo_fill(cr);
  });
  // The follow button: a heart while not followed, a tick once followed; the count goes on top.
  for (int s = 0; s < 3; ++s) {
    png(std::string("follow_") + states[s], 70, 24, [&](cairo_t* cr) {
      RoundFill(cr, 0, 0, 70, 24, 12, pink[s]);
      // The heart is kept at the left end so that the rest of the 70 pixels is free for the count.
      Heart(cr, 14, 12.5, 10, 0xFFFFFFFF);
    });
    const unsigned grey[] = {0xFF5A536E, 0xFF6A6380, 0xFF4A4460};
    png(std::string("followed_") + states[s], 70, 24, [&](cairo_t* cr) {
      RoundFill(cr, 0, 0, 70, 24, 12, grey[s]);
      cairo_move_to(cr, 8, 12);
      cairo_line_to(cr, 12, 16);
      cairo_line_to(cr, 19, 8);
      Stroke(cr, 0xFFFFFFFF, 2);
    });
  }
  for (bool off : {false, true})
    png(off ? "speaker_off" : "speaker_on", 20, 20, [off](cairo_t* cr) {
      Source(cr, 0xFFFFFFFF);
      cairo_move_to(cr, 2, 7);
      cairo_line_to(cr, 6, 7);
      cairo_line_to(cr, 11, 3);
      cairo_line_to(cr, 11, 17);
      cairo_line_to(cr, 6, 13);
      cairo_line_to(cr, 2, 13);
      cairo_close_path(cr);
      cairo_fill(cr);
      if (off) {
        cairo_move_to(cr, 13.5, 7);
        cairo_line_to(cr, 18.5, 13);
        cairo_move_to(cr, 18.5, 7);
        cairo_line_to(cr, 13.5, 13);
        Stroke(cr, 0xFFFF5A5A, 1.8);
      } else {
        // Each wave is an arc of 0.8 radians either side of straight right, about 46 degrees,
        // round the horn's mouth. They are stroked one by one because cairo would otherwise draw a
        // line from the end of the first to the start of the second.
        cairo_arc(cr, 11, 10, 4.5, -0.8, 0.8);
        Stroke(cr, 0xFFFFFFFF, 1.5);
        cairo_arc(cr, 11, 10, 7.5, -0.8, 0.8);
        Stroke(cr, 0xFFFFFFFF, 1.5);
      }
    });
  png("slider_track", 20, 6, [](cairo_t* cr) { RoundFill(cr, 0, 0, 20, 6, 3, 0xFF5A536E); });
  png("slider_thumb", 14, 14, [](cairo_t* cr) {
    cairo_arc(cr, 7, 7, 6, 0, 2 * M_PI);
    Source(cr, 0xFFFFFFFF);
    cairo_fill_preserve(cr);
    Stroke(cr, 0xFFFF4F8B, 2);
  });
  png("bless_door", 60, 60, [](cairo_t* cr) {
    cairo_move_to(cr, 10, 58);
    cairo_line_to(cr, 10, 22);
    // The arch begins at (10, 22), where the left side ended, and passes over the top to (50, 22),
    // so the three parts join without a step.
    cairo_arc(cr, 30, 22, 20, M_PI, 2 * M_PI);
    cairo_line_to(cr, 50, 58);
    cairo_close_path(cr);
    Source(cr, 0xFFE0A526);
    cairo_fill_preserve(cr);
    Stroke(cr, 0xFFB5301F, 3);
    cairo_move_to(cr, 30, 6);
    cairo_line_to(cr, 30, 58);
    Stroke(cr, 0xFFB5301F, 2);
    cairo_arc(cr, 25, 38, 2.5, 0, 2 * M_PI);
    // Cairo joins this circle to the previous one with a line, but closing the shape runs back
    // along the same line, so it encloses no area and the fill shows two separate dots.
    cairo_arc(cr, 35, 38, 2.5, 0, 2 * M_PI);
    Source(cr, 0xFFB5301F);
    cairo_fill(cr);
  });
  // A red frame with a golden inner line; the middle stays clear (nine-grid with margins 12).
  png("newyear_border", 40, 40, [](cairo_t* cr) {
    // Both rectangles run in the same direction, so the default winding rule would fill the middle
    // as well. Even-odd leaves the inner one as a hole, giving a band 8 pixels wide.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_rectangle(cr, 0, 0, 40, 40);
    cairo_rectangle(cr, 8, 8, 24, 24);
    Source(cr, 0xFFC8102E);
    cairo_fill(cr);
    cairo_rectangle(cr, 5.5, 5.5, 29, 29);
    Stroke(cr, 0xFFFFD035, 1);
  });
  // These pictures come in normal and hot only, so s also serves as a yes or no for hot in the
  // lambdas.
  for (int s = 0; s < 2; ++s) {
    png(std::string("end_") + states[s], 20, 20, [s](cairo_t* cr) {
      cairo_arc(cr, 10, 10, 9.5, 0, 2 * M_PI);
      Source(cr, s ? 0xFFFF6A9E : 0xCC3A2F55);
      cairo_fill(cr);
      cairo_move_to(cr, 6, 8);
      cairo_line_to(cr, 10, 12);
      cairo_line_to(cr, 14, 8);
      Stroke(cr, 0xFFFFFFFF, 1.8);
    });
    for (bool up : {true, false})
      png(std::string(up ? "split_up_" : "split_down_") + states[s], 40, 12, [s, up](cairo_t* cr) {
        RoundFill(cr, 0, 0, 40, 12, 3, s ? 0xFF56477A : 0xFF3A2F55);
        cairo_move_to(cr, 15, up ? 8 : 4);
        cairo_line_to(cr, 20, up ? 4 : 8);
        cairo_line_to(cr, 25, up ? 8 : 4);
        Stroke(cr, 0xFFE0D8F0, 1.5);
      });
    png(std::string("face_") + states[s], 22, 22, [s](cairo_t* cr) {
      cairo_arc(cr, 11, 11, 9, 0, 2 * M_PI);
      Source(cr, s ? 0xFFFFD84D : 0xFFF5C518);
      cairo_fill(cr);
      Source(cr, 0xFF5A3A00);
      cairo_arc(cr, 8, 9, 1.3, 0, 2 * M_PI);
      cairo_fill(cr);
      cairo_arc(cr, 14, 9, 1.3, 0, 2 * M_PI);
      cairo_fill(cr);
      // From 0.3 to pi - 0.3 the arc passes through the bottom, y pointing down, which makes it a
      // smile.
      cairo_arc(cr, 11, 11.5, 5, 0.3, M_PI - 0.3);
      Stroke(cr, 0xFF5A3A00, 1.4);
    });
    png(std::string("bonus_") + states[s], 26, 26, [s](cairo_t* cr) {
      RoundFill(cr, 4, 1, 18, 24, 3, s ? 0xFFF0403A : 0xFFD8282A);
      cairo_move_to(cr, 4, 9);
      cairo_curve_to(cr, 9, 13, 17, 13, 22, 9);
      Stroke(cr, 0xFF9E1A1C, 1.2);
      cairo_arc(cr, 13, 12, 3.2, 0, 2 * M_PI);
      Source(cr, 0xFFFFD035);
      cairo_fill(cr);
    });
  }
  // The sunshine button: a low strip with the sun at its left and room on the right for the count
  // the program writes there (it sits in the strip under the chat); grey when disabled.
  for (int s = 0; s < 4; ++s)
    png(std::string("sun_") + states[s], 56, 20, [&](cairo_t* cr) {
      RoundFill(cr, 0, 0, 56, 20, 4, 0xFF56477A);
      RoundFill(cr, 1, 1, 54, 18, 3, dark[s]);
      // The pressed state lowers the sun by half a pixel; the rays and the core both follow cy, so
      // they move together.
      const double cx = 11, cy = s == 2 ? 10.5 : 10, core = 4.2;
      const bool off = s == 3;
      Source(cr, off ? 0xFF7D7590 : 0xFFFF9F1C);
      for (int k = 0; k < 10; ++k) {  // rays
        // Ten rays stand 36 degrees apart, the first pointing up. Each is a triangle with its base
        // on the core's edge, 15 degrees to either side, and its tip at 7.5, so neighbouring bases
        // leave a gap of 6 degrees.
        const double a = k * M_PI / 5 - M_PI / 2, w = M_PI / 12;
        cairo_move_to(cr, cx + std::cos(a - w) * core, cy + std::sin(a - w) * core);
        cairo_line_to(cr, cx + std::cos(a) * 7.5, cy + std::sin(a) * 7.5);
        cairo_line_to(cr, cx + std::cos(a + w) * core, cy + std::sin(a + w) * core);
        cairo_close_path(cr);
      }
      cairo_fill(cr);
      // The inner circle sits one pixel up and left of the core's centre, which puts the highlight
      // there. The core is painted after the rays and covers their bases.
      cairo_pattern_t* g = cairo_pattern_create_radial(cx - 1, cy - 1, 0.5, cx, cy, core);
      const double lit = s == 1 ? 1.0 : 0.96;
      if (off) {
        cairo_pattern_add_color_stop_rgb(g, 0, 0.72, 0.70, 0.78);
        cairo_pattern_add_color_stop_rgb(g, 1, 0.50, 0.47, 0.58);
      } else {
        cairo_pattern_add_color_stop_rgb(g, 0, 1.0, lit, 0.62);
        cairo_pattern_add_color_stop_rgb(g, 1, 1.0, 0.70, 0.12);
      }
      cairo_arc(cr, cx, cy, core, 0, 2 * M_PI);
      cairo_set_source(cr, g);
      cairo_fill(cr);
      cairo_pattern_destroy(g);
    });
  png("fans_task", 48, 48, [](cairo_t* cr) {
    cairo_arc(cr, 24, 24, 21, 0, 2 * M_PI);
    Source(cr, 0xFFFF4F8B);
    cairo_fill_preserve(cr);
    Stroke(cr, 0xFFFFFFFF, 2);
    Heart(cr, 24, 25, 20, 0xFFFFFFFF);
  });
  // Four frames of a sparkle circling the badge's rim.
  png("fans_task_spark", 4 * 48, 48, [](cairo_t* cr) {
    for (int f = 0; f < 4; ++f) {
      // Frame f takes the 48 columns from 48 * f. The centre moves a quarter turn clockwise each
      // frame at 19 from the middle: frame 0 is at (24, 5), frame 1 at (48 + 43, 24).
      const double a = -M_PI / 2 + f * M_PI / 2, cx = 48 * f + 24 + std::cos(a) * 19,
                   cy = 24 + std::sin(a) * 19;
      Source(cr, 0xFFFFE066);
      for (int k = 0; k < 4; ++k) {
        const double d = k * M_PI / 2;
        cairo_move_to(cr, cx + std::cos(d) * 6, cy + std::sin(d) * 6);
        cairo_line_to(cr, cx + std::cos(d + M_PI / 4) * 1.6, cy + std::sin(d + M_PI / 4) * 1.6);
      }
      cairo_close_path(cr);
      cairo_fill(cr);
      cairo_arc(cr, cx, cy, 2, 0, 2 * M_PI);
      cairo_fill(cr);
    }
  });
  for (int i = 1; i <= 9; ++i)
    png("game_" + std::to_string(i), 31, 31, [i](cairo_t* cr) {
      // Nine hues around the wheel, flat.
      const double h = (i - 1) / 9.0 * 6, x = 1 - std::fabs(std::fmod(h, 2) - 1);
      double r = 0, g = 0, b = 0;
      // i goes up to 9, so h is at most 8 / 9 * 6 = 5.33 and the sector stays within the six rows.
      const int sector = static_cast<int>(h);
      const double rgb[6][3] = {{1, x, 0}, {x, 1, 0}, {0, 1, x}, {0, x, 1}, {x, 0, 1}, {1, 0, x}};
      // Squeezes the pure hue into a softer range: red and blue end up between 0.35 and 0.9, green
      // between 0.3 and 0.8. For i = 4, h is 2 and x is 0, so the row {0, x, 1}'s neighbour {0, 1,
      // x} gives (0.35, 0.8, 0.35), a green.
      r = 0.35 + 0.55 * rgb[sector][0];
      g = 0.3 + 0.5 * rgb[sector][1];
      b = 0.35 + 0.55 * rgb[sector][2];
      platform::gfx::AddRoundedRectPath(cr, 0.5, 0.5, 30, 30, 7);
      cairo_set_source_rgb(cr, r, g, b);
      cairo_fill(cr);
      Label(cr, std::to_string(i).c_str(), 15.5, 15.5, 15, 0xFFFFFFFF);
    });
  for (bool on : {false, true})
    png(on ? "dot_on" : "dot_off", 10, 10, [on](cairo_t* cr) {
      cairo_arc(cr, 5, 5, on ? 4.5 : 3.5, 0, 2 * M_PI);
      Source(cr, on ? 0xFFFF4F8B : 0x99FFFFFF);
      cairo_fill(cr);
    });
  // A code-like square pattern: three corner marks and a fixed scatter of modules.
  png("mobile_qr", 80, 80, [](cairo_t* cr) {
    Source(cr, 0xFFFFFFFF);
    cairo_paint(cr);
    Source(cr, 0xFF241C36);
    // A fixed start value makes the scatter the same on every run. The arithmetic is unsigned, so
    // its overflow wraps by definition.
    unsigned seed = 0x2545F491u;
    for (int y = 0; y < 17; ++y)
      for (int x = 0; x < 17; ++x) {
        seed = seed * 1103515245u + 12345u;
        // Leaves six by six cells free at three corners for the marks. The generator still steps
        // for these cells, so the corner test does not shift the pattern elsewhere.
        const bool corner = (x < 6 && y < 6) || (x > 10 && y < 6) || (x < 6 && y > 10);
        // Uses bit 16 because the lowest bit of such a generator merely alternates. Seventeen
        // cells of 4 pixels starting at 6 end at 74, leaving a margin of 6 on both sides.
        if (!corner && (seed >> 16) % 2) cairo_rectangle(cr, 6 + x * 4, 6 + y * 4, 4, 4);
      }
    cairo_fill(cr);
    for (auto [x, y] : {std::pair{6, 6}, {50, 6}, {6, 50}}) {
      // With its 3-pixel line the frame covers 24 by 24 pixels, exactly the six cells left free;
      // 50 is the left edge of cell 11.
      cairo_rectangle(cr, x + 1.5, y + 1.5, 21, 21);
      Stroke(cr, 0xFF241C36, 3);
      cairo_rectangle(cr, x + 7, y + 7, 10, 10);
      cairo_fill(cr);
    }
  });
  return ok;
}


// Red packets: gold buttons, countdown digits, detail rank marks, the send form's backgrounds and
// its packet-type titles.
void CentredText(cairo_t* cr, const char* text, double size, double w, double h, unsigned argb,
                 const char* face = "sans-serif") {
  cairo_select_font_face(cr, face, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, size);
  cairo_text_extents_t e;
  cairo_text_extents(cr, text, &e);
  Source(cr, argb);
  // Centres the ink in a w by h box whose corner is the current origin. Callers that want it
  // elsewhere translate the context first.
  cairo_move_to(cr, (w - e.width) / 2 - e.x_bearing, (h - e.height) / 2 - e.y_bearing);
  cairo_show_text(cr, text);
}

// Cairo takes UTF-8; narrow literals are compiled to the programs' code page.
const char* U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

bool RedPacketArt(const std::string& dir) {
  bool ok = true;
  auto png = [&](const std::string& name, int w, int h, const std::function<void(cairo_t*)>& draw) {
    ok &= Write(dir, "bonus_" + name + ".png", w, h, draw);
  };
  const char* states[] = {"normal", "hot", "press", "disable"};
  const unsigned gold[] = {0xFFF5C24A, 0xFFFFD66B, 0xFFE0A82E, 0xFFB8A27A};
  for (int s = 0; s < 4; ++s) {
    png(std::string("grab_") + states[s], 20, 20, [&](cairo_t* cr) { RoundFill(cr, 0, 0, 20, 20, 6, gold[s]); });
    png(std::string("send_") + states[s], 24, 24, [&](cairo_t* cr) { RoundFill(cr, 0, 0, 24, 24, 8, gold[s]); });
  }
  for (int d = 0; d < 10; ++d) {
    const std::string digit(1, static_cast<char>('0' + d));
    // `digit` is captured by reference and lives to the end of this turn of the loop, by which
    // time the file is written.
    png("delay_" + digit, 12, 20, [&](cairo_t* cr) {
      RoundFill(cr, 0, 0, 12, 20, 2, 0xFF8A1A12);
      CentredText(cr, digit.c_str(), 14, 12, 20, 0xFFFFE8A0);
    });
  }
  for (int n = 1; n <= 12; ++n) {
    const std::string number = std::to_string(n);
    const unsigned face = n == 1 ? 0xFFE5484D : n == 2 ? 0xFFF08A24 : n == 3 ? 0xFFF5C24A : 0xFFB0B6C0;
    png("list_no" + number, 20, 20, [&](cairo_t* cr) {
      Source(cr, face);
      cairo_arc(cr, 10, 10, 10, 0, 2 * M_PI);
      cairo_fill(cr);
      // Two-digit ranks use a smaller size to fit the same 20-pixel disc.
      CentredText(cr, number.c_str(), n > 9 ? 10 : 12, 20, 20, 0xFFFFFFFF);
    });
  }
  const struct {
    const char* name;
    unsigned top, bottom;
  } backs[] = {{"give_bg", 0xFFE0392B, 0xFFA8170F}, {"give_bg2", 0xFF7A2BB0, 0xFF3E1466}};
  for (const auto& b : backs)
    png(b.name, 360, 350, [&](cairo_t* cr) {
      cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, 350);
      const Rgba t = Hex(b.top), u = Hex(b.bottom);
      cairo_pattern_add_color_stop_rgba(p, 0, t.r, t.g, t.b, t.a);
      cairo_pattern_add_color_stop_rgba(p, 1, u.r, u.g, u.b, u.a);
      platform::gfx::AddRoundedRectPath(cr, 0, 0, 360, 350, 8);
      cairo_set_source(cr, p);
      cairo_fill(cr);
      cairo_pattern_destroy(p);
      Source(cr, 0x40FFD035);
      // The centre is 120 above the picture, so only the foot of the circle shows: a pale sheen
      // from x = 20 to 340 along the top edge, reaching down to y = 80 in the middle.
      cairo_arc(cr, 180, -120, 200, 0, M_PI);
      cairo_fill(cr);
    });
  // The type numbers are not consecutive, so the names are spelled out here rather than built from
  // an index.
  const struct {
    const char* name;
    const char* text;
  } types[] = {{"give_type0", U8(u8"拼手气红包")}, {"give_type1", U8(u8"口令红包")},
               {"give_type3", U8(u8"粉丝口令红包")}, {"give_type4", U8(u8"粉丝拼手气红包")}};
  for (const auto& t : types)
    png(t.name, 200, 30, [&](cairo_t* cr) { CentredText(cr, t.text, 18, 200, 30, 0xFFFFE8A0, "WenQuanYi Zen Hei"); });
  return ok;
}

// The overlay players: the banner's strip, the lucky-door eggs and the rob result's backgrounds.
void VerticalGradient(cairo_t* cr, double w, double h, double radius, unsigned top, unsigned bottom) {
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
  const Rgba t = Hex(top), u = Hex(bottom);
  cairo_pattern_add_color_stop_rgba(p, 0, t.r, t.g, t.b, t.a);
  cairo_pattern_add_color_stop_rgba(p, 1, u.r, u.g, u.b, u.a);
  // There is no border to line up, so the shape fills the full size with no half-pixel inset,
  // unlike GradientFace.
  platform::gfx::AddRoundedRectPath(cr, 0, 0, w, h, radius);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

bool PlayersArt(const std::string& dir) {
  bool ok = true;
  auto png = [&](const std::string& name, int w, int h, const std::function<void(cairo_t*)>& draw) {
    ok &= Write(dir, "players_" + name + ".png", w, h, draw);
  };
  // A translucent violet strip with a horn at its left end.
  png("trumpet_bg", 120, 36, [](cairo_t* cr) {
    VerticalGradient(cr, 120, 36, 18, 0xC0522A8A, 0xC0301552);
    Source(cr, 0xFFFFD035);
    cairo_move_to(cr, 10, 14);
    cairo_line_to(cr, 16, 14);
    cairo_line_to(cr, 28, 7);
    cairo_line_to(cr, 28, 29);
    cairo_line_to(cr, 16, 22);
    cairo_line_to(cr, 10, 22);
    cairo_close_path(cr);
    cairo_fill(cr);
  });
  // Four eggs, each with its own shell and band.
  const unsigned shells[] = {0xFFFF6A9E, 0xFFFFC83D, 0xFF5BC8F5, 0xFF8CE06A};
  for (int n = 1; n <= 4; ++n)
    png("color_egg_" + std::to_string(n), 40, 50, [&](cairo_t* cr) {
      cairo_save(cr);
      cairo_translate(cr, 20, 27);
      // An ellipse is a unit circle scaled to half-axes 17 and 22. The restore must come before
      // the outline is stroked, or the pen would be stretched too; the path itself keeps its shape
      // through the restore.
      cairo_scale(cr, 17, 22);
      cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
      cairo_restore(cr);
      Source(cr, shells[n - 1]);
      cairo_fill_preserve(cr);
      Stroke(cr, 0xFFFFFFFF, 1.5);
      cairo_move_to(cr, 5, 28 + n);
      // The zigzag alternates between 31 + n and 24 + n at steps of 5 across the egg, so each
      // egg's band sits one pixel lower than the one before.
      for (int i = 0; i < 6; ++i) cairo_line_to(cr, 8 + i * 5, i % 2 ? 24 + n : 31 + n);
      Stroke(cr, 0xFFFFFFFF, 2.5);
    });
  // The rob result: a red card with the prize words where the numbers stand.
  const struct {
    int n;
    const char* first;   // under Static_Promt2, or under Static_Promt1 alone
    const char* second;  // under Static_Promt3
  } results[] = {{1, U8(u8"Pemba币(分)"), nullptr}, {2, U8(u8"钥匙"), nullptr},
                 {4, U8(u8"糖果"), nullptr},        {7, nullptr, nullptr},
                 {9, U8(u8"礼物"), U8(u8"糖果")},    {10, U8(u8"礼物"), U8(u8"糖果")},
                 {11, U8(u8"钥匙"), U8(u8"糖果")},   {12, U8(u8"Pemba币"), U8(u8"糖果")},
                 {13, U8(u8"礼物"), U8(u8"糖果")},   {14, U8(u8"Pemba币"), U8(u8"水晶")},
                 {15, U8(u8"礼物"), U8(u8"糖果")}};
  for (const auto& r : results) {
    // Result 7 is the one with no prize: it has its own card size and title, and no labels because
    // both of its words are null.
    const bool empty = r.n == 7;
    const int w = empty ? 282 : 266, h = empty ? 168 : 207;
    png("blessdoor_bg" + std::to_string(r.n), w, h, [&](cairo_t* cr) {
      VerticalGradient(cr, w, h, 8, 0xFFD8342C, 0xFF8E1410);
      Source(cr, 0x30FFD035);
      cairo_arc(cr, w / 2.0, -60, 120, 0, M_PI);
      cairo_fill(cr);
      const char* title = empty ? U8(u8"这次没有抢到，再接再厉") : U8(u8"恭喜你抢到");
      cairo_save(cr);
      cairo_translate(cr, 0, 18);
      CentredText(cr, title, 16, w, 30, 0xFFFFE8A0, "WenQuanYi Zen Hei");
      cairo_restore(cr);
      // Text is placed in a box 20 high starting at y = 112. The save and restore keep one label's
      // shift from adding to the next.
      auto label = [&](const char* text, double left, double width) {
        cairo_save(cr);
        cairo_translate(cr, left, 112);
        CentredText(cr, text, 12, width, 20, 0xFFFFD8B0, "WenQuanYi Zen Hei");
        cairo_restore(cr);
      };
      if (r.first && !r.second) label(r.first, 0, w);
      // Two words take columns of 100 at 30 and 136, which leaves 30 free at either side of the
      // 266-pixel card; a single word is centred over the full width.
      if (r.first && r.second) {
        label(r.first, 30, 100);
        label(r.second, 136, 100);
      }
    });
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: skin-art <output folder>\n");
    return 2;
  }
  const std::string dir = argv[1];
  // The result is not tested: an existing folder is fine, and if the folder cannot be made, the
  // writes fail and report it. Only the last level of the path is created.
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
  // Stops at three states because StopButton has colours for no more.
  for (int s = 0; s < 3; ++s)
    ok &= Write(dir, std::string("btn_red_") + faces[s] + ".png", 24, 24,
                [&](cairo_t* cr) { StopButton(cr, s, 24, 24); });
  ok &= Write(dir, "icon_error.png", 40, 40, [](cairo_t* cr) { Icon(cr, 0xFFE5484D, Sign::kCross, false); });
  ok &= Write(dir, "icon_warning.png", 40, 40, [](cairo_t* cr) { Icon(cr, 0xFFF0A020, Sign::kBang, true); });
  ok &=
      Write(dir, "icon_query.png", 40, 40, [](cairo_t* cr) { Icon(cr, 0xFF3D8BE0, Sign::kQuestion, false); });
  ok &= Write(dir, "icon_success.png", 40, 40, [](cairo_t* cr) { Icon(cr, 0xFF2EAD62, Sign::kTick, false); });
  ok &= Write(dir, "icon_exclamation.png", 40, 40,
              [](cairo_t* cr) { Icon(cr, 0xFFF08A24, Sign::kBang, false); });
  ok &= RoomArt(dir);
  ok &= RedPacketArt(dir);
  ok &= PlayersArt(dir);
  // Failed writes exit with 1 and wrong usage with 2, so a build step can tell them apart.
  return ok ? 0 : 1;
}
