/*
 * A single static TScreen sits behind the global Screen pointer; its width and height come from
 * Qt's primary screen, and are zero when there is none.
 */
#include "screen.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace {
TScreen theScreen;
}
TScreen* Screen = &theScreen;

int TScreen::Width() const {
  const QScreen* s = QGuiApplication::primaryScreen();
  return s != nullptr ? s->geometry().width() : 0;
}

int TScreen::Height() const {
  const QScreen* s = QGuiApplication::primaryScreen();
  return s != nullptr ? s->geometry().height() : 0;
}

QPoint TScreen::CursorPos() const {
  return QCursor::pos();
}
