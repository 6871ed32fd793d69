#pragma once
// Idle pointer tracking: whenever the event queue runs empty, the control under the pointer is
// looked up; leave and enter are sent when it changes (also when a control glides under a pointer
// that stands still, and over see-through holes, where the window system sends nothing), and the
// control's hint is shown after a pause.

#include "component.h"
#include "form.h"

#include <QElapsedTimer>

#include <memory>

class QTimer;

class TPointerTracker {
 public:
  TPointerTracker();
  ~TPointerTracker();

  // Follows this form (the main form); nullptr follows none.
  void SetForm(TForm* form);
  TForm* Form() const { return form_; }

  // Looks for the control under the pointer now and sends leave and enter.
  void Look();
  // The same when the event queue runs empty, asking the window system for the pointer only
  // after a change we know of or when a while has passed since the last look.
  void Idle();
  // Something that decides which control is under the pointer changed (a control moved, the
  // pointer moved over a window of ours): the next idle moment looks again.
  void ContextChanged() { contextChanged_ = true; }
  TControl* MouseControl() const { return mouseControl_; }
  // Connections made for the tracker end with it.
  QObject* Context() const;

  // Hints appear after this pause on a control and hide after this time.
  static constexpr int kHintPause = 500;
  static constexpr int kHintHidePause = 2500;

 private:
  void ShowHintNow();
  void CancelHint();

  TGuardedPtr<TForm> form_;
  TGuardedPtr<TControl> mouseControl_;
  TGuardedPtr<TControl> hintControl_;
  std::unique_ptr<QTimer> hintTimer_;
  bool contextChanged_ = true;
  QElapsedTimer sinceLook_;
};
