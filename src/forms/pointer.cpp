#include "pointer.h"

#include <QApplication>
#include <QCursor>
#include <QTimer>
#include <QToolTip>
#include <QWidget>

namespace {
// Each look at the pointer is a round trip to the X server. Between changes we know of, the pointer
// is looked at no more often than this, which still finds it moving over see-through holes (where
// no events come) at the next wake-up.
constexpr qint64 kPointerPollMs = 40;
}  // namespace

TPointerTracker::TPointerTracker() : hintTimer_(std::make_unique<QTimer>()) {
  hintTimer_->setSingleShot(true);
  QObject::connect(hintTimer_.get(), &QTimer::timeout, [this] { ShowHintNow(); });
}

TPointerTracker::~TPointerTracker() = default;

QObject* TPointerTracker::Context() const {
  return hintTimer_.get();
}

void TPointerTracker::SetForm(TForm* form) {
  if (form_ != nullptr) form_->ControlsMovedHook = nullptr;
  form_ = form;
  if (form_ != nullptr) form_->ControlsMovedHook = [this] { ContextChanged(); };
  contextChanged_ = true;
}

void TPointerTracker::Idle() {
  if (!contextChanged_ && sinceLook_.isValid() && sinceLook_.elapsed() < kPointerPollMs) return;
  Look();
}

void TPointerTracker::Look() {
  TForm* form = form_;
  if (form == nullptr || !form->HandleAllocated()) return;
  contextChanged_ = false;
  sinceLook_.start();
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
  CancelHint();
  if (old != nullptr) SafeCall([old] { old->MouseLeave(); });
  // The leave handler may have moved or destroyed things: enter only what is still under it.
  if (control != nullptr && control == mouseControl_)
    SafeCall([control] { control->MouseEnter(); });
  if (mouseControl_ != nullptr && form_ != nullptr && form_->ShowHint() &&
      !mouseControl_->Hint().isEmpty()) {
    hintControl_ = mouseControl_.get();
    hintTimer_->start(kHintPause);
  }
}

void TPointerTracker::ShowHintNow() {
  if (hintControl_ == nullptr || hintControl_ != mouseControl_ || form_ == nullptr) return;
  QToolTip::showText(QCursor::pos(), hintControl_->Hint(), form_->ClientWidget(), QRect(),
                     kHintHidePause);
}

void TPointerTracker::CancelHint() {
  hintTimer_->stop();
  if (hintControl_ != nullptr) QToolTip::hideText();
  hintControl_ = nullptr;
}
