// What ties a form to its window: the window's messages pass through here first (the window is
// subclassed), mouse and keys become control behaviour and notifications to the owner, redraw
// requests become paints of the form into a back buffer that goes to the window (or to a layered
// window's content), and controls get timers.
#pragma once

#include <map>
#include <memory>

#include "platform/skin/skl_paint.h"
#include "platform/win/types.h"

class CSkinObjResBaseCom;
class CSkyloomCom;

namespace skl {

class EditMenu;

struct PaintContext {
  Painter& painter;
  HDC hdc = nullptr;       // for free-draw controls; null when there is none
  POINT offset{0, 0};      // client coordinates plus offset = device coordinates
  HWND owner = nullptr;    // receives WM_SKL_FREEDRAW; null draws free-draw controls empty
  bool forWindow = false;  // objects with redraw off are skipped
  double alpha = 1.0;
};

class WindowHost {
 public:
  explicit WindowHost(CSkyloomCom* root);
  ~WindowHost();
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  // Subclasses the window and sizes it to the form.
  void Bind(HWND hwnd);
  HWND hwnd() const { return hwnd_; }
  CSkyloomCom* root() const { return root_; }
  static WindowHost* ForWindow(HWND hwnd);
  // Keeps a bound form until its window's last message.
  static void Adopt(std::unique_ptr<CSkyloomCom> form);

  // State the controls ask about.
  CSkinObjResBaseCom* hot() const { return hot_; }
  CSkinObjResBaseCom* pressed() const { return pressed_; }
  CSkinObjResBaseCom* focus() const { return focus_; }
  // False when the form went away in a handler of the notifications.
  bool SetFocusObject(CSkinObjResBaseCom* object);
  // An object is going away: drop every reference to it.
  void Forget(CSkinObjResBaseCom* object);

  // Sends to the owner window; false when the form was destroyed by the handler.
  bool Notify(UINT msg, WPARAM wParam, LPARAM lParam);

  void Invalidate(const RECT& clientRect);
  void DrawNow();
  void SuspendRedraw(bool suspend);
  bool redrawSuspended() const { return suspended_; }

  void SetTimer(CSkinObjResBaseCom* object, int slot, UINT ms);
  void KillTimer(CSkinObjResBaseCom* object, int slot);

  // Show/hide animation: alpha steps over `ms`; the end of a hide sends WM_SKL_HIDE_ANIM_END.
  bool StartFade(bool hide, int ms);
  double alpha() const { return alpha_; }

  // Renders the whole form into a new pixmap of the client size (tests, skin-view).
  PixmapPtr Render();

 private:
  static LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam, bool* handled);
  // In the form's title band and on no control: the window is moved from there.
  bool InTitle(POINT pt);
  void OnMouseMove(POINT pt);
  bool OnButtonDown(POINT pt);
  void OnMiddleDown(POINT pt);
  void OnButtonUp(POINT pt);
  void OnDoubleClick(POINT pt);
  void OnRightUp(POINT pt);
  void OnEditMenuCommand(UINT id);
  // Whether the pointer is over a text box that takes input.
  bool OverTextBox();
  void OnWheel(POINT pt, int delta);
  void OnLeaveWindow();
  bool SetHot(CSkinObjResBaseCom* object);
  void OnPaint();
  void PaintInto(HDC hdc, const PixmapPtr& target, const RECT& clip);
  // Paints `clip` (client coordinates) of the form with `cr`, free-draw handlers drawing on `hdc`.
  void PaintOn(cairo_t* cr, HDC hdc, const RECT& clip);
  // Paints `clip` straight on a window's device context: what it draws reaches the screen only
  // when the context is released, so no buffer of our own is needed.
  void PaintOnWindow(HDC windowDc, const RECT& clip);
  void PresentLayered();
  void OnFadeTick();
  void ShowTooltip();

  CSkyloomCom* root_;
  HWND hwnd_ = nullptr;
  WNDPROC previous_ = nullptr;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);

  CSkinObjResBaseCom* hot_ = nullptr;
  CSkinObjResBaseCom* pressed_ = nullptr;
  CSkinObjResBaseCom* focus_ = nullptr;
  bool suspended_ = false;
  bool trackingLeave_ = false;
  bool composePosted_ = false;
  bool composeDirty_ = false;  // invalidated since the last present: a queued compose has work

  struct TimerEntry {
    CSkinObjResBaseCom* object;
    int slot;
  };
  std::map<UINT_PTR, TimerEntry> timers_;
  UINT_PTR nextTimerId_;

  bool fading_ = false;
  bool fadeHide_ = false;
  double alpha_ = 1.0;
  uint64_t fadeStart_ = 0;
  int fadeMs_ = 0;

  class Tooltip;
  std::unique_ptr<Tooltip> tooltip_;
  std::unique_ptr<EditMenu> editMenu_;
  CSkinObjResBaseCom* menuTarget_ = nullptr;  // the text box whose menu is open
};

}  // namespace skl
