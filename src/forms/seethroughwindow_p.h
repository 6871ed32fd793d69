#pragma once
// The see-through upkeep of one form's window: which path shows the key colour as holes (and a
// compositing manager that comes or goes while the program runs), the shape of the painted pixels
// kept up to date as the window repaints, and what is handed to the window system on each step.
//
// A step: widgets of the window repaint (or children move over it) and mark those areas dirty;
// once the event loop comes round, Update reads the dirty areas again from the picture Qt painted,
// and the step goes to the path's own function: ApplyShapePath or ApplyAlphaPath.

#include "graphics.h"
#include "seethrough.h"
#include "seethroughwindowhost.h"

#include <QImage>
#include <QObject>
#include <QRegion>

#include <functional>

class QWidget;

// What one step changed, in the window's device pixels.
struct SeeThroughStep {
  QRegion dirty;   // the areas repainted since the step before, read again from the picture
  QRegion before;  // the shape as it stood before the step
  QRegion after;   // the shape now
  // What the window system holds may differ from `before` (the path changed, say): the whole of
  // `after` is to be sent.
  bool whole = false;
  // Set only while Qt paints the window: its picture as it is about to be shown, and the part of
  // it Qt is painting now (device pixels). Whatever keeps a part of the window elsewhere (the
  // gliding text) may paint that part into the picture within `painting`, where Qt painted holes,
  // so that Qt shows it too rather than holes over it; it adds what it painted to
  // `*overpainted`. Those pixels are taken out of the picture (back to the key colour) before it
  // is read again.
  QImage* showing = nullptr;
  QRegion painting;
  QRegion* overpainted = nullptr;

  // The pixels that left the shape this step, and those that joined it.
  QRegion Removed() const { return before.subtracted(after); }
  QRegion Added() const { return after.subtracted(before); }
};

class SeeThroughWindow : public QObject {
  Q_OBJECT
 public:
  // Made before the form's native window, whose depth is chosen now: on Wayland, and on X where a
  // compositing manager runs, the window gets an alpha channel (the alpha path). On X without one
  // it gets none: the X server then draws it straight onto the screen, where a 32-bit window (and
  // the 32-bit frame a window manager makes round it) would be composited by the server itself on
  // every change, at about the cost of the whole step again, and pixels cleared a moment before
  // they left the shape would show black. A compositing manager that starts later finds a window
  // without an alpha channel and shows it through its shape: the shape path stays, and the window
  // is not made again (which would lose its place among the others, its focus and whatever the
  // window manager keeps about it). One that goes leaves a window with an alpha channel, which
  // takes the shape path as it is.
  // `host` is the form that owns the window; it outlives this.
  SeeThroughWindow(QWidget* window, TColor key, SeeThroughWindowHost& host);
  // Other windows' fonts go back to hard edges and a painted key colour.
  ~SeeThroughWindow() override;

  // For tests: keep the shape on platforms without window shapes too, where it is worked out but
  // not applied.
  static void SetKeepWithoutPlatform(bool keep);

  // The native window exists: the upkeep starts, where the platform (or the test switch above)
  // has shapes.
  void Start();
  void SetKey(TColor key) { key_ = key; }
  // What the window system holds is to be sent again, whole, at the next step.
  void Resend();
  // A step due is taken now.
  void UpdateNow();
  // Hands the window's picture as Qt last painted it (device pixels) to `use`, if there is one.
  void ReadPicture(const std::function<void(const QImage&)>& use);

  bool Active() const { return active_; }
  // The shape as it stands: the window's painted pixels, in its device pixels.
  const QRegion& Shape() const { return shape_.Region(); }
  TSeeThroughPath Path() const { return path_; }
  // The whole window's picture changes (its frame was fitted anew): all of it is read again.
  void InvalidateAll();

 protected:
  // The repaint watch on the window and all its children.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Watch(QWidget* widget);
  // A widget of the window repainted a region (in the widget's coordinates), or (`painted` false)
  // a child of it was shown, hidden, moved or resized over that region, which is painted next.
  void NoteRepaint(QWidget* widget, const QRegion& region, bool painted);
  void SetPath(TSeeThroughPath path);
  // The whole picture painted again, every widget of it.
  void RepaintAll();
  void CompositorChanged(bool running);
  void ScheduleUpdate();
  // One step: the dirty areas read again, and the shape handed on if it changed. Taken as soon
  // as Qt has painted, before it shows the picture (on X), else when the event loop comes round.
  void Update();
  void Painted(QImage& picture);
  void Step(const QImage& picture, QImage* showing = nullptr, const QRegion& painting = {});
  // Pixels painted into Qt's picture for a step (SeeThroughStep::showing) go back to the key
  // colour, Qt's own picture of them. Called where the X server has read them (Qt began a paint
  // there, or after a round trip).
  void TakeOutOverpainted(QImage& picture);
  void TakeOutOverpaintedLater();

  // The shape path (X without a compositing manager): the bounding shape is the set of painted
  // pixels.
  void ApplyShapePath(const SeeThroughStep& step, const QImage& picture);
  // The alpha path: the input region, where the pointer reaches the window (on X its input
  // shape and its frame's, on Wayland the surface's input region).
  void ApplyAlphaPath(const SeeThroughStep& step);
  void ApplyInputShapeOnX(const SeeThroughStep& step);
  void ApplyInputRegion(const SeeThroughStep& step);
  // The painted pixels and the controls' pointer areas, in device pixels.
  QRegion InputRegion(const SeeThroughStep& step) const;
  // The window takes the pointer everywhere again.
  void LeaveAlphaPath();

  QWidget* window_;
  SeeThroughWindowHost& host_;
  // The window's last child, where the shape is read as Qt paints (on X).
  QWidget* tail_ = nullptr;
  TColor key_;
  TSeeThroughShape shape_;
  TSeeThroughOffer offer_;
  TSeeThroughPath path_ = TSeeThroughPath::None;
  // The platform shows holes (else the shape is only kept, for tests).
  bool platformShapes_ = false;
  bool active_ = false;
  bool scheduled_ = false;
  bool paintedOnce_ = false;
  // The window system's copy may differ from the shape: sent at the next step even when the
  // shape itself did not change.
  bool resend_ = false;
  // The alpha path on X: the input shape as last sent.
  QRegion sentInput_;
  // What Qt repaints in the paint under way, and the pixels of its picture that hold something
  // painted into it for a step (device pixels).
  QRegion painting_;
  QRegion overpainted_;
  bool takeOutQueued_ = false;
};
