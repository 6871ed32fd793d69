/*
 * Passes what happens to a form's Qt widgets to its FormWindowHost, which decides everything.
 * FormWindow reports focus moves, activation, exposure, resizes, configured sizes from native
 * events, closing and a plain Enter. FormClient hands its painting and each mouse press, move and
 * release to the host, with positions in client coordinates. Both widgets paint opaquely, so the
 * host must fill every pixel of the rectangle it is given.
 */
#include "formwindow_p.h"

#include "x11mainwindow_p.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>

// Closing a form's window does not by itself quit the application; the focus signal is
// application-wide, so it is filtered to changes where either widget lives in this window.
FormWindow::FormWindow(FormWindowHost* host) : host_(host) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_QuitOnClose, false);
  // The button Enter would click follows the focus, and wears the frame.
  QObject::connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
    if ((old != nullptr && old->window() == this) || (now != nullptr && now->window() == this))
      host_->FocusChanged();
  });
}

bool FormWindow::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate)
    host_->FocusChanged();
  return QWidget::event(event);
}

bool FormWindow::eventFilter(QObject* watched, QEvent* event) {
  // The native window is exposed once the window manager has framed and mapped it.
  if (event->type() == QEvent::Expose && watched == windowHandle()) host_->WindowExposed();
  return QWidget::eventFilter(watched, event);
}

void FormWindow::paintEvent(QPaintEvent* event) {
  // The inner border; the client area paints itself.
  QPainter p(this);
  host_->PaintBorder(p, event->rect());
}

void FormWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  host_->WindowResized();
}

bool FormWindow::nativeEvent(const QByteArray& eventType, void* message, qintptr* result) {
  // An invalid size means the native message was no configure event, and nothing is reported; Qt
  // still sees every message.
  const QSize configured = XConfiguredSize(eventType, message, internalWinId());
  if (configured.isValid()) host_->WindowConfigured(configured);
  return QWidget::nativeEvent(eventType, message, result);
}

void FormWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  host_->WindowClosed();
}

void FormWindow::keyPressEvent(QKeyEvent* event) {
  // Only Shift, Control and Alt are masked in, so keypad Enter, which carries the keypad modifier,
  // still counts as plain and reaches KeyEnter.
  const auto mods =
      event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && mods == 0) {
    host_->KeyEnter();
    return;
  }
  QWidget::keyPressEvent(event);
}

FormClient::FormClient(FormWindowHost* host, QWidget* parent) : QWidget(parent), host_(host) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void FormClient::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  host_->PaintClient(p, event->rect());
}

namespace {
// Any other button, including none, is reported as the left one.
TMouseButton ToButton(Qt::MouseButton b) {
  if (b == Qt::RightButton) return TMouseButton::mbRight;
  if (b == Qt::MiddleButton) return TMouseButton::mbMiddle;
  return TMouseButton::mbLeft;
}
}  // namespace

void FormClient::mousePressEvent(QMouseEvent* e) {
  host_->ClientMouseEvent(QEvent::MouseButtonPress, ToButton(e->button()), e->position().toPoint());
}
void FormClient::mouseDoubleClickEvent(QMouseEvent* e) {
  // A double click is a second press: a toggle flips twice and clicks twice.
  host_->ClientMouseEvent(QEvent::MouseButtonPress, ToButton(e->button()), e->position().toPoint());
}
void FormClient::mouseMoveEvent(QMouseEvent* e) {
  // A move always reports the left button, whichever buttons are held.
  host_->ClientMouseEvent(QEvent::MouseMove, TMouseButton::mbLeft, e->position().toPoint());
}
void FormClient::mouseReleaseEvent(QMouseEvent* e) {
  host_->ClientMouseEvent(QEvent::MouseButtonRelease, ToButton(e->button()),
                          e->position().toPoint());
}
