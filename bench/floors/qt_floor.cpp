// The Qt floor: one line of large italic text glides 5 px every 50 ms in a widget whose mask is
// computed at every step from a full render of the widget (QWidget::setMask).
#include <QApplication>
#include <QBitmap>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTimer>
#include <QWidget>

namespace {
const QColor kKey(192, 220, 192);

class Ticker : public QWidget {
 public:
  Ticker() {
    setWindowTitle(QStringLiteral("qt_floor"));
    resize(410, 215);
    font_.setPixelSize(32);
    font_.setItalic(true);
    font_.setStyleStrategy(QFont::NoAntialias);
    text_ = QStringLiteral("Ébresztő!  Még óra van!");
    width_ = QFontMetrics(font_).horizontalAdvance(text_);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] { Step(); });
    timer_.start(50);
    UpdateMask();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), kKey);
    p.setFont(font_);
    p.setPen(Qt::black);
    p.drawText(x_, y_ + QFontMetrics(font_).ascent(), text_);
  }

 private:
  void Step() {
    x_ -= 5;
    if (x_ + width_ < 0) {
      x_ = width();
      y_ = QRandomGenerator::global()->bounded(height() - QFontMetrics(font_).height());
    }
    UpdateMask();
    update();
  }
  void UpdateMask() {
    QImage image(size(), QImage::Format_RGB32);
    render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::IgnoreMask);
    // The mask image's set bits are the pixels matching the colour (MaskInColor), and a bitmap
    // made from it holds them as color0: its region is every pixel but the key colour's. (With
    // MaskOutColor the window showed the key colour and cut the text out.)
    const QImage keyMask = image.createMaskFromColor(kKey.rgb(), Qt::MaskInColor);
    setMask(QRegion(QBitmap::fromImage(keyMask)));
  }

  QFont font_;
  QString text_;
  int width_ = 0;
  int x_ = 32, y_ = 80;
  QTimer timer_;
};
}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  Ticker ticker;
  ticker.show();
  return QApplication::exec();
}
