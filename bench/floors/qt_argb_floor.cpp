// The Qt ARGB floor: a translucent window (WA_TranslucentBackground) whose QLabel, one line of
// large italic anti-aliased text, is moved 5 px every 50 ms and comes back on the other side at
// a random height. Qt repaints what the label left and where it went on every step; nothing sets
// a shape. It runs wherever Qt has a translucent window: on X with a compositing manager and on
// Wayland.
#include <QApplication>
#include <QLabel>
#include <QRandomGenerator>
#include <QTimer>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("qt_argb_floor"));
  window.setAttribute(Qt::WA_TranslucentBackground);
  window.resize(410, 215);
  QLabel label(QStringLiteral("Ébresztő!  Még óra van!"), &window);
  QFont font = label.font();
  font.setPixelSize(32);
  font.setItalic(true);
  label.setFont(font);
  label.adjustSize();
  label.move(32, 80);
  QTimer timer;
  timer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer, &QTimer::timeout, &label, [&] {
    QPoint at = label.pos() - QPoint(5, 0);
    if (at.x() + label.width() < 0)
      at = QPoint(window.width(),
                  QRandomGenerator::global()->bounded(window.height() - label.height()));
    label.move(at);
  });
  timer.start(50);
  window.show();
  return QApplication::exec();
}
