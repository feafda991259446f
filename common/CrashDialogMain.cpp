// crash-dialog: the error dialog of a crashed program, with the log text read from standard input.
// The crashed program starts it, so the dialog runs in a sound process of its own.
//   crash-dialog --program Orvanta|Game
#include <cstring>
#include <iostream>
#include <iterator>
#include <string>

#include "common/CrashDialog.h"
#include "platform/display/display.h"

int main(int argc, char** argv) {
  platform::SetProcessArguments(argc, argv);
  CrashDialogKind kind = CrashDialogKind::kOrvanta;
  for (int i = 1; i + 1 < argc; ++i)
    if (strcmp(argv[i], "--program") == 0 && strcmp(argv[i + 1], "Game") == 0) kind = CrashDialogKind::kGame;
  const std::string text((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());

  CWinApp app(u"crash-dialog");  // routes keys through the dialog's PreTranslateMessage
  // A dialog nobody can see or close is not waited for.
  const bool onScreen = platform::display::Start() == platform::display::Mode::kX11;
  CDumpErrorDlg dialog(GetDumpErrorDlgTemplate(kind), text.c_str());
  if (!dialog.Create()) return 1;
  if (onScreen) {
    dialog.RunModal();
    return 0;
  }
  // Without a screen the dialog's title and text go to standard error, where a console sees them.
  CString shown;
  dialog.m_edit.GetWindowText(shown);
  std::cerr << platform::Utf16ToUtf8(dialog.m_template.title) << "\n"
            << platform::Utf16ToUtf8(shown.str()) << "\n";
  return 0;
}
