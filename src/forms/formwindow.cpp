#include "formwindow_p.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>

#include <xcb/xcb.h>

FormWindow::FormWindow(FormWindowHost* host) : host_(host) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_QuitOnClose, false);
  // The button Enter would click follows the focus, and wears the frame.
  QObject::connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
    if ((old != nullptr && old->window() == this) || (now != nullptr && now->window() == this))
      host_->FocusChanged();
  });
}

void FormWindow::RequestClientSize(QSize size) {
  auto* x11 = QGuiApplication::platformName() == QLatin1String("xcb")
                  ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                  : nullptr;
  if (x11 == nullptr || x11->connection() == nullptr || windowHandle() == nullptr) {
    resize(size);
    return;
  }
  const uint32_t values[] = {static_cast<uint32_t>(size.width()),
                             static_cast<uint32_t>(size.height())};
  xcb_configure_window(x11->connection(), static_cast<xcb_window_t>(internalWinId()),
                       XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
  xcb_flush(x11->connection());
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

void FormWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  host_->WindowClosed();
}

void FormWindow::keyPressEvent(QKeyEvent* event) {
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
  host_->ClientMouseEvent(QEvent::MouseMove, TMouseButton::mbLeft, e->position().toPoint());
}
void FormClient::mouseReleaseEvent(QMouseEvent* e) {
  host_->ClientMouseEvent(QEvent::MouseButtonRelease, ToButton(e->button()),
                          e->position().toPoint());
}

RepaintWatch::RepaintWatch(FormWindowHost* host, QWidget* root) : QObject(root), host_(host) {
  Watch(root);
}

void RepaintWatch::Watch(QWidget* widget) {
  widget->installEventFilter(this);
  for (QObject* child : widget->children()) {
    if (auto* w = qobject_cast<QWidget*>(child)) Watch(w);
  }
}

bool RepaintWatch::eventFilter(QObject* watched, QEvent* event) {
  auto* w = qobject_cast<QWidget*>(watched);
  if (w == nullptr) return false;
  switch (event->type()) {
    case QEvent::Paint:
      host_->Repainted(w, static_cast<QPaintEvent*>(event)->region(), true);
      break;
    case QEvent::ChildAdded: {
      auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child());
      if (child != nullptr && !child->isWindow()) Watch(child);
      break;
    }
    case QEvent::Hide:
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
      if (!w->isWindow()) host_->Repainted(w->parentWidget(), QRegion(w->geometry()), false);
      break;
    default:
      break;
  }
  return false;
}
