// Counts the pixels of a picture (a whole screen) by what they show: pixels FILE
//   key      exactly the see-through key colour
//   near     within six levels of it on every channel
//   desktop  the desktop's colour (that of the top-left corner)
//   dark     dark, as black text is (the desktop aside)
//   blended  the desktop darkened evenly, as a smoothed edge of black text over it is
#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: pixels FILE\n");
    return 2;
  }
  const QImage image =
      QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_RGB32);
  if (image.isNull()) {
    std::fprintf(stderr, "pixels: cannot read %s\n", argv[1]);
    return 2;
  }
  const QRgb desktop = image.pixel(2, 2);
  long key = 0, near = 0, back = 0, dark = 0, blended = 0, total = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb c = image.pixel(x, y);
      ++total;
      key += (c & 0xFFFFFFu) == 0xC0DCC0u ? 1 : 0;
      near += qAbs(qRed(c) - 192) <= 6 && qAbs(qGreen(c) - 220) <= 6 && qAbs(qBlue(c) - 192) <= 6;
      back += c == desktop ? 1 : 0;
      dark += c != desktop && qGray(c) < 80 ? 1 : 0;
      const double r = qRed(c) / std::max(1.0, double(qRed(desktop)));
      const double g = qGreen(c) / std::max(1.0, double(qGreen(desktop)));
      const double b = qBlue(c) / std::max(1.0, double(qBlue(desktop)));
      const double lo = std::min({r, g, b}), hi = std::max({r, g, b});
      blended += lo > 0.08 && hi < 0.92 && hi - lo < 0.08 ? 1 : 0;
    }
  std::printf("key=%ld near=%ld desktop=%ld dark=%ld blended=%ld total=%ld colour=%06x\n", key,
              near, back, dark, blended, total, desktop & 0xFFFFFFu);
  return 0;
}
