#pragma once
// The Qt widgets behind the fields: a line edit drawing the program's soft bevels, and the arrow
// buttons of the number box and the up-down control.

#include "undohistory.h"

#include <QLineEdit>

#include <functional>

class QToolButton;

class FieldLineEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit FieldLineEdit(QWidget* parent = nullptr);
  // 0 none, 1 lowered, 2 raised.
  void SetBevels(int outer, int inner);
  // Up/Down step the value through this, when set.
  std::function<void(int direction)> ArrowStep;
  // Keys the field's owner wants first (a typing filter, say); true consumes the key.
  std::function<bool(QKeyEvent*)> KeyFilter;

  // The field's own undo history, a few hundred steps deep (TUndoHistory).
  bool CanUndo() const { return history_.CanUndo(); }
  bool CanRedo() const { return history_.CanRedo(); }
  void Undo();
  void Redo();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;

 private:
  void Edited(const QString& text);
  void TextChanged(const QString& text);
  void Show(const TUndoHistory::Result& result);
  void ForgetToolkitHistory();

  int outer_ = 0;
  int inner_ = 0;
  TUndoHistory history_;
  qsizetype toolkitRecords_ = 0;  // records in Qt's history since it was last emptied
  bool applying_ = false;
  bool forgetScheduled_ = false;
  bool composing_ = false;  // an input method is composing text in the field
};

// An arrow button that steps a value: it repeats while held (after 400 ms, then every 100 ms) and
// never takes the focus from the field.
QToolButton* MakeArrowButton(QWidget* parent, Qt::ArrowType arrow, std::function<void()> step);
