// The show-rich-edit and the editable rich edit. Both lay their content out with Pango: text
// runs carry their own font and colour, pictures (emoticons, image cells) are shapes of their size
// in the text, drawn over the laid-out text.
#include "platform/skin/skl_richedit.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>

#include "platform/display/display.h"
#include "platform/gfx/fonts.h"
#include "platform/skin/skl_caret.h"
#include "platform/skin/skl_edit_menu.h"
#include "platform/skin/skl_host.h"
#include "platform/skin/skl_log.h"
#include "platform/skin/skl_picture_shelf.h"
#include "platform/skin/skl_res.h"
#include "platform/skin/skl_skinfile.h"
#include "platform/skin/skl_text_breaks.h"
#include "platform/win/resources.h"
#include "platform/win/window.h"
#include "platform/win/wstr.h"

namespace skl {
using platform::gfx::CairoPtr;

namespace {

// Added to an emoticon's code to get its resource id: code 5 is resource 1305.
constexpr int kEmoticonResourceBase = 1300;
constexpr int kStandInSize = 24;
// Blank pixels between the control's edge and its content. Painting and hit testing must both use
// it, or clicks land beside what is drawn.
constexpr int kPad = 4;
// The bar's width comes off the wrap width even while no bar shows, so lines do not wrap anew when
// the bar appears.
constexpr int kBarWidth = 6;
// Pixels scrolled for a wheel delta of 120, which is one notch.
constexpr int kWheelStep = 40;
constexpr int kAnimationSlot = 2;
// One tick moves each animated picture in the view on by one frame.
constexpr UINT kAnimationMs = 100;
// Holds a picture's place in the laid-out text. It is one UTF-16 unit, so a picture counts as one
// position for the caret and the unit table.
constexpr char16_t kObject = u'\uFFFC';
constexpr double kPi = 3.14159265358979323846;

int W(const RECT& r) {
  return r.right - r.left;
}
int H(const RECT& r) {
  return r.bottom - r.top;
}

// Copies the bytes out, so the result does not depend on the module staying loaded. An empty
// vector stands for each way this can fail; EmoticonSource::Picture relies on that to go from PNG
// to GIF.
std::vector<uint8_t> ResourceBytes(HMODULE module, UINT id, LPCWSTR type) {
  if (!module) return {};
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), type);
  if (!found) return {};
  HGLOBAL data = LoadResource(module, found);
  const auto* bytes = static_cast<const uint8_t*>(LockResource(data));
  const DWORD size = SizeofResource(module, found);
  if (!bytes || size == 0) return {};
  return std::vector<uint8_t>(bytes, bytes + size);
}

// Gives null when nothing decodes, so a result that is not null has at least one frame. The first
// frame's size is taken as the size of the whole picture.
std::shared_ptr<RichPicture> PictureOf(const uint8_t* bytes, size_t length, bool animated) {
  Decoded d = DecodePicture(bytes, length);
  if (d.frames.empty()) return nullptr;
  auto pic = std::make_shared<RichPicture>();
  pic->frames = animated ? d.frames : std::vector<PixmapPtr>{d.frames[0]};
  pic->delaysMs = d.delaysMs;
  pic->width = d.frames[0]->width();
  pic->height = d.frames[0]->height();
  return pic;
}

std::shared_ptr<RichPicture> PictureOf(const std::vector<uint8_t>& bytes, bool animated) {
  return PictureOf(bytes.data(), bytes.size(), animated);
}

// The shelf's name of picture `id` of an image module, apart from the names of store files.
std::u16string ResourceName(HMODULE module, UINT id, LPCWSTR type) {
  char head[48];
  // The module's address is part of the name, so the same id in two modules gets two entries.
  std::snprintf(head, sizeof head, "module %p #%u ", static_cast<void*>(module), id);
  return platform::Utf8ToUtf16(head + platform::ResourceKey(type));
}

// A picture of an image module, decoded once for every line of every view that shows it.
std::shared_ptr<RichPicture> ShelvedResource(HMODULE module, UINT id, LPCWSTR type, bool animated) {
  if (!module) return nullptr;
  return PictureShelf::Instance().Get(ResourceName(module, id, type), animated,
                                      [&] { return PictureOf(ResourceBytes(module, id, type), animated); });
}

// Frame `i` of a shelved picture, as a pointer that holds the whole decode: the decode stays
// shelved while a cell shows one of its frames.
PixmapPtr HeldFrame(const std::shared_ptr<RichPicture>& decoded, size_t i) {
  // The aliasing constructor of shared_ptr shares the count of `decoded` but points at one frame.
  // `i` must be below the frame count; 0 is valid for whatever PictureOf returned, since it
  // refuses an empty decode.
  return PixmapPtr(decoded, decoded->frames[i].get());
}

// A drawn face where the image module lacks the picture, so an emoticon never disappears.
std::shared_ptr<RichPicture> StandIn(int size) {
  // The size is set even when no pixmap could be made. The picture then has no frames, and
  // RichBlock::Draw puts an outline in its place.
  auto pic = std::make_shared<RichPicture>();
  PixmapPtr p = platform::gfx::Pixmap::Create(size, size);
  if (p) {
    CairoPtr cr(cairo_create(p->surface()));
    // The radius stops 1.5 short of the edge so the outline fits: size 24 gives centre 12 and
    // radius 10.5, and the one-pixel stroke reaches 11.
    const double c = size / 2.0, r = size / 2.0 - 1.5;
    cairo_arc(cr.get(), c, c, r, 0, 2 * kPi);
    SetSourceArgb(cr.get(), 0xFFFFD34D);
    // The path is kept so that the stroke below follows the same circle.
    cairo_fill_preserve(cr.get());
    SetSourceArgb(cr.get(), 0xFFC98A00);
    cairo_set_line_width(cr.get(), 1);
    cairo_stroke(cr.get());
    // Both eyes go into one path. Cairo joins the arcs by a straight line, but the closing line
    // runs back over it, so it encloses no area and the fill shows two dots.
    cairo_arc(cr.get(), c - r * 0.35, c - r * 0.2, r * 0.12, 0, 2 * kPi);
    cairo_arc(cr.get(), c + r * 0.35, c - r * 0.2, r * 0.12, 0, 2 * kPi);
    SetSourceArgb(cr.get(), 0xFF5A3E00);
    cairo_fill(cr.get());
    // Cairo's y axis points down, so angles from 0.2 to 0.8 pi run along the lower side and make a
    // smile.
    cairo_arc(cr.get(), c, c + r * 0.05, r * 0.5, 0.2 * kPi, 0.8 * kPi);
    cairo_stroke(cr.get());
    // The context is released before the flush so that no drawing is outstanding when the pixels
    // are handed over.
    cr.reset();
    p->Flush();
    pic->frames.push_back(p);
  }
  pic->width = pic->height = size;
  return pic;
}

// Overlays a CHARFORMATW on `base`: a field counts when its mask bit is set, the others keep the
// base's value. Null gives `base` unchanged.
RichFormat FormatOf(const CHARFORMATW* cf, const RichFormat& base) {
  RichFormat f = base;
  if (!cf) return f;
  if (cf->dwMask & CFM_FACE) {
    // The face name is an array of 32 units that may be filled to the end without a terminator, so
    // the scan is bounded. An empty name keeps the base's face.
    size_t n = 0;
    while (n < 32 && cf->szFaceName[n]) ++n;
    if (n) f.face.assign(cf->szFaceName, n);
  }
  // yHeight is in twips, 15 to a pixel at 96 dpi: 180 gives 12 pixels. 60 would give 4 and is
  // raised to 6.
  if ((cf->dwMask & CFM_SIZE) && cf->yHeight > 0) f.pixelSize = std::max<int>(6, cf->yHeight / 15);
  if (cf->dwMask & CFM_COLOR) f.color = ArgbOf(cf->crTextColor);
  if (cf->dwMask & CFM_BOLD) f.bold = (cf->dwEffects & CFE_BOLD) != 0;
  if (cf->dwMask & CFM_ITALIC) f.italic = (cf->dwEffects & CFE_ITALIC) != 0;
  if (cf->dwMask & CFM_UNDERLINE) f.underline = (cf->dwEffects & CFE_UNDERLINE) != 0;
  return f;
}

}  // namespace

// ---- tokens and emoticon pictures ----

void EmoticonSource::AddSet(int set, int firstCode, int count) {
  // A set covers the codes from firstCode up to, but not including, firstCode + count: first 100
  // with count 20 holds 100 to 119. Sets may overlap, as Knows is satisfied by one match.
  if (count <= 0) return;
  sets_.push_back(Set{set, firstCode, count});
}

bool EmoticonSource::Knows(int code) const {
  return std::any_of(sets_.begin(), sets_.end(),
                     [code](const Set& s) { return code >= s.first && code < s.first + s.count; });
}

// Does not ask Knows: a code without a PNG or GIF in the module gets the drawn face. Callers that
// want unknown codes refused or shown as text must ask Knows first.
std::shared_ptr<RichPicture> EmoticonSource::Picture(int code) {
  if (code < 0) return nullptr;
  // Shared by every view with this module, and gone with the last line or input that shows it.
  char name[48];
  std::snprintf(name, sizeof name, "emoticon %p %d", static_cast<void*>(module_), code);
  return PictureShelf::Instance().Get(platform::Utf8ToUtf16(name), true, [&] {
    std::shared_ptr<RichPicture> pic;
    const UINT id = static_cast<UINT>(kEmoticonResourceBase + code);
    std::vector<uint8_t> bytes = ResourceBytes(module_, id, u"PNG");
    if (bytes.empty()) bytes = ResourceBytes(module_, id, u"GIF");
    if (!bytes.empty()) pic = PictureOf(bytes, true);
    if (!pic) pic = StandIn(kStandInSize);
    // GetLineText turns the picture back into its token by this code. Setting it here touches a
    // picture just made, which no line shows yet.
    pic->code = code;
    return pic;
  });
}

// ---- layout of a block of runs ----

namespace {

bool IsHighSurrogate(char16_t c) {
  return c >= 0xD800 && c < 0xDC00;
}
bool IsLowSurrogate(char16_t c) {
  return c >= 0xDC00 && c < 0xE000;
}

// The character at unit `i` and how many units it takes; a lone surrogate stands for U+FFFD.
char32_t CharAt(std::u16string_view text, size_t i, size_t* units) {
  // `i` must be a valid index. The caller moves on by `units`, which is 1 or 2, so a loop over the
  // text ends even on malformed input.
  const char16_t c = text[i];
  *units = 1;
  if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
    *units = 2;
    // The high half carries the upper ten bits and the low half the lower ten: D83D DE00 gives
    // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    return 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
  }
  // UTF-8 has no form for a surrogate, and Pango needs valid UTF-8, so a lone half is replaced
  // instead of encoded.
  return IsHighSurrogate(c) || IsLowSurrogate(c) ? 0xFFFD : c;
}

// Writes one to four bytes by the size of `c`: U+FFFC, the picture's place holder, becomes EF BF
// BC. `c` must not be a surrogate, which CharAt ensures.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Counts a surrogate pair as one, so text of three units holding a letter and a pair gives 2.
// AddRun measures a line's limit with this, not with the string's length.
size_t CharCount(std::u16string_view text) {
  size_t n = 0, units = 0;
  for (size_t i = 0; i < text.size(); i += units, ++n) CharAt(text, i, &units);
  return n;
}

}  // namespace

// One paragraph (a display line, or the whole input) laid out at a width. The runs it was built
// from are handed in again to draw and measure it, so it stays valid when its owner moves them.
class RichBlock {
 public:
  // Must run before the other methods, which use layout_ without a check. Joins the runs into one
  // UTF-8 text, gives each run its attributes by byte range, and records two tables: where each
  // UTF-16 unit starts and which bytes each run covers. Callers speak in units and runs, Pango in
  // bytes, and the tables translate.
  void Build(const std::vector<RichRun>& runs, int width) {
    layout_.reset(pango_layout_new(platform::gfx::ThreadPangoContext()));
    std::string utf8;
    PangoAttrList* attrs = pango_attr_list_new();
    unitBytes_.clear();
    runBytes_.clear();
    for (const RichRun& run : runs) {
      const int start = static_cast<int>(utf8.size());
      // A picture run stands for one unit whatever text it may carry.
      const std::u16string_view text = run.picture ? std::u16string_view(&kObject, 1) : run.text;
      size_t units = 0;
      for (size_t i = 0; i < text.size(); i += units) {
        const int at = static_cast<int>(utf8.size());
        // For a letter, a pair and a letter the table becomes 0, 1, 1, 5, 6: the pair takes four
        // bytes from byte 1, and the last entry is the end of the text.
        unitBytes_.push_back(at);
        AppendUtf8(utf8, CharAt(text, i, &units));
        if (units == 2) unitBytes_.push_back(at);  // a pair's second half stands where it starts
      }
      const int end = static_cast<int>(utf8.size());
      // Recorded for an empty run too, so that entry `i` here belongs to run `i` of the caller's
      // vector.
      runBytes_.emplace_back(start, end);
      if (end == start) continue;
      // Attribute ranges are counted in bytes of the UTF-8 text. The list takes ownership of the
      // attribute, so it must not be destroyed here.
      auto add = [&](PangoAttribute* a) {
        a->start_index = start;
        a->end_index = end;
        pango_attr_list_insert(attrs, a);
      };
      if (run.picture) {
        // The negative y puts the box on the baseline, growing upwards. The two extra pixels leave
        // one on each side, which RunRect allows for: a picture 24 wide takes 26.
        PangoRectangle logical{0, -run.picture->height * PANGO_SCALE, (run.picture->width + 2) * PANGO_SCALE,
                               run.picture->height * PANGO_SCALE};
        add(pango_attr_shape_new(&logical, &logical));
        continue;
      }
      const RichFormat& f = run.format;
      add(pango_attr_family_new(FontFamiliesFor(f.face).c_str()));
      // An absolute size is in device units, so the font gets pixelSize pixels whatever the
      // context's resolution. Zero or less becomes 1.
      add(pango_attr_size_new_absolute(std::max(1, f.pixelSize) * PANGO_SCALE));
      add(pango_attr_weight_new(f.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL));
      add(pango_attr_style_new(f.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL));
      // Multiplying by 257 spreads 8 bits over Pango's 16: 0x22 becomes 0x2222 and 0xFF becomes
      // 0xFFFF.
      add(pango_attr_foreground_new(((f.color >> 16) & 0xFF) * 257, ((f.color >> 8) & 0xFF) * 257,
                                    (f.color & 0xFF) * 257));
      if (f.underline || run.link) add(pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
      if (f.rise) add(pango_attr_rise_new(f.rise * PANGO_SCALE));
    }
    // The end of the text closes the table. It gives the caret a place after the last unit and
    // keeps the table from being empty, which CaretRect and UnitOfByte count on.
    unitBytes_.push_back(static_cast<int>(utf8.size()));
    pango_layout_set_text(layout_.get(), utf8.c_str(), static_cast<int>(utf8.size()));
    pango_layout_set_attributes(layout_.get(), attrs);
    // The layout holds its own reference, so this one is given up.
    pango_attr_list_unref(attrs);
    // Pango reads a width of -1 as no wrapping, so a negative width from a tiny control must not
    // get through.
    pango_layout_set_width(layout_.get(), std::max(1, width) * PANGO_SCALE);
    // Breaks between words, and inside a word that is wider than the line by itself.
    pango_layout_set_wrap(layout_.get(), PANGO_WRAP_WORD_CHAR);
    pango_layout_set_spacing(layout_.get(), 2 * PANGO_SCALE);
  }

  // Wraps the same text and attributes at another width.
  void SetWidth(int width) { pango_layout_set_width(layout_.get(), std::max(1, width) * PANGO_SCALE); }

  // At least 14 pixels, so that each placed line takes up room and the tops in Lines keep rising.
  int Height() const {
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout_.get(), &w, &h);
    return std::max(h, 14);
  }

  // Units [selFrom, selTo) are drawn in the selection's text colour.
  void Draw(cairo_t* cr, const std::vector<RichRun>& runs, double x, double y, int tick, int selFrom = 0,
            int selTo = 0) const {
    cairo_move_to(cr, x, y);
    // The number of units in the block. The clamps below keep 0 <= selFrom <= selTo <= last, so
    // the table lookups stay in range; the default 0, 0 means no selection.
    const int last = static_cast<int>(unitBytes_.size()) - 1;
    selFrom = std::clamp(selFrom, 0, std::max(0, last));
    selTo = std::clamp(selTo, selFrom, std::max(0, last));
    if (selTo > selFrom) {
      PangoAttrList* own = pango_layout_get_attributes(layout_.get());
      // The list is only borrowed from the layout, and setting the coloured copy drops the
      // layout's reference. Without this extra one the original could be freed before it is put
      // back.
      if (own) pango_attr_list_ref(own);
      PangoAttrList* lit = own ? pango_attr_list_copy(own) : pango_attr_list_new();
      PangoAttribute* white = pango_attr_foreground_new(((skl::kSelectionText >> 16) & 0xFF) * 257,
                                                        ((skl::kSelectionText >> 8) & 0xFF) * 257,
                                                        (skl::kSelectionText & 0xFF) * 257);
      white->start_index = static_cast<guint>(unitBytes_[selFrom]);
      white->end_index = static_cast<guint>(unitBytes_[selTo]);
      // Replaces the text colour inside the range instead of adding a second one, splitting
      // attributes at its edges. The list takes ownership of `white`.
      pango_attr_list_change(lit, white);
      pango_layout_set_attributes(layout_.get(), lit);
      pango_attr_list_unref(lit);
      pango_cairo_show_layout(cr, layout_.get());
      // The layout gets its own colours back, so the selection leaves no trace for the next draw.
      pango_layout_set_attributes(layout_.get(), own);
      if (own) pango_attr_list_unref(own);
    } else {
      pango_cairo_show_layout(cr, layout_.get());
    }
    // Pango leaves a shape's room blank; the pictures go there after the text.
    for (size_t i = 0; i < runs.size(); ++i) {
      const RichRun& run = runs[i];
      if (!run.picture) continue;
      const RECT r = RunRect(runs, static_cast<int>(i), x, y);
      const RichPicture& pic = *run.picture;
      Painter painter(cr);
      if (!pic.frames.empty()) {
        // Pictures of different lengths share the tick and wrap round by themselves: with 4
        // frames, tick 10 shows frame 2.
        painter.Picture(*pic.frames[tick % pic.frames.size()], r);
      } else {
        // An image cell that is not filled yet, or a picture that could not be drawn, shows as an
        // outline of its size.
        painter.FrameRound(r, 2, 0x60808080);
      }
      // The overlay has its own frame count and lies over the frame or the outline.
      if (!pic.overlay.empty()) painter.Picture(*pic.overlay[tick % pic.overlay.size()], r);
    }
  }

  // A run's rectangle with the block's origin at (x, y); pictures get their own size.
  RECT RunRect(const std::vector<RichRun>& runs, int run, double x, double y) const {
    // `runs` must be the runs the block was built from, in the same order, and `run` a valid
    // index; neither is checked.
    const auto [start, end] = runBytes_[run];
    PangoRectangle a, b;
    pango_layout_index_to_pos(layout_.get(), start, &a);
    // `end` already belongs to the next run, so the last byte of this one is asked for. An empty
    // run uses its start.
    pango_layout_index_to_pos(layout_.get(), end > start ? end - 1 : start, &b);
    const RichRun& r = runs[run];
    const int left = static_cast<int>(x + a.x / PANGO_SCALE);
    const int top = static_cast<int>(y + a.y / PANGO_SCALE);
    if (r.picture) {
      const int bottom = static_cast<int>(y + (a.y + a.height) / PANGO_SCALE);
      // Measured up from the bottom Pango reports and moved in by the one-pixel margin: a picture
      // 24 wide whose shape starts at 10 covers 11 to 35.
      return RECT{left + 1, bottom - r.picture->height, left + 1 + r.picture->width, bottom};
    }
    // For a run that wraps, this is the box from its first character's top left to its last one's
    // bottom right. The right edge may then lie before the left, so it is raised to it.
    const int right = static_cast<int>(x + (b.x + b.width) / PANGO_SCALE);
    return RECT{left, top, std::max(left, right), static_cast<int>(y + (b.y + b.height) / PANGO_SCALE)};
  }
  // The run under a point relative to the block's origin; -1 for none.
  int RunAt(int x, int y) const {
    int index = 0, trailing = 0;
    // Pango answers false for a point outside the text though it still fills in the nearest index.
    // That index is refused here, so a click on blank space beside a link does not hit it.
    if (!pango_layout_xy_to_index(layout_.get(), x * PANGO_SCALE, y * PANGO_SCALE, &index, &trailing))
      return -1;
    // Ranges exclude their end, so a byte belongs to one run at most and an empty run is not hit.
    for (size_t i = 0; i < runBytes_.size(); ++i)
      if (index >= runBytes_[i].first && index < runBytes_[i].second) return static_cast<int>(i);
    return -1;
  }

  // UTF-16 unit index nearest a point (a caret position), the first unit of the character under
  // it, and the caret rectangle of a unit index.
  int UnitAt(int x, int y) const {
    // The hit flag is ignored here on purpose of use: a point outside gives the nearest position,
    // as placing or dragging a caret needs.
    int index = 0, trailing = 0;
    pango_layout_xy_to_index(layout_.get(), x * PANGO_SCALE, y * PANGO_SCALE, &index, &trailing);
    const char* text = pango_layout_get_text(layout_.get());
    // `trailing` counts the characters to step over when the point is in the right half: a
    // three-byte character at byte 6 gives 6 on its left half and 9 on its right.
    return UnitOfByte(static_cast<int>(g_utf8_offset_to_pointer(text + index, trailing) - text));
  }
  int UnitUnder(int x, int y) const {
    int index = 0, trailing = 0;
    pango_layout_xy_to_index(layout_.get(), x * PANGO_SCALE, y * PANGO_SCALE, &index, &trailing);
    return UnitOfByte(index);
  }
  RECT CaretRect(int unit, double x, double y) const {
    // A unit past the end is taken as the end of the text.
    const int byte = unitBytes_[std::clamp<size_t>(unit, 0, unitBytes_.size() - 1)];
    PangoRectangle strong;
    // Asks for the strong cursor alone, the place where text of the base direction would go in.
    pango_layout_get_cursor_pos(layout_.get(), byte, &strong, nullptr);
    const int left = static_cast<int>(x + strong.x / PANGO_SCALE);
    const int top = static_cast<int>(y + strong.y / PANGO_SCALE);
    // One pixel wide and at least 12 high, so the caret can be seen on a very low line.
    return RECT{left, top, left + 1, top + std::max(12, strong.height / PANGO_SCALE)};
  }

 private:
  int UnitOfByte(int byte) const {
    // Finds the first entry at or above `byte`. A pair has two equal entries and the first is
    // taken, so a position does not fall between its halves: with 0, 1, 1, 5, 6, byte 1 gives unit
    // 1 and byte 5 gives unit 3.
    const auto it = std::lower_bound(unitBytes_.begin(), unitBytes_.end(), byte);
    return std::min<int>(static_cast<int>(it - unitBytes_.begin()), static_cast<int>(unitBytes_.size()) - 1);
  }
  struct LayoutUnref {
    void operator()(PangoLayout* l) const { g_object_unref(l); }
  };
  std::unique_ptr<PangoLayout, LayoutUnref> layout_;
  // Byte offset of each UTF-16 unit, in rising order, with the text's length as the last entry.
  std::vector<int> unitBytes_;
  // First byte and end byte of each run, one pair per run of Build.
  std::vector<std::pair<int, int>> runBytes_;
};

}  // namespace skl

// The controls below use the helpers above freely.
using namespace skl;  // NOLINT

// ---- show-rich-edit ----

namespace {

constexpr int kLineGap = 4;
// Pixels a line's ink may reach outside its box (a raised run, a slanted glyph).
constexpr int kInkMargin = 8;
// The most characters a line shows (a picture counts one); the rest is cut with "…".
constexpr size_t kLineChars = 2000;

}  // namespace

// The shown lines, each laid out once when it ends. Tops run on from the first line ever added, so
// dropping the oldest lines moves the origin and leaves the others as they are.
class CSKLShowRichEditCom::Lines {
 public:
  struct Line {
    std::vector<RichRun> runs;
    RichBlock block;
    // Distance from the first line ever placed since the last Reflow or Clear, not from the first
    // line still kept; Top takes the origin off.
    int64_t top = 0;
    int height = 0;
  };

  size_t size() const { return items_.size(); }
  const Line& operator[](size_t i) const { return items_[i]; }
  int width() const { return width_; }
  // Counts each placing of a line, by Add and by Reflow: three lines and then one change of width
  // give 6.
  int laidOut() const { return laidOut_; }
  // Content y of line `i`, and the height of all lines with the bottom pad.
  int Top(size_t i) const { return static_cast<int>(items_[i].top - origin_); }
  int Content() const { return static_cast<int>(bottom_ - origin_) + kPad; }

  // Lays the line out at the current width, so the width must be brought up to date first; EndLine
  // does this with Relayout. The line is built in its final place in the deque.
  void Add(std::vector<RichRun> runs) {
    Line& line = items_.emplace_back();
    line.runs = std::move(runs);
    line.block.Build(line.runs, width_);
    Place(line);
  }

  // Drops the `n` oldest lines; returns the height they took.
  int DropFront(size_t n) {
    n = std::min(n, items_.size());
    // The new origin is the top of the first line that stays, or the bottom if none does. It must
    // be read before the erase. With tops 0, 24 and 48, dropping one line moves the origin to 24,
    // returns 24, and the line at 48 is then at 24.
    const int64_t origin = n < items_.size() ? items_[n].top : bottom_;
    items_.erase(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(n));
    const int removed = static_cast<int>(origin - origin_);
    origin_ = origin;
    return removed;
  }

  // Rewraps each line and counts the tops from zero again. Text and attributes stay as built, but
  // the cost grows with the number of lines, so Relayout calls it when the width really changed.
  void Reflow(int width) {
    width_ = width;
    origin_ = bottom_ = 0;
    for (Line& line : items_) {
      line.block.SetWidth(width);
      Place(line);
    }
  }

  void Clear() {
    // The width is kept, so the next line can be added without a Reflow.
    items_.clear();
    origin_ = bottom_ = 0;
  }

  // The first line reaching below content y `y`.
  size_t FirstBelow(int y) const {
    const int64_t at = origin_ + y;
    return static_cast<size_t>(std::partition_point(items_.begin(), items_.end(),
                                                    [at](const Line& l) { return l.top + l.height <= at; }) -
                               items_.begin());
  }

 private:
  // Puts the line under the last one placed, so lines must be placed in display order. The gap
  // counts for the content's height but not for the line's.
  void Place(Line& line) {
    line.top = bottom_;
    line.height = line.block.Height();
    bottom_ += line.height + kLineGap;
    ++laidOut_;
  }

  // Lines come at the back and leave at the front, which a deque does without moving the others.
  std::deque<Line> items_;
  int64_t origin_ = 0;  // top of the first line
  int64_t bottom_ = 0;  // below the last line and its gap
  // Differs from each width Relayout can ask for, as those are at least 10, so the first Relayout
  // sets a real one.
  int width_ = -1;
  int laidOut_ = 0;
};

CSKLShowRichEditCom::CSKLShowRichEditCom()
    : CSKLControlBaseCom(SKL_TYPE_SHOWRICHEDIT), lines_(std::make_unique<Lines>()) {}
// Defined here because Lines is complete only in this file; unique_ptr needs the whole type to
// delete it.
CSKLShowRichEditCom::~CSKLShowRichEditCom() = default;

void CSKLShowRichEditCom::Load(const skl::ObjectDef& def, skl::LoadContext& ctx) {
  CSKLControlBaseCom::Load(def, ctx);
  // 0 means the number of lines is not limited.
  lineLimit_ = def.Int("lineLimit", 0);
}

void CSKLShowRichEditCom::SetLineLimit(int lines) {
  // Takes effect when the next line ends; lines already shown are not dropped here.
  lineLimit_ = std::max(0, lines);
}

void CSKLShowRichEditCom::BeginLine() {
  // Does not empty the pending runs: what was added since the last EndLine becomes part of this
  // line.
  inLine_ = true;
}

// The way into the pending line for text, links and pictures alike. Keeps lineChars_ at or below
// kLineChars; the run that crosses the limit is shortened and marked, and later ones are dropped
// until EndLine or Clear.
void CSKLShowRichEditCom::AddRun(RichRun run) {
  if (lineCut_) return;
  // Cannot wrap below zero, because nothing longer than the room is added to lineChars_.
  const size_t room = kLineChars - lineChars_;
  if (run.picture) {
    if (room > 0) {
      ++lineChars_;
      pending_.push_back(std::move(run));
      return;
    }
    // The mark takes the picture's text format.
    skl::RichFormat format = run.format;
    format.rise = 0;
    // Leaves the picture and its link behind; the mark is plain text.
    run = RichRun{};
    run.format = format;
  } else {
    const size_t chars = skl::CharCount(run.text);
    if (chars <= room) {
      lineChars_ += chars;
      pending_.push_back(std::move(run));
      return;
    }
    // With 1990 characters in the line and a run of 30, the room is 10 and the run is cut there.
    // It keeps its format and link, so a shortened link can still be clicked.
    run.text.resize(skl::TextBreaks(run.text).CutBefore(room));  // where a caret may stand
  }
  // The view shows no more of a line: the rest of it is dropped.
  run.text += u"…";
  lineCut_ = true;
  // A flood of long lines writes one line to the log, not one each.
  if (!cutBurst_) skl::Log("show-rich-edit: a line longer than %zu characters is cut", kLineChars);
  // Stays set until EndLine closes a line that was not cut.
  cutBurst_ = true;
  pending_.push_back(std::move(run));
}

// `rise` and `sizeDelta` are in twips, 15 to a pixel. With no callback, a click on the link sends
// SKL_RN_LINKTEXT instead; see OnMouseUp.
void CSKLShowRichEditCom::AppendRun(LPCWSTR text, COLORREF color, BOOL bold, BOOL italic, BOOL link,
                                    DWORD value, SklLinkCallback callback, int rise, int sizeDelta,
                                    LPCWSTR face) {
  std::function<void(DWORD)> cb;
  if (callback) cb = callback;
  RichRun run;
  run.text = text ? text : u"";
  run.format.color = skl::ArgbOf(color);
  run.format.bold = bold != 0;
  run.format.italic = italic != 0;
  run.format.face = face && *face ? face : u"宋体";
  // The base size is 180 twips, 12 pixels: a delta of 60 gives 16, and -120 would give 4 and is
  // raised to 6.
  run.format.pixelSize = std::max(6, (180 + sizeDelta) / 15);
  // Whole pixels, rounded towards zero: 45 gives 3, and less than 15 either way gives none.
  run.format.rise = rise / 15;
  run.link = link != 0;
  run.linkValue = value;
  run.linkCallback = std::move(cb);
  if (!run.text.empty()) AddRun(std::move(run));
}

void CSKLShowRichEditCom::AppendLinkRun(LPCWSTR text, COLORREF color, std::function<void(DWORD)> callback,
                                        DWORD value, int rise, int sizeDelta, LPCWSTR face) {
  // The size tells whether AppendRun added a run at all. It adds none for empty text or a line
  // already cut, and the callback would then land on the run before.
  const size_t before = pending_.size();
  AppendRun(text, color, FALSE, FALSE, TRUE, value, nullptr, rise, sizeDelta, face);
  if (pending_.size() > before) pending_.back().linkCallback = std::move(callback);
}

void CSKLShowRichEditCom::AppendTextWithEmoticons(LPCWSTR text, const CHARFORMATW* format, int) {
  if (!text) return;
  const skl::RichFormat f = skl::FormatOf(format, skl::RichFormat{});
  // A piece with a code of 0 or more is an emoticon token, the others are plain text. A token the
  // emoticon sets do not know is written out as text again.
  for (auto& [plain, code] : skl::SplitTokens(text)) {
    RichRun run;
    run.format = f;
    if (code >= 0 && emoticons_.Knows(code)) {
      run.picture = emoticons_.Picture(code);
    } else {
      run.text = code >= 0 ? skl::TokenFor(code) : plain;
    }
    AddRun(std::move(run));
  }
}

void CSKLShowRichEditCom::AppendText(LPCWSTR text) {
  if (!text || !*text) return;
  RichRun run;
  run.text = text;
  AddRun(std::move(run));
}

void CSKLShowRichEditCom::AppendEmoticon(int code) {
  RichRun run;
  // The sets are not asked here: a code the module lacks shows the drawn face, while a negative
  // one gives null and adds nothing.
  run.picture = emoticons_.Picture(code);
  if (run.picture) AddRun(std::move(run));
}

// Turns the pending runs into a shown line, drops the oldest lines over the limit, and then
// settles the scroll position. The order matters, since each step reads what the one before left.
void CSKLShowRichEditCom::EndLine() {
  inLine_ = false;
  // Brings the width and the scroll range up to date first; the new line is wrapped at that width
  // and AtEnd is judged by that range.
  Relayout();
  // Must be read before the line is added: afterwards the content is longer and a reader at the
  // end would no longer count as being there.
  const bool follow = scroll_.AtEnd();
  lines_->Add(std::move(pending_));
  // A moved-from vector has no promised content, so it is emptied for the next line.
  pending_.clear();
  lineChars_ = 0;
  if (!lineCut_) cutBurst_ = false;
  lineCut_ = false;
  if (lineLimit_ > 0 && static_cast<int>(lines_->size()) > lineLimit_) {
    // A reader who scrolled up keeps the lines in view.
    scroll_.pos -= lines_->DropFront(lines_->size() - lineLimit_);
    // The dropped lines have let go of their pictures, so cells at the front may have expired.
    DropUnusedCells();
  }
  scroll_.content = lines_->Content();
  scroll_.Clamp();
  // The screen lock holds the view still even for a reader at the end.
  if (follow && !locked_) scroll_.pos = scroll_.Max();
  Invalidate();
}

void CSKLShowRichEditCom::AppendTipLine(int imageId, LPCWSTR text, COLORREF color, LPCWSTR face) {
  BeginLine();
  InsertImageById(imageId, FALSE);
  AppendRun(text, color, FALSE, FALSE, FALSE, 0, nullptr, 0, 0, face);
  EndLine();
}

void CSKLShowRichEditCom::InsertImageById(int id, BOOL newLine) {
  // Falls back on the emoticons' module when no image module was set.
  HMODULE module = imageModule_ ? imageModule_ : emoticons_.module();
  std::shared_ptr<skl::RichPicture> pic = skl::ShelvedResource(module, static_cast<UINT>(id), u"PNG", false);
  if (!pic) pic = skl::StandIn(16);
  RichRun run;
  run.picture = pic;
  // Closes the line before the picture if it has runs, so asking for a new line does not leave an
  // empty one.
  if (newLine && !pending_.empty()) EndLine();
  AddRun(std::move(run));
}

void CSKLShowRichEditCom::InsertStaticImage(LPCWSTR path, const ImageSource& source) {
  // `path` is both the shelf's name for the picture and what `source` is asked for, so `source`
  // supplies the bytes and the shelf shares the decode.
  if (!path || !source) return;
  if (auto pic = skl::PictureShelf::Instance().Get(path, false,
                                                   [&] { return skl::PictureOf(source(path), false); })) {
    RichRun run;
    run.picture = pic;
    AddRun(std::move(run));
  }
}

void CSKLShowRichEditCom::InsertAnimatedImage(LPCWSTR path, const ImageSource& source) {
  if (!path || !source) return;
  if (auto pic =
          skl::PictureShelf::Instance().Get(path, true, [&] { return skl::PictureOf(source(path), true); })) {
    RichRun run;
    run.picture = pic;
    AddRun(std::move(run));
    // A still picture needs no ticks.
    if (pic->frames.size() > 1) StartAnimationTimer();
  }
}

// Reserves a box of fixed size and returns its number, to be filled later by FillImageCell,
// SetCellPicture or the frame setters. Gives -1 for an empty size or a line with no room.
int CSKLShowRichEditCom::InsertImageCell(int, int rise, int width, int height, int, int) {
  if (width <= 0 || height <= 0) return -1;
  auto pic = std::make_shared<skl::RichPicture>();
  pic->width = width;
  pic->height = height;
  RichRun run;
  run.picture = pic;
  run.format.rise = rise;
  const size_t before = pending_.size();
  AddRun(std::move(run));
  // On a full line AddRun puts the "…" run in the picture's place, so a larger count is not
  // enough: the last run must hold this very picture.
  if (pending_.size() == before || pending_.back().picture != pic) return -1;  // the line is full
  // Held weakly: the line owns the picture, and dropping the line lets the cell expire.
  cells_.push_back(pic);
  // Numbers run on from firstCell_: with firstCell_ 3 and two cells held, the newest is 4.
  return firstCell_ + static_cast<int>(cells_.size()) - 1;
}

// Null for a number not in use and for a cell whose line is gone. The setters below test this
// first, so a late picture for a dropped line does no harm.
std::shared_ptr<skl::RichPicture> CSKLShowRichEditCom::Cell(int cell) const {
  if (cell < firstCell_ || cell - firstCell_ >= static_cast<int>(cells_.size())) return nullptr;
  return cells_[cell - firstCell_].lock();
}

void CSKLShowRichEditCom::DropUnusedCells() {
  // Cells of dropped lines: their pictures are gone with the lines, their numbers stay unused.
  while (!cells_.empty() && cells_.front().expired()) {
    cells_.pop_front();
    ++firstCell_;
  }
}

BOOL CSKLShowRichEditCom::FillImageCell(int cell, const BYTE* bytes, DWORD length, LPCWSTR name) {
  // FALSE tells the caller that the cell is gone or that there was nothing to show.
  if (!Cell(cell) || !bytes) return FALSE;
  const auto decode = [&] { return skl::PictureOf(bytes, length, true); };
  // A named picture (a file of the store) is decoded once for all the lines that show it.
  return ShowInCell(cell, name && *name ? skl::PictureShelf::Instance().Get(name, true, decode) : decode());
}

BOOL CSKLShowRichEditCom::SetCellPicture(int cell, HMODULE module, UINT id, LPCWSTR type) {
  if (!Cell(cell)) return FALSE;
  return ShowInCell(cell, skl::ShelvedResource(module, id, type ? type : u"PNG", true));
}

BOOL CSKLShowRichEditCom::ShowInCell(int cell, const std::shared_ptr<skl::RichPicture>& decoded) {
  std::shared_ptr<skl::RichPicture> pic = Cell(cell);
  if (!pic || !decoded) return FALSE;
  // The cell's picture object stays the same, as the line's run points at it; its frames alone are
  // exchanged, and they are drawn into the box reserved at the start.
  pic->frames.clear();
  for (size_t i = 0; i < decoded->frames.size(); ++i) pic->frames.push_back(skl::HeldFrame(decoded, i));
  if (pic->frames.size() > 1) StartAnimationTimer();
  Invalidate();  // the cell keeps its size: nothing to lay out again
  return TRUE;
}

BOOL CSKLShowRichEditCom::SetCellFrames(int cell, const SKLFrameRecord* frames, int count) {
  return SetCellAnimation(cell, frames, count, &skl::RichPicture::frames);
}

BOOL CSKLShowRichEditCom::SetCellStarFrames(int cell, const SKLFrameRecord* frames, int count) {
  return SetCellAnimation(cell, frames, count, &skl::RichPicture::overlay);
}

// Builds one animation from separate still pictures, a frame per record. `target` chooses whether
// it becomes the cell's picture or the overlay drawn on it.
BOOL CSKLShowRichEditCom::SetCellAnimation(int cell, const SKLFrameRecord* frames, int count,
                                           std::vector<skl::PixmapPtr> skl::RichPicture::*target) {
  std::shared_ptr<skl::RichPicture> pic = Cell(cell);
  if (!pic || !frames || count <= 0) return FALSE;
  std::vector<skl::PixmapPtr> out;
  for (int i = 0; i < count; ++i) {
    const SKLFrameRecord& f = frames[i];
    // A record whose picture cannot be loaded is skipped: five records with one missing give four
    // frames. If none loads, the cell keeps what it shows.
    if (auto decoded = skl::ShelvedResource(f.module, f.id, f.type[0] ? f.type : u"PNG", false))
      out.push_back(skl::HeldFrame(decoded, 0));
  }
  if (out.empty()) return FALSE;
  (*pic).*target = std::move(out);
  // Started even for a single frame; OnTimer stops it when nothing moves.
  StartAnimationTimer();
  Invalidate();
  return TRUE;
}

void CSKLShowRichEditCom::StartAnimationTimer() {
  SetTimerSlot(kAnimationSlot, kAnimationMs);
}

void CSKLShowRichEditCom::OnTimer(int slot) {
  if (slot != kAnimationSlot) return;
  // While the control is hidden the tick stands still and the timer keeps running, so the
  // animation goes on when it is shown again.
  if (!IsShownInWindow()) return;
  ++animationTick_;
  // Only the moving pictures in view are drawn again; once no line holds one, the timer stops.
  Relayout();
  const RECT r = GetRect();
  skl::WindowHost* host = Host();
  bool moving = false;
  for (size_t i = 0; i < lines_->size(); ++i) {
    const Lines::Line& line = (*lines_)[i];
    // The same sum as in PaintContent; the two must agree or the wrong area is redrawn.
    const int top = r.top + kPad + lines_->Top(i) - scroll_.pos;
    for (size_t k = 0; k < line.runs.size(); ++k) {
      const RichPicture* pic = line.runs[k].picture.get();
      if (!pic || (pic->frames.size() < 2 && pic->overlay.size() < 2)) continue;
      // Set before the test for visibility, so a moving picture scrolled out of sight keeps the
      // timer alive.
      moving = true;
      if (!host || top > r.bottom || top + line.height < r.top) continue;
      const RECT box = line.block.RunRect(line.runs, static_cast<int>(k), r.left + kPad, top);
      // Cut to the control's rectangle, so a picture half scrolled out does not redraw what lies
      // around the control.
      const RECT shown{std::max(box.left, r.left), std::max(box.top, r.top), std::min(box.right, r.right),
                       std::min(box.bottom, r.bottom)};
      if (shown.left < shown.right && shown.top < shown.bottom) host->Invalidate(shown);
    }
  }
  // StartAnimationTimer sets it going again when a cell or picture with more frames arrives.
  if (!moving) KillTimerSlot(kAnimationSlot);
}

// Brings the wrap width and the scroll range in line with the control's rectangle. Cheap when the
// width is unchanged, so methods call it freely before they read tops or scroll_.
void CSKLShowRichEditCom::Relayout() {
  const RECT r = GetRect();
  // A control 200 wide wraps at 200 - 8 - 6 = 186; a very narrow one at 10.
  const int width = std::max(10, W(r) - 2 * kPad - kBarWidth);
  if (lines_->width() != width) lines_->Reflow(width);
  scroll_.content = lines_->Content();
  scroll_.view = H(r);
  scroll_.Clamp();
}

void CSKLShowRichEditCom::OnRectChanged() {
  // Read before the layout changes, as in EndLine, so that a reader at the end stays there after a
  // resize.
  const bool follow = scroll_.AtEnd();
  Relayout();
  if (follow && !locked_) scroll_.pos = scroll_.Max();
}

int CSKLShowRichEditCom::GetLinesLaidOut() const {
  return lines_->laidOut();
}

void CSKLShowRichEditCom::NotifyScroll(int mode) {
  // The last field is 0 at the end of the content and 1 elsewhere. The record lives on the stack,
  // so the receiver must not keep the pointer.
  SKLRichEditNotify n{SKL_RN_SCROLLSTATE, this, mode, scroll_.AtEnd() ? 0 : 1};
  Notify(WM_SKL_RICHEDITNOTIFY, reinterpret_cast<WPARAM>(&n), 0);
}

void CSKLShowRichEditCom::Scroll(int mode) {
  Relayout();
  // Mode 1 goes to the end even under a screen lock. Mode 3 does so when the view is unlocked and
  // within a pixel of the end. Other modes leave the position and just repaint and notify.
  if (mode == 1 || (!locked_ && mode == 3 && scroll_.pos >= scroll_.Max() - 1)) {
    scroll_.pos = scroll_.Max();
  }
  // EndLine already followed the end for a reader at the end; mode 3 keeps a reader who scrolled up.
  Invalidate();
  NotifyScroll(mode);
}

void CSKLShowRichEditCom::ScrollToEnd() {
  Relayout();
  scroll_.pos = scroll_.Max();
  Invalidate();
  NotifyScroll(1);
}

void CSKLShowRichEditCom::SetScreenLock(BOOL locked) {
  // Compared as truth values, since a BOOL may hold any nonzero number. Setting the same state
  // again sends no notification.
  if ((locked != 0) == locked_) return;
  locked_ = locked != 0;
  SKLRichEditNotify n{SKL_RN_SCREENLOCK, this, locked_ ? 1 : 0, 0};
  Notify(WM_SKL_RICHEDITNOTIFY, reinterpret_cast<WPARAM>(&n), 0);
}

void CSKLShowRichEditCom::Clear() {
  lines_->Clear();
  pending_.clear();
  lineChars_ = 0;
  lineCut_ = false;
  cells_.clear();
  // Numbers start at 0 again, so cell numbers given out before a Clear must not be used after it.
  firstCell_ = 0;
  scroll_.pos = 0;
  Relayout();
  Invalidate();
}

int CSKLShowRichEditCom::GetLineCount() const {
  return static_cast<int>(lines_->size());
}

std::u16string CSKLShowRichEditCom::GetLineText(int index) const {
  std::u16string out;
  if (index < 0 || index >= GetLineCount()) return out;
  // A picture with a code gives its token back and one without a code a single space, so the text
  // can be read without the pictures.
  for (const RichRun& run : (*lines_)[index].runs)
    out += run.picture ? (run.picture->code >= 0 ? skl::TokenFor(run.picture->code) : u" ") : run.text;
  return out;
}

const std::vector<RichRun>& CSKLShowRichEditCom::GetLineRuns(int index) const {
  // Gives a reference for a bad index too. A reference to a real line holds until that line is
  // dropped or the view cleared.
  static const std::vector<RichRun> none;
  return index >= 0 && index < GetLineCount() ? (*lines_)[index].runs : none;
}

RECT CSKLShowRichEditCom::GetRunRect(int line, int run) {
  Relayout();
  if (line < 0 || line >= GetLineCount() || run < 0 || run >= static_cast<int>((*lines_)[line].runs.size()))
    return RECT{0, 0, 0, 0};
  const RECT r = GetRect();
  const Lines::Line& l = (*lines_)[line];
  const RECT rr = l.block.RunRect(l.runs, run, r.left + kPad, r.top + kPad + lines_->Top(line) - scroll_.pos);
  // An empty rectangle stands for a bad index and for a run scrolled out of view. A run partly in
  // view is returned whole, not cut.
  if (rr.bottom <= r.top || rr.top >= r.bottom) return RECT{0, 0, 0, 0};
  return rr;
}

bool CSKLShowRichEditCom::OnWheel(int delta) {
  Relayout();
  // False reports the wheel as unused when the whole content fits.
  if (scroll_.Max() <= 0) return false;
  // A positive delta moves towards the top: 120 takes off 40 pixels, 30 takes off 10.
  scroll_.pos -= delta * kWheelStep / 120;
  scroll_.Clamp();
  Invalidate();
  NotifyScroll(3);
  return true;
}

bool CSKLShowRichEditCom::OnKeyDown(UINT vk, bool, bool) {
  constexpr UINT kScrollLock = 0x91;
  if (vk == kScrollLock) {
    SetScreenLock(!locked_);
    return true;
  }
  if (vk == VK_END) {
    ScrollToEnd();
    return true;
  }
  return false;
}

void CSKLShowRichEditCom::OnMouseDown(POINT pt) {
  const RECT r = GetRect();
  // The grip reaches two pixels past the bar's left edge. A press here starts a drag from the
  // present position; -1 in dragFrom_ means no drag.
  if (pt.x >= r.right - kBarWidth - 2 && scroll_.Max() > 0) {
    dragFrom_ = pt.y;
    dragPos_ = scroll_.pos;
  } else {
    dragFrom_ = -1;
  }
}

void CSKLShowRichEditCom::OnMouseMove(POINT pt, bool pressed) {
  if (!pressed || dragFrom_ < 0) return;
  const RECT r = GetRect();
  // The pixels the thumb can travel, reckoned with its smallest height of 16. With a travel of 200
  // and a range of 1000, moving 10 pixels scrolls 50.
  const int travel = std::max(1, H(r) - 16);
  scroll_.pos = dragPos_ + (pt.y - dragFrom_) * scroll_.Max() / travel;
  scroll_.Clamp();
  Invalidate();
}

void CSKLShowRichEditCom::OnMouseUp(POINT pt, bool inside) {
  // The release that ends a drag is not a click, so no link is followed.
  if (dragFrom_ >= 0) {
    dragFrom_ = -1;
    NotifyScroll(3);
    return;
  }
  if (!inside) return;
  Relayout();
  const RECT r = GetRect();
  const int y = pt.y - r.top - kPad + scroll_.pos;
  const size_t i = lines_->FirstBelow(y);
  // FirstBelow gives the next line for a point in a gap or the top pad; the second test refuses
  // it.
  if (i >= lines_->size() || y < lines_->Top(i)) return;
  const Lines::Line& line = (*lines_)[i];
  const int run = line.block.RunAt(pt.x - r.left - kPad, y - lines_->Top(i));
  if (run < 0) return;
  const RichRun& hit = line.runs[run];
  if (!hit.link) return;
  if (hit.linkCallback) {
    // The callback may change the display: call a copy.
    auto cb = hit.linkCallback;
    cb(hit.linkValue);
  } else {
    // A copy, because the receiver may change the display while it still reads the text.
    const std::u16string text = hit.text;
    SKLRichEditNotify n{SKL_RN_LINKTEXT, this, reinterpret_cast<LPARAM>(text.c_str()), 0};
    Notify(WM_SKL_RICHEDITNOTIFY, reinterpret_cast<WPARAM>(&n), 0);
  }
}

void CSKLShowRichEditCom::PaintContent(skl::PaintContext& ctx) {
  Relayout();
  skl::Painter& p = ctx.painter;
  const RECT r = GetRect();
  p.Save();
  p.Clip(r);
  // Only the lines the paint reaches (a moving picture's box, another control's change), with a
  // margin for ink outside a line's box.
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  cairo_clip_extents(p.cr(), &x1, &y1, &x2, &y2);
  const int toContent = kPad + r.top - scroll_.pos;  // content y = window y - toContent
  // Starts at the clip's top or the view's top, whichever is lower. With r.top 100 and position
  // 50, toContent is 54, so a clip from 160 gives 160 - 8 - 54 = 98, below the view's own start at
  // 46.
  const int from = std::max(static_cast<int>(std::floor(y1)) - kInkMargin - toContent, scroll_.pos - kPad);
  const int bottom = std::min(static_cast<int>(r.bottom), static_cast<int>(std::ceil(y2)) + kInkMargin);
  for (size_t i = lines_->FirstBelow(from); i < lines_->size(); ++i) {
    const int top = r.top + kPad + lines_->Top(i) - scroll_.pos;
    // Lines lie in order from top to bottom, so none after this one can reach the paint.
    if (top > bottom) break;
    const Lines::Line& line = (*lines_)[i];
    line.block.Draw(p.cr(), line.runs, r.left + kPad, top, animationTick_);
  }
  p.Restore();
  if (scroll_.Max() > 0) {
    const RECT track{r.right - kBarWidth, r.top, r.right, r.bottom};
    // The thumb is to the track as the view is to the content: a view of 200 in content of 800 on
    // a track of 200 gives 50. At half the scroll range it then starts at 75.
    const int th = std::max(16, H(track) * scroll_.view / std::max(1, scroll_.content));
    const int ty = track.top + (H(track) - th) * scroll_.pos / scroll_.Max();
    p.FillRound(track, kBarWidth / 2.0, 0x22000000);
    p.FillRound(RECT{track.left, ty, track.right, ty + th}, kBarWidth / 2.0, 0x99808080);
  }
}

// ---- editable rich edit ----

class CSKLRichEditCom::Layout {
 public:
  // Each item of the document takes one UTF-16 unit here, a picture being kObject, so the editor's
  // caret and selection indexes go into the block without conversion.
  RichBlock block;
  std::vector<RichRun> runs;  // one per item, so unit index = item index
  // Set when the text or the format changes; EnsureLayout does the work on next use, so several
  // edits in a row cost one layout.
  bool dirty = true;
  // The control's width at the last layout, not the wrap width. -1 forces the first one.
  int width = -1;
};

CSKLRichEditCom::CSKLRichEditCom() : TextBox(SKL_TYPE_RICHEDIT), layout_(std::make_unique<Layout>()) {
  SetEditStyle(ES_MULTILINE);
  editor_.SetUndo(skl::TextEditor::UndoStyle::kHistory, 100);
  // The editor asks this when it must know whether a code is a picture; it looks at the emoticon
  // sets at that moment, so sets added later count.
  editor_.SetPictures([this](int code) { return emoticons_.Knows(code); });
}
CSKLRichEditCom::~CSKLRichEditCom() = default;

void CSKLRichEditCom::Load(const skl::ObjectDef& def, skl::LoadContext& ctx) {
  CSKLControlBaseCom::Load(def, ctx);
  format_.color = def.Color("color", 0xFF222222);
  format_.pixelSize = def.Int("size", 12);
  editor_.SetLimit(def.Int("limit", 0));
}

void CSKLRichEditCom::SetEditStyle(DWORD style) {
  // The whole style is replaced, not added to: leaving out ES_READONLY makes the box editable
  // again.
  style_ = style;
  editor_.SetMode((style & ES_MULTILINE) ? skl::TextEditor::Mode::kMultiLine
                                         : skl::TextEditor::Mode::kSingleLine);
  editor_.SetWantReturn((style & ES_WANTRETURN) != 0);
  editor_.SetReadOnly((style & ES_READONLY) != 0);
}

void CSKLRichEditCom::SetUndoLimit(int steps) {
  // Zero or a negative number still leaves one step.
  editor_.SetUndo(skl::TextEditor::UndoStyle::kHistory, steps > 0 ? static_cast<size_t>(steps) : 1);
}

void CSKLRichEditCom::SetDefaultCharFormat(const CHARFORMATW& format) {
  // Fields the mask leaves out keep their present value. The box has one format for its whole
  // text, so existing text changes too.
  format_ = skl::FormatOf(&format, format_);
  layout_->dirty = true;
  Invalidate();
}

std::u16string CSKLRichEditCom::GetTokenText() const {
  return editor_.document().TokenText(0, editor_.document().size());
}

int CSKLRichEditCom::GetTokenText(LPWSTR buffer, int size) const {
  if (!buffer || size <= 0) return 0;
  const std::u16string text = GetTokenText();
  // One unit is kept for the terminator: a buffer of 10 takes at most 9 units. The result does not
  // count the terminator.
  const int n = std::min<int>(static_cast<int>(text.size()), size - 1);
  std::copy(text.begin(), text.begin() + n, buffer);
  buffer[n] = 0;
  return n;
}

void CSKLRichEditCom::SetTokenText(LPCWSTR text) {
  editor_.SetContent(
      skl::ParseTokens(text ? text : u"", [this](int code) { return emoticons_.Knows(code); }));
}

void CSKLRichEditCom::Clear() {
  scroll_ = 0;
  editor_.SetContent({});
}

void CSKLRichEditCom::SetFocus() {
  skl::WindowHost* h = Host();
  if (!h) return;
  // The window must have the keyboard before one of its objects can use it. The `::` is needed, as
  // the plain name would find this method.
  if (h->hwnd() && GetFocus() != h->hwnd()) ::SetFocus(h->hwnd());
  h->SetFocusObject(this);
}

void CSKLRichEditCom::AppendText(LPCWSTR text) {
  if (text) editor_.Append(skl::TextFragment::Plain(text));
}

void CSKLRichEditCom::AppendEmoticon(int code) {
  if (code >= 0) editor_.Append(skl::TextFragment::Picture(code));
}

int CSKLRichEditCom::GetEmoticonCount() const {
  return static_cast<int>(editor_.document().PictureCount());
}

void CSKLRichEditCom::OnEdited(bool notify) {
  layout_->dirty = true;
  Invalidate();
  // The layout is marked stale in either case; `notify` decides just whether the owner hears of
  // it.
  if (!notify) return;
  SKLRichEditNotify n{SKL_RN_TEXTCHANGED, this, 0, 0};
  Notify(WM_SKL_RICHEDITNOTIFY, reinterpret_cast<WPARAM>(&n), 0);
}

BOOL CSKLRichEditCom::Redo() {
  return editor_.Redo() ? TRUE : FALSE;
}

BOOL CSKLRichEditCom::InsertEmoticon(int code, BOOL notify) {
  if (code < 0 || !emoticons_.Knows(code)) return FALSE;
  const int limit = editor_.limit();
  // The selection is about to be replaced, so it does not count: a full box of 100 with 3 selected
  // gives 97 and lets the emoticon in.
  if (limit > 0 && editor_.size() - (editor_.SelectionEnd() - editor_.SelectionStart()) >= limit)
    return FALSE;
  // The user's insertion respects a read-only box; the program's goes in quietly.
  if (notify && editor_.readOnly()) return TRUE;
  editor_.Replace(skl::TextFragment::Picture(code), false, notify != FALSE);
  return TRUE;
}

bool CSKLRichEditCom::OnKeyDown(UINT vk, bool ctrl, bool shift) {
  // Moving up and down needs the wrapped lines, which the layout here knows; the other keys go to
  // the editor.
  if (editor_.mode() == skl::TextEditor::Mode::kMultiLine &&
      (vk == VK_UP || vk == VK_DOWN || vk == VK_PRIOR || vk == VK_NEXT)) {
    MoveByLines(vk, shift);
    if (shift) editor_.OfferSelection();
    return true;
  }
  return editor_.Key(vk, ctrl, shift);
}

void CSKLRichEditCom::MoveByLines(UINT vk, bool shift) {
  EnsureLayout();
  const RichBlock& block = layout_->block;
  // Taken with the origin at 0, 0, so y counts from the top of the content and the scroll position
  // plays no part.
  const RECT caret = block.CaretRect(editor_.caret(), 0, 0);
  const int line = std::max<int>(1, caret.bottom - caret.top);
  // A page is one line less than the view, so a line stays in sight: height 208 and a line of 16
  // give 184. It is at least one line.
  const int page = std::max(line, H(GetRect()) - 2 * kPad - line);
  const int height = block.Height();
  // The x where the run of vertical moves began, kept so that crossing a short line does not lose
  // the column.
  const int goal = editor_.goalColumn() >= 0 ? editor_.goalColumn() : caret.left;
  // Aims at the middle of the line, so that one line's height up or down lands inside the
  // neighbour.
  int y = caret.top + line / 2;
  switch (vk) {
    case VK_UP: y -= line; break;
    case VK_DOWN: y += line; break;
    case VK_PRIOR: y -= page; break;
    default: y += page; break;
  }
  // Up on the first line and Down on the last stay where they are; a page goes at most that far.
  const bool up = vk == VK_UP || vk == VK_PRIOR;
  if (up && caret.top <= 0) return;
  if (!up && caret.bottom >= height) return;
  y = std::clamp(y, 0, std::max(0, height - 1));
  if (vk == VK_PRIOR) scroll_ -= page;
  if (vk == VK_NEXT) scroll_ += page;  // the paint keeps the caret in view and the scroll in range
  editor_.MoveCaretKeepingColumn(block.UnitAt(goal, y), shift, goal);
}

bool CSKLRichEditCom::OnWheel(int delta) {
  // The lower bound is kept here; PaintContent limits the other end, where the text's height is
  // known.
  scroll_ = std::max(0, scroll_ - delta * kWheelStep / 120);
  Invalidate();
  return true;
}

void CSKLRichEditCom::EnsureLayout() {
  const RECT r = GetRect();
  if (!layout_->dirty && layout_->width == W(r)) return;
  layout_->width = W(r);
  layout_->runs.clear();
  // Characters between pictures are one run: a character past the basic plane (two units, an
  // emoji) is laid out as one.
  const skl::TextDocument& doc = editor_.document();
  for (size_t i = 0; i < doc.size(); ++i) {
    const int code = doc.CodeAt(i);
    if (code < 0 && !layout_->runs.empty() && !layout_->runs.back().picture) {
      layout_->runs.back().text += doc.text()[i];
      continue;
    }
    RichRun run;
    run.format = format_;
    if (code < 0) {
      run.text = std::u16string(1, doc.text()[i]);
    } else {
      // Each item must fill exactly one unit. A run with neither picture nor text would shift the
      // later unit indexes away from their items.
      run.picture = emoticons_.Picture(code);
    }
    layout_->runs.push_back(std::move(run));
  }
  layout_->block.Build(layout_->runs, std::max(10, W(r) - 2 * kPad));
  layout_->dirty = false;
}

int CSKLRichEditCom::CaretUnitAt(POINT pt) {
  EnsureLayout();
  const RECT r = GetRect();
  // Points come in window coordinates; taking off the origin and pad and adding the scroll gives
  // the block's own.
  return layout_->block.UnitAt(pt.x - r.left - kPad, pt.y - r.top - kPad + scroll_);
}

int CSKLRichEditCom::UnitUnder(POINT pt) {
  EnsureLayout();
  const RECT r = GetRect();
  return layout_->block.UnitUnder(pt.x - r.left - kPad, pt.y - r.top - kPad + scroll_);
}

void CSKLRichEditCom::PaintContent(skl::PaintContext& ctx) {
  skl::Painter& p = ctx.painter;
  const RECT r = GetRect();
  EnsureLayout();
  const int h = layout_->block.Height();
  // Keep the caret line in view.
  const RECT caret0 = layout_->block.CaretRect(editor_.caret(), 0, 0);
  const int view = H(r) - 2 * kPad;
  // The bottom is tested before the top, so for a caret taller than the view the top wins. The
  // clamp after it holds the scroll inside the text, which may have become shorter.
  if (caret0.bottom - scroll_ > view) scroll_ = caret0.bottom - view;
  if (caret0.top < scroll_) scroll_ = caret0.top;
  scroll_ = std::clamp(scroll_, 0, std::max(0, h - view));
  const double x = r.left + kPad, y = r.top + kPad - scroll_;
  p.Save();
  p.Clip(r);
  // The selection is shown while the box has the focus; without it the text is drawn plain.
  const bool selected = editor_.HasSelection() && HasFocus();
  const int a = selected ? editor_.SelectionStart() : 0, b = selected ? editor_.SelectionEnd() : 0;
  if (selected) {
    for (int i = a; i < b; ++i) {
      RECT c1 = layout_->block.CaretRect(i, x, y), c2 = layout_->block.CaretRect(i + 1, x, y);
      // When the next position is on another line, the bar runs on to the right edge of the text
      // area.
      if (c2.top != c1.top) c2.left = r.right - kPad;
      // Filled before the text is drawn, or it would cover it. The first half of a pair has no
      // width of its own and gets one pixel; its second half covers the character.
      p.Fill(RECT{c1.left, c1.top, std::max(c1.left + 1, c2.left), c1.bottom}, skl::kSelectionFill);
    }
  }
  // The tick stays 0, so pictures show their first frame.
  layout_->block.Draw(p.cr(), layout_->runs, x, y, 0, a, b);
  if (HasFocus() && editor_.caretOn()) {
    const RECT c = layout_->block.CaretRect(editor_.caret(), x, y);
    // Half a pixel in, so the one-pixel line falls on one pixel column instead of blurring over
    // two.
    p.Line(c.left + 0.5, c.top, c.left + 0.5, c.bottom, format_.color);
    // Tells the input method where to open its composition window: under the caret, set again with
    // each paint of it so that it follows the typing.
    platform::display::SetCompositionSpot(GetOwnerWindow(), POINT{c.left, c.bottom});
  }
  p.Restore();
}
