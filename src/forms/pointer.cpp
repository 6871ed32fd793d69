/*
 * Two single-shot timers drive the tracker: one shows the pending hint, the other runs Idle again
 * once the poll pause has passed. SetForm hooks the form's ControlsMovedHook to ContextChanged.
 * Idle decides whether the pointer's place must be asked for, and UpdateMouseControl(bool) finds
 * the control under it, sends leave and then enter, and arms the hint timer.
 */
#include "pointer.h"

#include <QApplication>
#include <QCursor>
#include <QTimer>
#include <QToolTip>
#include <QWidget>

TPointerTracker::TPointerTracker()
    : hintTimer_(std::make_unique<QTimer>()), pollTimer_(std::make_unique<QTimer>()) {
  hintTimer_->setSingleShot(true);
  QObject::connect(hintTimer_.get(), &QTimer::timeout, [this] { ShowHintNow(); });
  pollTimer_->setSingleShot(true);
  QObject::connect(pollTimer_.get(), &QTimer::timeout, [this] { Idle(); });
}

TPointerTracker::~TPointerTracker() = default;

// The hint timer serves as the context object, since the tracker owns it and it lives exactly as
// long as the tracker.
QObject* TPointerTracker::Context() const {
  return hintTimer_.get();
}

// The old form's hook is cleared first, so a form no longer followed never calls back into this
// tracker; the flag makes the next idle moment look again.
void TPointerTracker::SetForm(TForm* form) {
  if (form_ != nullptr) form_->ControlsMovedHook = nullptr;
  form_ = form;
  if (form_ != nullptr) form_->ControlsMovedHook = [this] { ContextChanged(); };
  contextChanged_ = true;
}

void TPointerTracker::Idle() {
  // Example: if the last question was 15 ms ago, asked is true, since 15 is less than 40.
  const bool asked = sinceUpdate_.isValid() && sinceUpdate_.elapsed() < kPointerPollMs;
  if (source_ == nullptr || !source_->FollowsMotion()) {
    if (!contextChanged_ && asked) return;
    UpdateMouseControl(true);
    return;
  }
  // While the form is hidden nothing is under the pointer: no question is needed.
  const bool showing = form_ != nullptr && form_->HandleAllocated() && form_->Visible();
  if (source_->PlaceKnown() || !showing) {
    if (contextChanged_) UpdateMouseControl(false);
    return;
  }
  // The pointer moved somewhere no event told: asked for now, or once the pause has passed.
  if (!asked) {
    UpdateMouseControl(true);
  } else if (!pollTimer_->isActive()) {
    // Example: last asked 15 ms ago, the poll timer fires in 40 - 15 = 25 ms and runs Idle again.
    pollTimer_->start(static_cast<int>(kPointerPollMs - sinceUpdate_.elapsed()));
  }
}

void TPointerTracker::UpdateMouseControl() {
  UpdateMouseControl(true);
}

void TPointerTracker::UpdateMouseControl(bool fresh) {
  TForm* form = form_;
  if (form == nullptr || !form->HandleAllocated()) return;
  contextChanged_ = false;
  const bool follows = source_ != nullptr && source_->FollowsMotion();
  // Even when fresh is false, the place is asked for if the source does not follow motion or
  // cannot place the pointer.
  const bool ask = fresh || !follows || !source_->PlaceKnown();
  if (ask) {
    sinceUpdate_.start();
    pollTimer_->stop();
  }
  TControl* control = nullptr;
  if (form->Visible()) {
    const QPoint global = follows ? source_->Place(ask) : QCursor::pos();
    const QWidget* modal = QApplication::activeModalWidget();
    // A point inside the frame of an active modal window lies over nothing of this form.
    if (modal == nullptr || !modal->frameGeometry().contains(global))
      control = form->ControlAtPos(form->ClientWidget()->mapFromGlobal(global));
    // Asked only over a control: it costs the window system a few more round trips.
    if (control != nullptr && source_ != nullptr && source_->Covered(*form)) control = nullptr;
  }
  // The same control as before, or still none, sends no leave or enter and leaves a running hint
  // timer alone.
  if (control == mouseControl_) return;
  TControl* old = mouseControl_;
  mouseControl_ = control;
  // Any pending or shown hint of the old control goes before leave is sent.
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
  // A hint shows only while the pointer is still over the control it was armed for.
  if (hintControl_ == nullptr || hintControl_ != mouseControl_ || form_ == nullptr) return;
  QToolTip::showText(QCursor::pos(), hintControl_->Hint(), form_->ClientWidget(), QRect(),
                     kHintHidePause);
}

void TPointerTracker::CancelHint() {
  hintTimer_->stop();
  // The tooltip is hidden only when a hint of ours was pending or shown.
  if (hintControl_ != nullptr) QToolTip::hideText();
  hintControl_ = nullptr;
}
