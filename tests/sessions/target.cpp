// The click target of the desktop sessions' runs: a window of one solid colour over the whole
// screen, lying below every other window, that prints each button press it receives with its
// place on the screen ("press X Y") on standard output. target RRGGBB
// On X it is a desktop window (_NET_WM_WINDOW_TYPE_DESKTOP): every window manager keeps it at the
// bottom without a frame. On Wayland it is a full-screen window; the program's window comes later
// and opens above it.
#include "tests/harness/xcb.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

class Target : public QWidget {
 public:
  explicit Target(QColor colour) : colour_(colour) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::CrossCursor);
  }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), colour_); }
  void mousePressEvent(QMouseEvent* e) override {
    const QPoint p = e->globalPosition().toPoint();
    std::printf("press %d %d\n", p.x(), p.y());
    std::fflush(stdout);
  }

 private:
  QColor colour_;
};

using xcb::Atom;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: target RRGGBB\n");
    return 2;
  }
  QApplication app(argc, argv);
  Target target(QColor(QStringLiteral("#") + QString::fromLatin1(argv[1])));
  target.setWindowTitle(QStringLiteral("target"));
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  if (QGuiApplication::platformName() == QLatin1String("xcb")) {
    target.setGeometry(screen);
    target.winId();
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11->connection();
    const xcb_atom_t type = Atom(c, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t desktop = Atom(c, "_NET_WM_WINDOW_TYPE_DESKTOP");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(target.winId()), type,
                        XCB_ATOM_ATOM, 32, 1, &desktop);
    xcb_flush(c);
    target.show();
  } else if (qEnvironmentVariableIsSet("HIRFUT_TARGET_TILED")) {
    // A tiling compositor (sway) gives it the whole screen; full screen would hide the rest.
    target.show();
  } else {
    target.showFullScreen();
  }
  std::printf("shown\n");
  std::fflush(stdout);
  return app.exec();
}
