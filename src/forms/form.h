#pragma once
// The form: a top-level window whose client area holds the controls, paints the graphic ones,
// keeps the keyboard focus in a tab order, and can make every pixel of one key colour see-through.

#include "control.h"
#include "graphics.h"
#include "seethrough.h"

#include <QRegion>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QTimer;
class QWidget;
class FormWindow;
class FormClient;
class TFormHost;

enum class TPosition { poDesigned, poScreenCenter };

using TCanResizeEvent =
    std::function<void(TObject* Sender, int& NewWidth, int& NewHeight, bool& Resize)>;

class TForm : public TComponent, public TControlParent {
 public:
  explicit TForm(TComponent* AOwner);
  ~TForm() override;

  const QString& Caption() const { return caption_; }
  void SetCaption(const QString& caption);

  // Outer geometry, the window manager's frame included.
  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetBounds(int left, int top, int width, int height);
  void SetWidth(int width) { SetBounds(left_, top_, width, height_); }
  void SetHeight(int height) { SetBounds(left_, top_, width_, height); }
  int ClientWidth() const;
  int ClientHeight() const;

  TColor Color() const { return color_; }
  void SetColor(TColor color);
  int BorderWidth() const { return borderWidth_; }
  void SetBorderWidth(int width);
  TPosition Position() const { return position_; }
  void SetPosition(TPosition position) { position_ = position; }
  bool TransparentColor() const { return transparentColor_; }
  void SetTransparentColor(bool on) { transparentColor_ = on; }
  TColor TransparentColorValue() const { return transparentColorValue_; }
  void SetTransparentColorValue(TColor color) { transparentColorValue_ = color; }
  bool AlphaBlend() const { return alphaBlend_; }
  void SetAlphaBlend(bool on) { alphaBlend_ = on; }
  int AlphaBlendValue() const { return alphaBlendValue_; }
  void SetAlphaBlendValue(int value) { alphaBlendValue_ = value; }
  // Minimum and maximum outer size; 0 means no limit.
  void SetConstraints(int minWidth, int minHeight, int maxWidth = 0, int maxHeight = 0);
  int MinWidth() const { return minWidth_; }
  int MinHeight() const { return minHeight_; }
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
  bool IsActiveWindow() const override;

  QWidget* Window() const;
  QWidget* ClientWidget() const override;

  // The see-through shape as it stands: the window's painted pixels, in its device pixels (empty
  // where there is none).
  QRegion ColorKeyMask() const { return shape_.Region(); }
  bool ColorKeyActive() const { return shapeActive_; }
  // How the window shows its key colour as holes now; it follows a compositing manager that comes
  // or goes while the program runs.
  TSeeThroughPath SeeThroughPath() const { return path_; }
  // For tests: keep the see-through shape on platforms without window shapes too, where it is
  // worked out but not applied.
  static void SetKeepShapeWithoutPlatform(bool keep);

  // For the layer's upper rooms: the application ends its loop when the main form's window
  // closes; the pointer tracking looks again when a control moves.
  std::function<void()> ClosedHook;
  // The window manager announced new extents for the window's frame: the outer size and place
  // hold with the frame, whenever it arrives.
  void FrameChanged();
  std::function<void()> ControlsMovedHook;

 private:
  friend class TFormHost;

  // The parent interface, for the controls.
  void InsertControl(TControl* control) override;
  void RemoveControl(TControl* control) override;
  void InvalidateClientRect(const QRect& rect) override;
  // What of a client area the showing windowed controls cover.
  QRegion UnderWindowedControls(const QRect& rect) const;
  void ControlBoundsChanged(TControl* control, const QRect& oldBounds) override;
  void SetDefaultControl(TControl* control, bool isDefault) override;

  // For the form's own widgets, through its host.
  void PaintClient(QPainter& painter, const QRect& rect);
  void ClientMouseEvent(int type, TMouseButton button, QPoint pos);
  void WindowResized();
  void WindowConfigured(QSize size);
  // The window manager holds the window maximized or full-screen.
  bool ManagerSized() const;
  void WindowShownWithFrame();
  void KeyEnter();
  void NoteRepaint(QWidget* widget, const QRegion& region, bool painted);
  void FocusChanged();
  void WindowClosed();

  // The can-resize event on a proposed outer size, while the old size still stands.
  void CanResize(int& width, int& height);
  // The size constraints, applied after the can-resize event.
  void Constrain(int& width, int& height) const;
  void ApplyGeometry();
  // Takes the window manager's frame extents as they stand; true when they changed.
  bool ReadFrame();
  void CreateHandle();
  void UpdateMinimumSize();
  void ScheduleShapeUpdate();
  void UpdateShape();
  void ApplyShape();
  void SetSeeThroughPath(TSeeThroughPath path);
  void CompositorChanged(bool running);
  int FrameWidth() const;
  int FrameHeight() const;

  QString caption_;
  int left_ = 0, top_ = 0, width_ = 320, height_ = 240;
  int frameLeft_ = 0, frameTop_ = 0, frameRight_ = 0, frameBottom_ = 0;
  TColor color_ = clBtnFace;
  int borderWidth_ = 0;
  TPosition position_ = TPosition::poDesigned;
  bool transparentColor_ = false;
  TColor transparentColorValue_ = clBlack;
  bool alphaBlend_ = false;
  int alphaBlendValue_ = 255;
  int minWidth_ = 0, minHeight_ = 0, maxWidth_ = 0, maxHeight_ = 0;
  bool showHint_ = false;
  bool horzScrollBar_ = true, vertScrollBar_ = true;
  int pixelsPerInch_ = 96;
  int textHeight_ = 13;
  TFont font_;
  bool handleAllocated_ = false;
  bool shownOnce_ = false;
  bool applyingGeometry_ = false;
  // Asking the window system for the size the rules gave, when they changed the window
  // manager's; the check that it came, and how often it was asked for.
  void RequestSize();
  // The sides the rules changed, which RequestSize asks for; the others stay the window
  // manager's (it may be changing them still, as fluxbox does when it restores the height of a
  // maximized window first and its width a moment later).
  Qt::Orientations requestSides_;
  std::unique_ptr<QTimer> sizeCheck_;
  bool wmResized_ = false;  // the window manager has sized the window by itself
  int sizeRequests_ = 0;
  static constexpr int kSizeRequests = 8;
  // The native window's size the form asked for to fit a new frame, until the window system
  // reports it (empty: none outstanding); how often it was asked for again since.
  QSize fitSize_;
  int fitRequests_ = 0;
  static constexpr int kFitRequests = 8;

  std::vector<TControl*> controls_;
  TControl* defaultControl_ = nullptr;
  TControl* mouseCapture_ = nullptr;

  TSeeThroughShape shape_;
  TSeeThroughOffer offer_;
  TSeeThroughPath path_ = TSeeThroughPath::None;
  bool shapeActive_ = false;
  bool shapeApplied_ = false;
  bool shapeScheduled_ = false;
  bool paintedOnce_ = false;
  // The alpha path's shape as last sent, and the moment after which pixels that left it are
  // taken out of it as well.
  QRegion sentShape_;
  QTimer* shapeSettle_ = nullptr;
  // What the window system holds may differ from the shape (a new path): sent at the next update
  // even when the shape itself did not change.
  bool shapeResend_ = false;

  std::unique_ptr<TFormHost> host_;
  std::unique_ptr<FormWindow> window_;
  FormClient* client_ = nullptr;
};
