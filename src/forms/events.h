#pragma once
// Events and errors: the handler type controls raise, the error a handler may raise, and the one
// place where an error that escaped a handler ends up.

#include "component.h"

#include <QString>

#include <exception>
#include <functional>
#include <stdexcept>

// An event handler bound to a control's event; it gets the control that raised it.
using TNotifyEvent = std::function<void(TObject* Sender)>;

// An error raised by the component layer (or by a handler) inside an event.
class Exception : public std::runtime_error {
 public:
  explicit Exception(const QString& message)
      : std::runtime_error(message.toStdString()), message_(message) {}
  const QString& Message() const { return message_; }

 private:
  QString message_;
};

// The message of any error: an Exception's own, else what() read as UTF-8.
QString ErrorMessage(const std::exception& e);

// Where errors that escape a handler go. Until the application installs its own (which shows them
// in a message box), each goes to standard error as one line.
using TErrorSink = std::function<void(const std::exception& e)>;
void SetErrorSink(TErrorSink sink);

// Runs code that Qt entered (a timer, a click, a key): an error escaping it goes to the error
// sink, never back into Qt.
void SafeCall(const std::function<void()>& code);
