// The object tree: lookup by type and caption, rectangles and anchors, state, copies and removal,
// drawing a layer into a caller's device context.
#include "platform/skin/skl_host.h"
#include "skin_fixture.h"

namespace {

using skin_test::FormWindow;
using skin_test::TestSkin;

bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

class ObjectTree : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(TestSkin(), nullptr);
    form_ = TestSkin()->CreateSkyloom(u"Skyloom_Test", nullptr);
    ASSERT_NE(form_, nullptr);
  }
  void TearDown() override { TestSkin()->DestroySkyloom(form_); }
  CSkinObjResBaseCom* Get(int type, const char16_t* caption, CSkinObjResBaseCom* in = nullptr, int flag = 0) {
    return (in ? in : form_)->GetObjectByCaption(type, caption, flag);
  }
  CSkyloomCom* form_ = nullptr;
};

TEST_F(ObjectTree, LookupIsByTypeAndCaptionWithinTheSubtree) {
  // Nested deep down.
  EXPECT_NE(Get(SKL_TYPE_BUTTON, u"Button_Deep"), nullptr);
  // The same caption under two sub-forms: each sub-form finds its own, the root the first.
  auto* a = Get(SKL_TYPE_FORM, u"UIForm_A");
  auto* b = Get(SKL_TYPE_FORM, u"UIForm_B");
  auto* endA = static_cast<CSKLButtonCom*>(Get(SKL_TYPE_BUTTON, u"Button_End", a));
  auto* endB = static_cast<CSKLButtonCom*>(Get(SKL_TYPE_BUTTON, u"Button_End", b));
  ASSERT_TRUE(endA && endB);
  EXPECT_NE(endA, endB);
  EXPECT_EQ(std::u16string(endA->GetText()), u"A");
  EXPECT_EQ(std::u16string(endB->GetText()), u"B");
  EXPECT_EQ(Get(SKL_TYPE_BUTTON, u"Button_End"), endA);
  EXPECT_EQ(endB->GetParent(), b);
  // Wrong type, missing caption, null caption, a caption outside the subtree.
  EXPECT_EQ(Get(SKL_TYPE_STATIC, u"Button_End"), nullptr);
  EXPECT_EQ(Get(SKL_TYPE_BUTTON, u"Button_Nowhere"), nullptr);
  EXPECT_EQ(Get(SKL_TYPE_BUTTON, nullptr), nullptr);
  EXPECT_EQ(Get(SKL_TYPE_CHECKBOX, u"CheckBox_Speaker", a), nullptr);
  // Level by level: the static directly under UIForm_A wins over the one in a scroll item.
  auto* row = static_cast<CSKLScrollContainerCom*>(Get(SKL_TYPE_SCROLLCONTAINER, u"ScrollContainer"));
  ASSERT_NE(row->InsertItem(0, TRUE), nullptr);
  EXPECT_EQ(Get(SKL_TYPE_STATIC, u"Static_NickName", nullptr, 1),
            Get(SKL_TYPE_STATIC, u"Static_NickName", a));
  // Every type id of the skin resolves to its own class.
  const std::pair<int, const char16_t*> types[] = {{SKL_TYPE_RADIOBOX, u"RadioBox_1"},
                                                   {SKL_TYPE_SLIDER, u"SliderBar_Voice"},
                                                   {SKL_TYPE_PROGRESS, u"ProgressBar_Task"},
                                                   {SKL_TYPE_SIMPLEEDIT, u"SimpleEdit_Num"},
                                                   {SKL_TYPE_TAB, u"TabCtrl_Test"},
                                                   {SKL_TYPE_LISTCTRL, u"VQListCtrl_Friend"},
                                                   {SKL_TYPE_FREEDRAW, u"SKLFreeDrawCtrl_Test"},
                                                   {SKL_TYPE_COMBOBOX, u"ComboBox_Number"},
                                                   {SKL_TYPE_LOGO, u"LogoObj_Head"},
                                                   {SKL_TYPE_SHOWRICHEDIT, u"SKLShowRichEdit_Test"},
                                                   {SKL_TYPE_RICHEDIT, u"RichEdit_Send"}};
  for (auto [type, caption] : types) {
    CSkinObjResBaseCom* o = Get(type, caption);
    ASSERT_NE(o, nullptr) << platform::Utf16ToUtf8(caption);
    EXPECT_EQ(o->GetType(), type);
  }
}

TEST_F(ObjectTree, RectanglesAreClientCoordinatesAndChildrenFollowTheirAnchors) {
  auto* b = Get(SKL_TYPE_FORM, u"UIForm_B");
  auto* end = Get(SKL_TYPE_BUTTON, u"Button_End", b);
  EXPECT_TRUE(Same(end->GetRect(), RECT{210, 10, 280, 34}));
  EXPECT_TRUE(Same(end->GetRect(b), RECT{10, 10, 80, 34}));
  // Moving a form moves what is in it.
  b->SetRect(RECT{200, 20, 400, 170}, nullptr, TRUE);
  EXPECT_TRUE(Same(end->GetRect(), RECT{210, 30, 280, 54}));
  // The root takes the window's size; UIForm_A is anchored on all four sides, its button on two.
  FormWindow w(u"Skyloom_Test");
  ASSERT_NE(w.form(), nullptr);
  RECT client{};
  GetClientRect(w.hwnd(), &client);
  EXPECT_TRUE(Same(client, RECT{0, 0, 400, 300}));
  SetWindowPos(w.hwnd(), nullptr, 0, 0, 500, 340, SWP_NOMOVE | SWP_NOZORDER);
  auto* a = w.form()->GetObjectByCaption(SKL_TYPE_FORM, u"UIForm_A", 0);
  EXPECT_TRUE(Same(a->GetRect(), RECT{0, 0, 300, 190}));
  EXPECT_TRUE(
      Same(a->GetObjectByCaption(SKL_TYPE_BUTTON, u"Button_End", 0)->GetRect(), RECT{10, 10, 80, 34}));
}

TEST_F(ObjectTree, StateUserDataCopiesAndRemoval) {
  auto* end = Get(SKL_TYPE_BUTTON, u"Button_End");
  EXPECT_TRUE(end->IsVisible());
  end->SetVisible2(FALSE, FALSE, 0);
  EXPECT_FALSE(end->IsVisible());
  end->EnableObject(FALSE, TRUE);
  EXPECT_FALSE(end->IsEnabled());
  end->SetUserData(0xABCD);
  EXPECT_EQ(end->GetUserData(), 0xABCDu);
  // A copy comes from the skin's definition, under its new parent at the same relative place.
  auto* b = Get(SKL_TYPE_FORM, u"UIForm_B");
  CSkinObjResBaseCom* copy = end->CopyObject(b);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetParent(), b);
  EXPECT_FALSE(copy->IsVisible());
  EXPECT_EQ(copy->GetUserData(), 0u);
  EXPECT_TRUE(Same(copy->GetRect(b), RECT{10, 10, 80, 34}));
  EXPECT_EQ(end->CopyObject(nullptr), nullptr);
  // Removing the children leaves lookups empty.
  auto* a = Get(SKL_TYPE_FORM, u"UIForm_A");
  a->RemoveAllSubObjects();
  EXPECT_EQ(a->GetSubObjectCount(), 0);
  EXPECT_EQ(Get(SKL_TYPE_BUTTON, u"Button_Deep"), nullptr);
}

// A 32-bit memory device context of `w` x `h`, cleared.
struct Surface {
  Surface(int w, int h) : width(w) {
    dc = CreateCompatibleDC(nullptr);
    bmp = CreateBitmap(w, h, 1, 32, nullptr);
    old = SelectObject(dc, bmp);
  }
  ~Surface() {
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
  }
  uint32_t At(int x, int y) {
    std::vector<uint32_t> px(width * (y + 1));
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -(y + 1), 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    SelectObject(dc, old);
    GetDIBits(dc, bmp, 0, y + 1, px.data(), &info, DIB_RGB_COLORS);
    SelectObject(dc, bmp);
    return px[y * width + x];
  }
  int width;
  HDC dc;
  HBITMAP bmp;
  HGDIOBJ old;
};

TEST_F(ObjectTree, ALayerDrawsIntoACallersDeviceContextAtItsTarget) {
  auto* b = Get(SKL_TYPE_FORM, u"UIForm_B");
  b->SetBackgroundImage(static_cast<CSKLImageCom*>(TestSkin()->GetResObject(SKL_RES_IMAGE, u"Btn.Normal")));
  Surface s(300, 200);
  const RECT target{50, 20, 250, 170};
  ASSERT_TRUE(b->DrawCurrentLayerEx(s.dc, &target, nullptr));
  EXPECT_EQ(s.At(52, 22), 0xFFC82828u);  // the form's picture, stretched to the target
  EXPECT_EQ(s.At(10, 10), 0u);           // outside the target nothing changed
  // Clipped to the update rectangle; hidden layers draw nothing.
  Surface t(300, 200);
  const RECT update{100, 100, 120, 120};
  b->DrawCurrentLayerEx(t.dc, &target, &update);
  EXPECT_EQ(t.At(52, 22), 0u);
  EXPECT_EQ(t.At(110, 110), 0xFFC82828u);
  Surface u(300, 200);
  b->SetVisible2(FALSE, FALSE, 0);
  b->DrawCurrentLayerEx(u.dc, &target, nullptr);
  EXPECT_EQ(u.At(52, 22), 0u);
  EXPECT_FALSE(b->DrawCurrentLayerEx(nullptr, &target, nullptr));
}

TEST(FreeDraw, TheOwnerPaintsTheControlThroughItsRecord) {
  FormWindow w(u"Skyloom_Test");
  auto* fd = w.Get<CSKLFreeDrawCom>(SKL_TYPE_FREEDRAW, u"SKLFreeDrawCtrl_Test");
  ASSERT_NE(fd, nullptr);
  skin_test::SetFreeDrawFill(RGB(0, 0, 255));
  skl::PixmapPtr pixels = w.form()->host().Render();
  skin_test::SetFreeDrawFill(CLR_INVALID);
  auto draws = skin_test::NotesOf(WM_SKL_FREEDRAW);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].draw.control, fd);
  EXPECT_NE(draws[0].draw.hdc, nullptr);
  EXPECT_TRUE(Same(draws[0].drawTarget, fd->GetRect()));
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(pixels->Pixel(250, 275), 0xFF0000FFu);  // what the owner drew, in the control
  EXPECT_NE(pixels->Pixel(150, 275), 0xFF0000FFu);  // clipped to it
  // A hidden control is not painted, so its owner hears nothing.
  skin_test::Notes().clear();
  fd->SetVisible2(FALSE, FALSE, 0);
  w.form()->host().Render();
  EXPECT_TRUE(skin_test::NotesOf(WM_SKL_FREEDRAW).empty());
}

}  // namespace
