// Controls driven through their window's input messages, and what their owner hears.
#include <atomic>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>
#include <vector>

#include "platform/display/display.h"
#include "platform/skin/skl_host.h"
#include "platform/skin/skl_paint.h"
#include "platform/skin/skl_test_api.h"
#include "platform/win/clock.h"
#include "platform/win/resources.h"
#include "platform/win/wstr.h"
#include "skin_fixture.h"
#include "testing/eventually.h"
#include "testing/resident_pages.h"
#include "tools/art/png_writer.h"

namespace {

using skin_test::FormWindow;
using skin_test::Note;
using skin_test::Notes;
using skin_test::NotesOf;
namespace st = skl::testing;

// Notes carry the sending control as a message parameter, so pointers are cast the same way before
// they are compared.
WPARAM W(const void* p) {
  return reinterpret_cast<WPARAM>(p);
}

// Picks the notes with the listed messages and keeps the order they arrived in. A message left out
// of `only` goes unseen, so a test must list even those it expects not to come.
std::vector<std::pair<UINT, WPARAM>> Sequence(std::initializer_list<UINT> only) {
  std::vector<std::pair<UINT, WPARAM>> out;
  for (const Note& n : Notes())
    for (UINT m : only)
      if (n.msg == m) out.emplace_back(n.msg, n.wParam);
  return out;
}

TEST(Controls, AButtonClickIsHoverFocusDownAndClickInThatOrder) {
  FormWindow w(u"Skyloom_Test");
  auto* end = st::Find(w.hwnd(), u"Button_End");
  auto* deep = st::Find(w.hwnd(), u"Button_Deep");
  ASSERT_TRUE(end && deep);
  ASSERT_TRUE(st::Click(w.hwnd(), u"Button_End"));
  using P = std::pair<UINT, WPARAM>;
  // WM_SKL_MOUSELEAVE is listed but not expected: after the click the pointer is still over the
  // button, which the next step relies on.
  EXPECT_EQ(
      Sequence({WM_SKL_MOUSEENTER, WM_SKL_SETFOCUS, WM_SKL_BUTTONDOWN, WM_SKL_CLICK, WM_SKL_MOUSELEAVE}),
      (std::vector<P>{{WM_SKL_MOUSEENTER, W(end)},
                      {WM_SKL_SETFOCUS, W(end)},
                      {WM_SKL_BUTTONDOWN, W(end)},
                      {WM_SKL_CLICK, W(end)}}));
  // Hovering is checked apart from the sequence, because only its presence matters here, not its
  // place or how often it comes.
  EXPECT_FALSE(NotesOf(WM_SKL_MOUSEHOVER).empty());
  // Moving on: the old control is left before the new one is entered; leaving the window leaves it.
  Notes().clear();
  st::Hover(w.hwnd(), u"Button_Deep");
  st::Leave(w.hwnd());
  EXPECT_EQ(Sequence({WM_SKL_MOUSEENTER, WM_SKL_MOUSELEAVE}),
            (std::vector<P>{
                {WM_SKL_MOUSELEAVE, W(end)}, {WM_SKL_MOUSEENTER, W(deep)}, {WM_SKL_MOUSELEAVE, W(deep)}}));
  // Released outside: no click. Disabled: nothing at all. Double click: activation; right: 3031.
  Notes().clear();
  EXPECT_TRUE(st::Drag(w.hwnd(), u"Button_Deep", POINT{5, 5}, POINT{-50, -50}));
  EXPECT_TRUE(NotesOf(WM_SKL_CLICK).empty());
  EXPECT_EQ(NotesOf(WM_SKL_BUTTONDOWN).size(), 1u);
  // The notes are cleared after the disabling, so the list checked next holds only what the click
  // itself brings.
  deep->EnableObject(FALSE, TRUE);
  Notes().clear();
  st::Click(w.hwnd(), u"Button_Deep");
  // Only the focus leaves (it sat on the button since the drag); no entering, pressing or clicking.
  EXPECT_EQ(Sequence({WM_SKL_MOUSEENTER, WM_SKL_BUTTONDOWN, WM_SKL_CLICK, WM_SKL_KILLFOCUS}),
            (std::vector<P>{{WM_SKL_KILLFOCUS, W(deep)}}));
  st::DoubleClick(w.hwnd(), u"Button_End");
  ASSERT_EQ(NotesOf(WM_SKL_ITEMACTIVATE).size(), 1u);
  EXPECT_EQ(NotesOf(WM_SKL_ITEMACTIVATE)[0].wParam, W(end));
  st::RightClick(w.hwnd(), u"Button_End");
  ASSERT_EQ(NotesOf(WM_SKL_RCLICK).size(), 1u);
  // Hidden controls take no input.
  end->SetVisible2(FALSE, FALSE, 0);
  // The helper reports failure for a hidden control, so the return value alone shows that no click
  // was made.
  EXPECT_FALSE(st::Click(w.hwnd(), u"Button_End"));
}

TEST(Controls, CheckAndRadioBoxesReportTheirNewValue) {
  FormWindow w(u"Skyloom_Test");
  auto* box = w.Get<CSKLCheckBoxCom>(SKL_TYPE_CHECKBOX, u"CheckBox_Speaker");
  auto* r1 = w.Get<CSklRadioBoxCom>(SKL_TYPE_RADIOBOX, u"RadioBox_1");
  auto* r2 = w.Get<CSklRadioBoxCom>(SKL_TYPE_RADIOBOX, u"RadioBox_2");
  ASSERT_TRUE(box && r1 && r2);
  // The box starts unchecked: the first click must give 1, the second 0. Clearing the notes in
  // each round makes the counts below those of a single click.
  for (int expected : {1, 0}) {
    Notes().clear();
    st::Click(w.hwnd(), u"CheckBox_Speaker");
    EXPECT_EQ(box->GetValue(), expected);
    auto changed = NotesOf(WM_SKL_CHECKCHANGED);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].wParam, W(box));
    // The change note carries the new value in lParam, and the plain click is reported beside it,
    // not replaced by it.
    EXPECT_EQ(changed[0].lParam, expected);
    EXPECT_EQ(NotesOf(WM_SKL_CLICK).size(), 1u);
  }
  box->SetValue(1);  // quietly
  // The notes were not cleared since the last click of the loop, so the one counted here is that
  // click's. A note from SetValue would make it two.
  EXPECT_TRUE(NotesOf(WM_SKL_CHECKCHANGED).size() == 1u);
  // Asking for the state the box already has succeeds and leaves it at 1.
  EXPECT_TRUE(st::Check(w.hwnd(), u"CheckBox_Speaker", true));
  EXPECT_EQ(box->GetValue(), 1);

  Notes().clear();
  st::Click(w.hwnd(), u"RadioBox_2");
  EXPECT_EQ(r1->GetValue(), 0);
  EXPECT_EQ(r2->GetValue(), 1);
  // Selecting one radio box clears the other, yet only the newly selected one reports a change.
  ASSERT_EQ(NotesOf(WM_SKL_CHECKCHANGED).size(), 1u);
  EXPECT_EQ(NotesOf(WM_SKL_CHECKCHANGED)[0].wParam, W(r2));
  Notes().clear();
  st::Click(w.hwnd(), u"RadioBox_2");  // already selected: no change
  EXPECT_TRUE(NotesOf(WM_SKL_CHECKCHANGED).empty());
  // With FALSE the owner hears nothing, but the rule of one selected box still holds: r2 drops to
  // 0. With TRUE, below, the same kind of change is reported once.
  r1->SetValue(1, FALSE);
  EXPECT_EQ(r2->GetValue(), 0);
  EXPECT_TRUE(NotesOf(WM_SKL_CHECKCHANGED).empty());
  r2->SetValue(1, TRUE);
  EXPECT_EQ(NotesOf(WM_SKL_CHECKCHANGED).size(), 1u);
}

TEST(Controls, SliderDragsProgressClampsLogoKeepsItsBitmap) {
  FormWindow w(u"Skyloom_Test");
  auto* slider = w.Get<CSKLSliderbarCom>(SKL_TYPE_SLIDER, u"SliderBar_Voice");
  ASSERT_NE(slider, nullptr);
  ASSERT_TRUE(st::DragSlider(w.hwnd(), u"SliderBar_Voice", 0.5));
  // Half of a range that ends at 128 is 64; the tolerance of 2 allows for a pointer that moves by
  // whole pixels.
  EXPECT_NEAR(slider->GetPos(), 64, 2);
  auto tracks = NotesOf(WM_SKL_SLIDERTRACK);
  ASSERT_FALSE(tracks.empty());
  for (const Note& n : tracks) EXPECT_EQ(n.wParam, W(slider));
  // A drag to one and a half times the length stops at the end of the range, 128.
  st::DragSlider(w.hwnd(), u"SliderBar_Voice", 1.5);
  EXPECT_EQ(slider->GetPos(), 128);
  // Shrinking the range pulls the position along: 128 lies beyond 100, so it becomes 100.
  slider->SetRange(0, 100);
  EXPECT_EQ(slider->GetPos(), 100);

  auto* bar = w.Get<CSKLProgressCom>(SKL_TYPE_PROGRESS, u"ProgressBar_Task");
  // One value inside the range and one beyond each end: 50 stays, -5 becomes 0 and 140 becomes
  // 100.
  for (auto [in, out] : {std::pair{50, 50}, {-5, 0}, {140, 100}}) {
    bar->SetPos(in);
    EXPECT_EQ(bar->GetPos(), out);
  }

  auto* logo = w.Get<CSKLLogoObjCom>(SKL_TYPE_LOGO, u"LogoObj_Head");
  HBITMAP first = CreateBitmap(4, 4, 1, 32, nullptr), second = CreateBitmap(4, 4, 1, 32, nullptr);
  logo->SetImageHandle(first);
  logo->SetImageHandle(second);  // the first is deleted by the logo
  EXPECT_EQ(logo->GetImageHandle(), second);
  BITMAP info{};
  // GetObjectW returns 0 for a handle that no longer exists, which tells the deleted bitmap from
  // the one still held.
  EXPECT_EQ(GetObjectW(first, sizeof(info), &info), 0);
  EXPECT_NE(GetObjectW(second, sizeof(info), &info), 0);
}

TEST(Controls, AnEditTakesTypingUpToItsLimitAndWorksWithTheClipboard) {
  // Copy and paste need a clipboard, so the display is started before any key is pressed.
  platform::display::StartHeadless();
  FormWindow w(u"Skyloom_Test");
  auto* edit = w.Get<CSKLSimpleEditCom>(SKL_TYPE_SIMPLEEDIT, u"SimpleEdit_Num");
  ASSERT_NE(edit, nullptr);
  ASSERT_TRUE(st::Type(w.hwnd(), u"SimpleEdit_Num", u"1234567890"));
  EXPECT_EQ(std::u16string(edit->GetText()), u"12345678");
  EXPECT_EQ(w.form()->GetFocusObject(), edit);
  // Ten characters are typed and eight fit. The two refused ones change nothing, so they bring no
  // change note either.
  EXPECT_EQ(NotesOf(WM_SKL_EDITCHANGE).size(), 8u);
  EXPECT_EQ(NotesOf(WM_SKL_EDITCHANGE)[0].wParam, W(edit));
  // Back takes the 8 at the end; Home and Delete take the 1 at the start, which turns 12345678
  // into 234567.
  st::PressKey(w.hwnd(), VK_BACK);
  st::PressKey(w.hwnd(), VK_HOME);
  st::PressKey(w.hwnd(), VK_DELETE);
  EXPECT_EQ(std::u16string(edit->GetText()), u"234567");
  // Select three from the end, copy, paste at the start.
  st::PressKey(w.hwnd(), VK_END);
  // Shift with Left three times selects 567 backwards, with the caret in front of the 5. Home then
  // drops the selection, so the paste inserts and replaces nothing.
  for (int i = 0; i < 3; ++i) st::PressKey(w.hwnd(), VK_LEFT, false, true);
  st::PressKey(w.hwnd(), 'C', true);
  st::PressKey(w.hwnd(), VK_HOME);
  st::PressKey(w.hwnd(), 'V', true);
  // Six units are there and the limit is 8, so only the first two of the three copied fit, 56.
  EXPECT_EQ(std::u16string(edit->GetText()), u"56234567");  // what fits the limit of 8
  // The box is full, but with everything selected the whole limit is free again, so the typed
  // character replaces all eight.
  st::PressKey(w.hwnd(), 'A', true);
  SendMessageW(w.hwnd(), WM_CHAR, u'好', 1);
  EXPECT_EQ(std::u16string(edit->GetText()), u"好");
  // A click elsewhere takes the focus away.
  Notes().clear();
  st::Click(w.hwnd(), u"Button_End");
  ASSERT_EQ(NotesOf(WM_SKL_KILLFOCUS).size(), 1u);
  EXPECT_EQ(NotesOf(WM_SKL_KILLFOCUS)[0].wParam, W(edit));
  // The window still gets the character, but without a focused edit it must not reach the text.
  SendMessageW(w.hwnd(), WM_CHAR, u'x', 1);
  EXPECT_EQ(std::u16string(edit->GetText()), u"好");
}

TEST(Controls, TabsSwitchPagesAndReportIndexAndItemId) {
  FormWindow w(u"Skyloom_Test");
  auto* tab = w.Get<CSKLTabCtrlCom>(SKL_TYPE_TAB, u"TabCtrl_Test");
  ASSERT_NE(tab, nullptr);
  auto* day = tab->GetItemPage(0);
  auto* week = tab->GetItemPage(1);
  ASSERT_TRUE(day && week);
  ASSERT_TRUE(st::ClickTabItem(w.hwnd(), u"TabCtrl_Test", 1));
  EXPECT_EQ(tab->GetCurSel(), 1);
  EXPECT_FALSE(day->IsVisible());
  EXPECT_TRUE(week->IsVisible());
  auto changed = NotesOf(WM_SKL_TABCHANGED);
  ASSERT_EQ(changed.size(), 1u);
  // The change note carries the item's index and the tab control, the click note the item's own
  // id, here 202 for index 1.
  EXPECT_EQ(changed[0].wParam, 1u);
  EXPECT_EQ(changed[0].lParam, reinterpret_cast<LPARAM>(tab));
  auto items = NotesOf(WM_SKL_TABITEMCLICK);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].wParam, 202u);
  // The selected item again: an item click, no change. A hidden item cannot be clicked.
  Notes().clear();
  st::ClickTabItem(w.hwnd(), u"TabCtrl_Test", 1);
  EXPECT_TRUE(NotesOf(WM_SKL_TABCHANGED).empty());
  EXPECT_EQ(NotesOf(WM_SKL_TABITEMCLICK).size(), 1u);
  tab->SetItemVisible(0, FALSE);
  EXPECT_FALSE(st::ClickTabItem(w.hwnd(), u"TabCtrl_Test", 0));
  // Hiding an item bars only the click: the program can still select it, and its page is shown.
  EXPECT_TRUE(tab->SetCurSel(0));
  EXPECT_TRUE(day->IsVisible());
  EXPECT_EQ(tab->FindItemById(202), 1);
}

TEST(Controls, AScrollContainerStacksItemsFromItsTemplateAndScrolls) {
  FormWindow w(u"Skyloom_Test");
  auto* box = w.Get<CSKLScrollContainerCom>(SKL_TYPE_SCROLLCONTAINER, u"ScrollContainer");
  ASSERT_NE(box, nullptr);
  for (int i = 0; i < 6; ++i) {
    // An index of -1 appends, so the row's number, its text and its data (100 + i) all follow the
    // loop.
    CSkinObjResBaseCom* item = box->InsertItem(-1, TRUE);
    ASSERT_NE(item, nullptr);
    static_cast<CSKLStaticCom*>(item->GetObjectByCaption(SKL_TYPE_STATIC, u"Static_NickName", 0))
        ->SetText2(platform::Utf8ToUtf16(std::to_string(i)).c_str());
    box->SetItemData(i, 100 + i);
  }
  EXPECT_EQ(box->GetItemCount(), 6);
  const RECT first = box->GetItem(0)->GetRect(), second = box->GetItem(1)->GetRect();
  EXPECT_EQ(first.top, 150);
  // A row is 30 high with a gap of 2 below it, so the second starts at 182.
  EXPECT_EQ(second.top, 150 + 30 + 2);
  EXPECT_EQ(box->GetItemData(3), 103u);
  // Six rows of 32 in a view of 100: the wheel scrolls, not past the end.
  ASSERT_TRUE(st::Wheel(w.hwnd(), u"ScrollContainer", -120));
  // One notch of the wheel, -120, scrolls by 40.
  EXPECT_EQ(box->GetScrollPos(), 40);
  for (int i = 0; i < 5; ++i) st::Wheel(w.hwnd(), u"ScrollContainer", -120);
  // Six rows of 32 less the gap after the last make 190, and a view of 100 leaves 90 to scroll.
  // Six notches would come to 240, so the position is held at 90.
  EXPECT_EQ(box->GetScrollPos(), 6 * 32 - 2 - 100);
  EXPECT_EQ(box->GetItem(0)->GetRect().top, 150 - box->GetScrollPos());
  box->SetReveseV(TRUE);
  box->ScrollTo(0);
  // In reverse the first item lies below the second, so a greater top is expected.
  EXPECT_GT(box->GetItem(0)->GetRect().top, box->GetItem(1)->GetRect().top);
  EXPECT_TRUE(box->RemoveItem(0));
  // The rows after a removed one move up with their data: what was row 1, with 101, is now row 0.
  EXPECT_EQ(box->GetItemData(0), 101u);
  box->Clear();
  EXPECT_EQ(box->GetItemCount(), 0);
  // The items' own controls go with them, so a search by caption no longer finds any.
  EXPECT_EQ(box->GetObjectByCaption(SKL_TYPE_STATIC, u"Static_NickName", 0), nullptr);
}

TEST(Controls, AListSelectsTheClickedRowAndActivatesOnDoubleClick) {
  FormWindow w(u"Skyloom_Test");
  auto* list = w.Get<CSKLVQListCtrlCom>(SKL_TYPE_LISTCTRL, u"VQListCtrl_Friend");
  ASSERT_NE(list, nullptr);
  list->InsertColumn(0, u"数量", 100, 2);
  // The data differ from the row numbers, so a mix-up of index and data would show: row 1 must
  // give 66.
  for (auto [text, data] :
       {std::pair{u"520（我爱你）", 520}, {u"66（一切顺利）", 66}, {u"10（十全十美）", 10}}) {
    const int row = list->InsertItem(-1, text);
    list->SetItemData(row, data);
  }
  EXPECT_EQ(list->GetSelectedItem(), -1);
  ASSERT_TRUE(st::ClickListRow(w.hwnd(), u"VQListCtrl_Friend", 1));
  EXPECT_EQ(list->GetSelectedItem(), 1);
  EXPECT_EQ(list->GetItemData(list->GetSelectedItem()), 66u);
  ASSERT_EQ(NotesOf(WM_SKL_CLICK).size(), 1u);
  // The click note names the list, not the row; the owner asks the list for its selected item.
  EXPECT_EQ(NotesOf(WM_SKL_CLICK)[0].wParam, W(list));
  st::DoubleClick(w.hwnd(), u"VQListCtrl_Friend");
  EXPECT_EQ(NotesOf(WM_SKL_ITEMACTIVATE).size(), 1u);
  list->DeleteAllItems();
  EXPECT_EQ(list->GetItemCount(), 0);
  EXPECT_EQ(list->GetSelectedItem(), -1);
}

// A column's format places its cells (and header) left, centred or right within the column.
TEST(Controls, AListColumnAlignsItsTextByItsFormat) {
  FormWindow w(u"Skyloom_Test");
  auto* list = w.Get<CSKLVQListCtrlCom>(SKL_TYPE_LISTCTRL, u"VQListCtrl_Friend");
  ASSERT_NE(list, nullptr);
  const RECT r = list->GetRect();
  const int width = r.right - r.left, height = r.bottom - r.top;
  for (int format : {SKL_COLUMN_LEFT, SKL_COLUMN_CENTER, SKL_COLUMN_RIGHT}) {
    SCOPED_TRACE(format);
    list->DeleteAllColumns();
    list->DeleteAllItems();
    // The column fills the list and its header text is empty, so the only text to be found is the
    // cell's 88.
    list->InsertColumn(0, u"", width, 0, format);
    list->InsertItem(-1, u"88");
    EXPECT_EQ(list->GetColumnFormat(0), format);
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    // The negative height makes the bitmap top-down, so row y begins at px[y * width] and the scan
    // below starts at the top of the list.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, dib);
    const RECT target{0, 0, width, height};
    ASSERT_TRUE(list->DrawCurrentLayerEx(dc, &target, nullptr));
    const auto* px = static_cast<const uint32_t*>(bits);
    // Each starts beyond the opposite edge, so that if nothing is drawn, right stays below left
    // and the assertion after the loop fails.
    int left = width, right = -1;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < width; ++x)
        if (px[y * width + x] >> 24) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
    // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
    // back first.
    SelectObject(dc, old);
    DeleteObject(dib);
    DeleteDC(dc);
    ASSERT_GE(right, left);
    // The limits scale with the column: at a width of 100 the text must begin before 25, be
    // centred on 47 to 53, or reach past 75.
    if (format == SKL_COLUMN_LEFT) {
      EXPECT_LT(left, width / 4);
    }
    if (format == SKL_COLUMN_CENTER) {
      EXPECT_NEAR((left + right) / 2.0, width / 2.0, 3.0);
    }
    if (format == SKL_COLUMN_RIGHT) {
      EXPECT_GT(right, width * 3 / 4);
    }
  }
  // There is no column 5 and asking is harmless: the answer is left. Setting the width of the
  // missing column 1, below, fails.
  EXPECT_EQ(list->GetColumnFormat(5), SKL_COLUMN_LEFT);
  EXPECT_TRUE(list->SetColumnWidth(0, 30));
  EXPECT_EQ(list->GetColumnWidth(0), 30);
  EXPECT_FALSE(list->SetColumnWidth(1, 30));
}

TEST(Controls, AComboWritesAChosenItemIntoItsEdit) {
  FormWindow w(u"Skyloom_Test");
  auto* combo = w.Get<CSKLComboBoxCom>(SKL_TYPE_COMBOBOX, u"ComboBox_Number");
  ASSERT_NE(combo, nullptr);
  ASSERT_NE(combo->GetEdit(), nullptr);
  EXPECT_EQ(combo->GetCount(), 2);
  EXPECT_TRUE(combo->SetCurSel(1, TRUE));
  EXPECT_EQ(std::u16string(combo->GetText()), u"520");
  ASSERT_EQ(NotesOf(WM_SKL_EDITCHANGE).size(), 1u);
  // The change is reported in the combo's name, not that of the edit inside it, although the text
  // sits in the edit.
  EXPECT_EQ(NotesOf(WM_SKL_EDITCHANGE)[0].wParam, W(combo));
  // A click in the text part focuses the combo's edit; typing goes there.
  const RECT r = combo->GetRect();
  st::ClickAt(w.hwnd(), POINT{r.left + 10, (r.top + r.bottom) / 2});
  EXPECT_EQ(w.form()->GetFocusObject(), combo->GetEdit());
  // End puts the caret behind 520, so the 1 makes 5201 wherever the click left the caret.
  st::PressKey(w.hwnd(), VK_END);
  SendMessageW(w.hwnd(), WM_CHAR, u'1', 1);
  EXPECT_EQ(std::u16string(combo->GetText()), u"5201");
}

TEST(Controls, AMenuChoiceComesBackAsAMenuCommand) {
  FormWindow w(u"Skyloom_Test");
  auto* menu = static_cast<CSKLPopupMenuCom*>(
      skin_test::TestSkin()->GetResObject(SKL_TYPE_POPUPMENU, u"PopupMenu_Test"));
  ASSERT_NE(menu, nullptr);
  menu->SetAllItemsVisible(FALSE);
  // A menu with every item hidden refuses to open. Once the items are back, hiding 801 alone
  // leaves enough to show.
  EXPECT_FALSE(menu->TrackPopupMenu(SKL_TPM_LEFTTOP, w.hwnd(), POINT{100, 100}));
  menu->SetAllItemsVisible(TRUE);
  menu->SetItemVisible(801, FALSE);
  ASSERT_TRUE(menu->TrackPopupMenu(SKL_TPM_LEFTTOP, w.hwnd(), POINT{100, 100}));
  EXPECT_EQ(CSKLPopupMenuCom::OpenMenu(), menu);
  EXPECT_FALSE(st::PickMenuItem(801));  // hidden
  ASSERT_TRUE(st::PickMenuItem(803));
  EXPECT_FALSE(menu->IsOpen());
  // The command reaches the owner through its message queue, so the notes are read only after
  // pumping.
  skin_test::Pump();
  auto commands = NotesOf(WM_SKL_MENUCOMMAND);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].wParam, 803u);
  // Without an owner window there is nobody to send the choice to, and the menu does not open.
  EXPECT_FALSE(menu->TrackPopupMenu(SKL_TPM_LEFTTOP, nullptr, POINT{0, 0}));
}

TEST(Controls, TheHideAnimationEndsWithItsMessage) {
  // With the clock held, time passes only through AdvanceClockForTesting, so the result does not
  // depend on how fast the test runs.
  platform::ScopedClockHoldForTesting hold;
  FormWindow plain(u"Skyloom_Test");
  EXPECT_FALSE(plain.form()->GetShowHideAnimationFlag());
  // A form without the animation says so by returning false, and its owner must not wait for the
  // end message.
  EXPECT_FALSE(plain.form()->BeginHideAnimation());
  FormWindow w(u"Skyloom_Fade");
  ASSERT_TRUE(w.form()->GetShowHideAnimationFlag());
  ASSERT_TRUE(w.form()->BeginHideAnimation());
  platform::AdvanceClockForTesting(40);
  skin_test::Pump();
  EXPECT_TRUE(NotesOf(WM_SKL_HIDE_ANIM_END).empty());  // not before its time
  // Ten steps of 20 after the first 40 make 240 in all. The end falls somewhere within them, and
  // the later steps must not repeat its message.
  for (int i = 0; i < 10; ++i) {
    platform::AdvanceClockForTesting(20);
    skin_test::Pump();
  }
  auto ends = NotesOf(WM_SKL_HIDE_ANIM_END);
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0].wParam, 0u);
}

TEST(Controls, AnAnimationStepsItsFramesOnlyWhilePlayingAndShown) {
  platform::ScopedClockHoldForTesting hold;
  FormWindow w(u"Skyloom_Test");
  auto* anim = w.Get<CSKLAnimationCom>(SKL_TYPE_ANIMATION, u"Animate_FansTask");
  ASSERT_NE(anim, nullptr);
  // Moving the clock only makes the timer due; pumping the messages lets it act.
  auto tick = [] {
    platform::AdvanceClockForTesting(100);
    skin_test::Pump();
  };
  tick();
  EXPECT_EQ(anim->GetFrame(), 0);  // not started
  anim->Play();
  tick();
  EXPECT_EQ(anim->GetFrame(), 1);
  tick();
  EXPECT_EQ(anim->GetFrame(), 0);  // two frames, round again
  anim->SetVisible2(FALSE, FALSE, 0);
  tick();
  tick();
  EXPECT_EQ(anim->GetFrame(), 0);
  anim->SetVisible2(TRUE, FALSE, 0);
  // Shown and playing again, the first tick leads from frame 0 to 1. Stop then holds it there
  // through the second tick.
  anim->Play();
  tick();
  anim->Stop();
  tick();
  EXPECT_EQ(anim->GetFrame(), 1);
}

TEST(Controls, BubbleTipsShowAtAControlAndGo) {
  platform::ScopedClockHoldForTesting hold;
  FormWindow w(u"Skyloom_Test");
  CBubbleTipsWnd::ShowBubbleTips(w.hwnd(), st::Find(w.hwnd(), u"ComboBox_Number"), u"请选择赠送礼物的数量。");
  EXPECT_EQ(CBubbleTipsWnd::CurrentText(), u"请选择赠送礼物的数量。");
  ASSERT_NE(CBubbleTipsWnd::GetWindow(), nullptr);
  EXPECT_TRUE(IsWindowVisible(CBubbleTipsWnd::GetWindow()));
  // One jump carries the held clock past the tip's time; the pump after it lets the tip take
  // itself down.
  platform::AdvanceClockForTesting(3100);
  skin_test::Pump();
  EXPECT_TRUE(CBubbleTipsWnd::CurrentText().empty());
  EXPECT_FALSE(IsWindowVisible(CBubbleTipsWnd::GetWindow()));
}

// A label keeps its text's layout from paint to paint: it lays the text out again only when its
// text, its font or its width changes.
TEST(Controls, ALabelRepaintedWithoutAChangeDoesNotLayItsTextOutAgain) {
  skin_test::FormWindow w(u"Skyloom_Test");
  auto* label = w.Get<CSKLStaticCom>(SKL_TYPE_STATIC, u"Static_NickName");
  ASSERT_NE(label, nullptr);
  // Makes the change, then counts the texts laid out during one Render. The count is read after
  // the change, so only the painting is measured.
  auto laidOutBy = [&](auto change) {
    change();
    const int before = skl::TextsLaidOut();
    w.form()->host().Render();
    return skl::TextsLaidOut() - before;
  };
  EXPECT_GE(laidOutBy([] {}), 1);
  // The first paint above has filled the caches, so this count is the baseline for the comparisons
  // below.
  const int others = laidOutBy([] {});  // what the form's other texts lay out (its tabs)
  label->SetVisible2(FALSE, FALSE, 0);
  // Hiding the label does not lower the count, which shows that the label had no part in the
  // baseline.
  EXPECT_EQ(laidOutBy([] {}), others);
  label->SetVisible2(TRUE, FALSE, 0);
  EXPECT_EQ(laidOutBy([] {}), others) << "nothing changed";
  EXPECT_EQ(laidOutBy([&] { label->SetTextColor(RGB(200, 0, 0)); }), others)
      << "a colour is drawn, not laid out";
  const RECT r = label->GetRect();
  EXPECT_EQ(laidOutBy([&] {
              label->SetRect(RECT{r.left + 5, r.top + 3, r.right + 5, r.bottom + 3});
            }),
            others)
      << "moved, same size";
  EXPECT_EQ(laidOutBy([&] { label->SetText2(u"其他文字"); }), others + 1);
  // The label goes back to its old place but 20 narrower. Unlike the move, this changes the width
  // its layout was made for, so that must be made again once.
  EXPECT_EQ(laidOutBy([&] {
              label->SetRect(RECT{r.left, r.top, r.right - 20, r.bottom});
            }),
            others + 1)
      << "narrower";
  EXPECT_EQ(laidOutBy([] {}), others);
  // Nor do the form's tabs: each caption is laid out once, and again only when its text changes.
  EXPECT_EQ(others, 0);
  auto* tab = w.Get<CSKLTabCtrlCom>(SKL_TYPE_TAB, u"TabCtrl_Test");
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(laidOutBy([&] { tab->SetItemText(0, u"新的标签"); }), 1);
  EXPECT_EQ(laidOutBy([] {}), 0);
}

// An image list over encoded frames decodes the frame asked for and the next one ahead, and holds
// no others; a list emptied or gone while the next frame decodes lets it go.
TEST(ImageLists, EncodedFramesDecodeAsTheyAreAskedForOneAhead) {
  std::ifstream in(skin_test::TestDataDir() + "/red8.png", std::ios::binary);
  auto bytes = std::make_shared<std::vector<uint8_t>>(std::istreambuf_iterator<char>(in),
                                                      std::istreambuf_iterator<char>());
  ASSERT_FALSE(bytes->empty());
  const skl::EncodedPicture frame{bytes->data(), bytes->size(), bytes, {}};
  const uint8_t junk[] = {1, 2, 3, 4};
  // The rounds differ in how the list ends while a frame may still be decoding: the first just
  // destroys it, the second empties it beforehand, and the third asks for another frame before it
  // goes.
  for (int round = 0; round < 3; ++round) {
    CSKLImageListCom list(u"strip");
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(list.AddEncoded(frame));
    EXPECT_FALSE(list.AddEncoded(skl::EncodedPicture{junk, sizeof junk, nullptr, {}}))
        << "no header: left out";
    ASSERT_EQ(list.GetImageCount(), 6);
    // The size is known although no frame is held yet: it comes from the header read when the
    // picture was added.
    EXPECT_EQ(list.GetImageSize(5).cx, 8);
    EXPECT_EQ(list.FramesHeld(), 0);
    for (int i = 0; i < 6; ++i) {
      const skl::PixmapPtr* p = list.Get(i);
      ASSERT_TRUE(p && *p);
      EXPECT_EQ((*p)->Pixel(3, 3), 0xFFC82828u);
      EXPECT_LE(list.FramesHeld(), 2);
    }
    // Only frame 0 had to be decoded on request. Frames 1 to 5 were each begun while the one
    // before was shown.
    EXPECT_EQ(list.DecodedInPlace(), 1);
    list.Get(2);  // the next one is being decoded when the list empties (round 1) or goes
    if (round == 1) list.DeleteImageList();
    if (round == 2) list.Get(4);  // out of order: decoded in place
  }
}

// Frames lying in a resource pack cost the process none of the pack's pages once read: neither
// the headers read as the list is filled nor a frame decoded keeps the pages around it mapped.
TEST(ImageLists, FramesOfAPackLeaveNoneOfItsPagesMapped) {
  std::vector<platform::PackEntry> entries;
  std::vector<std::vector<uint8_t>> frames;
  uint32_t noise = 12345;
  for (int i = 0; i < 8; ++i) {
    auto frame = platform::gfx::Pixmap::Create(160, 160);
    for (int y = 0; y < 160; ++y)
      for (int x = 0; x < 160; ++x) {
        // Each pixel gets 24 noisy bits, so a frame holds about 160 * 160 * 3 = 76,800 bytes that
        // hardly compress. Eight make about 614,400, above the 524,288 demanded below.
        noise = noise * 1103515245u + 12345u;  // noise, so the frame stays as large once compressed
        frame->Row(y)[x] = 0xFF000000u | (noise >> 8);
      }
    entries.push_back({"PNG", "#" + std::to_string(100 + i), art::EncodePng(*frame)});
    // A copy of the encoded bytes, kept to compare with the pack at the end.
    frames.push_back(entries.back().data);
  }
  // The process id keeps test runs going on at the same time from sharing a file.
  const std::string path = "/tmp/skin_strip_" + std::to_string(getpid()) + ".dll";
  ASSERT_TRUE(platform::WriteResourcePack(path, entries));
  // Used only for its deleter, which removes the file however the test ends, also when an ASSERT
  // returns early. The string itself is not freed.
  std::unique_ptr<const std::string, void (*)(const std::string*)> removed(
      &path, [](const std::string* p) { unlink(p->c_str()); });
  HMODULE pack = LoadLibraryW(platform::Utf8ToUtf16(path).c_str());
  ASSERT_NE(pack, nullptr);
  const uint8_t* first = nullptr;
  size_t span = 0;
  {
    // The list's pictures point into the pack, so the list lives in an inner block and is gone
    // before FreeLibrary.
    CSKLImageListCom list(u"strip");
    for (int i = 0; i < 8; ++i) {
      HRSRC res = FindResourceW(pack, MAKEINTRESOURCEW(100 + i), u"PNG");
      ASSERT_NE(res, nullptr);
      const auto* bytes = static_cast<const uint8_t*>(LockResource(LoadResource(pack, res)));
      const size_t size = SizeofResource(pack, res);
      if (!first) first = bytes;
      // Reaches from the start of the first frame to the end of the latest, so after the loop it
      // covers all eight.
      span = static_cast<size_t>(bytes + size - first);
      ASSERT_TRUE(list.AddEncoded(skl::EncodedPicture{bytes, size, nullptr, {}, true}));
    }
    ASSERT_GT(span, 8u * 64 * 1024) << "frames larger than the kernel's window of pages";
    EXPECT_EQ(test_child::PagesPresent(first, span), 0) << "after the headers";
    for (int i = 0; i < 8; ++i) {
      const skl::PixmapPtr* p = list.Get(i);
      ASSERT_TRUE(p && *p);
      EXPECT_EQ((*p)->width(), 160);
      EXPECT_EQ((*p)->Pixel(0, 0) >> 24, 0xFFu);
    }
    list.DeleteImageList();  // waits for the frame decoding ahead
    EXPECT_EQ(test_child::PagesPresent(first, span), 0) << "after every frame was decoded";
    // This comes last because reading the bytes brings their pages back in, which would spoil the
    // count above.
    EXPECT_EQ(memcmp(first, frames[0].data(), frames[0].size()), 0) << "the pack still reads";
  }
  // Bytes in no pack are never given back.
  std::vector<uint8_t> heap(256 * 1024, 7);
  // Were these pages given back like a pack's, their contents would be lost; all the sevens must
  // still be there.
  platform::GiveBackResourcePages(heap.data(), heap.size());
  EXPECT_EQ(std::count(heap.begin(), heap.end(), 7), static_cast<long>(heap.size()));
  FreeLibrary(pack);
}

// Pictures whose bytes are read as they decode (a database's) are read on the list's thread, one
// as it is about to be shown, not when the list is filled; one whose bytes cannot be had draws
// nothing and keeps its place.
TEST(ImageLists, PicturesReadAsTheyDecodeAreReadOnTheListsThread) {
  std::ifstream in(skin_test::TestDataDir() + "/red8.png", std::ios::binary);
  const std::vector<uint8_t> png{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_FALSE(png.empty());
  // The reader runs on the list's thread while the test looks on, so the counters are atomic. The
  // second counts reads made on the test's own thread, which must stay at 0.
  std::atomic<int> reads{0}, readsHere{0};
  const std::thread::id here = std::this_thread::get_id();
  auto picture = [&](bool readable) {
    // The counters and the bytes are captured by reference and so must outlive the list, which is
    // declared after them. `readable` is captured by value, since the parameter is gone once the
    // lambda returns.
    return skl::EncodedPicture{nullptr, 0, nullptr, [&, readable](std::vector<uint8_t>* bytes) {
                                 ++reads;
                                 if (std::this_thread::get_id() == here) ++readsHere;
                                 if (readable) *bytes = png;
                                 return readable;
                               }};
  };
  CSKLImageListCom list(u"stored");
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(list.AddEncoded(picture(true)));
  // Accepted like the others, because that its bytes cannot be read shows only when they are asked
  // for.
  ASSERT_TRUE(list.AddEncoded(picture(false)));
  EXPECT_FALSE(list.AddEncoded(skl::EncodedPicture{})) << "neither bytes nor a way to read them";
  ASSERT_EQ(list.GetImageCount(), 5);
  EXPECT_EQ(reads, 0);
  EXPECT_EQ(list.GetImageSize(0).cx, 0) << "not known before its bytes are read";
  // Starts frame 0 before anyone asks for it; otherwise the first Get would find nothing begun.
  list.DecodeAhead(0);
  // Each frame is asked for once the list's thread has begun it, as a strip playing at its pace does.
  auto begun = [&](int frames) { return test_child::Eventually([&] { return reads >= frames; }); };
  for (int i = 0; i < 4; ++i) {
    // Frame i is the read numbered i + 1. Waiting for it ensures that Get finds the frame begun
    // and has no cause to decode it on this thread.
    ASSERT_TRUE(begun(i + 1));
    const skl::PixmapPtr* p = list.Get(i);
    ASSERT_TRUE(p && *p);
    EXPECT_EQ((*p)->Pixel(3, 3), 0xFFC82828u);
    // The width was 0 before and is known now that the bytes have been read.
    EXPECT_EQ(list.GetImageSize(i).cx, 8);
    EXPECT_LE(list.FramesHeld(), 2);
  }
  ASSERT_TRUE(begun(5));
  // The fifth read fails, so there is no picture to hand out, but the count stays 5 and the other
  // frames keep their indexes.
  EXPECT_EQ(list.Get(4), nullptr);
  EXPECT_EQ(list.GetImageCount(), 5);
  EXPECT_EQ(readsHere, 0);
  EXPECT_EQ(list.DecodedInPlace(), 0);
  list.Get(1);  // the next one is being read when the list empties
  list.DeleteImageList();
  EXPECT_EQ(list.GetImageCount(), 0);
}

}  // namespace
