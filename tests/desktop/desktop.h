#pragma once
// Helpers for tests that run a real ticker window on the virtual X display that
// tools/xvfb-run.sh starts: openbox as window manager, a 1280 x 1024 screen, a solid blue desktop.
// Spin and WaitUntil, which run the event loop as the program does, come from tests/fixture.h;
// running the X tools, reading geometry, clicking and pixel counts from tests/harness.

#include "tests/fixture.h"
#include "tests/harness/harness.h"
#include "tests/harness/pixels.h"

#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <QtTest>

#include <memory>
#include <optional>

namespace desktop {

using ::Spin;
using ::WaitUntil;
using harness::Click;
using harness::ReadGeometry;
using harness::Run;
using harness::RunHandlingEvents;
using harness::Xdo;
using harness::XGeometry;

// The desktop colour tools/xvfb-run.sh gives the root window.
inline constexpr QRgb kBlue = 0x3050a0;
inline constexpr QSize kScreen(1280, 1024);

inline bool IsBlue(QRgb c) {
  return (c & 0xFFFFFFu) == kBlue;
}

inline QImage GrabScreen() {
  return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
      QImage::Format_RGB32);
}

// A rectangle of the form's client area in screen coordinates.
inline QRect OnScreen(const TForm& form, const QRect& clientRect) {
  return clientRect.translated(form.ClientWidget()->mapToGlobal(QPoint(0, 0)));
}
inline QPoint OnScreen(const TForm& form, QPoint clientPoint) {
  return form.ClientWidget()->mapToGlobal(clientPoint);
}

// How many pixels of a screen rectangle show the desktop's blue.
inline int CountBlue(const QImage& shot, const QRect& rect) {
  return int(pixels::Count(shot, rect, [](QRgb c, int, int) { return IsBlue(c); }));
}
// How many pixels of a screen rectangle are dark, as text is.
inline int CountDark(const QImage& shot, const QRect& rect) {
  return int(pixels::Count(shot, rect, [](QRgb c, int, int) { return pixels::Dark(c); }));
}
inline int Area(const QRect& r) {
  return r.width() * r.height();
}

// Counts the colour dialogs the program opens, each answered as if cancelled: Start() in a test's
// init, Stop() in its cleanup.
struct ColourDialogs {
  int asked = 0;
  void Start() {
    asked = 0;
    TColorDialog::TestAnswer = [this](TColor) { return ++asked, std::nullopt; };
  }
  void Stop() {
    TColorDialog::TestAnswer = nullptr;
    asked = 0;
  }
};

// Parks the pointer on the bare desktop, away from the window.
inline void PointerAway() {
  QCursor::setPos(5, 1000);
}

// A real TForm1, made the application's main form (so the idle-time pointer tracking follows it),
// shown, mapped with openbox's frame, and its see-through shape applied. The pointer is parked
// away first: at its start place, the screen's centre, it would rest on the label.
inline std::unique_ptr<TForm1> ShowForm(bool ticking = false) {
  PointerAway();
  auto form = MakeForm();
  if (!ticking) form->Timer1->SetEnabled(false);
  Application->SetMainForm(form.get());
  form->Show();
  QWidget* window = form->Window();
  if (!QTest::qWaitForWindowExposed(window)) return form;
  // Openbox reports its frame shortly after mapping; the form then fits its outer size to it.
  // On a busy machine that can take seconds.
  WaitUntil(
      [&] {
        return window->windowHandle()->frameMargins().top() > 0 &&
               window->frameGeometry().size() == QSize(form->Width(), form->Height()) &&
               !form->ColorKeyMask().isEmpty();
      },
      20000);
  window->activateWindow();
  if (!QTest::qWaitForWindowActive(window)) qWarning("the ticker window did not become active");
  // Under a compositing manager the screen shows the window only once the compositing manager
  // has drawn it, which on a busy machine can come after all of the above: until the settings
  // panel's top bevel line, which is never see-through, is on the screen.
  const QRect bevel = OnScreen(*form, QRect(5, 0, 200, 2));
  if (!WaitUntil([&] { return CountBlue(GrabScreen(), bevel) == 0; }, 20000))
    qWarning("the settings panel's bevel line is not on the screen");
  Spin(50);
  return form;
}

}  // namespace desktop
