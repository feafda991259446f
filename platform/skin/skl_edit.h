// The skin's text entry controls: the one-line edit and the combo box built around it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/skin/skl_controls.h"
#include "platform/skin/skl_edit_undo.h"

// One line of editable text: caret, selection, typing, clipboard, one step of undo (undoing twice
// puts the change back), words, and the standard menu.
class CSKLSimpleEditCom : public CSKLTextControlCom {
 public:
  CSKLSimpleEditCom() : CSKLTextControlCom(SKL_TYPE_SIMPLEEDIT) { undo_.SetLimit(1); }
  void SetText2(LPCWSTR text) override;
  // Selection from `start` to `end` (-1: the end of the text); the caret goes to `end`.
  void SetSel(int start, int end);
  void GetSel(int* start, int* end) const;
  void SetLimitText(int chars) { limit_ = chars; }
  void ReplaceSel(LPCWSTR text);
  void Load(const skl::ObjectDef& def, skl::LoadContext& ctx) override;
  bool OnKeyDown(UINT vk, bool ctrl, bool shift) override;
  bool OnChar(WCHAR ch) override;
  bool OnPasteText(std::u16string_view text) override;
  bool TakesKeys() const override { return true; }
  bool ShowsTextCursor() const override { return true; }
  bool GetEditMenuState(skl::EditMenuState* state) const override;
  void OnEditCommand(UINT id) override;
  BOOL CanUndo() const;
  BOOL Undo();

 protected:
  void PaintContent(skl::PaintContext& ctx) override;
  void OnMouseDown(POINT pt) override;
  void OnDoubleClick(POINT pt) override;
  void OnMouseMove(POINT pt, bool pressed) override;
  void OnMouseUp(POINT pt, bool inside) override;
  void OnFocusChanged(bool focused) override;
  void OnHotChanged(bool) override { Invalidate(); }
  void OnTimer(int slot) override;

 private:
  void Changed();
  // Replaces the selection; `typing` joins a character to the undo step of the one before.
  void Replace(std::u16string insert, bool typing);
  // Copies (and with `cut` removes) the selection.
  void CopySelection(bool cut);
  void PasteClipboard();
  // Selected text becomes the X selection other programs paste with a middle click.
  void OfferSelection() const;
  int IndexAt(POINT pt) const;
  // The character under a point (its first unit).
  int CharAt(POINT pt) const;
  std::u16string Shown() const;
  int caret_ = 0, anchor_ = 0;
  int limit_ = 0;
  int scroll_ = 0;  // pixels of text scrolled out on the left
  bool password_ = false;
  bool readOnly_ = false;
  bool caretOn_ = false;
  std::u16string cue_;
  skl::UndoHistory<std::u16string> undo_;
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
