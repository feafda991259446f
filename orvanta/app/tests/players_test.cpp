// The animated players on the software timers, the rich-edit insertion and the mount frame lists.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <optional>

#include "orvanta/app/res/AnimatedPlayers.h"
#include "orvanta/app/res/DllRcImageManager.h"
#include "orvanta/app/res/RcDbManager.h"
#include "orvanta/app/res/ResImagePath.h"
#include "orvanta/app/text/EmoticonText.h"
#include "platform/skin/skl_image.h"
#include "platform/skin/skyloom.h"
#include "platform/win/module.h"
#include "rc_fixture.h"
#include "testing/app_fixture.h"
#include "tools/art/gif_writer.h"
#include "tools/art/sketch.h"

namespace {

using orvanta_test::MakeRcDb;
using orvanta_test::TempFolder;

std::string Gif(int frames) {
  std::vector<art::GifFrame> list;
  for (int f = 0; f < frames; ++f) {
    art::Sketch s(16, 16);
    s.Circle(8, 8, 2 + f % 6, {1, 0, 0});
    list.push_back({s.pixels(), 100});
  }
  const std::vector<uint8_t> gif = art::EncodeGif(list);
  return std::string(gif.begin(), gif.end());
}

CSKLRes* ProgramSkin() {
  static CSKLRes* skin = SKLGetSKLFacade()->OpenSkinW(
      platform::Utf8ToUtf16(platform::ProgramDir() + "../bin/skin/Orvanta.skl").c_str(),
      platform::Utf8ToUtf16(platform::ProgramDir() + "../bin/skin/Orvanta.skn").c_str(), 0, 0, 0);
  return skin;
}

// Ticks the software timers as the main frame does, every 20 ms of the controllable clock.
void TickFor(uint32_t ms) {
  for (uint32_t t = 0; t < ms; t += 20) {
    platform::AdvanceClockForTesting(20);
    CTimerManager::GetInstance()->OnTick();
  }
}

class Players : public ::testing::Test {
 protected:
  platform::ScopedClockHoldForTesting hold_;
  orvanta_test::ShellSingletons shell_;
  void SetUp() override {
    ASSERT_NE(ProgramSkin(), nullptr);
    MakeRcDb(program_ / "rc.db", {{"sysgif\\enterwaiting.gif", Gif(8)}, {"a.png", "not a png"}});
    store_.emplace(RcDbLocations{program_.path(), ""});
    CTimerManager::GetInstance()->OnTick();  // starts the tick count from now
  }
  TempFolder program_{"players"};
  std::optional<CRcDbManager> store_;
  CSKLFreeDrawCom control_;
};

TEST_F(Players, AGifStepsThroughItsFramesEvery200Ms) {
  CGifPlayerObj player(ProgramSkin(), &*store_);
  player.Play();  // not loaded yet: nothing happens
  EXPECT_FALSE(player.loaded());
  player.Init(&control_, 20, 65535);
  ASSERT_TRUE(player.loaded());
  ASSERT_EQ(player.image()->GetFrameCount(), 8u);
  EXPECT_FALSE(control_.IsVisible());
  player.Play();
  EXPECT_TRUE(control_.IsVisible());
  std::vector<uint32_t> seen;
  for (int step = 0; step < 10; ++step) {
    TickFor(200);
    seen.push_back(player.frame());
  }
  // The timer fires once its time has passed 200 ms: the first step comes on the 11th tick.
  EXPECT_EQ(seen, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 1}));
  player.Play();  // again: from the start
  EXPECT_EQ(player.frame(), 0u);
  TickFor(220);
  EXPECT_EQ(player.frame(), 1u);
  player.Stop();
  EXPECT_FALSE(control_.IsVisible());
  TickFor(1000);
  EXPECT_EQ(player.frame(), 0u);
}

TEST_F(Players, AnImageThatDoesNotLoadLeavesThePlayerIdle) {
  CGifPlayerObj player(ProgramSkin(), &*store_);
  player.Init(&control_, 103, 7);  // no such picture
  EXPECT_FALSE(player.loaded());
  IVQAnimatedImage* image = ProgramSkin()->GetVqImageDll()->CreateAnimatedImage();
  EXPECT_FALSE(store_->LoadImageObj(image, 1, -1, -1, -1, 1, "a.png"));
  EXPECT_FALSE(store_->LoadImageObj(image, 1, -1, -1, -1, 1, "sysgif\\enterwaiting.bmp"));
  EXPECT_TRUE(store_->LoadImageObj(image, 1, -1, -1, -1, 1, "SYSGIF\\ENTERWAITING.GIF"));
  EXPECT_FALSE(store_->LoadImageObj(nullptr, 1, -1, -1, -1, 1, "sysgif\\enterwaiting.gif"));
  image->Release();
}

class Badges : public Players {
 protected:
  void SetUp() override {
    Players::SetUp();
    ImagePackModules modules{};
    for (size_t i = 0; i < modules.size(); ++i)
      modules[i] =
          LoadLibraryW(platform::Utf8ToUtf16(platform::ProgramDir() + "../bin/" + kPacks[i]).c_str());
    packs_.emplace(modules, &*store_);
    loaded_ = modules;
  }
  ~Badges() override {
    packs_.reset();
    for (HMODULE m : loaded_)
      if (m) FreeLibrary(m);
  }
  static constexpr const char* kPacks[] = {"packalpha.dll", "packbeta.dll",  "packgamma.dll",
                                           "packdelta.dll", "packeps_1.dll", "packeps_2.dll",
                                           "packeps_3.dll", "packeps_4.dll"};
  std::optional<CDllRcImageManager> packs_;
  ImagePackModules loaded_{};
};

TEST_F(Badges, TheStarCyclesOverAStillLevelBadge) {
  CWealthPlayerObj badge;
  EXPECT_FALSE(badge.SetWealth(10, 3));  // no control yet
  badge.m_pControl = &control_;
  ASSERT_TRUE(badge.SetWealth(10, 3));
  ASSERT_EQ(badge.levelFrames().size(), 1u);
  ASSERT_EQ(badge.starFrames().size(), 5u);
  for (HBITMAP frame : badge.starFrames()) EXPECT_NE(frame, nullptr);
  badge.Play();
  TickFor(220 + 200 * 6);
  EXPECT_EQ(badge.frame(), 7u);  // star frame 7 % 5 = 2, the level frame stays 0

  CSKLFreeDrawCom other;
  RECT box{0, 0, 43, 16};
  HDC dc = CreateCompatibleDC(nullptr);
  SKLFreeDrawInfo foreign{&other, dc, &box};
  EXPECT_FALSE(badge.OnPaint(&foreign));
  SKLFreeDrawInfo own{&control_, dc, &box};
  EXPECT_TRUE(badge.OnPaint(&own));
  badge.Stop();
  EXPECT_TRUE(badge.OnPaint(&own));  // hidden: nothing drawn, still its own
  EXPECT_FALSE(badge.OnPaint(nullptr));
  DeleteDC(dc);
}

TEST_F(Badges, MountFrameListsComeFromThePacksOrTheDatabase) {
  CSKLImageListCom list(u"mounts");
  CString name;
  int frames = 0, width = 0, height = 0;
  ASSERT_TRUE(packs_->LoadMountImageList(8, name, frames, width, height, &list));
  EXPECT_EQ(name.str(), u"小毛驴");
  EXPECT_EQ(frames, 27);
  EXPECT_EQ(list.GetImageCount(), 27);
  EXPECT_EQ(list.GetImageSize(0).cx, 1000);
  // Database frames that are missing are left out (this store has none of mount 28's).
  ASSERT_TRUE(packs_->LoadMountImageList(28, name, frames, width, height, &list));
  EXPECT_EQ(frames, 21);
  EXPECT_EQ(list.GetImageCount(), 0);
  frames = -1;
  EXPECT_TRUE(packs_->LoadMountImageList(500, name, frames, width, height, &list));
  EXPECT_EQ(frames, -1);
  EXPECT_FALSE(packs_->LoadMountImageList(45, name, frames, width, height, &list));
  ImagePackModules withoutEps4 = loaded_;
  withoutEps4[static_cast<size_t>(ImagePack::kEps4)] = nullptr;
  packs_.reset();
  CDllRcImageManager partial(withoutEps4, &*store_);
  EXPECT_FALSE(partial.LoadMountImageList(8, name, frames, width, height, &list));
}

// FNV-1a over a picture's rows, top first.
uint64_t PixelHash(const platform::gfx::Pixmap& pixels) {
  uint64_t hash = 1469598103934665603ull;
  for (int y = 0; y < pixels.height(); ++y) {
    const auto* row = reinterpret_cast<const uint8_t*>(pixels.Row(y));
    for (int i = 0; i < pixels.width() * 4; ++i) hash = (hash ^ row[i]) * 1099511628211ull;
  }
  return hash;
}

// Frame `index` of the list drawn over an opaque grey ground of the frame's size.
uint64_t DrawnFrameHash(const CSKLImageListCom& list, int index) {
  const skl::PixmapPtr* frame = list.Get(index);  // a frame read as it decodes knows its size then
  if (!frame || !*frame) return 0;
  const SIZE size{(*frame)->width(), (*frame)->height()};
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP target = CreateBitmap(size.cx, size.cy, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(dc, target);
  HBRUSH grey = CreateSolidBrush(RGB(90, 100, 110));
  const RECT all{0, 0, size.cx, size.cy};
  FillRect(dc, &all, grey);
  DeleteObject(grey);
  const bool drawn = list.Draw(index, dc, 0, 0);
  SelectObject(dc, old);
  DeleteDC(dc);
  skl::PixmapPtr pixels = skl::PixmapOfBitmap(target);
  const uint64_t hash = drawn && pixels ? PixelHash(*pixels) : 0;
  DeleteObject(target);
  return hash;
}

std::string PackBytes(HMODULE pack, int id) {
  HRSRC resource = FindResourceW(pack, MAKEINTRESOURCEW(id), u"PNG");
  HGLOBAL loaded = resource ? LoadResource(pack, resource) : nullptr;
  if (!loaded) return {};
  return std::string(static_cast<const char*>(LockResource(loaded)), SizeofResource(pack, resource));
}

// A mount's frames, from a pack and from the database, draw the pixels they drew when every frame
// was decoded at once; the strip is decoded a frame at a time as it plays, the next one ahead.
TEST_F(Badges, MountFramesDrawTheSamePixelsDecodedAsTheyPlay) {
  // Mount 28's first frames in a store of their own, with the bytes of mount 20's pack frames.
  TempFolder folder{"mountdb"};
  MakeRcDb(folder / "rc.db", {{GetResImagePath(203, 1), PackBytes(loaded_[7], 301)},
                              {GetResImagePath(203, 2), PackBytes(loaded_[7], 302)},
                              {GetResImagePath(203, 3), PackBytes(loaded_[7], 303)}});
  CRcDbManager frames(RcDbLocations{folder.path(), ""});
  CDllRcImageManager packs(loaded_, &frames);
  struct Case {
    int mount;
    std::map<int, uint64_t> drawn;  // frame: pixels
  };
  const Case cases[] = {
      {8, {{0, 0xeaa73c2d7f6df145ull}, {13, 0x69161e2ed1a84f2bull}, {26, 0x470b02e894e6c4bcull}}},
      {18, {{0, 0x1729c52c68198a95ull}, {12, 0x1b917607d769d527ull}, {24, 0xcd7b29a0f54680aaull}}},
      {28, {{0, 0x873138bb2f118930ull}, {1, 0x1f9d19a70260a083ull}, {2, 0x918d2aee9d00d715ull}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mount);
    CSKLImageListCom list(u"mounts");
    CString name;
    int count = 0, width = 0, height = 0;
    ASSERT_TRUE(packs.LoadMountImageList(c.mount, name, count, width, height, &list));
    EXPECT_EQ(list.FramesHeld(), 1) << "only the first frame is decoding before it is drawn";
    if (c.mount == 28) {
      EXPECT_EQ(list.GetImageCount(), 3) << "frames the store lacks are left out";
    }
    for (int f = 0; f < list.GetImageCount(); ++f) {
      const uint64_t hash = DrawnFrameHash(list, f);
      if (c.drawn.count(f)) {
        EXPECT_EQ(hash, c.drawn.at(f)) << "frame " << f;
      }
      EXPECT_LE(list.FramesHeld(), 2) << "the frame drawn and the next";
    }
    EXPECT_EQ(list.DecodedInPlace(), 0) << "every frame in order is decoded ahead";
    // Drawn out of order (the guard's presentation jumps), a frame still draws its pixels.
    const auto& [frame, hash] = *c.drawn.rbegin();
    EXPECT_EQ(DrawnFrameHash(list, 0), c.drawn.at(0));
    EXPECT_EQ(DrawnFrameHash(list, frame), hash);
  }
}

// A rich edit that records what it is told.
class RecordingEdit : public ISklRichText {
 public:
  void Prepare() override { calls.push_back(u"prepare"); }
  void AppendText(LPCWSTR text) override { calls.push_back(std::u16string(u"text:") + text); }
  void AppendEmoticon(int code) override {
    calls.push_back(u"emoticon:" + platform::Utf8ToUtf16(std::to_string(code)));
  }
  std::vector<std::u16string> calls;
};

TEST(EmoticonInsertion, TextAndPicturesGoToTheRichEdit) {
  RecordingEdit edit;
  EXPECT_EQ(InsertEmoticonText(&edit, u"a【/12】b"), 2);
  EXPECT_EQ(edit.calls, (std::vector<std::u16string>{u"prepare", u"text:a", u"emoticon:12", u"text:b"}));
  EXPECT_EQ(InsertEmoticonText(nullptr, u"a"), 0);
}

}  // namespace
