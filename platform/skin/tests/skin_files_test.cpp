// Opening skins: the program skins hold what the shell's windows look up; broken or missing
// files give no skin and a log line; resources come by type and name.
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>

#include "platform/skin/skl_host.h"
#include "platform/skin/skl_image.h"
#include "platform/skin/skl_test_api.h"
#include "platform/win/resources.h"
#include "skin_fixture.h"

namespace {

using skin_test::ProgramDir;
using skin_test::TakeLog;
using skin_test::TestSkin;

// Turns both UTF-8 paths into UTF-16 and asks the facade for the skin. The converted strings are
// temporaries that last until the call returns, so nothing here outlives it. The result is null
// when a file is refused, so callers check it before use.
CSKLRes* Open(const std::string& skl, const std::string& skn) {
  return SKLGetSKLFacade()->OpenSkinW(platform::Utf8ToUtf16(skl).c_str(), platform::Utf8ToUtf16(skn).c_str(),
                                      0, 0, 0);
}

// True when some line holds the part as a plain substring. TakeLog() empties the log as it returns
// it, so tests call it once before the step they watch; otherwise an older line could satisfy the
// search.
bool Logged(const std::vector<std::string>& lines, const std::string& part) {
  for (const auto& l : lines)
    if (l.find(part) != std::string::npos) return true;
  return false;
}

// One thing to look up: the form name goes to CreateSkyloom, the type and caption to
// GetObjectByCaption on the form that comes back.
struct Lookup {
  const char16_t* form;
  int type;
  const char16_t* caption;
};

// Makes a fresh form for each lookup and destroys it again, so no lookup depends on what another
// did to the form. If a form cannot be created, ASSERT_NE leaves just this helper: the remaining
// lookups are skipped and the calling test goes on.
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
  // Drops lines left by earlier tests, so the "cannot read" check further down speaks for this
  // skin alone.
  TakeLog();
  CSKLRes* skin = Open(ProgramDir() + "skin/Orvanta.skl", ProgramDir() + "skin/Orvanta.skn");
  // The streamed message is evaluated on failure only. On success the log stays untaken and is
  // still there for the later check.
  ASSERT_NE(skin, nullptr) << ::testing::PrintToString(TakeLog());
  WCHAR version[260] = {};
  ASSERT_TRUE(skin->GetSklVersion(version, 260));
  EXPECT_EQ(std::u16string(version), u"1.0.0.1");
  // The buffer is reused. Both versions have the same length, so the second fills exactly what the
  // first wrote.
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
  // The cast rests on the type asked for in the lookup; change one and the other has to follow.
  auto* notice = static_cast<CSKLStaticCom*>(tips->GetObjectByCaption(SKL_TYPE_STATIC, u"Static_Tips", 0));
  notice->SetText2(u"短");
  // GetRect's result is kept by value, because the next SetText2 resizes the same object.
  const RECT shortText = notice->GetRect();
  notice->SetText2(u"这是一条比较长的系统提示，用来看看窗口能不能跟着变宽。");
  const RECT longText = notice->GetRect();
  EXPECT_EQ(shortText.right - shortText.left, 120);  // its least width
  EXPECT_GT(longText.right - longText.left, 200);
  // The notice grows to the right: its left edge stays put while the width goes from 120 to more
  // than 200.
  EXPECT_EQ(longText.left, shortText.left);
  skin->DestroySkyloom(tips);
  // The title sits in the foreground form, where the window base looks for it.
  CSkyloomCom* box = skin->CreateSkyloom(u"Skyloom_SystemNotify", nullptr);
  // The search starts at the foreground form, not at the root. ExpectForms already found this
  // title from the root, which would also succeed if the title sat in another nested form.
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
  // Picture headers are read while the skin opens, and one that fails logs "cannot read". This
  // therefore also covers pictures that the list above does not name.
  EXPECT_FALSE(Logged(TakeLog(), "cannot read"));

  CSKLRes* game = Open(ProgramDir() + "skin/GameSkin.skl", ProgramDir() + "skin/GameSkin.skn");
  ASSERT_NE(game, nullptr);
  // The same form name exists in both skins, but with other captions inside: the icon button is
  // Btn_Icon here and Button_Icon in the first skin, so the lookup lists cannot be shared.
  ExpectForms(game, {{u"Skyloom_SystemNotify", SKL_TYPE_BUTTON, u"Btn_Icon"},
                     {u"Skyloom_SystemNotify", SKL_TYPE_BUTTON, u"Button_Save"},
                     {u"Skyloom_SystemNotify", SKL_TYPE_BUTTON, u"Btn_SysClose"}});
  EXPECT_NE(game->GetResObject(SKL_RES_IMAGE, u"Query.Icon"), nullptr);
}

// The live room's form holds every panel at the place its binding looks for it, with the type it
// asks for; the item templates, the pop-ups, the menus and the follow pictures are there too.
TEST(SkinFiles, TheRoomSkinHoldsEveryPanelWhereItsBindingLooks) {
  // Empties the log for the "cannot read" check at the end of the test, which then covers the
  // opening and everything done with the room, the picker and the menus.
  TakeLog();
  CSKLRes* skin = Open(ProgramDir() + "skin/Orvanta.skl", ProgramDir() + "skin/Orvanta.skn");
  ASSERT_NE(skin, nullptr) << ::testing::PrintToString(TakeLog());
  CSkyloomCom* room = skin->CreateSkyloom(u"Skyloom_VideoLive", nullptr);
  ASSERT_NE(room, nullptr);
  // One-letter names keep the table below readable; they stand for the four types it uses most.
  constexpr int F = SKL_TYPE_FORM, B = SKL_TYPE_BUTTON, S = SKL_TYPE_STATIC, D = SKL_TYPE_FREEDRAW;
  // One parent and child pair. A null parent means the room form itself, and the type is the
  // child's, since the parent's type is found by trying several.
  struct Nested {
    const char16_t* parent;  // looked up from the form's root, as a form unless it is a static or a control
    int type;
    const char16_t* caption;
  };
  // Rows do not depend on their order, as both ends are looked up anew for each. The parent
  // matters because captions repeat: Button_End sits in two panels and ScrollContainer in three,
  // so a search from the root could find the wrong one and still pass.
  const Nested tree[] = {
      {nullptr, F, u"UIForm_BG"},
      {nullptr, F, u"UIForm_FG"},
      {nullptr, B, u"Btn_SysClose"},
      {nullptr, B, u"Btn_SysMin"},
      {u"UIForm_FG", F, u"UIForm_Top"},
      {u"UIForm_Top", SKL_TYPE_SIMPLEEDIT, u"SimpleEdit_ChannelID"},
      {u"UIForm_Top", B, u"Button_OnlineNumber"},
      {u"UIForm_Top", F, u"UIForm_SysBtnNormal"},
      {u"UIForm_SysBtnNormal", B, u"Button_ContactOffcial"},
      {u"UIForm_SysBtnNormal", B, u"Button_Collect"},
      {u"UIForm_SysBtnNormal", B, u"Button_Ticket"},
      {u"UIForm_SysBtnNormal", SKL_TYPE_CHECKBOX, u"CheckBox_TopMost"},
      {u"UIForm_SysBtnNormal", B, u"Button_Mobile"},
      {u"UIForm_SysBtnNormal", B, u"Btn_Return"},
      {u"UIForm_FG", F, u"UIForm_Video"},
      {u"UIForm_Video", S, u"Static_VideoReady"},
      {u"Static_VideoReady", S, u"Static_Ready"},
      {u"UIForm_Video", F, u"UIForm_VideoLive"},
      {u"UIForm_VideoLive", D, u"SKLFreeDrawCtrl_VideoLive"},
      {u"SKLFreeDrawCtrl_VideoLive", F, u"UIForm_SingerInfo"},
      {u"UIForm_SingerInfo", SKL_TYPE_LOGO, u"LogoObj_SingerHead"},
      {u"UIForm_SingerInfo", S, u"Static_SingerName"},
      {u"UIForm_SingerInfo", B, u"Button_FansNumber"},
      {u"SKLFreeDrawCtrl_VideoLive", F, u"UIForm_Control"},
      {u"UIForm_Control", SKL_TYPE_SLIDER, u"SliderBar_Voice"},
      {u"UIForm_Control", SKL_TYPE_CHECKBOX, u"CheckBox_Speaker"},
      {u"UIForm_Control", B, u"Button_Report"},
      {u"SKLFreeDrawCtrl_VideoLive", S, u"Static_BlessDoor"},
      {u"UIForm_FG", F, u"UIForm_Middle"},
      {u"UIForm_Middle", F, u"UIForm_SceneMsg"},
      {u"UIForm_SceneMsg", SKL_TYPE_SHOWRICHEDIT, u"SKLShowRichEdit_SceneMsg"},
      {u"UIForm_SceneMsg", B, u"Button_End"},
      {u"UIForm_SceneMsg", B, u"Button_DoubleOO_In"},
      {u"UIForm_SceneMsg", B, u"Button_Bonus"},
      {u"UIForm_Middle", F, u"UIForm_PublicChat"},
      {u"UIForm_PublicChat", F, u"PublicChat"},
      {u"PublicChat", SKL_TYPE_SHOWRICHEDIT, u"SKLShowRichEdit_PublicChat"},
      {u"PublicChat", B, u"Button_End"},
      {u"PublicChat", B, u"Button_FansTask"},
      {u"Button_FansTask", SKL_TYPE_ANIMATION, u"Animate_FansTask"},
      {u"PublicChat", F, u"UIForm_Collect_Sun"},
      {u"UIForm_PublicChat", F, u"UIForm_Send"},
      {u"UIForm_Send", SKL_TYPE_RICHEDIT, u"RichEdit_Send"},
      {u"UIForm_Send", S, u"Static_SendPrompt"},
      {u"UIForm_Send", B, u"Button_SendMsg"},
      {u"UIForm_Send", B, u"Button_VideoFace"},
      {u"UIForm_PublicChat", F, u"Middle_Splitter"},
      {u"Middle_Splitter", B, u"Button_Up"},
      {u"Middle_Splitter", B, u"Button_Down"},
      {u"UIForm_PublicChat", F, u"UIForm_GameBox"},
      {u"UIForm_GameBox", F, u"UIForm_GameList"},
      {u"UIForm_Middle", F, u"UIForm_ScenePersent"},
      {u"UIForm_FG", F, u"UIForm_Right"},
      {u"UIForm_Right", F, u"UIForm_MyInfo"},
      {u"UIForm_MyInfo", SKL_TYPE_LOGO, u"LogoObj_MyHead"},
      {u"UIForm_MyInfo", D, u"SKLFreeDrawCtrl_Wealth"},
      {u"UIForm_MyInfo", S, u"Static_NickName"},
      {u"UIForm_Right", F, u"UIForm_ADShow"},
      {u"UIForm_ADShow", D, u"SKLFreeDrawCtrl_ADShow"},
      {u"SKLFreeDrawCtrl_ADShow", SKL_TYPE_RADIOBOX, u"RadioBox_Pic"},
      {u"SKLFreeDrawCtrl_ADShow", F, u"UIForm_ADSelectList"},
      {u"UIForm_Right", F, u"UIForm_Contribution"},
      {u"UIForm_Contribution", SKL_TYPE_TAB, u"TabCtrl_DayWeek"},
      {u"TabCtrl_DayWeek", F, u"UIForm_Day"},
      {u"TabCtrl_DayWeek", F, u"UIForm_Week"},
      {u"UIForm_Day", SKL_TYPE_SCROLLCONTAINER, u"ScrollContainer"},
      {u"UIForm_Week", SKL_TYPE_SCROLLCONTAINER, u"ScrollContainer"},
      {u"UIForm_Right", F, u"UIForm_Guard"},
      {u"UIForm_Guard", B, u"Button_OpenGuard"},
      {u"UIForm_Guard", S, u"Static_Num"},
      {u"UIForm_Guard", SKL_TYPE_SCROLLCONTAINER, u"ScrollContainer"},
      {u"UIForm_Guard", S, u"Static_None"},
      {u"UIForm_Right", F, u"UIForm_MobileDown"},
      {u"UIForm_MobileDown", B, u"Button_IOS"},
      {u"UIForm_MobileDown", B, u"Button_Android"},
      {u"UIForm_Right", F, u"UIForm_RightBottom"},
      {u"UIForm_Right", F, u"UIForm_SingerTask"},
      {u"UIForm_FG", S, u"VideoBorderStatic_BG_NewYear"},
      {u"UIForm_FG", S, u"Static_VideoWait"},
      {u"Static_VideoWait", F, u"UIForm_ChannelWait"},
      {u"UIForm_ChannelWait", D, u"SKLFreeDrawCtrl_ChannelWait"},
      {u"UIForm_ChannelWait", S, u"Static_ChannelWait"},
      {u"UIForm_ChannelWait", B, u"Btn_Close"},
  };
  // Finds an object whose type the caller does not give, by trying form, static, free draw, button
  // and tab in that order; the first hit wins. A caption that belongs to another type, such as a
  // logo or slider, gives null, so a new parent of such a type needs its type added here.
  auto find = [&](const char16_t* caption) -> CSkinObjResBaseCom* {
    for (int type : {F, S, D, B, SKL_TYPE_TAB})
      if (CSkinObjResBaseCom* o = room->GetObjectByCaption(type, caption, 0)) return o;
    return nullptr;
  };
  for (const Nested& n : tree) {
    SCOPED_TRACE(platform::Utf16ToUtf8(n.caption));
    CSkinObjResBaseCom* parent = n.parent ? find(n.parent) : room;
    // A missing parent ends the test here, before it is dereferenced. The trace shows the child's
    // caption, so look up the row to see which parent was meant.
    ASSERT_NE(parent, nullptr);
    CSkinObjResBaseCom* child = parent->GetObjectByCaption(n.type, n.caption, 0);
    ASSERT_NE(child, nullptr);
  }
  CSkinObjResBaseCom* games = find(u"UIForm_GameList");
  // The captions count from 1, Button_Entry1 to Button_Entry9, so the loop does too.
  for (int i = 1; i <= 9; ++i) {
    const std::u16string caption = u"Button_Entry" + platform::Utf8ToUtf16(std::to_string(i));
    EXPECT_NE(games->GetObjectByCaption(B, caption.c_str(), 0), nullptr) << i;
  }
  // Nine game buttons 35 apart fit in one row.
  EXPECT_GE(games->GetRect().right - games->GetRect().left, 35 * 9 - 4);
  // The jump buttons, placed by the program under the display's bottom right, stay inside their
  // panels.
  for (const char16_t* panel : {u"UIForm_SceneMsg", u"PublicChat"}) {
    SCOPED_TRACE(platform::Utf16ToUtf8(panel));
    CSkinObjResBaseCom* form = find(panel);
    // The display is found by type because its caption differs between the two panels. Only direct
    // children are looked at, so a display nested deeper would leave this null.
    CSkinObjResBaseCom* display = nullptr;
    for (int i = 0; i < form->GetSubObjectCount(); ++i)
      if (form->GetSubObject(i)->GetType() == SKL_TYPE_SHOWRICHEDIT) display = form->GetSubObject(i);
    ASSERT_NE(display, nullptr);
    const RECT end = form->GetObjectByCaption(B, u"Button_End", 0)->GetRect();
    const RECT d = display->GetRect(), f = form->GetRect();
    // The button's own height is added under the display's bottom edge. With a display ending at
    // 300 and a button 20 high, the panel has to reach at least 320.
    EXPECT_LE(d.bottom + (end.bottom - end.top), f.bottom);
    EXPECT_LE(d.right, f.right);
  }
  // The splitter: the chat's top moved up by 196 takes the scene messages' place.
  EXPECT_EQ(find(u"UIForm_PublicChat")->GetRect().top - 196, find(u"UIForm_SceneMsg")->GetRect().top);

  // Rank rows: three of 40 in the collapsed 146, ten (later ones 24 high) in the grown 321.
  CSkinObjResBaseCom* ranks = find(u"UIForm_Contribution");
  auto* day = static_cast<CSKLScrollContainerCom*>(
      find(u"UIForm_Day")->GetObjectByCaption(SKL_TYPE_SCROLLCONTAINER, u"ScrollContainer", 0));
  // The collapsed height must be checked before the rows go in and the panel is resized, since the
  // grown height below is worked out from the same 146.
  EXPECT_EQ(ranks->GetRect().bottom - ranks->GetRect().top, 146);
  for (int i = 0; i < 10; ++i) {
    // The container builds the row from its item template and returns it. The lookups that follow
    // check the template through the row it made.
    CSkinObjResBaseCom* item = day->InsertItem(-1, TRUE);
    ASSERT_NE(item, nullptr);
    for (auto [type, caption] : {std::pair{S, u"Static_Rank"},
                                 {SKL_TYPE_LOGO, u"LogoObj_Head"},
                                 {S, u"Static_Flag"},
                                 {S, u"Static_NickName"},
                                 {S, u"Static_Point"}})
      ASSERT_NE(item->GetObjectByCaption(type, caption, 0), nullptr) << platform::Utf16ToUtf8(caption);
    // The first three rows keep the template's height; from the fourth on they shrink to 24 from
    // an unchanged top edge. The rows then take 3 * 40 + 7 * 24 = 288 in all.
    if (i >= 3) {
      RECT r = item->GetRect();
      r.bottom = r.top + 24;
      item->SetRect(r);
    }
  }
  // Index 2 is the third row: three rows of 40 need 120 of the collapsed 146, and the rest is left
  // for what the panel holds around the list.
  EXPECT_LE(day->GetItem(2)->GetRect().bottom, day->GetRect().bottom);
  RECT grown = ranks->GetRect();
  // 146 + 25 * 7 is 321: the seven later rows are given 25 each, one more than their height of 24.
  grown.bottom = grown.top + 146 + 25 * 7;
  // Only the outer panel is resized. The ten rows need 288, more than the collapsed panel had, so
  // the next check holds only if the list inside grew along with it.
  ranks->SetRect(grown);
  EXPECT_LE(day->GetItem(9)->GetRect().bottom, day->GetRect().bottom);
  // A 24-high row keeps its name and points on its middle.
  const RECT row = day->GetItem(5)->GetRect();
  const RECT name = day->GetItem(5)->GetObjectByCaption(S, u"Static_NickName", 0)->GetRect();
  // Equal gaps above and below mean the name is centred. The row was made 40 high and then cut to
  // 24, so this fails if the name keeps its old offset from the top: a name 14 high must move to 5
  // below the row's top.
  EXPECT_EQ(name.top - row.top, row.bottom - name.bottom);

  // Guard seats: three to a row under the rank panel's collapsed height; six when grown to 174.
  CSkinObjResBaseCom* guard = find(u"UIForm_Guard");
  // Measured from the rank panel's top because that panel is still grown to 321 at this point and
  // its bottom has moved. 147 is the collapsed 146 and a gap of 1.
  EXPECT_EQ(guard->GetRect().top, ranks->GetRect().top + 147);
  auto* seats = static_cast<CSKLScrollContainerCom*>(
      guard->GetObjectByCaption(SKL_TYPE_SCROLLCONTAINER, u"ScrollContainer", 0));
  // The second value is the gap between rows; the check on seat 3 below counts on it being 1.
  seats->SetSpaceValue(0, 1);
  for (int i = 0; i < 6; ++i) {
    CSkinObjResBaseCom* seat = seats->InsertItem(-1, TRUE);
    ASSERT_NE(seat, nullptr);
    for (auto [type, caption] : {std::pair{SKL_TYPE_LOGO, u"LogoObj_Head"},
                                 {S, u"Static_Flag"},
                                 {S, u"Static_FlagLevel"},
                                 {S, u"Static_NickName"}})
      ASSERT_NE(seat->GetObjectByCaption(type, caption, 0), nullptr) << platform::Utf16ToUtf8(caption);
  }
  EXPECT_EQ(guard->GetRect().bottom - guard->GetRect().top, 104);
  EXPECT_LE(seats->GetItem(2)->GetRect().bottom, seats->GetRect().bottom);
  // Seat 3 lying right under seat 0 shows that seats 0 to 2 filled the first row. The added 1 is
  // the gap set above.
  EXPECT_EQ(seats->GetItem(3)->GetRect().top, seats->GetItem(0)->GetRect().bottom + 1);
  RECT tall = guard->GetRect();
  // 174 is 70 more than the collapsed 104, and the second row of seats has to fit into that.
  tall.bottom = tall.top + 174;
  guard->SetRect(tall);
  EXPECT_LE(seats->GetItem(5)->GetRect().bottom, seats->GetRect().bottom);
  // The panels, lists and rows found above belong to the room, so none of those pointers is used
  // after this line.
  skin->DestroySkyloom(room);

  // The emoticon picker: 16 x 6 cells of 31 px, the member page and its buttons in the tab.
  CSkyloomCom* faces = skin->CreateSkyloom(u"Skyloom_VideoShowFace", nullptr);
  ASSERT_NE(faces, nullptr);
  auto* tab =
      static_cast<CSKLTabCtrlCom*>(faces->GetObjectByCaption(SKL_TYPE_TAB, u"TabCtrl_VideoShowFace", 0));
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(tab->GetItemCount(), 3);
  // Searched from the tab rather than from the form, which also proves that the grid lies inside
  // the tab control.
  CSkinObjResBaseCom* grid = tab->GetObjectByCaption(D, u"SKLFreeDrawCtrl_VideoShowFace", 0);
  ASSERT_NE(grid, nullptr);
  // 16 * 31 is 496 wide and 6 * 31 is 186 high. The size must match exactly, as a grid off by a
  // few pixels would no longer divide into whole cells.
  EXPECT_EQ(grid->GetRect().right - grid->GetRect().left, 16 * 31);
  EXPECT_EQ(grid->GetRect().bottom - grid->GetRect().top, 6 * 31);
  EXPECT_NE(tab->GetObjectByCaption(S, u"Static_OpenVIP", 0), nullptr);
  EXPECT_NE(tab->GetObjectByCaption(B, u"Button_VIPIntroduce", 0), nullptr);
  EXPECT_NE(tab->GetObjectByCaption(B, u"Button_VIPOpen", 0), nullptr);
  skin->DestroySkyloom(faces);
  ExpectForms(skin, {{u"Skyloom_MobileDownload", F, u"UIForm_FG"},
                     {u"Skyloom_MobileDownload", B, u"Btn_SysClose"},
                     {u"Skyloom_MobileDownload", B, u"Button_iosDownload"},
                     {u"Skyloom_MobileDownload", B, u"Button_AndroidDownload"}});

  // Menu names with the command ids they must hold, in order. The whole lists are compared below,
  // so a missing, extra or swapped item fails alike.
  const std::pair<const char16_t*, std::vector<UINT>> menus[] = {
      {u"PopupMenu_ChannelInvite_DropDown", {690, 691}},
      {u"PopupMenu_VideoLiveUser_Rclick", {801, 802, 803}},
      {u"PopupMenu_ChannelReport", {720, 722}}};
  for (const auto& [name, ids] : menus) {
    auto* menu = static_cast<CSKLPopupMenuCom*>(skin->GetResObject(SKL_TYPE_POPUPMENU, name));
    ASSERT_NE(menu, nullptr) << platform::Utf16ToUtf8(name);
    std::vector<UINT> got;
    for (const auto& item : menu->items()) got.push_back(item.id);
    EXPECT_EQ(got, ids);
  }
  // The names mix a dot and an underscore before the state, as in Btn_VideoAttention.Normal and
  // Btn_VideoAttention_Hot; they have to stay spelled as they are.
  for (const char16_t* image :
       {u"Btn_VideoAttention.Normal", u"Btn_VideoAttention_Hot", u"Btn_VideoAttention.Press",
        u"Btn_VideoNoAttention_Normal", u"Btn_VideoNoAttention_Hot", u"Btn_VideoNoAttention_Press"})
    EXPECT_NE(skin->GetResObject(SKL_RES_IMAGE, image), nullptr) << platform::Utf16ToUtf8(image);
  EXPECT_FALSE(Logged(TakeLog(), "cannot read"));
}

// In a window: the connecting overlay takes the clicks meant for the room under it but its own close
// button; once it is gone the room's controls get them, the fans-task sparkle leaving its click to
// the button it decorates.
TEST(SkinFiles, TheRoomsOverlayKeepsClicksFromThePanelsUntilItGoes) {
  CSKLRes* skin = Open(ProgramDir() + "skin/Orvanta.skl", ProgramDir() + "skin/Orvanta.skn");
  ASSERT_NE(skin, nullptr);
  // The window shows the form from the skin just opened, so the clicks below pass through real hit
  // testing instead of a lookup by caption.
  skin_test::FormWindow w(u"Skyloom_VideoLive", skin);
  ASSERT_NE(w.form(), nullptr);
  namespace st = skl::testing;
  // Returns the control that reported a click since the last call, and clears the notes for the
  // next one. It gives null unless there was exactly one report, so a click that reached both the
  // overlay and the button beneath it would fail too.
  auto clicked = [&] {
    const auto clicks = skin_test::NotesOf(WM_SKL_CLICK);
    skin_test::Notes().clear();
    // The click message carries the control's pointer in wParam; it is compared as an identity and
    // not dereferenced.
    return clicks.size() == 1 ? reinterpret_cast<CSkinObjResBaseCom*>(clicks[0].wParam) : nullptr;
  };
  CSkinObjResBaseCom* overlay = st::Find(w.hwnd(), u"Static_VideoWait");
  ASSERT_NE(overlay, nullptr);
  // The click is aimed at the place of the send button, which the overlay covers, so the overlay
  // is expected to report it.
  ASSERT_TRUE(st::Click(w.hwnd(), u"Button_SendMsg"));
  EXPECT_EQ(clicked(), overlay);
  // Btn_Close is a descendant of the overlay, and the deeper control wins over the one that holds
  // it.
  ASSERT_TRUE(st::Click(w.hwnd(), u"Btn_Close"));
  EXPECT_EQ(clicked(), st::Find(w.hwnd(), u"Btn_Close"));
  // From here on the same click on Button_SendMsg must reach the button itself. Hiding the overlay
  // is the one thing that changed in between.
  overlay->SetVisible2(FALSE, TRUE, 0);
  for (const char16_t* caption :
       {u"Button_SendMsg", u"Static_SendPrompt", u"Button_Ticket", u"Button_OpenGuard"}) {
    ASSERT_TRUE(st::Click(w.hwnd(), caption)) << platform::Utf16ToUtf8(caption);
    EXPECT_EQ(clicked(), st::Find(w.hwnd(), caption)) << platform::Utf16ToUtf8(caption);
  }
  CSkinObjResBaseCom* fansTask = st::Find(w.hwnd(), u"Button_FansTask");
  // Button and sparkle are both shown explicitly, so the result does not hang on how the skin
  // first shows them.
  fansTask->SetVisible2(TRUE, FALSE, 0);
  st::Find(w.hwnd(), u"Animate_FansTask")->SetVisible2(TRUE, FALSE, 0);
  // Aimed at the animation, yet the button has to be the one that reports, and just once.
  ASSERT_TRUE(st::Click(w.hwnd(), u"Animate_FansTask"));
  EXPECT_EQ(clicked(), fansTask);
}

// A window is moved by the band its skin names as its title, where no control lies: there it
// answers WM_NCHITTEST with HTCAPTION; on a control, below the band and in forms without one, the
// point is the client's.
TEST(SkinFiles, TitleBandsMoveTheirWindowsWhereNoControlLies) {
  // The Win32 values of HTCLIENT and HTCAPTION.
  constexpr LRESULT kClient = 1, kCaption = 2;
  struct Case {
    const char* skin;
    const char16_t* form;
    // In the window's client coordinates; turned into screen coordinates before the message is
    // sent.
    POINT at;
    LRESULT hit;
  };
  // Several forms appear with points both inside and outside the band, so an answer that was the
  // same for the whole window would fail one of them.
  const Case cases[] = {
      {"Orvanta", u"Skyloom_VideoLive", {60, 20}, kCaption},      // over the title, which takes no mouse
      {"Orvanta", u"Skyloom_VideoLive", {300, 20}, kClient},      // the online count's button
      {"Orvanta", u"Skyloom_VideoLive", {60, 45}, kClient},       // under the top bar
      {"Orvanta", u"Skyloom_SystemNotify", {150, 15}, kCaption},  // the text is drawn under it
      {"Orvanta", u"Skyloom_SystemNotify", {340, 18}, kClient},   // the close button
      {"Orvanta", u"Skyloom_SystemNotify", {150, 100}, kClient},
      {"Orvanta", u"Skyloom_GetBonus", {40, 10}, kCaption},
      {"Orvanta", u"Skyloom_GuestTips", {100, 5}, kClient},  // a notice: not moved
      {"GameSkin", u"Skyloom_CarGame", {100, 15}, kCaption},
      {"GameSkin", u"Skyloom_CarGame", {340, 18}, kClient},
      {"GameSkin", u"Skyloom_AutoHangUp_Setting", {100, 15}, kCaption},
  };
  // Opened skins by name, so the eleven cases open two skins rather than eleven.
  std::map<std::string, CSKLRes*> skins;
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.form) + " at " + std::to_string(c.at.x) + "," +
                 std::to_string(c.at.y));
    const std::string base = ProgramDir() + "skin/" + c.skin;
    // A reference into the map: operator[] inserts a null pointer the first time a name comes up,
    // and the assignment on the next line stores the opened skin for later cases.
    CSKLRes*& skin = skins[c.skin];
    if (!skin) skin = Open(base + ".skl", base + ".skn");
    ASSERT_NE(skin, nullptr);
    // Made anew for each case and gone at the end of the round, so windows of earlier cases cannot
    // get in the way.
    skin_test::FormWindow w(c.form, skin);
    ASSERT_NE(w.form(), nullptr);
    POINT screen = c.at;
    // WM_NCHITTEST carries screen coordinates in its lParam, x in the low word and y in the high
    // word. The casts to WORD keep the low 16 bits, which is how a negative coordinate travels.
    ClientToScreen(w.hwnd(), &screen);
    EXPECT_EQ(SendMessageW(w.hwnd(), WM_NCHITTEST, 0,
                           MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y))),
              c.hit);
  }
}

TEST(SkinFiles, ABrokenOrMissingFileGivesNoSkinAndALogLine) {
  TestSkin();
  // The process id keeps test runs that go on at the same time out of each other's folder.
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
    // All cases write to the same path. For the case without contents nothing is written, so a
    // file left by an earlier round or run must be gone first.
    unlink(path.c_str());
    // The stream is a temporary that closes at the end of this statement, so the contents are on
    // disk before Open reads them.
    if (c.skl) std::ofstream(path) << c.skl;
    // Drained right before the call, so the message found next comes from this case and not from
    // the one before it.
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

// Gives the opening text repeated, then the closing text repeated: with "<a>", "</a>" and 2 it
// returns "<a><a></a></a>". Reserving first matters at the sizes used below, where 200,000 levels
// of 25 characters make five million.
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
    // The skin's pictures are looked for beside its resource file, so the copy has to be in this
    // folder. The braces close both streams before anything reads it.
    std::ifstream in(good + "/red8.png", std::ios::binary);
    std::ofstream(dir + "/red8.png", std::ios::binary) << in.rdbuf();
  }

  // Unlike the cases of the previous test, skl and skn hold paths here, not contents.
  struct Refused {
    const char* name;
    std::string skl, skn;
    const char* expectInLog;
  };
  const std::string deepForms =
      "<Skin><Form name=\"a\">" + Nested("<Form caption=\"f\">", "</Form>", 200000) + "</Form></Skin>";
  const std::string deepMenu =
      "<Resources><Menu name=\"m\">" + Nested("<Item id=\"1\">", "</Item>", 200000) + "</Menu></Resources>";
  // Each row pairs the bad file with a good one of the other kind, so the refusal and its message
  // can be put down to the bad file.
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
  // 0xE4 starts a UTF-8 character of three bytes, but the file ends after the second.
  std::ofstream(dir + "/cut.skl") << "<Skin><Form name=\"a\" text=\"\xE4\xB8";
  // The length is given because a string built from the bare literal would end at its first NUL.
  // It counts 29 bytes of well-formed skin, the NUL, five more bytes and the literal's own
  // terminator: 36. A reader that stopped at the NUL would see a good file and open it.
  std::ofstream(dir + "/nul.skl") << std::string("<Skin><Form name=\"a\"/></Skin>\0<Form", 36);
  for (const Refused& c : refused) {
    SCOPED_TRACE(c.name);
    TakeLog();
    EXPECT_EQ(Open(c.skl, c.skn), nullptr);
    EXPECT_TRUE(Logged(TakeLog(), c.expectInLog));
  }

  // Nesting up to the limit still opens; the innermost object is found.
  std::string levels;
  // <Skin>, the named form, 61 nested forms and the button make 64 levels, exactly the limit. One
  // more form here would put the button beyond it.
  for (int i = 0; i < 61; ++i) levels += "<Form caption=\"f\">";
  levels += "<Button caption=\"Button_Deep\"/>";
  for (int i = 0; i < 61; ++i) levels += "</Form>";
  std::ofstream(dir + "/nested.skl") << "<Skin><Form name=\"a\">" << levels << "</Form></Skin>";
  CSKLRes* nested = Open(dir + "/nested.skl", good + "/test.skn");
  ASSERT_NE(nested, nullptr) << ::testing::PrintToString(TakeLog());
  CSkyloomCom* form = nested->CreateSkyloom(u"a", nullptr);
  ASSERT_NE(form, nullptr);
  // Also shows that the search by caption follows the whole nesting down to the last level.
  EXPECT_NE(form->GetObjectByCaption(SKL_TYPE_BUTTON, u"Button_Deep", 0), nullptr);
  nested->DestroySkyloom(form);

  std::string greedy;
  // Every mention of Strip brings in all its frames, so the list asks for 3000 * 8 = 24,000.
  for (int i = 0; i < 3000; ++i) greedy += "Strip,";
  // One fault to a line: a huge frame count, a negative one, a picture that is not a file, and a
  // list that multiplies frames. The list Frames is the sound one, for comparison.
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
  // Taken once and kept, because taking it empties it and several checks below search the same
  // lines.
  const std::vector<std::string> log = TakeLog();
  auto* strip = static_cast<CSKLImageCom*>(skin->GetResObject(SKL_RES_IMAGE, u"Strip"));
  ASSERT_NE(strip, nullptr);
  // The picture is 8 pixels wide and a frame needs at least one pixel, so two billion frames come
  // down to 8, each 8 / 8 = 1 wide.
  EXPECT_EQ(strip->GetFrameCount(), 8);  // one per pixel of width
  EXPECT_EQ(strip->GetWidth(), 1);
  EXPECT_TRUE(Logged(log, "2000000000 frames in a picture 8 pixels wide; 8 taken"));
  auto* backwards = static_cast<CSKLImageCom*>(skin->GetResObject(SKL_RES_IMAGE, u"Backwards"));
  ASSERT_NE(backwards, nullptr);
  // A count below one is read as a single frame, the whole picture.
  EXPECT_EQ(backwards->GetFrameCount(), 1);
  // The picture is left out of the skin rather than failing it: Open succeeded and just this name
  // gives null.
  EXPECT_EQ(skin->GetResObject(SKL_RES_IMAGE, u"Folder"), nullptr);
  EXPECT_TRUE(Logged(log, "image Folder: cannot read"));
  auto* frames = static_cast<CSKLImageListCom*>(skin->GetResObject(SKL_RES_IMAGELIST, u"Frames"));
  ASSERT_NE(frames, nullptr);
  // Naming a picture in a list adds each of its frames, so the one entry Strip gives 8.
  EXPECT_EQ(frames->GetImageCount(), 8);
  auto* list = static_cast<CSKLImageListCom*>(skin->GetResObject(SKL_RES_IMAGELIST, u"Greedy"));
  ASSERT_NE(list, nullptr);
  EXPECT_GT(list->GetImageCount(), 0);
  // The list keeps some frames but fewer than the 24,000 asked for. The exact cap is left open
  // here and in the log check, so it can change without touching this test.
  EXPECT_LT(list->GetImageCount(), 3000 * 8);
  EXPECT_TRUE(Logged(log, "image list Greedy: more than"));
  system(("rm -rf " + dir).c_str());
}

// The skin opens on its pictures' headers; each picture is decoded when first drawn, then kept.
// One whose header reads but whose pixels do not draws nothing, says so once, and its list frame is
// missing rather than empty.
TEST(SkinFiles, PicturesAreDecodedWhenFirstDrawnAndABrokenOneDrawsNothing) {
  TestSkin();
  const std::string dir = "/tmp/skin-lazy-" + std::to_string(getpid());
  mkdir(dir.c_str(), 0755);
  // Holds the good picture's bytes, since three files are made from it: two copies and a broken
  // one.
  std::string red;
  {
    std::ifstream in(skin_test::TestDataDir() + "/red8.png", std::ios::binary);
    red.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::ofstream(dir + "/red8.png", std::ios::binary) << red;
  // Starts as a good 8 x 8 copy, so the skin opens with that size on record; it is overwritten
  // further down.
  std::ofstream(dir + "/changed.png", std::ios::binary) << red;
  // The signature and header chunk of an 8 x 8 picture, then junk where its pixels should be.
  std::ofstream(dir + "/broken.png", std::ios::binary) << red.substr(0, 33) << std::string(64, 'x');
  // Three bands of 8 pixels: the red picture, the broken one, and a bare stretch from 16 to 24 to
  // compare the broken one with.
  std::ofstream(dir + "/lazy.skl") << "<Skin><Form name=\"f\" width=\"24\" height=\"8\">"
                                   << "<Form caption=\"UIForm_Red\" rect=\"0,0,8,8\" image=\"Red\"/>"
                                   << "<Form caption=\"UIForm_Broken\" rect=\"8,0,16,8\" image=\"Broken\"/>"
                                   << "</Form></Skin>";
  std::ofstream(dir + "/lazy.skn") << "<Resources version=\"1\">"
                                   << "<Image name=\"Red\" file=\"red8.png\" frames=\"2\"/>"
                                   << "<Image name=\"Broken\" file=\"broken.png\"/>"
                                   << "<Image name=\"Changed\" file=\"changed.png\"/>"
                                   << "<ImageList name=\"Frames\" images=\"Red,Broken\"/>"
                                   << "</Resources>";
  TakeLog();
  // Other tests in the process decode pictures too, so the checks use the difference from this
  // starting count.
  const int before = skl::PictureFilesDecoded();
  CSKLRes* skin = Open(dir + "/lazy.skl", dir + "/lazy.skn");
  ASSERT_NE(skin, nullptr) << ::testing::PrintToString(TakeLog());
  auto* broken = static_cast<CSKLImageCom*>(skin->GetResObject(SKL_RES_IMAGE, u"Broken"));
  auto* frames = static_cast<CSKLImageListCom*>(skin->GetResObject(SKL_RES_IMAGELIST, u"Frames"));
  ASSERT_TRUE(broken && frames);
  // Sizes come from the headers.
  EXPECT_EQ(broken->GetWidth(), 8);
  EXPECT_EQ(broken->GetHeight(), 8);
  // Two frames of Red and one of Broken: indices 0 and 1 are red, index 2 is the broken picture.
  ASSERT_EQ(frames->GetImageCount(), 3);
  // Red is 8 wide and cut into two frames, so each is 4 wide.
  EXPECT_EQ(frames->GetImageSize(1).cx, 4);
  // Opening the skin and asking for sizes and counts must not decode anything. This has to be
  // checked before the window below draws.
  EXPECT_EQ(skl::PictureFilesDecoded() - before, 0);

  skin_test::FormWindow window(u"f", skin);
  ASSERT_NE(window.form(), nullptr);
  // Painted twice on purpose: the second round would show a picture decoded again, or a failure
  // tried and logged again.
  for (int paint = 0; paint < 2; ++paint) {
    skl::PixmapPtr pixels = window.form()->host().Render();
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels->Pixel(4, 4), 0xFFC82828u);
    // x = 12 is the middle of the broken picture's form and x = 20 lies on the bare stretch, so
    // equal colours mean nothing was drawn there.
    EXPECT_EQ(pixels->Pixel(12, 4), pixels->Pixel(20, 4)) << "the broken picture draws nothing";
  }
  // Red and Broken. The failed attempt counts as one, and Changed is not among them because no
  // form shows it.
  EXPECT_EQ(skl::PictureFilesDecoded() - before, 2) << "the drawn pictures, once each";
  // Asks for the broken picture once more, after the two paints; the count of log lines below
  // includes this request.
  EXPECT_EQ(broken->pixmap(), nullptr);
  const std::vector<std::string> log = TakeLog();
  EXPECT_EQ(std::count_if(log.begin(), log.end(),
                          [](const std::string& l) {
                            return l.find("image Broken: cannot read") != std::string::npos;
                          }),
            1)
      << ::testing::PrintToString(log);

  // The list copies its frames from the pictures already decoded; the broken one gives none.
  const skl::PixmapPtr* first = frames->Get(1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ((*first)->width(), 4);
  EXPECT_EQ((*first)->Pixel(2, 2), 0xFFC82828u);
  // Null itself, not a pointer to an empty picture, so a caller needs one check and not two.
  EXPECT_EQ(frames->Get(2), nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bmp = CreateBitmap(8, 8, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(dc, bmp);
  EXPECT_TRUE(frames->Draw(0, dc, 0, 0));
  EXPECT_FALSE(frames->Draw(2, dc, 0, 0));
  // The bitmap is taken out of the device context first, as GDI does not delete a bitmap that is
  // still selected into one.
  SelectObject(dc, old);
  DeleteObject(bmp);
  DeleteDC(dc);
  // Still two: building the list's frames and drawing from it reused the decoded picture and did
  // not try the broken file again.
  EXPECT_EQ(skl::PictureFilesDecoded() - before, 2);
  EXPECT_TRUE(TakeLog().empty());

  // A file replaced by a picture of another size after the skin opened draws nothing rather than
  // at a size the layout did not plan for.
  cairo_surface_t* other = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 3, 2);
  // Must happen after the skin has read the old header and before the first decode. Changed has
  // not been drawn, so the call to pixmap() below is what meets the new file.
  ASSERT_EQ(cairo_surface_write_to_png(other, (dir + "/changed.png").c_str()), CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(other);
  auto* changed = static_cast<CSKLImageCom*>(skin->GetResObject(SKL_RES_IMAGE, u"Changed"));
  ASSERT_NE(changed, nullptr);
  EXPECT_EQ(changed->pixmap(), nullptr);
  // The width read at opening stays in force, so a layout made from it still holds although the
  // file now says 3.
  EXPECT_EQ(changed->GetWidth(), 8);
  EXPECT_TRUE(
      Logged(TakeLog(), "image Changed: \"" + dir + "/changed.png\" is 3x2 where its header said 8x8"));
  system(("rm -rf " + dir).c_str());
}

TEST(SkinFiles, ResourcesComeByTypeAndNameAndAMissingPictureIsLeftOut) {
  CSKLRes* skin = TestSkin();
  ASSERT_NE(skin, nullptr);
  WCHAR v[8] = {};
  // The size counts the terminator: room for 3 leaves two characters, "T-".
  ASSERT_TRUE(skin->GetSklVersion(v, 3));  // cut to fit
  EXPECT_EQ(std::u16string(v), u"T-");
  auto* image = static_cast<CSKLImageCom*>(skin->GetResObject(SKL_RES_IMAGE, u"Btn.Normal"));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetWidth(), 8);
  EXPECT_EQ(skin->GetResObject(SKL_RES_TEXTSTYLE, u"Btn.Normal"), nullptr);  // wrong type
  EXPECT_EQ(skin->GetResObject(SKL_RES_IMAGE, u"Missing.Picture"), nullptr);
  auto* style = static_cast<CSKLTextStyleCom*>(skin->GetResObject(SKL_RES_TEXTSTYLE, u"Orange_9_LC"));
  ASSERT_NE(style, nullptr);
  // Alpha first, then red, green and blue: opaque FF8C1A.
  EXPECT_EQ(style->format().color, 0xFFFF8C1Au);
  auto* spinner = static_cast<CSKLImageListCom*>(skin->GetResObject(SKL_RES_IMAGELIST, u"Spinner"));
  ASSERT_NE(spinner, nullptr);
  EXPECT_EQ(spinner->GetImageCount(), 2);
  auto* menu = static_cast<CSKLPopupMenuCom*>(skin->GetResObject(SKL_TYPE_POPUPMENU, u"PopupMenu_Test"));
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->items().size(), 4u);

  // Image lists can be added under new names only.
  static int run = 0;
  // A name already in the skin is refused, as checked below. The counter gives a fresh one when
  // the test is repeated in the same process.
  const std::u16string name = u"Orvanta_Define_Myself_" + platform::Utf8ToUtf16(std::to_string(++run));
  auto* list = static_cast<CSKLImageListCom*>(skin->AddResObject(SKL_RES_IMAGELIST, name.c_str()));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(skin->GetResObject(SKL_RES_IMAGELIST, name.c_str()), list);
  // The name is taken by the line above, so the second request gives null instead of the existing
  // list.
  EXPECT_EQ(skin->AddResObject(SKL_RES_IMAGELIST, name.c_str()), nullptr);
  // The name is new, yet it is refused because of its type: pictures cannot be added this way,
  // only image lists.
  EXPECT_EQ(skin->AddResObject(SKL_RES_IMAGE, u"New.Image"), nullptr);
  HBITMAP bmp = CreateBitmap(3, 2, 1, 32, nullptr);
  EXPECT_TRUE(list->AddBitmap(bmp));
  // Deleted before the list is asked for its size, so the list must not lean on the caller's
  // bitmap.
  DeleteObject(bmp);
  EXPECT_EQ(list->GetImageSize(0).cx, 3);
  // Empties the list but leaves the object in place, which is why its count can still be read on
  // the next line.
  list->DeleteImageList();
  EXPECT_EQ(list->GetImageCount(), 0);

  TakeLog();
  // An unknown form name gives null and a log line that holds the name, which is what the next
  // check looks for.
  EXPECT_EQ(skin->CreateSkyloom(u"Skyloom_Nothing", nullptr), nullptr);
  EXPECT_TRUE(Logged(TakeLog(), "Skyloom_Nothing"));
}

TEST(SkinFiles, AnimatedPicturesDecodeFromMemoryAndDrawAFrame) {
  IVQAnimatedImage* image = TestSkin()->GetVqImageDll()->CreateAnimatedImage();
  ASSERT_NE(image, nullptr);
  const uint8_t junk[] = {1, 2, 3, 4};
  // A failed load leaves the object usable: the same one takes the good picture below.
  EXPECT_FALSE(image->LoadFromMemory(junk, sizeof(junk), 1, -1, -1, -1, 1));
  std::ifstream f(skin_test::TestDataDir() + "/red8.png", std::ios::binary);
  // The extra parentheses around the first argument keep this from being parsed as the declaration
  // of a function.
  std::vector<uint8_t> png((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  ASSERT_TRUE(image->LoadFromMemory(png.data(), static_cast<DWORD>(png.size()), 1, -1, -1, -1, 1));
  EXPECT_EQ(image->GetFrameCount(), 1u);
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bmp = CreateBitmap(16, 16, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(dc, bmp);
  // 8 by 8, the picture's own size, set 4 in from the corner so that part of the bitmap stays
  // untouched.
  RECT r{4, 4, 12, 12};
  EXPECT_TRUE(image->DrawFrame(1, dc, &r, 255));
  uint32_t px[16 * 16] = {};
  BITMAPINFO info{};
  // The negative height asks for rows from the top down, so the pixel at x, y is px[y * 16 + x].
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), 16, -16, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  // GetDIBits wants a bitmap that is not selected into a device context, so this comes before it.
  SelectObject(dc, old);
  GetDIBits(dc, bmp, 0, 16, px, &info, DIB_RGB_COLORS);
  // The point 8, 8 is inside the drawn square and takes the picture's colour; the corner checked
  // next lies outside and stays zero.
  EXPECT_EQ(px[8 * 16 + 8], 0xFFC82828u);
  EXPECT_EQ(px[0], 0u);
  DeleteObject(bmp);
  DeleteDC(dc);
  image->Release();
}

TEST(SkinFiles, AnAnimatedPictureLoadsFromAnImageModule) {
  const std::string pack = "/tmp/skin-pack-" + std::to_string(getpid()) + ".dll";
  std::ifstream f(skin_test::TestDataDir() + "/red8.png", std::ios::binary);
  std::vector<uint8_t> png((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // "#1300" is the Win32 way of writing the number 1300 as a resource name, so the integer ids
  // passed below find these entries. The GIF entry is there to be found and then fail to decode.
  ASSERT_TRUE(platform::WriteResourcePack(pack, {{"PNG", "#1300", png}, {"GIF", "#1801", {1, 2, 3}}}));
  HMODULE module = LoadLibraryW(platform::Utf8ToUtf16(pack).c_str());
  ASSERT_NE(module, nullptr);
  IVQImageEffect* effect = TestSkin()->GetVqImageDll();
  IVQAnimatedImage* image = effect->CreateAnimatedImage();
  EXPECT_TRUE(image->LoadFromResource(module, 1300, u"PNG", 0, -1, -1, -1));
  EXPECT_EQ(image->GetSize().cx, 8);
  // Another type, a missing id, bytes that are no picture, no module: nothing loads.
  IVQAnimatedImage* other = effect->CreateAnimatedImage();
  // Number 1300 exists, but under PNG; the type has to match as well.
  EXPECT_FALSE(other->LoadFromResource(module, 1300, u"GIF", 0, -1, -1, -1));
  EXPECT_FALSE(other->LoadFromResource(module, 1301, u"PNG", 0, -1, -1, -1));
  EXPECT_FALSE(other->LoadFromResource(module, 1801, u"GIF", 0, -1, -1, -1));
  EXPECT_FALSE(other->LoadFromResource(nullptr, 1300, u"PNG", 0, -1, -1, -1));
  // One object went through four failed loads and still holds no frame.
  EXPECT_EQ(other->GetFrameCount(), 0u);
  other->Release();
  image->Release();
  // Both images are released before the module they were given is freed, and the file is removed
  // last.
  FreeLibrary(module);
  unlink(pack.c_str());
}

}  // namespace
