// The subsurface floor on Wayland: a translucent top-level whose gliding text (large italic
// anti-aliased, as the ticker's) is a surface of its own, a child QWindow that Qt's Wayland
// platform makes a wl_subsurface of the window's surface, with a buffer of its own. The text is
// painted into it once and then only moved, 5 px every 50 ms (QWindow::setPosition:
// wl_subsurface.set_position): the question is whether the text as its own surface would pay.
// bench/wayland.sh measures it beside the Qt label floor.
// A new position takes effect with the parent's next commit, and Qt 6.4 sends none for it (the
// text would stand still on the screen): each step also repaints one transparent pixel of the
// window, the cheapest commit Qt makes of it.
//   qt_subsurface_floor [--clip | --native-widget | --no-commit]
// A subsurface is not clipped by its parent: without --clip the text shows beyond the window's
// edges where it enters and leaves. --clip keeps it inside: at the edges the child is narrowed
// and repainted with the text shifted, in the middle it is only moved.
// --native-widget: the text in a QLabel inside a native child QWidget moved by QWidget::move
// instead. Qt 6.4 gives that child a subsurface but paints it into the window's own buffer (the
// subsurface never gets a buffer), so every step repaints the window as the label floor does.
// --no-commit: set_position alone, without the one-pixel repaint: the text stands still on the
// screen, and the figure is what the program itself would pay with a commit that costs nothing.
#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QRandomGenerator>
#include <QRasterWindow>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {
const QString kText = QStringLiteral("Ébresztő!  Még óra van!");

QFont TextFont() {
  QFont font;
  font.setPixelSize(32);
  font.setItalic(true);
  return font;
}

// The text's own surface: its picture is made when it shows or changes size, never on a move.
class TextWindow : public QRasterWindow {
 public:
  explicit TextWindow(QWindow* parent) : QRasterWindow(parent) {
    QSurfaceFormat format;
    format.setAlphaBufferSize(8);
    setFormat(format);
  }
  void SetShift(int shift) {
    if (shift != shift_) {
      shift_ = shift;
      update();
    }
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(QRect(QPoint(), size()), Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setFont(TextFont());
    p.setPen(Qt::black);
    p.drawText(shift_, QFontMetrics(TextFont()).ascent(), kText);
  }

 private:
  int shift_ = 0;
};

class Floor : public QWidget {
 public:
  Floor(bool clip, bool nativeWidget, bool commit) : clip_(clip), commit_(commit) {
    setWindowTitle(QStringLiteral("qt_subsurface_floor"));
    setAttribute(Qt::WA_TranslucentBackground);
    resize(410, 215);
    const QFontMetrics metrics(TextFont());
    textSize_ = QSize(metrics.horizontalAdvance(kText) + metrics.height() / 2, metrics.height());
    if (nativeWidget) {
      child_ = new QWidget(this);
      child_->setAttribute(Qt::WA_NativeWindow);
      child_->setAttribute(Qt::WA_TranslucentBackground);
      auto* label = new QLabel(kText, child_);
      label->setFont(TextFont());
      label->adjustSize();
      child_->resize(label->size());
      textSize_ = label->size();
    } else {
      createWinId();
      text_ = new TextWindow(windowHandle());
      text_->resize(textSize_);
    }
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] { Step(); });
    timer_.start(50);
  }
  void Start() {
    Place();
    if (text_) text_->show();
  }

 private:
  void Step() {
    x_ -= 5;
    if (x_ + textSize_.width() < 0) {
      x_ = width();
      y_ = QRandomGenerator::global()->bounded(height() - textSize_.height());
    }
    Place();
  }
  void Place() {
    if (child_) {
      child_->move(x_, y_);
      return;
    }
    // The window's one-pixel repaint commits it, and with it the text's new place.
    if (commit_) update(QRect(0, 0, 1, 1));
    if (!clip_) {
      text_->setPosition(x_, y_);
      return;
    }
    const int left = std::max(x_, 0);
    const int right = std::min(x_ + textSize_.width(), width());
    if (right <= left) {
      text_->hide();
      return;
    }
    text_->setGeometry(left, y_, right - left, textSize_.height());
    text_->SetShift(x_ - left);
    if (!text_->isVisible()) text_->show();
  }

  bool clip_;
  bool commit_;
  QWidget* child_ = nullptr;
  TextWindow* text_ = nullptr;
  QSize textSize_;
  int x_ = 32, y_ = 80;
  QTimer timer_;
};
}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  bool clip = false, nativeWidget = false, commit = true;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--clip") == 0) {
      clip = true;
    } else if (std::strcmp(argv[i], "--native-widget") == 0) {
      nativeWidget = true;
    } else if (std::strcmp(argv[i], "--no-commit") == 0) {
      commit = false;
    } else {
      std::fprintf(stderr, "usage: qt_subsurface_floor [--clip | --native-widget | --no-commit]\n");
      return 2;
    }
  }
  Floor floor(clip, nativeWidget, commit);
  floor.show();
  floor.Start();
  return QApplication::exec();
}
