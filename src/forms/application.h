#pragma once
// The application object: start-up, the event loop, the main form, and the handler of last resort
// for errors raised inside event handlers (a message box).

#include "component.h"
#include "events.h"
#include "form.h"
#include "layouts.h"

#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QApplication;
class TPointerTracker;

// The toolkit's style as the program chooses it: Qt's widget style, and the colours hints are
// shown in. What is left unset stays Qt's own.
struct TToolkitStyle {
  QString style;  // a name QStyleFactory knows, "Fusion" say
  std::optional<TColor> hintColor;
  std::optional<TColor> hintTextColor;
};

class TApplication : public TComponent {
 public:
  TApplication();
  ~TApplication() override;

  // Makes the Qt application (unless one exists) and the idle-time pointer tracking, and applies
  // the language and the style the program chose. A missing or refusing display ends the program
  // with a one-line message and exit status 1.
  void Initialize();

  // The program's choice of style, made before Initialize (it may be made before main runs).
  static void SetToolkitStyle(const TToolkitStyle& style);

  // Creates a form, stores it in `ref` as soon as it exists, then reads the layout stored for its
  // class (see layouts.h). The first form created becomes the main form. An error while the form
  // is created ends the program: its message on standard error and exit status 1.
  template <class T>
  void CreateForm(T*& ref) {
    try {
      T* form = new T(this);  // owned by the application from here on
      ref = form;
      Named(form);
      if (mainForm_ == nullptr) SetMainForm(form);
      ReadStoredLayout(*form);
    } catch (const std::exception& e) {
      FatalError(e);
    }
  }

  // Shows the main form and runs the event loop until the main form is closed.
  void Run();
  void Terminate();
  void ProcessMessages();
  TForm* MainForm() const { return mainForm_; }
  void SetMainForm(TForm* form);

  // The program file's name without folder and extension, first character kept, rest in lower
  // case; it captions error boxes and names the program to the desktop.
  const QString& Title() const { return title_; }

  // Runs code that Qt entered: an error escaping it goes to HandleException.
  void SafeCall(const std::function<void()>& code) { ::SafeCall(code); }
  void HandleException(const std::exception& e);
  // Replaces the message box, for tests; it gets the error's message.
  std::function<void(const QString& message)> OnException;
  // Shows an error in a message box, captioned with the title.
  void ShowException(const QString& message);

  // Pointer tracking (see TPointerTracker).
  void MouseIdle();
  TControl* MouseControl() const;

 private:
  [[noreturn]] void FatalError(const std::exception& e);
  // Gives a new form's window the program's name for the desktop.
  void Named(TForm* form);
  // Follows what the window system does to the main form's window from outside.
  void WatchMainWindow();

  QString title_;
  std::unique_ptr<QApplication> qapp_;
  TGuardedPtr<TForm> mainForm_;
  std::unique_ptr<TPointerTracker> pointer_;
  bool running_ = false;  // inside Run's event loop
  bool showingError_ = false;
};

// The message an error box shows: the error's own, with a full stop added when its last
// character sorts after ".".
QString ExceptionMessageText(const QString& message);

extern TApplication* Application;
