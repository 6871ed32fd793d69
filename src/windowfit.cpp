#include "windowfit.h"

#include "forms/application.h"
#include "forms/form.h"
#include "forms/platform.h"

#include <QScreen>
#include <QWidget>

#include <cmath>

void RefuseWindowLargerThanScreen(const TForm& form) {
  const QScreen* screen = form.Window()->screen();
  if (screen == nullptr) return;
  // Only a scale factor makes the window outgrow a screen: at its own size (418 x 249) on a
  // screen smaller still (a small virtual display, say) it opens as any window does.
  const qreal ratio = screen->devicePixelRatio();
  if (ratio <= 1.0) return;
  // Both in the screen's logical pixels: the scale factor has divided the screen.
  const QSize room = screen->geometry().size();
  const QSize window(form.Width(), form.Height());
  if (window.width() <= room.width() && window.height() <= room.height()) return;
  // The screen's size in its own pixels, from the logical one Qt rounded: near enough to say.
  FatalExit(Application->Title(),
            QStringLiteral("at the scale factor %1 the window would be %2 × %3 pixels, larger than "
                           "the screen (about %4 × %5 pixels); try a smaller QT_SCALE_FACTOR")
                .arg(ratio)
                .arg(std::lround(window.width() * ratio))
                .arg(std::lround(window.height() * ratio))
                .arg(std::lround(room.width() * ratio))
                .arg(std::lround(room.height() * ratio)));
}
