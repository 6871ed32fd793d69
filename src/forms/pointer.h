#pragma once
// Idle pointer tracking: whenever the event queue runs empty, the control under the pointer is
// found again; leave and enter are sent when it changes (also when a control glides under a pointer
// that stands still, and over see-through holes, where the window system sends nothing), and the
// control's hint is shown after a pause.

#include "component.h"
#include "form.h"

#include <QElapsedTimer>
#include <QPoint>

#include <memory>

class QTimer;

// What the window system tells of the pointer beyond what Qt does; the application gives the
// tracker one (on X, from the X events). Without one, Qt is asked for the pointer's place on every
// update and nothing lies over the form.
class TPointerSource {
 public:
  // Whether the window system reports every motion of the pointer, so that its place can be known
  // without asking (PlaceKnown); else Qt is asked for it on every update.
  virtual bool FollowsMotion() const = 0;
  // The pointer's place on the screen is known from what the window system reported.
  virtual bool PlaceKnown() const = 0;
  // The place as reported, or (`fresh`) asked of the window system.
  virtual QPoint Place(bool fresh) = 0;
  // Whether the pointer rests on another window lying over the form's window; a control under
  // such a window is not under the pointer.
  virtual bool Covered(const TForm& form) = 0;

 protected:
  ~TPointerSource() = default;
};

class TPointerTracker {
 public:
  TPointerTracker();
  ~TPointerTracker();

  // Follows this form (the main form); nullptr follows none.
  void SetForm(TForm* form);
  TForm* Form() const { return form_; }

  // Finds the control under the pointer now and sends leave and enter.
  void UpdateMouseControl();
  // The same when the event queue runs empty, after a change we know of: one of ours
  // (ContextChanged) or one the window system reports. Where the window system tells of every
  // motion (TPointerSource::FollowsMotion), the pointer's place is asked for only once it moved to
  // a place no event told, at most once per kPointerPollMs; elsewhere it is asked for after each
  // change and whenever that while has passed since the last update.
  void Idle();
  // Something that decides which control is under the pointer changed (a control moved, the
  // pointer moved over a window of ours): the next idle moment updates again.
  void ContextChanged() { contextChanged_ = true; }
  TControl* MouseControl() const { return mouseControl_; }
  // What the window system tells of the pointer; nullptr for none. It outlives the tracker.
  void SetSource(TPointerSource* source) { source_ = source; }
  // Connections made for the tracker end with it.
  QObject* Context() const;

  // Between two questions for the pointer's place, at least this long passes while the window
  // system reports motion it does not place: a pointer moving over see-through holes (where no
  // events of ours come) is followed at the next wake-up after it.
  static constexpr int kPointerPollMs = 40;
  // Hints appear after this pause on a control and hide after this time.
  static constexpr int kHintPause = 500;
  static constexpr int kHintHidePause = 2500;

 private:
  void UpdateMouseControl(bool fresh);
  void ShowHintNow();
  void CancelHint();

  TPointerSource* source_ = nullptr;
  TGuardedPtr<TForm> form_;
  TGuardedPtr<TControl> mouseControl_;
  TGuardedPtr<TControl> hintControl_;
  std::unique_ptr<QTimer> hintTimer_;
  std::unique_ptr<QTimer> pollTimer_;
  bool contextChanged_ = true;
  QElapsedTimer sinceUpdate_;
};
