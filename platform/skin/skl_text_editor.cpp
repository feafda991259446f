/*
 * Applies keys, typing, pasting, menu commands and pointer moves to one document and its anchor
 * and caret. User edits other than undo and redo go through Replace, which cuts the text to the
 * limit, swaps it for the selection and pushes one command on the undo stack. Changes made by the
 * program bypass Replace and empty that stack. Content changes end in the listener's OnEdited,
 * mere selection moves in OnMoved.
 */
#include "platform/skin/skl_text_editor.h"

#include <utility>

#include "platform/display/display.h"
#include "platform/skin/skl_caret.h"
#include "platform/skin/skl_edit_menu.h"

namespace skl {

void TextEditor::SetUndo(UndoStyle style, size_t steps) {
  undoStyle_ = style;
  undo_.SetLimit(steps);
}

std::u16string TextEditor::Shown() const {
  return password() ? std::u16string(doc_.size(), u'*') : doc_.text();
}

TextBreaks TextEditor::Breaks() const {
  // A password gives no words away.
  return TextBreaks(Shown());
}

void TextEditor::SetContent(TextFragment content) {
  doc_.Assign(std::move(content));
  caret_ = anchor_ = size();
  // The recorded commands hold offsets into the text just replaced, so none of them may be applied
  // to the new one.
  undo_.Clear();
  goalColumn_ = -1;
  listener_.OnEdited(false);
}

void TextEditor::Append(const TextFragment& more) {
  doc_.Insert(doc_.size(), more);
  caret_ = anchor_ = size();
  undo_.Clear();
  goalColumn_ = -1;
  listener_.OnEdited(false);
}

void TextEditor::SetSel(int start, int end) {
  const int n = size();
  // The end is settled first because a negative start takes its value. In a text of 5, (0, -1)
  // selects 0 to 5, while (-1, 2) puts both ends at 2.
  if (end < 0 || end > n) end = n;
  if (start < 0) start = end;
  anchor_ = std::min(start, n);
  caret_ = end;
  undo_.EndTyping();
  Moved();
}

bool TextEditor::Replace(TextFragment insert, bool typing, bool notify) {
  const bool multiLine = mode_ == Mode::kMultiLine;
  insert.RemoveCharacters([multiLine](char16_t c) { return c == u'\r' || (c == u'\n' && !multiLine); });
  const int a = SelectionStart(), b = SelectionEnd();
  if (limit_ > 0) {
    // The selection is about to go, so its units count as free: limit 8, size 8 and 3 units
    // selected leave room for 3.
    const int room = limit_ - (size() - (b - a));
    // A full box refuses new text, but an empty insert goes on, since it is how a selection is
    // deleted.
    if (room <= 0 && !insert.empty()) return false;
    // Cut where a caret may stand, never inside a character.
    if (static_cast<int>(insert.size()) > room)
      insert.Truncate(TextBreaks(insert.text).CursorAtOrBefore(static_cast<size_t>(room)));
  }
  if (insert.empty() && a == b) return false;
  EditCommand command;
  command.at = static_cast<size_t>(a);
  command.anchorBefore = anchor_;
  command.caretBefore = caret_;
  // A character typed over a selection starts an undo step of its own, because that step must also
  // bring back the removed text.
  command.typing = typing && a == b;
  command.removed = doc_.Erase(a, b);
  doc_.Insert(a, insert);
  caret_ = anchor_ = a + static_cast<int>(insert.size());
  command.anchorAfter = command.caretAfter = caret_;
  // Moved only now, since the insertion and the caret's new offset above still needed its
  // contents.
  command.inserted = std::move(insert);
  undo_.Push(std::move(command));
  caretOn_ = true;
  goalColumn_ = -1;
  listener_.OnEdited(notify);
  return true;
}

// True means the character was consumed, not that the text changed: one refused at the limit still
// returns true, and so does Enter in a multi-line box that does not want it.
bool TextEditor::TypeChar(char16_t ch) {
  if (ch == u'\r' || ch == u'\n') {
    if (mode_ != Mode::kMultiLine) return false;
    if (wantReturn_ && !readOnly_) Replace(TextFragment::Plain(u"\n"), false);
    return true;
  }
  if (readOnly_ || ch < 0x20 || ch == 0x7F) return false;
  Replace(TextFragment::Plain(std::u16string(1, ch)), true);
  return true;
}

bool TextEditor::Paste(std::u16string_view text) {
  if (readOnly_) return false;
  Replace(knows_ ? ParseTokens(text, knows_) : TextFragment::Plain(std::u16string(text)), false);
  return true;
}

void TextEditor::OfferSelection() const {
  if (HasSelection() && !password())
    platform::display::SetPrimarySelectionText(doc_.TokenText(SelectionStart(), SelectionEnd()));
}

void TextEditor::CopySelection(bool cut) {
  // Cutting from a read-only box does nothing at all; it does not fall back to copying.
  if (!HasSelection() || password() || (cut && readOnly_)) return;
  platform::display::SetClipboardText(doc_.TokenText(SelectionStart(), SelectionEnd()));
  if (cut) Replace({}, false);
}

void TextEditor::PasteClipboard() {
  if (readOnly_) return;
  if (auto clip = platform::display::GetClipboardText()) Paste(*clip);
}

bool TextEditor::Key(UINT vk, bool ctrl, bool shift) {
  const TextBreaks breaks = Breaks();
  // Ctrl moves over a whole password.
  if (password() && ctrl && (vk == VK_LEFT || vk == VK_RIGHT)) vk = vk == VK_LEFT ? VK_HOME : VK_END;
  if (MoveCaretForKey(vk, ctrl, shift, breaks, anchor_, caret_)) {
    caretOn_ = true;
    undo_.EndTyping();
    Moved();
    if (shift) OfferSelection();
    return true;
  }
  if (vk == VK_BACK || vk == VK_DELETE) {
    if (readOnly_) return true;
    // With nothing selected, Ctrl takes everything on one side of the caret. At 3 of 5 stars, Back
    // removes 0 to 3 and Delete 3 to 5, which tells nothing of where words end.
    if (password() && ctrl && anchor_ == caret_) anchor_ = vk == VK_BACK ? 0 : size();
    SelectForDeleteKey(vk, ctrl, breaks, anchor_, caret_);
    Replace({}, false);
    return true;
  }
  if (!ctrl) return false;
  switch (vk) {
    case 'A': Command(kEditSelectAll); return true;
    case 'C': CopySelection(false); return true;
    case 'X': CopySelection(true); return true;
    case 'V': PasteClipboard(); return true;
    case 'Z': Undo(); return true;
    case 'Y':
      if (undoStyle_ != UndoStyle::kHistory) return false;
      Redo();
      return true;
    default: return false;
  }
}

bool TextEditor::CanUndo() const {
  // In toggle style an undone change still counts as undoable, because the next Undo puts it back.
  return undo_.CanUndo() || (undoStyle_ == UndoStyle::kToggle && undo_.CanRedo());
}

bool TextEditor::Undo() {
  if (readOnly_) return false;
  // With one step kept, undoing again puts the change back.
  if (!undo_.Undo(doc_, anchor_, caret_) &&
      (undoStyle_ != UndoStyle::kToggle || !undo_.Redo(doc_, anchor_, caret_)))
    return false;
  caretOn_ = true;
  goalColumn_ = -1;
  listener_.OnEdited(true);
  return true;
}

bool TextEditor::Redo() {
  if (readOnly_ || !undo_.Redo(doc_, anchor_, caret_)) return false;
  caretOn_ = true;
  goalColumn_ = -1;
  listener_.OnEdited(true);
  return true;
}

void TextEditor::MenuState(EditMenuState* state) const {
  const int n = size();
  state->canUndo = CanUndo();
  state->hasSelection = HasSelection();
  // An empty text counts as all selected, as both ends are 0 and so is the size.
  state->allSelected = SelectionStart() == 0 && SelectionEnd() == n;
  state->empty = n == 0;
  state->readOnly = readOnly_;
  state->password = password();
}

void TextEditor::Command(UINT id) {
  switch (id) {
    case kEditUndo: Undo(); break;
    case kEditCut: CopySelection(true); break;
    case kEditCopy: CopySelection(false); break;
    case kEditPaste: PasteClipboard(); break;
    case kEditDelete:
      if (!readOnly_) Replace({}, false);
      break;
    case kEditSelectAll:
      SetSel(0, -1);
      OfferSelection();
      break;
    default: break;
  }
}

void TextEditor::PlaceCaret(int at) {
  caret_ = anchor_ = std::clamp(at, 0, size());
  caretOn_ = true;
  undo_.EndTyping();
  Moved();
}

void TextEditor::DragTo(int at) {
  at = std::clamp(at, 0, size());
  // Pointer moves that stay on the same offset cause no redraw.
  if (at == caret_) return;
  caret_ = at;
  listener_.OnMoved();
}

void TextEditor::SelectWordAt(int unit) {
  const auto [a, b] = password() ? std::pair<size_t, size_t>(0, doc_.size())
                                 : Breaks().WordAt(static_cast<size_t>(std::clamp(unit, 0, size())));
  anchor_ = static_cast<int>(a);
  caret_ = static_cast<int>(b);
  listener_.OnMoved();
  OfferSelection();
}

void TextEditor::MoveCaretKeepingColumn(int at, bool extend, int column) {
  caret_ = std::clamp(at, 0, size());
  if (!extend) anchor_ = caret_;
  caretOn_ = true;
  undo_.EndTyping();
  listener_.OnMoved();
  // Set last and without Moved(), which would reset the column to -1.
  goalColumn_ = column;
}

void TextEditor::Moved() {
  goalColumn_ = -1;
  listener_.OnMoved();
}

}  // namespace skl
