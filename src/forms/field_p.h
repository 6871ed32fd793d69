#pragma once
// The Qt widgets behind the fields: a line edit drawing the program's soft bevels, and the arrow
// buttons of the number box and the up-down control.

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
  std::function<void()> FocusOutHook;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  int outer_ = 0;
  int inner_ = 0;
};

// An arrow button that steps a value: it repeats while held (after 400 ms, then every 100 ms) and
// never takes the focus from the field.
QToolButton* MakeArrowButton(QWidget* parent, Qt::ArrowType arrow, std::function<void()> step);
