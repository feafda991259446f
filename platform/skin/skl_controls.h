// The controls of the skin: buttons, check and radio boxes, statics, logos, free-draw areas,
// progress bars, sliders, animations, simple edits, combo boxes, tab controls, scroll containers
// and list controls. Each draws from the skin's images when the skin names them, else cleanly by
// itself, and tells the owner window what the user did through WM_SKL_* notifications.
#pragma once

#include <string>
#include <vector>

#include "platform/skin/skl_object.h"
#include "platform/skin/skl_paint.h"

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
class CSKLFreeDrawCom : public CSKLControlBaseCom {
 public:
  CSKLFreeDrawCom() : CSKLControlBaseCom(SKL_TYPE_FREEDRAW) {}

 protected:
  void PaintContent(skl::PaintContext& ctx) override;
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

// Plays the frames of an image list or of a strip image while it is shown.
class CSKLAnimationCom : public CSKLControlBaseCom {
 public:
  CSKLAnimationCom() : CSKLControlBaseCom(SKL_TYPE_ANIMATION) {}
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
};

// One line of editable text: caret, selection, typing, clipboard.
class CSKLSimpleEditCom : public CSKLTextControlCom {
 public:
  CSKLSimpleEditCom() : CSKLTextControlCom(SKL_TYPE_SIMPLEEDIT) {}
  void SetText2(LPCWSTR text) override;
  // Selection from `start` to `end` (-1: the end of the text); the caret goes to `end`.
  void SetSel(int start, int end);
  void GetSel(int* start, int* end) const;
  void SetLimitText(int chars) { limit_ = chars; }
  void ReplaceSel(LPCWSTR text);
  void Load(const skl::ObjectDef& def, skl::LoadContext& ctx) override;
  bool OnKeyDown(UINT vk, bool ctrl, bool shift) override;
  bool OnChar(WCHAR ch) override;
  bool TakesKeys() const override { return true; }

 protected:
  void PaintContent(skl::PaintContext& ctx) override;
  void OnMouseDown(POINT pt) override;
  void OnMouseMove(POINT pt, bool pressed) override;
  void OnFocusChanged(bool focused) override;
  void OnHotChanged(bool) override { Invalidate(); }
  void OnTimer(int slot) override;

 private:
  void Changed();
  int IndexAt(POINT pt) const;
  std::u16string Shown() const;
  int caret_ = 0, anchor_ = 0;
  int limit_ = 0;
  int scroll_ = 0;  // pixels of text scrolled out on the left
  bool password_ = false;
  bool readOnly_ = false;
  bool caretOn_ = false;
  std::u16string cue_;
};

class CSKLComboBoxCom : public CSKLControlBaseCom {
 public:
  CSKLComboBoxCom();
  ~CSKLComboBoxCom() override;
  CSKLSimpleEditCom* GetEdit() const { return edit_; }
  void SetText2(LPCWSTR text);
  LPCWSTR GetText() const;
  int AddString(LPCWSTR text);
  void ResetContent() { items_.clear(); }
  int GetCount() const { return static_cast<int>(items_.size()); }
  LPCWSTR GetString(int index) const;
  // Writes item `index` into the edit; with notify the owner gets WM_SKL_EDITCHANGE (combo).
  BOOL SetCurSel(int index, BOOL notify = FALSE);
  void ShowDropDown(BOOL show);
  BOOL IsDroppedDown() const;
  void Load(const skl::ObjectDef& def, skl::LoadContext& ctx) override;

 protected:
  void PaintContent(skl::PaintContext& ctx) override;
  void OnMouseUp(POINT pt, bool inside) override;
  void OnHotChanged(bool) override { Invalidate(); }
  void OnRectChanged() override;

 private:
  class DropDown;
  RECT ArrowRect() const;
  CSKLSimpleEditCom* edit_ = nullptr;
  std::vector<std::u16string> items_;
  std::unique_ptr<DropDown> dropDown_;
};

class CSKLTabCtrlCom : public CSKLControlBaseCom {
 public:
  CSKLTabCtrlCom() : CSKLControlBaseCom(SKL_TYPE_TAB) {}
  int GetCurSel() const { return selected_; }
  // Selects item `index` and shows its page; with notify the owner hears it as from a click.
  BOOL SetCurSel(int index, BOOL notify = FALSE);
  int GetItemCount() const { return static_cast<int>(items_.size()); }
  BOOL SetItemVisible(int index, BOOL visible);
  BOOL IsItemVisible(int index) const;
  int GetItemId(int index) const;
  int FindItemById(int id) const;
  BOOL SetItemText(int index, LPCWSTR text);
  CSkinObjResBaseCom* GetItemPage(int index) const;
  // Header rectangle of item `index` (client coordinates); empty for a hidden item.
  RECT GetItemRect(int index) const;
  void Load(const skl::ObjectDef& def, skl::LoadContext& ctx) override;
  bool ReportsClicks() const override { return false; }

 protected:
  void PaintContent(skl::PaintContext& ctx) override;
  void OnMouseMove(POINT pt, bool pressed) override;
  void OnMouseUp(POINT pt, bool inside) override;
  void OnHotChanged(bool hot) override;

 private:
  struct Item {
    int id;
    std::u16string text;
    std::u16string page;
    bool visible = true;
    RECT rect{0, 0, 0, 0};  // relative to the tab control; empty: laid out in a row
  };
  void ShowPages();
  int ItemAt(POINT pt) const;
  std::vector<Item> items_;
  int selected_ = 0;
  int hotItem_ = -1;
  int headerHeight_ = 28;
  CSKLImageCom* normal_ = nullptr;
  CSKLImageCom* hotImage_ = nullptr;
  CSKLImageCom* selectedImage_ = nullptr;
  skl::TextFormat format_;
};

// Shared vertical scrolling with a thin bar on the right, by wheel and by dragging the bar.
class SklScrollState {
 public:
  int pos = 0;
  int content = 0;  // total height
  int view = 0;     // visible height
  int Max() const { return content > view ? content - view : 0; }
  bool Clamp() {
    const int old = pos;
    if (pos > Max()) pos = Max();
    if (pos < 0) pos = 0;
    return old != pos;
  }
  bool AtEnd() const { return pos >= Max(); }
};

// Items made from a template (its first child in the skin), stacked top to bottom (or bottom to
// top) and scrolled by wheel or bar.
class CSKLScrollContainerCom : public CSKLControlBaseCom {
 public:
  CSKLScrollContainerCom() : CSKLControlBaseCom(SKL_TYPE_SCROLLCONTAINER) {}
  // A new item from the template at `index` (-1: the end); null without a template.
  CSkinObjResBaseCom* InsertItem(int index, BOOL redraw);
  CSkinObjResBaseCom* GetItem(int index) const;
  int GetItemCount() const { return static_cast<int>(items_.size()); }
  int FindItem(const CSkinObjResBaseCom* item) const;
  BOOL RemoveItem(int index);
  void Clear();
  void SetItemData(int index, DWORD_PTR data);
  DWORD_PTR GetItemData(int index) const;
  // Gaps between items, horizontally and vertically.
  void SetSpaceValue(int x, int y);
  // Newest first: item 0 at the bottom.
  void SetReveseV(BOOL reversed);
  void ScrollTo(int pos);
  int GetScrollPos() const { return scroll_.pos; }
  void Load(const skl::ObjectDef& def, skl::LoadContext& ctx) override;
  bool OnWheel(int delta) override;
  bool TakesMouse() const override { return true; }
  bool ReportsClicks() const override { return false; }

 protected:
  void PaintOverChildren(skl::PaintContext& ctx) override;
  void OnRectChanged() override { Layout(); }
  void OnMouseDown(POINT pt) override;
  void OnMouseMove(POINT pt, bool pressed) override;

 private:
  void Layout();
  RECT BarRect() const;
  const skl::ObjectDef* template_ = nullptr;
  std::vector<CSkinObjResBaseCom*> items_;
  int spaceX_ = 0, spaceY_ = 0;
  bool reversed_ = false;
  SklScrollState scroll_;
  int dragFrom_ = -1, dragPos_ = 0;
  bool laying_ = false;
};

class CSKLVQListCtrlCom : public CSKLControlBaseCom {
 public:
  CSKLVQListCtrlCom() : CSKLControlBaseCom(SKL_TYPE_LISTCTRL) {}
  int InsertColumn(int index, LPCWSTR caption, int width, int itemType = 0);
  BOOL DeleteAllColumns();
  int GetColumnCount() const { return static_cast<int>(columns_.size()); }
  // Inserts a row with `text` in column 0 at `row` (-1 or past the end: appended); its index.
  int InsertItem(int row, LPCWSTR text);
  BOOL SetItemText(int row, int column, LPCWSTR text);
  LPCWSTR GetItemText(int row, int column) const;
  BOOL SetItemData(int row, DWORD_PTR data);
  DWORD_PTR GetItemData(int row) const;
  BOOL SetItemTextColor(int row, COLORREF color);
  BOOL DeleteItem(int row);
  BOOL DeleteAllItems();
  int GetItemCount() const { return static_cast<int>(rows_.size()); }
  int GetSelectedItem() const { return selected_; }
  BOOL SetSelectedItem(int row);
  // Row rectangle in client coordinates (empty when scrolled out of view).
  RECT GetItemRect(int row) const;
  void Load(const skl::ObjectDef& def, skl::LoadContext& ctx) override;
  bool OnWheel(int delta) override;

 protected:
  void PaintContent(skl::PaintContext& ctx) override;
  void OnMouseDown(POINT pt) override;
  void OnMouseMove(POINT pt, bool pressed) override;
  void OnHotChanged(bool hot) override;
  void OnRectChanged() override;

 private:
  struct Column {
    std::u16string caption;
    int width;
  };
  struct Row {
    std::vector<std::u16string> texts;
    DWORD_PTR data = 0;
    uint32_t color = 0;  // 0: the list's colour
  };
  int RowAt(POINT pt) const;
  int HeaderHeight() const;
  void UpdateScroll();
  std::vector<Column> columns_;
  std::vector<Row> rows_;
  int selected_ = -1;
  int hotRow_ = -1;
  int rowHeight_ = 22;
  bool header_ = true;
  skl::TextFormat format_;
  uint32_t selectColor_ = 0xFF3D6FB6;
  uint32_t hotColor_ = 0x333D6FB6;
  SklScrollState scroll_;
};
