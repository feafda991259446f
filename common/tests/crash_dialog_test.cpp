// The error dialog of each program as a window: its title, the log in its edit control, the keys
// that close it.
#include <gtest/gtest.h>

#include "common/CrashDialog.h"

namespace {

// Builds the crash dialog in the test's own process from a kind's template and a byte string, then
// reads its controls back or sends them messages. Create alone is enough to check texts and
// scrolling; the key test goes on to RunModal and reads its result. TextOf turns a null window
// into an empty string, so a missing control shows up as a text mismatch, not a crash.
CString TextOf(CWnd* wnd) {
  CString text;
  if (wnd) wnd->GetWindowText(text);
  return text;
}

TEST(CrashDialog, EachProgramHasItsTitleAndEditControl) {
  struct Row {
    CrashDialogKind kind;
    const char16_t* title;
    UINT editId;
  } rows[] = {{CrashDialogKind::kOrvanta, u"Orvanta异常", 1000}, {CrashDialogKind::kGame, u"程序错误", 1036}};
  for (const Row& row : rows) {
    CDumpErrorDlg dialog(GetDumpErrorDlgTemplate(row.kind), "报告\nline two");  // CP936 bytes
    ASSERT_TRUE(dialog.Create());
    EXPECT_EQ(TextOf(&dialog).str(), row.title);
    ASSERT_NE(dialog.GetDlgItem(row.editId), nullptr);
    EXPECT_EQ(TextOf(dialog.GetDlgItem(row.editId)).str(), u"报告\nline two");
    EXPECT_EQ(TextOf(dialog.GetDlgItem(IDOK)).str(), u"确定");
  }
}

TEST(CrashDialog, EnterAndEscapeCloseIt) {
  for (const auto& [key, result] : {std::pair{VK_RETURN, IDOK}, std::pair{VK_ESCAPE, IDCANCEL}}) {
    CDumpErrorDlg dialog(GetDumpErrorDlgTemplate(CrashDialogKind::kOrvanta), "text");
    ASSERT_TRUE(dialog.Create());
    // RunModal blocks, so the keys are queued before it starts and its loop finds them waiting.
    PostMessageW(dialog.GetDlgItem(1000)->m_hWnd, WM_KEYDOWN, key, 0);
    PostMessageW(dialog.m_hWnd, WM_KEYDOWN, key, 0);
    EXPECT_EQ(dialog.RunModal(), static_cast<INT_PTR>(result));
  }
}

TEST(CrashDialog, GameShowsALogWithAnInvalidByteInsteadOfNothing) {
  // 0x81 alone is no character of code page 936: the strict conversion refuses the text.
  CDumpErrorDlg dialog(GetDumpErrorDlgTemplate(CrashDialogKind::kGame), "before \x81 after");
  ASSERT_TRUE(dialog.Create());
  const CString shown = TextOf(dialog.GetDlgItem(1036));
  // The checks cover the text on both sides of the bad byte and leave open what stands in its
  // place.
  EXPECT_EQ(shown.str().substr(0, 7), u"before ");
  EXPECT_EQ(shown.str().substr(shown.GetLength() - 6), u" after");
}

TEST(CrashDialog, EmptyTextLeavesTheEditEmpty) {
  CDumpErrorDlg dialog(GetDumpErrorDlgTemplate(CrashDialogKind::kOrvanta), "");
  ASSERT_TRUE(dialog.Create());
  EXPECT_TRUE(TextOf(dialog.GetDlgItem(1000)).IsEmpty());
}

}  // namespace

namespace {

TEST(CrashDialog, LogViewScrollsWithKeysAndWheelWithinItsLines) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i) + "\r\n";
  CDumpErrorDlg dialog(GetDumpErrorDlgTemplate(CrashDialogKind::kOrvanta), text.c_str());
  ASSERT_TRUE(dialog.Create());
  CCrashLogEdit& edit = dialog.m_edit;
  EXPECT_EQ(edit.GetLineCount(), 200);
  auto key = [&](UINT vk) {
    edit.SendMessage(WM_KEYDOWN, vk);
    return edit.GetFirstVisibleLine();
  };
  EXPECT_EQ(key(VK_UP), 0);
  const int page = key(VK_NEXT);
  EXPECT_GT(page, 5);
  EXPECT_EQ(key(VK_DOWN), page + 1);
  const int last = key(VK_END);
  // At the end the last page is full: with a page of 20 lines the top line would be 180.
  EXPECT_EQ(last, 200 - page);
  EXPECT_EQ(key(VK_DOWN), last);
  EXPECT_EQ(key(VK_HOME), 0);
  // The high word carries the signed wheel distance; -120 is one notch down, which moves three
  // lines from the top.
  edit.SendMessage(WM_MOUSEWHEEL, MAKELONG(0, static_cast<WORD>(-120)));
  EXPECT_EQ(edit.GetFirstVisibleLine(), 3);
}

}  // namespace
