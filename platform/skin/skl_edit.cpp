// The simple edit and the combo box.
#include "platform/skin/skl_edit.h"

#include <algorithm>

#include "platform/display/display.h"
#include "platform/skin/skl_caret.h"
#include "platform/skin/skl_edit_menu.h"
#include "platform/skin/skl_host.h"
#include "platform/skin/skl_menu.h"
#include "platform/skin/skl_res.h"
#include "platform/skin/skl_skinfile.h"
#include "platform/win/window.h"

namespace {

// Gap in pixels between the box's sides and its text. Painting and both hit tests use it, so that
// a click finds the character drawn there.
constexpr int kPad = 4;

int W(const RECT& r) {
  return r.right - r.left;
}
int H(const RECT& r) {
  return r.bottom - r.top;
}

}  // namespace

// ---- simple edit ----

CSKLSimpleEditCom::CSKLSimpleEditCom() : TextBox(SKL_TYPE_SIMPLEEDIT) {
  // One step, as the desktop's edit keeps: undoing again puts the change back.
  editor_.SetUndo(skl::TextEditor::UndoStyle::kToggle, 1);
}

void CSKLSimpleEditCom::Load(const skl::ObjectDef& def, skl::LoadContext& ctx) {
  format_.color = 0xFF222222;
  CSKLTextControlCom::Load(def, ctx);
  // Set after the base Load, so that nothing it reads can turn them back on: this line scrolls
  // sideways and must not be shortened or wrapped.
  format_.ellipsis = false;
  format_.wrap = false;
  editor_.SetMode(def.Bool("password") ? skl::TextEditor::Mode::kPassword
                                       : skl::TextEditor::Mode::kSingleLine);
  editor_.SetReadOnly(def.Bool("readonly"));
  editor_.SetLimit(def.Int("limit", 0));
  cue_ = def.Text("cue");
  editor_.SetContent(skl::TextFragment::Plain(text_));
}

// Copies the document's text back into text_, so that the control's own copy follows the editor.
// The owner is told only when `notify` is set, with this edit as the sender even inside a combo
// box.
void CSKLSimpleEditCom::OnEdited(bool notify) {
  text_ = editor_.document().text();
  Invalidate();
  if (notify) Notify(WM_SKL_EDITCHANGE, reinterpret_cast<WPARAM>(this), 0);
}

void CSKLSimpleEditCom::SetText2(LPCWSTR text) {
  std::u16string t = text ? text : u"";
  const int limit = editor_.limit();
  // The limit counts UTF-16 units and 0 means none. The cut moves back to a cursor position, so
  // that a character made of several units is not split.
  if (limit > 0 && static_cast<int>(t.size()) > limit) t.resize(skl::TextBreaks(t).CursorAtOrBefore(limit));
  scroll_ = 0;
  editor_.SetContent(skl::TextFragment::Plain(std::move(t)));  // a text set by the program is not undone
}

void CSKLSimpleEditCom::ReplaceSel(LPCWSTR text) {
  editor_.Replace(skl::TextFragment::Plain(text ? text : u""), false);
}

// Measures each prefix of the shown text and returns the boundary nearest to the point. With
// prefix widths 8, 16 and 24 and x = 13 the distances are 13, 5, 3 and 11, so the result is 2. On
// a tie the left boundary stays.
int CSKLSimpleEditCom::CaretUnitAt(POINT pt) {
  const std::u16string shown = editor_.Shown();
  // From client to text coordinates: with the box at 100, scroll_ 30 and a point at 120 this gives
  // 46. scroll_ is as the last paint or SetText2 left it.
  const int x = pt.x - GetRect().left - kPad + scroll_;
  int best = 0, bestDist = x < 0 ? -x : x;
  for (size_t i = 1; i <= shown.size(); ++i) {
    const int w = skl::MeasureText(std::u16string_view(shown).substr(0, i), format_).cx;
    const int d = std::abs(w - x);
    if (d < bestDist) {
      best = static_cast<int>(i);
      bestDist = d;
    }
  }
  return best;
}

// Finds the unit the point lies on, not the nearest boundary: with widths 8, 16 and 24 and x = 13,
// the first wider prefix is 16, so the result is 1. Past the end it returns the length, which is
// no unit's index.
int CSKLSimpleEditCom::UnitUnder(POINT pt) {
  const std::u16string shown = editor_.Shown();
  const int x = pt.x - GetRect().left - kPad + scroll_;
  for (size_t i = 1; i <= shown.size(); ++i)
    if (skl::MeasureText(std::u16string_view(shown).substr(0, i), format_).cx > x)
      return static_cast<int>(i) - 1;
  return static_cast<int>(shown.size());
}

// The switch is made on the window, not on this edit, so losing the focus has to turn the input
// method on again for the other controls.
void CSKLSimpleEditCom::OnFocusChanged(bool focused) {
  TextBox::OnFocusChanged(focused);
  // A password is typed as it is keyed, never composed by the input method (whose candidates
  // would show it).
  if (editor_.password()) platform::display::SetInputMethodEnabled(GetOwnerWindow(), !focused);
}

void CSKLSimpleEditCom::PaintContent(skl::PaintContext& ctx) {
  skl::Painter& p = ctx.painter;
  const RECT r = GetRect();
  // A combo box paints the background and frame around its edit, so the edit leaves out its own.
  const bool inCombo = GetParent() && GetParent()->GetType() == SKL_TYPE_COMBOBOX;
  if (!HasSkinBackground() && !inCombo) {
    p.Fill(r, IsEnabledInWindow() ? 0xFFFFFFFF : 0xFFEDEDED);
    p.FrameRound(r, 0, HasFocus() || IsHot() ? 0xFF3D8BE0 : 0xFF9A9A9A);
  }
  const RECT inner{r.left + kPad, r.top, r.right - kPad, r.bottom};
  const std::u16string shown = editor_.Shown();
  const int caret = editor_.caret();
  const int caretX = skl::MeasureText(std::u16string_view(shown).substr(0, caret), format_).cx;
  // Keep the caret inside the box.
  if (caretX - scroll_ > W(inner) - 1) scroll_ = caretX - W(inner) + 1;
  // Scrolls back when the caret lies left of the view. The test above handles the right side: with
  // an inner width of 100 and the caret at 250, scroll_ becomes 151 and the caret stands on the
  // last visible pixel, 99.
  if (caretX < scroll_) scroll_ = caretX;
  p.Save();
  p.Clip(inner);
  skl::TextFormat f = format_;
  f.halign = skl::HAlign::kLeft;
  // Starts scroll_ pixels left of the visible part and is far wider than it, so that the text
  // keeps its place and the clip alone cuts it.
  const RECT textBox{inner.left - scroll_, inner.top, inner.left - scroll_ + 100000, inner.bottom};
  if (shown.empty() && !cue_.empty() && !HasFocus()) {
    skl::TextFormat c = f;
    c.color = 0xFF9A9A9A;
    p.Text(cue_, inner, c);
  } else {
    p.Text(shown, textBox, f);
  }
  if (editor_.HasSelection() && HasFocus()) {
    // The selected part again, in the selection's own colours over its band.
    const int a = editor_.SelectionStart(), b = editor_.SelectionEnd();
    // Prefix widths place the band, which holds only because the text is drawn left-aligned from
    // textBox.left.
    const int x1 = skl::MeasureText(std::u16string_view(shown).substr(0, a), f).cx;
    const int x2 = skl::MeasureText(std::u16string_view(shown).substr(0, b), f).cx;
    const RECT band{textBox.left + x1, inner.top + 2, textBox.left + x2, inner.bottom - 2};
    p.Save();
    p.Clip(band);
    p.Fill(band, skl::kSelectionFill);
    skl::TextFormat selected = f;
    selected.color = skl::kSelectionText;
    // The whole text is drawn again under the band's clip, not just the selected part, so the
    // glyphs fall exactly on those already there.
    p.Text(shown, textBox, selected);
    p.Restore();
  }
  if (HasFocus() && editor_.caretOn() && !editor_.readOnly()) {
    // The half pixel centres the one-pixel line on a pixel column; on a whole coordinate it would
    // blur over two.
    const double x = textBox.left + caretX + 0.5;
    // In a box 30 high with 14-pixel text the caret is min(26, 18) = 18 high and starts 6 below
    // the top.
    const int h = std::min(H(inner) - 4, format_.pixelSize + 4);
    const int y = inner.top + (H(inner) - h) / 2;
    p.Line(x, y, x, y + h, format_.color, 1);
    platform::display::SetCompositionSpot(GetOwnerWindow(), POINT{static_cast<LONG>(x), y + h});
  }
  p.Restore();
}

// ---- combo box ----

// The list under a combo box while it is open.
class CSKLComboBoxCom::DropDown : public skl::PopupWindow::Content {
 public:
  explicit DropDown(CSKLComboBoxCom* owner)
      : owner_(owner), window_(this, skl::PopupWindow::Kind::kDropDown) {}
  // Row height shared by the window's size, the painting and the hit tests; they must agree.
  static constexpr int kRow = 22;
  void Open() {
    HWND hwnd = owner_->GetOwnerWindow();
    if (!hwnd) return;
    const RECT r = owner_->GetRect();
    POINT at{r.left, r.bottom}, top{r.left, r.top};
    ClientToScreen(hwnd, &at);
    ClientToScreen(hwnd, &top);
    hot_ = -1;
    // Where the list does not fit under the box, it opens above it.
    window_.Show(hwnd, at, SIZE{W(r), kRow * std::max(1, owner_->GetCount()) + 2}, true, top.y);
  }
  void Close() { window_.Hide(); }
  bool IsOpen() const { return window_.IsShown(); }
  void Paint(skl::Painter& p, SIZE size) override {
    const RECT all{0, 0, size.cx, size.cy};
    p.Fill(all, 0xFFFFFFFF);
    p.FrameRound(all, 0, 0xFF8A8A8A);
    skl::TextFormat f;
    f.color = 0xFF222222;
    for (int i = 0; i < owner_->GetCount(); ++i) {
      const RECT row{1, 1 + i * kRow, size.cx - 1, 1 + (i + 1) * kRow};
      if (i == hot_) p.Fill(row, 0xFF3D8BE0);
      f.color = i == hot_ ? 0xFFFFFFFF : 0xFF222222;
      p.Text(owner_->GetString(i), RECT{row.left + 5, row.top, row.right - 5, row.bottom}, f);
    }
  }
  void OnMouseMove(POINT pt) override {
    // Rows begin below the one-pixel frame: y = 45 gives 44 / 22 = row 2.
    const int row = (pt.y - 1) / kRow;
    const int hot = row >= 0 && row < owner_->GetCount() ? row : -1;
    if (hot != hot_) {
      hot_ = hot;
      window_.Redraw();
    }
  }
  void OnClick(POINT pt) override {
    const int row = (pt.y - 1) / kRow;
    // Closed before the choice is applied, so the list is already down when the owner hears of the
    // change.
    Close();
    if (row >= 0 && row < owner_->GetCount()) owner_->SetCurSel(row, TRUE);
  }
  void OnDismiss() override { Close(); }

 private:
  CSKLComboBoxCom* owner_;
  skl::PopupWindow window_;
  int hot_ = -1;
};

CSKLComboBoxCom::CSKLComboBoxCom() : CSKLControlBaseCom(SKL_TYPE_COMBOBOX) {}
// Defined here because the unique_ptr to DropDown needs the complete class to delete it.
CSKLComboBoxCom::~CSKLComboBoxCom() = default;

void CSKLComboBoxCom::Load(const skl::ObjectDef& def, skl::LoadContext& ctx) {
  CSKLControlBaseCom::Load(def, ctx);
  // The edit is a child of its own, so programs can reach it (selection, text changes).
  auto edit = std::make_unique<CSKLSimpleEditCom>();
  // The edit reads the combo box's own definition, so `limit`, `readonly` and `cue` given there
  // apply to it.
  edit->Load(def, ctx);
  edit->SetRect(RECT{0, 0, 0, 0}, nullptr, FALSE);
  // Only a borrowed pointer: the next line hands the edit over to the child list.
  edit_ = edit.get();
  AppendChild(std::move(edit));
  // Places the edit now, since any earlier call found edit_ null and returned at once.
  OnRectChanged();
  for (const auto& part : def.children)
    if (part->element == "Item") items_.push_back(part->Text("text"));
}

void CSKLComboBoxCom::OnRectChanged() {
  if (!edit_) return;
  const RECT r = GetRect();
  const RECT a = ArrowRect();
  // For a combo box of 100 by 24 at the origin the arrow starts at 80 and the edit gets {1, 1, 80,
  // 23}, inside the frame.
  edit_->SetRect(RECT{r.left + 1, r.top + 1, a.left, r.bottom - 1}, nullptr, FALSE);
}

RECT CSKLComboBoxCom::ArrowRect() const {
  const RECT r = GetRect();
  // At most half the width, so a narrow box keeps room for its edit: 30 wide gives an arrow of 15.
  const int w = std::min(20, W(r) / 2);
  return RECT{r.right - w, r.top, r.right, r.bottom};
}

void CSKLComboBoxCom::SetText2(LPCWSTR text) {
  if (edit_) edit_->SetText2(text);
}

LPCWSTR CSKLComboBoxCom::GetText() const {
  return edit_ ? edit_->GetText() : u"";
}

int CSKLComboBoxCom::AddString(LPCWSTR text) {
  items_.push_back(text ? text : u"");
  return GetCount() - 1;
}

// The pointer belongs to items_ and can dangle once an item is added or the list is cleared. A bad
// index gives null.
LPCWSTR CSKLComboBoxCom::GetString(int index) const {
  return index >= 0 && index < GetCount() ? items_[index].c_str() : nullptr;
}

// Only the text is written; the index is not remembered. A bad index changes nothing and sends
// nothing.
BOOL CSKLComboBoxCom::SetCurSel(int index, BOOL notify) {
  if (index < 0 || index >= GetCount()) return FALSE;
  SetText2(items_[index].c_str());
  if (notify) Notify(WM_SKL_EDITCHANGE, reinterpret_cast<WPARAM>(this), 0);
  return TRUE;
}

void CSKLComboBoxCom::ShowDropDown(BOOL show) {
  if (!show) {
    if (dropDown_) dropDown_->Close();
    return;
  }
  // An empty list does not open. The drop-down is made on first use and kept for later openings.
  if (GetCount() == 0) return;
  if (!dropDown_) dropDown_ = std::make_unique<DropDown>(this);
  dropDown_->Open();
}

BOOL CSKLComboBoxCom::IsDroppedDown() const {
  return dropDown_ && dropDown_->IsOpen() ? TRUE : FALSE;
}

void CSKLComboBoxCom::OnMouseUp(POINT pt, bool inside) {
  const RECT a = ArrowRect();
  if (inside && pt.x >= a.left) ShowDropDown(!IsDroppedDown());
}

void CSKLComboBoxCom::PaintContent(skl::PaintContext& ctx) {
  skl::Painter& p = ctx.painter;
  const RECT r = GetRect();
  p.Fill(r, IsEnabledInWindow() ? 0xFFFFFFFF : 0xFFEDEDED);
  p.FrameRound(r, 0, IsHot() ? 0xFF3D8BE0 : 0xFF9A9A9A);
  const RECT a = ArrowRect();
  const double cx = (a.left + a.right) / 2.0, cy = (a.top + a.bottom) / 2.0;
  cairo_t* cr = p.cr();
  skl::SetSourceArgb(cr, 0xFF555555);
  cairo_move_to(cr, cx - 4, cy - 2);
  cairo_line_to(cr, cx + 4, cy - 2);
  cairo_line_to(cr, cx, cy + 3);
  cairo_close_path(cr);
  cairo_fill(cr);
}
