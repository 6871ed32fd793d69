#pragma once
// The pixel arithmetic of a see-through window: which pixels of a picture are painted (not the key
// colour), edges made hard for a 1-bit shape, and regions between logical and device pixels.

#include <QImage>
#include <QRect>
#include <QRegion>

// The painted pixels of an area of an image: those with some alpha that are not exactly the key
// colour, fully opaque. For an image without alpha that is every pixel not in the key colour.
// The region is in the image's pixels, clipped to the image.
QRegion PaintedRegion(const QImage& image, const QRect& area, QRgb key);
QRegion PaintedRegion(const QImage& image, const QRegion& area, QRgb key);
// The same for the whole image.
QRegion PaintedRegion(const QImage& image, QRgb key);

// Makes every pixel of a picture (ARGB32, premultiplied or not) fully opaque or fully
// transparent: a pixel covered half or more keeps the colour drawn there, opaque; the rest is
// cleared. Drawn over the key colour of a 1-bit shape, such a picture blends with nothing, so no
// smoothed edge shows as a pixel near the key colour. Other formats are left as they are.
void HardenEdges(QImage& image);

// The device pixels a region of logical pixels covers at a device pixel ratio (rounded outwards,
// as painting at that ratio touches them), and the logical pixels that cover a region of device
// pixels.
QRegion ToDevicePixels(const QRegion& logical, qreal ratio);
QRegion ToLogicalPixels(const QRegion& device, qreal ratio);
