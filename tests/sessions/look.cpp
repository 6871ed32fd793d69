// Reads the screenshots of the desktop sessions' runs. Every figure is printed as key=value.
//   look find SHOT
//       where the program's client area begins: found by the etched frame round its settings
//       panel (a 207-pixel line of one colour with a 72-pixel one down from its left end and a
//       lighter line inside), 5 and 4 pixels in. Prints "x=.. y=..", exit status 1 when not found.
//   look check SHOT RRGGBB X Y W H TOP
//       the client area X,Y,W,H over a backdrop of colour RRGGBB, with a frame of TOP pixels
//       above it: exact (backdrop pixels), total, near (pixels within 12 levels of the key colour
//       192,220,192, in the client area and the frame above), blended (the backdrop evenly
//       darkened, as smoothed edges of dark text are), flat (such pixels amid eight of the same
//       colour: a shadow or dimming over a hole, not a text edge), title (per mille of the
//       frame's pixels that are not the backdrop), holex/holey (a spot on the screen amid 11x11
//       backdrop pixels, right of the settings panel where there is one).
//   look diff SHOT1 SHOT2 X Y W H
//       changed (pixels that differ between the two inside the rectangle).
//   look crop SHOT X Y W H OUT
//       writes the rectangle of SHOT (clipped to it) to the PNG file OUT.
#include <QImage>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

QImage Load(const char* file) {
  QImage image = QImage(QString::fromLocal8Bit(file)).convertToFormat(QImage::Format_RGB32);
  if (image.isNull()) {
    std::fprintf(stderr, "look: cannot read %s\n", file);
    std::exit(2);
  }
  return image;
}

QRgb Px(const QImage& image, int x, int y) {
  return image.pixel(x, y) & 0xFFFFFFu;
}

int Find(const QImage& image) {
  for (int y = 0; y + 80 < image.height(); ++y)
    for (int x = 0; x + 220 < image.width(); ++x) {
      const QRgb c = Px(image, x, y);
      if (x > 0 && Px(image, x - 1, y) == c) continue;
      int right = 1;
      while (x + right < image.width() && Px(image, x + right, y) == c) ++right;
      if (right < 200 || right > 215) continue;
      int down = 1;
      while (y + down < image.height() && Px(image, x, y + down) == c) ++down;
      if (down < 65 || down > 80) continue;
      if (Px(image, x + 1, y + 1) == c || qGray(Px(image, x + 1, y + 1)) <= qGray(c)) continue;
      std::printf("x=%d y=%d\n", x - 5, y - 4);
      return 0;
    }
  return 1;
}

// The backdrop darkened evenly: every channel the same fraction of the backdrop's.
bool Tinted(QRgb c, QRgb back) {
  double lo = 1, hi = 0;
  const int cs[3] = {qRed(c), qGreen(c), qBlue(c)}, bs[3] = {qRed(back), qGreen(back), qBlue(back)};
  for (int i = 0; i < 3; ++i) {
    if (bs[i] < 16) {
      if (cs[i] > 3) return false;
      continue;
    }
    const double r = double(cs[i]) / bs[i];
    lo = std::min(lo, r);
    hi = std::max(hi, r);
  }
  return lo > 0.05 && hi < 0.97 && hi - lo < 0.08;
}

int Check(const QImage& image, QRgb back, QRect client, int top) {
  client &= image.rect();
  const QRect frame = QRect(client.left(), client.top() - top, client.width(), top) & image.rect();
  long exact = 0, near = 0, blended = 0, flat = 0, titled = 0;
  auto nearKey = [](QRgb c) {
    return std::abs(qRed(c) - 192) <= 12 && std::abs(qGreen(c) - 220) <= 12 &&
           std::abs(qBlue(c) - 192) <= 12;
  };
  for (int y = client.top(); y <= client.bottom(); ++y)
    for (int x = client.left(); x <= client.right(); ++x) {
      const QRgb c = Px(image, x, y);
      if (c == back) {
        ++exact;
        continue;
      }
      near += nearKey(c);
      if (!Tinted(c, back)) continue;
      ++blended;
      bool same = true;
      for (int dy = -1; dy <= 1 && same; ++dy)
        for (int dx = -1; dx <= 1 && same; ++dx)
          same = image.rect().contains(x + dx, y + dy) && Px(image, x + dx, y + dy) == c;
      flat += same;
    }
  for (int y = frame.top(); y <= frame.bottom(); ++y)
    for (int x = frame.left(); x <= frame.right(); ++x) {
      const QRgb c = Px(image, x, y);
      titled += c != back;
      near += nearKey(c);
    }
  // A spot amid backdrop pixels: right of the panel first, then anywhere in the client area.
  auto clear = [&](int cx, int cy) {
    for (int y = cy - 5; y <= cy + 5; ++y)
      for (int x = cx - 5; x <= cx + 5; ++x)
        if (!client.contains(x, y) || Px(image, x, y) != back) return false;
    return true;
  };
  int holeX = -1, holeY = -1;
  const QRect places[2] = {QRect(client.left() + 230, client.top() + 8, client.width() - 250, 66),
                           client.adjusted(8, 8, -8, -8)};
  for (const QRect& r : places) {
    for (int y = r.top(); y <= r.bottom() && holeX < 0; y += 3)
      for (int x = r.left(); x <= r.right() && holeX < 0; x += 3)
        if (clear(x, y)) holeX = x, holeY = y;
    if (holeX >= 0) break;
  }
  const long total = long(client.width()) * client.height();
  const long framePixels = std::max(1LL, (long long)frame.width() * frame.height());
  std::printf("exact=%ld total=%ld near=%ld blended=%ld flat=%ld title=%ld holex=%d holey=%d\n",
              exact, total, near, blended, flat, frame.isEmpty() ? 0 : titled * 1000 / framePixels,
              holeX, holeY);
  return 0;
}

int Diff(const QImage& a, const QImage& b, QRect r) {
  r &= a.rect() & b.rect();
  long changed = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) changed += Px(a, x, y) != Px(b, x, y);
  std::printf("changed=%ld\n", changed);
  return 0;
}

int Crop(const QImage& image, QRect r, const char* out) {
  r &= image.rect();
  if (r.isEmpty() || !image.copy(r).save(QString::fromLocal8Bit(out), "PNG", 9)) {
    std::fprintf(stderr, "look: cannot write %s\n", out);
    return 2;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "find") == 0) return Find(Load(argv[2]));
  if (argc == 9 && std::strcmp(argv[1], "check") == 0)
    return Check(Load(argv[2]), std::strtoul(argv[3], nullptr, 16),
                 QRect(atoi(argv[4]), atoi(argv[5]), atoi(argv[6]), atoi(argv[7])), atoi(argv[8]));
  if (argc == 8 && std::strcmp(argv[1], "diff") == 0)
    return Diff(Load(argv[2]), Load(argv[3]),
                QRect(atoi(argv[4]), atoi(argv[5]), atoi(argv[6]), atoi(argv[7])));
  if (argc == 8 && std::strcmp(argv[1], "crop") == 0)
    return Crop(Load(argv[2]), QRect(atoi(argv[3]), atoi(argv[4]), atoi(argv[5]), atoi(argv[6])),
                argv[7]);
  std::fprintf(stderr,
               "usage: look find SHOT | look check SHOT RRGGBB X Y W H TOP | "
               "look diff SHOT1 SHOT2 X Y W H | look crop SHOT X Y W H OUT\n");
  return 2;
}
