#include "application.h"

#include "platform.h"
#include "pointer.h"
#include "seethrough.h"
#include "translation.h"
#include "x11mainwindow_p.h"
#include "x11pointer_p.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QFileInfo>
#include <QFont>
#include <QMessageBox>
#include <QPaintEngine>
#include <QPainter>
#include <QPalette>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolTip>
#include <QWidget>

#include <cerrno>
#include <cmath>
#include <cstdio>

namespace {
TApplication theApplication;

// In a function, not a member: the program may choose its look from a static initializer that
// runs before the application object is made.
TToolkitLook& Look() {
  static TToolkitLook look;
  return look;
}

QString ProgramPath() {
  const QFileInfo exe(QStringLiteral("/proc/self/exe"));
  const QString target = exe.symLinkTarget();
  // Without /proc, the name the program was started by.
  return target.isEmpty() ? QString::fromLocal8Bit(program_invocation_name) : target;
}

QString TitleFromPath(const QString& path) {
  const QString base = QFileInfo(path).completeBaseName();
  if (base.isEmpty()) return base;
  return base.left(1) + base.mid(1).toLower();
}

// The chosen style, with hard edges in a see-through window whose picture becomes a 1-bit shape
// (in the look without smoothed text). Styles round and smooth
// the corners of buttons and arrows: over the key colour a smoothed edge pixel is a blend of the
// control and the key, which the shape keeps as a pale green speck. There every control the
// style draws is drawn alone into a picture of its own, its edges made hard (HardenEdges), and
// that picture laid over the window: a pixel is then the control's own colour or left as it was.
class HardEdgedStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    Draw(option, painter, widget,
         [&](QPainter* p) { QProxyStyle::drawPrimitive(element, option, p, widget); });
  }
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    Draw(option, painter, widget,
         [&](QPainter* p) { QProxyStyle::drawControl(element, option, p, widget); });
  }
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                          QPainter* painter, const QWidget* widget) const override {
    Draw(option, painter, widget,
         [&](QPainter* p) { QProxyStyle::drawComplexControl(control, option, p, widget); });
  }

 private:
  static bool HardEdges(const QWidget* widget, const QPainter* painter) {
    if (SmoothText()) return false;
    if (widget == nullptr && painter->device()->devType() == QInternal::Widget)
      widget = static_cast<const QWidget*>(painter->device());
    return widget != nullptr && IsSeeThroughWindow(widget->window());
  }

  template <class Paint>
  void Draw(const QStyleOption* option, QPainter* painter, const QWidget* widget,
            const Paint& paint) const {
    // What the style draws of a control inside its own drawing (a button's panel, its arrow) is
    // already in the control's picture.
    if (drawing_ || option == nullptr || !HardEdges(widget, painter)) {
      paint(painter);
      return;
    }
    // The control's rectangle and a little room round it, in the device's pixels. A device
    // transformation that rotates or shears is left to the style as it is.
    const QTransform toDevice = painter->deviceTransform();
    if (toDevice.type() > QTransform::TxScale) {
      paint(painter);
      return;
    }
    const QRectF area = toDevice.mapRect(QRectF(option->rect.adjusted(-2, -2, 2, 2)));
    QRect pixels(
        QPoint(static_cast<int>(std::floor(area.left())), static_cast<int>(std::floor(area.top()))),
        QPoint(static_cast<int>(std::ceil(area.right())) - 1,
               static_cast<int>(std::ceil(area.bottom())) - 1));
    // Only what this paint can change: a text cursor's blink repaints a strip of a field, not
    // its whole panel. (The system clip is in the device's pixels.)
    if (const QPaintEngine* engine = painter->paintEngine(); engine != nullptr) {
      const QRegion system = engine->systemClip();
      if (!system.isEmpty()) pixels = pixels.intersected(system.boundingRect());
    }
    if (pixels.isEmpty()) return;
    const qreal ratio = painter->device()->devicePixelRatioF();
    QImage picture(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    picture.setDevicePixelRatio(ratio);
    // Fonts in points measure as on the device.
    const QPaintDevice* device = painter->device();
    picture.setDotsPerMeterX(qRound(device->logicalDpiX() / 0.0254));
    picture.setDotsPerMeterY(qRound(device->logicalDpiY() / 0.0254));
    {
      // The control lands on the picture's pixels as it would on the device's: what the painter
      // maps to a device pixel maps to the same pixel of the picture, moved to its corner.
      QPainter p(&picture);
      p.setRenderHints(painter->renderHints());
      p.setFont(painter->font());
      p.setPen(painter->pen());
      p.setBrush(painter->brush());
      p.setBrushOrigin(painter->brushOrigin());
      p.setBackground(painter->background());
      p.setBackgroundMode(painter->backgroundMode());
      p.setLayoutDirection(painter->layoutDirection());
      p.setWorldTransform(toDevice * QTransform::fromTranslate(-pixels.left(), -pixels.top()) *
                          QTransform::fromScale(1 / ratio, 1 / ratio));
      drawing_ = true;
      paint(&p);
      drawing_ = false;
    }
    HardenEdges(picture);
    picture.setDevicePixelRatio(1);
    painter->save();
    painter->resetTransform();
    // Pixel for pixel onto the device: no smoothing, nothing but the control's own pixels.
    painter->setWorldTransform(QTransform::fromTranslate(pixels.left(), pixels.top()) *
                               painter->deviceTransform().inverted());
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->drawImage(QPointF(0, 0), picture);
    painter->restore();
  }

  mutable bool drawing_ = false;
};
}  // namespace

TApplication* Application = &theApplication;

QString ExceptionMessageText(const QString& message) {
  if (!message.isEmpty() && message.back() > QLatin1Char('.')) return message + QLatin1Char('.');
  return message;
}

TApplication::TApplication() : TComponent(nullptr) {
  SetErrorSink([this](const std::exception& e) { HandleException(e); });
}

TApplication::~TApplication() {
  SetErrorSink(nullptr);
  if (running_) {
    // exit() was called from inside the event loop, as Qt does when the connection to the display
    // breaks; Qt's own state is half gone by now, and taking the windows down would touch it and
    // crash. The process is ending: the windows go with it.
    AbandonComponents();
    (void)pointer_.release();
    (void)qapp_.release();
    Application = nullptr;
    return;
  }
  // Forms go before the Qt application they live in.
  DestroyComponents();
  pointer_.reset();
  Application = nullptr;
}

void TApplication::Initialize() {
  title_ = TitleFromPath(ProgramPath());
  if (QCoreApplication::instance() == nullptr)
    qapp_ = StartToolkit(title_, ProgramPath().toLocal8Bit());
  // The title is the class of the program's windows on X (Qt takes it from the application's
  // name), which a window list and a launcher's desktop entry go by.
  QCoreApplication::setApplicationName(title_);
  // Qt's own texts (a field's context menu, the colour picker, the error box) are in the
  // program's language: the catalogue is loaded when the first of them is shown, not before
  // the first paint.
  if (dynamic_cast<HardEdgedStyle*>(QApplication::style()) == nullptr) {
    QStyle* chosen = Look().style.isEmpty() ? nullptr : QStyleFactory::create(Look().style);
    if (chosen == nullptr) chosen = QStyleFactory::create(QApplication::style()->name());
    if (chosen != nullptr) QApplication::setStyle(new HardEdgedStyle(chosen));
  }
  // The layout's face, "MS Sans Serif", is not on Linux desktops: a sans face of the same pixel
  // heights stands in for it.
  QFont::insertSubstitutions(
      QStringLiteral("MS Sans Serif"),
      {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("DejaVu Sans")});
  QPalette tip = QToolTip::palette();
  if (Look().hintColor) tip.setColor(QPalette::ToolTipBase, ColorToQColor(*Look().hintColor));
  if (Look().hintTextColor)
    tip.setColor(QPalette::ToolTipText, ColorToQColor(*Look().hintTextColor));
  QToolTip::setPalette(tip);
  if (!pointer_) {
    pointer_ = std::make_unique<TPointerTracker>();
    pointer_->SetForm(mainForm_);
    TPointerTracker* pointer = pointer_.get();
    if (FollowXPointer([pointer] { pointer->ContextChanged(); })) {
      pointer_->PlaceKnownHook = XPointerPlaceKnown;
      pointer_->PlaceHook = XPointerPlace;
    }
    pointer_->CoveredHook = [](const TForm& form) {
      return PointerOnWindowAbove(form.Window()->internalWinId());
    };
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                     pointer_->Context(), [pointer] { pointer->Idle(); });
  }
}

void TApplication::SetToolkitLook(const TToolkitLook& look) {
  Look() = look;
}

void TApplication::Named(TForm* form) {
  // The icon name, which a taskbar or window list shows for the window, is the program's title;
  // the caption stays the window's own.
  form->Window()->setWindowIconText(title_);
}

void TApplication::SetMainForm(TForm* form) {
  if (mainForm_ != nullptr) mainForm_->ClosedHook = nullptr;
  mainForm_ = form;
  if (mainForm_ != nullptr) mainForm_->ClosedHook = [this] { Terminate(); };
  if (pointer_) pointer_->SetForm(form);
  WatchMainWindow();
}

void TApplication::WatchMainWindow() {
  TForm* form = mainForm_;
  if (form == nullptr || !form->HandleAllocated() || QCoreApplication::instance() == nullptr) {
    WatchWindow(0, nullptr, nullptr);
    return;
  }
  const WId id = form->Window()->internalWinId();
  // The callbacks come later, from the event loop: the form they were meant for must still be
  // the main form, with the same window.
  auto same = [this, id] {
    TForm* now = mainForm_;
    return now != nullptr && now->HandleAllocated() && now->Window()->internalWinId() == id
               ? now
               : nullptr;
  };
  WatchWindow(
      id,
      [same] {
        if (TForm* f = same()) f->FrameChanged();
      },
      [this, same] {
        // Another program destroyed the window: the program ends as if it had been closed.
        if (same() != nullptr) Terminate();
      });
}

void TApplication::Run() {
  if (mainForm_ != nullptr) {
    SafeCall([this] { mainForm_->Show(); });
    WatchMainWindow();
    running_ = true;
    QApplication::exec();
    running_ = false;
  }
  WatchWindow(0, nullptr, nullptr);
  DestroyComponents();
  // The Qt application goes now, while Qt's own global state still stands; left to the static
  // destructor at exit it would be torn down after parts of Qt and crash.
  pointer_.reset();
  qapp_.reset();
}

void TApplication::Terminate() {
  QCoreApplication::quit();
}

void TApplication::ProcessMessages() {
  QCoreApplication::processEvents();
}

void TApplication::HandleException(const std::exception& e) {
  const QString message = ErrorMessage(e);
  if (OnException) {
    OnException(message);
    return;
  }
  ShowException(message);
}

void TApplication::ShowException(const QString& message) {
  const QString text = ExceptionMessageText(message);
  if (showingError_ || QCoreApplication::instance() == nullptr) {
    // One box at a time: a handler that fails on every tick would otherwise stack a new modal box
    // twenty times a second. Further errors while the box is up go to standard error.
    std::fprintf(stderr, "%s: %s\n", title_.toLocal8Bit().constData(),
                 text.toLocal8Bit().constData());
    return;
  }
  showingError_ = true;
  UseToolkitTranslation();
  QWidget* parent = mainForm_ != nullptr && mainForm_->Visible() ? mainForm_->Window() : nullptr;
  QMessageBox box(QMessageBox::Critical, title_, text, QMessageBox::Ok, parent);
  box.exec();
  showingError_ = false;
}

void TApplication::FatalError(const std::exception& e) {
  FatalExit(title_, ExceptionMessageText(ErrorMessage(e)));
}

void TApplication::MouseIdle() {
  if (pointer_) pointer_->Look();
}

TControl* TApplication::MouseControl() const {
  return pointer_ ? pointer_->MouseControl() : nullptr;
}
