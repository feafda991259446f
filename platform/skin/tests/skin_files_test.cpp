// Opening skins: the program skins hold what the shell's windows look up; broken or missing
// files give no skin and a log line; resources come by type and name.
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "skin_fixture.h"

namespace {

using skin_test::ProgramDir;
using skin_test::TakeLog;
using skin_test::TestSkin;

CSKLRes* Open(const std::string& skl, const std::string& skn) {
  return SKLGetSKLFacade()->OpenSkinW(platform::Utf8ToUtf16(skl).c_str(), platform::Utf8ToUtf16(skn).c_str(),
                                      0, 0, 0);
}

bool Logged(const std::vector<std::string>& lines, const std::string& part) {
  for (const auto& l : lines)
    if (l.find(part) != std::string::npos) return true;
  return false;
}

struct Lookup {
  const char16_t* form;
  int type;
  const char16_t* caption;
};

void ExpectForms(CSKLRes* skin, const std::vector<Lookup>& lookups) {
  for (const Lookup& l : lookups) {
    SCOPED_TRACE(platform::Utf16ToUtf8(l.caption));
    CSkyloomCom* form = skin->CreateSkyloom(l.form, nullptr);
    ASSERT_NE(form, nullptr);
    EXPECT_NE(form->GetObjectByCaption(l.type, l.caption, 0), nullptr);
    skin->DestroySkyloom(form);
  }
}

TEST(SkinFiles, TheProgramSkinsHoldWhatTheShellsWindowsLookUp) {
  TakeLog();
  CSKLRes* skin = Open(ProgramDir() + "skin/Orvanta.skl", ProgramDir() + "skin/Orvanta.skn");
  ASSERT_NE(skin, nullptr) << ::testing::PrintToString(TakeLog());
  WCHAR version[260] = {};
  ASSERT_TRUE(skin->GetSklVersion(version, 260));
  EXPECT_EQ(std::u16string(version), u"1.0.0.1");
  ASSERT_TRUE(skin->GetSknVersion(version, 260));
  EXPECT_EQ(std::u16string(version), u"1.0.0.1");
  ExpectForms(skin, {{u"Skyloom_SystemNotify", SKL_TYPE_FORM, u"UIForm_BG"},
                     {u"Skyloom_SystemNotify", SKL_TYPE_FORM, u"UIForm_FG"},
                     {u"Skyloom_SystemNotify", SKL_TYPE_BUTTON, u"Button_Save"},
                     {u"Skyloom_SystemNotify", SKL_TYPE_BUTTON, u"Button_Cancel"},
                     {u"Skyloom_SystemNotify", SKL_TYPE_BUTTON, u"Button_Icon"},
                     {u"Skyloom_SystemNotify", SKL_TYPE_BUTTON, u"Btn_SysClose"},
                     {u"Skyloom_SystemNotify", SKL_TYPE_STATIC, u"Static_Title"},
                     {u"Skyloom_SystemNotify", SKL_TYPE_FREEDRAW, u"SKLFreeDrawCtrl_SystemNotify"},
                     {u"Skyloom_SysTips", SKL_TYPE_STATIC, u"Static_Tips"},
                     {u"Skyloom_SysTips", SKL_TYPE_FORM, u"UIForm_FG"},
                     {u"Skyloom_GuestTips", SKL_TYPE_BUTTON, u"Button_Deter"},
                     {u"Skyloom_GuestTips", SKL_TYPE_BUTTON, u"Button_SignIn"},
                     {u"Skyloom_GuestTips", SKL_TYPE_BUTTON, u"Button_Register"}});
  // A notice's static follows its text, so the tips window can take its size.
  CSkyloomCom* tips = skin->CreateSkyloom(u"Skyloom_SysTips", nullptr);
  auto* notice = static_cast<CSKLStaticCom*>(tips->GetObjectByCaption(SKL_TYPE_STATIC, u"Static_Tips", 0));
  notice->SetText2(u"短");
  const RECT shortText = notice->GetRect();
  notice->SetText2(u"这是一条比较长的系统提示，用来看看窗口能不能跟着变宽。");
  const RECT longText = notice->GetRect();
  EXPECT_EQ(shortText.right - shortText.left, 120);  // its least width
  EXPECT_GT(longText.right - longText.left, 200);
  EXPECT_EQ(longText.left, shortText.left);
  skin->DestroySkyloom(tips);
  // The title sits in the foreground form, where the window base looks for it.
  CSkyloomCom* box = skin->CreateSkyloom(u"Skyloom_SystemNotify", nullptr);
  auto* fg = box->GetObjectByCaption(SKL_TYPE_FORM, u"UIForm_FG", 0);
  EXPECT_NE(fg->GetObjectByCaption(SKL_TYPE_STATIC, u"Static_Title", 0), nullptr);
  skin->DestroySkyloom(box);
  for (const char16_t* image :
       {u"SysMaxBtn.Normal", u"SysMaxBtn.Hot", u"SysMaxBtn.Press", u"SysRestoreBtn.Normal",
        u"SysRestoreBtn.Hot", u"SysRestoreBtn.Press", u"Error.icon", u"Warning.icon", u"Query.icon",
        u"Success.icon", u"Exclamation.icon"}) {
    auto* img = static_cast<CSKLImageCom*>(skin->GetResObject(SKL_RES_IMAGE, image));
    ASSERT_NE(img, nullptr) << platform::Utf16ToUtf8(image);
    EXPECT_GT(img->GetWidth(), 0);
  }
  EXPECT_FALSE(Logged(TakeLog(), "cannot read"));

  CSKLRes* game = Open(ProgramDir() + "skin/GameSkin.skl", ProgramDir() + "skin/GameSkin.skn");
  ASSERT_NE(game, nullptr);
  ExpectForms(game, {{u"Skyloom_SystemNotify", SKL_TYPE_BUTTON, u"Btn_Icon"},
                     {u"Skyloom_SystemNotify", SKL_TYPE_BUTTON, u"Button_Save"},
                     {u"Skyloom_SystemNotify", SKL_TYPE_BUTTON, u"Btn_SysClose"}});
  EXPECT_NE(game->GetResObject(SKL_RES_IMAGE, u"Query.Icon"), nullptr);
}

TEST(SkinFiles, ABrokenOrMissingFileGivesNoSkinAndALogLine) {
  TestSkin();
  const std::string dir = "/tmp/skin-broken-" + std::to_string(getpid());
  mkdir(dir.c_str(), 0755);
  const std::string good = skin_test::TestDataDir();
  struct Case {
    const char* name;
    const char* skl;  // contents, or null for a missing file
    const char* expectInLog;
  };
  const Case cases[] = {
      {"missing", nullptr, "missing"},
      {"not xml", "<Skin version=\"1\"><Form name=\"a\"", "broken"},
      {"wrong root", "<Resources version=\"1\"/>", "not <Skin>"},
      {"bad rect", "<Skin><Form name=\"a\"><Button caption=\"b\" rect=\"1,2,x\"/></Form></Skin>", "bad rect"},
      {"nameless form", "<Skin><Form width=\"5\"/></Skin>", "without a name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir + "/case.skl";
    unlink(path.c_str());
    if (c.skl) std::ofstream(path) << c.skl;
    TakeLog();
    EXPECT_EQ(Open(path, good + "/test.skn"), nullptr);
    EXPECT_TRUE(Logged(TakeLog(), c.expectInLog));
  }
  // The resource file is checked the same way.
  std::ofstream(dir + "/bad.skn") << "<Resources><Image file=\"x.png\"/></Resources>";
  TakeLog();
  EXPECT_EQ(Open(good + "/test.skl", dir + "/bad.skn"), nullptr);
  EXPECT_TRUE(Logged(TakeLog(), "without a name"));
  EXPECT_EQ(Open(good + "/test.skl", dir + "/none.skn"), nullptr);
  system(("rm -rf " + dir).c_str());
}

std::string Nested(const std::string& open, const std::string& close, int levels) {
  std::string s;
  s.reserve((open.size() + close.size()) * levels);
  for (int i = 0; i < levels; ++i) s += open;
  for (int i = 0; i < levels; ++i) s += close;
  return s;
}

// Files made to hurt: nesting that would overflow the parser's stack is refused before parsing;
// counts that would stall start-up are cut down; a picture that is a folder is left out. Each
// with a log line, and the skin otherwise opens.
TEST(SkinFiles, HostileFilesAreRefusedOrCutDownWithALogLine) {
  TestSkin();
  const std::string dir = "/tmp/skin-hostile-" + std::to_string(getpid());
  mkdir(dir.c_str(), 0755);
  const std::string good = skin_test::TestDataDir();
  {
    std::ifstream in(good + "/red8.png", std::ios::binary);
    std::ofstream(dir + "/red8.png", std::ios::binary) << in.rdbuf();
  }

  struct Refused {
    const char* name;
    std::string skl, skn;
    const char* expectInLog;
  };
  const std::string deepForms =
      "<Skin><Form name=\"a\">" + Nested("<Form caption=\"f\">", "</Form>", 200000) + "</Form></Skin>";
  const std::string deepMenu =
      "<Resources><Menu name=\"m\">" + Nested("<Item id=\"1\">", "</Item>", 200000) + "</Menu></Resources>";
  const Refused refused[] = {
      {"200,000 nested forms", dir + "/deep.skl", good + "/test.skn", "deeper than 64 levels"},
      {"200,000 nested menu items", good + "/test.skl", dir + "/deep.skn", "deeper than 64 levels"},
      {"a text cut inside a character", dir + "/cut.skl", good + "/test.skn", "not UTF-8 text"},
      {"a NUL byte", dir + "/nul.skl", good + "/test.skn", "not UTF-8 text"},
      {"a folder for the form file", dir, good + "/test.skn", "refused"},
      {"a folder for the resource file", good + "/test.skl", dir + "/", "refused"},
  };
  std::ofstream(dir + "/deep.skl") << deepForms;
  std::ofstream(dir + "/deep.skn") << deepMenu;
  std::ofstream(dir + "/cut.skl") << "<Skin><Form name=\"a\" text=\"\xE4\xB8";
  std::ofstream(dir + "/nul.skl") << std::string("<Skin><Form name=\"a\"/></Skin>\0<Form", 36);
  for (const Refused& c : refused) {
    SCOPED_TRACE(c.name);
    TakeLog();
    EXPECT_EQ(Open(c.skl, c.skn), nullptr);
    EXPECT_TRUE(Logged(TakeLog(), c.expectInLog));
  }

  // Nesting up to the limit still opens; the innermost object is found.
  std::string levels;
  for (int i = 0; i < 61; ++i) levels += "<Form caption=\"f\">";
  levels += "<Button caption=\"Button_Deep\"/>";
  for (int i = 0; i < 61; ++i) levels += "</Form>";
  std::ofstream(dir + "/nested.skl") << "<Skin><Form name=\"a\">" << levels << "</Form></Skin>";
  CSKLRes* nested = Open(dir + "/nested.skl", good + "/test.skn");
  ASSERT_NE(nested, nullptr) << ::testing::PrintToString(TakeLog());
  CSkyloomCom* form = nested->CreateSkyloom(u"a", nullptr);
  ASSERT_NE(form, nullptr);
  EXPECT_NE(form->GetObjectByCaption(SKL_TYPE_BUTTON, u"Button_Deep", 0), nullptr);
  nested->DestroySkyloom(form);

  std::string greedy;
  for (int i = 0; i < 3000; ++i) greedy += "Strip,";
  std::ofstream(dir + "/hostile.skn") << "<Resources version=\"1\">"
                                      << "<Image name=\"Strip\" file=\"red8.png\" frames=\"2000000000\"/>"
                                      << "<Image name=\"Backwards\" file=\"red8.png\" frames=\"-5\"/>"
                                      << "<Image name=\"Folder\" file=\"\"/>"
                                      << "<ImageList name=\"Frames\" images=\"Strip\"/>"
                                      << "<ImageList name=\"Greedy\" images=\"" << greedy << "\"/>"
                                      << "</Resources>";
  TakeLog();
  CSKLRes* skin = Open(good + "/test.skl", dir + "/hostile.skn");
  ASSERT_NE(skin, nullptr) << ::testing::PrintToString(TakeLog());
  const std::vector<std::string> log = TakeLog();
  auto* strip = static_cast<CSKLImageCom*>(skin->GetResObject(SKL_RES_IMAGE, u"Strip"));
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(strip->GetFrameCount(), 8);  // one per pixel of width
  EXPECT_EQ(strip->GetWidth(), 1);
  EXPECT_TRUE(Logged(log, "2000000000 frames in a picture 8 pixels wide; 8 taken"));
  auto* backwards = static_cast<CSKLImageCom*>(skin->GetResObject(SKL_RES_IMAGE, u"Backwards"));
  ASSERT_NE(backwards, nullptr);
  EXPECT_EQ(backwards->GetFrameCount(), 1);
  EXPECT_EQ(skin->GetResObject(SKL_RES_IMAGE, u"Folder"), nullptr);
  EXPECT_TRUE(Logged(log, "image Folder: cannot read"));
  auto* frames = static_cast<CSKLImageListCom*>(skin->GetResObject(SKL_RES_IMAGELIST, u"Frames"));
  ASSERT_NE(frames, nullptr);
  EXPECT_EQ(frames->GetImageCount(), 8);
  auto* list = static_cast<CSKLImageListCom*>(skin->GetResObject(SKL_RES_IMAGELIST, u"Greedy"));
  ASSERT_NE(list, nullptr);
  EXPECT_GT(list->GetImageCount(), 0);
  EXPECT_LT(list->GetImageCount(), 3000 * 8);
  EXPECT_TRUE(Logged(log, "image list Greedy: more than"));
  system(("rm -rf " + dir).c_str());
}

TEST(SkinFiles, ResourcesComeByTypeAndNameAndAMissingPictureIsLeftOut) {
  CSKLRes* skin = TestSkin();
  ASSERT_NE(skin, nullptr);
  WCHAR v[8] = {};
  ASSERT_TRUE(skin->GetSklVersion(v, 3));  // cut to fit
  EXPECT_EQ(std::u16string(v), u"T-");
  auto* image = static_cast<CSKLImageCom*>(skin->GetResObject(SKL_RES_IMAGE, u"Btn.Normal"));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetWidth(), 8);
  EXPECT_EQ(skin->GetResObject(SKL_RES_TEXTSTYLE, u"Btn.Normal"), nullptr);  // wrong type
  EXPECT_EQ(skin->GetResObject(SKL_RES_IMAGE, u"Missing.Picture"), nullptr);
  auto* style = static_cast<CSKLTextStyleCom*>(skin->GetResObject(SKL_RES_TEXTSTYLE, u"Orange_9_LC"));
  ASSERT_NE(style, nullptr);
  EXPECT_EQ(style->format().color, 0xFFFF8C1Au);
  auto* spinner = static_cast<CSKLImageListCom*>(skin->GetResObject(SKL_RES_IMAGELIST, u"Spinner"));
  ASSERT_NE(spinner, nullptr);
  EXPECT_EQ(spinner->GetImageCount(), 2);
  auto* menu = static_cast<CSKLPopupMenuCom*>(skin->GetResObject(SKL_TYPE_POPUPMENU, u"PopupMenu_Test"));
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->items().size(), 4u);

  // Image lists can be added under new names only.
  static int run = 0;
  const std::u16string name = u"Orvanta_Define_Myself_" + platform::Utf8ToUtf16(std::to_string(++run));
  auto* list = static_cast<CSKLImageListCom*>(skin->AddResObject(SKL_RES_IMAGELIST, name.c_str()));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(skin->GetResObject(SKL_RES_IMAGELIST, name.c_str()), list);
  EXPECT_EQ(skin->AddResObject(SKL_RES_IMAGELIST, name.c_str()), nullptr);
  EXPECT_EQ(skin->AddResObject(SKL_RES_IMAGE, u"New.Image"), nullptr);
  HBITMAP bmp = CreateBitmap(3, 2, 1, 32, nullptr);
  EXPECT_TRUE(list->AddBitmap(bmp));
  DeleteObject(bmp);
  EXPECT_EQ(list->GetImageSize(0).cx, 3);
  list->DeleteImageList();
  EXPECT_EQ(list->GetImageCount(), 0);

  TakeLog();
  EXPECT_EQ(skin->CreateSkyloom(u"Skyloom_Nothing", nullptr), nullptr);
  EXPECT_TRUE(Logged(TakeLog(), "Skyloom_Nothing"));
}

TEST(SkinFiles, AnimatedPicturesDecodeFromMemoryAndDrawAFrame) {
  IVQAnimatedImage* image = TestSkin()->GetVqImageDll()->CreateAnimatedImage();
  ASSERT_NE(image, nullptr);
  const uint8_t junk[] = {1, 2, 3, 4};
  EXPECT_FALSE(image->LoadFromMemory(junk, sizeof(junk), 1, -1, -1, -1, 1));
  std::ifstream f(skin_test::TestDataDir() + "/red8.png", std::ios::binary);
  std::vector<uint8_t> png((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  ASSERT_TRUE(image->LoadFromMemory(png.data(), static_cast<DWORD>(png.size()), 1, -1, -1, -1, 1));
  EXPECT_EQ(image->GetFrameCount(), 1u);
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bmp = CreateBitmap(16, 16, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(dc, bmp);
  RECT r{4, 4, 12, 12};
  EXPECT_TRUE(image->DrawFrame(1, dc, &r, 255));
  uint32_t px[16 * 16] = {};
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), 16, -16, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  SelectObject(dc, old);
  GetDIBits(dc, bmp, 0, 16, px, &info, DIB_RGB_COLORS);
  EXPECT_EQ(px[8 * 16 + 8], 0xFFC82828u);
  EXPECT_EQ(px[0], 0u);
  DeleteObject(bmp);
  DeleteDC(dc);
  image->Release();
}

}  // namespace
