// Counts the pixels of a screen grab inside a rectangle: the window's key colour, the desktop's
// colour (that of the grab's top-left corner) and everything else. imagecheck FILE x y w h
#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: imagecheck FILE x y w h\n");
    return 2;
  }
  const QImage image(QString::fromLocal8Bit(argv[1]));
  if (image.isNull()) {
    std::fprintf(stderr, "imagecheck: cannot read %s\n", argv[1]);
    return 2;
  }
  const QRect area =
      QRect(atoi(argv[2]), atoi(argv[3]), atoi(argv[4]), atoi(argv[5])) & image.rect();
  const QRgb desktop = image.pixel(2, 2) & 0xFFFFFFu;
  long key = 0, back = 0, other = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      const QRgb c = image.pixel(x, y) & 0xFFFFFFu;
      if (c == (qRgb(192, 220, 192) & 0xFFFFFFu))
        ++key;
      else if (c == desktop)
        ++back;
      else
        ++other;
    }
  }
  std::printf("key=%ld desktop=%ld other=%ld total=%ld\n", key, back, other, key + back + other);
  return 0;
}
