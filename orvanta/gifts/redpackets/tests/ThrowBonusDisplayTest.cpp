// The red-packet send form as a user fills it in on a real X server: the room's red-packet button,
// the chooser, then the form's boxes clicked and typed into through the server (XTEST, by
// xdotool), with and without a window manager. What channel-sim receives is the check, and what
// the error tip shows is read back from the screen.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/display/tests/screen_probe.h"
#include "testing/eventually.h"
#include "testing/room_on_screen.h"

// clang-format off
// After gtest: Xlib defines None, Bool and Status as macros.
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
// clang-format on

namespace {

using Clock = std::chrono::steady_clock;
using test_child::ChildProcess;

const std::string kBin = test_child::BuildProgramFolder() + "/";

// The room's skin places these (client coordinates): the red-packet button of the scene panel, the
// chooser's "发红包" at the room's +762,+70, and the form at the room's +660,+80.
constexpr int kBonusButtonX = 797, kBonusButtonY = 65;
constexpr int kChooserSendX = 762 + 90, kChooserSendY = 70 + 45;
constexpr int kFormWidth = 360, kFormHeight = 350;
// In the form, with the password row shown.
constexpr int kPasswordX = 199, kPasswordY = 87;
constexpr int kCountX = 176, kCountY = 182;
constexpr int kAmountX = 176, kAmountY = 216;
constexpr int kSendX = 180, kSendY = 300;
constexpr int kTipLeft = 20, kTipTop = 263, kTipRight = 340, kTipBottom = 282;

using test_child::Eventually;

// WCAG's relative luminance of an sRGB pixel.
double Luminance(unsigned long p) {
  auto channel = [](unsigned v) {
    const double c = v / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel((p >> 16) & 0xFF) + 0.7152 * channel((p >> 8) & 0xFF) + 0.0722 * channel(p & 0xFF);
}

// The host's record of the user's own data (kind 3): user 10001 with 123.45 coins.
std::string OwnUserRecord() {
  std::string hex =
      "0300"
      "11270000"
      "00000000"
      "39300000";
  hex.append(2 * (130 - 14), '0');
  return hex;
}

class ThrowBonusOnScreen : public display_test::RoomOnScreen {
 protected:
  bool StartWindowManager() { return manager_.Start(dpy_); }

  // Orvanta in a room with a performer, told by the host that the user has 123.45 coins and that the
  // red-packet buttons are on; channel-sim answers the form's questions and then `script`.
  void StartRoom(const std::string& script) {
    peers_ = std::make_unique<test_child::RoomPeers>(
        "enter-result 1 20001\n"
        "wait-msg 8302 1 120000\n"
        "send-msg ReqChannelRedpacketConfigure array { mincoin: 100000 mincount: 1 } array { mincoin: "
        "4294967295 mincount: 5 }\n"
        "wait-msg 8304 1 120000\n"
        "send-msg ReqRedPacketDefaultPasswd passwd: \"" +
        std::string(reinterpret_cast<const char*>(u8"恭喜发财")) + "\"\n" + script);
    ASSERT_TRUE(peers_->Up());
    folder_ = std::make_unique<test_child::OrvantaFolder>(*peers_);
    test_child::WriteText(
        folder_->path() + "host-script.txt",
        "sleep 500\nsend 700 " + OwnUserRecord() + "\nswitches bonus_chat:1 bonus_button:1\n");
    host_ = std::make_unique<ChildProcess>(std::vector<std::string>{
        kBin + "host-sim", "--timeout", "300", "--script", folder_->path() + "host-script.txt", "--",
        folder_->path() + "Orvanta", "-userid10001", "-mytoken5", "-channelid8001"});
    const std::string id = display_test::FirstLine(
        "timeout 120 xdotool search --sync --onlyvisible --name '^Orvanta$' | head -1");
    ASSERT_FALSE(id.empty()) << "the room did not show";
    room_ = static_cast<Window>(std::stoul(id));
    ASSERT_TRUE(WaitForChannel("enter result")) << "the room did not enter its channel";
  }

  // Reads channel-sim's lines until one starts with `prefix`; the lines read are kept.
  bool WaitForChannel(const std::string& prefix, std::string* found = nullptr) {
    std::string line;
    while (peers_->channel().ReadLine(&line, std::chrono::seconds(90))) {
      seen_.push_back(line);
      if (line.rfind(prefix, 0) == 0) {
        if (found) *found = line;
        return true;
      }
    }
    return false;
  }

  // The last `n` lines channel-sim printed, one a line.
  std::string LastSeen(size_t n) const {
    std::string out;
    for (size_t i = seen_.size() > n ? seen_.size() - n : 0; i < seen_.size(); ++i) out += seen_[i] + "\n";
    return out;
  }

  struct Point {
    int x = 0, y = 0;
  };
  Point Origin(Window w) {
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(dpy_, w, DefaultRootWindow(dpy_), 0, 0, &x, &y, &child);
    return {x, y};
  }

  // Moves the pointer over a point of `w` and clicks there, as a user does.
  void ClickAt(Window w, int x, int y) {
    const Point o = Origin(w);
    const std::string at = std::to_string(o.x + x) + " " + std::to_string(o.y + y);
    ASSERT_EQ(display_test::FirstLine("xdotool mousemove " + at + " sleep 0.1 click 1 && echo ok"), "ok");
  }

  // Keys through the server to whichever window has the focus.
  void Type(const std::string& xdotoolArgs) {
    ASSERT_EQ(display_test::FirstLine("LC_ALL=C.UTF-8 xdotool " + xdotoolArgs + " && echo ok"), "ok");
  }

  // The shown window of the form's size that the room owns (WM_TRANSIENT_FOR), if any.
  Window FindForm() {
    Window form = 0;
    Eventually([&] {
      for (const std::string& line :
           display_test::Lines("xdotool search --onlyvisible --name '^Orvanta - '")) {
        const Window w = std::strtoul(line.c_str(), nullptr, 10);
        XWindowAttributes a{};
        Window owner = 0;
        if (w && XGetWindowAttributes(dpy_, w, &a) && a.width == kFormWidth && a.height == kFormHeight &&
            XGetTransientForHint(dpy_, w, &owner) && owner == room_)
          form = w;
      }
      return form != 0;
    });
    return form;
  }

  // Clicks a box of the form and waits until the form holds the keyboard focus.
  void ClickBox(int x, int y) {
    ClickAt(form_, x, y);
    EXPECT_TRUE(Eventually([&] { return display_test::FocusedWindow() == form_; }, std::chrono::seconds(20)))
        << "the click left the focus on " << display_test::FocusedWindow() << ", the form is " << form_;
  }

  // Opens the form from the room's button and its chooser, as a user does.
  void OpenForm() {
    // The button shows once the host has passed the server's switches on: clicked before, it is
    // not there.
    ASSERT_TRUE(Eventually([&] {
      return display_test::ShowsAPicture(room_, kBonusButtonX, kBonusButtonY, 8);
    })) << "the red-packet button did not show";
    ClickAt(room_, kBonusButtonX, kBonusButtonY);
    ASSERT_FALSE(
        display_test::FirstLine("timeout 30 xdotool search --sync --onlyvisible --name '^Orvanta - '")
            .empty())
        << "no chooser";
    ClickAt(room_, kChooserSendX, kChooserSendY);
    form_ = FindForm();
    ASSERT_NE(form_, 0u) << "the send form did not show";
    ASSERT_TRUE(WaitForChannel("message 8304")) << "the form asked nothing of the server";
  }

  // The count box first, then the amount (which sets the count to the server's minimum for it),
  // then the password; each box's text selected and typed over.
  void FillIn(const std::string& count, const std::string& amount, const std::string& password) {
    ClickBox(kCountX, kCountY);
    Type("key --delay 60 ctrl+a type --delay 60 '" + count + "'");
    ClickBox(kAmountX, kAmountY);
    Type("key --delay 60 ctrl+a type --delay 60 '" + amount + "'");
    ClickBox(kPasswordX, kPasswordY);
    Type("key --delay 60 ctrl+a type --delay 60 '" + password + "'");
  }

  // Whether the error tip shows text a user can read: pixels that stand out from the tip's own
  // background by at least 3:1 (WCAG's contrast ratio for large text; small text wants 4.5).
  bool TipReadable() {
    XImage* image = XGetImage(dpy_, form_, kTipLeft, kTipTop, kTipRight - kTipLeft, kTipBottom - kTipTop,
                              AllPlanes, ZPixmap);
    if (!image) return false;
    std::map<unsigned long, int> counts;
    for (int y = 0; y < image->height; ++y)
      for (int x = 0; x < image->width; ++x) ++counts[XGetPixel(image, x, y) & 0xFFFFFF];
    unsigned long background = 0;
    int most = 0;
    for (auto [p, n] : counts)
      if (n > most) most = n, background = p;
    const double lb = Luminance(background);
    int standing = 0;
    for (auto [p, n] : counts) {
      const double l = Luminance(p);
      if ((std::max(l, lb) + 0.05) / (std::min(l, lb) + 0.05) >= 3.0) standing += n;
    }
    XDestroyImage(image);
    return standing >= 20;
  }

  // Sends a packet typed into the form and checks what channel-sim received.
  void ExpectTypedPacketSent() {
    ASSERT_NO_FATAL_FAILURE(OpenForm());
    // The user's case: count 1, then amount 10 (the server's minimum for 10 coins is 1), against
    // a balance of 123.45.
    ASSERT_NO_FATAL_FAILURE(FillIn("1", "10", "abc123"));
    Screenshot("throw-bonus-filled");
    ClickAt(form_, kSendX, kSendY);
    std::string give;
    ASSERT_TRUE(WaitForChannel("give ", &give))
        << "nothing was sent" << (TipReadable() ? "; the form's tip shows a refusal" : "; the tip is empty")
        << "; channel-sim's last lines:\n"
        << LastSeen(5);
    EXPECT_EQ(give,
              "give coin=1000 count=1 flag=0 type=1 passwd=\"abc123\" selfuserid=10001 selfchannelid=8001");
  }

  Window form_ = 0;
  std::vector<std::string> seen_;
};

TEST_F(ThrowBonusOnScreen, WithoutAWindowManagerTheTypedPacketGoesAndRefusalsShowInTheTip) {
  // The server refuses the second packet: more packets than it allows.
  ASSERT_NO_FATAL_FAILURE(
      StartRoom("wait-msg 8292 2 120000\nsend-msg RtnGiveChannelRedPacketPro rtncode: 3 limit: 100\n"));
  ASSERT_NO_FATAL_FAILURE(ExpectTypedPacketSent());

  // What the form refuses itself never reaches the server, and the tip says why where a user can
  // read it; the server's refusal shows there the same way.
  const struct {
    const char *count, *amount;
  } refusals[] = {
      {"0", ""},      // no count
      {"7", "0.01"},  // one hundredth of a coin into seven packets
  };
  for (const auto& r : refusals) {
    ClickBox(kAmountX, kAmountY);
    Type(std::string("key --delay 60 ctrl+a ") +
         (*r.amount ? "type --delay 60 '" + std::string(r.amount) + "'" : std::string("key BackSpace")));
    ClickBox(kCountX, kCountY);
    Type("key --delay 60 ctrl+a type --delay 60 '" + std::string(r.count) + "'");
    ASSERT_TRUE(Eventually([&] { return !TipReadable(); }, std::chrono::seconds(20)))
        << "an edit hides the tip";
    ClickAt(form_, kSendX, kSendY);
    EXPECT_TRUE(Eventually([&] { return TipReadable(); }, std::chrono::seconds(20)))
        << "no readable error for count " << r.count << ", amount " << r.amount;
  }
  Screenshot("throw-bonus-refused");
  ASSERT_NO_FATAL_FAILURE(FillIn("2", "10", "x"));
  ASSERT_TRUE(Eventually([&] { return !TipReadable(); }, std::chrono::seconds(20)))
      << "an edit hides the tip";
  ClickAt(form_, kSendX, kSendY);
  std::string give;
  ASSERT_TRUE(WaitForChannel("give ", &give));
  EXPECT_EQ(give, "give coin=1000 count=1 flag=0 type=1 passwd=\"x\" selfuserid=10001 selfchannelid=8001")
      << "the refusals sent nothing in between";
  EXPECT_TRUE(Eventually([&] { return TipReadable(); }, std::chrono::seconds(20))) << "the server's refusal";
  Screenshot("throw-bonus-server-refusal");
}

TEST_F(ThrowBonusOnScreen, UnderOpenboxTheTypedPacketGoes) {
  if (!display_test::WindowManager::Installed())
    GTEST_SKIP() << "openbox is not installed (scripts/install-deps.sh installs it)";
  ASSERT_TRUE(StartWindowManager()) << "openbox did not take the screen";
  ASSERT_NO_FATAL_FAILURE(StartRoom(""));
  ASSERT_NO_FATAL_FAILURE(ExpectTypedPacketSent());
}

}  // namespace
