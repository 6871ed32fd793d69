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

#include <cstdlib>

FormWindow::FormWindow(FormWindowHost* host) : host_(host) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_QuitOnClose, false);
  // The button Enter would click follows the focus, and wears the frame.
  QObject::connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
    if ((old != nullptr && old->window() == this) || (now != nullptr && now->window() == this))
      host_->FocusChanged();
  });
}

void FormWindow::RequestClientSize(QSize size, Qt::Orientations which) {
  auto* x11 = QGuiApplication::platformName() == QLatin1String("xcb")
                  ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                  : nullptr;
  if (x11 == nullptr || x11->connection() == nullptr || windowHandle() == nullptr) {
    resize(which & Qt::Horizontal ? size.width() : width(),
           which & Qt::Vertical ? size.height() : height());
    return;
  }
  // The X server counts device pixels.
  const qreal ratio = windowHandle()->devicePixelRatio();
  uint16_t mask = 0;
  uint32_t values[2];
  int n = 0;
  if (which & Qt::Horizontal) {
    mask |= XCB_CONFIG_WINDOW_WIDTH;
    values[n++] = static_cast<uint32_t>(qRound(size.width() * ratio));
  }
  if (which & Qt::Vertical) {
    mask |= XCB_CONFIG_WINDOW_HEIGHT;
    values[n++] = static_cast<uint32_t>(qRound(size.height() * ratio));
  }
  if (mask == 0) return;
  xcb_configure_window(x11->connection(), static_cast<xcb_window_t>(internalWinId()), mask, values);
  xcb_flush(x11->connection());
}

void FormWindow::RequestFrameGeometry(QPoint corner, QSize size, QMargins frame) {
  auto* x11 = QGuiApplication::platformName() == QLatin1String("xcb")
                  ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                  : nullptr;
  if (x11 == nullptr || x11->connection() == nullptr || windowHandle() == nullptr) {
    resize(size);
    move(corner);
    return;
  }
  xcb_connection_t* c = x11->connection();
  const auto window = static_cast<xcb_window_t>(internalWinId());
  // The window's gravity (in WM_NORMAL_HINTS, which Qt sets) tells the window manager what a
  // requested place means: the native window's own corner (static gravity) or the frame's
  // (north-west, the default).
  bool staticGravity = false;
  xcb_get_property_reply_t* hints = xcb_get_property_reply(
      c, xcb_get_property(c, 0, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 0, 18),
      nullptr);
  if (hints != nullptr && hints->format == 32 && xcb_get_property_value_length(hints) >= 18 * 4) {
    const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(hints));
    constexpr uint32_t kWinGravity = 1u << 9;
    staticGravity = (v[0] & kWinGravity) != 0 && v[17] == XCB_GRAVITY_STATIC;
  }
  free(hints);
  const QPoint place = staticGravity ? corner + QPoint(frame.left(), frame.top()) : corner;
  // The X server counts device pixels.
  const qreal ratio = windowHandle()->devicePixelRatio();
  auto device = [ratio](int v) { return static_cast<uint32_t>(qRound(v * ratio)); };
  const uint32_t values[] = {device(place.x()), device(place.y()), device(size.width()),
                             device(size.height())};
  xcb_configure_window(c, window,
                       XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                           XCB_CONFIG_WINDOW_HEIGHT,
                       values);
  xcb_flush(c);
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
  if (eventType == "xcb_generic_event_t") {
    auto* event = static_cast<xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7F) == XCB_CONFIGURE_NOTIFY) {
      auto* e = reinterpret_cast<xcb_configure_notify_event_t*>(event);
      if (e->window == static_cast<xcb_window_t>(internalWinId()))
        host_->WindowConfigured(QSize(e->width, e->height));
    }
  }
  return QWidget::nativeEvent(eventType, message, result);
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
