#pragma once
// The application object: start-up, the event loop, pointer tracking, hints and the handler of
// last resort for errors raised inside event handlers.

#include "component.h"
#include "form.h"

#include <QElapsedTimer>
#include <QPoint>
#include <QString>

#include <exception>
#include <functional>
#include <memory>

class QApplication;
class QTimer;

class TApplication : public TComponent {
 public:
  TApplication();
  ~TApplication() override;

  // Makes the Qt application (unless one exists) and the idle-time pointer tracking. A missing
  // or refusing display ends the program with a one-line message and exit status 1.
  void Initialize();

  // Creates a form, stores it in `ref` as soon as it exists, then reads its layout through
  // ReadLayout(T&). The first form created becomes the main form. An error while the form is
  // created ends the program: its message on standard error and exit status 1.
  template <class T>
  void CreateForm(T*& ref) {
    try {
      T* form = new T(this);  // owned by the application from here on
      ref = form;
      if (mainForm_ == nullptr) mainForm_ = form;
      ReadLayout(*form);
    } catch (const std::exception& e) {
      FatalError(e);
    }
  }

  // Shows the main form and runs the event loop until the main form is closed.
  void Run();
  void Terminate();
  void ProcessMessages();
  TForm* MainForm() const { return mainForm_; }
  void SetMainForm(TForm* form) { mainForm_ = form; }

  // The program file's name without folder and extension, first character kept, rest in lower
  // case; it captions error boxes and names the program to the desktop.
  const QString& Title() const { return title_; }

  // Runs code that Qt entered (a timer, a click, a key): an error escaping it goes to
  // HandleException, never back into Qt.
  void SafeCall(const std::function<void()>& code);
  void HandleException(const std::exception& e);
  // Replaces the message box, for tests; it gets the error's message.
  std::function<void(const QString& message)> OnException;
  // Shows an error in a message box, captioned with the title.
  void ShowException(const QString& message);
  // Qt's own dialogs (the colour picker, message boxes) speak Hungarian like the rest of the
  // program; their translation is loaded the first time one is shown, not at start-up.
  void UseToolkitTranslation();

  // Pointer tracking: looks for the control under the pointer now and sends leave and enter.
  void MouseIdle();
  // The same when the event queue runs empty, asking the X server for the pointer only after
  // a change we know of or when a while has passed since the last look.
  void IdleMouseCheck();
  // Something that decides which control is under the pointer changed (a control moved, the
  // pointer moved over a window of ours): the next idle moment asks for the pointer again.
  void PointerContextChanged() { pointerContextChanged_ = true; }
  TControl* MouseControl() const { return mouseControl_; }
  void ControlDestroyed(TControl* control);
  void FormDestroyed(TForm* form);

  // Hints appear after this pause on a control and hide after this time.
  int HintPause() const { return 500; }
  int HintHidePause() const { return 2500; }

 private:
  [[noreturn]] void FatalError(const std::exception& e);
  void ShowHintNow();
  void CancelHint();

  QString title_;
  std::unique_ptr<QApplication> qapp_;
  TForm* mainForm_ = nullptr;
  TControl* mouseControl_ = nullptr;
  TForm* mouseForm_ = nullptr;
  bool running_ = false;  // inside Run's event loop
  bool showingError_ = false;
  std::unique_ptr<QTimer> hintTimer_;
  TControl* hintControl_ = nullptr;
  bool idleConnected_ = false;
  bool translationLoaded_ = false;
  bool pointerContextChanged_ = true;
  QElapsedTimer sincePointerPoll_;
};

// The message an error box shows: the error's own, with a full stop added when its last
// character sorts after ".".
QString ExceptionMessageText(const QString& message);

// The Qt platform the program runs on, from QT_QPA_PLATFORM and DISPLAY: the user's choice when
// set; else X ("xcb") whenever there is an X display, in a Wayland session too (XWayland), since
// the see-through window needs X shapes; else empty, leaving Qt its own choice (Wayland).
QByteArray ChoosePlatform(const QByteArray& requested, const QByteArray& display);

extern TApplication* Application;
