// The rich edits: runs and lines of the display, links, scrolling; the input's emoticon tokens.
#include "platform/display/display.h"
#include "platform/skin/skl_host.h"
#include "platform/skin/skl_image.h"
#include "platform/skin/skl_picture_shelf.h"
#include "platform/skin/skl_test_api.h"
#include "platform/win/resources.h"
#include "skin_fixture.h"
#include "testing/test_files.h"

namespace {

using skin_test::FormWindow;
using skin_test::Notes;
using skin_test::NotesOf;
namespace st = skl::testing;

class RichEdits : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = std::make_unique<FormWindow>(u"Skyloom_Test");
    show_ = window_->Get<CSKLShowRichEditCom>(SKL_TYPE_SHOWRICHEDIT, u"SKLShowRichEdit_Test");
    input_ = window_->Get<CSKLRichEditCom>(SKL_TYPE_RICHEDIT, u"RichEdit_Send");
    ASSERT_TRUE(show_ && input_);
    // Over the tab control, as a chat panel would be.
    window_->form()->GetObjectByCaption(SKL_TYPE_TAB, u"TabCtrl_Test", 0)->SetVisible2(FALSE, FALSE, 0);
    show_->AddEmoticonSet(0, 0, 95);
    input_->AddEmoticonSet(0, 0, 95);
    input_->AddEmoticonSet(4, 501, 59);
  }
  HWND hwnd() const { return window_->hwnd(); }
  std::unique_ptr<FormWindow> window_;
  CSKLShowRichEditCom* show_ = nullptr;
  CSKLRichEditCom* input_ = nullptr;
};

CHARFORMATW Format(COLORREF color) {
  CHARFORMATW cf{};
  cf.cbSize = sizeof(cf);
  cf.dwMask = CFM_COLOR | CFM_SIZE | CFM_FACE;
  cf.yHeight = 180;
  cf.crTextColor = color;
  std::u16string face = u"宋体";
  std::copy(face.begin(), face.end(), cf.szFaceName);
  return cf;
}

TEST_F(RichEdits, EmoticonTokensRoundTripThroughTheInput) {
  input_->SetTokenText(u"a【/12】b【/999】c【/x】【/501】");
  EXPECT_EQ(input_->GetEmoticonCount(), 2);  // 999 is in no set: it stays text
  EXPECT_EQ(input_->GetTokenText(), u"a【/12】b【/999】c【/x】【/501】");
  WCHAR small[5];
  EXPECT_EQ(input_->GetTokenText(small, 5), 4);
  EXPECT_EQ(std::u16string(small), u"a【/1");
  // The rich-text sequence the programs write through: prepare, text, emoticon, text.
  ISklRichText* rich = input_;
  rich->Prepare();
  rich->AppendText(u"x");
  rich->AppendEmoticon(12);
  rich->AppendText(u"y");
  EXPECT_EQ(input_->GetTokenText(), u"x【/12】y");
  input_->Clear();
  EXPECT_EQ(input_->GetTokenText(), u"");
}

TEST_F(RichEdits, TheInputTakesTypingAndPickedEmoticonsAndTellsItsOwner) {
  input_->SetVisible2(TRUE, FALSE, 0);
  input_->SetTextLimit(5);
  ASSERT_TRUE(st::Type(hwnd(), u"RichEdit_Send", u"hi"));
  EXPECT_EQ(window_->form()->GetFocusObject(), input_);
  EXPECT_TRUE(input_->InsertEmoticon(5, TRUE));
  EXPECT_FALSE(input_->InsertEmoticon(300, TRUE));  // no such code
  EXPECT_EQ(input_->GetTokenText(), u"hi【/5】");
  auto changes = NotesOf(WM_SKL_RICHEDITNOTIFY);
  ASSERT_EQ(changes.size(), 3u);
  for (const auto& n : changes) {
    EXPECT_EQ(n.rich.kind, SKL_RN_TEXTCHANGED);
    EXPECT_EQ(n.rich.control, input_);
  }
  SendMessageW(hwnd(), WM_CHAR, u'!', 1);
  SendMessageW(hwnd(), WM_CHAR, u'?', 1);
  SendMessageW(hwnd(), WM_CHAR, u'z', 1);  // over the limit of five
  EXPECT_EQ(input_->GetTokenText(), u"hi【/5】!?");
  EXPECT_FALSE(input_->InsertEmoticon(6, TRUE));
  st::PressKey(hwnd(), VK_BACK);
  st::PressKey(hwnd(), VK_BACK);
  st::PressKey(hwnd(), VK_BACK);
  EXPECT_EQ(input_->GetTokenText(), u"hi");
  EXPECT_EQ(input_->GetEmoticonCount(), 0);
  // A paste at the limit is cut where a caret may stand, never inside an emoji.
  input_->OnPasteText(u"ab😀");
  EXPECT_EQ(input_->GetTokenText(), u"hiab");
  st::PressKey(hwnd(), VK_BACK);
  input_->OnPasteText(u"😀【/5】");
  EXPECT_EQ(input_->GetTokenText(), u"hia😀");
}

// Selected text is offered as the selection a middle click pastes, at the pointer; Ctrl+C and
// Ctrl+V keep to the clipboard.
TEST_F(RichEdits, SelectedTextIsWhatAMiddleClickPastesAndTheClipboardStaysApart) {
  platform::display::StartHeadless();
  input_->SetVisible2(TRUE, FALSE, 0);
  ASSERT_TRUE(platform::display::SetClipboardText(u"clip"));
  ASSERT_TRUE(st::Type(hwnd(), u"RichEdit_Send", u"abcd"));
  st::PressKey(hwnd(), VK_LEFT, false, true);
  st::PressKey(hwnd(), VK_LEFT, false, true);
  EXPECT_EQ(platform::display::GetPrimarySelectionText(), u"cd");
  EXPECT_EQ(platform::display::GetClipboardText(), u"clip");
  const RECT r = input_->GetRect();
  SendMessageW(hwnd(), WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(r.left + 1, r.top + 4));
  EXPECT_EQ(input_->GetTokenText(), u"cdabcd");
  st::PressKey(hwnd(), 'V', true);
  EXPECT_EQ(input_->GetTokenText(), u"cdclipabcd");
  st::PressKey(hwnd(), 'A', true);
  EXPECT_EQ(platform::display::GetPrimarySelectionText(), u"cdclipabcd");
  EXPECT_EQ(platform::display::GetClipboardText(), u"clip");
}

TEST_F(RichEdits, TheDisplayKeepsRunsWithTheirColoursAndItsLineLimit) {
  show_->SetVisible2(TRUE, FALSE, 0);
  show_->BeginLine();
  show_->AppendRun(u"张三(", RGB(211, 135, 255), 0, 0, 0, 0, nullptr, 20, 0, u"宋体");
  show_->AppendRun(u"12345", RGB(211, 135, 255), 0, 0, 1, 77, nullptr, 20, 0, u"宋体");
  const CHARFORMATW cf = Format(RGB(232, 232, 232));
  show_->AppendTextWithEmoticons(u")：你好【/12】啊【/200】", &cf, 100);
  show_->EndLine();
  ASSERT_EQ(show_->GetLineCount(), 1);
  EXPECT_EQ(show_->GetLineText(0), u"张三(12345)：你好【/12】啊【/200】");
  const auto& runs = show_->GetLineRuns(0);
  ASSERT_EQ(runs.size(), 6u);
  EXPECT_EQ(runs[0].format.color, 0xFFD387FFu);
  EXPECT_TRUE(runs[1].link);
  EXPECT_EQ(runs[1].linkValue, 77u);
  EXPECT_EQ(runs[2].format.color, 0xFFE8E8E8u);
  ASSERT_NE(runs[3].picture, nullptr);  // emoticon 12 is in set 0
  EXPECT_EQ(runs[3].picture->code, 12);
  EXPECT_EQ(runs[5].picture, nullptr);  // 200 is not: its token stays text
  show_->SetLineLimit(3);
  for (int i = 0; i < 5; ++i) {
    show_->BeginLine();
    show_->AppendText(platform::Utf8ToUtf16("line " + std::to_string(i)).c_str());
    show_->EndLine();
  }
  ASSERT_EQ(show_->GetLineCount(), 3);
  EXPECT_EQ(show_->GetLineText(0), u"line 2");
  show_->AppendTipLine(2055, u"您已选择了【锁屏】操作。", RGB(233, 168, 30), u"宋体");
  EXPECT_EQ(show_->GetLineText(2), u" 您已选择了【锁屏】操作。");
}

DWORD g_linkValue = 0;
void OnLink(DWORD value) {
  g_linkValue = value;
}

TEST_F(RichEdits, LinksCallTheirCallbackOrTellTheOwnerTheirText) {
  show_->SetVisible2(TRUE, FALSE, 0);
  show_->BeginLine();
  show_->AppendRun(u"看看", RGB(0, 0, 0), 0, 0, 0, 0, nullptr, 0, 0, u"宋体");
  show_->AppendRun(u"用户", RGB(0, 0, 255), 0, 0, 1, 4242, &OnLink, 0, 0, u"宋体");
  show_->AppendRun(u"12345678", RGB(0, 0, 255), 0, 0, 1, 0, nullptr, 0, 0, u"宋体");
  show_->EndLine();
  g_linkValue = 0;
  ASSERT_TRUE(st::ClickRun(hwnd(), u"SKLShowRichEdit_Test", 0, 1));
  EXPECT_EQ(g_linkValue, 4242u);
  ASSERT_TRUE(st::ClickRun(hwnd(), u"SKLShowRichEdit_Test", 0, 2));
  std::vector<skin_test::Note> links;
  for (const auto& n : NotesOf(WM_SKL_RICHEDITNOTIFY))
    if (n.rich.kind == SKL_RN_LINKTEXT) links.push_back(n);
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0].text, u"12345678");
  EXPECT_EQ(links[0].rich.control, show_);
  // Plain text is no link.
  Notes().clear();
  g_linkValue = 0;
  st::ClickRun(hwnd(), u"SKLShowRichEdit_Test", 0, 0);
  EXPECT_EQ(g_linkValue, 0u);
  for (const auto& n : NotesOf(WM_SKL_RICHEDITNOTIFY)) EXPECT_NE(n.rich.kind, SKL_RN_LINKTEXT);
}

TEST_F(RichEdits, TheDisplayFollowsTheEndUnlessTheReaderScrolledUpOrLocked) {
  show_->SetVisible2(TRUE, FALSE, 0);
  auto addLine = [&](int i, int mode) {
    show_->BeginLine();
    show_->AppendText(platform::Utf8ToUtf16("消息 " + std::to_string(i)).c_str());
    show_->EndLine();
    show_->Scroll(mode);
  };
  for (int i = 0; i < 30; ++i) addLine(i, 3);
  EXPECT_TRUE(show_->IsAtEnd());
  auto last = NotesOf(WM_SKL_RICHEDITNOTIFY).back();
  EXPECT_EQ(last.rich.kind, SKL_RN_SCROLLSTATE);
  EXPECT_EQ(last.rich.a, 3);
  EXPECT_EQ(last.rich.b, 0);
  // The reader scrolls up: new lines (mode 3) keep the place and the owner hears "not at the end".
  st::Wheel(hwnd(), u"SKLShowRichEdit_Test", 240);
  EXPECT_FALSE(show_->IsAtEnd());
  EXPECT_NE(NotesOf(WM_SKL_RICHEDITNOTIFY).back().rich.b, 0);
  addLine(30, 3);
  EXPECT_FALSE(show_->IsAtEnd());
  addLine(31, 1);  // the user's own line goes to the end
  EXPECT_TRUE(show_->IsAtEnd());
  // Screen lock: the owner hears it toggle; locked, new lines do not move the view.
  Notes().clear();
  st::Click(hwnd(), u"SKLShowRichEdit_Test");
  st::PressKey(hwnd(), 0x91);
  EXPECT_TRUE(show_->GetScreenLock());
  std::vector<skin_test::Note> locks;
  for (const auto& n : NotesOf(WM_SKL_RICHEDITNOTIFY))
    if (n.rich.kind == SKL_RN_SCREENLOCK) locks.push_back(n);
  ASSERT_EQ(locks.size(), 1u);
  EXPECT_EQ(locks[0].rich.a, 1);
  st::Wheel(hwnd(), u"SKLShowRichEdit_Test", 120);
  addLine(32, 3);
  EXPECT_FALSE(show_->IsAtEnd());
  show_->ScrollToEnd();
  EXPECT_TRUE(show_->IsAtEnd());
}

void AddLine(CSKLShowRichEditCom* show, const std::u16string& text) {
  show->BeginLine();
  show->AppendText(text.c_str());
  show->EndLine();
}

std::u16string Numbered(int i) {
  return platform::Utf8ToUtf16("消息 " + std::to_string(i));
}

TEST_F(RichEdits, TheDisplayLaysOutEachLineOnceAndAgainOnlyAtANewWidth) {
  show_->SetVisible2(TRUE, FALSE, 0);
  show_->SetLineLimit(100);
  AddLine(show_, std::u16string(300, u'长'));  // wraps into many rows
  for (int i = 1; i < 100; ++i) AddLine(show_, Numbered(i));
  ASSERT_EQ(show_->GetLinesLaidOut(), 100);
  // A full view takes a line and drops the oldest; neither lays out the others.
  AddLine(show_, Numbered(100));
  show_->Scroll(3);
  skin_test::Pump();
  ASSERT_EQ(show_->GetLineCount(), 100);
  EXPECT_EQ(show_->GetLineText(0), Numbered(1));
  EXPECT_EQ(show_->GetLinesLaidOut(), 101);
  EXPECT_TRUE(show_->IsAtEnd());
  const RECT last = show_->GetRunRect(99, 0);
  EXPECT_LT(last.top, last.bottom);
  // A narrower view wraps every line again, once, and a reader at the end stays there.
  const RECT before = show_->GetRect();
  AddLine(show_, std::u16string(300, u'宽'));
  const int laid = show_->GetLinesLaidOut();
  const RECT wide = show_->GetRunRect(99, 0);
  show_->SetRect(RECT{before.left, before.top, before.left + 120, before.bottom});
  EXPECT_EQ(show_->GetLinesLaidOut(), laid + 100);
  EXPECT_TRUE(show_->IsAtEnd());
  const RECT narrow = show_->GetRunRect(99, 0);
  EXPECT_LT(narrow.right - narrow.left, wide.right - wide.left);
  show_->SetRect(RECT{before.left, before.top + 1, before.left + 120, before.bottom + 1});  // moved only
  EXPECT_EQ(show_->GetLinesLaidOut(), laid + 100);
}

TEST_F(RichEdits, DroppingTheOldestLinesKeepsTheReadersPlaceAndLetsTheirCellsGo) {
  show_->SetVisible2(TRUE, FALSE, 0);
  show_->SetLineLimit(20);
  show_->BeginLine();
  const int cell = show_->InsertImageCell(0, -3, 30, 16, 2, 12);
  ASSERT_GE(cell, 0);
  show_->AppendText(u"徽章");
  show_->EndLine();
  const std::weak_ptr<skl::RichPicture> picture = show_->GetLineRuns(0)[0].picture;
  for (int i = 1; i < 20; ++i) AddLine(show_, Numbered(i));
  ASSERT_TRUE(show_->IsAtEnd());
  // The reader scrolls up to where line 15 shows; lines then come and the oldest go.
  st::Wheel(hwnd(), u"SKLShowRichEdit_Test", 120);
  ASSERT_FALSE(show_->IsAtEnd());
  const RECT seen = show_->GetRunRect(15, 0);
  ASSERT_LT(seen.top, seen.bottom);
  for (int i = 20; i < 23; ++i) {
    AddLine(show_, Numbered(i));
    show_->Scroll(3);
  }
  ASSERT_EQ(show_->GetLineCount(), 20);
  EXPECT_EQ(show_->GetLineText(12), Numbered(15));
  const RECT now = show_->GetRunRect(12, 0);
  EXPECT_EQ(now.top, seen.top);
  EXPECT_EQ(now.left, seen.left);
  EXPECT_FALSE(show_->IsAtEnd());
  // The badge cell of the dropped first line went with it.
  EXPECT_TRUE(picture.expired());
  const std::vector<BYTE> none(8, 0);
  EXPECT_FALSE(show_->FillImageCell(cell, none.data(), static_cast<DWORD>(none.size()), nullptr));
  // A reader at the end follows the end while lines drop.
  show_->ScrollToEnd();
  for (int i = 23; i < 26; ++i) AddLine(show_, Numbered(i));
  EXPECT_TRUE(show_->IsAtEnd());
  EXPECT_EQ(show_->GetLineText(19), Numbered(25));
}

TEST_F(RichEdits, ALineShowsAtMost2000CharactersCutWhereACaretMayStand) {
  show_->SetVisible2(TRUE, FALSE, 0);
  const std::u16string a1999(1999, u'a');
  const std::u16string face = u"\U0001F600";
  struct Case {
    std::u16string text, shown;
  } cases[] = {
      {std::u16string(2000, u'a'), std::u16string(2000, u'a')},
      {std::u16string(2001, u'a'), std::u16string(2000, u'a') + u"…"},
      {a1999 + face + face, a1999 + face + u"…"},        // a cut by units would part the pair
      {a1999 + u"e\u0301x", a1999 + u"…"},               // the accent stays with its letter
      {a1999 + u"\U0001F44D\U0001F3FBx", a1999 + u"…"},  // and the skin tone with its hand
      {a1999 + u"\U0001F1E8\U0001F1F3x", a1999 + u"…"},  // a flag's two regional indicators
      {a1999 + u"\u1100\u1161\u11A8x", a1999 + u"…"},    // Hangul jamo making one syllable
      {std::u16string(20000, u'券'), std::u16string(2000, u'券') + u"…"},
  };
  for (const Case& c : cases) {
    AddLine(show_, c.text);
    EXPECT_EQ(show_->GetLineText(show_->GetLineCount() - 1), c.shown) << c.text.size();
  }
  // Runs and pictures count together; whatever comes after the cut is not shown.
  std::u16string tokens;
  for (int i = 0; i < 3000; ++i) tokens += u"【/12】";
  show_->BeginLine();
  show_->AppendRun(u"张三(", RGB(211, 135, 255), 0, 0, 0, 0, nullptr, 20, 0, u"宋体");
  const CHARFORMATW cf = Format(RGB(232, 232, 232));
  show_->AppendTextWithEmoticons(tokens.c_str(), &cf, 100);
  show_->AppendRun(u"尾", RGB(0, 0, 0), 0, 0, 0, 0, nullptr, 0, 0, u"宋体");
  EXPECT_EQ(show_->InsertImageCell(0, -3, 30, 16, 2, 12), -1);
  // A link that is not shown lends its callback to no other run.
  show_->AppendLinkRun(
      u"链接", RGB(0, 0, 255), [](DWORD) {}, 1, 0, 0, u"宋体");
  show_->EndLine();
  const auto& runs = show_->GetLineRuns(show_->GetLineCount() - 1);
  ASSERT_EQ(runs.size(), 1u + 1997u + 1u);
  EXPECT_EQ(runs.back().picture, nullptr);
  EXPECT_EQ(runs.back().text, u"…");
  EXPECT_EQ(runs.back().format.color, 0xFFE8E8E8u);
  EXPECT_FALSE(runs.back().linkCallback);
  // The next line is whole again.
  AddLine(show_, u"下一行");
  EXPECT_EQ(show_->GetLineText(show_->GetLineCount() - 1), u"下一行");
}

TEST_F(RichEdits, AFloodOfLongLinesLogsOneLineABurst) {
  show_->SetVisible2(TRUE, FALSE, 0);
  const auto cutLines = [] {
    int n = 0;
    for (const std::string& line : skin_test::TakeLog()) n += line.find("is cut") != std::string::npos;
    return n;
  };
  cutLines();
  const std::u16string longLine(2500, u'a');
  struct Step {
    std::u16string line;
    int logged;  // log lines the step writes
  } steps[] = {{longLine, 1}, {longLine, 0}, {longLine, 0}, {u"短", 0}, {longLine, 1}};
  for (const Step& step : steps) {
    AddLine(show_, step.line);
    EXPECT_EQ(cutLines(), step.logged) << step.line.size();
  }
}

std::vector<uint8_t> PngOf(const platform::gfx::Pixmap& pixels) {
  std::vector<uint8_t> png;
  cairo_surface_write_to_png_stream(
      pixels.surface(),
      [](void* out, const unsigned char* data, unsigned int length) {
        auto* bytes = static_cast<std::vector<uint8_t>*>(out);
        bytes->insert(bytes->end(), data, data + length);
        return CAIRO_STATUS_SUCCESS;
      },
      &png);
  return png;
}

// An opaque picture whose every pixel differs from its neighbours, so a frame drawn shifted,
// scaled or from another picture shows.
std::vector<uint8_t> PatternPng(int width, int height, uint32_t seed) {
  auto pixels = platform::gfx::Pixmap::Create(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      pixels->Row(y)[x] =
          0xFF000000u | ((static_cast<uint32_t>(x * 37 + y * 101) + seed * 7919u) * 2654435761u >> 8);
  pixels->MarkDirty();
  return PngOf(*pixels);
}

// A small PNG, as the resource store hands a gift's picture over.
std::vector<uint8_t> SmallPng() {
  return PngOf(*platform::gfx::Pixmap::Create(24, 24));
}

TEST_F(RichEdits, LinesOfOnePictureShareOneDecodeThatGoesWithTheLastOfThem) {
  const std::vector<uint8_t> png = SmallPng();
  int reads = 0;
  const CSKLShowRichEditCom::ImageSource source = [&](LPCWSTR) {
    ++reads;
    return png;
  };
  show_->SetLineLimit(3);
  for (int i = 0; i < 2; ++i) {
    show_->BeginLine();
    show_->InsertStaticImage(u"channelscene\\scene\\scene_5.png", source);
    show_->EndLine();
  }
  std::weak_ptr<skl::RichPicture> shared = show_->GetLineRuns(0)[0].picture;
  ASSERT_FALSE(shared.expired());
  EXPECT_EQ(show_->GetLineRuns(1)[0].picture, shared.lock());
  EXPECT_EQ(reads, 1) << "the second line decodes nothing";
  for (int i = 0; i < 3; ++i) AddLine(show_, Numbered(i));  // both lines drop
  EXPECT_TRUE(shared.expired()) << "nothing keeps a picture no line shows";
  show_->BeginLine();
  show_->InsertStaticImage(u"channelscene\\scene\\scene_5.png", source);
  show_->EndLine();
  EXPECT_EQ(reads, 2);
}

TEST_F(RichEdits, LinesOfOneBadgeShareItsDecodeAndDrawItAsItIs) {
  const test_child::TempDir dir;
  const std::string pack = dir.path() + "/badge-pack.dll";
  const std::vector<uint8_t> badge = PatternPng(43, 16, 1), star = PatternPng(43, 16, 2);
  ASSERT_TRUE(platform::WriteResourcePack(pack, {{"PNG", "#2230", badge}, {"PNG", "#2301", star}}));
  HMODULE module = LoadLibraryW(platform::Utf8ToUtf16(pack).c_str());
  ASSERT_NE(module, nullptr);
  show_->SetVisible2(TRUE, FALSE, 0);
  show_->SetLineLimit(4);
  const size_t heldBefore = skl::PictureShelf::Instance().Held();
  for (int i = 0; i < 3; ++i) {
    show_->BeginLine();
    const int cell = show_->InsertImageCell(0, -3, 43, 16, 2, 12);
    ASSERT_TRUE(show_->SetCellPicture(cell, module, 2230, u"PNG"));
    if (i == 2) {
      const SKLFrameRecord stars[] = {{module, 2301, u"PNG", 0, 0, 0}, {module, 2301, u"PNG", 0, 0, 0}};
      ASSERT_TRUE(show_->SetCellStarFrames(cell, stars, 2));
    }
    show_->AppendText(u"张三：晚上好");
    show_->AppendEmoticon(12);
    show_->EndLine();
  }
  const auto picture = [&](int line) { return show_->GetLineRuns(line)[0].picture; };
  // Each line has a cell of its own, and all show the frame decoded once.
  EXPECT_NE(picture(0), picture(1));
  ASSERT_EQ(picture(0)->frames.size(), 1u);
  ASSERT_EQ(picture(1)->frames.size(), 1u);
  EXPECT_EQ(picture(0)->frames[0].get(), picture(1)->frames[0].get());
  EXPECT_EQ(picture(2)->frames[0].get(), picture(0)->frames[0].get());
  ASSERT_EQ(picture(2)->overlay.size(), 2u);
  EXPECT_EQ(picture(2)->overlay[0].get(), picture(2)->overlay[1].get());
  // Each line shows the badge's own pixels where its cell is; the third its star over it.
  const skl::Decoded expected = skl::DecodePicture(badge.data(), badge.size());
  const skl::Decoded starred = skl::DecodePicture(star.data(), star.size());
  const skl::PixmapPtr shown = window_->form()->host().Render();
  ASSERT_TRUE(shown && !expected.frames.empty() && !starred.frames.empty());
  for (int line = 0; line < 3; ++line) {
    const RECT r = show_->GetRunRect(line, 0);
    ASSERT_EQ(r.right - r.left, 43);
    ASSERT_EQ(r.bottom - r.top, 16);
    const platform::gfx::Pixmap& source = line == 2 ? *starred.frames[0] : *expected.frames[0];
    int wrong = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 43; ++x) wrong += shown->Pixel(r.left + x, r.top + y) != source.Pixel(x, y);
    EXPECT_EQ(wrong, 0) << "line " << line;
  }
  // The decodes, the emoticon's too, go with the last line that shows them.
  const std::weak_ptr<platform::gfx::Pixmap> frame = picture(0)->frames[0];
  const std::weak_ptr<skl::RichPicture> emoticon = show_->GetLineRuns(0)[2].picture;
  ASSERT_FALSE(emoticon.expired());
  EXPECT_EQ(emoticon.lock(), show_->GetLineRuns(1)[2].picture);
  for (int i = 0; i < 3; ++i) AddLine(show_, Numbered(i));
  EXPECT_FALSE(frame.expired()) << "the third line still shows it";
  AddLine(show_, Numbered(3));
  EXPECT_TRUE(frame.expired());
  EXPECT_TRUE(emoticon.expired());
  EXPECT_EQ(skl::PictureShelf::Instance().Held(), heldBefore);
  FreeLibrary(module);
}

}  // namespace
