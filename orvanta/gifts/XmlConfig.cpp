/*
 * Loads the layout of gift effects from an XML file during construction: two aligned rectangles
 * and the lists of points for the gift-count tiers. The loader walks the elements below the root,
 * and the helpers turn their attributes into numbers, alignment codes and points. Lookups
 * afterwards only choose among the loaded lists. A missing file or element leaves the fields it
 * would fill untouched.
 */
#include "orvanta/gifts/XmlConfig.h"

#include <tinyxml.h>

#include <cstdio>

#include "orvanta/app/core/AppUtil.h"
#include "orvanta/app/core/LogFile.h"
#include "orvanta/app/core/XmlFile.h"
#include "platform/win/files.h"
#include "platform/win/wstr.h"

namespace {

bool NumberChar(char c) {
  return (c >= '0' && c <= '9') || c == '-';
}

// Reads one number from `at` up to the first character that is neither a digit nor "-"; leaves
// `at` on that character. Overlong numbers wrap rather than overflow.
int ReadNumber(std::string_view text, size_t* at) {
  uint32_t value = 0;
  bool negative = false;
  for (; *at < text.size() && NumberChar(text[*at]); ++*at) {
    // Each "-" flips the sign, so "-12" gives -12 and "--12" gives 12. Without digits the result
    // is 0.
    if (text[*at] == '-')
      negative = !negative;
    else
      value = value * 10 + static_cast<uint32_t>(text[*at] - '0');
  }
  return static_cast<int>(negative ? 0u - value : value);
}

// The view points into the element's own text, so it must not outlive the document. A missing
// element or attribute gives an empty view.
std::string_view Attribute(const TiXmlElement* element, const char* name) {
  const char* value = element ? element->Attribute(name) : nullptr;
  return value ? std::string_view(value) : std::string_view();
}

int IntAttribute(const TiXmlElement* element, const char* name) {
  int value = 0;
  // TinyXML leaves the value alone when the attribute is missing or not a number, so the result is
  // then 0.
  if (element) element->QueryIntAttribute(name, &value);
  return value;
}

void ReadArea(const TiXmlElement* element, RECT* rect, int* alignH, int* alignV) {
  if (!element) return;
  rect->left = IntAttribute(element, "left");
  rect->top = IntAttribute(element, "top");
  // The file gives a size where RECT wants edges: left 10 with width 50 gives right 60.
  rect->right = rect->left + IntAttribute(element, "width");
  rect->bottom = rect->top + IntAttribute(element, "height");
  CXmlConfig::ParseAlign(Attribute(element, "align"), alignH, alignV);
}

void ReadTierList(const TiXmlElement* tier, const char* child, std::vector<POINT>* points) {
  const TiXmlElement* list = tier ? tier->FirstChildElement(child) : nullptr;
  if (!list) return;
  std::vector<POINT> base;
  CXmlConfig::ParsePoints(Attribute(list, "base"), &base);
  CXmlConfig::ParsePoints(Attribute(list, "startpt"), points);
  if (base.empty()) return;
  // The start points are relative to the first base point: base (100,50) turns (5,-5) into
  // (105,45). The shift covers the whole vector, so the list must be empty on entry or older
  // points would move again.
  for (POINT& p : *points) {
    p.x += base.front().x;
    p.y += base.front().y;
  }
}

}  // namespace

CXmlConfig::CXmlConfig() : CXmlConfig(WideToAnsi(GetExeDir() + u"data\\gifteffect.xml")) {}

CXmlConfig::CXmlConfig(const std::string& ansiPath) {
  Load(ansiPath.substr(0, 259));
}

// Words must match exactly, without spaces or capitals; anything else, the empty word included,
// counts as "left".
int CXmlConfig::AlignValue(std::string_view word) {
  if (word == "left") return 1;
  if (word == "right") return 2;
  if (word == "top") return 4;
  if (word == "bottom") return 8;
  if (word == "center") return 16;
  return 1;
}

// The horizontal word comes first: "center,bottom" gives 16 and 8. Without a comma the text is
// ignored and the result is left and top, even for "right".
void CXmlConfig::ParseAlign(std::string_view text, int* horizontal, int* vertical) {
  const size_t comma = text.find(',');
  if (comma == std::string_view::npos) {
    *horizontal = 1;
    *vertical = 4;
    return;
  }
  *horizontal = AlignValue(text.substr(0, comma));
  *vertical = AlignValue(text.substr(comma + 1));
}

// Appends to the list without clearing it: "(10,20)(30,40)" adds two points, and text outside the
// brackets is skipped.
void CXmlConfig::ParsePoints(std::string_view text, std::vector<POINT>* points) {
  size_t at = 0;
  while ((at = text.find('(', at)) != std::string_view::npos) {
    const size_t close = text.find(')', at + 1);
    // A point without its ")" runs to the end of the text and is the last.
    const std::string_view inner =
        text.substr(at + 1, close == std::string_view::npos ? std::string_view::npos : close - at - 1);
    size_t i = 0;
    POINT p{};
    p.x = ReadNumber(inner, &i);
    // Exactly one character is skipped, so a space after the comma makes y 0. With "(7)" nothing
    // is left to read and the point is (7,0).
    if (i < inner.size()) ++i;  // the separator, normally the comma
    p.y = ReadNumber(inner, &i);
    points->push_back(p);
    if (close == std::string_view::npos) return;
    at = close + 1;
  }
}

void CXmlConfig::Load(const std::string& ansiPath) {
  TiXmlDocument document;
  if (!LoadXmlFile(document, ansiPath)) {
    WriteLog("加载gifteffect.xml失败！！！\n");
    return;
  }
  const TiXmlElement* root = document.FirstChildElement("NormalGift");
  if (!root) return;
  ReadArea(root->FirstChildElement("Video"), &videoRect, &videoAlignH, &videoAlignV);
  ReadArea(root->FirstChildElement("Voice"), &voiceRect, &voiceAlignH, &voiceAlignV);
  // Only the two largest tiers have a second list; the null pointer makes the loop skip it for the
  // others.
  const struct {
    const char* element;
    std::vector<POINT>* first;
    std::vector<POINT>* second;
  } tiers[] = {
      {"NumItem_1", &points1, nullptr},
      {"NumItem_10", &points10, nullptr},
      {"NumItem_30", &points30, nullptr},
      {"NumItem_66", &points66, nullptr},
      {"NumItem_188", &points188, nullptr},
      {"NumItem_520", &points520, nullptr},
      {"NumItem_1314", &points1314, &points1314Second},
      {"NumItem_3344", &points3344, &points3344Second},
  };
  for (const auto& tier : tiers) {
    const TiXmlElement* element = root->FirstChildElement(tier.element);
    ReadTierList(element, "first", tier.first);
    if (tier.second) ReadTierList(element, "second", tier.second);
  }
}

// Picks the tier with the largest threshold not above the count: 200 gives the 188 list, 5000 the
// 3344 list. The stage matters only from 1314 up. The caller gets a copy, empty for a count of 0
// or a tier the file did not fill.
std::vector<POINT> CXmlConfig::GetPoints(uint32_t count, int secondStage) const {
  if (count == 0) return {};
  if (count < 10) return points1;
  if (count < 30) return points10;
  if (count < 66) return points30;
  if (count < 188) return points66;
  if (count < 520) return points188;
  if (count < 1314) return points520;
  if (count < 3344) return secondStage ? points1314Second : points1314;
  return secondStage ? points3344Second : points3344;
}
