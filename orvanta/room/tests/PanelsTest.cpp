// The room's panels before their behaviour: binding refuses a missing form or owner, and every entry
// point the room window and the channel entry call takes nothing yet.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "orvanta/gifts/effects/EffectPlayWnd.h"
#include "orvanta/gifts/effects/MountEnterInfo.h"
#include "orvanta/gifts/events/ActivityTabObj.h"
#include "orvanta/gifts/events/VideoLiveSingerTaskObj.h"
#include "orvanta/gifts/events/VideoSingerLuckyStarWnd.h"
#include "orvanta/gifts/panel/PackageCatalogue.h"
#include "orvanta/gifts/panel/PresentPanelObj.h"
#include "orvanta/gifts/redpackets/QiangBonusResultWnd.h"
#include "orvanta/gifts/redpackets/VideoBonusDelayWnd.h"
#include "orvanta/gifts/redpackets/VideoBonusDetailWnd.h"
#include "orvanta/gifts/redpackets/VideoShowBonusWnd.h"
#include "orvanta/room/chat/VideoPublicChatObj.h"
#include "orvanta/room/chat/VideoSceneMsgShowObj.h"
#include "orvanta/room/info/MobileDownPanelObj.h"
#include "orvanta/room/info/VideoMyInfoObj.h"
#include "orvanta/room/lists/ADShowObj.h"
#include "orvanta/room/lists/ConsumerRankObj.h"
#include "orvanta/room/lists/GameListObj.h"
#include "orvanta/room/lists/OpenGuardListObj.h"
#include "orvanta/room/video/VideoShowObj.h"

namespace {

using Bind = std::function<bool(CSkinObjResBaseCom*, CWnd*)>;

// Turns the panels' differently typed bind methods into one callable type. Panel and Result are
// deduced from the member pointer, so InitUI and Init fit the same table whether they return an
// integer or a bool.
template <typename Panel, typename Result>
Bind BindWith(Result (Panel::*bind)(CSkinObjResBaseCom*, CWnd*)) {
  // The pointer is captured by value because the parameter is gone once BindWith has returned and
  // the table calls the lambda later.
  return [bind](CSkinObjResBaseCom* form, CWnd* owner) {
    // Each call binds a fresh panel that is destroyed on return, so an earlier successful bind
    // cannot influence the next answer.
    Panel panel;
    // Comparing with zero folds the integer and bool results into the one bool that Bind promises.
    return (panel.*bind)(form, owner) != 0;
  };
}

// One row of the binding table; the name only labels a failure.
struct BindCase {
  const char* panel;
  Bind bind;
};

// Each panel is called four times: form missing, owner missing, both missing, both present. The
// last call shows that the refusals come from the null arguments and not from a panel that refuses
// everything.
TEST(PanelBinding, RefusesAMissingFormOrOwner) {
  const std::vector<BindCase> cases = {
      {"CVideoShowObj", BindWith(&CVideoShowObj::InitUI)},
      {"CVideoSceneMsgShowObj", BindWith(&CVideoSceneMsgShowObj::InitUI)},
      {"CVideoPublicChatObj", BindWith(&CVideoPublicChatObj::InitUI)},
      {"CVideoChatInputObj", BindWith(&CVideoChatInputObj::InitUI)},
      {"CVideoPublicChatShowObj", BindWith(&CVideoPublicChatShowObj::InitUI)},
      {"CPresentPanelObj", BindWith(&CPresentPanelObj::Init)},
      {"CSceneNormalObj", BindWith(&CSceneNormalObj::Init)},
      {"CSceneSpecialObj", BindWith(&CSceneSpecialObj::Init)},
      {"CPackageUIObj", BindWith(&CPackageUIObj::Init)},
      {"CGameListObj", BindWith(&CGameListObj::InitUI)},
      {"CMobileDownPanelObj", BindWith(&CMobileDownPanelObj::InitUI)},
      {"CADShowObj", BindWith(&CADShowObj::InitUI)},
      {"CConsumerRankObj", BindWith(&CConsumerRankObj::InitUI)},
      {"COpenGuardListObj", BindWith(&COpenGuardListObj::InitUI)},
      {"CVideoMyInfoObj", BindWith(&CVideoMyInfoObj::InitUI)},
      {"CActivityTabObj", BindWith(&CActivityTabObj::Init)},
      {"CHairyCrabObj", BindWith(&CHairyCrabObj::Init)},
      {"CVideoLiveSingerTaskObj", BindWith(&CVideoLiveSingerTaskObj::Init)},
      {"CSunshineItemCollectObj", BindWith(&CSunshineItemCollectObj::Init)},
      {"CFuLinMenMgrObj", BindWith(&CFuLinMenMgrObj::Init)},
  };
  // One bare form and one owner serve all rows; neither has controls or a real window set up.
  CSKLFormCom form;
  CWnd owner;
  for (const BindCase& c : cases) {
    // The same four checks run for every row, so without the trace a failure would not say which
    // panel broke.
    SCOPED_TRACE(c.panel);
    // Only one argument is null here and in the next check, so a panel that tests just one of them
    // is caught.
    EXPECT_FALSE(c.bind(nullptr, &owner));
    EXPECT_FALSE(c.bind(&form, nullptr));
    EXPECT_FALSE(c.bind(nullptr, nullptr));
    // A form without any of the panel's controls still binds: its controls stay null.
    EXPECT_TRUE(c.bind(&form, &owner));
  }
}

// The anchor panel's owner is the video view's room, not the argument it is given.
TEST(PanelBinding, AnchorPanelNeedsTheVideoViewsRoom) {
  // The three steps depend on their order: refusal while no video view is bound, success while one
  // is, and the global pointer empty again after the view is destroyed.
  CSKLFormCom form;
  CWnd room;
  CVideoSingerInfoObj singer;
  // The pointer is shared by the whole test program. If an earlier test had left it set, the
  // refusal below would prove nothing, so the test stops here.
  ASSERT_EQ(g_pVideoShowOwnerWnd, nullptr);
  // A valid room is passed and still refused, which shows that the argument does not stand in for
  // the video view's room.
  EXPECT_FALSE(singer.InitUI(&form, &room));
  {
    // The block ends the view's life before the last check, since its destructor is what clears
    // the pointer.
    CVideoShowObj video;
    ASSERT_EQ(video.InitUI(&form, &room), 1);
    EXPECT_EQ(g_pVideoShowOwnerWnd, &room);
    // The owner is null on purpose: the bind can succeed only through the room that the view
    // stored.
    EXPECT_TRUE(singer.InitUI(&form, nullptr));
  }
  // The view takes its room pointer with it, so nothing paints into a room that is gone.
  EXPECT_EQ(g_pVideoShowOwnerWnd, nullptr);
}

// One row of the entry point table. Every result is widened to long so that handlers, counts and
// pointer tests can be compared with zero in one loop.
struct EntryCase {
  const char* entry;
  std::function<long()> call;
};

// Binds all panels to one form and room, then calls each entry point and expects zero. An entry
// point that gains behaviour has to leave this table and get a test of its own.
TEST(PanelEntryPoints, TakeNothingYet) {
  CSKLFormCom form;
  CWnd room;
  // A separate control that is bound to no panel; the handlers get it as the thing clicked,
  // hovered or painted.
  CSKLFormCom control;
  // Only the control is filled in; the other two fields are null.
  SKLFreeDrawInfo paint{&control, nullptr, nullptr};
  SKLRichEditNotify notice{SKL_RN_SCROLLSTATE, &control, 1, 0};

  CVideoShowObj video;
  CVideoSceneMsgShowObj scene;
  CVideoPublicChatObj chat;
  CPresentPanelObj gifts;
  CGameListObj games;
  CMobileDownPanelObj mobile;
  CADShowObj ads;
  CConsumerRankObj ranks;
  COpenGuardListObj guards;
  CActivityTabObj activity;
  CVideoLiveSingerTaskObj task;
  // The panels are bound first so that a zero below comes from the entry point itself and not from
  // a panel without a form. The chain stops at the first refusal.
  ASSERT_TRUE(video.InitUI(&form, &room) && scene.InitUI(&form, &room) && chat.InitUI(&form, &room) &&
              gifts.Init(&form, &room) && games.InitUI(&form, &room) && mobile.InitUI(&form, &room) &&
              ads.InitUI(&form, &room) && ranks.InitUI(&form, &room) && guards.InitUI(&form, &room) &&
              activity.Init(&form, &room) && task.Init(&form, &room));

  // The lambdas hold references to the locals above, so the table must be used inside this test.
  // The braces in long{...} make the compiler reject a result that would not fit.
  const std::vector<EntryCase> cases = {
      {"CVideoShowObj::OnClick", [&] { return long{video.OnClick(&control)}; }},
      {"CVideoShowObj::OnMouseLeave", [&] { return long{video.OnMouseLeave(&control)}; }},
      {"CVideoShowObj::OnFreeDraw", [&] { return long{video.OnFreeDraw(&paint)}; }},
      {"CVideoSceneMsgShowObj::OnClick", [&] { return long{scene.OnClick(&control)}; }},
      {"CVideoSceneMsgShowObj::OnRichEditNotify", [&] { return long{scene.OnRichEditNotify(&notice)}; }},
      {"CVideoPublicChatObj::OnClick", [&] { return long{chat.OnClick(&control)}; }},
      {"CVideoPublicChatObj::OnRichEditNotify", [&] { return long{chat.OnRichEditNotify(&notice)}; }},
      {"CVideoChatInputObj::OnClick", [&] { return long{chat.GetChatInput().OnClick(&control)}; }},
      {"CSunshineItemCollectObj::OnMouseLeave",
       [&] { return long{chat.GetSunshineCollectObj().OnMouseLeave()}; }},
      {"CPresentPanelObj::OnButtonClick", [&] { return long{gifts.OnButtonClick(&control)}; }},
      {"CPresentPanelObj::OnMouseEnter", [&] { return long{gifts.OnMouseEnter(&control)}; }},
      {"CPresentPanelObj::OnMouseLeave", [&] { return long{gifts.OnMouseLeave(&control)}; }},
      {"SendOneSceneForControl normal",
       [&] { return long{SendOneSceneForControl(gifts.GetNormalList(), &control)}; }},
      {"SendOneSceneForControl special",
       [&] { return long{SendOneSceneForControl(gifts.GetSpecialList(), &control)}; }},
      {"SendOnePackageForControl",
       [&] { return long{SendOnePackageForControl(gifts.GetPackageList(), &control)}; }},
      {"CGameListObj::OnClick", [&] { return long{games.OnClick(&control)}; }},
      {"CMobileDownPanelObj::OnClick", [&] { return long{mobile.OnClick(&control)}; }},
      {"CADShowObj::OnClick", [&] { return long{ads.OnClick(&control)}; }},
      {"CADShowObj::OnFreeDraw", [&] { return long{ads.OnFreeDraw(&paint)}; }},
      {"CConsumerRankObj::OnMouseEnter", [&] { return long{ranks.OnMouseEnter()}; }},
      {"COpenGuardListObj::OnMouseEnter", [&] { return long{guards.OnMouseEnter()}; }},
      {"CActivityTabObj::OnButtonClick", [&] { return long{activity.OnButtonClick(&control)}; }},
      {"CHairyCrabObj::OnMouseEnter", [&] { return long{activity.GetHairyCrab().OnMouseEnter(&control)}; }},
      {"CVideoLiveSingerTaskObj::OnMouseEnter", [&] { return long{task.OnMouseEnter(&control)}; }},
      {"CVideoMyInfoObj wealth badge OnPaint",
       [&] {
         // This panel is needed by one row only, so it is made, bound and destroyed within the
         // call.
         CVideoMyInfoObj me;
         me.InitUI(&form, &room);
         return long{me.GetWealthPlayer().OnPaint(&paint)};
       }},
      {"ShowVideoShowBonusWnd", [&] { return long{ShowVideoShowBonusWnd(&room) != nullptr}; }},
      {"ShowVideoBonusDelayWnd", [&] { return long{ShowVideoBonusDelayWnd(&room) != nullptr}; }},
      {"ShowVideoBonusDetailWnd", [&] { return long{ShowVideoBonusDetailWnd(&room) != nullptr}; }},
      {"ShowQiangBonusResultWnd", [&] { return long{ShowQiangBonusResultWnd(&room) != nullptr}; }},
      {"CVideoBonusDelayWnd rows", [&] { return long{CVideoBonusDelayWnd(&room).GetRowCount()}; }},
      {"CVideoShowBonusWnd::TryPassword", [&] { return long{CVideoShowBonusWnd(&room).TryPassword(u"pw")}; }},
      {"EnsureEffectPlayWnd makes no overlay",
       [&] {
         // The function's result is not looked at; what counts is that the global window pointer
         // is still null after the call.
         EnsureEffectPlayWnd();
         return long{g_pEffectPlayWnd != nullptr};
       }},
      {"g_pLuckyStarWnd", [&] { return long{g_pLuckyStarWnd != nullptr}; }},
      {"CPackageCatalogue::GetCount", [&] { return long{GetPackageCatalogue().GetCount(115)}; }},
      {"CPackageCatalogue::GetCanSelectNum",
       [&] { return long{GetPackageCatalogue().GetCanSelectNum(115)}; }},
      {"CGiftEffectPlayObj::OnFreeDraw",
       [&] { return long{CEffectPlayWnd(&room).GetGiftPlayer().OnFreeDraw(&paint)}; }},
  };
  // The entry name is printed on failure, because all rows share this one check.
  for (const EntryCase& c : cases) EXPECT_EQ(c.call(), 0) << c.entry;
}

// Joins the text to itself the given number of times; zero or less gives an empty string.
// Repeat(han, 16) is 16 two-byte characters, 32 bytes.
std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// The nick name is cut to 32 bytes on a whole CP936 character: half a character would show garbage.
TEST(MountEnterInfo, NickNameIsCutOnAWholeCharacter) {
  // Both strings are CP936 bytes, so their sizes count bytes and not characters.
  struct Case {
    std::string in;
    std::string out;
  };
  const std::string han = "\xC4\xE3";  // one two-byte character
  // The rows sit around the 32-byte limit. "a" and 20 characters make 41 bytes: 15 characters end
  // at byte 31, and the next would need bytes 32 and 33, so 31 bytes remain. With 30 letters the
  // character ends exactly at byte 32, so it stays and only the "b" is lost.
  const std::vector<Case> cases = {
      {"", ""},
      {"rider", "rider"},
      {Repeat("a", 40), Repeat("a", 32)},
      {Repeat(han, 16), Repeat(han, 16)},
      {Repeat(han, 20), Repeat(han, 16)},
      {"a" + Repeat(han, 20), "a" + Repeat(han, 15)},
      {Repeat("a", 31) + han, Repeat("a", 31)},
      {Repeat("a", 30) + han + "b", Repeat("a", 30) + han},
      {"ab\xC4", "ab"},  // a lead byte without its trail at the end
  };
  for (const Case& c : cases) {
    MountEnterInfo info;
    // The buffer is filled with letters first, so the terminator has to come from the setter. In a
    // zeroed buffer a missing terminator would go unnoticed.
    std::memset(info.channelnickname, 'x', sizeof info.channelnickname);
    info.SetChannelNickName(c.in);
    // The string is read up to the first zero byte, so stale letters after a short name would show
    // here.
    EXPECT_EQ(std::string(info.channelnickname), c.out) << c.in.size() << " bytes in";
    // Index 32 is the byte after the longest name. It must be zero for short names too, although
    // it held an 'x' before the call.
    EXPECT_EQ(info.channelnickname[32], '\0');
  }
}

// A new record selects the default head, with no custom head or path, and its name is already an
// empty string before SetChannelNickName is called.
TEST(MountEnterInfo, StartsAsTheMountPlayerExpects) {
  MountEnterInfo info;
  EXPECT_EQ(info.defaultHead, 1u);
  EXPECT_EQ(info.customHead, 0u);
  EXPECT_TRUE(info.headPath.empty());
  EXPECT_EQ(info.channelnickname[0], '\0');
}

}  // namespace
