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
  typing_ = false;
  if (undo_.empty()) return false;
  EditCommand command = std::move(undo_.back());
  undo_.pop_back();
  // Redo comes back to the selection of this moment.
  command.anchorAfter = anchor;
  command.caretAfter = caret;
  doc.Erase(command.at, command.at + command.inserted.size());
  doc.Insert(command.at, command.removed);
  anchor = command.anchorBefore;
  caret = command.caretBefore;
  redo_.push_back(std::move(command));
  return true;
}

bool UndoStack::Redo(TextDocument& doc, int& anchor, int& caret) {
  typing_ = false;
  if (redo_.empty()) return false;
  EditCommand command = std::move(redo_.back());
  redo_.pop_back();
  command.anchorBefore = anchor;
  command.caretBefore = caret;
  doc.Erase(command.at, command.at + command.removed.size());
  doc.Insert(command.at, command.inserted);
  anchor = command.anchorAfter;
  caret = command.caretAfter;
  undo_.push_back(std::move(command));
  return true;
}

size_t UndoStack::UnitsHeld() const {
  size_t units = 0;
  for (const auto* steps : {&undo_, &redo_})
    for (const EditCommand& c : *steps) units += c.removed.size() + c.inserted.size();
  return units;
}

}  // namespace skl
