// The tab control, the scroll container and the list control.
#include "platform/skin/skl_lists.h"

#include <algorithm>

#include "platform/skin/skl_host.h"
#include "platform/skin/skl_res.h"
#include "platform/skin/skl_skinfile.h"

namespace {

// Width of the scroll bar that the container and the list draw along their right edge. The
// container's Layout() also subtracts it when working out how many columns fit, so a grid stays
// clear of the bar.
constexpr int kBarWidth = 6;
// Pixels per wheel notch: both OnWheel() methods compute delta * 40 / 120, so a standard notch of
// 120 moves 40 pixels, and a positive delta lowers the position, towards the top.
constexpr int kWheelStep = 40;

int W(const RECT& r) {
  return r.right - r.left;
}
int H(const RECT& r) {
  return r.bottom - r.top;
}
bool Contains(const RECT& r, POINT p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// The thumb of a vertical bar for `s` within `track`.
RECT ThumbOf(const SklScrollState& s, const RECT& track) {
  // The empty result doubles as the signal for no bar, which PaintBar() recognises by the width.
  // The test also keeps the two divisions below from dividing by zero.
  if (s.Max() <= 0 || s.content <= 0) return RECT{0, 0, 0, 0};
  // The thumb takes the visible share of the track, but at least 16 pixels: track 200, view 200
  // and content 800 give 50, while content 8000 gives 5 and is raised to 16.
  const int h = std::max(16, H(track) * s.view / s.content);
  // Spreads the position over the part of the track the thumb leaves free, so that pos == Max()
  // puts the thumb's lower edge exactly on the track's.
  const int y = track.top + (H(track) - h) * s.pos / s.Max();
  return RECT{track.left, y, track.right, y + h};
}

void PaintBar(skl::Painter& p, const SklScrollState& s, const RECT& track) {
  const RECT thumb = ThumbOf(s, track);
  if (W(thumb) <= 0) return;
  p.FillRound(track, kBarWidth / 2.0, 0x22000000);
  p.FillRound(thumb, kBarWidth / 2.0, 0x99808080);
}

}  // namespace

// ---- tab control ----

void CSKLTabCtrlCom::Load(const skl::ObjectDef& def, skl::LoadContext& ctx) {
  CSKLControlBaseCom::Load(def, ctx);
  headerHeight_ = def.Int("headerHeight", 28);
  const std::u16string prefix = def.Text("images");
  if (ctx.res && !prefix.empty()) {
    normal_ = ctx.res->Image(prefix + u".Normal");
    hotImage_ = ctx.res->Image(prefix + u".Hot");
    selectedImage_ = ctx.res->Image(prefix + u".Selected");
  }
  // The style is copied into format_ first; the centring and the explicit colour below come
  // afterwards and therefore win over it.
  if (def.Has("style") && ctx.res) {
    if (CSKLTextStyleCom* s = ctx.res->TextStyle(def.Text("style"))) format_ = s->format();
  }
  format_.halign = skl::HAlign::kCenter;
  if (def.Has("color")) format_.color = def.Color("color", format_.color);
  int index = 0;
  for (const auto& part : def.children) {
    if (part->element != "Item") continue;
    Item item;
    item.id = part->Int("id", index);
    item.text = part->Text("text");
    item.page = part->Text("page");
    item.visible = part->Bool("visible", true);
    if (part->Has("rect")) skl::ParseRect(part->Str("rect"), &item.rect);
    items_.push_back(item);
    ++index;
  }
  // With no items the upper bound would be -1, below the lower one, which std::clamp does not
  // allow; the inner max keeps it at 0. Pages are not switched here.
  selected_ = std::clamp(def.Int("selected", 0), 0, std::max(0, GetItemCount() - 1));
}

CSkinObjResBaseCom* CSKLTabCtrlCom::GetItemPage(int index) const {
  if (index < 0 || index >= GetItemCount() || items_[index].page.empty()) return nullptr;
  return GetObjectByCaption(SKL_TYPE_FORM, items_[index].page.c_str(), 1);
}

void CSKLTabCtrlCom::ShowPages() {
  for (int i = 0; i < GetItemCount(); ++i)
    if (CSkinObjResBaseCom* page = GetItemPage(i)) page->SetVisible2(i == selected_, FALSE, 0);
}

// Selects by position, hidden items included, and returns FALSE only for an index out of range.
// Selecting the current tab again still refreshes the pages and, with notify set, sends the click
// message without the change message.
BOOL CSKLTabCtrlCom::SetCurSel(int index, BOOL notify) {
  if (index < 0 || index >= GetItemCount()) return FALSE;
  const bool changed = index != selected_;
  selected_ = index;
  ShowPages();
  Invalidate();
  if (notify) {
    // The change message carries the index, the click message the item's id. If Notify() returns
    // false after a change, the function leaves at once, without reading items_ again or sending
    // the click.
    if (changed && !Notify(WM_SKL_TABCHANGED, index, reinterpret_cast<LPARAM>(this))) return TRUE;
    Notify(WM_SKL_TABITEMCLICK, items_[index].id, reinterpret_cast<LPARAM>(this));
  }
  return TRUE;
}

BOOL CSKLTabCtrlCom::SetItemVisible(int index, BOOL visible) {
  if (index < 0 || index >= GetItemCount()) return FALSE;
  items_[index].visible = visible != 0;
  Invalidate();
  return TRUE;
}

BOOL CSKLTabCtrlCom::IsItemVisible(int index) const {
  return index >= 0 && index < GetItemCount() && items_[index].visible ? TRUE : FALSE;
}

int CSKLTabCtrlCom::GetItemId(int index) const {
  return index >= 0 && index < GetItemCount() ? items_[index].id : -1;
}

int CSKLTabCtrlCom::FindItemById(int id) const {
  for (int i = 0; i < GetItemCount(); ++i)
    if (items_[i].id == id) return i;
  return -1;
}

BOOL CSKLTabCtrlCom::SetItemText(int index, LPCWSTR text) {
  if (index < 0 || index >= GetItemCount()) return FALSE;
  items_[index].text = text ? text : u"";
  // -1 marks the cached width as stale. GetItemRect() then measures again, which can also shift
  // the row items behind this one.
  items_[index].textWidth = -1;
  Invalidate();
  return TRUE;
}

// An item with its own rectangle is offset from the control's corner; the others are found by
// walking the row from the left up to `index`. Hidden items take no room, so hiding one closes the
// gap.
RECT CSKLTabCtrlCom::GetItemRect(int index) const {
  if (index < 0 || index >= GetItemCount() || !items_[index].visible) return RECT{0, 0, 0, 0};
  const RECT r = GetRect();
  const Item& item = items_[index];
  if (W(item.rect) > 0)
    return RECT{r.left + item.rect.left, r.top + item.rect.top, r.left + item.rect.right,
                r.top + item.rect.bottom};
  // Items without a rectangle share the header row, each as wide as its text needs.
  int x = r.left;
  for (int i = 0; i <= index; ++i) {
    if (!items_[i].visible || W(items_[i].rect) > 0) continue;
    if (items_[i].textWidth < 0) items_[i].textWidth = skl::MeasureText(items_[i].text, format_).cx;
    // Text width plus 24 pixels of padding, at least 60. Captions 20 and 100 wide give 60 and 124,
    // so a third tab starts 184 pixels from the left edge.
    const int w = std::max(60, items_[i].textWidth + 24);
    if (i == index) return RECT{x, r.top, x + w, r.top + headerHeight_};
    x += w;
  }
  return RECT{0, 0, 0, 0};
}

// Hit-tests through GetItemRect(), so clicks agree with what is painted and hidden items cannot be
// hit. Where rectangles overlap, the lowest index wins.
int CSKLTabCtrlCom::ItemAt(POINT pt) const {
  for (int i = 0; i < GetItemCount(); ++i)
    if (Contains(GetItemRect(i), pt)) return i;
  return -1;
}

void CSKLTabCtrlCom::OnMouseMove(POINT pt, bool) {
  const int hot = ItemAt(pt);
  if (hot != hotItem_) {
    hotItem_ = hot;
    Invalidate();
  }
}

void CSKLTabCtrlCom::OnHotChanged(bool hot) {
  if (!hot && hotItem_ != -1) {
    hotItem_ = -1;
    Invalidate();
  }
}

void CSKLTabCtrlCom::OnMouseUp(POINT pt, bool inside) {
  if (!inside) return;
  const int item = ItemAt(pt);
  if (item >= 0) SetCurSel(item, TRUE);
}

void CSKLTabCtrlCom::PaintContent(skl::PaintContext& ctx) {
  skl::Painter& p = ctx.painter;
  for (int i = 0; i < GetItemCount(); ++i) {
    const RECT r = GetItemRect(i);
    if (W(r) <= 0) continue;
    const bool sel = i == selected_, hot = i == hotItem_;
    CSKLImageCom* img = sel ? selectedImage_ : hot ? hotImage_ : normal_;
    // A missing hot or selected image falls back to the normal one. The plain fills below are used
    // when that is missing too.
    if (!img) img = normal_;
    skl::TextFormat f = format_;
    if (img) {
      img->Draw(p, r);
    } else {
      if (hot && !sel) p.Fill(r, 0x18FFFFFF);
      if (sel) p.Fill(RECT{r.left + 6, r.bottom - 3, r.right - 6, r.bottom}, 0xFF3D8BE0);
      // Replaces just the alpha byte, which dims unselected captions but keeps their colour:
      // 0xFF202020 becomes 0xB0202020.
      if (!sel) f.color = (f.color & 0x00FFFFFF) | 0xB0000000;
    }
    p.Text(items_[i].text, r, f, items_[i].layout.get());
  }
}

// ---- scroll container ----

void CSKLScrollContainerCom::Load(const skl::ObjectDef& def, skl::LoadContext& ctx) {
  CSKLControlBaseCom::Load(def, ctx);
  spaceX_ = def.Int("spaceX", 0);
  spaceY_ = def.Int("spaceY", 0);
  reversed_ = def.Bool("reversed");
  for (const auto& part : def.children) {
    if (part->element != "Template") continue;
    for (const auto& obj : part->children)
      if (obj->type != 0) {
        // A borrowed pointer into the definition tree, not a copy: the ObjectDef must outlive this
        // container, because InsertItem() instantiates from it and Layout() reads its size.
        template_ = obj.get();
        break;
      }
    break;
  }
}

CSkinObjResBaseCom* CSKLScrollContainerCom::InsertItem(int index, BOOL redraw) {
  if (!template_ || !Res()) return nullptr;
  std::unique_ptr<CSkinObjResBaseCom> item = Res()->Instantiate(*template_);
  if (!item) return nullptr;
  CSkinObjResBaseCom* raw = item.get();
  // The child list takes ownership, while items_ keeps a plain pointer in display order. The
  // pointer enters items_ only afterwards, so OnChildRectChanged() ignores a rectangle change that
  // happens during this call.
  AppendChild(std::move(item));
  if (index < 0 || index > GetItemCount()) index = GetItemCount();
  items_.insert(items_.begin() + index, raw);
  Layout();
  if (redraw) Invalidate();
  return raw;
}

CSkinObjResBaseCom* CSKLScrollContainerCom::GetItem(int index) const {
  return index >= 0 && index < GetItemCount() ? items_[index] : nullptr;
}

int CSKLScrollContainerCom::FindItem(const CSkinObjResBaseCom* item) const {
  auto it = std::find(items_.begin(), items_.end(), item);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

BOOL CSKLScrollContainerCom::RemoveItem(int index) {
  CSkinObjResBaseCom* item = GetItem(index);
  if (!item) return FALSE;
  // The pointer leaves items_ before the child is removed, so nothing that runs during the removal
  // can find it there. Clear() keeps the same order.
  items_.erase(items_.begin() + index);
  RemoveSubObject(item);
  Layout();
  Invalidate();
  return TRUE;
}

void CSKLScrollContainerCom::Clear() {
  while (!items_.empty()) {
    CSkinObjResBaseCom* item = items_.back();
    items_.pop_back();
    RemoveSubObject(item);
  }
  scroll_.pos = 0;
  Layout();
  Invalidate();
}

// Stored on the item object, not by index, so the data follows the item when others are inserted
// or removed.
void CSKLScrollContainerCom::SetItemData(int index, DWORD_PTR data) {
  if (CSkinObjResBaseCom* item = GetItem(index)) item->SetUserData(data);
}

DWORD_PTR CSKLScrollContainerCom::GetItemData(int index) const {
  CSkinObjResBaseCom* item = GetItem(index);
  return item ? item->GetUserData() : 0;
}

void CSKLScrollContainerCom::SetSpaceValue(int x, int y) {
  spaceX_ = x;
  spaceY_ = y;
  Layout();
  Invalidate();
}

void CSKLScrollContainerCom::SetReveseV(BOOL reversed) {
  reversed_ = reversed != 0;
  Layout();
  Invalidate();
}

void CSKLScrollContainerCom::ScrollTo(int pos) {
  scroll_.pos = pos;
  scroll_.Clamp();
  Layout();
  Invalidate();
}

// Works out the view and content heights, clamps the position, then places each item. It asks for
// no repaint; that is left to the callers. laying_ keeps the SetRect() calls from re-entering
// through OnChildRectChanged(), so every exit past this point has to reset it.
void CSKLScrollContainerCom::Layout() {
  if (laying_) return;
  laying_ = true;
  const RECT r = GetRect();
  // Items keep the template's size; as many per row as fit, rows top to bottom.
  int itemW = template_ ? W(template_->rect) : W(r);
  int itemH = template_ ? H(template_->rect) : 0;
  if (itemW <= 0) itemW = W(r);
  // One gap is added to the width because the last column needs none after it: width 326, items
  // 100 wide and a gap of 10 give (326 - 6 + 10) / 110 = 3 columns.
  const int perRow = std::max(1, (W(r) - kBarWidth + spaceX_) / std::max(1, itemW + spaceX_));
  const int n = GetItemCount();
  scroll_.view = H(r);
  if (perRow == 1) {
    // One column: each item keeps the height it has (the template's until the program changes it).
    std::vector<int> heights(n);
    // The content height must be complete before any item is placed, since the clamp and the
    // reversed layout depend on it; hence two passes over the items.
    int content = 0;
    for (int i = 0; i < n; ++i) {
      heights[i] = std::max(0, H(items_[i]->GetRect()));
      content += heights[i] + (i ? spaceY_ : 0);
    }
    scroll_.content = content;
    scroll_.Clamp();
    // Distance from the end where item 0 sits. Reversed, with heights 30 and 50, gap 5, view 200
    // and pos 0, item 0 starts at 200 - 30 = 170 and item 1 at 200 - 35 - 50 = 115. Taking the
    // larger of content and view keeps a short list at the bottom edge.
    int offset = 0;
    for (int i = 0; i < n; ++i) {
      // Reversed: item 0 sits at the bottom, later items above it.
      const int y = reversed_ ? r.top + std::max(content, scroll_.view) - offset - heights[i] - scroll_.pos
                              : r.top + offset - scroll_.pos;
      items_[i]->SetRect(RECT{r.left, y, r.left + itemW, y + heights[i]}, nullptr, FALSE);
      offset += heights[i] + spaceY_;
    }
    laying_ = false;
    return;
  }
  // Rounds up so that a partly filled last row counts: 7 items in 3 columns make 3 rows, and with
  // height 40 and gap 10 the content is 3 * 40 + 2 * 10 = 140.
  const int rows = (n + perRow - 1) / perRow;
  scroll_.content = rows > 0 ? rows * itemH + (rows - 1) * spaceY_ : 0;
  scroll_.Clamp();
  for (int i = 0; i < n; ++i) {
    int row = i / perRow, col = i % perRow;
    int y = r.top + row * (itemH + spaceY_) - scroll_.pos;
    // Reversed: item 0 sits at the bottom, later items above it.
    if (reversed_)
      y = r.top + std::max(scroll_.content, scroll_.view) - (row + 1) * itemH - row * spaceY_ - scroll_.pos;
    const int x = r.left + col * (itemW + spaceX_);
    items_[i]->SetRect(RECT{x, y, x + itemW, y + itemH}, nullptr, FALSE);
  }
  laying_ = false;
}

// A resized item needs a new layout, a merely moved one does not. In a single column the item's
// new height is kept; in a grid Layout() sets it back to the template's size.
void CSKLScrollContainerCom::OnChildRectChanged(CSkinObjResBaseCom* child, const RECT& old) {
  if (laying_ || FindItem(child) < 0) return;
  const RECT now = child->GetRect();
  if (H(now) == H(old) && W(now) == W(old)) return;
  Layout();
  Invalidate();
}

RECT CSKLScrollContainerCom::BarRect() const {
  const RECT r = GetRect();
  return RECT{r.right - kBarWidth, r.top, r.right, r.bottom};
}

bool CSKLScrollContainerCom::OnWheel(int delta) {
  if (scroll_.Max() <= 0) return false;
  ScrollTo(scroll_.pos - delta * kWheelStep / 120);
  return true;
}

void CSKLScrollContainerCom::OnMouseDown(POINT pt) {
  // Remembers the pointer and the scroll position at the press. -1 in dragFrom_ means no drag, so
  // moving after a press outside the bar does not scroll.
  if (scroll_.Max() > 0 && Contains(BarRect(), pt)) {
    dragFrom_ = pt.y;
    dragPos_ = scroll_.pos;
  } else {
    dragFrom_ = -1;
  }
}

void CSKLScrollContainerCom::OnMouseMove(POINT pt, bool pressed) {
  if (!pressed || dragFrom_ < 0) return;
  const RECT track = BarRect();
  const RECT thumb = ThumbOf(scroll_, track);
  const int travel = std::max(1, H(track) - H(thumb));
  // Measured from the press, not from the previous move, so rounding errors do not add up. With
  // 150 pixels of travel and Max() at 600, moving 15 pixels scrolls by 60.
  ScrollTo(dragPos_ + (pt.y - dragFrom_) * scroll_.Max() / travel);
}

void CSKLScrollContainerCom::PaintOverChildren(skl::PaintContext& ctx) {
  PaintBar(ctx.painter, scroll_, BarRect());
}

// ---- list control ----

void CSKLVQListCtrlCom::Load(const skl::ObjectDef& def, skl::LoadContext& ctx) {
  CSKLControlBaseCom::Load(def, ctx);
  // The minimum of 8 also keeps RowAt() from dividing by zero.
  rowHeight_ = std::max(8, def.Int("rowHeight", 22));
  header_ = def.Bool("header", true);
  if (def.Has("style") && ctx.res) {
    if (CSKLTextStyleCom* s = ctx.res->TextStyle(def.Text("style"))) format_ = s->format();
  }
  format_.color = def.Color("color", format_.color);
  selectColor_ = def.Color("selectColor", selectColor_);
  for (const auto& part : def.children)
    if (part->element == "Column")
      columns_.push_back(
          Column{part->Text("text"), part->Int("width", 80), part->Int("format", SKL_COLUMN_LEFT)});
}

// An index out of range appends, and the unnamed argument is ignored. Cells are matched to columns
// by position, and existing rows keep their texts where they are.
int CSKLVQListCtrlCom::InsertColumn(int index, LPCWSTR caption, int width, int, int format) {
  if (index < 0 || index > GetColumnCount()) index = GetColumnCount();
  columns_.insert(columns_.begin() + index, Column{caption ? caption : u"", width, format});
  Invalidate();
  return index;
}

BOOL CSKLVQListCtrlCom::SetColumnWidth(int column, int width) {
  if (column < 0 || column >= GetColumnCount()) return FALSE;
  columns_[column].width = width;
  Invalidate();
  return TRUE;
}

LPCWSTR CSKLVQListCtrlCom::GetColumnText(int column) const {
  return column >= 0 && column < GetColumnCount() ? columns_[column].caption.c_str() : nullptr;
}

int CSKLVQListCtrlCom::GetColumnWidth(int column) const {
  return column >= 0 && column < GetColumnCount() ? columns_[column].width : -1;
}

int CSKLVQListCtrlCom::GetColumnFormat(int column) const {
  return column >= 0 && column < GetColumnCount() ? columns_[column].format : SKL_COLUMN_LEFT;
}

BOOL CSKLVQListCtrlCom::DeleteAllColumns() {
  columns_.clear();
  Invalidate();
  return TRUE;
}

int CSKLVQListCtrlCom::InsertItem(int row, LPCWSTR text) {
  if (row < 0 || row > GetItemCount()) row = GetItemCount();
  Row r;
  r.texts.push_back(text ? text : u"");
  rows_.insert(rows_.begin() + row, std::move(r));
  // Keeps the same row selected when one is inserted at or above it: with 2 selected, an insert at
  // 2 makes it 3. No selection (-1) stays as it is.
  if (selected_ >= row) ++selected_;
  UpdateScroll();
  Invalidate();
  return row;
}

BOOL CSKLVQListCtrlCom::SetItemText(int row, int column, LPCWSTR text) {
  if (row < 0 || row >= GetItemCount() || column < 0) return FALSE;
  auto& texts = rows_[row].texts;
  // A row holds only as many texts as were set, so the vector grows on demand. Skipped columns
  // become empty strings, while GetItemText() returns null past the end.
  if (static_cast<int>(texts.size()) <= column) texts.resize(column + 1);
  texts[column] = text ? text : u"";
  Invalidate();
  return TRUE;
}

// The returned pointer leads into the row's own string, so it must not be kept once that text or
// the set of rows changes.
LPCWSTR CSKLVQListCtrlCom::GetItemText(int row, int column) const {
  if (row < 0 || row >= GetItemCount() || column < 0 || column >= static_cast<int>(rows_[row].texts.size()))
    return nullptr;
  return rows_[row].texts[column].c_str();
}

BOOL CSKLVQListCtrlCom::SetItemData(int row, DWORD_PTR data) {
  if (row < 0 || row >= GetItemCount()) return FALSE;
  rows_[row].data = data;
  return TRUE;
}

DWORD_PTR CSKLVQListCtrlCom::GetItemData(int row) const {
  return row >= 0 && row < GetItemCount() ? rows_[row].data : 0;
}

BOOL CSKLVQListCtrlCom::SetItemTextColor(int row, COLORREF color) {
  if (row < 0 || row >= GetItemCount()) return FALSE;
  rows_[row].color = skl::ArgbOf(color);
  Invalidate();
  return TRUE;
}

BOOL CSKLVQListCtrlCom::DeleteItem(int row) {
  if (row < 0 || row >= GetItemCount()) return FALSE;
  rows_.erase(rows_.begin() + row);
  if (selected_ == row) selected_ = -1;
  // Rows after the deleted one move up: with 4 selected, deleting 1 makes it 3. If the selected
  // row itself went, the line above has set -1, which this test leaves alone.
  if (selected_ > row) --selected_;
  hotRow_ = -1;
  UpdateScroll();
  Invalidate();
  return TRUE;
}

BOOL CSKLVQListCtrlCom::DeleteAllItems() {
  rows_.clear();
  selected_ = hotRow_ = -1;
  scroll_.pos = 0;
  UpdateScroll();
  Invalidate();
  return TRUE;
}

BOOL CSKLVQListCtrlCom::SetSelectedItem(int row) {
  if (row < -1 || row >= GetItemCount()) return FALSE;
  selected_ = row;
  Invalidate();
  return TRUE;
}

// Zero when the header is off or no column has a caption; rows then start at the control's top
// edge.
int CSKLVQListCtrlCom::HeaderHeight() const {
  bool any = false;
  for (const auto& c : columns_) any = any || !c.caption.empty();
  return header_ && any ? rowHeight_ : 0;
}

void CSKLVQListCtrlCom::UpdateScroll() {
  scroll_.view = H(GetRect()) - HeaderHeight();
  scroll_.content = GetItemCount() * rowHeight_;
  scroll_.Clamp();
}

void CSKLVQListCtrlCom::OnRectChanged() {
  UpdateScroll();
}

RECT CSKLVQListCtrlCom::GetItemRect(int row) const {
  const RECT r = GetRect();
  const int top = r.top + HeaderHeight() + row * rowHeight_ - scroll_.pos;
  // A row cut by an edge still returns its full rectangle. With row height 22, a 22-pixel header
  // and pos 30, row 0 ends at 14 and counts as hidden, while row 1 spans 14 to 36 although its
  // first 8 pixels lie under the header.
  if (row < 0 || row >= GetItemCount() || top + rowHeight_ <= r.top + HeaderHeight() || top >= r.bottom)
    return RECT{0, 0, 0, 0};
  return RECT{r.left, top, r.right, top + rowHeight_};
}

int CSKLVQListCtrlCom::RowAt(POINT pt) const {
  const RECT r = GetRect();
  if (!Contains(r, pt) || pt.y < r.top + HeaderHeight()) return -1;
  // The inverse of GetItemRect(): in a control at top 0 with a 22-pixel header, pos 30 and row
  // height 22, y 50 gives 58 / 22 = row 2.
  const int row = (pt.y - r.top - HeaderHeight() + scroll_.pos) / rowHeight_;
  return row < GetItemCount() ? row : -1;
}

void CSKLVQListCtrlCom::OnMouseDown(POINT pt) {
  const int row = RowAt(pt);
  if (row >= 0) SetSelectedItem(row);
}

void CSKLVQListCtrlCom::OnMouseMove(POINT pt, bool) {
  const int row = RowAt(pt);
  if (row != hotRow_) {
    hotRow_ = row;
    Invalidate();
  }
}

void CSKLVQListCtrlCom::OnHotChanged(bool hot) {
  if (!hot && hotRow_ != -1) {
    hotRow_ = -1;
    Invalidate();
  }
}

bool CSKLVQListCtrlCom::OnWheel(int delta) {
  // Column changes can alter the header height without updating scroll_, so view and content are
  // recomputed before use; PaintContent() does the same.
  UpdateScroll();
  if (scroll_.Max() <= 0) return false;
  scroll_.pos -= delta * kWheelStep / 120;
  scroll_.Clamp();
  Invalidate();
  return true;
}

void CSKLVQListCtrlCom::PaintContent(skl::PaintContext& ctx) {
  skl::Painter& p = ctx.painter;
  UpdateScroll();
  const RECT r = GetRect();
  const int hh = HeaderHeight();
  // Without columns, column 0 spans the whole control; otherwise c must be an existing column. For
  // widths 80 and 100, a left-aligned column 1 runs from 84 to 176 off the left edge, and the
  // right end is held inside the control.
  auto columnBox = [&](int c, int top, int bottom) {
    int x = r.left;
    for (int i = 0; i < c; ++i) x += columns_[i].width;
    const int w = columns_.empty() ? W(r) : columns_[c].width;
    // Centred text keeps off the edges by itself: a narrow centred column keeps its whole width.
    const int inset = c < GetColumnCount() && columns_[c].format == SKL_COLUMN_CENTER ? 1 : 4;
    return RECT{x + inset, top, std::min<LONG>(x + w, r.right) - inset, bottom};
  };
  // Header and cells of a column share its format.
  auto aligned = [&](skl::TextFormat f, int c) {
    if (c < GetColumnCount()) {
      if (columns_[c].format == SKL_COLUMN_CENTER) f.halign = skl::HAlign::kCenter;
      if (columns_[c].format == SKL_COLUMN_RIGHT) f.halign = skl::HAlign::kRight;
    }
    return f;
  };
  if (hh > 0) {
    p.Fill(RECT{r.left, r.top, r.right, r.top + hh}, 0x22FFFFFF);
    skl::TextFormat f = format_;
    f.bold = true;
    for (int c = 0; c < GetColumnCount(); ++c)
      p.Text(columns_[c].caption, columnBox(c, r.top, r.top + hh), aligned(f, c));
  }
  p.Save();
  // Keeps a partly scrolled row from painting over the header.
  p.Clip(RECT{r.left, r.top + hh, r.right, r.bottom});
  for (int row = 0; row < GetItemCount(); ++row) {
    const RECT rr = GetItemRect(row);
    if (H(rr) <= 0) continue;
    if (row == selected_) {
      p.Fill(rr, selectColor_);
    } else if (row == hotRow_) {
      p.Fill(rr, hotColor_);
    }
    skl::TextFormat f = format_;
    if (rows_[row].color) f.color = rows_[row].color;
    if (row == selected_) f.color = 0xFFFFFFFF;
    // At least one column is painted, so a list without columns still shows the first text of each
    // row.
    const int columns = std::max(1, GetColumnCount());
    for (int c = 0; c < columns && c < static_cast<int>(rows_[row].texts.size()); ++c)
      p.Text(rows_[row].texts[c], columnBox(c, rr.top, rr.bottom), aligned(f, c));
  }
  p.Restore();
  PaintBar(p, scroll_, RECT{r.right - kBarWidth, r.top + hh, r.right, r.bottom});
}
