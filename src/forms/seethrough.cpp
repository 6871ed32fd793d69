#include "seethrough.h"

#include <utility>

QRegion NonKeyRegion(const QImage& image, QRgb key) {
  std::vector<QRect> rects;
  std::vector<std::pair<int, int>> runs, previous;
  std::size_t previousStart = 0;
  key &= 0xFFFFFFu;
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    runs.clear();
    int x = 0;
    const int w = image.width();
    while (x < w) {
      while (x < w && (line[x] & 0xFFFFFFu) == key) ++x;
      if (x >= w) break;
      const int start = x;
      while (x < w && (line[x] & 0xFFFFFFu) != key) ++x;
      runs.emplace_back(start, x - start);
    }
    if (!runs.empty() && runs == previous && y > 0) {
      for (std::size_t i = previousStart; i < rects.size(); ++i)
        rects[i].setHeight(rects[i].height() + 1);
      continue;
    }
    previousStart = rects.size();
    for (const auto& r : runs) rects.emplace_back(r.first, y, r.second, 1);
    previous = runs;
  }
  QRegion region;
  if (!rects.empty()) region.setRects(rects.data(), static_cast<int>(rects.size()));
  return region;
}

bool TSeeThroughShape::Update(const TShapeScene& scene) {
  const QRegion dirty = dirty_.intersected(scene.window);
  dirty_ = QRegion();
  if (dirty.isEmpty()) return false;

  // What is known without drawing: the inner border and the bare client area show the form's
  // colour, and where a piece that knows its own pixels lies over nothing else, they are its own.
  QRegion known = QRegion(scene.window).subtracted(QRegion(scene.client));
  QRegion bare(scene.client);
  for (const TShapePiece& p : scene.pieces) bare -= QRegion(p.bounds);
  known += bare;
  QRegion knownShape = scene.backgroundIsKey ? QRegion() : known.intersected(dirty);
  for (std::size_t i = 0; i < scene.pieces.size(); ++i) {
    const TShapePiece& piece = scene.pieces[i];
    if (!piece.opaque) continue;
    QRegion alone = QRegion(piece.bounds.intersected(scene.client)).intersected(dirty);
    if (alone.isEmpty()) continue;
    for (std::size_t j = 0; j < scene.pieces.size(); ++j)
      if (j != i) alone -= QRegion(scene.pieces[j].bounds);
    if (alone.isEmpty()) continue;
    const QRect span = alone.boundingRect().translated(-piece.bounds.topLeft());
    QRegion opaque = piece.opaque(span.left(), span.right() + 1);
    opaque.translate(piece.bounds.topLeft());
    knownShape += opaque.intersected(alone);
    if (!scene.backgroundIsKey) knownShape += alone;
    known += alone;
  }

  // The rest is drawn again and looked at.
  QRegion shape = region_.subtracted(dirty).united(knownShape);
  for (const QRect& r : dirty.subtracted(known)) shape += scene.render(r);
  if (shape == region_ && !region_.isEmpty()) return false;
  region_ = shape;
  return true;
}
