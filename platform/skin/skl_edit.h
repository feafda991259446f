// The skin's text entry controls: the one-line edit and the combo box built around it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/skin/skl_controls.h"
#include "platform/skin/skl_text_box.h"

// One line of editable text: caret, selection, typing, clipboard, one step of undo (undoing twice
// puts the change back), words, and the standard menu.
class CSKLSimpleEditCom : public skl::TextBox<CSKLTextControlCom> {
 public:
  CSKLSimpleEditCom();
  void SetText2(LPCWSTR text) override;
  void SetLimitText(int chars) { editor_.SetLimit(chars); }
  void ReplaceSel(LPCWSTR text);
  void Load(const skl::ObjectDef& def, skl::LoadContext& ctx) override;

 protected:
  void PaintContent(skl::PaintContext& ctx) override;
  int CaretUnitAt(POINT pt) override;
  int UnitUnder(POINT pt) override;
  void OnFocusChanged(bool focused) override;
  void OnHotChanged(bool) override { Invalidate(); }
  void OnEdited(bool notify) override;

 private:
  int scroll_ = 0;  // pixels of text scrolled out on the left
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
