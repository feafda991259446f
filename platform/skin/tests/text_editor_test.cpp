// The editing core under the text boxes: undo as commands that merge typing, what the steps hold,
// pictures through edits and undo.
#include <gtest/gtest.h>

#include <string>

#include "platform/skin/skl_text_editor.h"
#include "platform/win/messages.h"

namespace {

using skl::TextEditor;
using skl::TextFragment;

struct Edits : TextEditor::Listener {
  int edited = 0, notified = 0, moved = 0;
  void OnEdited(bool notify) override {
    ++edited;
    notified += notify ? 1 : 0;
  }
  void OnMoved() override { ++moved; }
};

void Type(TextEditor& editor, std::u16string_view text) {
  for (char16_t c : text) editor.TypeChar(c);
}

TEST(TextEditor, TypingMergesIntoOneStepAndAnythingElseEndsIt) {
  Edits edits;
  TextEditor editor(edits);
  editor.SetContent(TextFragment::Plain(u"hello"));
  EXPECT_EQ(edits.notified, 0);  // the program's text is not the user's change
  Type(editor, u" world");
  EXPECT_EQ(edits.notified, 6);
  ASSERT_TRUE(editor.Undo());
  EXPECT_EQ(editor.document().text(), u"hello");
  EXPECT_EQ(editor.caret(), 5);
  ASSERT_TRUE(editor.Redo());
  EXPECT_EQ(editor.document().text(), u"hello world");

  // A caret key, a deletion, a program's selection and typing over a selection each end the run.
  Type(editor, u"ab");
  editor.Key(VK_LEFT, false, false);
  editor.Key(VK_RIGHT, false, false);
  Type(editor, u"cd");
  editor.Key(VK_BACK, false, false);
  editor.SetSel(0, 5);
  Type(editor, u"HE");
  EXPECT_EQ(editor.document().text(), u"HE worldabc");
  // Each undo puts back the text and the selection from before its step.
  struct Step {
    std::u16string text;
    int start, end;
  };
  for (const Step& s :
       {Step{u"H worldabc", 1, 1}, Step{u"hello worldabc", 0, 5}, Step{u"hello worldabcd", 14, 15},
        Step{u"hello worldab", 13, 13}, Step{u"hello world", 11, 11}, Step{u"hello", 5, 5}}) {
    ASSERT_TRUE(editor.Undo());
    EXPECT_EQ(editor.document().text(), s.text);
    EXPECT_EQ(editor.SelectionStart(), s.start) << std::string(s.text.begin(), s.text.end());
    EXPECT_EQ(editor.SelectionEnd(), s.end);
  }
  EXPECT_FALSE(editor.Undo());

  // The desktop's one step: undoing again puts the change back.
  TextEditor edit(edits);
  edit.SetUndo(TextEditor::UndoStyle::kToggle, 1);
  Type(edit, u"abc");
  edit.Key(VK_HOME, false, false);
  Type(edit, u"x");
  for (const char16_t* text : {u"abc", u"xabc", u"abc"}) {
    ASSERT_TRUE(edit.Undo());
    EXPECT_EQ(edit.document().text(), text);
    EXPECT_TRUE(edit.CanUndo());
  }
  EXPECT_FALSE(edit.Key('Y', true, false));  // no history to walk forward
}

TEST(TextEditor, StepsHoldWhatChangedNotCopiesOfTheText) {
  Edits edits;
  TextEditor editor(edits);
  editor.SetUndo(TextEditor::UndoStyle::kHistory, 200);
  std::u16string original;
  for (int i = 0; i < 60000; ++i) original += static_cast<char16_t>(u'a' + i % 26);
  editor.SetContent(TextFragment::Plain(original));
  const int size = editor.size();
  for (int step = 0; step < 100; ++step) {
    editor.PlaceCaret(step * 500);
    editor.TypeChar(u'X');
  }
  EXPECT_EQ(editor.undo().UnitsHeld(), 100u);
  // A step that deletes the whole text holds it once.
  editor.SetSel(0, -1);
  editor.Key(VK_DELETE, false, false);
  EXPECT_EQ(editor.size(), 0);
  EXPECT_EQ(editor.undo().UnitsHeld(), 100u + static_cast<size_t>(size) + 100u);
  for (int step = 0; step < 101; ++step) ASSERT_TRUE(editor.Undo());
  EXPECT_EQ(editor.document().text(), original);
}

TEST(TextEditor, PicturesGoThroughEditsUndoAndTheLimitAsOneUnit) {
  Edits edits;
  TextEditor editor(edits);
  editor.SetMode(TextEditor::Mode::kMultiLine);
  editor.SetPictures([](int code) { return code < 100; });
  ASSERT_TRUE(editor.Paste(u"a【/5】b\r\n【/500】"));
  EXPECT_EQ(editor.document().PictureCount(), 1u);
  EXPECT_EQ(editor.document().TokenText(0, editor.size()), u"a【/5】b\n【/500】");
  editor.SetSel(0, 3);
  editor.Key(VK_DELETE, false, false);
  EXPECT_EQ(editor.document().PictureCount(), 0u);
  ASSERT_TRUE(editor.Undo());
  EXPECT_EQ(editor.document().TokenText(0, editor.size()), u"a【/5】b\n【/500】");

  // At the limit a paste is cut where a caret may stand: never half an emoji.
  struct Case {
    int limit;
    std::u16string pasted, after;
  };
  for (const Case& c : {Case{3, u"😀", u"ab"}, Case{4, u"😀", u"ab😀"}, Case{5, u"c😀d", u"abc😀"},
                        Case{3, u"【/5】z", u"ab【/5】"}}) {
    editor.SetContent(TextFragment::Plain(u"ab"));
    editor.SetLimit(c.limit);
    editor.Paste(c.pasted);
    EXPECT_EQ(editor.document().TokenText(0, editor.size()), c.after) << c.limit;
  }
}

}  // namespace
