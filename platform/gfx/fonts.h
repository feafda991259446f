// Fonts: what Windows face names become on this machine, and the Pango objects text is laid out
// with. "宋体", "微软雅黑", "方正…" and the other Chinese faces the programs name are fontconfig
// aliases for the CJK families installed here; EnumFontFamiliesExW lists only what is installed.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/gdi.h"
#include "platform/gfx/pango_api.h"

namespace platform::gfx {

struct FontRequest {
  std::string family;     // UTF-8, as fontconfig knows it (an installed family or one of our aliases)
  double pixelSize = 12;  // em height in pixels
  int weight = FW_NORMAL;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
};

struct InstalledFamily {
  std::string name;  // UTF-8; a family with names in several languages is listed once per name
  bool scalable;
};

class FontCatalog {
 public:
  static FontCatalog& Instance();

  std::vector<InstalledFamily> Families() const;
  bool IsInstalled(std::string_view utf8Family) const;
  // Installed, or a Windows face we map onto installed fonts.
  bool IsAvailable(std::u16string_view face) const;
  // The fontconfig family to ask for a Windows face name.
  std::string FamilyFor(std::u16string_view face) const;
  // Em height for a cell height (ascent + descent) in a family, as positive LOGFONT heights mean.
  double EmForCellHeight(const std::string& family, int weight, double cellHeight);

 private:
  FontCatalog();
  std::vector<InstalledFamily> families_;
  std::mutex mu_;
  std::map<std::pair<std::string, int>, double> cellRatios_;
};

FontRequest FontRequestFromLogFont(const LOGFONTW& lf);

// Text with its hot-key prefixes resolved: "&&" is "&", and the first "&x" marks x, which is to
// be underlined when `underline` holds.
struct HotkeyText {
  std::string utf8;
  int underlineByte = -1;  // none
  int underlineBytes = 0;
};
HotkeyText StripHotkeyPrefix(std::u16string_view text, bool underline);

struct FontDescriptionDeleter {
  void operator()(PangoFontDescription* d) const { pango_font_description_free(d); }
};
using FontDescriptionPtr = std::unique_ptr<PangoFontDescription, FontDescriptionDeleter>;
FontDescriptionPtr Describe(const FontRequest& request);

// The calling thread's Pango context: one font map and one set of font options for measuring and
// drawing alike, so a measured text draws at the measured size.
PangoContext* ThreadPangoContext();

struct GObjectDeleter {
  void operator()(void* object) const { g_object_unref(object); }
};

// One piece of text laid out in one font.
class TextLayout {
 public:
  TextLayout(const FontRequest& request, std::string_view utf8);

  PangoLayout* get() const { return layout_.get(); }
  // Logical extents in pixels relative to the layout's origin.
  PangoRectangle Extents() const;
  // Underlines `length` bytes from `byteIndex` (a hot-key prefix).
  void Underline(int byteIndex, int length);
  void Draw(cairo_t* cr, double x, double y) const;

 private:
  std::unique_ptr<PangoLayout, GObjectDeleter> layout_;
};

}  // namespace platform::gfx
