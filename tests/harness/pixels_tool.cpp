// Counts the pixels of screenshots for the scripts that check how the window looks. Each figure is
// printed as name=value, always in the order given here, which the scripts read by place.
//   pixels screen FILE
//       a whole screen: key (exactly the key colour), near (within six levels of it on every
//       channel), desktop (the colour of the top-left corner), dark (dark as black text is, the
//       desktop aside), blended (the desktop darkened evenly, as a smoothed edge of black text
//       over it is), total, colour (the desktop's, RRGGBB).
//   pixels area FILE X Y W H
//       a rectangle: key, desktop, other (everything else), total.
//   pixels find FILE
//       where the program's client area begins: found by the etched frame round its settings
//       panel (a 207-pixel line of one colour with a 72-pixel one down from its left end and a
//       lighter line inside), 5 and 4 pixels in: x, y. Exit status 1 when not found.
//   pixels check FILE RRGGBB X Y W H TOP
//       the client area X,Y,W,H over a backdrop of colour RRGGBB, with a frame of TOP pixels
//       above it: exact (backdrop pixels), total, near (pixels within 12 levels of the key colour,
//       in the client area and the frame above), blended (the backdrop evenly darkened, as
//       smoothed edges of dark text are), flat (such pixels amid eight of the same colour: a
//       shadow or dimming over a hole, not a text edge), title (per mille of the frame's pixels
//       that are not the backdrop), holex, holey (a spot on the screen amid 11x11 backdrop
//       pixels, right of the settings panel where there is one; -1 when there is none).
//   pixels diff FILE1 FILE2 X Y W H
//       changed (pixels that differ between the two inside the rectangle).
//   pixels crop FILE X Y W H OUT
//       writes the rectangle of FILE (clipped to it) to the PNG file OUT.
#include "tests/harness/pixels.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

using pixels::Count;
using pixels::Rgb;

namespace {

QImage Read(const char* file) {
  const QImage image = pixels::Load(QString::fromLocal8Bit(file));
  if (image.isNull()) {
    std::fprintf(stderr, "pixels: cannot read %s\n", file);
    std::exit(2);
  }
  return image;
}

QRect Rect(char** at) {
  return QRect(std::atoi(at[0]), std::atoi(at[1]), std::atoi(at[2]), std::atoi(at[3]));
}

int Screen(const QImage& image) {
  const QRgb desktop = pixels::DesktopColour(image);
  const QRect all = image.rect();
  const long key = Count(image, all, [](QRgb c, int, int) { return c == pixels::kKey; });
  const long near = Count(image, all, [](QRgb c, int, int) { return pixels::NearKey(c, 6); });
  const long back = Count(image, all, [&](QRgb c, int, int) { return c == desktop; });
  const long dark =
      Count(image, all, [&](QRgb c, int, int) { return c != desktop && pixels::Dark(c); });
  const long blended =
      Count(image, all, [&](QRgb c, int, int) { return pixels::Darkened(c, desktop); });
  std::printf("key=%ld near=%ld desktop=%ld dark=%ld blended=%ld total=%ld colour=%06x\n", key,
              near, back, dark, blended, long(image.width()) * image.height(), desktop);
  return 0;
}

int Area(const QImage& image, const QRect& rect) {
  const QRgb desktop = pixels::DesktopColour(image);
  const long key = Count(image, rect, [](QRgb c, int, int) { return c == pixels::kKey; });
  const long back = Count(image, rect, [&](QRgb c, int, int) { return c == desktop; });
  const long total = Count(image, rect, [](QRgb, int, int) { return true; });
  std::printf("key=%ld desktop=%ld other=%ld total=%ld\n", key, back, total - key - back, total);
  return 0;
}

QRgb Px(const QImage& image, int x, int y) {
  return Rgb(image.pixel(x, y));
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

int Check(const QImage& image, QRgb back, QRect client, int top) {
  client &= image.rect();
  const QRect frame = QRect(client.left(), client.top() - top, client.width(), top) & image.rect();
  auto tinted = [&](QRgb c) { return c != back && pixels::Tinted(c, back); };
  const long exact = Count(image, client, [&](QRgb c, int, int) { return c == back; });
  const long near =
      Count(image, client, [&](QRgb c, int, int) { return c != back && pixels::NearKey(c, 12); }) +
      Count(image, frame, [](QRgb c, int, int) { return pixels::NearKey(c, 12); });
  const long blended = Count(image, client, [&](QRgb c, int, int) { return tinted(c); });
  const long flat = Count(image, client, [&](QRgb c, int x, int y) {
    if (!tinted(c)) return false;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (!image.rect().contains(x + dx, y + dy) || Px(image, x + dx, y + dy) != c) return false;
    return true;
  });
  const long titled = Count(image, frame, [&](QRgb c, int, int) { return c != back; });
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
  r &= b.rect();
  const long changed = Count(a, r, [&](QRgb c, int x, int y) { return c != Px(b, x, y); });
  std::printf("changed=%ld\n", changed);
  return 0;
}

int Crop(const QImage& image, QRect r, const char* out) {
  r &= image.rect();
  if (r.isEmpty() || !image.copy(r).save(QString::fromLocal8Bit(out), "PNG", 9)) {
    std::fprintf(stderr, "pixels: cannot write %s\n", out);
    return 2;
  }
  return 0;
}

bool Is(const char* a, const char* b) {
  return std::strcmp(a, b) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && Is(argv[1], "screen")) return Screen(Read(argv[2]));
  if (argc == 7 && Is(argv[1], "area")) return Area(Read(argv[2]), Rect(argv + 3));
  if (argc == 3 && Is(argv[1], "find")) return Find(Read(argv[2]));
  if (argc == 9 && Is(argv[1], "check"))
    return Check(Read(argv[2]), std::strtoul(argv[3], nullptr, 16), Rect(argv + 4),
                 std::atoi(argv[8]));
  if (argc == 8 && Is(argv[1], "diff")) return Diff(Read(argv[2]), Read(argv[3]), Rect(argv + 4));
  if (argc == 8 && Is(argv[1], "crop")) return Crop(Read(argv[2]), Rect(argv + 3), argv[7]);
  std::fprintf(stderr,
               "usage: pixels screen FILE | pixels area FILE X Y W H | pixels find FILE |\n"
               "       pixels check FILE RRGGBB X Y W H TOP | pixels diff FILE1 FILE2 X Y W H |\n"
               "       pixels crop FILE X Y W H OUT\n");
  return 2;
}
