#pragma once
// A timer that raises its event every Interval milliseconds through the event loop.

#include "events.h"

#include <memory>

class QTimer;

class TTimer : public TComponent {
 public:
  explicit TTimer(TComponent* AOwner);
  ~TTimer() override;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  int Interval() const { return interval_; }
  // A different interval restarts the countdown; the same one leaves it running undisturbed.
  void SetInterval(int interval);
  // The timer counts only while it is enabled, has an interval and has a handler bound: binding
  // the handler starts it.
  const TNotifyEvent& OnTimer() const { return onTimer_; }
  void SetOnTimer(TNotifyEvent handler);

  bool Active() const;
  // Milliseconds left until the next tick, or -1 when the timer is not counting.
  int RemainingTime() const;

 private:
  void UpdateTimer();

  bool enabled_ = true;
  int interval_ = 1000;
  TNotifyEvent onTimer_;
  std::unique_ptr<QTimer> timer_;
};
