#pragma once
// Qt widgets behind the text fields.

#include <QLineEdit>

#include <functional>

// A line edit that draws the soft bevels of the program's fields around its text.
class FieldLineEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit FieldLineEdit(QWidget* parent = nullptr);
  // 0 none, 1 lowered, 2 raised.
  void SetBevels(int outer, int inner);
  // Keys the field's owner wants first (Up/Down for an up-down control, say); true consumes.
  std::function<bool(QKeyEvent*)> KeyHook;
  std::function<void()> FocusOutHook;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  int outer_ = 0;
  int inner_ = 0;
};
