#pragma once
// The Qt widgets behind a form: the top-level window with its inner border, the client area that
// paints the graphic controls and routes the mouse to them, and the watch that tells the form
// which parts of its window were repainted.

#include "control.h"

#include <QEvent>
#include <QMargins>
#include <QObject>
#include <QWidget>

// What the widgets ask of the form they stand for.
class FormWindowHost {
 public:
  // The inner border, and the client area with its graphic controls.
  virtual void PaintBorder(QPainter& painter, const QRect& rect) = 0;
  virtual void PaintClient(QPainter& painter, const QRect& rect) = 0;
  virtual void ClientMouseEvent(QEvent::Type type, TMouseButton button, QPoint pos) = 0;
  virtual void WindowResized() = 0;
  // The X server or the window manager told the native window its size (a ConfigureNotify).
  virtual void WindowConfigured(QSize size) = 0;
  // The native window was exposed: the window manager has framed and mapped it.
  virtual void WindowExposed() = 0;
  virtual void WindowClosed() = 0;
  // Enter that the focused widget left alone.
  virtual void KeyEnter() = 0;
  // The focus moved within the window, or the window was activated or deactivated.
  virtual void FocusChanged() = 0;
  // A widget of the window repainted a region (in the widget's coordinates), or (`painted` false)
  // a child of it was shown, hidden, moved or resized over that region, which is painted next.
  virtual void Repainted(QWidget* widget, const QRegion& region, bool painted) = 0;

 protected:
  ~FormWindowHost() = default;
};

class FormWindow : public QWidget {
  Q_OBJECT
 public:
  explicit FormWindow(FormWindowHost* host);
  // Asks the window system for a new size of the native window and leaves its place alone
  // (Qt's own resize sends a place too, worked out from frame extents that may be stale).
  // `width` or `height` alone leaves the other as the window manager has it.
  void RequestClientSize(QSize size, Qt::Orientations which = Qt::Horizontal | Qt::Vertical);
  // Asks the window system for the frame's corner and the native window's size in one request.
  // Qt's own move or resize sends the other half from its idea of the window, which lags behind
  // while the window manager is still framing it: that stale half undid the fit to the frame.
  // `frame` is the frame's extents around the native window.
  void RequestFrameGeometry(QPoint corner, QSize size, QMargins frame);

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

// Watches a widget and all its children for what changes its picture: repaints, and children
// shown, hidden, moved or resized. The see-through shape follows them.
class RepaintWatch : public QObject {
  Q_OBJECT
 public:
  RepaintWatch(FormWindowHost* host, QWidget* root);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Watch(QWidget* widget);

  FormWindowHost* host_;
};
