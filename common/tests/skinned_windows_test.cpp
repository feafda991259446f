// The skinned window base and the message box on the real skin, driven through the skin library's
// test driver and the window's own key messages.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/PembaBaseWnd.h"
#include "common/CommonLog.h"
#include "common/SkinContext.h"
#include "common/SkinStartup.h"
#include "common/SysMsgBox.h"
#include "platform/gfx/gdi.h"
#include "platform/skin/skl_test_api.h"
#include "platform/win/win32.h"

namespace {

namespace st = skl::testing;

// Drives real skinned windows from inside their own modal loops. A modal call blocks the test, so
// RunSoon first queues an action on a timer; the modal loop fires it, it finds the box by its
// form's name, and it clicks, presses keys or destroys a window until the call returns a result to
// check. The fixture opens the skin once, and gives each test a reset skin context and a visible
// owner window. Tests without a modal run use Pump to work through the posted messages instead.
HWND Box();

// One action run from the message loop a moment later, once a message box is up (inside whatever
// modal run is going on); actions that need no box run at once.
struct Soon {
  std::function<void()> action;
  bool needsBox;
};
// Global because the timer callback captures nothing. Whichever timer fires takes the front entry,
// so actions run in the order they were queued.
std::vector<Soon> g_soon;
void RunSoon(std::function<void()> action, bool needsBox = true) {
  g_soon.push_back({std::move(action), needsBox});
  SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR id, DWORD) {
    if (g_soon.empty()) {
      KillTimer(nullptr, id);
      return;
    }
    // The timer is left running here, so it fires again until a box is visible.
    if (g_soon.front().needsBox && !Box()) return;  // not shown yet: try again next tick
    KillTimer(nullptr, id);
    // The action is moved out and its entry erased before it runs, because it may call RunSoon
    // itself or start another modal run whose timers take the next entry.
    auto action = std::move(g_soon.front().action);
    g_soon.erase(g_soon.begin());
    action();
  });
}

// The visible top-level window showing form `name`, newest first.
HWND WindowOfForm(const std::u16string& name) {
  HWND found = nullptr;
  platform::EnumTopLevelWindows([&](HWND h) {
    // Windows that do not belong to the skin library have no form and are passed over.
    CSkyloomCom* form = st::FormOf(h);
    if (!found && form && IsWindowVisible(h) && name == form->GetFormName()) found = h;
  });
  return found;
}
HWND Box() { return WindowOfForm(u"Skyloom_SystemNotify"); }

void PressKey(HWND hwnd, UINT vk) {
  // Posted rather than sent, so that the keys pass through the message pump, which offers them to
  // the windows before dispatching them.
  PostMessageW(hwnd, WM_KEYDOWN, vk, 0);
  PostMessageW(hwnd, WM_KEYUP, vk, 0);
}

class SkinnedWindows : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    skin_ = SKLGetSKLFacade()->OpenSkinW(u"skin\\Orvanta.skl", u"skin\\Orvanta.skn", 0, 0, 0);
  }
  void SetUp() override {
    ASSERT_NE(skin_, nullptr) << "the build lays out the skin";
    SkinContext& c = GetSkinContext();
    // Tests change the program and the animation setting in this shared context; a new one here
    // keeps that from reaching the next test.
    c = SkinContext{};
    c.skin = skin_;
    c.appFont = font_;
    RegisterProgramWndClass(u"OrvantaWnd", nullptr, nullptr, &CommonLog);
    // The owner uses another form than the message box, so Box cannot mistake it for one.
    owner_ = std::make_unique<CPembaBaseWnd>(u"Skyloom_SysTips", nullptr, 16);
    ASSERT_TRUE(owner_->Create(u"owner", nullptr));
    owner_->ShowWindow(SW_SHOW);
  }
  void TearDown() override {
    // A test may have destroyed the owner already, which leaves the handle null.
    if (owner_->m_hWnd) owner_->DestroyWindow();
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    // Actions that did not run would otherwise fire in a later test, with references to locals
    // that are gone.
    g_soon.clear();
  }

  static inline CSKLRes* skin_ = nullptr;
  // The programs' message font: "宋体", 12 pixels.
  static inline HFONT font_ = CreateFontW(12, 0, 0, 0, 400, 0, 0, 0, 1, 0, 0, 0, 0x20, u"宋体");
  CWinApp app_;  // the message pump offers keys to the windows first, as the programs' loops do
  std::unique_ptr<CPembaBaseWnd> owner_;
};

TEST_F(SkinnedWindows, TheMessageBoxEndsWithTheButtonThatEndedIt) {
  struct Case {
    int set;
    std::function<void(HWND)> act;
    int expected;
  };
  const Case cases[] = {
      {0, [](HWND h) { st::Click(h, u"Button_Save"); }, 1},
      {1, [](HWND h) { st::Click(h, u"Button_Cancel"); }, 2},
      {1, [](HWND h) { st::Click(h, u"Btn_SysClose"); }, 8},
      {1, [](HWND h) { PressKey(h, VK_RETURN); }, 1},
      {1, [](HWND h) { PostMessageW(h, WM_CLOSE, 0, 0); }, 8},  // closing clicks the close button
  };
  for (const auto& c : cases) {
    // Capturing by reference works because the action runs while ShowSysMsgBox is still blocking
    // in this same pass of the loop.
    RunSoon([&] { c.act(Box()); });
    EXPECT_EQ(ShowSysMsgBox(u"你好", owner_.get(), c.set, 0, u"Pemba提示"), c.expected);
    EXPECT_FALSE(Box());
    EXPECT_TRUE(owner_->IsWindowEnabled());  // the owner is given back
  }
  // Nothing is queued for this call: without an owner it has to return at once. An unknown form
  // likewise ends DoModal, with -1.
  EXPECT_EQ(ShowSysMsgBox(u"没有窗口", nullptr, 0, 0, u"Pemba提示"), 2);
  CPembaBaseWnd unknown(u"No_Such_Form", owner_.get(), 2);
  EXPECT_EQ(unknown.DoModal(u"x", owner_.get(), FALSE), -1);
}

TEST_F(SkinnedWindows, EscDoesNothingAndEnterNeedsAUsableFirstButton) {
  RunSoon([] {
    HWND box = Box();
    PressKey(box, VK_ESCAPE);
    // The check waits for a later timer tick, so that the loop has handled the posted key by then.
    // The handle is captured by value because the outer action has returned by that time.
    RunSoon([box] {
      EXPECT_TRUE(IsWindowVisible(box));  // Esc changed nothing
      st::Find(box, u"Button_Save", SKL_TYPE_BUTTON)->EnableObject(FALSE, TRUE);
      PressKey(box, VK_RETURN);
      RunSoon([box] {
        EXPECT_TRUE(IsWindowVisible(box));  // Enter with a disabled first button does nothing
        st::Click(box, u"Btn_SysClose");
      });
    });
  });
  // The result 8 confirms that the close button ended the run; an Enter that got through would
  // have given 1.
  EXPECT_EQ(ShowSysMsgBox(u"键盘", owner_.get(), 1, 4, u"Pemba提示"), 8);
}

TEST_F(SkinnedWindows, ButtonSetsAndCallerTextsLabelTheButtons) {
  struct Case {
    int set;
    const char16_t* first;
    const char16_t* second;
    const char16_t* shownFirst;
    const char16_t* shownSecond;  // null: hidden
  };
  const Case cases[] = {
      {0, u"", u"", u"确定", nullptr},        {1, u"", u"", u"确定", u"取消"},
      {2, u"", u"", u"是", u"否"},            {3, u"", u"", u"接受", u"拒绝"},
      {4, u"", u"", u"充值", nullptr},        {5, u"", u"", u"充会员", nullptr},
      {1, u"关注主播", u"取消", u"关注主播", u"取消"},
  };
  for (const auto& c : cases) {
    RunSoon([&] {
      HWND box = Box();
      auto* first = static_cast<CSKLButtonCom*>(st::Find(box, u"Button_Save", SKL_TYPE_BUTTON));
      auto* second = static_cast<CSKLButtonCom*>(st::Find(box, u"Button_Cancel", SKL_TYPE_BUTTON));
      EXPECT_EQ(std::u16string(first->GetText()), c.shownFirst) << c.set;
      EXPECT_TRUE(first->IsVisible());
      if (c.shownSecond) {
        EXPECT_EQ(std::u16string(second->GetText()), c.shownSecond) << c.set;
        EXPECT_TRUE(second->IsVisible());
      } else {
        EXPECT_FALSE(second->IsVisible()) << c.set;
        // A lone button takes the second one's place.
        EXPECT_EQ(first->GetRect().left, second->GetRect().left);
      }
      st::Click(box, u"Btn_SysClose");
    });
    // An empty text leaves the label to the button set, so set 2 shows 是 and 否, while in the last
    // row 关注主播 replaces the 确定 of set 1.
    EXPECT_EQ(ShowSysMsgBox(u"按钮", owner_.get(), c.set, 2, u"Pemba提示", false, c.first, c.second), 8);
  }
}

TEST_F(SkinnedWindows, TheTextIsCutIntoLinesPlacedByTheirCount) {
  struct Case {
    std::u16string text;
    size_t lines;
    LONG top;
  };
  const Case cases[] = {
      {u"短", 1, 65},
      {u"短\n", 1, 65},  // a final line feed adds no line
      {u"", 1, 65},
      {u"一\n二", 2, 59},
      {u"一\n二\n三", 3, 50},
      {std::u16string(30, u'长'), 1, 59},  // measured wider than one row: two rows
  };
  for (const auto& c : cases) {
    // The box is not created as a window here; SetText cuts and places the text without one.
    CSysMsgWnd box(owner_.get(), 0, 0, CString(), CString());
    box.SetText(c.text);
    EXPECT_EQ(box.m_vecLines.size(), c.lines) << platform::Utf16ToUtf8(c.text);
    // The position follows the rows drawn, not the lines stored. Thirty characters at 12 pixels
    // take about 360, more than the 321 - 75 = 246 available, so one stored line fills two rows
    // and starts at 59, like a text of two lines.
    EXPECT_EQ(box.m_rcText.top, c.top) << platform::Utf16ToUtf8(c.text);
    EXPECT_EQ(box.m_rcText.left, 75);
    EXPECT_EQ(box.m_rcText.right, 321);
  }
}

TEST_F(SkinnedWindows, DestroyingAnOwnerEndsItsPopupsDepthFirst) {
  auto* owner = owner_.get();
  int innerCode = 0;
  CPembaBaseWnd outer(u"Skyloom_SystemNotify", owner, 2);
  CPembaBaseWnd inner(u"Skyloom_SystemNotify", &outer, 2);
  RunSoon([&] {
    // Queued before inner.DoModal, which blocks; the action then runs inside the inner loop, while
    // both pop-ups are open.
    RunSoon([&] {
      EXPECT_EQ(OwnedPopupsOf(owner).size(), 1u);
      EXPECT_EQ(OwnedPopupsOf(&outer).size(), 1u);
      owner->DestroyWindow();
    });
    innerCode = inner.DoModal(u"inner", &outer, FALSE);
  });
  EXPECT_EQ(outer.DoModal(u"outer", owner, FALSE), 2);
  // The code started at 0, so a 2 shows that the inner run also ended through the destroyed owner.
  EXPECT_EQ(innerCode, 2);
  EXPECT_TRUE(OwnedPopupsOf(owner).empty());
  EXPECT_TRUE(OwnedPopupsOf(&outer).empty());
}

TEST_F(SkinnedWindows, RunsWithoutOwnerTouchNoOtherWindow) {
  CPembaBaseWnd lone(u"Skyloom_SystemNotify", nullptr, 2);
  // EndModal's argument comes back as DoModal's result, here 1.
  RunSoon([&] { lone.EndModal(1); });
  EXPECT_EQ(lone.DoModal(u"lone", nullptr, FALSE), 1);
  EXPECT_TRUE(owner_->IsWindowEnabled());
}

// Records what the base posts to the window.
class Recording : public CPembaBaseWnd {
 public:
  using CPembaBaseWnd::CPembaBaseWnd;
  std::vector<UINT> seen;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    // Only these four messages are kept, in order of arrival; each still goes on to the base
    // class, so recording does not change how the window behaves.
    if (msg == WM_SKL_CLICK || msg == WM_BASEWND_ESCAPE || msg == WM_BASEWND_ENTER || msg == WM_WNDBASE_ENTER)
      seen.push_back(msg);
    return CPembaBaseWnd::WindowProc(msg, wParam, lParam);
  }
};

void Pump() {
  MSG msg;
  // Ends as soon as the queue is empty, so messages posted by the handlers themselves are still
  // worked through.
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    if (!AfxGetApp()->PreTranslateMessage(&msg)) DispatchMessageW(&msg);
}

TEST_F(SkinnedWindows, EscAndEnterFollowEachProgramsRules) {
  {
    Recording orvanta(u"Skyloom_SystemNotify", nullptr, 2);
    ASSERT_TRUE(orvanta.Create(u"o", nullptr));
    PressKey(orvanta.m_hWnd, VK_ESCAPE);
    PressKey(orvanta.m_hWnd, VK_RETURN);
    PostMessageW(orvanta.m_hWnd, WM_CLOSE, 0, 0);
    Pump();
    // Escape leaves no trace here, Enter gives the first message, and the click comes from
    // WM_CLOSE.
    EXPECT_EQ(orvanta.seen, (std::vector<UINT>{WM_BASEWND_ENTER, WM_SKL_CLICK}));
    orvanta.DestroyWindow();
  }
  GetSkinContext().program = SkinProgram::kGame;
  {
    Recording withClose(u"Skyloom_SystemNotify", nullptr, 2);
    Recording withoutClose(u"Skyloom_SystemNotify", nullptr, 16);
    ASSERT_TRUE(withClose.Create(u"g", nullptr));
    ASSERT_TRUE(withoutClose.Create(u"g", nullptr));
    PressKey(withClose.m_hWnd, VK_ESCAPE);
    PressKey(withClose.m_hWnd, VK_RETURN);
    PressKey(withoutClose.m_hWnd, VK_ESCAPE);
    Pump();
    // The two windows differ only in the last constructor argument: with 2 Escape turns into a
    // click, with 16 it is reported as WM_BASEWND_ESCAPE. Enter also has another message here than
    // under Orvanta.
    EXPECT_EQ(withClose.seen, (std::vector<UINT>{WM_SKL_CLICK, WM_WNDBASE_ENTER}));
    EXPECT_EQ(withoutClose.seen, std::vector<UINT>{WM_BASEWND_ESCAPE});
    withClose.DestroyWindow();
    withoutClose.DestroyWindow();
  }
  // Keys of an owned pop-up are not the owner's.
  GetSkinContext().program = SkinProgram::kOrvanta;
  Recording parent(u"Skyloom_SystemNotify", nullptr, 2);
  ASSERT_TRUE(parent.Create(u"p", nullptr));
  CPembaBaseWnd child(u"Skyloom_SysTips", &parent, 16);
  // Creating the child with the parent's handle makes it an owned pop-up, which is the case under
  // test.
  ASSERT_TRUE(child.Create(u"c", parent.m_hWnd));
  PressKey(child.m_hWnd, VK_RETURN);
  Pump();
  EXPECT_TRUE(parent.seen.empty());
  parent.DestroyWindow();
}

TEST_F(SkinnedWindows, HidingWaitsForTheAnimationOnlyWhenItIsOn) {
  CPembaBaseWnd tip(u"Skyloom_SysTips", nullptr, 16);
  ASSERT_TRUE(tip.Create(u"t", nullptr));
  tip.ShowWindow(SW_SHOWNA);
  tip.CloseOrHide(false);  // the setting is off
  EXPECT_FALSE(tip.IsWindowVisible());

  GetSkinContext().hideAnimation = true;
  tip.ShowWindow(SW_SHOWNA);
  tip.CloseOrHide(false);
  EXPECT_TRUE(tip.IsWindowVisible());
  // The window stays visible and 2 marks the hide as pending; the end message with a first
  // parameter of 0 carries it out and sets the mark back to 0.
  EXPECT_EQ(tip.m_nPendingAction, 2);
  tip.SendMessage(WM_SKL_HIDE_ANIM_END, 1, 0);  // not the end it waits for
  EXPECT_TRUE(tip.IsWindowVisible());
  tip.SendMessage(WM_SKL_HIDE_ANIM_END, 0, 0);
  EXPECT_FALSE(tip.IsWindowVisible());
  EXPECT_EQ(tip.m_nPendingAction, 0);
  tip.DestroyWindow();
}

TEST_F(SkinnedWindows, MaximisingIsMarkedOnceAndRestoringClearsIt) {
  CPembaBaseWnd big(u"Skyloom_SystemNotify", nullptr, 2 | 4);
  ASSERT_TRUE(big.Create(u"b", nullptr));
  big.ShowWindow(SW_RESTORE);  // never maximised: nothing changes
  EXPECT_EQ(big.m_bMaximized, 0);
  big.ShowWindow(SW_MAXIMIZE);
  EXPECT_EQ(big.m_bMaximized, 1);
  // The same call that changed nothing before the window was maximised now has a mark to clear.
  big.ShowWindow(SW_RESTORE);
  EXPECT_EQ(big.m_bMaximized, 0);
  big.DestroyWindow();
}

}  // namespace
