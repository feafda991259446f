// The skin's item controls: tab controls, scroll containers and list controls.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/skin/skl_object.h"
#include "platform/skin/skl_paint.h"
#include "platform/skin/skl_scroll_state.h"
#include "platform/skin/skl_text_layout.h"

class CSKLImageCom;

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
    // The caption laid out once and measured once, until its text changes: a repaint of the
    // window lays nothing out again.
    std::shared_ptr<skl::TextLayout> layout = std::make_shared<skl::TextLayout>();
    mutable int textWidth = -1;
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

// Items made from a template (its first child in the skin), stacked top to bottom (or bottom to
// top) and scrolled by wheel or bar. Several to a row when the template is narrow enough (a grid of
// template-sized cells); in a single column every item keeps its own height, and an item the
// program resizes moves the items after it.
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
  void OnChildRectChanged(CSkinObjResBaseCom* child, const RECT& old) override;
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
  // `format` places the column's header and cells as a list view's column format does: 0 left,
  // 1 right, 2 centred.
  int InsertColumn(int index, LPCWSTR caption, int width, int itemType = 0, int format = SKL_COLUMN_LEFT);
  BOOL DeleteAllColumns();
  int GetColumnCount() const { return static_cast<int>(columns_.size()); }
  BOOL SetColumnWidth(int column, int width);
  // Null, -1 or SKL_COLUMN_LEFT for a column that does not exist.
  LPCWSTR GetColumnText(int column) const;
  int GetColumnWidth(int column) const;
  int GetColumnFormat(int column) const;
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
    int format = SKL_COLUMN_LEFT;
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
