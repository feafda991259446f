/*
 * Turns Windows face names and heights into Pango layouts that Cairo draws. The catalog loads the
 * face aliases into fontconfig and lists the installed families once, when first used. A LOGFONT
 * becomes a FontRequest through it, the request becomes a Pango description, and TextLayout
 * applies that to text in the calling thread's context. Creating that context creates the catalog
 * first. The family list stays fixed afterwards and is read without a lock, while the cache of
 * cell-height ratios grows on demand under a mutex.
 */
#include "platform/gfx/fonts.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <set>

#include "platform/gfx/diagnostics.h"
#include "platform/win/wstr.h"

namespace platform::gfx {

namespace {

// UTF-8 literals are char8_t, while fontconfig and Pango take plain bytes; only the type changes.
const char* U8(const char8_t* s) {
  return reinterpret_cast<const char*>(s);
}

// Windows faces and the families that stand in for them, most wanted first. fontconfig takes the
// first one installed; the generic family is the last resort.
struct FaceAlias {
  std::vector<const char8_t*> faces;
  std::vector<const char8_t*> prefer;
  const char8_t* generic;
};

// A face added here gets its fontconfig alias from AliasXml and is accepted by IsAliasedFace as
// well.
const std::vector<FaceAlias>& Aliases() {
  static const std::vector<FaceAlias> aliases = {
      {{u8"宋体", u8"新宋体", u8"SimSun", u8"NSimSun", u8"仿宋", u8"FangSong", u8"楷体", u8"KaiTi"},
       {u8"Noto Serif CJK SC", u8"Source Han Serif SC", u8"AR PL UMing CN", u8"AR PL SungtiL GB",
        u8"Noto Sans CJK SC", u8"WenQuanYi Micro Hei", u8"WenQuanYi Zen Hei", u8"Droid Sans Fallback"},
       u8"serif"},
      {{u8"微软雅黑", u8"Microsoft YaHei", u8"黑体", u8"SimHei", u8"方正"},
       {u8"Noto Sans CJK SC", u8"Source Han Sans SC", u8"WenQuanYi Micro Hei", u8"WenQuanYi Zen Hei",
        u8"Droid Sans Fallback"},
       u8"sans-serif"},
  };
  return aliases;
}

// "方正" names a whole foundry's faces ("方正兰亭黑" and so on); all of them map like "方正".
constexpr std::u16string_view kFoundryPrefix = u"方正";

// Names are inserted as they stand, so table entries must not contain XML characters such as & or
// <.
std::string AliasXml() {
  std::string xml = "<?xml version=\"1.0\"?><!DOCTYPE fontconfig SYSTEM \"fonts.dtd\"><fontconfig>";
  for (const FaceAlias& a : Aliases()) {
    for (const char8_t* face : a.faces) {
      xml += "<alias binding=\"same\"><family>";
      xml += U8(face);
      xml += "</family><prefer>";
      for (const char8_t* p : a.prefer) xml += std::string("<family>") + U8(p) + "</family>";
      xml += "</prefer><default><family>";
      xml += U8(a.generic);
      xml += "</family></default></alias>";
    }
  }
  return xml + "</fontconfig>";
}

// An exact, case-sensitive match: "simsun" is not "SimSun".
bool IsAliasedFace(const std::string& utf8) {
  for (const FaceAlias& a : Aliases())
    for (const char8_t* face : a.faces)
      if (utf8 == U8(face)) return true;
  return false;
}

}  // namespace

FontCatalog& FontCatalog::Instance() {
  // The constructor must not call ThreadPangoContext, which calls back here while the static is
  // still being built.
  static FontCatalog catalog;
  return catalog;
}

FontCatalog::FontCatalog() {
  FcInit();
  FcConfig* config = FcConfigGetCurrent();
  const std::string xml = AliasXml();
  if (!FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(xml.c_str()), FcTrue))
    Diagnose("fontconfig refused the face aliases; Chinese faces fall back to the defaults");

  // An empty pattern matches every font; the object set limits what is returned to the two
  // properties read below.
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_SCALABLE, nullptr);
  FcFontSet* fonts = FcFontList(config, pattern, objects);
  std::set<std::string> seen;
  for (int i = 0; fonts && i < fonts->nfont; ++i) {
    FcBool scalable = FcTrue;
    FcPatternGetBool(fonts->fonts[i], FC_SCALABLE, 0, &scalable);
    FcChar8* name = nullptr;
    // One font can carry several family names, for example one per language, so the index runs
    // until there is no match.
    for (int n = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, n, &name) == FcResultMatch; ++n) {
      std::string family(reinterpret_cast<const char*>(name));
      // Regular, bold and italic fonts share a family name; the first one seen adds the entry and
      // decides `scalable`.
      if (seen.insert(family).second) families_.push_back(InstalledFamily{family, scalable == FcTrue});
    }
  }
  if (fonts) FcFontSetDestroy(fonts);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  std::sort(families_.begin(), families_.end(),
            [](const InstalledFamily& a, const InstalledFamily& b) { return a.name < b.name; });
  if (families_.empty()) Diagnose("no fonts are installed; text will not show");
}

std::vector<InstalledFamily> FontCatalog::Families() const {
  return families_;
}

bool FontCatalog::IsInstalled(std::string_view utf8Family) const {
  return std::any_of(families_.begin(), families_.end(),
                     [&](const InstalledFamily& f) { return f.name == utf8Family; });
}

// An empty face counts as available, since FamilyFor turns it into an aliased one.
bool FontCatalog::IsAvailable(std::u16string_view face) const {
  const std::string family = FamilyFor(face);
  return IsInstalled(family) || IsAliasedFace(family);
}

std::string FontCatalog::FamilyFor(std::u16string_view face) const {
  if (face.empty()) return U8(u8"宋体");
  std::string utf8 = Utf16ToUtf8(face);
  // "方正兰亭黑" becomes "方正" unless that very face is installed. Other unknown names pass unchanged,
  // leaving the substitution to fontconfig.
  if (!IsInstalled(utf8) && face.substr(0, kFoundryPrefix.size()) == kFoundryPrefix) return U8(u8"方正");
  return utf8;
}

// Measures the family once at 1000 pixels and scales from there: if ascent plus descent is 1400,
// the ratio is about 0.714 and a cell height of 28 gives an em of 20. The lock is held while
// measuring, so each family and weight is probed once.
double FontCatalog::EmForCellHeight(const std::string& family, int weight, double cellHeight) {
  std::lock_guard<std::mutex> lock(mu_);
  auto key = std::make_pair(family, weight);
  auto it = cellRatios_.find(key);
  if (it == cellRatios_.end()) {
    constexpr double kProbe = 1000;
    FontRequest probe;
    probe.family = family;
    probe.pixelSize = kProbe;
    probe.weight = weight;
    FontDescriptionPtr desc = Describe(probe);
    PangoFontMetrics* metrics = pango_context_get_metrics(ThreadPangoContext(), desc.get(), nullptr);
    const double cell = (pango_font_metrics_get_ascent(metrics) + pango_font_metrics_get_descent(metrics)) /
                        double(PANGO_SCALE);
    pango_font_metrics_unref(metrics);
    // A font reporting no height gets ratio 1, which avoids a division by zero.
    it = cellRatios_.emplace(key, cell > 0 ? kProbe / cell : 1.0).first;
  }
  return cellHeight * it->second;
}

FontRequest FontRequestFromLogFont(const LOGFONTW& lf) {
  FontRequest request;
  // The name may fill all 32 characters without a terminator, so the scan is bounded.
  size_t n = 0;
  while (n < 32 && lf.lfFaceName[n]) ++n;
  request.family = FontCatalog::Instance().FamilyFor(std::u16string_view(lf.lfFaceName, n));
  // Zero or less means normal weight, 400; a value of 50 is raised to 100.
  request.weight = lf.lfWeight > 0 ? std::clamp<int>(lf.lfWeight, 100, 1000) : FW_NORMAL;
  request.italic = lf.lfItalic != 0;
  request.underline = lf.lfUnderline != 0;
  request.strikeOut = lf.lfStrikeOut != 0;
  // -16 is an em of 16 pixels as it stands; +16 is a cell height, converted using the family and
  // weight set above, so those must come first. Zero gives 12.
  if (lf.lfHeight < 0)
    request.pixelSize = -lf.lfHeight;
  else if (lf.lfHeight > 0)
    request.pixelSize = FontCatalog::Instance().EmForCellHeight(request.family, request.weight, lf.lfHeight);
  else
    request.pixelSize = 12;
  return request;
}

HotkeyText StripHotkeyPrefix(std::u16string_view text, bool underline) {
  std::u16string plain;
  size_t marked = std::u16string::npos;
  for (size_t i = 0; i < text.size(); ++i) {
    // An ampersand at the very end has nothing to mark and stays in the text.
    if (text[i] == u'&' && i + 1 < text.size()) {
      ++i;
      // The position is an index into the stripped text: "a&&b&c" becomes "a&bc" with 3 marked.
      // Later prefixes are removed without being marked.
      if (text[i] != u'&' && marked == std::u16string::npos) marked = plain.size();
    }
    plain += text[i];
  }
  HotkeyText out;
  out.utf8 = Utf16ToUtf8(plain);
  if (marked != std::u16string::npos && underline) {
    // Pango counts UTF-8 bytes, not UTF-16 units, so the text before the mark is converted to
    // measure it: in "文件(&F)" the F starts at byte 7.
    out.underlineByte = static_cast<int>(Utf16ToUtf8(plain.substr(0, marked)).size());
    out.underlineBytes = static_cast<int>(Utf16ToUtf8(plain.substr(marked, 1)).size());
  }
  return out;
}

// Underline and strikeout are not part of a Pango description; TextLayout adds them as attributes.
FontDescriptionPtr Describe(const FontRequest& request) {
  FontDescriptionPtr desc(pango_font_description_new());
  pango_font_description_set_family(desc.get(), request.family.c_str());
  // An absolute size is in device units, so the screen's resolution does not scale it.
  pango_font_description_set_absolute_size(desc.get(), request.pixelSize * PANGO_SCALE);
  pango_font_description_set_weight(desc.get(), static_cast<PangoWeight>(request.weight));
  pango_font_description_set_style(desc.get(), request.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  return desc;
}

PangoContext* ThreadPangoContext() {
  struct Holder {
    Holder() {
      FontCatalog::Instance();  // the aliases must be in place before Pango loads any font
      context.reset(pango_font_map_create_context(pango_cairo_font_map_get_default()));
      cairo_font_options_t* options = cairo_font_options_create();
      cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
      cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
      cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
      pango_cairo_context_set_font_options(context.get(), options);
      cairo_font_options_destroy(options);
      // Han characters share code points across languages; this asks for the Simplified Chinese
      // forms.
      pango_context_set_language(context.get(), pango_language_from_string("zh-cn"));
    }
    std::unique_ptr<PangoContext, GObjectDeleter> context;
  };
  // Each thread builds its own context on first use and drops it when it ends; callers borrow the
  // pointer and must not unref it.
  thread_local Holder holder;
  return holder.context.get();
}

TextLayout::TextLayout(const FontRequest& request, std::string_view utf8)
    : layout_(pango_layout_new(ThreadPangoContext())) {
  FontDescriptionPtr desc = Describe(request);
  pango_layout_set_font_description(layout_.get(), desc.get());
  // Pango copies the text, so `utf8` need not outlive the constructor.
  pango_layout_set_text(layout_.get(), utf8.data(), static_cast<int>(utf8.size()));
  if (request.underline || request.strikeOut) {
    PangoAttrList* attrs = pango_attr_list_new();
    // A new attribute covers the whole text by default, and the list takes ownership of it.
    if (request.underline) pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (request.strikeOut) pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
    pango_layout_set_attributes(layout_.get(), attrs);
    pango_attr_list_unref(attrs);
  }
}

// Logical rather than ink extents, so spaces count and an empty text still has a line's height.
PangoRectangle TextLayout::Extents() const {
  PangoRectangle logical;
  pango_layout_get_pixel_extents(layout_.get(), nullptr, &logical);
  return logical;
}

void TextLayout::Underline(int byteIndex, int length) {
  PangoAttrList* attrs = pango_layout_get_attributes(layout_.get());
  // The list belongs to the layout, so a copy is extended, keeping any underline or strikeout set
  // by the constructor.
  attrs = attrs ? pango_attr_list_copy(attrs) : pango_attr_list_new();
  PangoAttribute* u = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
  u->start_index = static_cast<guint>(byteIndex);
  // The end is exclusive: byte 7 with length 1 covers 7 up to 8.
  u->end_index = static_cast<guint>(byteIndex + length);
  pango_attr_list_insert(attrs, u);
  pango_layout_set_attributes(layout_.get(), attrs);
  pango_attr_list_unref(attrs);
}

// The point is the layout's top-left corner, not the text's baseline.
void TextLayout::Draw(cairo_t* cr, double x, double y) const {
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, layout_.get());
}

}  // namespace platform::gfx
