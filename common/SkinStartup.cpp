/*
 * Opens a program's skin and registers its window class, each returning false on a failure that it
 * has reported to the user or the log.
 */
#include "common/SkinStartup.h"

#include "platform/gfx/icons.h"
#include "platform/mfc/cwnd.h"
#include "platform/win/win32.h"

bool OpenProgramSkin(const SkinOpening& how, CSKLControlFactoryCom* factory, CSKLRes** skin) {
  *skin = nullptr;
  // Anything thrown while opening, or while logging the versions, is reported as damaged
  // resources.
  try {
    CSkyloomFacade* facade = SKLGetSKLFacade();
    if (!facade) return true;
    // Factory and log hook are set first so that they are in force while the skin loads.
    facade->SetControlFactory(factory);
    facade->SetWriteLogFn(how.logHook);
    *skin = facade->OpenSkinW(how.sklPath, how.sknPath, 0, 0, 0);
    if (!*skin) {
      how.tellFailure(u"加载皮肤文件失败，请联系客服人员。");
      return false;
    }
    WCHAR skl[260] = {0}, skn[260] = {0};
    // The versions are only for the log; failing to read them does not stop start-up, as the skin
    // is already open.
    if (!(*skin)->GetSklVersion(skl, 260) || !(*skin)->GetSknVersion(skn, 260)) return true;
    how.logHook(how.sklVersionFormat, platform::WideToAnsi(skl).c_str());
    how.logHook(how.sknVersionFormat, platform::WideToAnsi(skn).c_str());
    return true;
  } catch (...) {
    how.tellFailure(u"资源损坏，请联系客服人员。");
    return false;
  }
}

bool RegisterProgramWndClass(LPCWSTR className, HINSTANCE instance, HICON icon, SkinLogFn log) {
  WNDCLASSW wc{CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS,
               DefWindowProcW,
               0,
               0,
               instance,
               icon,
               LoadCursorW(nullptr, IDC_ARROW),
               reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(6)),  // the window colour + 1
               nullptr,
               className};
  if (!AfxRegisterClass(&wc)) {
    log("GameWnd Register Failed!\n");
    return false;
  }
  return true;
}
