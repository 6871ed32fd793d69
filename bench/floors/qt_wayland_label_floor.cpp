// The Qt label floor on Wayland: a translucent top-level (its background fully transparent) in
// which a QLabel of large italic anti-aliased text glides 5 px every 50 ms, moved with
// QWidget::move, so that Qt repaints the box it left and the box it entered on every step. It is
// what a plain Qt program pays for the ticker's picture; bench/wayland.sh measures the ticker
// beside it.
#include <QApplication>
#include <QLabel>
#include <QRandomGenerator>
#include <QTimer>
#include <QWidget>

namespace {
class Floor : public QWidget {
 public:
  Floor() {
    setWindowTitle(QStringLiteral("qt_wayland_label_floor"));
    setAttribute(Qt::WA_TranslucentBackground);
    resize(410, 215);
    QFont font;
    font.setPixelSize(32);
    font.setItalic(true);
    label_ = new QLabel(QStringLiteral("Ébresztő!  Még óra van!"), this);
    label_->setFont(font);
    label_->adjustSize();
    label_->move(x_, y_);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] { Step(); });
    timer_.start(50);
  }

 private:
  void Step() {
    x_ -= 5;
    if (x_ + label_->width() < 0) {
      x_ = width();
      y_ = QRandomGenerator::global()->bounded(height() - label_->height());
    }
    label_->move(x_, y_);
  }

  QLabel* label_ = nullptr;
  int x_ = 32, y_ = 80;
  QTimer timer_;
};
}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  Floor floor;
  floor.show();
  return QApplication::exec();
}
