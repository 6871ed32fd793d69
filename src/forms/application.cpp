#include "application.h"

#include "screen.h"

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCursor>
#include <QFileInfo>
#include <QFont>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPalette>
#include <QStyleFactory>
#include <QTimer>
#include <QToolTip>
#include <QTranslator>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>

namespace {
TApplication theApplication;

QString ProgramPath() {
  const QFileInfo exe(QStringLiteral("/proc/self/exe"));
  const QString target = exe.symLinkTarget();
  return target.isEmpty() ? QStringLiteral("hirfut") : target;
}

QString TitleFromPath(const QString& path) {
  const QString base = QFileInfo(path).completeBaseName();
  if (base.isEmpty()) return base;
  return base.left(1) + base.mid(1).toLower();
}

[[noreturn]] void DisplayFailure(const QString& title, const QString& message) {
  std::fprintf(stderr, "%s: %s\n", title.toLocal8Bit().constData(), message.toLocal8Bit().constData());
  std::fflush(stderr);
  std::_Exit(1);
}

// Qt aborts the process when it cannot reach its display; the program says what is wrong and
// ends with status 1 instead.
void CheckDisplay(const QString& title) {
  const QByteArray display = qgetenv("DISPLAY");
  const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
  const QByteArray requested = qgetenv("QT_QPA_PLATFORM");
  const QByteArray platform = ChoosePlatform(requested, display);
  if (platform.isEmpty() && display.isEmpty() && wayland.isEmpty())
    DisplayFailure(title, QStringLiteral("no display: neither DISPLAY nor WAYLAND_DISPLAY is set"));
  if (platform != requested) qputenv("QT_QPA_PLATFORM", platform);
  if (platform.startsWith("xcb")) {
    if (display.isEmpty()) DisplayFailure(title, QStringLiteral("no X display: DISPLAY is not set"));
    xcb_connection_t* c = xcb_connect(display.constData(), nullptr);
    const bool failed = xcb_connection_has_error(c) != 0;
    xcb_disconnect(c);
    if (failed)
      DisplayFailure(title, QStringLiteral("cannot open the X display \"%1\"").arg(QString::fromLocal8Bit(display)));
  }
}

// Each look at the pointer is a round trip to the X server. Between changes we know of, the pointer
// is looked at no more often than this, which still finds it moving over see-through holes (where
// no events come) at the next wake-up.
constexpr qint64 kPointerPollMs = 40;

// Pointer events for any of our windows mean the control under the pointer may have changed.
class PointerEventWatch : public QAbstractNativeEventFilter {
 public:
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type == "xcb_generic_event_t") {
      switch (static_cast<xcb_generic_event_t*>(message)->response_type & 0x7F) {
        case XCB_MOTION_NOTIFY:
        case XCB_ENTER_NOTIFY:
        case XCB_LEAVE_NOTIFY:
        case XCB_BUTTON_PRESS:
        case XCB_BUTTON_RELEASE:
        case XCB_CONFIGURE_NOTIFY:
          if (Application != nullptr) Application->PointerContextChanged();
          break;
        default:
          break;
      }
    }
    return false;
  }
};
PointerEventWatch pointerEventWatch;
// Qt aborts, leaving a core dump, when no platform plugin can start: a Wayland display without
// Qt's Wayland plugin, say, or one that refuses the connection. While the Qt application is
// made its messages are held back, and a fatal one ends the program with one line and status 1.
QString startTitle;
QList<std::pair<QtMsgType, QString>> startMessages;

void StartupMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type != QtFatalMsg) {
    startMessages.append({type, message});
    return;
  }
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  QByteArray name = platform;
  if (platform.isEmpty() || platform.startsWith("wayland")) name = qgetenv("WAYLAND_DISPLAY");
  if (platform.startsWith("xcb")) name = qgetenv("DISPLAY");
  QString reason = startMessages.isEmpty() ? message : startMessages.first().second;
  reason = reason.section(QLatin1Char('\n'), 0, 0).trimmed();
  DisplayFailure(startTitle, QStringLiteral("cannot open the display \"%1\" (%2)")
                                 .arg(QString::fromLocal8Bit(name), reason));
}

int qtArgc = 1;
QByteArray qtArg0;
char* qtArgv[2] = {nullptr, nullptr};
}  // namespace

TApplication* Application = &theApplication;

QByteArray ChoosePlatform(const QByteArray& requested, const QByteArray& display) {
  if (!requested.isEmpty()) return requested;
  if (!display.isEmpty()) return QByteArrayLiteral("xcb");
  return QByteArray();
}

QString ExceptionMessageText(const QString& message) {
  if (!message.isEmpty() && message.back() > QLatin1Char('.')) return message + QLatin1Char('.');
  return message;
}

TApplication::TApplication() : TComponent(nullptr) {}

TApplication::~TApplication() {
  if (running_) {
    // exit() was called from inside the event loop, as Qt does when the connection to the display
    // breaks; Qt's own state is half gone by now, and taking the windows down would touch it and
    // crash. The process is ending: the windows go with it.
    AbandonComponents();
    (void)hintTimer_.release();
    (void)qapp_.release();
    Application = nullptr;
    return;
  }
  // Forms go before the Qt application they live in.
  DestroyComponents();
  hintTimer_.reset();
  Application = nullptr;
}

void TApplication::Initialize() {
  title_ = TitleFromPath(ProgramPath());
  if (QCoreApplication::instance() == nullptr) {
    CheckDisplay(title_);
    // The program takes no command-line arguments; Qt gets only the program's name.
    qtArg0 = ProgramPath().toLocal8Bit();
    qtArgv[0] = qtArg0.data();
    startTitle = title_;
    const QtMessageHandler previous = qInstallMessageHandler(StartupMessage);
    qapp_ = std::make_unique<QApplication>(qtArgc, qtArgv);
    qInstallMessageHandler(previous);
    for (const auto& [type, message] : startMessages) previous(type, QMessageLogContext(), message);
    startMessages.clear();
  }
  QCoreApplication::setApplicationName(title_);
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  // The layout's face, "MS Sans Serif", is not on Linux desktops: a sans face of the same pixel
  // heights stands in for it.
  QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                             {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                              QStringLiteral("DejaVu Sans")});
  QPalette tip = QToolTip::palette();
  tip.setColor(QPalette::ToolTipBase, QColor(255, 255, 225));
  tip.setColor(QPalette::ToolTipText, Qt::black);
  QToolTip::setPalette(tip);
  if (!hintTimer_) {
    hintTimer_ = std::make_unique<QTimer>();
    hintTimer_->setSingleShot(true);
    QObject::connect(hintTimer_.get(), &QTimer::timeout, [this] { ShowHintNow(); });
  }
  if (!idleConnected_) {
    idleConnected_ = true;
    qApp->installNativeEventFilter(&pointerEventWatch);
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                     qApp, [this] { IdleMouseCheck(); });
  }
}

void TApplication::Run() {
  if (mainForm_ != nullptr) {
    SafeCall([this] { mainForm_->Show(); });
    running_ = true;
    QApplication::exec();
    running_ = false;
  }
  DestroyComponents();
  mainForm_ = nullptr;
  // The Qt application goes now, while Qt's own global state still stands; left to the static
  // destructor at exit it would be torn down after parts of Qt and crash.
  hintTimer_.reset();
  mouseControl_ = nullptr;
  hintControl_ = nullptr;
  idleConnected_ = false;
  qapp_.reset();
}

void TApplication::Terminate() { QCoreApplication::quit(); }

void TApplication::ProcessMessages() { QCoreApplication::processEvents(); }

void TApplication::SafeCall(const std::function<void()>& code) {
  try {
    code();
  } catch (const std::exception& e) {
    HandleException(e);
  } catch (...) {
    HandleException(Exception(QStringLiteral("Unknown error")));
  }
}

void TApplication::HandleException(const std::exception& e) {
  const auto* own = dynamic_cast<const Exception*>(&e);
  const QString message = own != nullptr ? own->Message() : QString::fromUtf8(e.what());
  if (OnException) {
    OnException(message);
    return;
  }
  ShowException(message);
}

void TApplication::ShowException(const QString& message) {
  const QString text = ExceptionMessageText(message);
  if (showingError_) {
    // One box at a time: a handler that fails on every tick would otherwise stack a new modal box
    // twenty times a second. Further errors while the box is up go to standard error.
    std::fprintf(stderr, "%s: %s\n", title_.toLocal8Bit().constData(), text.toLocal8Bit().constData());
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
  const auto* own = dynamic_cast<const Exception*>(&e);
  const QString message = own != nullptr ? own->Message() : QString::fromUtf8(e.what());
  std::fprintf(stderr, "%s: %s\n", title_.toLocal8Bit().constData(),
               ExceptionMessageText(message).toLocal8Bit().constData());
  std::fflush(stderr);
  std::_Exit(1);
}

void TApplication::UseToolkitTranslation() {
  if (translationLoaded_ || QCoreApplication::instance() == nullptr) return;
  translationLoaded_ = true;
  auto* translator = new QTranslator(qApp);  // lives as long as the Qt application
  if (translator->load(QStringLiteral("qtbase_hu"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(translator);
}

void TApplication::IdleMouseCheck() {
  if (!pointerContextChanged_ && sincePointerPoll_.isValid() &&
      sincePointerPoll_.elapsed() < kPointerPollMs)
    return;
  MouseIdle();
}

void TApplication::MouseIdle() {
  TForm* form = mainForm_;
  if (form == nullptr || !form->HandleAllocated()) return;
  pointerContextChanged_ = false;
  sincePointerPoll_.start();
  TControl* control = nullptr;
  if (form->Visible()) {
    const QPoint global = QCursor::pos();
    const QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->frameGeometry().contains(global))
      control = form->ControlAtPos(form->ClientWidget()->mapFromGlobal(global));
  }
  if (control == mouseControl_) return;
  TControl* old = mouseControl_;
  mouseControl_ = control;
  mouseForm_ = form;
  CancelHint();
  if (old != nullptr) SafeCall([old] { old->MouseLeave(); });
  if (control != nullptr && control == mouseControl_) SafeCall([control] { control->MouseEnter(); });
  if (control != nullptr && form->ShowHint() && !control->Hint().isEmpty()) {
    hintControl_ = control;
    hintTimer_->start(HintPause());
  }
}

void TApplication::ShowHintNow() {
  if (hintControl_ == nullptr || hintControl_ != mouseControl_ || mouseForm_ == nullptr) return;
  QToolTip::showText(QCursor::pos(), hintControl_->Hint(), mouseForm_->ClientWidget(), QRect(),
                     HintHidePause());
}

void TApplication::CancelHint() {
  if (hintTimer_) hintTimer_->stop();
  if (hintControl_ != nullptr) QToolTip::hideText();
  hintControl_ = nullptr;
}

void TApplication::ControlDestroyed(TControl* control) {
  if (mouseControl_ == control) mouseControl_ = nullptr;
  if (hintControl_ == control) CancelHint();
}

void TApplication::FormDestroyed(TForm* form) {
  if (mainForm_ == form) mainForm_ = nullptr;
  if (mouseForm_ == form) mouseForm_ = nullptr;
}
