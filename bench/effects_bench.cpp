// The effect overlay composing gifts at 25 fps, beside the physical cost of the same drawing.
//
// Overlay: the real room window and the real effect overlay on the Orvanta skin, on an Xvfb of the
// program's own. Gifts reach the overlay as the room hands them over (GiftEffectInfo::Play with the
// room's catalogue), one after another: the gift player draws its tier background, frame strip,
// lucky star and count (four alpha pictures) and its text line. A bench layer offered the gift
// control's paint after the overlay's own players adds 16 alpha sprites (a quarter stretched, a
// third at constant alpha 160) and asks for the control to be redrawn every 40 ms on the shell's
// software timers, which the main frame's 20 ms tick drives. The overlay is 1280 x 720; each
// compose paints the form and hands it to UpdateLayeredWindow.
//
// PlainCairo: the same 20 pictures and text line (the gift's pictures from the resource store, the
// same 16 sprites at the same places) blended with Cairo into a 1280 x 720 ARGB32 image surface
// every 40 ms: no window system.
//
// Each case reports this process's CPU share of one core over the run (and the X server's for the
// overlay) and the frames per second. Run in the program folder:
//   cd build/bin && ./bench_effects [--seconds=5]
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_room.h"
#include "bench/bench_sprite.h"
#include "bench/bench_xvfb.h"
#include "orvanta/app/core/AppUtil.h"
#include "orvanta/app/res/RcDbManager.h"
#include "orvanta/app/res/ResImagePath.h"
#include "orvanta/gifts/effects/EffectPlayWnd.h"
#include "orvanta/gifts/effects/GiftCountImage.h"
#include "orvanta/gifts/effects/GiftTextBanner.h"
#include "orvanta/gifts/effects/GiftTierBackground.h"
#include "orvanta/room/VideoRoomMainWnd.h"
#include "orvanta/room/model/ChannelSceneHelper.h"
#include "platform/display/display.h"
#include "platform/gfx/pango_api.h"
#include "platform/win/files.h"
#include "platform/win/window.h"
#include "platform/win/wstr.h"
#include "testing/app_fixture.h"

namespace {

using bench::CpuShare;

constexpr int kW = 1280, kH = 720;
constexpr int kAddedSprites = 16;  // with the gift's four pictures, 20
constexpr int kSpriteSize = 200, kStretchedSize = 240;
constexpr uint32_t kItem = 5, kCount = 520, kPerformer = 20001;
constexpr auto kFrame = std::chrono::milliseconds(40);
constexpr auto kMainFrameTick = std::chrono::milliseconds(20);
constexpr int kFramesPerGiftTick = 5;  // the gift player steps every 200 ms
// Where the lucky star stands, its frame size and count (the gift player's own layout).
constexpr int kStarX = 350, kStarY = 220, kStarW = 296, kStarH = 218, kStarFrames = 15;

double g_seconds = 5;
pid_t g_server = 0;
CpuShare g_overlay, g_cairo;

struct Place {
  int x, y, size;
  double alpha;
  int picture;
};

// Added sprite i of frame n: the same in both cases.
Place PlaceOf(int i, int n) {
  return Place{(i * 61 + n * 7) % (kW - kStretchedSize), (i * 37 + n * 3) % (kH - kStretchedSize),
               i % 4 == 0 ? kStretchedSize : kSpriteSize, i % 3 == 0 ? 160 / 255.0 : 1.0, i % 4};
}

int SpriteHue(int picture) {
  return 0x3080F0 + picture * 0x201000;
}

// This process's CPU time per frame made, in milliseconds.
double MsPerFrame(const CpuShare& s) {
  return s.frames > 0 ? s.program * s.seconds * 1000 / s.frames : 0;
}

using bench::PumpMessages;

// ---------------------------------------------------------------------------------------------
// The overlay in the room.

// The added sprites, drawn where the overlay offers the gift control's paint, and the 40 ms redraw.
class SpriteLayer : public ITimerCallBack {
 public:
  explicit SpriteLayer(CSkinObjResBaseCom* giftControl) : m_control(giftControl) {
    for (int i = 0; i < 4; ++i) {
      BITMAPINFO info{};
      info.bmiHeader =
          BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), kSpriteSize, -kSpriteSize, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
      void* bits = nullptr;
      m_bitmaps[i] = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
      bench::PaintSprite(static_cast<uint32_t*>(bits), kSpriteSize, SpriteHue(i));
      m_dcs[i] = CreateCompatibleDC(nullptr);
      SelectObject(m_dcs[i], m_bitmaps[i]);
      SetStretchBltMode(m_dcs[i], HALFTONE);
    }
  }
  ~SpriteLayer() override {
    for (int i = 0; i < 4; ++i) {
      DeleteDC(m_dcs[i]);
      DeleteObject(m_bitmaps[i]);
    }
  }
  SpriteLayer(const SpriteLayer&) = delete;
  SpriteLayer& operator=(const SpriteLayer&) = delete;

  void Start() { CTimerManager::GetInstance()->SetTimer(this, 1, 40, 1); }
  void Stop() { CTimerManager::GetInstance()->KillTimer(this, 1); }
  int OnTimer(UINT) override {
    ++m_frame;
    if (auto* control = dynamic_cast<CSKLControlBaseCom*>(m_control)) control->DirectRedraw2();
    return 1;
  }
  void Draw(const SKLFreeDrawInfo& info) {
    if (info.control != m_control || !info.hdc) return;
    ++m_composes;
    for (int i = 0; i < kAddedSprites; ++i) {
      const Place p = PlaceOf(i, m_frame);
      AlphaBlend(info.hdc, p.x, p.y, p.size, p.size, m_dcs[p.picture], 0, 0, kSpriteSize, kSpriteSize,
                 BLENDFUNCTION{AC_SRC_OVER, 0, static_cast<BYTE>(p.alpha * 255 + 0.5), AC_SRC_ALPHA});
    }
  }
  int Composes() const { return m_composes; }

 private:
  CSkinObjResBaseCom* m_control;
  HBITMAP m_bitmaps[4] = {};
  HDC m_dcs[4] = {};
  int m_frame = 0;
  int m_composes = 0;
};

SpriteLayer* g_layer = nullptr;
WNDPROC g_overlayProc = nullptr;

// The overlay's window procedure with the bench layer after its players.
LRESULT OverlayWithSprites(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = CallWindowProcW(g_overlayProc, hwnd, msg, wParam, lParam);
  if (msg == WM_SKL_FREEDRAW && g_layer && wParam) g_layer->Draw(*reinterpret_cast<SKLFreeDrawInfo*>(wParam));
  return result;
}

GiftEffectInfo Gift() {
  GiftEffectInfo gift;
  gift.presenterid = 30003;
  gift.performerid = kPerformer;
  gift.itemid = kItem;
  gift.itemnum = kCount;
  gift.getlucky = 1;
  std::strcpy(gift.presenternickname, "\xd0\xa1\xc3\xf7");  // 小明 in CP936
  return gift;
}

// The room as the program makes it, with the overlay playing gifts over it.
class RoomWithOverlay {
 public:
  RoomWithOverlay() {
    if (!m_room.Ready()) return;
    HWND room = GetLiveRoomWindow()->GetSafeHwnd();
    ::SetWindowPos(room, nullptr, 40, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ::SetForegroundWindow(room);
    GetChannelSceneHelper()->LoadSceneConfigXml();  // the room's catalogue: strips and play counts
    PumpMessages();
    KeepGiftsComing();
    if (!g_pEffectPlayWnd || !g_pEffectPlayWnd->GetSafeHwnd() || !g_pEffectPlayWnd->GetGiftControl() ||
        !g_pEffectPlayWnd->GetGiftPlayer().IsActive()) {
      std::fprintf(stderr, "bench_effects: the gift did not play (no rc.db or catalogue?)\n");
      return;
    }
    HWND overlay = g_pEffectPlayWnd->GetSafeHwnd();
    // The overlay has the room's size; the bench measures it at 1280 x 720. Showing never resizes it.
    ::SetWindowPos(overlay, nullptr, 0, 0, kW, kH, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT client{};
    ::GetClientRect(overlay, &client);
    if (client.right != kW || client.bottom != kH)
      std::fprintf(stderr, "bench_effects: the overlay is %d x %d\n", static_cast<int>(client.right),
                   static_cast<int>(client.bottom));
    m_layer = std::make_unique<SpriteLayer>(g_pEffectPlayWnd->GetGiftControl());
    g_layer = m_layer.get();
    g_overlayProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(overlay, GWLP_WNDPROC));
    SetWindowLongPtrW(overlay, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&OverlayWithSprites));
    m_ready = true;
  }
  ~RoomWithOverlay() {
    g_layer = nullptr;
    m_layer.reset();
  }
  RoomWithOverlay(const RoomWithOverlay&) = delete;
  RoomWithOverlay& operator=(const RoomWithOverlay&) = delete;

  bool Ready() const { return m_ready; }

  // Runs the message loop with the main frame's software-timer tick for `seconds`; the composes.
  int Run(double seconds) {
    const int before = m_layer->Composes();
    m_layer->Start();
    bench::Paced(seconds, kMainFrameTick, [&](int) {
      PumpMessages();
      KeepGiftsComing();
      CTimerManager::GetInstance()->OnTick();
    });
    m_layer->Stop();
    return m_layer->Composes() - before;
  }

 private:
  // Gifts arrive while others play: one is always queued behind the one playing.
  static void KeepGiftsComing() {
    while (!g_pEffectPlayWnd || g_pEffectPlayWnd->GetGiftPlayer().Queue().Size() < 2) {
      const size_t before = g_pEffectPlayWnd ? g_pEffectPlayWnd->GetGiftPlayer().Queue().Size() : 0;
      Gift().Play();
      if (!g_pEffectPlayWnd || g_pEffectPlayWnd->GetGiftPlayer().Queue().Size() == before) return;
    }
  }

  orvanta_test::FakeHost m_host;
  bench::BenchRoom m_room{"bench_effects", m_host.hwnd(), kPerformer};
  std::unique_ptr<SpriteLayer> m_layer;
  bool m_ready = false;
};

std::unique_ptr<RoomWithOverlay>& Room() {
  static std::unique_ptr<RoomWithOverlay> room;
  return room;
}

void Overlay1280x720At25fps(benchmark::State& state) {
  if (!g_server) {
    state.SkipWithError("no X server");
    return;
  }
  if (!Room()) {
    Room() = std::make_unique<RoomWithOverlay>();
    if (Room()->Ready()) Room()->Run(0.5);  // first pictures decoded, shared memory attached
  }
  if (!Room()->Ready()) {
    state.SkipWithError("no room or overlay");
    return;
  }
  for (auto _ : state) g_overlay = bench::MeasureShare(g_server, [] { return Room()->Run(g_seconds); });
  state.counters["program_%"] = g_overlay.program * 100;
  state.counters["x_server_%"] = g_overlay.server * 100;
  state.counters["fps"] = g_overlay.frames / g_overlay.seconds;
  state.counters["cpu_ms_per_frame"] = MsPerFrame(g_overlay);
}
BENCHMARK(Overlay1280x720At25fps)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

// ---------------------------------------------------------------------------------------------
// The anchor: the same drawing with Cairo into an image surface.

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using Context = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

Surface Image(int w, int h) {
  return Surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h), &cairo_surface_destroy);
}

// A picture of the resource store as an image surface (the store decodes it; premultiplied BGRA).
Surface StorePicture(CRcDbManager& store, const std::string& name) {
  HBITMAP bitmap = nullptr;
  if (!store.GetBitmap(&bitmap, 0, 0, name) || !bitmap) return Surface(nullptr, &cairo_surface_destroy);
  BITMAP info{};
  GetObjectW(bitmap, sizeof info, &info);
  const int w = info.bmWidth, h = info.bmHeight < 0 ? -info.bmHeight : info.bmHeight;
  Surface s = Image(w, h);
  BITMAPINFO request{};
  request.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
  HDC dc = CreateCompatibleDC(nullptr);
  GetDIBits(dc, bitmap, 0, static_cast<UINT>(h), pixels.data(), &request, DIB_RGB_COLORS);
  DeleteDC(dc);
  DeleteObject(bitmap);
  cairo_surface_flush(s.get());
  unsigned char* data = cairo_image_surface_get_data(s.get());
  const int stride = cairo_image_surface_get_stride(s.get());
  for (int y = 0; y < h; ++y) std::memcpy(data + y * stride, &pixels[static_cast<size_t>(y) * w], w * 4u);
  cairo_surface_mark_dirty(s.get());
  return s;
}

// The text line: its background picture with the line drawn on it once, as the gift player does.
Surface TextLine(CRcDbManager& store, const std::u16string& text) {
  Surface s = StorePicture(store, "publicscene\\scene_effect\\other_effect\\text_show_back.png");
  if (!s) s = Image(500, 49);
  Context cr(cairo_create(s.get()), &cairo_destroy);
  PangoLayout* layout = pango_cairo_create_layout(cr.get());
  PangoFontDescription* font = pango_font_description_from_string(reinterpret_cast<const char*>(u8"宋体"));
  pango_font_description_set_absolute_size(font, 15 * PANGO_SCALE);
  pango_layout_set_font_description(layout, font);
  pango_layout_set_width(layout, 500 * PANGO_SCALE);
  pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
  pango_layout_set_text(layout, platform::Utf16ToUtf8(text).c_str(), -1);
  cairo_set_source_rgba(cr.get(), 0x40 / 255.0, 0x07 / 255.0, 0x66 / 255.0, 1);
  cairo_move_to(cr.get(), 0, 16);
  pango_cairo_show_layout(cr.get(), layout);
  pango_font_description_free(font);
  g_object_unref(layout);
  cairo_surface_flush(s.get());
  return s;
}

// Frame `frame` of a horizontal strip of w x h cells at (x, y).
void StripFrame(cairo_t* cr, cairo_surface_t* strip, int x, int y, int w, int h, int frame) {
  if (!strip) return;
  cairo_set_source_surface(cr, strip, x - frame * w, y);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_rectangle(cr, x, y, w, h);
  cairo_fill(cr);
}

class CairoComposite {
 public:
  explicit CairoComposite(CRcDbManager& store)
      : m_frame(Image(kW, kH)),
        m_tier(StorePicture(store, "publicscene\\scene_effect\\other_effect\\effect_bg_level" +
                                       std::to_string(GiftTierBackground::TierFor(kCount).level + 1) +
                                       ".png")),
        m_strip(StorePicture(store, GetResImagePath(104, kItem))),
        m_star(StorePicture(store, "publicscene\\scene_effect\\other_effect\\luck_star.png")),
        m_count(StorePicture(store, GetResImagePath(108, kCount))),
        m_text(TextLine(store, GiftTextBanner::FormatText(kItem, kCount, u"小明",
                                                          GetChannelSceneHelper()->GetSceneName(kItem)))) {
    for (int i = 0; i < 4; ++i) {
      m_sprites.push_back(Image(kSpriteSize, kSpriteSize));
      cairo_surface_flush(m_sprites.back().get());
      bench::PaintSprite(reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(m_sprites.back().get())),
                         kSpriteSize, SpriteHue(i));
      cairo_surface_mark_dirty(m_sprites.back().get());
    }
    GetChannelSceneHelper()->FindSceneGeometry(kItem, &m_geometry);
    GiftCountImage::SpecialStrip(kCount, &m_countW, &m_countH, &m_countFrames);
  }
  bool Complete() const { return m_tier && m_strip && m_star && m_count && m_geometry.PicNum > 0; }

  void Draw(int n) {
    Context cr(cairo_create(m_frame.get()), &cairo_destroy);
    cairo_set_operator(cr.get(), CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr.get());
    cairo_set_operator(cr.get(), CAIRO_OPERATOR_OVER);
    const int tick = n / kFramesPerGiftTick;
    const GiftTier tier = GiftTierBackground::TierFor(kCount);
    StripFrame(cr.get(), m_tier.get(), 380, 340, tier.width, tier.height, tick % tier.frames);
    StripFrame(cr.get(), m_strip.get(), static_cast<int>(m_geometry.offx), static_cast<int>(m_geometry.offy),
               static_cast<int>(m_geometry.width), static_cast<int>(m_geometry.hight),
               tick % static_cast<int>(m_geometry.PicNum));
    StripFrame(cr.get(), m_star.get(), kStarX, kStarY, kStarW, kStarH, tick % kStarFrames);
    const POINT count = GiftCountImage::Position(kCount, kItem);
    StripFrame(cr.get(), m_count.get(), count.x, count.y, m_countW, m_countH, tick % m_countFrames);
    const POINT line = GiftTextBanner::Position(kItem);
    StripFrame(cr.get(), m_text.get(), line.x, line.y, 500, 49, 0);
    for (int i = 0; i < kAddedSprites; ++i) {
      const Place p = PlaceOf(i, n);
      cairo_save(cr.get());
      cairo_rectangle(cr.get(), p.x, p.y, p.size, p.size);
      cairo_clip(cr.get());
      cairo_translate(cr.get(), p.x, p.y);
      cairo_scale(cr.get(), static_cast<double>(p.size) / kSpriteSize,
                  static_cast<double>(p.size) / kSpriteSize);
      cairo_set_source_surface(cr.get(), m_sprites[static_cast<size_t>(p.picture)].get(), 0, 0);
      cairo_pattern_set_filter(cairo_get_source(cr.get()),
                               p.size == kSpriteSize ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BILINEAR);
      cairo_paint_with_alpha(cr.get(), p.alpha);
      cairo_restore(cr.get());
    }
    cr.reset();
    cairo_surface_flush(m_frame.get());
    benchmark::DoNotOptimize(cairo_image_surface_get_data(m_frame.get())[(kW * 360 + 640) * 4]);
  }

 private:
  Surface m_frame, m_tier, m_strip, m_star, m_count, m_text;
  std::vector<Surface> m_sprites;
  GiftSceneGeometry m_geometry;
  int m_countW = 0, m_countH = 0, m_countFrames = 1;
};

void PlainCairo1280x720At25fps(benchmark::State& state) {
  CRcDbManager store{RcDbLocations{platform::NativePath(GetExeDir().str()), ""}};
  if (!Room()) GetChannelSceneHelper()->LoadSceneConfigXml();
  CairoComposite composite(store);
  if (!composite.Complete()) {
    state.SkipWithError("the gift's pictures are missing: run it in the program folder");
    return;
  }
  composite.Draw(0);
  for (auto _ : state)
    g_cairo = bench::MeasureShare(
        0, [&] { return bench::Paced(g_seconds, kFrame, [&](int n) { composite.Draw(n); }); });
  state.counters["program_%"] = g_cairo.program * 100;
  state.counters["fps"] = g_cairo.frames / g_cairo.seconds;
  state.counters["cpu_ms_per_frame"] = MsPerFrame(g_cairo);
}
BENCHMARK(PlainCairo1280x720At25fps)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--seconds=", 10) == 0)
      g_seconds = std::max(1.0, std::atof(argv[i] + 10));
    else
      args.push_back(argv[i]);
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 2;
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const bench::PrivateXvfb server;
  if (server && platform::display::Start() == platform::display::Mode::kX11) g_server = server.pid();
  benchmark::RunSpecifiedBenchmarks();
  if (g_overlay.seconds > 0 && g_cairo.seconds > 0 && g_cairo.program > 0 && MsPerFrame(g_cairo) > 0) {
    std::printf(
        "overlay: %.1f%% of a core (goal: under 25%%), X server %.1f%%, %.1f fps; plain Cairo: %.1f%%, "
        "%.1f fps\n",
        g_overlay.program * 100, g_overlay.server * 100, g_overlay.frames / g_overlay.seconds,
        g_cairo.program * 100, g_cairo.frames / g_cairo.seconds);
    std::printf("ratio, overlay / plain Cairo: %.2fx of the CPU share, %.2fx per frame\n",
                g_overlay.program / g_cairo.program, MsPerFrame(g_overlay) / MsPerFrame(g_cairo));
  }
  Room().reset();
  if (g_server) platform::display::Stop();
  benchmark::Shutdown();
  return 0;
}
