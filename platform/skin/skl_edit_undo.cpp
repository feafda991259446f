/*
 * Keeps text changes as commands on two stacks and replays them on a document in either direction.
 * Push records a change and empties the redo stack; Undo and Redo share Apply, which moves the
 * newest command across. Commands hold positions, so the document must not change without a Push
 * or a Clear.
 */
#include "platform/skin/skl_edit_undo.h"

#include <utility>

namespace skl {

void UndoStack::SetLimit(size_t steps) {
  limit_ = steps > 0 ? steps : 1;
  while (undo_.size() > limit_) undo_.pop_front();
}

void UndoStack::Clear() {
  undo_.clear();
  redo_.clear();
  typing_ = false;
}

void UndoStack::Push(EditCommand command) {
  redo_.clear();
  if (command.typing && typing_ && !undo_.empty()) {
    EditCommand& last = undo_.back();
    // Typing at 5 and then at 6 joins one step, as 5 + 1 = 6; a character at 9 starts another.
    if (last.at + last.inserted.size() == command.at) {
      last.inserted.text += command.inserted.text;
      last.anchorAfter = command.anchorAfter;
      last.caretAfter = command.caretAfter;
      return;
    }
  }
  typing_ = command.typing;
  undo_.push_back(std::move(command));
  if (undo_.size() > limit_) undo_.pop_front();
}

bool UndoStack::Undo(TextDocument& doc, int& anchor, int& caret) {
  return Apply(undo_, redo_, true, doc, anchor, caret);
}

bool UndoStack::Redo(TextDocument& doc, int& anchor, int& caret) {
  return Apply(redo_, undo_, false, doc, anchor, caret);
}

bool UndoStack::Apply(std::deque<EditCommand>& from, std::deque<EditCommand>& to, bool back,
                      TextDocument& doc, int& anchor, int& caret) {
  // Ends the run, so the next typed character cannot join an older step.
  typing_ = false;
  if (from.empty()) return false;
  EditCommand command = std::move(from.back());
  from.pop_back();
  const TextFragment& out = back ? command.inserted : command.removed;
  const TextFragment& in = back ? command.removed : command.inserted;
  // `out` is what the document holds at this place now, so its size gives the range to erase.
  doc.Erase(command.at, command.at + out.size());
  doc.Insert(command.at, in);
  // The selection goes back to where it stood on that side of the change; going the other way
  // again comes back to the selection of this moment.
  (back ? command.anchorAfter : command.anchorBefore) = anchor;
  (back ? command.caretAfter : command.caretBefore) = caret;
  anchor = back ? command.anchorBefore : command.anchorAfter;
  caret = back ? command.caretBefore : command.caretAfter;
  to.push_back(std::move(command));
  return true;
}

size_t UndoStack::UnitsHeld() const {
  size_t units = 0;
  for (const auto* steps : {&undo_, &redo_})
    for (const EditCommand& c : *steps) units += c.removed.size() + c.inserted.size();
  return units;
}

}  // namespace skl
