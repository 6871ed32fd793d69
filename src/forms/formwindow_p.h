#pragma once
// The Qt widgets behind a form: the top-level window with its inner border, and the client area
// that paints the graphic controls and routes the mouse to them. Both tell the form what happens
// to them through its FormWindowHost.

#include "formwindowhost.h"

#include <QWidget>

class FormWindow : public QWidget {
  Q_OBJECT
 public:
  explicit FormWindow(FormWindowHost* host);

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;
  // Enter reaches the window when the focused widget leaves it alone, as in a dialog.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  FormWindowHost* host_;
};

class FormClient : public QWidget {
  Q_OBJECT
 public:
  FormClient(FormWindowHost* host, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  FormWindowHost* host_;
};
