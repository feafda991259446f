// The editing core under the skin's text boxes: a document, its selection, and what keys, the
// clipboard, the standard menu and undo do to them. The boxes keep their drawing, their pointer
// hit-testing and their own interfaces; the core says when to draw again through its listener.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>

#include "platform/skin/skl_edit_undo.h"
#include "platform/skin/skl_text_breaks.h"
#include "platform/skin/skl_text_document.h"
#include "platform/win/types.h"

namespace skl {

struct EditMenuState;

class TextEditor {
 public:
  enum class Mode {
    kSingleLine,  // line breaks never enter
    kMultiLine,   // Enter breaks the line where the box wants it
    kPassword,    // one line shown as stars, never copied out, no words
  };
  // Undoing the one step kept undoes the undo (the desktop's edit), or steps back through a
  // history that Ctrl+Y walks forward again (the rich edit).
  enum class UndoStyle { kToggle, kHistory };

  class Listener {
   public:
    virtual ~Listener() = default;
    // The content changed; `notify` when the box's owner hears of it.
    virtual void OnEdited(bool notify) = 0;
    // Only the selection or the caret's blink changed.
    virtual void OnMoved() = 0;
  };

  explicit TextEditor(Listener& listener) : listener_(listener) {}

  void SetMode(Mode mode) { mode_ = mode; }
  Mode mode() const { return mode_; }
  bool password() const { return mode_ == Mode::kPassword; }
  void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
  bool readOnly() const { return readOnly_; }
  // Enter breaks the line (multi-line only).
  void SetWantReturn(bool want) { wantReturn_ = want; }
  // Most units the user may enter (0: no limit).
  void SetLimit(int units) { limit_ = units; }
  int limit() const { return limit_; }
  void SetUndo(UndoStyle style, size_t steps);
  // Pasted tokens of the codes `knows` accepts become pictures.
  void SetPictures(std::function<bool(int)> knows) { knows_ = std::move(knows); }

  const TextDocument& document() const { return doc_; }
  const UndoStack& undo() const { return undo_; }
  int size() const { return static_cast<int>(doc_.size()); }
  int anchor() const { return anchor_; }
  int caret() const { return caret_; }
  int SelectionStart() const { return std::min(anchor_, caret_); }
  int SelectionEnd() const { return std::max(anchor_, caret_); }
  bool HasSelection() const { return anchor_ != caret_; }
  // The text as drawn: stars for a password.
  std::u16string Shown() const;
  // Where the caret may stand and the words; a password has none.
  TextBreaks Breaks() const;

  // The caret's blink: on while focused and after each change, toggled by the box's timer.
  bool caretOn() const { return caretOn_; }
  void SetFocused(bool focused) { caretOn_ = focused; }
  void Blink() { caretOn_ = !caretOn_; }
  // The column Up and Down keep while they follow one another (-1: none yet).
  int goalColumn() const { return goalColumn_; }

  // The program's changes: nothing of them is undone; the caret goes to the end.
  void SetContent(TextFragment content);
  void Append(const TextFragment& more);
  // Selection from `start` to `end` (-1: the end); a negative start selects nothing.
  void SetSel(int start, int end);

  // Replaces the selection, cut to the limit; `typing` joins a character to the undo step of the
  // one before. False when nothing changed.
  bool Replace(TextFragment insert, bool typing, bool notify = true);
  bool TypeChar(char16_t ch);
  bool Paste(std::u16string_view text);
  // Caret keys, Back and Delete, and the Ctrl shortcuts; false for keys the core leaves alone.
  bool Key(UINT vk, bool ctrl, bool shift);
  bool CanUndo() const;
  bool Undo();
  bool Redo();
  void MenuState(EditMenuState* state) const;
  void Command(UINT id);

  // The pointer: a press puts the caret, a drag extends from the anchor, a double click selects
  // the word of unit `unit` (a password whole); the release offers the selection.
  void PlaceCaret(int at);
  void DragTo(int at);
  void SelectWordAt(int unit);
  // A caret move that keeps `column` for the next Up or Down.
  void MoveCaretKeepingColumn(int at, bool extend, int column);
  // Selected text becomes the X selection other programs paste with a middle click.
  void OfferSelection() const;

 private:
  void CopySelection(bool cut);
  void PasteClipboard();
  void Moved();

  Listener& listener_;
  TextDocument doc_;
  UndoStack undo_;
  Mode mode_ = Mode::kSingleLine;
  UndoStyle undoStyle_ = UndoStyle::kHistory;
  std::function<bool(int)> knows_;
  int anchor_ = 0, caret_ = 0;
  int limit_ = 0;
  int goalColumn_ = -1;
  bool readOnly_ = false;
  bool wantReturn_ = false;
  bool caretOn_ = false;
};

}  // namespace skl
