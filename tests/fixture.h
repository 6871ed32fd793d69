#pragma once
// Builds real ticker windows for tests, and the helpers the window's tests share.

#include "hirfut1.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <functional>
#include <memory>

// A fresh TForm1 read from its layout and stored in Form1, as the program's start-up does; it is
// destroyed with the returned pointer. Application->Initialize() must have run.
inline std::unique_ptr<TForm1> MakeForm() {
  auto form = std::make_unique<TForm1>(nullptr);
  Form1 = form.get();
  ReadStoredLayout(*form);
  return form;
}

// The same with its timer stopped: nothing moves unless the test ticks it.
inline std::unique_ptr<TForm1> MakeStillForm() {
  auto form = MakeForm();
  form->Timer1->SetEnabled(false);
  return form;
}

// The component of `owner` with this name, or nullptr.
inline TComponent* FindComponent(const TComponent& owner, const QString& name) {
  for (int i = 0; i < owner.ComponentCount(); ++i)
    if (owner.Components(i)->Name() == name) return owner.Components(i);
  return nullptr;
}

// Whether the ticker text is struck through (the pointer is on it) and italic (as the layout has
// it).
inline bool Struck(const TForm1& form) {
  return form.LabHir->Font()->Style().Contains(TFontStyle::fsStrikeOut);
}
inline bool Italic(const TForm1& form) {
  return form.LabHir->Font()->Style().Contains(TFontStyle::fsItalic);
}

// Runs the event loop the way the program's own loop runs it: blocking when idle, so the
// application's idle-time work (pointer tracking, hints) happens as it does for real. (QTRY_* only
// polls and never runs empty.)
inline void Spin(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// Runs the event loop that way until `done` holds; false when it still does not after timeoutMs.
inline bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > timeoutMs) return false;
    Spin(10);
  }
  return true;
}
