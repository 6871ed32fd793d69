#pragma once
// Pixel counts over screen grabs, for the tests in process and for the pixels tool the scripts
// run: which pixels show the key colour, come near it, show the desktop, are dark as text is, or
// are the desktop darkened evenly as a smoothed edge of dark text over it is.

#include <QImage>
#include <QRect>
#include <QString>

#include <algorithm>

namespace pixels {

// The see-through key colour (192, 220, 192) without alpha.
inline constexpr QRgb kKey = 0xC0DCC0u;

inline QRgb Rgb(QRgb c) {
  return c & 0xFFFFFFu;
}

// A picture from a file as 32-bit RGB; a null image when it cannot be read.
inline QImage Load(const QString& file) {
  return QImage(file).convertToFormat(QImage::Format_RGB32);
}

// The desktop's colour in a grab of the whole screen: that of its top-left corner.
inline QRgb DesktopColour(const QImage& screen) {
  return Rgb(screen.pixel(2, 2));
}

// How many pixels of a rectangle (clipped to the image) satisfy `test`, given the pixel without
// alpha and its place.
template <typename Test>
long Count(const QImage& image, const QRect& rect, Test test) {
  long n = 0;
  const QRect r = rect.intersected(image.rect());
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) n += test(Rgb(image.pixel(x, y)), x, y) ? 1 : 0;
  return n;
}

// Within `levels` of the key colour on every channel (the key colour itself included).
inline bool NearKey(QRgb c, int levels) {
  return std::abs(qRed(c) - 192) <= levels && std::abs(qGreen(c) - 220) <= levels &&
         std::abs(qBlue(c) - 192) <= levels;
}

// Dark, as black text is.
inline bool Dark(QRgb c) {
  return qGray(c) < 80;
}

// The background darkened evenly, as a smoothed edge of black text over it is: each channel a
// fraction of the background's (a channel it lacks counted as 1), the fractions between 0.08 and
// 0.92 and within 0.08 of each other.
inline bool Darkened(QRgb c, QRgb back) {
  const double r = qRed(c) / std::max(1.0, double(qRed(back)));
  const double g = qGreen(c) / std::max(1.0, double(qGreen(back)));
  const double b = qBlue(c) / std::max(1.0, double(qBlue(back)));
  const double lo = std::min({r, g, b}), hi = std::max({r, g, b});
  return lo > 0.08 && hi < 0.92 && hi - lo < 0.08;
}

// The same for a backdrop that lacks a channel (magenta): a channel below 16 in the backdrop must
// stay nearly black, the others between 0.05 and 0.97 of the backdrop's, within 0.08 of each other.
inline bool Tinted(QRgb c, QRgb back) {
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

}  // namespace pixels
