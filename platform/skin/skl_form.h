// A form made from the skin and bound to a window: the root of an object tree.
#pragma once

#include <memory>

#include "platform/skin/skl_object.h"

namespace skl {
class WindowHost;
}

class CSkyloomCom : public CSKLFormCom {
 public:
  CSkyloomCom();
  ~CSkyloomCom() override;

  HWND GetHwnd() const;
  LPCWSTR GetFormName() const { return GetCaption(); }

  // Off: redraw requests wait (for a batch of changes); on: one redraw of everything.
  void EnableReDraw2(BOOL enable);
  // Whether the skin gives the form a show/hide animation.
  BOOL GetShowHideAnimationFlag() const { return animationMs_ > 0 ? TRUE : FALSE; }
  // Starts the hide animation; at its end the window gets WM_SKL_HIDE_ANIM_END (wParam 0). False
  // when the form has none or no window.
  BOOL BeginHideAnimation();
  BOOL BeginShowAnimation();
  // The band along the top the window is moved by where no control lies (0: none).
  int GetTitleHeight() const { return titleHeight_; }

  // The object that takes the keyboard (an edit or rich edit the user clicked), or null.
  CSkinObjResBaseCom* GetFocusObject() const;
  void SetFocusObject(CSkinObjResBaseCom* object);

  // Library internals.
  void Load(const skl::ObjectDef& def, skl::LoadContext& ctx) override;
  skl::WindowHost& host() const { return *host_; }
  void Bind(HWND hwnd);

 private:
  std::unique_ptr<skl::WindowHost> host_;
  int animationMs_ = 0;
  int titleHeight_ = 0;
};
