// The cropped subsurface floor on Wayland: the gliding text (large italic anti-aliased, as the
// ticker's) is a surface of its own, a child QWindow that Qt's Wayland platform makes a
// wl_subsurface, painted once. Each step, 5 px every 50 ms, it is moved (set_position) and cut
// to the part inside the window by a wp_viewport on its surface (a subsurface is not clipped by
// its parent), and both surfaces are committed here directly: no pixel is painted again. It is
// the least a program can pay for the ticker's picture with the text as its own surface.
// bench/wayland.sh measures it beside the Qt label floor and qt_subsurface_floor.
// wlroots 0.15's pixman renderer (sway 1.7 headless) ignores the source rectangle's offset: there
// the text's first part shows where its last should, though the requests are the same.
#include <qpa/qplatformnativeinterface.h>
#include <QApplication>
#include <QPainter>
#include <QRandomGenerator>
#include <QRasterWindow>
#include <QTimer>
#include <QWidget>

#include <wayland-client.h>

#include "viewporter-client-protocol.h"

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

// The text's own surface: painted when it shows, never again.
class TextWindow : public QRasterWindow {
 public:
  explicit TextWindow(QWindow* parent) : QRasterWindow(parent) {
    QSurfaceFormat format;
    format.setAlphaBufferSize(8);
    setFormat(format);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(QRect(QPoint(), size()), Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setFont(TextFont());
    p.setPen(Qt::black);
    p.drawText(0, QFontMetrics(TextFont()).ascent(), kText);
  }
};

// The compositor's wp_viewporter, bound on a queue of our own (Qt's queue stays Qt's).
void Global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
  if (std::strcmp(interface, wp_viewporter_interface.name) == 0)
    *static_cast<wp_viewporter**>(data) =
        static_cast<wp_viewporter*>(wl_registry_bind(registry, name, &wp_viewporter_interface, 1));
}
void GlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistryListener = {Global, GlobalRemove};

class Floor : public QWidget {
 public:
  Floor() {
    setWindowTitle(QStringLiteral("qt_viewport_floor"));
    setAttribute(Qt::WA_TranslucentBackground);
    resize(410, 215);
    const QFontMetrics metrics(TextFont());
    // A transparent margin on the right: its last column is what shows while nothing should.
    textSize_ = QSize(metrics.horizontalAdvance(kText) + metrics.height() / 2, metrics.height());
    createWinId();
    text_ = new TextWindow(windowHandle());
    text_->resize(textSize_);
  }
  ~Floor() override {
    if (viewport_) wp_viewport_destroy(viewport_);
    if (viewporter_) wp_viewporter_destroy(viewporter_);
    if (queue_) wl_event_queue_destroy(queue_);
  }
  // After show: the surfaces exist. False where the platform or the compositor lacks a part.
  bool Start() {
    text_->setPosition(x_, y_);
    text_->show();
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    display_ = static_cast<wl_display*>(native ? native->nativeResourceForIntegration("wl_display")
                                               : nullptr);
    parent_ = static_cast<wl_surface*>(
        native ? native->nativeResourceForWindow("surface", windowHandle()) : nullptr);
    surface_ = static_cast<wl_surface*>(native ? native->nativeResourceForWindow("surface", text_)
                                               : nullptr);
    if (!display_ || !parent_ || !surface_) return false;
    queue_ = wl_display_create_queue(display_);
    auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display_));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue_);
    wl_registry* registry = wl_display_get_registry(wrapper);
    wl_proxy_wrapper_destroy(wrapper);
    wl_registry_add_listener(registry, &kRegistryListener, &viewporter_);
    wl_display_roundtrip_queue(display_, queue_);
    wl_registry_destroy(registry);
    if (!viewporter_) return false;
    viewport_ = wp_viewporter_get_viewport(viewporter_, surface_);
    Place();
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] { Step(); });
    timer_.start(50);
    return true;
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
  // The part of the text inside the window, cut from the picture and shown there.
  void Place() {
    int left = std::max(x_, 0);
    const int right = std::min(x_ + textSize_.width(), width());
    int sourceX = left - x_, w = right - left;
    if (w <= 0) {  // nothing inside: one transparent pixel of the margin
      left = 0;
      sourceX = textSize_.width() - 1;
      w = 1;
    }
    text_->setPosition(left, y_);
    wp_viewport_set_source(viewport_, wl_fixed_from_int(sourceX), 0, wl_fixed_from_int(w),
                           wl_fixed_from_int(textSize_.height()));
    wp_viewport_set_destination(viewport_, w, textSize_.height());
    wl_surface_commit(surface_);
    // The new place takes effect with the window's commit.
    wl_surface_commit(parent_);
    wl_display_flush(display_);
  }

  TextWindow* text_ = nullptr;
  QSize textSize_;
  int x_ = 32, y_ = 80;
  QTimer timer_;
  wl_display* display_ = nullptr;
  wl_surface* parent_ = nullptr;
  wl_surface* surface_ = nullptr;
  wl_event_queue* queue_ = nullptr;
  wp_viewporter* viewporter_ = nullptr;
  wp_viewport* viewport_ = nullptr;
};
}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (QGuiApplication::platformName() != QLatin1String("wayland")) {
    std::fprintf(stderr, "qt_viewport_floor: runs on Qt's Wayland platform only\n");
    return 2;
  }
  Floor floor;
  floor.show();
  if (!floor.Start()) {
    std::fprintf(stderr, "qt_viewport_floor: no Wayland surface or no wp_viewporter\n");
    return 1;
  }
  return QApplication::exec();
}
