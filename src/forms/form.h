#pragma once
// The form: a top-level window whose client area holds the controls, paints the graphic ones,
// keeps the keyboard focus in a tab order, and can make every pixel of one key colour see-through.

#include "control.h"
#include "formgeometryhost.h"
#include "formglidehost.h"
#include "formwindowhost.h"
#include "graphics.h"
#include "seethrough.h"
#include "seethroughwindowhost.h"

#include <QRegion>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QWidget;
class FormWindow;
class FormClient;
class FormGeometry;
class FormGlide;
class SeeThroughWindow;

enum class TPosition { poDesigned, poScreenCenter };

using TCanResizeEvent =
    std::function<void(TObject* Sender, int& NewWidth, int& NewHeight, bool& Resize)>;

class TForm : public TComponent,
              public TControlParent,
              private FormWindowHost,
              private FormGeometryHost,
              private FormGlideHost,
              private SeeThroughWindowHost {
 public:
  explicit TForm(TComponent* AOwner);
  ~TForm() override;

  const QString& Caption() const { return caption_; }
  void SetCaption(const QString& caption);

  // Outer geometry, the window manager's frame included.
  int Left() const;
  int Top() const;
  int Width() const;
  int Height() const;
  void SetBounds(int left, int top, int width, int height);
  void SetWidth(int width) { SetBounds(Left(), Top(), width, Height()); }
  void SetHeight(int height) { SetBounds(Left(), Top(), Width(), height); }
  int ClientWidth() const;
  int ClientHeight() const;

  TColor Color() const { return color_; }
  void SetColor(TColor color);
  int BorderWidth() const;
  void SetBorderWidth(int width);
  TPosition Position() const { return position_; }
  void SetPosition(TPosition position) { position_ = position; }
  bool TransparentColor() const { return transparentColor_; }
  void SetTransparentColor(bool on) { transparentColor_ = on; }
  TColor TransparentColorValue() const { return transparentColorValue_; }
  void SetTransparentColorValue(TColor color);
  bool AlphaBlend() const { return alphaBlend_; }
  void SetAlphaBlend(bool on) { alphaBlend_ = on; }
  int AlphaBlendValue() const { return alphaBlendValue_; }
  void SetAlphaBlendValue(int value) { alphaBlendValue_ = value; }
  // Minimum and maximum outer size; 0 means no limit.
  void SetConstraints(int minWidth, int minHeight, int maxWidth = 0, int maxHeight = 0);
  int MinWidth() const;
  int MinHeight() const;
  bool ShowHint() const { return showHint_; }
  void SetShowHint(bool show) { showHint_ = show; }
  // The form never scrolls; these only record the layout's wish for hidden scroll bars.
  void SetScrollBarsVisible(bool horizontal, bool vertical);
  bool HorzScrollBarVisible() const { return horzScrollBar_; }
  bool VertScrollBarVisible() const { return vertScrollBar_; }
  int PixelsPerInch() const { return pixelsPerInch_; }
  void SetPixelsPerInch(int ppi) { pixelsPerInch_ = ppi; }
  int TextHeight() const { return textHeight_; }
  void SetTextHeight(int h) { textHeight_ = h; }
  TFont* Font() { return &font_; }

  TNotifyEvent OnCreate;
  TNotifyEvent OnResize;
  TCanResizeEvent OnCanResize;

  // Ends reading the layout: each component completes its loading, the create event runs, then
  // the native window is made (and the colour key applied).
  void EndLoading();
  bool HandleAllocated() const { return handleAllocated_; }
  void Show();
  void Close();
  bool Visible() const;

  // The control under a point of the client area: windowed controls first, then graphic controls
  // from the last created to the first; nullptr for the bare form.
  TControl* ControlAtPos(QPoint clientPos) const override;
  const std::vector<TControl*>& Controls() const override { return controls_; }
  // The button Enter clicks when no focused control takes Enter itself.
  TControl* DefaultButton() const { return defaultControl_; }
  // The control Enter would act on now: a focused control that takes Enter itself, else the
  // default button.
  TControl* EnterTarget() const override;

  QWidget* Window() const;
  QWidget* ClientWidget() const override;

  // The see-through shape as it stands: the window's painted pixels, in its device pixels (empty
  // where there is none).
  QRegion ColorKeyMask() const;
  bool ColorKeyActive() const;
  // Where the window takes the pointer besides its painted pixels, where the platform lets it
  // choose (a compositing manager runs, or Wayland): the controls' pointer areas, in the window's
  // logical pixels.
  QRegion PointerAreas() const override;
  // How the window shows its key colour as holes now; it follows a compositing manager that comes
  // or goes while the program runs.
  TSeeThroughPath SeeThroughPath() const;
  // For tests: keep the see-through shape on platforms without window shapes too, where it is
  // worked out but not applied.
  static void SetKeepShapeWithoutPlatform(bool keep);
  // Whether the window can be seen (on X: mapped and not covered by other windows). While it
  // cannot, the controls keep their places and looks but nothing of them is painted or sent.
  bool Seen() const { return seen_; }

  // For the modules above: the application ends its loop when the main form's window closes;
  // the pointer tracking finds the control under the pointer again when a control moves.
  std::function<void()> ClosedHook;
  // The window manager announced new extents for the window's frame: the outer size and place
  // hold with the frame, whenever it arrives.
  void FrameChanged();
  std::function<void()> ControlsMovedHook;

 private:
  // The parent interface, for the controls.
  void InsertControl(TControl* control) override;
  void RemoveControl(TControl* control) override;
  void InvalidateClientRect(const QRect& rect) override;
  // What of a client area the showing windowed controls cover.
  QRegion UnderWindowedControls(const QRect& rect) const;
  void ControlBoundsChanged(TControl* control, const QRect& oldBounds) override;
  // On the shape path on X the lowest graphic control glides on the X server once it moves: a
  // move or a change of its look is taken by the glide (formglide_p.h), and Qt no longer paints
  // it.
  void GraphicControlMoved(TControl* control, const QRect& oldBounds) override;
  void GraphicControlChanged(TControl* control) override;
  void SetDefaultControl(TControl* control, bool isDefault) override;

  // What the form's own widgets ask of it.
  void PaintBorder(QPainter& painter, const QRect& rect) override;
  void PaintClient(QPainter& painter, const QRect& rect) override;
  void ClientMouseEvent(QEvent::Type type, TMouseButton button, QPoint pos) override;
  void WindowResized() override;
  void WindowConfigured(QSize size) override;
  void WindowExposed() override;
  void WindowClosed() override;
  void KeyEnter() override;
  void FocusChanged() override;

  // What the form's size and place keeper asks: the can-resize event on a proposed outer size,
  // while the old size still stands; the resize event.
  void CanResize(int& width, int& height) override;
  void GeometryResized() override;
  // What the gliding text asks.
  void RepaintClientRect(const QRect& rect) override { InvalidateClientRect(rect); }
  QSize ClientSize() const override { return QSize(ClientWidth(), ClientHeight()); }
  bool BackgroundIsKey() const override { return color_ == transparentColorValue_; }
  TColor KeyColor() const override { return transparentColorValue_; }
  bool WindowSeen() const override { return seen_; }
  // The window was minimised or covered, or is seen again.
  void SeenChanged(bool seen);
  // What the see-through upkeep asks besides the pointer areas: the shape path's step goes to
  // the gliding text, where there is one.
  bool ShapeStep(const SeeThroughStep& step) override;
  void CreateHandle();

  QString caption_;
  TColor color_ = clBtnFace;
  TPosition position_ = TPosition::poDesigned;
  bool transparentColor_ = false;
  TColor transparentColorValue_ = clBlack;
  bool alphaBlend_ = false;
  int alphaBlendValue_ = 255;
  bool showHint_ = false;
  bool horzScrollBar_ = true, vertScrollBar_ = true;
  int pixelsPerInch_ = 96;
  int textHeight_ = 13;
  TFont font_;
  bool handleAllocated_ = false;
  bool shownOnce_ = false;
  // Whether the window can be seen (on X: mapped and not covered); while it cannot, repaints of
  // the client area wait, and the whole of it is painted once it is seen again.
  bool seen_ = true;
  bool repaintHeld_ = false;

  std::vector<TControl*> controls_;
  TControl* defaultControl_ = nullptr;
  TControl* mouseCapture_ = nullptr;

  // The parts the form keeps: its size and place with the window manager, and the see-through
  // upkeep (made with the native window, where the colour key is on). Both outlive the widgets.
  std::unique_ptr<FormGeometry> geometry_;
  std::unique_ptr<SeeThroughWindow> seeThrough_;
  std::unique_ptr<FormGlide> glide_;
  std::unique_ptr<FormWindow> window_;
  FormClient* client_ = nullptr;
};
