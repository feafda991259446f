// The chat view taking a line as the room writes one (a badge-less name, a linked user number and
// a text with an emoticon), in a view of the public chat's size that holds 1 or 100 lines, beside
// the anchor measured in the same run: the same line laid out alone in Pango (one layout with the
// same text and attributes, wrapped at the same width and measured). Also a 15,000-character text
// (a long horn coupon), a short line while such a line is in the view, and the line with a wealth
// badge from the image pack.
// Run: cd build/bin && ./bench_richedit
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/gfx/fonts.h"
#include "platform/gfx/pango_api.h"
#include "platform/skin/skl_log.h"
#include "platform/skin/skl_paint.h"
#include "platform/skin/skl_richedit.h"
#include "platform/win/resources.h"
#include "platform/win/wstr.h"

namespace {

// The public chat's display: 316 x 284, less the pads and the bar.
constexpr RECT kView{0, 0, 316, 284};
constexpr int kTextWidth = 316 - 2 * 4 - 6;
constexpr int kEmoticon = 12;

const std::u16string kName = u"夜空中最亮的星(";
const std::u16string kNumber = u"12345678";
const std::u16string kColon = u")：";
const std::u16string kText = u"主播今天唱得太好听了，再来一首吧【/12】大家一起刷礼物支持一下！";

std::u16string LongText() {
  std::u16string text;
  while (text.size() < 15000) text += u"欢迎领取大闸蟹优惠券，满199减100，数量有限先到先得。";
  text.resize(15000);
  return text;
}

CHARFORMATW ChatFormat() {
  CHARFORMATW cf{};
  cf.cbSize = sizeof(cf);
  cf.dwMask = CFM_COLOR | CFM_SIZE | CFM_FACE;
  cf.yHeight = 180;
  cf.crTextColor = RGB(232, 232, 232);
  const std::u16string face = u"宋体";
  std::copy(face.begin(), face.end(), cf.szFaceName);
  return cf;
}

void AppendChatLine(CSKLShowRichEditCom& view, const std::u16string& text) {
  static const CHARFORMATW format = ChatFormat();
  view.BeginLine();
  view.AppendRun(kName.c_str(), RGB(211, 135, 255), 0, 0, 0, 0, nullptr, 20, 0, u"宋体");
  view.AppendLinkRun(
      kNumber.c_str(), RGB(211, 135, 255), [](DWORD) {}, 4242, 20, 0, u"宋体");
  view.AppendRun(kColon.c_str(), RGB(211, 135, 255), 0, 0, 0, 0, nullptr, 20, 0, u"宋体");
  view.AppendTextWithEmoticons(text.c_str(), &format, 100);
  view.EndLine();
  view.Scroll(3);
}

// The cut of the long line is logged every time: not here.
int Quiet(const char*, ...) {
  return 0;
}

// A view holding `lines` lines (its limit), every one a chat line.
std::unique_ptr<CSKLShowRichEditCom> FullView(int lines) {
  skl::SetLogFn(Quiet);
  auto view = std::make_unique<CSKLShowRichEditCom>();
  view->SetRect(kView);
  view->AddEmoticonSet(0, 0, 95);
  view->SetLineLimit(lines);
  for (int i = 0; i < lines; ++i) AppendChatLine(*view, kText);
  return view;
}

// The anchor: the same runs as one Pango layout with the attributes the view gives them.
class PlainLine {
 public:
  explicit PlainLine(const std::u16string& text) {
    struct Run {
      std::u16string text;
      uint32_t rgb;
      int rise;
      bool link, picture;
    };
    std::vector<Run> runs{{kName, 0xD387FF, 20 / 15, false, false},
                          {kNumber, 0xD387FF, 20 / 15, true, false},
                          {kColon, 0xD387FF, 20 / 15, false, false}};
    for (auto& [plain, code] : skl::SplitTokens(text)) {
      if (code >= 0) {
        runs.push_back({u"\uFFFC", 0xE8E8E8, 0, false, true});
      } else {
        runs.push_back({plain, 0xE8E8E8, 0, false, false});
      }
    }
    const std::string families = skl::FontFamiliesFor(u"宋体");
    attrs_ = pango_attr_list_new();
    for (const Run& run : runs) {
      const int start = static_cast<int>(utf8_.size());
      utf8_ += platform::Utf16ToUtf8(run.text);
      const int end = static_cast<int>(utf8_.size());
      auto add = [&](PangoAttribute* a) {
        a->start_index = start;
        a->end_index = end;
        pango_attr_list_insert(attrs_, a);
      };
      if (run.picture) {
        PangoRectangle logical{0, -24 * PANGO_SCALE, 26 * PANGO_SCALE, 24 * PANGO_SCALE};
        add(pango_attr_shape_new(&logical, &logical));
        continue;
      }
      add(pango_attr_family_new(families.c_str()));
      add(pango_attr_size_new_absolute(12 * PANGO_SCALE));
      add(pango_attr_weight_new(PANGO_WEIGHT_NORMAL));
      add(pango_attr_style_new(PANGO_STYLE_NORMAL));
      add(pango_attr_foreground_new(((run.rgb >> 16) & 0xFF) * 257, ((run.rgb >> 8) & 0xFF) * 257,
                                    (run.rgb & 0xFF) * 257));
      if (run.link) add(pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
      if (run.rise) add(pango_attr_rise_new(run.rise * PANGO_SCALE));
    }
  }
  ~PlainLine() { pango_attr_list_unref(attrs_); }
  PlainLine(const PlainLine&) = delete;
  PlainLine& operator=(const PlainLine&) = delete;

  // Lays the line out alone and measures it: what a view must do at least for a new line.
  int LayOut() const {
    PangoLayout* layout = pango_layout_new(platform::gfx::ThreadPangoContext());
    pango_layout_set_text(layout, utf8_.c_str(), static_cast<int>(utf8_.size()));
    pango_layout_set_attributes(layout, attrs_);
    pango_layout_set_width(layout, kTextWidth * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_spacing(layout, 2 * PANGO_SCALE);
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    g_object_unref(layout);
    return h;
  }

 private:
  std::string utf8_;
  PangoAttrList* attrs_ = nullptr;
};

void BM_ChatLineIntoView(benchmark::State& state) {
  auto view = FullView(static_cast<int>(state.range(0)));
  for (auto _ : state) AppendChatLine(*view, kText);
  benchmark::DoNotOptimize(view->GetLineCount());
}
BENCHMARK(BM_ChatLineIntoView)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);

// The same line with a wealth badge before the name, as InsertWealthBadges writes it: a cell of the
// badge's size, its picture from the image pack, then blanks that keep its width. A room's lines
// come from a dozen users, so the badge is one of a few levels.
void BM_BadgedChatLineIntoView(benchmark::State& state) {
  HMODULE pack = LoadLibraryW(u"packalpha.dll");
  if (!pack) {
    state.SkipWithError("packalpha.dll is not beside the bench (run it from the program folder)");
    return;
  }
  auto view = FullView(100);
  static const CHARFORMATW format = ChatFormat();
  int line = 0;
  for (auto _ : state) {
    view->BeginLine();
    const int cell = view->InsertImageCell(0, -3, 43, 16, 2, 12);
    view->SetCellPicture(cell, pack, static_cast<UINT>(2220 + line++ % 12), u"PNG");
    view->AppendRun(u"        ", RGB(255, 135, 211), 0, 0, 0, 0, nullptr, 0, 20, u"宋体");
    view->AppendRun(kName.c_str(), RGB(211, 135, 255), 0, 0, 0, 0, nullptr, 20, 0, u"宋体");
    view->AppendLinkRun(
        kNumber.c_str(), RGB(211, 135, 255), [](DWORD) {}, 4242, 20, 0, u"宋体");
    view->AppendRun(kColon.c_str(), RGB(211, 135, 255), 0, 0, 0, 0, nullptr, 20, 0, u"宋体");
    view->AppendTextWithEmoticons(kText.c_str(), &format, 100);
    view->EndLine();
    view->Scroll(3);
  }
  FreeLibrary(pack);
}
BENCHMARK(BM_BadgedChatLineIntoView)->Unit(benchmark::kMicrosecond);

void BM_ChatLineAloneInPango(benchmark::State& state) {
  const PlainLine line(kText);
  for (auto _ : state) benchmark::DoNotOptimize(line.LayOut());
}
BENCHMARK(BM_ChatLineAloneInPango)->Unit(benchmark::kMicrosecond);

// A short line while a 15,000-character line is among the 100 (one is put back, untimed, before
// it would drop out).
void BM_ChatLineWithALongLineInView(benchmark::State& state) {
  const std::u16string long_text = LongText();
  auto view = FullView(99);
  view->SetLineLimit(100);
  AppendChatLine(*view, long_text);
  int since = 0;
  for (auto _ : state) {
    if (++since == 90) {
      state.PauseTiming();
      AppendChatLine(*view, long_text);
      since = 0;
      state.ResumeTiming();
    }
    AppendChatLine(*view, kText);
  }
}
BENCHMARK(BM_ChatLineWithALongLineInView)->Unit(benchmark::kMicrosecond);

void BM_LongLineIntoView(benchmark::State& state) {
  const std::u16string long_text = LongText();
  auto view = FullView(100);
  for (auto _ : state) AppendChatLine(*view, long_text);
}
BENCHMARK(BM_LongLineIntoView)->Unit(benchmark::kMicrosecond);

// The anchors of the long line: its text of 15,000 characters, and the 1,982 that fill the 2,000
// characters a view shows with the name and number before them.
void BM_LongLineAloneInPango(benchmark::State& state) {
  std::u16string text = LongText();
  text.resize(static_cast<size_t>(state.range(0)));
  const PlainLine line(text);
  for (auto _ : state) benchmark::DoNotOptimize(line.LayOut());
}
BENCHMARK(BM_LongLineAloneInPango)->Arg(15000)->Arg(1982)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
