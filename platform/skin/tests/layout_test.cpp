// Layout the room's panels lean on: marks that keep their place about a row's centre when the row
// changes height, single-column items of their own heights, a grid of seats, and decoration laid
// over a button that leaves the clicks to the button.
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "platform/skin/skl_test_api.h"
#include "skin_fixture.h"

namespace {

using skin_test::FormWindow;
using skin_test::NotesOf;
namespace st = skl::testing;

constexpr char kForms[] = R"(<Skin version="1">
  <Form name="Skyloom_Layout" width="300" height="300">
    <Form caption="UIForm_Row" rect="0,0,200,40">
      <Static caption="Static_Mid" rect="4,8,28,32" anchor="lv"/>
      <Static caption="Static_Right" rect="150,10,196,30" anchor="rv"/>
      <Static caption="Static_Both" rect="80,0,120,40" anchor="htb"/>
    </Form>
    <ScrollContainer caption="ScrollContainer" rect="0,50,200,150" spaceY="1">
      <Template>
        <Form caption="UIForm_Item" rect="0,0,194,40">
          <Static caption="Static_Mid" rect="4,8,28,32" anchor="lv"/>
        </Form>
      </Template>
    </ScrollContainer>
    <ScrollContainer caption="ScrollContainer_Grid" rect="0,160,234,260" spaceY="1">
      <Template><Form caption="UIForm_Seat" rect="0,0,74,45"/></Template>
    </ScrollContainer>
    <Button caption="Button_Under" rect="240,200,288,248">
      <Animation caption="Animate_Over" rect="0,0,48,48" mouse="0"/>
    </Button>
    <Button caption="Button_Plain" rect="240,250,288,298">
      <Animation caption="Animate_Catch" rect="0,0,48,48"/>
    </Button>
  </Form>
</Skin>)";

CSKLRes* LayoutSkin() {
  static CSKLRes* skin = [] {
    const std::string dir = "/tmp/skin-layout-" + std::to_string(getpid());
    mkdir(dir.c_str(), 0755);
    std::ofstream(dir + "/layout.skl") << kForms;
    std::ofstream(dir + "/layout.skn") << "<Resources version=\"1\"/>";
    CSKLRes* opened =
        SKLGetSKLFacade()->OpenSkinW(platform::Utf8ToUtf16(dir + "/layout.skl").c_str(),
                                     platform::Utf8ToUtf16(dir + "/layout.skn").c_str(), 0, 0, 0);
    unlink((dir + "/layout.skl").c_str());
    unlink((dir + "/layout.skn").c_str());
    rmdir(dir.c_str());
    return opened;
  }();
  return skin;
}

RECT Rect(int l, int t, int r, int b) {
  return RECT{l, t, r, b};
}
::testing::AssertionResult Is(const RECT& got, const RECT& want) {
  if (got.left == want.left && got.top == want.top && got.right == want.right && got.bottom == want.bottom)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "(" << got.left << "," << got.top << "," << got.right << "," << got.bottom << ")";
}

class Layout : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(LayoutSkin(), nullptr);
    form_ = LayoutSkin()->CreateSkyloom(u"Skyloom_Layout", nullptr);
    ASSERT_NE(form_, nullptr);
  }
  void TearDown() override { LayoutSkin()->DestroySkyloom(form_); }
  template <class T = CSkinObjResBaseCom>
  T* Get(int type, const char16_t* caption, CSkinObjResBaseCom* in = nullptr) {
    return static_cast<T*>((in ? in : form_)->GetObjectByCaption(type, caption, 0));
  }
  CSkyloomCom* form_ = nullptr;
};

TEST_F(Layout, CentreAnchorsKeepTheOffsetFromTheParentsCentreAndTheSize) {
  CSkinObjResBaseCom* row = Get(SKL_TYPE_FORM, u"UIForm_Row");
  row->SetRect(Rect(0, 100, 200, 124));  // moved down and 16 lower
  EXPECT_TRUE(Is(Get(SKL_TYPE_STATIC, u"Static_Mid")->GetRect(), Rect(4, 100, 28, 124)));
  EXPECT_TRUE(Is(Get(SKL_TYPE_STATIC, u"Static_Right")->GetRect(), Rect(150, 102, 196, 122)));
  // Centred across, stretched down.
  row->SetRect(Rect(0, 100, 260, 160));
  EXPECT_TRUE(Is(Get(SKL_TYPE_STATIC, u"Static_Both")->GetRect(), Rect(110, 100, 150, 160)));
  // An odd change of height rounds the same way each time, so back and forth does not drift.
  for (int i = 0; i < 5; ++i) {
    row->SetRect(Rect(0, 0, 200, 41));
    row->SetRect(Rect(0, 0, 200, 40));
  }
  EXPECT_TRUE(Is(Get(SKL_TYPE_STATIC, u"Static_Mid")->GetRect(), Rect(4, 8, 28, 32)));
}

TEST_F(Layout, ASingleColumnKeepsEachItemsHeightAndFollowsAResizedItem) {
  auto* box = Get<CSKLScrollContainerCom>(SKL_TYPE_SCROLLCONTAINER, u"ScrollContainer");
  for (int i = 0; i < 5; ++i) ASSERT_NE(box->InsertItem(-1, TRUE), nullptr);
  EXPECT_EQ(box->GetItem(3)->GetRect().top, 50 + 3 * 41);
  // The program makes rows 3 and 4 24 high (their tops kept): row 4 moves up, marks stay centred.
  for (int i : {3, 4}) {
    RECT r = box->GetItem(i)->GetRect();
    r.bottom = r.top + 24;
    box->GetItem(i)->SetRect(r);
  }
  EXPECT_TRUE(Is(box->GetItem(3)->GetRect(), Rect(0, 50 + 3 * 41, 194, 50 + 3 * 41 + 24)));
  EXPECT_TRUE(Is(box->GetItem(4)->GetRect(), Rect(0, 50 + 3 * 41 + 25, 194, 50 + 3 * 41 + 49)));
  EXPECT_TRUE(Is(Get(SKL_TYPE_STATIC, u"Static_Mid", box->GetItem(4))->GetRect(),
                 Rect(4, 50 + 3 * 41 + 25, 28, 50 + 3 * 41 + 49)));
  // Scrolled to the end, the last row's bottom is the view's bottom (content 3 x 41 + 25 + 24).
  box->ScrollTo(1000);
  EXPECT_EQ(box->GetScrollPos(), 3 * 41 + 25 + 24 - 100);
  EXPECT_EQ(box->GetItem(4)->GetRect().bottom, 150);
  // A new item comes at the template's height; removing a short row closes the gap.
  box->ScrollTo(0);
  ASSERT_NE(box->InsertItem(0, TRUE), nullptr);
  EXPECT_EQ(box->GetItem(0)->GetRect().bottom - box->GetItem(0)->GetRect().top, 40);
  EXPECT_TRUE(box->RemoveItem(4));
  EXPECT_EQ(box->GetItem(4)->GetRect().top, 50 + 4 * 41);
  // Newest first: item 0 at the bottom of the view.
  box->Clear();
  ASSERT_NE(box->InsertItem(-1, TRUE), nullptr);
  ASSERT_NE(box->InsertItem(-1, TRUE), nullptr);
  box->SetReveseV(TRUE);
  EXPECT_EQ(box->GetItem(0)->GetRect().bottom, 150);
  EXPECT_EQ(box->GetItem(1)->GetRect().bottom, 150 - 41);
}

TEST_F(Layout, ANarrowTemplateMakesAGridOfEqualCells) {
  auto* grid = Get<CSKLScrollContainerCom>(SKL_TYPE_SCROLLCONTAINER, u"ScrollContainer_Grid");
  for (int i = 0; i < 4; ++i) ASSERT_NE(grid->InsertItem(-1, TRUE), nullptr);
  EXPECT_TRUE(Is(grid->GetItem(2)->GetRect(), Rect(148, 160, 222, 205)));
  EXPECT_TRUE(Is(grid->GetItem(3)->GetRect(), Rect(0, 206, 74, 251)));
}

TEST(LayoutInWindow, DecorationWithoutTheMouseLeavesTheClickToTheButtonUnderIt) {
  FormWindow w(u"Skyloom_Layout", LayoutSkin());
  ASSERT_NE(w.form(), nullptr);
  auto* under = st::Find(w.hwnd(), u"Button_Under");
  auto* catcher = st::Find(w.hwnd(), u"Animate_Catch");
  ASSERT_TRUE(st::Click(w.hwnd(), u"Animate_Over"));
  ASSERT_TRUE(st::Click(w.hwnd(), u"Animate_Catch"));
  const auto clicks = NotesOf(WM_SKL_CLICK);
  ASSERT_EQ(clicks.size(), 2u);
  EXPECT_EQ(clicks[0].wParam, reinterpret_cast<WPARAM>(under));
  EXPECT_EQ(clicks[1].wParam, reinterpret_cast<WPARAM>(catcher));  // an animation takes it by default
}

}  // namespace
