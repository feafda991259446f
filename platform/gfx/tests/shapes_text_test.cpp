/*
 * Draws through the GDI-style calls onto a small test surface and checks the pixels, ink boxes and
 * measured sizes that come back. A typical test makes a Surface, selects a pen, brush or font into
 * its DC through Selected, draws, and then reads the result with At and InkBox. The Surface has to
 * be declared before the Selected objects, because their destructors still use its DC. Text checks
 * mostly allow a few pixels of tolerance, since glyph shapes depend on the installed font, and the
 * CJK ones need such a font on the machine.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/gfx/fonts.h"
#include "platform/gfx/gdi.h"
#include "testing/gfx_fixture.h"
#include "platform/win/wstr.h"

using gfx_test::Argb;
using gfx_test::Surface;

namespace {

constexpr uint32_t kWhite = Argb(255, 255, 255, 255);
constexpr uint32_t kRed = Argb(255, 255, 0, 0);

// Owns the object it is given: the constructor selects it and remembers what it replaced, and the
// destructor undoes both. Pass a freshly created handle, because it is deleted at the end of the
// scope.
class Selected {
 public:
  Selected(HDC dc, HGDIOBJ object) : dc_(dc), object_(object), old_(SelectObject(dc, object)) {}
  ~Selected() {
    // The old object goes back first, so the one being deleted is no longer selected in the DC.
    SelectObject(dc_, old_);
    DeleteObject(object_);
  }

 private:
  HDC dc_;
  HGDIOBJ object_;
  HGDIOBJ old_;
};

// A negative height asks for an em size and a positive one for a cell height, so Font(-20) and
// Font(20) differ. The caller owns the handle.
HFONT Font(int height, const char16_t* face = u"宋体", int weight = FW_NORMAL) {
  return CreateFontW(height, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face);
}

TEST(Shapes, FillsExcludeRightAndBottomEdges) {
  Surface s(10, 10, 0);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  // Right and bottom are exclusive: this covers columns 2 to 5 and rows 3 to 7, and InkBox reports
  // its edges the same way.
  RECT r{2, 3, 6, 8};
  ASSERT_TRUE(FillRect(s.dc(), &r, red));
  EXPECT_EQ(s.InkBox(0).left, 2);
  EXPECT_EQ(s.InkBox(0).top, 3);
  EXPECT_EQ(s.InkBox(0).right, 6);
  EXPECT_EQ(s.InkBox(0).bottom, 8);
  EXPECT_EQ(s.At(2, 3), kRed) << "fills paint opaque, alpha included";

  // A system-colour brush value, as window classes carry it.
  RECT all{0, 0, 10, 10};
  ASSERT_TRUE(FillRect(s.dc(), &all, reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1))));
  EXPECT_EQ(s.At(0, 0), kWhite);
  DeleteObject(red);
}

TEST(Shapes, EllipsesAndRoundedCornersStayInsideTheirBox) {
  Surface s(40, 20, 0);
  {
    // Both objects live in this inner block, so they are deselected and deleted before the pixels
    // are checked.
    Selected brush(s.dc(), CreateSolidBrush(RGB(255, 0, 0)));
    Selected pen(s.dc(), CreatePen(PS_SOLID, 1, RGB(0, 0, 255)));
    ASSERT_TRUE(Ellipse(s.dc(), 0, 0, 20, 20));
    ASSERT_TRUE(RoundRect(s.dc(), 20, 0, 40, 20, 10, 10));
  }
  EXPECT_EQ(s.At(10, 10), kRed);
  // The corners of the 20 by 20 box lie outside the ellipse and must keep the surface's initial
  // value of 0.
  EXPECT_EQ(s.At(0, 0), 0u);
  EXPECT_EQ(s.At(19, 19), 0u);
  EXPECT_EQ(s.At(30, 10), kRed);
  EXPECT_EQ(s.At(20, 0), 0u) << "rounded corner";
  // A corner ellipse 10 wide has a radius of 5, so the straight part of the top edge runs from
  // about x = 25 to 35, and 30 lies on it.
  EXPECT_EQ(s.At(30, 0), Argb(255, 0, 0, 255)) << "outline along the straight top edge";
  RECT box = s.InkBox(0);
  EXPECT_GE(box.left, 0);
  EXPECT_LE(box.right, 40);
}

TEST(Shapes, RegionsCombineAndClip) {
  HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(5, 5, 15, 15), out = CreateRectRgn(0, 0, 0, 0);
  // The squares overlap in (5,5)-(10,10), which is a single rectangle and hence a simple region.
  EXPECT_EQ(CombineRgn(out, a, b, RGN_AND), SIMPLEREGION);
  RECT box;
  GetRgnBox(out, &box);
  EXPECT_EQ(box.left, 5);
  EXPECT_EQ(box.right, 10);
  // The union has a stepped outline that one rectangle can't describe. Point (14,14) lies in b,
  // while (14,0) is inside the bounding box but in neither square, so a test against the box alone
  // would fail here.
  EXPECT_EQ(CombineRgn(out, a, b, RGN_OR), COMPLEXREGION);
  EXPECT_TRUE(PtInRegion(out, 14, 14));
  EXPECT_FALSE(PtInRegion(out, 14, 0));
  EXPECT_EQ(CombineRgn(out, a, a, RGN_DIFF), NULLREGION);
  HRGN round = CreateRoundRectRgn(0, 0, 20, 20, 10, 10);
  EXPECT_FALSE(PtInRegion(round, 0, 0));
  EXPECT_TRUE(PtInRegion(round, 10, 0));
  EXPECT_TRUE(PtInRegion(round, 0, 10));
  for (HRGN r : {a, b, out, round}) DeleteObject(r);
}

TEST(Shapes, LinesFollowThePen) {
  Surface s(10, 10, 0);
  Selected pen(s.dc(), CreatePen(PS_SOLID, 1, RGB(255, 0, 0)));
  POINT previous;
  MoveToEx(s.dc(), 1, 4, nullptr);
  ASSERT_TRUE(LineTo(s.dc(), 8, 4));
  // LineTo leaves the current position at its end point, so this move reports x = 8 as the
  // previous one.
  MoveToEx(s.dc(), 0, 0, &previous);
  EXPECT_EQ(previous.x, 8);
  EXPECT_EQ(s.At(4, 4), kRed);
  // The rows next to the line must stay untouched: a one-pixel pen may not spread over two rows
  // through antialiasing.
  EXPECT_EQ(s.At(4, 3), 0u);
  EXPECT_EQ(s.At(4, 5), 0u);
}

TEST(Text, SingleLineCentredBothWays) {
  Surface s(200, 60, kWhite);
  Selected font(s.dc(), Font(-20));
  SetBkMode(s.dc(), TRANSPARENT);
  SetTextColor(s.dc(), RGB(0, 0, 0));
  RECT r{0, 0, 200, 60};
  const int height = DrawTextW(s.dc(), u"中文", -1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
  EXPECT_GT(height, 0);
  const RECT ink = s.InkBox(kWhite);
  ASSERT_LT(ink.left, ink.right) << "the text drew nothing: no CJK font?";
  // The middle of a 200 px wide rectangle is 100. Ink is narrower than the glyph cells, hence the
  // tolerance.
  EXPECT_NEAR((ink.left + ink.right) / 2.0, 100, 3);
  EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 30, 4);
  EXPECT_GT(ink.right - ink.left, 30) << "two CJK glyphs of 20 px";
}

TEST(Text, CalcRectWrapsAtTheWidth) {
  Surface s(10, 10);
  Selected font(s.dc(), Font(-14));
  const char16_t* text = u"这是一段需要自动换行的很长的中文提示文字，用来测试换行";
  // Only the widths matter on input; DT_CALCRECT writes the right and bottom edges.
  RECT wide{0, 0, 2000, 0}, narrow{0, 0, 100, 0};
  const int one = DrawTextW(s.dc(), text, -1, &wide, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  const int many = DrawTextW(s.dc(), text, -1, &narrow, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  EXPECT_GT(many, 2 * one);
  EXPECT_LE(narrow.right, 100);
  EXPECT_EQ(narrow.bottom, many);
  SIZE extent;
  ASSERT_TRUE(GetTextExtentPoint32W(s.dc(), text, static_cast<int>(platform::WideLength(text)), &extent));
  // The text fits in 2000 px without wrapping, so both ways of measuring must agree exactly.
  EXPECT_EQ(wide.right, extent.cx);
  EXPECT_EQ(one, extent.cy);
}

TEST(Text, EllipsisKeepsTheTextInsideItsRectangle) {
  Surface s(300, 40, kWhite);
  Selected font(s.dc(), Font(-14));
  SetBkMode(s.dc(), TRANSPARENT);
  const char16_t* text = u"一段放不下的很长很长很长很长的文字";
  SIZE extent;
  GetTextExtentPoint32W(s.dc(), text, static_cast<int>(platform::WideLength(text)), &extent);
  // The text must be wider than the 100 px rectangle used below, or no ellipsis would be needed
  // and the test would prove nothing.
  ASSERT_GT(extent.cx, 100);
  RECT r{10, 0, 110, 40};
  // DT_NOCLIP turns clipping off, so ink that stays inside shows that the text itself was
  // shortened.
  DrawTextW(s.dc(), text, -1, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_WORD_ELLIPSIS | DT_NOCLIP);
  const RECT ink = s.InkBox(kWhite);
  EXPECT_GE(ink.left, 10);
  EXPECT_LE(ink.right, 110);
}

TEST(Text, PrefixesAndBackgrounds) {
  Surface s(100, 30, kWhite);
  Selected font(s.dc(), Font(-14));
  SIZE amp, doubled;
  // This call takes ampersands literally, so it gives the width that "A&&B" should have once its
  // prefix is resolved.
  GetTextExtentPoint32W(s.dc(), u"A&B", 3, &amp);
  RECT r{0, 0, 100, 30};
  DrawTextW(s.dc(), u"A&&B", -1, &r, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(r.right, amp.cx) << "&& shows one ampersand";
  // DT_CALCRECT has overwritten r, so it is set up again.
  r = RECT{0, 0, 100, 30};
  DrawTextW(s.dc(), u"A&&B", -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  GetTextExtentPoint32W(s.dc(), u"A&&B", 4, &doubled);
  EXPECT_EQ(r.right, doubled.cx);

  // Opaque mode fills the text's cell with the background colour; transparent mode does not.
  SetBkColor(s.dc(), RGB(0, 255, 0));
  SetBkMode(s.dc(), OPAQUE);
  ASSERT_TRUE(TextOutW(s.dc(), 0, 0, u"A", 1));
  EXPECT_EQ(s.At(0, 1), Argb(255, 0, 255, 0));
  // Clears the green cell, so that the transparent pass is judged on its own pixels.
  s.Fill(kWhite);
  SetBkMode(s.dc(), TRANSPARENT);
  SetTextColor(s.dc(), RGB(255, 0, 0));
  ASSERT_TRUE(TextOutW(s.dc(), 0, 0, u"■", 1));
  EXPECT_EQ(s.At(0, 1), kWhite);
  // Glyph edges may be blends of red and white, so the pixels are collected and one of pure red is
  // enough.
  std::set<uint32_t> inked;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x) inked.insert(s.At(x, y));
  EXPECT_TRUE(inked.count(kRed)) << "solid glyph parts take the text colour";
}

// byte is the offset of the underlined character in the stripped UTF-8 text, or -1 for none, and
// bytes is its length. In the third case the first character takes bytes 0 to 2, so the marked one
// starts at 3 and is 3 long; the later prefix is dropped without moving the underline.
TEST(Text, HotkeyPrefixesResolveToByteRanges) {
  struct Case {
    const char16_t* text;
    bool underline;
    const char* utf8;
    int byte, bytes;
  } cases[] = {
      {u"&File", true, "File", 0, 1},
      {u"A&&B", true, "A&B", -1, 0},
      {u"礼&物&x", true, "\xE7\xA4\xBC\xE7\x89\xA9x", 3, 3},  // 礼物x in UTF-8
      {u"&Hidden", false, "Hidden", -1, 0},
      {u"end&", true, "end&", -1, 0},
  };
  for (const Case& c : cases) {
    const auto out = platform::gfx::StripHotkeyPrefix(c.text, c.underline);
    EXPECT_EQ(out.utf8, c.utf8);
    EXPECT_EQ(out.underlineByte, c.byte) << out.utf8;
    EXPECT_EQ(out.underlineBytes, c.bytes) << out.utf8;
  }
}

TEST(Text, PositiveHeightsAreCellHeights) {
  Surface s(10, 10);
  TEXTMETRICW cell{}, em{};
  {
    Selected font(s.dc(), Font(20));
    GetTextMetricsW(s.dc(), &cell);
  }
  {
    Selected font(s.dc(), Font(-20));
    GetTextMetricsW(s.dc(), &em);
  }
  EXPECT_NEAR(cell.tmHeight, 20, 1);
  // An em of 20 px leaves room for leading on top, so its cell can't be shorter than one that was
  // fitted into 20 px.
  EXPECT_GE(em.tmHeight, cell.tmHeight);
  EXPECT_EQ(cell.tmAscent + cell.tmDescent, cell.tmHeight);
}

// Enumeration callback that gathers scalable faces in the set passed through param. Returning 1
// keeps the enumeration going.
int CollectFace(const LOGFONTW* lf, const TEXTMETRICW*, DWORD type, LPARAM param) {
  auto* faces = reinterpret_cast<std::set<std::u16string>*>(param);
  if (type == TRUETYPE_FONTTYPE) faces->insert(lf->lfFaceName);
  return 1;
}

TEST(Fonts, EnumerationReportsWhatIsInstalled) {
  HDC screen = GetDC(nullptr);
  LOGFONTW all{};
  std::set<std::u16string> faces;
  EXPECT_EQ(EnumFontFamiliesExW(screen, &all, CollectFace, reinterpret_cast<LPARAM>(&faces), 0), 1);
  EXPECT_TRUE(faces.count(u"WenQuanYi Zen Hei")) << "the CI machine installs fonts-wqy-zenhei";
  EXPECT_FALSE(faces.count(u"微软雅黑")) << "mapped faces are not reported as installed";

  int calls = 0;
  // The lambda captures nothing, so it converts to a plain function pointer; its counter travels
  // through the LPARAM. Its 0 must stop the walk after one call and come back as the result.
  auto stopAtFirst = [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM p) {
    ++*reinterpret_cast<int*>(p);
    return 0;
  };
  EXPECT_EQ(EnumFontFamiliesExW(screen, &all, stopAtFirst, reinterpret_cast<LPARAM>(&calls), 0), 0);
  EXPECT_EQ(calls, 1);
  ReleaseDC(nullptr, screen);
}

TEST(Fonts, ChineseFacesDrawChineseGlyphs) {
  // "宋体", "微软雅黑" and the "方正" faces all reach an installed CJK font: the same text is as
  // wide in each of them as in the installed family itself, not a row of fallback boxes.
  Surface s(10, 10);
  SIZE reference;
  {
    Selected font(s.dc(), Font(-16, u"WenQuanYi Zen Hei"));
    GetTextExtentPoint32W(s.dc(), u"汉字测试", 4, &reference);
  }
  for (const char16_t* face : {u"宋体", u"微软雅黑", u"方正兰亭黑", u""}) {
    Selected font(s.dc(), Font(-16, face));
    SIZE size;
    GetTextExtentPoint32W(s.dc(), u"汉字测试", 4, &size);
    // Four full-width glyphs of 16 px each make 64 px.
    EXPECT_NEAR(size.cx, 64, 4) << platform::Utf16ToUtf8(face);
    EXPECT_NEAR(size.cx, reference.cx, 4) << platform::Utf16ToUtf8(face);
  }
}

}  // namespace
