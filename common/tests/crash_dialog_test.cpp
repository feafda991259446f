// The error dialog of each program as a window: its title, the log in its edit control, the keys
// that close it.
#include <gtest/gtest.h>

#include "common/CrashDialog.h"

namespace {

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
  EXPECT_EQ(shown.str().substr(0, 7), u"before ");
  EXPECT_EQ(shown.str().substr(shown.GetLength() - 6), u" after");
}

TEST(CrashDialog, EmptyTextLeavesTheEditEmpty) {
  CDumpErrorDlg dialog(GetDumpErrorDlgTemplate(CrashDialogKind::kOrvanta), "");
  ASSERT_TRUE(dialog.Create());
  EXPECT_TRUE(TextOf(dialog.GetDlgItem(1000)).IsEmpty());
}

}  // namespace
