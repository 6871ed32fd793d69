#pragma once
// The Qt widgets behind a form: the top-level window with its inner border, and the client area
// that paints the graphic controls and routes the mouse to them.

#include <QWidget>

class TForm;

class FormWindow : public QWidget {
  Q_OBJECT
 public:
  explicit FormWindow(TForm* form);
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Watches a widget and its children for repaints (the see-through mask follows them).
  void Watch(QWidget* widget);

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  TForm* form_;
};

class FormClient : public QWidget {
  Q_OBJECT
 public:
  FormClient(TForm* form, QWidget* parent);
  TForm* Form() const { return form_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  TForm* form_;
};
