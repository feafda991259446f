/*
 * Exercises the start-up helpers: command line tokens, the choice of a free frame title, named
 * mutexes and the timer rate. The runtime folder is redirected while statics are initialised, so
 * the variable is set before a test creates a name. The mutex test forks a second process, because
 * a name's lifetime is tied to the process that holds it.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "game/app/GameCommandLine.h"
#include "game/app/GameMainFrame.h"
#include "platform/win/named_mutex.h"
#include "platform/win/timer_rate.h"
#include "platform/win/win32.h"
#include "testing/test_files.h"

namespace {

// Names held by this program stay in its own runtime folder, which goes with the program.
const bool kPrivateRuntime = [] {
  // Static, so the folder object outlives this lambda and stays in place while the tests run.
  static const test_child::TempDir folder("game-shell");
  setenv("ORVANTA_RUNTIME_DIR", folder.path().c_str(), 1);
  return true;
}();

TEST(GameCommandLine, WindowTokensAreDecimalHandles) {
  const std::pair<const char16_t*, uint32_t> good[] = {{u"1", 1}, {u"4294967295", 0xFFFFFFFFu}, {u"007", 7}};
  for (auto [text, value] : good) {
    uint32_t v = 0;
    EXPECT_TRUE(ParseWindowToken(text, &v));
    EXPECT_EQ(v, value);
  }
  // Zero is refused along with the malformed texts, and 4294967296 is one above the largest 32-bit
  // value. Signs and a leading space fail too, so a token has to be digits from its first
  // character.
  for (const char16_t* bad : {u"", u"0", u"4294967296", u"12x", u"-5", u"+5", u"../x", u"Global\\x", u" 5"}) {
    uint32_t v = 0;
    EXPECT_FALSE(ParseWindowToken(bad, &v)) << platform::Utf16ToUtf8(bad);
  }
  // This parser has no success flag: a text it cannot read comes back as 0.
  EXPECT_EQ(ParseNumberToken(u"1"), 1u);
  EXPECT_EQ(ParseNumberToken(u"x"), 0u);
  // The program path is left out of the result, and neither the double space nor the trailing one
  // yields an empty token.
  EXPECT_EQ(SplitGameCommandLine(u"/bin/Game  123 0 1 ", true),
            (std::vector<std::u16string>{u"123", u"0", u"1"}));
}

TEST(GameShell, FrameTitleSkipsTakenNumbers) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"GameShellTest";
  RegisterClassExW(&wc);
  HWND one = CreateWindowExW(0, u"GameShellTest", u"TorvexIM_IMEngineWnd1", WS_POPUP, 0, 0, 1, 1, nullptr,
                             nullptr, nullptr, nullptr);
  HWND two = CreateWindowExW(0, u"GameShellTest", u"TorvexIM_IMEngineWnd2", WS_POPUP, 0, 0, 1, 1, nullptr,
                             nullptr, nullptr, nullptr);
  EXPECT_EQ(ChooseFrameTitle(), CString(u"TorvexIM_IMEngineWnd3"));
  // Freeing number 2 while 1 is still taken shows that the lowest free number is chosen, not the
  // one after the highest.
  DestroyWindow(two);
  EXPECT_EQ(ChooseFrameTitle(), CString(u"TorvexIM_IMEngineWnd2"));
  DestroyWindow(one);
}

TEST(NamedMutex, ExistsWhileItsHolderLives) {
  // The child reports through ready once it holds the name. Nothing is written to release, so the
  // child blocks on it until it is killed.
  int ready[2], release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  const pid_t child = fork();
  if (child == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives the test
    // With its own copy of the write end open, the child's read could not see the pipe close.
    close(release[1]);
    CreateMutexW(nullptr, TRUE, u"12345");
    char c = 1;
    (void)!write(ready[1], &c, 1);
    (void)!read(release[0], &c, 1);
    _exit(0);
  }
  char c;
  // Waiting for the byte guarantees that the child's mutex exists before this process asks for the
  // same name.
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  // Creation succeeds even for a taken name; only the last error tells the two cases apart.
  ASSERT_NE(CreateMutexW(nullptr, TRUE, u"12345"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  kill(child, SIGKILL);  // however the holder ends, the name goes with it
  // kill only sends the signal. Reaping the child makes sure it is gone before the name is tried
  // again.
  waitpid(child, nullptr, 0);
  ASSERT_NE(CreateMutexW(nullptr, TRUE, u"12345"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  CreateMutexW(nullptr, TRUE, u"12345");
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);  // held by this process now
  CreateMutexW(nullptr, TRUE, u"../PopOnce");       // a name never reaches outside its folder
  CreateMutexW(nullptr, TRUE, u"PopOnce");
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  EXPECT_EQ(CreateMutexW(nullptr, TRUE, u""), nullptr);
}

// Out-of-range rates fall back to 1 instead of being clamped: "101" gives 1, not 100. Trailing
// letters, empty text and null do the same.
TEST(TimerRate, ParsedWithinItsRange) {
  const std::pair<const char*, int> cases[] = {{"50", 50}, {"1", 1},  {"100", 100}, {"0", 1},
                                               {"101", 1}, {"5x", 1}, {"", 1},      {nullptr, 1}};
  for (auto [text, rate] : cases) EXPECT_EQ(platform::ParseTimerRate(text), rate) << (text ? text : "null");
}

}  // namespace
