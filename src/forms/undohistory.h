#pragma once
// The undo history of a one-line text field, kept apart from its widget: whole steps of editing,
// a few hundred deep, with what undoing and redoing each leaves in the field.

#include <QString>

#include <cstddef>
#include <deque>
#include <optional>

class TUndoHistory {
 public:
  // How far undo reaches back: in steps, and in characters held by all the steps kept. The newest
  // step stays, however large.
  static constexpr std::size_t kMaxSteps = 300;
  static constexpr qsizetype kMaxCharacters = qsizetype(1) << 18;

  // The field after an undo or redo: its text, and the cursor, or the selection of what an undo
  // brought back (selectionLength 0 when nothing is selected).
  struct Result {
    QString text;
    int cursor = 0;
    int selectionStart = 0;
    int selectionLength = 0;
  };

  // The text as the history last saw it.
  const QString& Text() const { return last_; }

  // The program set the text: what came before can no longer be undone.
  void Reset(const QString& text, int cursor);
  // The user changed the text, leaving the cursor at `cursor`. Typing on where the last edit left
  // off grows the open step; otherwise a new step begins. What was undone can no longer be
  // redone. Returns how many characters this edit removed and added.
  qsizetype Edited(const QString& text, int cursor);
  // The cursor moved, or text was selected, other than by an edit (the text is as the history
  // last saw it): the next edit is a step of its own.
  void CursorMoved(const QString& text, int cursor);
  void Selected(const QString& text);
  // Whatever comes next is a step of its own (the field lost the focus, say).
  void EndStep() { stepOpen_ = false; }

  bool CanUndo() const { return !undo_.empty(); }
  bool CanRedo() const { return !redo_.empty(); }
  // Takes back the newest step, or does it again; nothing when there is none.
  std::optional<Result> Undo();
  std::optional<Result> Redo();

  std::size_t UndoSteps() const { return undo_.size(); }
  std::size_t RedoSteps() const { return redo_.size(); }
  // The characters all kept steps hold, removed and inserted.
  qsizetype HeldCharacters() const { return held_; }

 private:
  // One step: at `pos`, `removed` gave way to `inserted`.
  struct Step {
    int pos = 0;
    QString removed;
    QString inserted;
  };
  Result Apply(const Step& step, bool forward);
  void ClearRedo();
  void Trim();
  static qsizetype Size(const Step& step) { return step.removed.size() + step.inserted.size(); }

  std::deque<Step> undo_;
  std::deque<Step> redo_;
  QString last_;       // the text as the history last saw it
  QString stepStart_;  // the text before the open step
  bool stepOpen_ = false;
  int lastCursor_ = 0;  // where the last edit left the cursor
  qsizetype held_ = 0;  // characters held in both lists
};
