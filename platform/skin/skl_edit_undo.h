// What an edit can undo: the content and selection before each change. Characters typed one after
// another make one step, as in the desktop's text boxes; anything else ends such a run.
#pragma once

#include <cstddef>
#include <deque>
#include <utility>

namespace skl {

template <class Content>
class UndoHistory {
 public:
  struct Step {
    Content content;
    int anchor = 0, caret = 0;
  };

  // The most steps kept (at least 1).
  void SetLimit(size_t steps) {
    limit_ = steps > 0 ? steps : 1;
    while (undo_.size() > limit_) undo_.pop_front();
  }
  bool CanUndo() const { return !undo_.empty(); }
  bool CanRedo() const { return !redo_.empty(); }

  // Before a change of `now`; a typed character right after another joins its step.
  void Before(const Content& now, int anchor, int caret, bool typing) {
    redo_.clear();
    if (typing && typing_ && !undo_.empty()) return;
    typing_ = typing;
    undo_.push_back(Step{now, anchor, caret});
    if (undo_.size() > limit_) undo_.pop_front();
  }
  // The caret moved or the content was replaced from outside: the next character starts a step.
  void EndTyping() { typing_ = false; }
  void Clear() {
    undo_.clear();
    redo_.clear();
    typing_ = false;
  }

  // Puts back the content before the last change, keeping what it replaces for Redo.
  bool Undo(Content& now, int& anchor, int& caret) { return Swap(undo_, redo_, now, anchor, caret); }
  bool Redo(Content& now, int& anchor, int& caret) { return Swap(redo_, undo_, now, anchor, caret); }

 private:
  bool Swap(std::deque<Step>& from, std::deque<Step>& to, Content& now, int& anchor, int& caret) {
    typing_ = false;
    if (from.empty()) return false;
    to.push_back(Step{std::move(now), anchor, caret});
    Step& step = from.back();
    now = std::move(step.content);
    anchor = step.anchor;
    caret = step.caret;
    from.pop_back();
    return true;
  }

  std::deque<Step> undo_, redo_;
  size_t limit_ = 100;
  bool typing_ = false;
};

}  // namespace skl
