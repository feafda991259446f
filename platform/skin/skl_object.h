// The object tree of a skin form. Every object has a type id, a caption, a rectangle in the client
// coordinates of the window the form is bound to, visibility, an enable state, user data and
// children drawn over it in order. The library owns every object; programs hold plain pointers.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/skin/skl_defs.h"
#include "platform/skin/skl_image.h"

class CSkyloomCom;
class CSKLRes;
class CSKLImageCom;

namespace skl {
struct ObjectDef;
struct PaintContext;
class WindowHost;
class Painter;
struct EditMenuState;
struct TextFormat;

// What creating objects from the skin needs: the resources and the def the object came from.
struct LoadContext {
  CSKLRes* res = nullptr;
};

// Which edges of its parent an object keeps its distance to when the parent changes size; or,
// with a centre flag ("h", "v" in the skin), its offset from the parent's centre on that axis,
// keeping its size (a row that grows or shrinks keeps its marks centred).
enum Anchor : unsigned {
  kAnchorLeft = 1,
  kAnchorTop = 2,
  kAnchorRight = 4,
  kAnchorBottom = 8,
  kAnchorCenterH = 16,
  kAnchorCenterV = 32
};
}  // namespace skl

class CSkinObjResBaseCom {
 public:
  explicit CSkinObjResBaseCom(int type);
  virtual ~CSkinObjResBaseCom();
  CSkinObjResBaseCom(const CSkinObjResBaseCom&) = delete;
  CSkinObjResBaseCom& operator=(const CSkinObjResBaseCom&) = delete;

  int GetType() const { return type_; }
  LPCWSTR GetCaption() const { return caption_.c_str(); }

  // The first descendant with this type and caption, or null. Flag 0 searches depth first in
  // drawing order; a non-zero flag searches level by level, so the shallowest match wins.
  CSkinObjResBaseCom* GetObjectByCaption(int type, LPCWSTR caption, int flag) const;
  CSkinObjResBaseCom* GetParent() const { return parent_; }
  int GetSubObjectCount() const { return static_cast<int>(children_.size()); }
  CSkinObjResBaseCom* GetSubObject(int index) const;
  void RemoveAllSubObjects();
  BOOL RemoveSubObject(CSkinObjResBaseCom* child);
  // A new object made from this one's skin definition, appended under `newParent` at the same
  // place relative to it; visibility and enable state are copied. Null when either is unusable.
  CSkinObjResBaseCom* CopyObject(CSkinObjResBaseCom* newParent);

  BOOL SetVisible2(BOOL visible, BOOL repaintNow, int reserved);
  BOOL IsVisible() const { return visible_ ? TRUE : FALSE; }
  BOOL EnableObject(BOOL enable, BOOL repaint);
  BOOL IsEnabled() const { return enabled_ ? TRUE : FALSE; }
  void SetUserData(DWORD_PTR data) { userData_ = data; }
  DWORD_PTR GetUserData() const { return userData_; }

  // Rectangles are in the window's client coordinates, or relative to `relativeTo`'s top-left.
  RECT GetRect(const CSkinObjResBaseCom* relativeTo = nullptr) const;
  void SetRect(const RECT& rect, const CSkinObjResBaseCom* relativeTo = nullptr, BOOL redraw = TRUE);

  // A background picture; the object keeps its own copy of the pixels. Null clears it.
  void SetBackgroundImage(CSKLImageCom* image);
  void SetBackgroundBitmap(HBITMAP bitmap);
  // With blending the parent's pixels stay under the object; without, its area is cleared first.
  void SetBlendWithParent(BOOL blend) { blend_ = blend != 0; }

  // Off: the window no longer draws this object (the program draws it with DrawCurrentLayerEx).
  void EnableRedraw2(BOOL enable);
  BOOL IsRedrawEnabled() const { return redraw_ ? TRUE : FALSE; }
  // Redraws the object's area now (DirectDraw) or soon (Invalidate, coalesced).
  void DirectDraw(BOOL update = TRUE);
  void Invalidate();
  // Paints the object and its children into `hdc` with its top-left at `target`'s top-left,
  // clipped to `update` when given, else to `target`. Hidden objects draw nothing.
  BOOL DrawCurrentLayerEx(HDC hdc, const RECT* target, const RECT* update);

  CSkyloomCom* GetSkyloom() const { return root_; }
  HWND GetOwnerWindow() const;

  // ---- library internals below; programs use the calls above and those of the controls ----
  virtual void Load(const skl::ObjectDef& def, skl::LoadContext& ctx);
  const skl::ObjectDef* Def() const { return def_; }
  CSKLRes* Res() const { return res_; }
  void AppendChild(std::unique_ptr<CSkinObjResBaseCom> child);
  const std::vector<std::unique_ptr<CSkinObjResBaseCom>>& Children() const { return children_; }
  CSkinObjResBaseCom* FindAnyByCaption(std::u16string_view caption) const;

  void PaintTree(skl::PaintContext& ctx);
  // The deepest visible object under `pt` that takes the mouse, within `clip`.
  CSkinObjResBaseCom* HitTest(POINT pt);
  bool IsShownInWindow() const;  // this and every ancestor visible
  bool IsEnabledInWindow() const;

  virtual bool TakesMouse() const { return true; }
  virtual bool TakesFocus() const { return true; }
  // Edits: the window takes the keyboard focus when they are clicked.
  virtual bool TakesKeys() const { return false; }
  virtual void OnMouseDown(POINT) {}
  virtual void OnMouseMove(POINT, bool /*pressed*/) {}
  virtual void OnMouseUp(POINT, bool /*inside*/) {}
  virtual void OnDoubleClick(POINT) {}
  virtual bool OnWheel(int /*delta*/) { return false; }
  virtual bool OnKeyDown(UINT /*vk*/, bool /*ctrl*/, bool /*shift*/) { return false; }
  virtual bool OnChar(WCHAR /*ch*/) { return false; }
  // Edits: text a middle click pastes (the selection of this or another program).
  virtual bool OnPasteText(std::u16string_view /*text*/) { return false; }
  virtual void OnFocusChanged(bool /*focused*/) {}
  // Text boxes: the I-beam pointer over them, and their standard menu on a right click (false:
  // no menu) whose chosen item comes back as OnEditCommand.
  virtual bool ShowsTextCursor() const { return false; }
  virtual bool GetEditMenuState(skl::EditMenuState* /*state*/) const { return false; }
  virtual void OnEditCommand(UINT /*id*/) {}
  virtual void OnHotChanged(bool /*hot*/) {}
  virtual void OnTimer(int /*slot*/) {}
  virtual LPCWSTR GetTooltip() const { return nullptr; }
  // Whether a click (down and up over it) is reported with WM_SKL_CLICK.
  virtual bool ReportsClicks() const { return true; }

 protected:
  virtual void PaintContent(skl::PaintContext&) {}
  virtual void PaintOverChildren(skl::PaintContext&) {}
  virtual void OnRectChanged() {}
  // A child's rectangle was set by the program (not by following this object).
  virtual void OnChildRectChanged(CSkinObjResBaseCom* /*child*/, const RECT& /*old*/) {}
  virtual bool ClipsChildren() const { return true; }

  // Sends a notification to the owner window; false when the form went away meanwhile.
  bool Notify(UINT msg, WPARAM wParam, LPARAM lParam);
  // Whether the skin gave the object a background colour or picture (else controls draw their own).
  bool HasSkinBackground() const { return bgColor_ != 0 || bgImage_ || bgPixmap_; }
  skl::WindowHost* Host() const;
  bool IsHot() const;
  bool IsPressed() const;
  bool HasFocus() const;
  void SetTimerSlot(int slot, UINT ms);
  void KillTimerSlot(int slot);
  void SetCaptionText(std::u16string caption) { caption_ = std::move(caption); }

  int type_;

 private:
  friend class CSkyloomCom;
  void SetRoot(CSkyloomCom* root);
  void MoveBy(int dx, int dy);
  void FollowParent(const RECT& oldParent, const RECT& newParent);
  void ForgetTree();

  std::u16string caption_;
  CSkinObjResBaseCom* parent_ = nullptr;
  CSkyloomCom* root_ = nullptr;
  std::vector<std::unique_ptr<CSkinObjResBaseCom>> children_;
  const skl::ObjectDef* def_ = nullptr;
  CSKLRes* res_ = nullptr;
  RECT rect_{0, 0, 0, 0};
  unsigned anchor_ = skl::kAnchorLeft | skl::kAnchorTop;
  POINT centre2_{0, 0};  // centre anchors: twice the offset from the parent's centre
  bool centreKnown_ = false;
  bool visible_ = true;
  bool enabled_ = true;
  bool redraw_ = true;
  bool blend_ = true;
  DWORD_PTR userData_ = 0;
  uint32_t bgColor_ = 0;  // 0xAARRGGBB, 0 = none
  uint32_t borderColor_ = 0;
  int radius_ = 0;
  skl::PixmapPtr bgPixmap_;          // own copy (SetBackground*)
  CSKLImageCom* bgImage_ = nullptr;  // from the skin, with its margins
};

// Controls: objects that programs address with rectangles and redraws.
class CSKLControlBaseComX : public CSkinObjResBaseCom {
 public:
  using CSkinObjResBaseCom::CSkinObjResBaseCom;
  void SetTooltip(LPCWSTR text) { tooltip_ = text ? text : u""; }
  LPCWSTR GetTooltip() const override { return tooltip_.empty() ? nullptr : tooltip_.c_str(); }
  void Load(const skl::ObjectDef& def, skl::LoadContext& ctx) override;

 private:
  std::u16string tooltip_;
};

class CSKLControlBaseCom : public CSKLControlBaseComX {
 public:
  using CSKLControlBaseComX::CSKLControlBaseComX;
  // Asks for a redraw of the control (or of `rect` within it); a free-draw control then sends its
  // owner WM_SKL_FREEDRAW.
  void DirectRedraw2(const RECT* rect = nullptr);
};

// Forms group objects; they take no mouse input themselves.
class CSKLFormCom : public CSKLControlBaseCom {
 public:
  CSKLFormCom() : CSKLControlBaseCom(SKL_TYPE_FORM) {}
  bool TakesMouse() const override { return false; }
};
