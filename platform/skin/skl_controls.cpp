// Buttons, check and radio boxes, statics, logos, free-draw areas, progress bars, sliders and
// animations.
#include "platform/skin/skl_controls.h"

#include <algorithm>

#include "platform/gfx/gdi.h"
#include "platform/skin/skl_host.h"
#include "platform/skin/skl_res.h"
#include "platform/skin/skl_skinfile.h"
#include "platform/win/window.h"

namespace {

int W(const RECT& r) {
  return r.right - r.left;
}
void OffsetRect(RECT* r, int dx, int dy) {
  *r = RECT{r->left + dx, r->top + dy, r->right + dx, r->bottom + dy};
}
int H(const RECT& r) {
  return r.bottom - r.top;
}

uint32_t Shade(uint32_t argb, double f) {
  auto ch = [&](int shift) {
    double v = ((argb >> shift) & 0xFF) * f;
    return static_cast<uint32_t>(std::clamp(v, 0.0, 255.0)) << shift;
  };
  return (argb & 0xFF000000) | ch(16) | ch(8) | ch(0);
}

// Images "<prefix>.<suffix>" of the skin, or null.
CSKLImageCom* Img(CSKLRes* res, const std::u16string& prefix, const char16_t* suffix) {
  // A control without "images" gets null for its pictures here, which its paint code takes as the
  // cue to draw itself.
  if (!res || prefix.empty()) return nullptr;
  return res->Image(prefix + u"." + suffix);
}

}  // namespace

// ---- text controls ----

void CSKLTextControlCom::Load(const skl::ObjectDef& def, skl::LoadContext& ctx) {
  CSKLControlBaseCom::Load(def, ctx);
  text_ = def.Text("text");
  // The named style replaces the whole format, so it has to come before the single attributes
  // below, which then override parts of it.
  if (def.Has("style") && ctx.res) {
    if (CSKLTextStyleCom* s = ctx.res->TextStyle(def.Text("style"))) format_ = s->format();
  }
  if (def.Has("color")) format_.color = def.Color("color", format_.color);
  if (def.Has("size")) format_.pixelSize = def.Int("size", format_.pixelSize);
  if (def.Has("bold")) format_.bold = def.Bool("bold");
  if (def.Has("wrap")) format_.wrap = def.Bool("wrap");
  if (def.Has("face")) format_.face = def.Text("face");
  // An absent or unknown word matches none of these and leaves the alignment from the style or the
  // subclass.
  const std::string a = def.Str("align");
  if (a == "left") format_.halign = skl::HAlign::kLeft;
  if (a == "center") format_.halign = skl::HAlign::kCenter;
  if (a == "right") format_.halign = skl::HAlign::kRight;
  const std::string v = def.Str("valign");
  if (v == "top") format_.valign = skl::VAlign::kTop;
  if (v == "center") format_.valign = skl::VAlign::kCenter;
  if (v == "bottom") format_.valign = skl::VAlign::kBottom;
}

void CSKLTextControlCom::SetText2(LPCWSTR text) {
  std::u16string t = text ? text : u"";
  // Equal text returns early, so an owner may set the same caption again and again without causing
  // a repaint. Null counts as empty text.
  if (t == text_) return;
  text_ = std::move(t);
  Invalidate();
}

void CSKLTextControlCom::SetTextStyle(CSKLTextStyleCom* style) {
  if (!style) return;
  format_ = style->format();
  Invalidate();
}

void CSKLTextControlCom::SetTextColor(COLORREF color) {
  format_.color = skl::ArgbOf(color);
  Invalidate();
}

// ---- button ----

CSKLButtonCom::~CSKLButtonCom() {
  if (bitmap_) DeleteObject(bitmap_);
}

void CSKLButtonCom::Load(const skl::ObjectDef& def, skl::LoadContext& ctx) {
  // These defaults go in before the base Load so that a style or an attribute of the skin can
  // still replace them.
  format_.halign = skl::HAlign::kCenter;
  format_.color = 0xFFFFFFFF;
  CSKLTextControlCom::Load(def, ctx);
  const std::u16string prefix = def.Text("images");
  // The skin supplies no picture for the focused state, so unless SetGraphicsImage sets one, a
  // focused button is painted with its normal picture.
  images_[SKL_STATE_NORMAL] = Img(ctx.res, prefix, u"Normal");
  images_[SKL_STATE_PRESSED] = Img(ctx.res, prefix, u"Press");
  images_[SKL_STATE_HOT] = Img(ctx.res, prefix, u"Hot");
  images_[SKL_STATE_DISABLED] = Img(ctx.res, prefix, u"Disable");
  if (def.Has("icon") && ctx.res) images_[SKL_STATE_ICON] = ctx.res->Image(def.Text("icon"));
  face_ = def.Color("face", 0xFF3D8BE0);
}

void CSKLButtonCom::SetGraphicsImage(int state, CSKLImageCom* image) {
  if (state < 0 || state > SKL_STATE_ICON) return;
  images_[state] = image;
  Invalidate();
}

CSKLImageCom* CSKLButtonCom::GetGraphicsImage(int state) const {
  return state >= 0 && state <= SKL_STATE_ICON ? images_[state] : nullptr;
}

void CSKLButtonCom::SetBitmap(HBITMAP bitmap) {
  // The button owns the old bitmap and deletes it here, but setting the same handle again must not
  // destroy it; that call just fetches the pixels anew and repaints.
  if (bitmap_ && bitmap_ != bitmap) DeleteObject(bitmap_);
  bitmap_ = bitmap;
  bitmapPixels_ = bitmap ? skl::PixmapOfBitmap(bitmap) : nullptr;
  Invalidate();
}

// The order of the tests is the priority: disabled beats everything, and hot beats focused.
// Pressed also needs the pointer over the button, so dragging off with the mouse held down shows
// it released.
int CSKLButtonCom::VisualState() const {
  if (!IsEnabledInWindow()) return SKL_STATE_DISABLED;
  if (IsPressed() && IsHot()) return SKL_STATE_PRESSED;
  if (IsHot()) return SKL_STATE_HOT;
  if (HasFocus()) return SKL_STATE_FOCUSED;
  return SKL_STATE_NORMAL;
}

void CSKLButtonCom::PaintContent(skl::PaintContext& ctx) {
  skl::Painter& p = ctx.painter;
  const RECT r = GetRect();
  const int state = VisualState();
  CSKLImageCom* back = images_[state] ? images_[state] : images_[SKL_STATE_NORMAL];
  // One state picture is enough to switch the drawn face off, even when neither the current state
  // nor the normal one has a picture; the button then has no background. An icon or a bitmap
  // switches it off too.
  const bool anyImage = images_[0] || images_[1] || images_[2] || images_[3] || images_[4];
  if (back) {
    back->Draw(p, r);
  } else if (!anyImage && !bitmap_ && !images_[SKL_STATE_ICON]) {
    // The library's own look: a rounded, slightly graded face.
    uint32_t c = face_;
    if (state == SKL_STATE_HOT) c = Shade(face_, 1.12);
    if (state == SKL_STATE_PRESSED) c = Shade(face_, 0.82);
    if (state == SKL_STATE_DISABLED) c = 0xFFB8B8B8;
    p.Gradient(r, Shade(c, 1.08), Shade(c, 0.94), 3);
    p.FrameRound(r, 3, Shade(c, 0.75));
  }
  if (CSKLImageCom* icon = images_[SKL_STATE_ICON]) {
    // Centred at its own size, with each side limited to the button's: a 16 x 16 icon on a 100 x
    // 30 button lands 42 from the left and 7 from the top.
    const int w = std::min(icon->GetWidth(), W(r)), h = std::min(icon->GetHeight(), H(r));
    const int x = r.left + (W(r) - w) / 2, y = r.top + (H(r) - h) / 2;
    icon->Draw(p, RECT{x, y, x + w, y + h});
  }
  if (bitmapPixels_) {
    const int w = std::min(bitmapPixels_->width(), W(r)), h = std::min(bitmapPixels_->height(), H(r));
    const int x = r.left + (W(r) - w) / 2, y = r.top + (H(r) - h) / 2;
    p.Picture(*bitmapPixels_, RECT{x, y, x + w, y + h});
  }
  if (!text_.empty()) {
    skl::TextFormat f = format_;
    if (state == SKL_STATE_DISABLED) f.color = 0xFF808080;
    RECT box = r;
    // The caption drops by one pixel while pressed; pictures and icon stay where they are.
    if (state == SKL_STATE_PRESSED) OffsetRect(&box, 0, 1);
    p.Text(text_, box, f, &layout_);
  }
}

// ---- check box and radio box ----

void CSKLCheckBoxCom::Load(const skl::ObjectDef& def, skl::LoadContext& ctx) {
  CSKLTextControlCom::Load(def, ctx);
  value_ = def.Int("value", 0) ? 1 : 0;
  const std::u16string prefix = def.Text("images");
  offImage_ = Img(ctx.res, prefix, u"Normal");
  onImage_ = Img(ctx.res, prefix, u"Checked");
  if (!def.Has("color")) format_.color = 0xFF333333;
}

// Any nonzero value counts as 1. The owner is told only of a real change, and after the new value
// is stored, so GetValue already agrees with the message.
void CSKLCheckBoxCom::SetValue(int value, BOOL notify) {
  const int v = value ? 1 : 0;
  if (v == value_) return;
  value_ = v;
  Invalidate();
  if (notify) Notify(WM_SKL_CHECKCHANGED, reinterpret_cast<WPARAM>(this), value_);
}

void CSKLCheckBoxCom::Toggle() {
  SetValue(value_ ? 0 : 1, TRUE);
}

// Releasing the mouse outside the box leaves the value alone, so a click can be abandoned by
// dragging away.
void CSKLCheckBoxCom::OnMouseUp(POINT, bool inside) {
  if (inside) Toggle();
}

void CSKLCheckBoxCom::PaintContent(skl::PaintContext& ctx) {
  skl::Painter& p = ctx.painter;
  const RECT r = GetRect();
  CSKLImageCom* img = value_ ? onImage_ : offImage_;
  int boxRight;
  // The choice is made per value: a skin with a picture for just one of the two gets the drawn box
  // for the other.
  if (img) {
    const int y = r.top + (H(r) - img->GetHeight()) / 2;
    img->Draw(p, RECT{r.left, y, r.left + img->GetWidth(), y + img->GetHeight()});
    boxRight = r.left + img->GetWidth();
  } else {
    // The drawn box is a square of at most 14 pixels, centred vertically: in a control 20 high it
    // starts 3 below the top.
    const int s = std::min(14, H(r));
    const RECT box{r.left, r.top + (H(r) - s) / 2, r.left + s, r.top + (H(r) - s) / 2 + s};
    const bool enabled = IsEnabledInWindow();
    p.FillRound(box, 2, enabled ? 0xFFFFFFFF : 0xFFE6E6E6);
    p.FrameRound(box, 2, IsHot() ? 0xFF3D8BE0 : 0xFF8A8A8A);
    if (value_) {
      const uint32_t c = enabled ? 0xFF2B73C4 : 0xFF9A9A9A;
      // Two strokes that share their lower point make the tick. In a 14-pixel box they run from
      // (3, 7) to (5.88, 10.5) and on to (11, 3.5).
      p.Line(box.left + 3, box.top + s / 2.0, box.left + s * 0.42, box.bottom - 3.5, c, 2);
      p.Line(box.left + s * 0.42, box.bottom - 3.5, box.right - 3, box.top + 3.5, c, 2);
    }
    boxRight = box.right;
  }
  if (!text_.empty()) p.Text(text_, RECT{boxRight + 5, r.top, r.right, r.bottom}, format_, &layout_);
}

void CSklRadioBoxCom::Load(const skl::ObjectDef& def, skl::LoadContext& ctx) {
  CSKLCheckBoxCom::Load(def, ctx);
  group_ = def.Int("group", 0);
}

// Hides the check box's SetValue, which is not virtual: a call through a CSKLCheckBoxCom pointer
// reaches the base version and clears no siblings.
void CSklRadioBoxCom::SetValue(int value, BOOL notify) {
  const int v = value ? 1 : 0;
  // Clearing comes before the test for an unchanged value, so selecting a box that is already on
  // still switches off others of its group. Load does not do this, so several may start out
  // selected.
  if (v && GetParent()) {
    // One selected per group: clear the others quietly.
    for (const auto& sibling : GetParent()->Children()) {
      if (sibling.get() == this || sibling->GetType() != SKL_TYPE_RADIOBOX) continue;
      auto* other = static_cast<CSklRadioBoxCom*>(sibling.get());
      if (other->group_ == group_ && other->value_) {
        // Written directly rather than through SetValue, so the owner hears only about the box
        // that was selected.
        other->value_ = 0;
        other->Invalidate();
      }
    }
  }
  if (v == value_) return;
  value_ = v;
  Invalidate();
  if (notify) Notify(WM_SKL_CHECKCHANGED, reinterpret_cast<WPARAM>(this), value_);
}

// A click can only select, as a group is left by choosing another box. The override is also what
// leads a click to this class's SetValue and its clearing of the group.
void CSklRadioBoxCom::Toggle() {
  if (!value_) SetValue(1, TRUE);
}

void CSklRadioBoxCom::PaintContent(skl::PaintContext& ctx) {
  if (offImage_ || onImage_) {
    CSKLCheckBoxCom::PaintContent(ctx);
    return;
  }
  skl::Painter& p = ctx.painter;
  const RECT r = GetRect();
  // A square box with a corner radius of half its side comes out as a circle.
  const int s = std::min(14, std::min(H(r), W(r)));
  const RECT box{r.left, r.top + (H(r) - s) / 2, r.left + s, r.top + (H(r) - s) / 2 + s};
  p.FillRound(box, s / 2.0, 0xFFFFFFFF);
  p.FrameRound(box, s / 2.0, IsHot() ? 0xFF3D8BE0 : 0xFF8A8A8A);
  if (value_)
    p.FillRound(RECT{box.left + 4, box.top + 4, box.right - 4, box.bottom - 4}, s / 2.0, 0xFF2B73C4);
  if (!text_.empty()) p.Text(text_, RECT{box.right + 5, r.top, r.right, r.bottom}, format_, &layout_);
}

// ---- static ----

void CSKLStaticCom::Load(const skl::ObjectDef& def, skl::LoadContext& ctx) {
  CSKLTextControlCom::Load(def, ctx);
  mouse_ = def.Bool("mouse", true);
  // The base Load stores the text without calling SetText2, so the width given in the skin stands
  // until the text is first set from code.
  autosize_ = def.Bool("autosize");
  minWidth_ = def.Int("minWidth", 0);
  maxWidth_ = def.Int("maxWidth", 0);
}

void CSKLStaticCom::SetText2(LPCWSTR text) {
  CSKLTextControlCom::SetText2(text);
  if (!autosize_) return;
  const RECT r = GetRect();
  int w = skl::MeasureText(text_, format_).cx + 2;
  // The minimum is applied last and wins over a smaller maximum; a maximum of 0 means no limit.
  // Text 300 wide asks for 302, a maximum of 200 cuts that to 200, and a minimum of 250 raises it
  // to 250.
  if (maxWidth_ > 0) w = std::min(w, maxWidth_);
  w = std::max(w, minWidth_);
  SetRect(RECT{r.left, r.top, r.left + w, r.bottom}, nullptr, TRUE);
}

void CSKLStaticCom::PaintContent(skl::PaintContext& ctx) {
  if (text_.empty()) return;
  skl::TextFormat f = format_;
  if (!IsEnabledInWindow()) f.color = 0xFF909090;
  ctx.painter.Text(text_, GetRect(), f, &layout_);
}

// ---- logo ----

CSKLLogoObjCom::~CSKLLogoObjCom() {
  if (bitmap_) DeleteObject(bitmap_);
}

void CSKLLogoObjCom::SetImageHandle(HBITMAP bitmap) {
  if (bitmap_ && bitmap_ != bitmap) DeleteObject(bitmap_);
  bitmap_ = bitmap;
  Invalidate();
}

void CSKLLogoObjCom::PaintContent(skl::PaintContext& ctx) {
  // The pixels are looked up at each paint; when there are none, the logo draws nothing.
  if (skl::PixmapPtr p = skl::PixmapOfBitmap(bitmap_)) ctx.painter.Picture(*p, GetRect());
}

// ---- free-draw ----

void CSKLFreeDrawCom::Load(const skl::ObjectDef& def, skl::LoadContext& ctx) {
  CSKLControlBaseCom::Load(def, ctx);
  mouse_ = def.Bool("mouse", true);
}

void CSKLFreeDrawCom::PaintContent(skl::PaintContext& ctx) {
  // Without an owner to ask or a device context to hand over, nothing can be drawn, so the area
  // stays as it is.
  if (!ctx.owner || !ctx.hdc) return;
  RECT target = GetRect();
  // The control's rectangle is moved by the paint offset into the coordinates of the device
  // context; the clip and the owner both use the moved one.
  OffsetRect(&target, ctx.offset.x, ctx.offset.y);
  // The owner draws with GDI on the same pixels, limited to the control.
  cairo_surface_flush(cairo_get_target(ctx.painter.cr()));
  HRGN clip = CreateRectRgnIndirect(&target);
  SelectClipRgn(ctx.hdc, clip);
  DeleteObject(clip);
  // The info and its rectangle live on this stack frame. SendMessageW returns only after the owner
  // has handled the message, so the handler may use the pointers but must not keep them.
  SKLFreeDrawInfo info{this, ctx.hdc, &target};
  SendMessageW(ctx.owner, WM_SKL_FREEDRAW, reinterpret_cast<WPARAM>(&info), 0);
  // Lifts the clip so that later drawing on this device context is not confined to this control.
  SelectClipRgn(ctx.hdc, nullptr);
  // Cairo has to be told that its pixels changed behind its back. The flush above is the other
  // half: it gets pending cairo drawing into the pixels before GDI draws over them.
  cairo_surface_mark_dirty(cairo_get_target(ctx.painter.cr()));
}

// ---- progress bar ----

void CSKLProgressCom::Load(const skl::ObjectDef& def, skl::LoadContext& ctx) {
  CSKLControlBaseCom::Load(def, ctx);
  const std::u16string prefix = def.Text("images");
  back_ = Img(ctx.res, prefix, u"Back");
  fill_ = Img(ctx.res, prefix, u"Fill");
  pos_ = std::clamp(def.Int("pos", 0), 0, 100);
}

void CSKLProgressCom::SetPos(int pos) {
  pos = std::clamp(pos, 0, 100);
  if (pos == pos_) return;
  pos_ = pos;
  Invalidate();
}

void CSKLProgressCom::PaintContent(skl::PaintContext& ctx) {
  skl::Painter& p = ctx.painter;
  const RECT r = GetRect();
  // Whole-number division rounds down: 33 percent of a bar 150 wide fills 49 pixels.
  const RECT filled{r.left, r.top, r.left + W(r) * pos_ / 100, r.bottom};
  if (back_) {
    back_->Draw(p, r);
  } else {
    p.FillRound(r, H(r) / 2.0, 0xFF3A3350);
  }
  if (W(filled) <= 0) return;
  p.Save();
  // The fill is drawn over the full bar and the clip reveals its left part, so the picture or
  // gradient is uncovered as the position grows instead of being squeezed.
  p.Clip(filled);
  if (fill_) {
    fill_->Draw(p, r);
  } else {
    p.Gradient(r, 0xFFFFB84D, 0xFFF08A24, H(r) / 2.0);
  }
  p.Restore();
}

// ---- slider ----

void CSKLSliderbarCom::Load(const skl::ObjectDef& def, skl::LoadContext& ctx) {
  CSKLControlBaseCom::Load(def, ctx);
  const std::u16string prefix = def.Text("images");
  track_ = Img(ctx.res, prefix, u"Track");
  thumb_ = Img(ctx.res, prefix, u"Thumb");
  min_ = def.Int("min", 0);
  // A maximum below the minimum is raised to it, as std::clamp needs its bounds in order: min 10
  // with max 5 gives the range 10 to 10.
  max_ = std::max(min_, def.Int("max", 100));
  pos_ = std::clamp(def.Int("pos", min_), min_, max_);
}

// Repaints even when the position survives, since the thumb's place depends on the range too.
void CSKLSliderbarCom::SetRange(int minimum, int maximum) {
  min_ = minimum;
  max_ = std::max(minimum, maximum);
  pos_ = std::clamp(pos_, min_, max_);
  Invalidate();
}

// Sends no notification; only TrackTo, which follows the user's mouse, tells the owner.
void CSKLSliderbarCom::SetPos(int pos) {
  pos = std::clamp(pos, min_, max_);
  if (pos == pos_) return;
  pos_ = pos;
  Invalidate();
}

// Maps the position to pixels over the width the thumb can travel. A bar 212 wide with a 12-pixel
// thumb has 200 to travel, so position 25 of 0 to 100 puts it 50 from the left. An empty range
// keeps it at the left end.
RECT CSKLSliderbarCom::ThumbRect() const {
  const RECT r = GetRect();
  const int tw = thumb_ ? thumb_->GetWidth() : std::min(12, H(r));
  const int th = thumb_ ? thumb_->GetHeight() : std::min(12, H(r));
  const int span = std::max(0, W(r) - tw);
  const int x = r.left + (max_ > min_ ? span * (pos_ - min_) / (max_ - min_) : 0);
  const int y = r.top + (H(r) - th) / 2;
  return RECT{x, y, x + tw, y + th};
}

void CSKLSliderbarCom::TrackTo(POINT pt) {
  const RECT r = GetRect();
  const RECT t = ThumbRect();
  const int tw = W(t);
  // At least 1, because it divides below and the thumb may be as wide as the bar.
  const int span = std::max(1, W(r) - tw);
  const int x = std::clamp<int>(pt.x - r.left - tw / 2, 0, span);
  // The reverse of ThumbRect, with the thumb's centre under the pointer. Adding half the span
  // rounds to the nearest position: with 200 to travel and a range of 0 to 100, offset 51 gives
  // (5100 + 100) / 200 = 26. The product is taken in 64 bits so that a wide range does not
  // overflow it.
  const int pos = min_ + static_cast<int>((static_cast<long long>(x) * (max_ - min_) + span / 2) / span);
  // Movement that stays within one position sends the owner nothing.
  if (pos == pos_) return;
  SetPos(pos);
  Notify(WM_SKL_SLIDERTRACK, reinterpret_cast<WPARAM>(this), pos_);
}

void CSKLSliderbarCom::OnMouseDown(POINT pt) {
  TrackTo(pt);
}

void CSKLSliderbarCom::OnMouseMove(POINT pt, bool pressed) {
  if (pressed) TrackTo(pt);
}

void CSKLSliderbarCom::PaintContent(skl::PaintContext& ctx) {
  skl::Painter& p = ctx.painter;
  const RECT r = GetRect();
  const RECT t = ThumbRect();
  if (track_) {
    const int y = r.top + (H(r) - track_->GetHeight()) / 2;
    track_->Draw(p, RECT{r.left, y, r.right, y + track_->GetHeight()});
  } else {
    const int y = r.top + H(r) / 2;
    p.FillRound(RECT{r.left, y - 2, r.right, y + 2}, 2, 0xFF5B5470);
    // The coloured part ends at the thumb's centre, and the thumb painted afterwards covers the
    // joint.
    p.FillRound(RECT{r.left, y - 2, (t.left + t.right) / 2, y + 2}, 2, 0xFF3D8BE0);
  }
  if (thumb_) {
    thumb_->Draw(p, t);
  } else {
    p.FillRound(t, W(t) / 2.0, IsHot() || IsPressed() ? 0xFFFFFFFF : 0xFFE8E8E8);
    p.FrameRound(t, W(t) / 2.0, 0xFF3D8BE0);
  }
}

// ---- animation ----

void CSKLAnimationCom::Load(const skl::ObjectDef& def, skl::LoadContext& ctx) {
  CSKLControlBaseCom::Load(def, ctx);
  intervalMs_ = std::max(10, def.Int("interval", 100));
  if (ctx.res && def.Has("images"))
    list_ =
        static_cast<CSKLImageListCom*>(ctx.res->GetResObject(SKL_RES_IMAGELIST, def.Text("images").c_str()));
  if (ctx.res && def.Has("image")) strip_ = ctx.res->Image(def.Text("image"));
  // Only the wish to play is noted here; the timer starts with the first paint for a window.
  playing_ = def.Bool("autoplay", true);
  mouse_ = def.Bool("mouse", true);
}

// Starts again from the first frame. With a null list the strip image, if there is one, is played
// instead.
void CSKLAnimationCom::SetImageList(CSKLImageListCom* list) {
  list_ = list;
  frame_ = 0;
  Invalidate();
}

int CSKLAnimationCom::FrameCount() const {
  if (list_) return list_->GetImageCount();
  return strip_ ? strip_->GetFrameCount() : 0;
}

void CSKLAnimationCom::Play() {
  playing_ = true;
  // Marks the timer as running so that the next paint does not start it a second time. The current
  // frame is kept, so playing resumes where Stop left it.
  armed_ = true;
  SetTimerSlot(0, intervalMs_);
}

void CSKLAnimationCom::Stop() {
  playing_ = false;
  armed_ = false;
  KillTimerSlot(0);
}

void CSKLAnimationCom::OnTimer(int) {
  // Only shown animations move; a hidden one waits for its next paint to start again.
  if (!playing_ || !IsShownInWindow() || FrameCount() <= 1) {
    // playing_ stays as it is, and clearing armed_ is what lets PaintContent start the timer
    // again.
    armed_ = false;
    KillTimerSlot(0);
    return;
  }
  frame_ = (frame_ + 1) % FrameCount();
  Invalidate();
}

void CSKLAnimationCom::PaintContent(skl::PaintContext& ctx) {
  const int n = FrameCount();
  // Also protects the strip below: without a list, a count above zero means that strip_ is set.
  if (n == 0) return;
  const int f = frame_ % n;
  const RECT r = GetRect();
  if (list_) {
    if (const skl::PixmapPtr* p = list_->Get(f)) ctx.painter.Picture(**p, r);
  } else {
    strip_->Draw(ctx.painter, r, f);
  }
  // Painting into something other than a window must not start the timer, and a single frame needs
  // none.
  if (playing_ && n > 1 && ctx.forWindow && !armed_) {
    armed_ = true;
    SetTimerSlot(0, intervalMs_);
  }
}
