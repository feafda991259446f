// A text box: a skin control over the editing core. It passes keys, characters, pastes, the menu
// and the pointer to its skl::TextEditor and blinks the caret while focused; the box itself says
// where units lie under the pointer, draws, and hears of changes (TextEditor::Listener::OnEdited).
#pragma once

#include <string_view>

#include "platform/skin/skl_caret.h"
#include "platform/skin/skl_edit_menu.h"
#include "platform/skin/skl_text_editor.h"

namespace skl {

template <class Base>
class TextBox : public Base, protected TextEditor::Listener {
 public:
  using Base::Base;

  // Selection from `start` to `end` (-1: the end of the text); the caret goes to `end`.
  void SetSel(int start, int end) { editor_.SetSel(start, end); }
  void GetSel(int* start, int* end) const {
    if (start) *start = editor_.SelectionStart();
    if (end) *end = editor_.SelectionEnd();
  }
  BOOL CanUndo() const { return editor_.CanUndo() ? TRUE : FALSE; }
  BOOL Undo() { return editor_.Undo() ? TRUE : FALSE; }

  bool OnKeyDown(UINT vk, bool ctrl, bool shift) override { return editor_.Key(vk, ctrl, shift); }
  bool OnChar(WCHAR ch) override { return editor_.TypeChar(ch); }
  bool OnPasteText(std::u16string_view text) override { return editor_.Paste(text); }
  bool TakesKeys() const override { return true; }
  bool ShowsTextCursor() const override { return true; }
  bool GetEditMenuState(EditMenuState* state) const override {
    if (state) editor_.MenuState(state);
    return state != nullptr;
  }
  void OnEditCommand(UINT id) override { editor_.Command(id); }

 protected:
  static constexpr int kCaretSlot = 1;

  // Where a click at `pt` puts the caret, and the unit under `pt` (a double click's word).
  virtual int CaretUnitAt(POINT pt) = 0;
  virtual int UnitUnder(POINT pt) = 0;

  void OnMouseDown(POINT pt) override { editor_.PlaceCaret(CaretUnitAt(pt)); }
  void OnDoubleClick(POINT pt) override { editor_.SelectWordAt(UnitUnder(pt)); }
  void OnMouseMove(POINT pt, bool pressed) override {
    if (pressed) editor_.DragTo(CaretUnitAt(pt));
  }
  void OnMouseUp(POINT, bool) override { editor_.OfferSelection(); }
  void OnFocusChanged(bool focused) override {
    editor_.SetFocused(focused);
    if (focused) {
      this->SetTimerSlot(kCaretSlot, kCaretBlinkMs);
    } else {
      this->KillTimerSlot(kCaretSlot);
    }
    this->Invalidate();
  }
  void OnTimer(int) override {
    editor_.Blink();
    this->Invalidate();
  }
  void OnMoved() override { this->Invalidate(); }

  TextEditor editor_{*this};
};

}  // namespace skl
