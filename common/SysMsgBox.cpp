// Until the skinned message box exists, a box is a log line and the first button.
#include "common/SysMsgBox.h"

#include "common/CommonLog.h"

int ShowSysMsgBox(const CString& text, CWnd*, int, int, const CString& caption, bool, const CString&,
                  const CString&) {
  CommonLog("[ShowSysMsgBox] %s: %s\n", platform::WideToAnsi(caption.str()).c_str(),
            platform::WideToAnsi(text.str()).c_str());
  return 1;
}
