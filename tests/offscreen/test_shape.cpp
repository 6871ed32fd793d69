// The see-through window's shape and looks, without a window system: which pixels count as
// painted, device pixels, the shape kept piece by piece, the choice of path, how the alpha look
// paints the key colour and text, and how the controls' edges meet the key colour.
#include "forms/forms.h"
#include "forms/seethrough.h"

#include <QPainter>
#include <QtTest>

#include <cstdint>
#include <memory>

namespace {

constexpr QRgb kKey = 0xC0DCC0;

// A window with a moving label over the key colour, as the ticker's, with a field beside it.
class KeyForm : public TForm {
 public:
  using TForm::TForm;
  TLabel* label = nullptr;
  TEdit* edit = nullptr;

  void ReadLayout() {
    BeginLoading();
    SetBounds(0, 0, 320, 160);
    SetBorderWidth(4);
    SetColor(clMoneyGreen);
    SetTransparentColor(true);
    SetTransparentColorValue(clMoneyGreen);
    edit = new TEdit(this);
    edit->SetParent(this);
    edit->SetBounds(8, 8, 150, 24);
    edit->SetColor(clMoneyGreen);
    edit->SetText(QStringLiteral("Hírfutár"));
    label = new TLabel(this);
    label->SetParent(this);
    label->SetBounds(30, 60, 10, 10);
    label->SetTransparent(true);
    label->Font()->SetHeight(-32);
    label->Font()->SetStyle({TFontStyle::fsItalic});
    label->SetCaption(QStringLiteral("Ébresztő!"));
    EndLoading();
  }
};

// The settings row of the ticker over the key colour: rounded, smoothed buttons and arrows, the
// number box and the field in the key colour.
class ControlsForm : public TForm {
 public:
  using TForm::TForm;

  void ReadLayout() {
    BeginLoading();
    SetBounds(0, 0, 240, 120);
    SetBorderWidth(4);
    SetColor(clMoneyGreen);
    SetTransparentColor(true);
    SetTransparentColorValue(clMoneyGreen);
    auto* size = new TSpinEdit(this);
    size->SetParent(this);
    size->SetBounds(8, 40, 41, 22);
    size->SetColor(clMoneyGreen);
    size->SetCtl3D(false);
    size->SetValue(24);
    auto* button = new TBitBtn(this);
    button->SetParent(this);
    button->SetBounds(56, 40, 25, 22);
    button->SetDefault(true);
    auto* speed = new TEdit(this);
    speed->SetParent(this);
    speed->SetBounds(152, 40, 25, 21);
    speed->SetBevel(TBevelKind::bkSoft, TBevelCut::bvRaised, TBevelCut::bvRaised);
    speed->SetColor(clMoneyGreen);
    speed->SetText(QStringLiteral("-5"));
    auto* arrows = new TUpDown(this);
    arrows->SetParent(this);
    arrows->SetBounds(177, 40, 24, 21);
    arrows->SetOrientation(TUDOrientation::udHorizontal);
    arrows->SetAssociate(speed);
    EndLoading();
  }
};

// Pixels within `levels` of the key colour on every channel, the key colour itself aside, and
// those of them that are opaque.
struct NearKey {
  int any = 0;
  int opaque = 0;
};
NearKey CountNearKey(const QImage& picture, int levels) {
  NearKey n;
  const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb c = image.pixel(x, y);
      if ((c & 0xFFFFFFu) == kKey || qAlpha(c) == 0) continue;
      if (qAbs(qRed(c) - qRed(kKey)) > levels || qAbs(qGreen(c) - qGreen(kKey)) > levels ||
          qAbs(qBlue(c) - qBlue(kKey)) > levels)
        continue;
      ++n.any;
      n.opaque += qAlpha(c) == 255 ? 1 : 0;
    }
  return n;
}

// The label drawn alone over a transparent picture, as the form draws it.
QImage DrawLabel(TLabel* label) {
  QImage image(label->Width(), label->Height(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  label->Paint(p);
  return image;
}

int PartlyTransparent(const QImage& image) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const int a = qAlpha(image.pixel(x, y));
      n += a > 0 && a < 255 ? 1 : 0;
    }
  return n;
}

}  // namespace

Q_DECLARE_METATYPE(TSeeThroughPath)

class ShapeTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { Application->Initialize(); }
  void cleanup() { SetSeeThroughLook(false, clMoneyGreen); }

  void paintedPixel_data();
  void paintedPixel();
  void paintedRegionIsBandedAndClipped();
  void paintedRegionOfAnArea_data();
  void paintedRegionOfAnArea();
  void devicePixels_data();
  void devicePixels();
  void shapeReadsOnlyWhatWasRepainted();
  void repaintedAreasFollowThePicture_data();
  void repaintedAreasFollowThePicture();
  void choosePath_data();
  void choosePath();
  void alphaLookLeavesTheKeyTransparent();
  void labelText_data();
  void labelText();
  void hardenedEdges_data();
  void hardenedEdges();
  void controlEdgesOverTheKey_data();
  void controlEdgesOverTheKey();
  void windowShapeFollowsThePicture();
};

void ShapeTest::paintedPixel_data() {
  QTest::addColumn<QImage::Format>("format");
  QTest::addColumn<QColor>("colour");
  QTest::addColumn<bool>("painted");
  const auto rgb = QImage::Format_RGB32, argb = QImage::Format_ARGB32_Premultiplied;
  QTest::newRow("key colour is a hole") << rgb << QColor(kKey) << false;
  QTest::newRow("one level off the key is painted") << rgb << QColor(0xC1DCC0) << true;
  QTest::newRow("black is painted") << rgb << QColor(Qt::black) << true;
  QTest::newRow("opaque key colour with alpha is a hole") << argb << QColor(kKey) << false;
  QTest::newRow("transparent is a hole") << argb << QColor(Qt::transparent) << false;
  QTest::newRow("faintest smoothed edge is painted") << argb << QColor(0, 0, 0, 1) << true;
  QTest::newRow("half-transparent key colour is painted")
      << argb << QColor(192, 220, 192, 128) << true;
  QTest::newRow("16-bit screen: key colour as it shows there is a hole")
      << QImage::Format_RGB16 << QColor(kKey) << false;
  QTest::newRow("16-bit screen: white is painted")
      << QImage::Format_RGB16 << QColor(Qt::white) << true;
}

void ShapeTest::paintedPixel() {
  QFETCH(QImage::Format, format);
  QFETCH(QColor, colour);
  QFETCH(bool, painted);
  QImage image(3, 2, format);
  image.fill(Qt::transparent);
  if (!image.hasAlphaChannel()) image.fill(QColor(kKey));
  image.setPixelColor(1, 1, colour);
  const QRegion expected = painted ? QRegion(1, 1, 1, 1) : QRegion();
  QCOMPARE(PaintedRegion(image, kKey), expected);
}

void ShapeTest::paintedRegionIsBandedAndClipped() {
  // A solid block stays one rectangle however many rows it has; an area reaching past the
  // picture is cut to it.
  QImage image(40, 30, QImage::Format_RGB32);
  image.fill(QColor(kKey));
  QPainter(&image).fillRect(QRect(5, 3, 20, 25), Qt::black);
  const QRegion all = PaintedRegion(image, kKey);
  QCOMPARE(all, QRegion(5, 3, 20, 25));
  QCOMPARE(all.rectCount(), 1);
  QCOMPARE(PaintedRegion(image, QRect(20, -10, 100, 20), kKey), QRegion(20, 3, 5, 7));
  QCOMPARE(PaintedRegion(image, QRect(100, 100, 5, 5), kKey), QRegion());
}

void ShapeTest::paintedRegionOfAnArea_data() {
  QTest::addColumn<QImage::Format>("format");
  QTest::addColumn<QRegion>("area");
  const auto rgb = QImage::Format_RGB32, argb = QImage::Format_ARGB32_Premultiplied;
  // Bands of several rectangles, bands touching, widths that are no multiple of four, an area
  // reaching past the picture.
  const QRegion bands = QRegion(0, 0, 7, 5) + QRegion(9, 0, 30, 5) + QRegion(41, 2, 22, 9) +
                        QRegion(3, 11, 61, 6) + QRegion(60, 17, 10, 20);
  QTest::newRow("whole picture, no alpha") << rgb << QRegion(0, 0, 67, 33);
  QTest::newRow("bands of several pieces, no alpha") << rgb << bands;
  QTest::newRow("bands of several pieces, alpha") << argb << bands;
  QTest::newRow("one column") << argb << QRegion(13, 0, 1, 33);
  QTest::newRow("16-bit picture") << QImage::Format_RGB16 << bands;
}

void ShapeTest::paintedRegionOfAnArea() {
  // What is read in one pass over an area of many pieces is, pixel for pixel, the painted pixels
  // there: a picture of scattered dots, runs and holes, every pixel's rule checked alone.
  QFETCH(QImage::Format, format);
  QFETCH(QRegion, area);
  QImage image(67, 33, format);
  image.fill(QColor(kKey));
  std::uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const std::uint32_t r = next() >> 16;
      if (r % 3 == 0) image.setPixelColor(x, y, QColor(0, 0, (r >> 4) & 0xFF, 255));
      if (format != QImage::Format_RGB32 && r % 7 == 0) image.setPixelColor(x, y, Qt::transparent);
      if (y % 8 == 0 && x > 20 && x < 50) image.setPixelColor(x, y, Qt::black);
    }
  QRegion expected;
  for (const QRect& r : area.intersected(image.rect()))
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x)
        if (!PaintedRegion(image.copy(x, y, 1, 1), kKey).isEmpty()) expected += QRect(x, y, 1, 1);
  QCOMPARE(PaintedRegion(image, area, kKey), expected);
}

void ShapeTest::devicePixels_data() {
  QTest::addColumn<QRegion>("logical");
  QTest::addColumn<qreal>("ratio");
  QTest::addColumn<QRegion>("device");
  QTest::newRow("ratio 1 leaves it") << QRegion(3, 4, 5, 6) << 1.0 << QRegion(3, 4, 5, 6);
  QTest::newRow("ratio 2 doubles it") << QRegion(3, 4, 5, 6) << 2.0 << QRegion(6, 8, 10, 12);
  // 1.25 * (1..2) = 1.25..2.5: every device pixel painting there touches.
  QTest::newRow("fractional edges rounded outwards")
      << QRegion(1, 1, 1, 1) << 1.25 << QRegion(1, 1, 2, 2);
  // 1.5 * (1..2) and 1.5 * (2..3): both touch device pixel 3.
  QTest::newRow("neighbours sharing a device pixel are united")
      << (QRegion(1, 0, 1, 1) + QRegion(2, 0, 1, 1)) << 1.5 << QRegion(1, 0, 4, 2);
}

void ShapeTest::devicePixels() {
  QFETCH(QRegion, logical);
  QFETCH(qreal, ratio);
  QFETCH(QRegion, device);
  QCOMPARE(ToDevicePixels(logical, ratio), device);
  // The logical pixels over those device pixels cover the logical region again.
  QVERIFY(ToLogicalPixels(device, ratio).contains(logical.boundingRect()));
}

void ShapeTest::shapeReadsOnlyWhatWasRepainted() {
  QImage picture(60, 40, QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::transparent);
  QPainter(&picture).fillRect(QRect(10, 10, 10, 10), Qt::black);
  TSeeThroughShape shape;
  // The first update reports a shape even before anything was repainted: an empty one.
  QVERIFY(shape.Update(picture, kKey));
  QVERIFY(shape.Region().isEmpty());
  shape.Invalidate(QRegion(picture.rect()));
  QVERIFY(shape.Update(picture, kKey));
  QCOMPARE(shape.Region(), QRegion(10, 10, 10, 10));

  // A change outside the dirty areas is not read; once repainted it is.
  QPainter(&picture).fillRect(QRect(40, 10, 5, 5), Qt::black);
  QVERIFY(!shape.Update(picture, kKey));
  shape.Invalidate(QRegion(30, 0, 30, 40));
  QVERIFY(shape.Update(picture, kKey));
  QCOMPARE(shape.Region(), QRegion(10, 10, 10, 10) + QRegion(40, 10, 5, 5));
  // Read again unchanged: nothing to tell.
  shape.Invalidate(QRegion(0, 0, 60, 40));
  QVERIFY(!shape.Update(picture, kKey));

  // A window that shrank: what lies beyond its picture is gone.
  const QImage smaller = picture.copy(0, 0, 30, 40);
  shape.Invalidate(QRegion(0, 0, 10, 10));
  QVERIFY(shape.Update(smaller, kKey));
  QCOMPARE(shape.Region(), QRegion(10, 10, 10, 10));
}

// One repaint: an area of the picture takes one of five looks (see-through; black rows; black
// columns; all black; scattered dots), drawn where the whole picture would have it.
struct Repaint {
  QRegion area;
  int look;
};
Q_DECLARE_METATYPE(QList<Repaint>)

void ShapeTest::repaintedAreasFollowThePicture_data() {
  const QRegion big(0, 0, 24, 24), inner(4, 4, 8, 8), beside(30, 0, 20, 20);
  const QRegion strip(0, 10, 60, 4), straddling(12, 12, 30, 20), below(0, 24, 60, 16);
  QTest::addColumn<QList<Repaint>>("repaints");
  QTest::newRow("one area blinking between two looks")
      << QList<Repaint>{{big, 1}, {big, 2}, {big, 1}, {big, 2}, {big, 1}};
  QTest::newRow("one area taking four looks in turn") << QList<Repaint>{
      {big, 1}, {big, 2}, {big, 3}, {big, 1}, {big, 2}, {big, 3}, {big, 0}, {big, 1}, {big, 3}};
  QTest::newRow("two areas side by side blinking in turn")
      << QList<Repaint>{{big, 1}, {beside, 2}, {big, 0}, {beside, 0}, {big, 1}, {beside, 2}};
  QTest::newRow("an inner area blinking inside one that blinks") << QList<Repaint>{
      {big, 1}, {inner, 2}, {inner, 1}, {big, 0}, {inner, 1}, {big, 1}, {inner, 2}, {big, 0}};
  QTest::newRow("an area back to an older look after a change around it")
      << QList<Repaint>{{inner, 1}, {inner, 2}, {big, 0}, {inner, 1}, {inner, 2}, {big, 1}};
  // The blinking area holds most of the shape; a small change far from it comes between blinks.
  const QRegion corner(40, 32, 10, 6);
  QTest::newRow("a blink holding most of the shape, a change elsewhere between")
      << QList<Repaint>{{big, 1}, {big, 2},    {big, 1}, {corner, 3}, {big, 2},
                        {big, 1}, {corner, 0}, {big, 2}, {big, 1}};
  // Bands that reach above and below the area, are cut in three by it and become one again.
  QTest::newRow("a strip across a solid block splitting its band and joining it again")
      << QList<Repaint>{{QRegion(0, 0, 60, 40), 3}, {strip, 0}, {strip, 3}, {strip, 0}, {strip, 3}};
  QTest::newRow("a strip across columns, the bands above and below like it")
      << QList<Repaint>{{QRegion(0, 0, 60, 40), 2}, {strip, 0}, {strip, 2}, {strip, 1}, {strip, 2}};
  QTest::newRow("an area in the middle of a band that runs on past it")
      << QList<Repaint>{{QRegion(0, 0, 60, 40), 2}, {inner, 0}, {inner, 3}, {inner, 2}};
  // Where the area's new rows match the band just above or below it, they join that band.
  QTest::newRow("rows below a block painted like it, joining its band")
      << QList<Repaint>{{big, 3}, {below, 0}, {QRegion(0, 24, 24, 16), 3}, {below, 0}};
  QTest::newRow("an area reaching over painted and see-through pixels") << QList<Repaint>{
      {big, 3}, {straddling, 1}, {straddling, 3}, {straddling, 0}, {straddling, 1}, {big, 0}};
  QTest::newRow("an area of several pieces, in the rows of other shapes")
      << QList<Repaint>{{beside, 3},        {big + QRegion(40, 22, 20, 10), 1},
                        {inner + below, 2}, {big + QRegion(40, 22, 20, 10), 1},
                        {inner + below, 3}, {beside, 0}};
  // Many areas of one to three pieces anywhere, each taking any look, scattered dots among them.
  QList<Repaint> scattered;
  std::uint32_t seed = 271828;
  auto next = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % static_cast<std::uint32_t>(n));
  };
  for (int i = 0; i < 300; ++i) {
    QRegion area;
    for (int n = 1 + next(3); n > 0; --n)
      area += QRect(next(60) - 4, next(40) - 4, 1 + next(30), 1 + next(20));
    scattered.append({area, next(5)});
  }
  QTest::newRow("areas of several pieces anywhere, any look, seeded") << scattered;
  QTest::newRow("everything see-through, then all painted")
      << QList<Repaint>{{QRegion(0, 0, 60, 40), 1},
                        {QRegion(0, 0, 60, 40), 0},
                        {QRegion(0, 0, 60, 40), 3},
                        {inner, 0}};
}

void ShapeTest::repaintedAreasFollowThePicture() {
  // After every repaint the shape is the picture's painted pixels, and the update says so
  // whenever they changed.
  QFETCH(QList<Repaint>, repaints);
  QImage looks[5];
  for (QImage& look : looks) {
    look = QImage(60, 40, QImage::Format_ARGB32_Premultiplied);
    look.fill(Qt::transparent);
  }
  looks[3].fill(Qt::black);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 60; ++x) {
      if (y % 4 < 2) looks[1].setPixel(x, y, qRgb(0, 0, 0));
      if (x % 4 < 2) looks[2].setPixel(x, y, qRgb(0, 0, 0));
      if ((x * 7 + y * 13) % 5 < 2 || (x * y) % 11 == 3) looks[4].setPixel(x, y, qRgb(0, 0, 0));
    }
  QImage picture = looks[0];
  TSeeThroughShape shape;
  shape.Invalidate(QRegion(picture.rect()));
  shape.Update(picture, kKey);
  int step = 0;
  for (const Repaint& r : repaints) {
    QPainter p(&picture);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& piece : r.area.intersected(picture.rect()))
      p.drawImage(piece.topLeft(), looks[r.look], piece);
    p.end();
    const QRegion before = shape.Region();
    shape.Invalidate(r.area);
    const bool changed = shape.Update(picture, kKey);
    // The same pixels, however the region bands them.
    const QRegion expected = PaintedRegion(picture, QRegion(picture.rect()), kKey);
    QVERIFY2(shape.Region().xored(expected).isEmpty(),
             qPrintable(QStringLiteral("repaint %1").arg(step)));
    if (!before.xored(expected).isEmpty()) QVERIFY(changed);
    ++step;
  }
}

void ShapeTest::choosePath_data() {
  QTest::addColumn<bool>("shapes");
  QTest::addColumn<bool>("alphaWindow");
  QTest::addColumn<bool>("compositor");
  QTest::addColumn<TSeeThroughPath>("path");
  QTest::newRow("bare X server") << true << true << false << TSeeThroughPath::Shape;
  QTest::newRow("X with a compositing manager") << true << true << true << TSeeThroughPath::Alpha;
  QTest::newRow("compositing manager but no 32-bit window")
      << true << false << true << TSeeThroughPath::Shape;
  QTest::newRow("no shapes at all") << false << true << true << TSeeThroughPath::None;
}

void ShapeTest::choosePath() {
  QFETCH(bool, shapes);
  QFETCH(bool, alphaWindow);
  QFETCH(bool, compositor);
  QFETCH(TSeeThroughPath, path);
  TSeeThroughOffer offer;
  offer.shapes = shapes;
  offer.alphaWindow = alphaWindow;
  offer.compositor = compositor;
  QCOMPARE(ChooseSeeThroughPath(offer), path);
}

void ShapeTest::alphaLookLeavesTheKeyTransparent() {
  TFont font;
  int told = 0;
  font.OnChange = [&] { ++told; };
  QCOMPARE(font.ToQFont().styleStrategy() & QFont::NoAntialias, QFont::NoAntialias);
  QCOMPARE(PaintColor(clMoneyGreen).alpha(), 255);

  SetSeeThroughLook(true, clMoneyGreen);
  QCOMPARE(told, 1);
  QCOMPARE(PaintColor(clMoneyGreen).alpha(), 0);
  QCOMPARE(PaintColor(RGBColor(193, 220, 192)).alpha(), 255);
  QCOMPARE(PaintColor(clBtnShadow), ColorToQColor(clBtnShadow));
  QCOMPARE(font.ToQFont().styleStrategy() & QFont::NoAntialias, 0);
  // The same look again changes nothing and tells no one.
  SetSeeThroughLook(true, clMoneyGreen);
  QCOMPARE(told, 1);

  SetSeeThroughLook(false, clMoneyGreen);
  QCOMPARE(told, 2);
  QCOMPARE(PaintColor(clMoneyGreen).alpha(), 255);
  QCOMPARE(font.ToQFont().styleStrategy() & QFont::NoAntialias, QFont::NoAntialias);
}

void ShapeTest::labelText_data() {
  QTest::addColumn<bool>("alpha");
  QTest::addColumn<TColor>("colour");
  QTest::addColumn<bool>("smoothEdges");
  QTest::addColumn<bool>("anyPainted");
  QTest::newRow("shape look: hard edges") << false << clBlack << false << true;
  QTest::newRow("alpha look: smoothed edges") << true << clBlack << true << true;
  QTest::newRow("shape look: key-coloured text is all holes")
      << false << clMoneyGreen << false << false;
  QTest::newRow("alpha look: key-coloured text draws nothing")
      << true << clMoneyGreen << false << false;
}

void ShapeTest::labelText() {
  QFETCH(bool, alpha);
  QFETCH(TColor, colour);
  QFETCH(bool, smoothEdges);
  QFETCH(bool, anyPainted);
  TLabel label(nullptr);
  label.Font()->SetHeight(-32);
  label.Font()->SetStyle({TFontStyle::fsItalic, TFontStyle::fsStrikeOut});
  label.Font()->SetColor(colour);
  label.SetTransparent(true);
  label.SetCaption(QStringLiteral("Ébresztő!  Még óra van!"));
  SetSeeThroughLook(alpha, clMoneyGreen);
  QImage image = DrawLabel(&label);
  const int smooth = PartlyTransparent(image);
  QVERIFY2(smoothEdges ? smooth > 100 : smooth == 0, qPrintable(QString::number(smooth)));
  // In the shape look the label lies over the key colour, which is a hole as well.
  if (!alpha) {
    QImage over(image.size(), QImage::Format_ARGB32_Premultiplied);
    over.fill(QColor(kKey));
    QPainter(&over).drawImage(0, 0, image);
    image = over;
  }
  QCOMPARE(PaintedRegion(image, kKey).isEmpty(), !anyPainted);
}

void ShapeTest::hardenedEdges_data() {
  // One pixel drawn into a row of eleven opaque ones: in the first four, the second four or the
  // three left over, which are passed in groups of four or one by one.
  QTest::addColumn<QImage::Format>("format");
  QTest::addColumn<int>("x");
  QTest::addColumn<QColor>("drawn");
  QTest::addColumn<QColor>("hardened");
  const auto pre = QImage::Format_ARGB32_Premultiplied;
  const QColor grey(137, 157, 137);
  QTest::newRow("opaque stays") << pre << 1 << grey << grey;
  QTest::newRow("untouched stays untouched")
      << pre << 1 << QColor(Qt::transparent) << QColor(Qt::transparent);
  QTest::newRow("mostly covered: the colour drawn, opaque")
      << pre << 1 << QColor(137, 157, 137, 200) << grey;
  QTest::newRow("half covered counts as covered") << pre << 1 << QColor(137, 157, 137, 128) << grey;
  QTest::newRow("less than half covered is cleared")
      << pre << 1 << QColor(137, 157, 137, 127) << QColor(Qt::transparent);
  QTest::newRow("faint shadow is cleared")
      << pre << 1 << QColor(0, 0, 0, 10) << QColor(Qt::transparent);
  QTest::newRow("faint shadow in the second four is cleared")
      << pre << 7 << QColor(0, 0, 0, 10) << QColor(Qt::transparent);
  QTest::newRow("mostly covered in the pixels left over after the fours")
      << pre << 10 << QColor(137, 157, 137, 200) << grey;
  QTest::newRow("not premultiplied: the same")
      << QImage::Format_ARGB32 << 1 << QColor(137, 157, 137, 200) << grey;
  QTest::newRow("not premultiplied, in the second four")
      << QImage::Format_ARGB32 << 4 << QColor(137, 157, 137, 200) << grey;
  QTest::newRow("no alpha channel: left as it is")
      << QImage::Format_RGB32 << 1 << QColor(137, 157, 137) << grey;
}

void ShapeTest::hardenedEdges() {
  QFETCH(QImage::Format, format);
  QFETCH(int, x);
  QFETCH(QColor, drawn);
  QFETCH(QColor, hardened);
  QImage image(11, 1, format);
  image.fill(Qt::black);
  image.setPixelColor(x, 0, drawn);
  HardenEdges(image);
  for (int i = 0; i < image.width(); ++i)
    if (i != x) QCOMPARE(image.pixelColor(i, 0), QColor(Qt::black));
  const QColor got = image.pixelColor(x, 0);
  // Unpremultiplying rounds: a level either way is the colour drawn.
  QVERIFY2(got.alpha() == hardened.alpha() &&
               (got.alpha() == 0 || (qAbs(got.red() - hardened.red()) <= 1 &&
                                     qAbs(got.green() - hardened.green()) <= 1 &&
                                     qAbs(got.blue() - hardened.blue()) <= 1)),
           qPrintable(got.name(QColor::HexArgb)));
}

void ShapeTest::controlEdgesOverTheKey_data() {
  QTest::addColumn<bool>("alpha");
  QTest::addColumn<bool>("alphaChannel");
  QTest::newRow("shape look: nothing near the key colour") << false << true;
  QTest::newRow("shape look, window without an alpha channel: nothing near the key colour")
      << false << false;
  QTest::newRow("alpha look: edges smoothed into the transparent key") << true << true;
}

void ShapeTest::controlEdgesOverTheKey() {
  // Where the window's picture becomes a 1-bit shape, a control's smoothed corner over the key
  // colour would be a pale green speck; where the window has an alpha channel for a compositing
  // manager it blends into the transparent key instead, and stays smooth.
  QFETCH(bool, alpha);
  QFETCH(bool, alphaChannel);
  auto form = std::make_unique<ControlsForm>(nullptr);
  form->ReadLayout();
  // As on X: a see-through window, with an alpha channel where a compositing manager ran when it
  // was made.
  MarkSeeThroughWindow(form->Window());
  if (alphaChannel) form->Window()->setAttribute(Qt::WA_TranslucentBackground);
  SetSeeThroughLook(alpha, clMoneyGreen);
  form->Show();
  QVERIFY(QTest::qWaitForWindowExposed(form->Window()));
  // The window's picture as the backing store of a window with an alpha channel holds it:
  // cleared, then painted, in device pixels.
  const qreal ratio = form->Window()->devicePixelRatioF();
  QImage picture(form->Window()->size() * ratio,
                 alphaChannel ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
  picture.setDevicePixelRatio(ratio);
  picture.fill(alphaChannel ? QColor(Qt::transparent) : ColorToQColor(clMoneyGreen));
  form->Window()->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
  const NearKey near = CountNearKey(picture, 12);
  QCOMPARE(near.opaque, 0);
  if (alpha) {
    QVERIFY2(PartlyTransparent(picture.convertToFormat(QImage::Format_ARGB32)) > 0,
             "the controls' corners are not smoothed");
  } else {
    QCOMPARE(near.any, 0);
  }
}

void ShapeTest::windowShapeFollowsThePicture() {
  // On a platform without shapes the shape is still worked out when asked: piece by piece, after
  // every move of the label, it is the window's painted pixels, whatever the scale factor.
  TForm::SetKeepShapeWithoutPlatform(true);
  auto form = std::make_unique<KeyForm>(nullptr);
  form->ReadLayout();
  form->Show();
  QVERIFY(QTest::qWaitForWindowExposed(form->Window()));
  QVERIFY(form->ColorKeyActive());
  QCOMPARE(form->SeeThroughPath(), TSeeThroughPath::Shape);
  auto whole = [&] {
    const QImage picture = form->Window()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    return PaintedRegion(picture, kKey);
  };
  QTRY_VERIFY(!form->ColorKeyMask().isEmpty());
  QTRY_COMPARE(form->ColorKeyMask(), whole());
  for (const QPoint& to : {QPoint(33, 61), QPoint(-20, 90), QPoint(100, 10), QPoint(250, 120)}) {
    form->label->SetLeft(to.x());
    form->label->SetTop(to.y());
    QTRY_COMPARE(form->ColorKeyMask(), whole());
  }
  form.reset();
  TForm::SetKeepShapeWithoutPlatform(false);
}

QTEST_MAIN(ShapeTest)
#include "test_shape.moc"
