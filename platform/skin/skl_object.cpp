/*
 * Keeps the tree of skin objects: building it from definitions, laying it out, searching, painting
 * and finding what lies under the mouse. Each object owns its children, while parent and root are
 * plain pointers; the window host is reached through the root, so without a root the calls that
 * need one do nothing. AppendChild turns parent-relative rectangles into client coordinates, and
 * SetRect then passes size changes down the tree through the anchors. Changes mark areas invalid
 * at the host, and PaintTree draws them parent first. Objects withdraw themselves from the host
 * before they die, because it holds plain pointers to them.
 */
#include "platform/skin/skl_object.h"

#include <algorithm>
#include <deque>

#include "platform/gfx/canvas.h"
#include "platform/skin/skl_form.h"
#include "platform/skin/skl_host.h"
#include "platform/skin/skl_res.h"
#include "platform/skin/skl_skinfile.h"
#include "platform/win/window.h"

namespace {

RECT Offset(RECT r, int dx, int dy) {
  return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}
// Right and bottom edges are outside, so of two objects that touch at x = 10 only the right one
// contains that point.
bool Contains(const RECT& r, POINT p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// Letters add up and unknown ones are ignored. An axis with no flag falls back to left or top, so
// "r" gives right and top (4 | 2 = 6) and an empty text gives left and top.
unsigned ParseAnchor(const std::string& text) {
  unsigned a = 0;
  for (char c : text) {
    if (c == 'l') a |= skl::kAnchorLeft;
    if (c == 't') a |= skl::kAnchorTop;
    if (c == 'r') a |= skl::kAnchorRight;
    if (c == 'b') a |= skl::kAnchorBottom;
    if (c == 'h') a |= skl::kAnchorCenterH;
    if (c == 'v') a |= skl::kAnchorCenterV;
  }
  if (!(a & (skl::kAnchorLeft | skl::kAnchorRight | skl::kAnchorCenterH))) a |= skl::kAnchorLeft;
  if (!(a & (skl::kAnchorTop | skl::kAnchorBottom | skl::kAnchorCenterV))) a |= skl::kAnchorTop;
  return a;
}

// One edge pair of a child after its parent's edges moved from (oldA, oldB) to (newA, newB).
// `centre2`, when given, is twice the offset of the child's centre from the parent's, kept as first
// seen so that rounding odd sizes never drifts.
void FollowAxis(bool keepA, bool keepB, const LONG* centre2, LONG oldA, LONG oldB, LONG newA, LONG newB,
                LONG* a, LONG* b) {
  const LONG size = *b - *a;
  // Keeping both edges wins over centring, since the size then has to change with the parent.
  if (centre2 && !(keepA && keepB)) {
    // Doubled values avoid halves. A child at 40..61 in a parent 0..100 has a doubled offset of 1;
    // when the parent shrinks to 0..51, twice is 51 + 1 - 21 = 31 and the child starts at 15. Back
    // at 0..100, twice is 80 and it starts at 40 again. The floor is spelled out because integer
    // division rounds negative values towards zero.
    const LONG twice = newA + newB + *centre2 - size;
    *a = twice >= 0 ? twice / 2 : -((-twice + 1) / 2);  // floor
    *b = *a + size;
  } else if (keepA && keepB) {
    *a = newA + (*a - oldA);
    *b = newB - (oldB - *b);
    // A parent smaller than the two margins would turn the child inside out: 10..90 in 0..100
    // becomes 10..5 when the parent shrinks to 0..15, so it is made empty at 10.
    if (*b < *a) *b = *a;
  } else if (keepB) {
    *b = newB - (oldB - *b);
    *a = *b - size;
  } else {
    *a = newA + (*a - oldA);
    *b = *a + size;
  }
}

}  // namespace

CSkinObjResBaseCom::CSkinObjResBaseCom(int type) : type_(type) {}

CSkinObjResBaseCom::~CSkinObjResBaseCom() {
  // The root itself is left out: its derived part, which supplies the host, is already destroyed
  // when this base destructor runs.
  if (root_ && root_ != this) ForgetTree();
}

// Runs while the children still exist, so the host drops its pointers to the whole subtree before
// any of it is freed.
void CSkinObjResBaseCom::ForgetTree() {
  if (skl::WindowHost* h = Host()) {
    h->Forget(this);
    for (auto& c : children_) c->ForgetTree();
  }
}

skl::WindowHost* CSkinObjResBaseCom::Host() const {
  return root_ ? &root_->host() : nullptr;
}

HWND CSkinObjResBaseCom::GetOwnerWindow() const {
  return root_ ? root_->GetHwnd() : nullptr;
}

// Only the pointer to the definition is kept, and CopyObject reads it later, so it must outlive
// the object. The rectangle stays relative to the parent until AppendChild moves it.
void CSkinObjResBaseCom::Load(const skl::ObjectDef& def, skl::LoadContext& ctx) {
  def_ = &def;
  res_ = ctx.res;
  caption_ = def.caption;
  rect_ = def.rect;
  anchor_ = ParseAnchor(def.Str("anchor", "lt"));
  visible_ = def.Bool("visible", true);
  enabled_ = def.Bool("enabled", true);
  bgColor_ = def.Color("bgcolor", 0);
  borderColor_ = def.Color("border", 0);
  radius_ = def.Int("radius", 0);
  if (def.Has("image") && type_ != SKL_TYPE_ANIMATION && res_) bgImage_ = res_->Image(def.Text("image"));
}

CSkinObjResBaseCom* CSkinObjResBaseCom::GetSubObject(int index) const {
  return index >= 0 && index < GetSubObjectCount() ? children_[index].get() : nullptr;
}

void CSkinObjResBaseCom::SetRoot(CSkyloomCom* root) {
  root_ = root;
  for (auto& c : children_) c->SetRoot(root);
}

void CSkinObjResBaseCom::AppendChild(std::unique_ptr<CSkinObjResBaseCom> child) {
  if (!child) return;
  // The subtree moves as a whole, so it may be built in any order: a child at 5 in a parent at 10
  // goes to 15, and to 115 when that parent is later appended under an object at 100. The root may
  // still be null here; SetRoot hands it down once the subtree is attached.
  child->parent_ = this;
  // Skin rectangles are relative to the parent; the tree keeps client coordinates.
  child->MoveBy(rect_.left, rect_.top);
  child->SetRoot(root_);
  children_.push_back(std::move(child));
}

void CSkinObjResBaseCom::MoveBy(int dx, int dy) {
  rect_ = Offset(rect_, dx, dy);
  for (auto& c : children_) c->MoveBy(dx, dy);
}

// The object itself is not a candidate. Depth first tests a child, then its descendants, then the
// next sibling, so among duplicates the two search orders can return different objects.
CSkinObjResBaseCom* CSkinObjResBaseCom::GetObjectByCaption(int type, LPCWSTR caption, int flag) const {
  if (!caption) return nullptr;
  std::u16string_view want(caption);
  if (flag == 0) {
    for (const auto& c : children_) {
      if (c->type_ == type && c->caption_ == want) return c.get();
      if (CSkinObjResBaseCom* found = c->GetObjectByCaption(type, caption, 0)) return found;
    }
    return nullptr;
  }
  std::deque<const CSkinObjResBaseCom*> queue{this};
  while (!queue.empty()) {
    const CSkinObjResBaseCom* o = queue.front();
    queue.pop_front();
    for (const auto& c : o->children_) {
      // Children are tested when their parent leaves the queue, so a level is finished before the
      // next one is looked at.
      if (c->type_ == type && c->caption_ == want) return c.get();
      queue.push_back(c.get());
    }
  }
  return nullptr;
}

CSkinObjResBaseCom* CSkinObjResBaseCom::FindAnyByCaption(std::u16string_view caption) const {
  for (const auto& c : children_) {
    if (c->caption_ == caption) return c.get();
    if (CSkinObjResBaseCom* found = c->FindAnyByCaption(caption)) return found;
  }
  return nullptr;
}

void CSkinObjResBaseCom::RemoveAllSubObjects() {
  if (children_.empty()) return;
  Invalidate();
  children_.clear();
}

// Matches direct children by address only, so an unknown pointer is never dereferenced. A removed
// child is destroyed, and pointers to it or its descendants become invalid.
BOOL CSkinObjResBaseCom::RemoveSubObject(CSkinObjResBaseCom* child) {
  auto it =
      std::find_if(children_.begin(), children_.end(), [child](const auto& c) { return c.get() == child; });
  if (it == children_.end()) return FALSE;
  // Copied first, because erasing destroys the object that holds the rectangle.
  const RECT r = (*it)->rect_;
  children_.erase(it);
  if (skl::WindowHost* h = Host()) h->Invalidate(r);
  return TRUE;
}

// Starts from the skin definition, so a caption, size or background changed since loading is not
// carried over.
CSkinObjResBaseCom* CSkinObjResBaseCom::CopyObject(CSkinObjResBaseCom* newParent) {
  if (!newParent || !def_ || !res_) return nullptr;
  std::unique_ptr<CSkinObjResBaseCom> copy = res_->Instantiate(*def_);
  if (!copy) return nullptr;
  copy->visible_ = visible_;
  copy->enabled_ = enabled_;
  // Same place relative to the new parent as the original has to its own.
  const RECT mine = parent_ ? GetRect(parent_) : rect_;
  // With the original at 110 in a parent at 100, mine.left is 10; a copy defined at 4 moves by 6.
  // AppendChild then adds the new parent's corner.
  copy->MoveBy(mine.left - copy->rect_.left, mine.top - copy->rect_.top);
  CSkinObjResBaseCom* raw = copy.get();
  newParent->AppendChild(std::move(copy));
  raw->Invalidate();
  return raw;
}

BOOL CSkinObjResBaseCom::SetVisible2(BOOL visible, BOOL repaintNow, int) {
  const bool v = visible != 0;
  // An unchanged state returns without a repaint, even when repaintNow is set.
  if (v == visible_) return TRUE;
  visible_ = v;
  if (!v) {
    if (skl::WindowHost* h = Host()) {
      // A hidden object keeps no hover, press or focus.
      if (h->hot() == this || h->pressed() == this || h->focus() == this) h->Forget(this);
    }
  }
  if (repaintNow) {
    DirectDraw(TRUE);
  } else {
    Invalidate();
  }
  return TRUE;
}

BOOL CSkinObjResBaseCom::EnableObject(BOOL enable, BOOL repaint) {
  const bool e = enable != 0;
  if (e != enabled_) {
    enabled_ = e;
    if (repaint) Invalidate();
  }
  return TRUE;
}

RECT CSkinObjResBaseCom::GetRect(const CSkinObjResBaseCom* relativeTo) const {
  if (!relativeTo) return rect_;
  return Offset(rect_, -relativeTo->rect_.left, -relativeTo->rect_.top);
}

// Setting the same rectangle again has no effect: no hook runs and nothing is redrawn. Otherwise
// the children follow before OnRectChanged, so that hook sees them in their new places, and the
// parent is told last.
void CSkinObjResBaseCom::SetRect(const RECT& rect, const CSkinObjResBaseCom* relativeTo, BOOL redraw) {
  const RECT target = relativeTo ? Offset(rect, relativeTo->rect_.left, relativeTo->rect_.top) : rect;
  const RECT old = rect_;
  if (old.left == target.left && old.top == target.top && old.right == target.right &&
      old.bottom == target.bottom)
    return;
  rect_ = target;
  centreKnown_ = false;  // placed by the program: its centre offset counts from here
  for (auto& c : children_) c->FollowParent(old, target);
  OnRectChanged();
  if (redraw) {
    if (skl::WindowHost* h = Host()) {
      // The old area needs repainting too, or the object's former image would stay where it was.
      h->Invalidate(old);
      h->Invalidate(target);
    }
  }
  if (parent_) parent_->OnChildRectChanged(this, old);
}

// Applies the anchors here and then down the tree, each level using its parent's rectangles from
// before and after. It neither invalidates nor calls OnChildRectChanged, so a parent's own resize
// does not come back to it as changes of its children.
void CSkinObjResBaseCom::FollowParent(const RECT& oldP, const RECT& newP) {
  const RECT old = rect_;
  // The centre offset must be taken against the old parent rectangle, before this object moves.
  if ((anchor_ & (skl::kAnchorCenterH | skl::kAnchorCenterV)) && !centreKnown_) {
    centre2_ = POINT{(rect_.left + rect_.right) - (oldP.left + oldP.right),
                     (rect_.top + rect_.bottom) - (oldP.top + oldP.bottom)};
    centreKnown_ = true;
  }
  FollowAxis(anchor_ & skl::kAnchorLeft, anchor_ & skl::kAnchorRight,
             anchor_ & skl::kAnchorCenterH ? &centre2_.x : nullptr, oldP.left, oldP.right, newP.left,
             newP.right, &rect_.left, &rect_.right);
  FollowAxis(anchor_ & skl::kAnchorTop, anchor_ & skl::kAnchorBottom,
             anchor_ & skl::kAnchorCenterV ? &centre2_.y : nullptr, oldP.top, oldP.bottom, newP.top,
             newP.bottom, &rect_.top, &rect_.bottom);
  for (auto& c : children_) c->FollowParent(old, rect_);
  OnRectChanged();
}

// Stores the pointer, so the image must stay alive while it is set here. The pixmap is dropped
// because PaintTree prefers it over the image.
void CSkinObjResBaseCom::SetBackgroundImage(CSKLImageCom* image) {
  bgImage_ = image;
  bgPixmap_.reset();
  Invalidate();
}

void CSkinObjResBaseCom::SetBackgroundBitmap(HBITMAP bitmap) {
  bgPixmap_ = bitmap ? skl::CopyOfBitmap(bitmap) : nullptr;
  bgImage_ = nullptr;
  Invalidate();
}

void CSkinObjResBaseCom::EnableRedraw2(BOOL enable) {
  redraw_ = enable != 0;
  Invalidate();
}

void CSkinObjResBaseCom::Invalidate() {
  if (skl::WindowHost* h = Host()) h->Invalidate(rect_);
}

// The area is invalidated first so that the immediate draw includes it; the argument has no
// effect.
void CSkinObjResBaseCom::DirectDraw(BOOL) {
  if (skl::WindowHost* h = Host()) {
    h->Invalidate(rect_);
    h->DrawNow();
  }
}

bool CSkinObjResBaseCom::IsShownInWindow() const {
  for (const CSkinObjResBaseCom* o = this; o; o = o->parent_)
    if (!o->visible_) return false;
  return true;
}

bool CSkinObjResBaseCom::IsEnabledInWindow() const {
  for (const CSkinObjResBaseCom* o = this; o; o = o->parent_)
    if (!o->enabled_) return false;
  return true;
}

// Without a host nothing is sent and the result is true, so callers carry on. After false the
// object may be gone, and callers must not touch its members.
bool CSkinObjResBaseCom::Notify(UINT msg, WPARAM wParam, LPARAM lParam) {
  skl::WindowHost* h = Host();
  return h ? h->Notify(msg, wParam, lParam) : true;
}

bool CSkinObjResBaseCom::IsHot() const {
  return Host() && Host()->hot() == this;
}
bool CSkinObjResBaseCom::IsPressed() const {
  return Host() && Host()->pressed() == this;
}
bool CSkinObjResBaseCom::HasFocus() const {
  return Host() && Host()->focus() == this;
}

void CSkinObjResBaseCom::SetTimerSlot(int slot, UINT ms) {
  if (skl::WindowHost* h = Host()) h->SetTimer(this, slot, ms);
}

void CSkinObjResBaseCom::KillTimerSlot(int slot) {
  if (skl::WindowHost* h = Host()) h->KillTimer(this, slot);
}

void CSkinObjResBaseCom::PaintTree(skl::PaintContext& ctx) {
  if (!visible_) return;
  // Skips the children as well, but only when painting for the window.
  if (ctx.forWindow && !redraw_) return;
  skl::Painter& p = ctx.painter;
  p.Save();
  if (ClipsChildren()) p.Clip(rect_);
  // Clears to transparent; the inner save and restore keep the clear operator from affecting later
  // drawing.
  if (!blend_) {
    cairo_save(p.cr());
    cairo_set_operator(p.cr(), CAIRO_OPERATOR_CLEAR);
    cairo_rectangle(p.cr(), rect_.left, rect_.top, rect_.right - rect_.left, rect_.bottom - rect_.top);
    cairo_fill(p.cr());
    cairo_restore(p.cr());
  }
  if (bgColor_) p.FillRound(rect_, radius_, bgColor_);
  if (bgPixmap_) {
    p.Picture(*bgPixmap_, rect_);
  } else if (bgImage_) {
    bgImage_->Draw(p, rect_);
  }
  if (borderColor_) p.FrameRound(rect_, radius_, borderColor_);
  PaintContent(ctx);
  // Indexing rereads the size, so a child appended while painting does not invalidate the loop.
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->PaintTree(ctx);
  PaintOverChildren(ctx);
  p.Restore();
}

CSkinObjResBaseCom* CSkinObjResBaseCom::HitTest(POINT pt) {
  if (!visible_) return nullptr;
  const bool inside = Contains(rect_, pt);
  if (!inside && ClipsChildren()) return nullptr;
  // Backwards, because later children are drawn on top. An object that takes no mouse yields null
  // for its own area, which lets the search go on to siblings beneath it.
  for (size_t i = children_.size(); i-- > 0;) {
    if (CSkinObjResBaseCom* hit = children_[i]->HitTest(pt)) return hit;
  }
  return inside && TakesMouse() ? this : nullptr;
}

// A hidden object or a canvas with nothing to draw on still counts as success; FALSE means a
// missing argument or an invalid canvas.
BOOL CSkinObjResBaseCom::DrawCurrentLayerEx(HDC hdc, const RECT* target, const RECT* update) {
  if (!hdc || !target) return FALSE;
  platform::gfx::Canvas canvas(hdc);
  if (!canvas.valid()) return FALSE;
  if (!canvas.drawable() || !visible_) return TRUE;
  cairo_t* cr = canvas.cr();
  cairo_save(cr);
  // The clip is in the coordinates of `hdc`, so it is set before the translation.
  const RECT clip = update ? *update : *target;
  cairo_rectangle(cr, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top);
  cairo_clip(cr);
  // Shifts client coordinates onto the target: an object at 110,20 drawn at 0,0 gets -110,-20, and
  // PaintTree can use its rectangles unchanged.
  const int dx = target->left - rect_.left, dy = target->top - rect_.top;
  cairo_translate(cr, dx, dy);
  skl::Painter painter(cr);
  skl::PaintContext ctx{painter};
  ctx.hdc = hdc;
  ctx.offset = POINT{dx, dy};
  ctx.owner = GetOwnerWindow();
  PaintTree(ctx);
  cairo_restore(cr);
  canvas.Touch(clip);
  return TRUE;
}

void CSKLControlBaseComX::Load(const skl::ObjectDef& def, skl::LoadContext& ctx) {
  CSkinObjResBaseCom::Load(def, ctx);
  tooltip_ = def.Text("tooltip");
}

// `rect` goes to the host as it is, so it is in client coordinates, not relative to the control.
void CSKLControlBaseCom::DirectRedraw2(const RECT* rect) {
  skl::WindowHost* h = Host();
  if (!h) return;
  h->Invalidate(rect ? *rect : GetRect());
}
