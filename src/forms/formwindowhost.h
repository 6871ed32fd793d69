#pragma once
// What the Qt widgets behind a form (formwindow_p.h) ask of the form they stand for. The form
// implements it; the widgets know nothing else of it.

#include "control.h"

#include <QEvent>
#include <QPoint>
#include <QRect>
#include <QSize>

class QPainter;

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

 protected:
  ~FormWindowHost() = default;
};
