// The simple controls of the skin: buttons, check and radio boxes, statics, logos, free-draw areas,
// progress bars, sliders and animations, and the text look they share. Each draws from the skin's
// images when the skin names them, else cleanly by itself, and tells the owner window what the user
// did through WM_SKL_* notifications.
#pragma once

#include <string>

#include "platform/skin/skl_object.h"
#include "platform/skin/skl_paint.h"
#include "platform/skin/skl_text_layout.h"

class CSKLImageCom;
class CSKLImageListCom;
class CSKLTextStyleCom;

// Shared text look of controls with a caption.
class CSKLTextControlCom : public CSKLControlBaseCom {
 public:
  using CSKLControlBaseCom::CSKLControlBaseCom;
  virtual void SetText2(LPCWSTR text);
  LPCWSTR GetText() const { return text_.c_str(); }
  void SetTextStyle(CSKLTextStyleCom* style);
  void SetTextColor(COLORREF color);
  void Load(const skl::ObjectDef& def, skl::LoadContext& ctx) override;

 protected:
  skl::TextFormat format_;
  std::u16string text_;
  skl::TextLayout layout_;  // the caption's, kept until the text, its font or its box's size changes
};

class CSKLButtonCom : public CSKLTextControlCom {
 public:
  CSKLButtonCom() : CSKLTextControlCom(SKL_TYPE_BUTTON) {}
  ~CSKLButtonCom() override;
  // Background picture for a state (0 normal, 1 pressed, 2 focused, 3 hot, 4 disabled) or the
  // icon over it (5); the skin keeps the image. Null clears the slot.
  void SetGraphicsImage(int state, CSKLImageCom* image);
  CSKLImageCom* GetGraphicsImage(int state) const;
  // A picture drawn centred over the background; the button keeps the bitmap and deletes it.
  void SetBitmap(HBITMAP bitmap);
  HBITMAP GetBitmap() const { return bitmap_; }
  void Load(const skl::ObjectDef& def, skl::LoadContext& ctx) override;

 protected:
  void PaintContent(skl::PaintContext& ctx) override;
  void OnHotChanged(bool) override { Invalidate(); }
  void OnMouseDown(POINT) override { Invalidate(); }
  void OnMouseUp(POINT, bool) override { Invalidate(); }
  int VisualState() const;

 private:
  CSKLImageCom* images_[6] = {};
  HBITMAP bitmap_ = nullptr;
  skl::PixmapPtr bitmapPixels_;
  uint32_t face_ = 0;  // default look's colour, 0xAARRGGBB
};

class CSKLCheckBoxCom : public CSKLTextControlCom {
 public:
  CSKLCheckBoxCom() : CSKLTextControlCom(SKL_TYPE_CHECKBOX) {}
  // Sets the value; with notify the owner gets WM_SKL_CHECKCHANGED as for a click.
  void SetValue(int value, BOOL notify = FALSE);
  int GetValue() const { return value_; }
  void Load(const skl::ObjectDef& def, skl::LoadContext& ctx) override;

 protected:
  CSKLCheckBoxCom(int type) : CSKLTextControlCom(type) {}
  void PaintContent(skl::PaintContext& ctx) override;
  void OnMouseUp(POINT, bool inside) override;
  void OnHotChanged(bool) override { Invalidate(); }
  virtual void Toggle();
  int value_ = 0;
  CSKLImageCom* offImage_ = nullptr;
  CSKLImageCom* onImage_ = nullptr;
};

// A radio box: selecting one clears the others of its group (same parent, same "group").
class CSklRadioBoxCom : public CSKLCheckBoxCom {
 public:
  CSklRadioBoxCom() : CSKLCheckBoxCom(SKL_TYPE_RADIOBOX) {}
  void SetValue(int value, BOOL notify = FALSE);
  void Load(const skl::ObjectDef& def, skl::LoadContext& ctx) override;

 protected:
  void PaintContent(skl::PaintContext& ctx) override;
  void Toggle() override;

 private:
  int group_ = 0;
};

// A text or picture. With "autosize" in the skin its width follows its text (left and top stay),
// so a window can size itself around a notice.
class CSKLStaticCom : public CSKLTextControlCom {
 public:
  CSKLStaticCom() : CSKLTextControlCom(SKL_TYPE_STATIC) {}
  void SetText2(LPCWSTR text) override;
  bool TakesMouse() const override { return mouse_; }
  void Load(const skl::ObjectDef& def, skl::LoadContext& ctx) override;

 protected:
  void PaintContent(skl::PaintContext& ctx) override;

 private:
  bool mouse_ = true;
  bool autosize_ = false;
  int minWidth_ = 0, maxWidth_ = 0;
};

class CSKLLogoObjCom : public CSKLControlBaseCom {
 public:
  CSKLLogoObjCom() : CSKLControlBaseCom(SKL_TYPE_LOGO) {}
  ~CSKLLogoObjCom() override;
  // The logo keeps the bitmap and deletes it when replaced or when the logo goes.
  void SetImageHandle(HBITMAP bitmap);
  HBITMAP GetImageHandle() const { return bitmap_; }

 protected:
  void PaintContent(skl::PaintContext& ctx) override;

 private:
  HBITMAP bitmap_ = nullptr;
};

// Painted by the owner window: each redraw sends it WM_SKL_FREEDRAW.
// With mouse="0" in the skin it is a backdrop: clicks go to what lies under it.
class CSKLFreeDrawCom : public CSKLControlBaseCom {
 public:
  CSKLFreeDrawCom() : CSKLControlBaseCom(SKL_TYPE_FREEDRAW) {}
  bool TakesMouse() const override { return mouse_; }
  void Load(const skl::ObjectDef& def, skl::LoadContext& ctx) override;

 protected:
  void PaintContent(skl::PaintContext& ctx) override;

 private:
  bool mouse_ = true;
};

class CSKLProgressCom : public CSKLControlBaseCom {
 public:
  CSKLProgressCom() : CSKLControlBaseCom(SKL_TYPE_PROGRESS) {}
  // 0 to 100; values outside are clamped.
  void SetPos(int pos);
  int GetPos() const { return pos_; }
  void Load(const skl::ObjectDef& def, skl::LoadContext& ctx) override;
  bool TakesMouse() const override { return false; }

 protected:
  void PaintContent(skl::PaintContext& ctx) override;

 private:
  int pos_ = 0;
  CSKLImageCom* back_ = nullptr;
  CSKLImageCom* fill_ = nullptr;
};

class CSKLSliderbarCom : public CSKLControlBaseCom {
 public:
  CSKLSliderbarCom() : CSKLControlBaseCom(SKL_TYPE_SLIDER) {}
  void SetRange(int minimum, int maximum);
  void SetPos(int pos);
  int GetPos() const { return pos_; }
  int GetRangeMin() const { return min_; }
  int GetRangeMax() const { return max_; }
  void Load(const skl::ObjectDef& def, skl::LoadContext& ctx) override;

 protected:
  void PaintContent(skl::PaintContext& ctx) override;
  void OnMouseDown(POINT pt) override;
  void OnMouseMove(POINT pt, bool pressed) override;
  void OnHotChanged(bool) override { Invalidate(); }

 private:
  void TrackTo(POINT pt);
  RECT ThumbRect() const;
  int min_ = 0, max_ = 100, pos_ = 0;
  CSKLImageCom* track_ = nullptr;
  CSKLImageCom* thumb_ = nullptr;
};

// Plays the frames of an image list or of a strip image while it is shown. With mouse="0" in the
// skin it is decoration over another control, which then gets the clicks.
class CSKLAnimationCom : public CSKLControlBaseCom {
 public:
  CSKLAnimationCom() : CSKLControlBaseCom(SKL_TYPE_ANIMATION) {}
  bool TakesMouse() const override { return mouse_; }
  void SetImageList(CSKLImageListCom* list);
  void Play();
  void Stop();
  int GetFrame() const { return frame_; }
  void Load(const skl::ObjectDef& def, skl::LoadContext& ctx) override;

 protected:
  void PaintContent(skl::PaintContext& ctx) override;
  void OnTimer(int slot) override;

 private:
  int FrameCount() const;
  CSKLImageListCom* list_ = nullptr;
  CSKLImageCom* strip_ = nullptr;
  int frame_ = 0;
  int intervalMs_ = 100;
  bool playing_ = false;
  bool armed_ = false;
  bool mouse_ = true;
};
