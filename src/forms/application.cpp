#include "application.h"

#include "hardedgedstyle_p.h"
#include "platform.h"
#include "pointer.h"
#include "translation.h"
#include "x11mainwindow_p.h"
#include "x11pointer_p.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QFileInfo>
#include <QFont>
#include <QMessageBox>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QToolTip>
#include <QWidget>

#include <cerrno>
#include <cstdio>

namespace {
TApplication theApplication;

// In a function, not a member: the program may choose its style from a static initializer that
// runs before the application object is made.
TToolkitStyle& ChosenStyle() {
  static TToolkitStyle style;
  return style;
}

// The pointer as the X events tell it (x11pointer_p.h); off X the answers are Qt's own and nothing is
// found above the form.
class XPointerSource : public TPointerSource {
 public:
  bool follows = false;  // XInput 2 reports every motion
  bool FollowsMotion() const override { return follows; }
  bool PlaceKnown() const override { return XPointerPlaceKnown(); }
  QPoint Place(bool fresh) override { return XPointerPlace(fresh); }
  bool Covered(const TForm& form) override {
    return PointerOnWindowAbove(form.Window()->internalWinId());
  }
};

XPointerSource& TheXPointer() {
  static XPointerSource source;
  return source;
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
  // Qt's own texts are in the program's language, but its catalogue is not loaded here: the
  // first of them to show loads it (a field's context menu, the colour picker, the error box:
  // UseToolkitTranslation), which keeps it out of the start-up before the first paint. The chosen
  // style, hard-edged where a see-through window needs it, is set once.
  if (dynamic_cast<HardEdgedStyle*>(QApplication::style()) == nullptr) {
    QStyle* chosen =
        ChosenStyle().style.isEmpty() ? nullptr : QStyleFactory::create(ChosenStyle().style);
    if (chosen == nullptr) chosen = QStyleFactory::create(QApplication::style()->name());
    if (chosen != nullptr) QApplication::setStyle(new HardEdgedStyle(chosen));
  }
  // The layout's face, "MS Sans Serif", is not on Linux desktops: a sans face of the same pixel
  // heights stands in for it.
  QFont::insertSubstitutions(
      QStringLiteral("MS Sans Serif"),
      {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("DejaVu Sans")});
  QPalette tip = QToolTip::palette();
  if (ChosenStyle().hintColor)
    tip.setColor(QPalette::ToolTipBase, ColorToQColor(*ChosenStyle().hintColor));
  if (ChosenStyle().hintTextColor)
    tip.setColor(QPalette::ToolTipText, ColorToQColor(*ChosenStyle().hintTextColor));
  QToolTip::setPalette(tip);
  if (!pointer_) {
    pointer_ = std::make_unique<TPointerTracker>();
    pointer_->SetForm(mainForm_);
    TPointerTracker* pointer = pointer_.get();
    TheXPointer().follows = FollowXPointer([pointer] { pointer->ContextChanged(); });
    pointer_->SetSource(&TheXPointer());
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                     pointer_->Context(), [pointer] { pointer->Idle(); });
  }
}

void TApplication::SetToolkitStyle(const TToolkitStyle& style) {
  ChosenStyle() = style;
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
  if (pointer_) pointer_->UpdateMouseControl();
}

TControl* TApplication::MouseControl() const {
  return pointer_ ? pointer_->MouseControl() : nullptr;
}
