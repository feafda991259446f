/*
 * Ties a form's object tree to a window by passing binding, redraw, focus and fades on to a host
 * object that the form owns.
 */
#include "platform/skin/skl_form.h"

#include <algorithm>

#include "platform/skin/skl_host.h"
#include "platform/skin/skl_skinfile.h"

CSkyloomCom::CSkyloomCom() : host_(std::make_unique<skl::WindowHost>(this)) {
  SetRoot(this);
}

CSkyloomCom::~CSkyloomCom() {
  // Children go while the host can still forget them.
  RemoveAllSubObjects();
}

HWND CSkyloomCom::GetHwnd() const {
  return host_->hwnd();
}

void CSkyloomCom::Load(const skl::ObjectDef& def, skl::LoadContext& ctx) {
  CSKLFormCom::Load(def, ctx);
  // A duration of 0 stands for no animation, and both Begin methods then return FALSE without
  // asking the host.
  animationMs_ = def.Str("animation") == "fade" ? def.Int("animationMs", 200) : 0;
  titleHeight_ = std::max(0, def.Int("titleHeight", 0));
}

void CSkyloomCom::Bind(HWND hwnd) {
  host_->Bind(hwnd);
}

void CSkyloomCom::EnableReDraw2(BOOL enable) {
  // The host counts in the opposite sense: enabling redraw means ending the suspension.
  host_->SuspendRedraw(!enable);
}

BOOL CSkyloomCom::BeginHideAnimation() {
  return animationMs_ > 0 && host_->StartFade(true, animationMs_) ? TRUE : FALSE;
}

BOOL CSkyloomCom::BeginShowAnimation() {
  return animationMs_ > 0 && host_->StartFade(false, animationMs_) ? TRUE : FALSE;
}

CSkinObjResBaseCom* CSkyloomCom::GetFocusObject() const {
  return host_->focus();
}

void CSkyloomCom::SetFocusObject(CSkinObjResBaseCom* object) {
  host_->SetFocusObject(object);
}
