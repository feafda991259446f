// What a text box can undo: each change as a command that knows what it removed and inserted, so a
// step holds the changed units, never a copy of the whole text. Characters typed one after another
// make one command, as in the desktop's text boxes; anything else ends such a run.
#pragma once

#include <cstddef>
#include <deque>

#include "platform/skin/skl_text_document.h"

namespace skl {

// One change: at `at`, `removed` gave way to `inserted`; the selections before and after it.
struct EditCommand {
  size_t at = 0;
  TextFragment removed, inserted;
  int anchorBefore = 0, caretBefore = 0;
  int anchorAfter = 0, caretAfter = 0;
  bool typing = false;  // a character typed with nothing selected
};

class UndoStack {
 public:
  // The most steps kept (at least 1).
  void SetLimit(size_t steps);
  bool CanUndo() const { return !undo_.empty(); }
  bool CanRedo() const { return !redo_.empty(); }

  // Records a change just made; a typed character right after the one before joins its step.
  void Push(EditCommand command);
  // The caret moved or the content was replaced from outside: the next character starts a step.
  void EndTyping() { typing_ = false; }
  void Clear();

  // Takes back the last change in `doc`, keeping it for Redo; the selection goes back to before it.
  bool Undo(TextDocument& doc, int& anchor, int& caret);
  bool Redo(TextDocument& doc, int& anchor, int& caret);

  // Units the steps hold, removed and inserted (tests: a step keeps what changed, not the text).
  size_t UnitsHeld() const;

 private:
  // Takes the last command of `from` back (`back`) or again, and keeps it in `to`.
  bool Apply(std::deque<EditCommand>& from, std::deque<EditCommand>& to, bool back, TextDocument& doc,
             int& anchor, int& caret);
  std::deque<EditCommand> undo_, redo_;
  size_t limit_ = 100;
  bool typing_ = false;
};

}  // namespace skl
