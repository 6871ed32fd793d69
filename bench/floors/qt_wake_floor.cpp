// The Qt wake-up floor: a Qt window of the floors' size whose 50 ms timer draws nothing. It is
// what a hidden window that keeps its glide's timer costs at least: the figure a minimised or
// covered ticker is measured against.
#include <QApplication>
#include <QTimer>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("qt_wake_floor"));
  window.resize(410, 215);
  int ticks = 0;
  QTimer timer;
  timer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer, &QTimer::timeout, &window, [&ticks] { ++ticks; });
  timer.start(50);
  window.show();
  return QApplication::exec();
}
