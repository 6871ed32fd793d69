#pragma once
// The gliding text of a see-through form, kept on the X server on the shape path: the lowest
// graphic control, once it moves, is drawn into a picture when its look changes (caption, font,
// colour, strike-through, enabled or greyed), and a move only moves what the server holds
// (x11glide_p.h). Qt no longer paints it; it keeps painting the rest of the window, and the two
// meet where something Qt paints lies over the text (a bevel's lines, a button), which stays on
// top.

#include "formglidehost.h"
#include "graphics.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>

#include <memory>

class QWidget;
class TControl;
class TControlParent;
class SeeThroughWindow;
class XGlidingPicture;
struct SeeThroughStep;

class FormGlide {
 public:
  // `client` is the form's client area widget inside `window`; `parent` holds the controls,
  // `host` is the form (both outlive this).
  FormGlide(const TControlParent& parent, FormGlideHost& host, QWidget* window, QWidget* client,
            SeeThroughWindow& seeThrough);
  ~FormGlide();
  FormGlide(const FormGlide&) = delete;
  FormGlide& operator=(const FormGlide&) = delete;

  // Whether the control glides on the server now (Qt does not paint it).
  bool Glides(const TControl* control) const { return control != nullptr && control == glider_; }
  // A graphic control moved (or changed size): true where the move was taken here.
  bool Moved(TControl* control, const QRect& oldBounds);
  // A graphic control's look changed: true where it was taken here.
  bool Changed(TControl* control);
  // The control leaves the form.
  void Removed(TControl* control);
  // The window is seen again: the text is shown at its place now.
  void Seen();
  // A step of the shape path: the shape of what Qt painted (`step.after`). True where the
  // window's shape was sent from here.
  bool ShapeStep(const SeeThroughStep& step);
  // The gliding text's pixels in the window's shape, in window device pixels.
  QRegion Shown() const;

 private:
  bool CanGlide(const TControl* control) const;
  void Stop();
  // Shows the gliding control at its place and in its state, making its picture where that
  // changed.
  void Step();
  void UpdateArea();
  // Paints the text into Qt's picture of a step where Qt paints holes over it.
  void PaintInto(const SeeThroughStep& step);
  QPoint ClientOrigin() const;

  const TControlParent& parent_;
  FormGlideHost& host_;
  QWidget* window_;
  QWidget* client_;
  SeeThroughWindow& seeThrough_;
  std::unique_ptr<XGlidingPicture> server_;
  // Whether the server and the window can do it: asked once, when a control first moves.
  int available_ = -1;
  TControl* glider_ = nullptr;
  // Per state (enabled, greyed): the picture as last made, the part of the control it covers (a
  // long text is made for the window's width on each side of what shows), whether the control's
  // look changed since.
  struct Picture {
    QImage image;
    int x0 = 0, x1 = 0;
    bool stale = true;
  };
  Picture pictures_[2];
  // The state shown and where its picture's top-left corner is (window device pixels).
  int shownState_ = -1;
  QPoint shownAt_;
  bool queued_ = false;
  bool recopyQueued_ = false;
};
