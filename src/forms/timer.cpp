/*
 * Runs a precise Qt timer only while it is enabled, has a positive interval and has a handler
 * bound; each setter that changes something stops and restarts it through UpdateTimer.
 */
#include "timer.h"

#include "events.h"

#include <QTimer>

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner), timer_(std::make_unique<QTimer>()) {
  timer_->setTimerType(Qt::PreciseTimer);
  // The timer itself is the connection's context, so the connection ends when timer_ is destroyed.
  QObject::connect(timer_.get(), &QTimer::timeout, timer_.get(), [this] {
    SafeCall([this] {
      if (onTimer_) onTimer_(this);
    });
  });
}

TTimer::~TTimer() = default;

void TTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  UpdateTimer();
}

void TTimer::SetInterval(int interval) {
  if (interval == interval_) return;
  interval_ = interval;
  UpdateTimer();
}

void TTimer::SetOnTimer(TNotifyEvent handler) {
  onTimer_ = std::move(handler);
  UpdateTimer();
}

bool TTimer::Active() const {
  return timer_->isActive();
}
int TTimer::RemainingTime() const {
  return timer_->isActive() ? timer_->remainingTime() : -1;
}

void TTimer::UpdateTimer() {
  // Stopping first makes any change restart the countdown from the full interval; an interval of 0
  // or less leaves the timer stopped.
  timer_->stop();
  if (enabled_ && interval_ > 0 && onTimer_) timer_->start(interval_);
}
