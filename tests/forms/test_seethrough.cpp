// The see-through shape: the painted region of a picture, and the shape a form keeps up to date
// piece by piece, which must always equal the shape of the whole window drawn afresh.
#include "forms/forms.h"
#include "forms/seethrough.h"
#include "tests/harness/harness.h"

#include <QImage>
#include <QRandomGenerator>
#include <QWidget>
#include <QtTest>

namespace {

constexpr QRgb kKey = 0xFFC0DCC0;  // clMoneyGreen

// A picture from rows of characters: '.' is the key colour, 'k' black.
QImage Picture(const QStringList& rows) {
  QImage image(rows.isEmpty() ? 0 : static_cast<int>(rows[0].size()), static_cast<int>(rows.size()),
               QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      image.setPixel(x, y, rows[y][x] == QLatin1Char('k') ? 0xFF000000 : kKey);
    }
  }
  return image;
}

QRegion Rects(const QList<QRect>& rects) {
  QRegion r;
  for (const QRect& rect : rects) r += rect;
  return r;
}

// The shape of the whole window, drawn now.
QRegion FullShape(QWidget* window) {
  QImage image(window->size(), QImage::Format_RGB32);
  image.fill(kKey);
  window->render(&image, QPoint(), QRegion(),
                 QWidget::DrawWindowBackground | QWidget::DrawChildren | QWidget::IgnoreMask);
  return PaintedRegion(image, kKey);
}

int Area(const QRegion& region) {
  int n = 0;
  for (const QRect& r : region) n += r.width() * r.height();
  return n;
}

// Lets every pending repaint and shape update run.
using harness::Settle;

}  // namespace

class SeeThroughTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    Application->Initialize();
    TForm::SetKeepShapeWithoutPlatform(true);
  }
  void cleanupTestCase() { TForm::SetKeepShapeWithoutPlatform(false); }
  void paintedRegion_data();
  void paintedRegion();
  void keptShapeEqualsAFullRender();
};

void SeeThroughTest::paintedRegion_data() {
  QTest::addColumn<QStringList>("rows");
  QTest::addColumn<QRegion>("expected");
  QTest::addColumn<int>("rectangles");
  QTest::newRow("all key colour: empty") << QStringList{"....", "...."} << QRegion() << 0;
  QTest::newRow("an empty picture") << QStringList{} << QRegion() << 0;
  QTest::newRow("one pixel") << QStringList{"....", "..k.", "...."} << QRegion(2, 1, 1, 1) << 1;
  QTest::newRow("a solid area is one rectangle")
      << QStringList{"kkkk", "kkkk", "kkkk"} << QRegion(0, 0, 4, 3) << 1;
  QTest::newRow("equal rows merge into one band") << QStringList{".kk.k", ".kk.k", ".kk.k", "....."}
                                                  << Rects({{1, 0, 2, 3}, {4, 0, 1, 3}}) << 2;
  QTest::newRow("a different row starts a new band")
      << QStringList{"kk..", "kk..", "kkkk"} << Rects({{0, 0, 2, 2}, {0, 2, 4, 1}}) << 2;
  QTest::newRow("runs at both edges of a row")
      << QStringList{"k..k"} << Rects({{0, 0, 1, 1}, {3, 0, 1, 1}}) << 2;
}

void SeeThroughTest::paintedRegion() {
  QFETCH(QStringList, rows);
  QFETCH(QRegion, expected);
  QFETCH(int, rectangles);
  const QRegion region = PaintedRegion(Picture(rows), kKey);
  QCOMPARE(region, expected);
  QCOMPARE(region.rectCount(), rectangles);
}

// A form like the ticker's: a key-colour background, a label gliding beneath a frame, a toggle
// button and a field. Random ticks and changes of caption, size, colour and the enabled look; after
// each, the shape kept piece by piece must equal the shape of the whole window drawn afresh.
void SeeThroughTest::keptShapeEqualsAFullRender() {
  TForm form(nullptr);
  form.BeginLoading();
  form.SetBounds(0, 0, 418, 249);
  form.SetBorderWidth(4);
  form.SetColor(clMoneyGreen);
  form.SetTransparentColor(true);
  form.SetTransparentColorValue(clMoneyGreen);
  auto* label = new TLabel(&form);
  label->SetParent(&form);
  label->SetBounds(32, 80, 357, 37);
  label->SetTransparent(true);
  label->Font()->SetHeight(-32);
  label->Font()->SetStyle({TFontStyle::fsItalic});
  label->SetCaption(QStringLiteral("Ébresztő!  Még óra van!"));
  auto* bevel = new TBevel(&form);
  bevel->SetParent(&form);
  bevel->SetBounds(1, 0, 208, 73);
  bevel->SetShape(TBevelShape::bsFrame);
  auto* button = new TSpeedButton(&form);
  button->SetParent(&form);
  button->SetBounds(122, 40, 23, 22);
  button->SetFlat(true);
  button->SetGroupIndex(1);
  button->SetAllowAllUp(true);
  auto* edit = new TEdit(&form);
  edit->SetParent(&form);
  edit->SetBounds(8, 8, 193, 24);
  edit->SetColor(clMoneyGreen);
  edit->SetTabStop(false);  // no blinking cursor between the two looks
  edit->SetText(QStringLiteral("Hírfutár"));
  form.EndLoading();
  form.Show();
  QVERIFY(QTest::qWaitForWindowExposed(form.Window()));
  Settle();
  QVERIFY(form.ColorKeyActive());
  // Compared as areas: equal regions may be cut into rectangles differently.
  QVERIFY(form.ColorKeyMask().xored(FullShape(form.Window())).isEmpty());

  const quint32 seed = QRandomGenerator::global()->generate();
  qInfo("seed %u", seed);
  QRandomGenerator random(seed);
  const QStringList captions{QStringLiteral("???"), QStringLiteral("Hírfutár"),
                             QStringLiteral(" a"), QStringLiteral("Ébresztő!  Még óra van!"),
                             QStringLiteral("&Menü")};
  const TColor colors[] = {clWindowText, RGBColor(200, 0, 0), clMoneyGreen, RGBColor(0, 0, 255)};
  for (int step = 0; step < 300; ++step) {
    QString action;
    switch (random.bounded(10)) {
      case 0:
        label->SetCaption(captions[random.bounded(captions.size())]);
        action = QStringLiteral("caption ") + label->Caption();
        break;
      case 1:
        label->Font()->SetSize(8 + 2 * random.bounded(37));
        action = QStringLiteral("size %1").arg(label->Font()->Size());
        break;
      case 2:
        label->Font()->SetColor(colors[random.bounded(4)]);
        action = QStringLiteral("colour");
        break;
      case 3:
        label->SetEnabled(!label->Enabled());
        action = QStringLiteral("enabled %1").arg(label->Enabled());
        break;
      case 4:
        label->SetTop(random.bounded(-40, 240));
        action = QStringLiteral("top %1").arg(label->Top());
        break;
      case 5:
        button->Click();
        action = QStringLiteral("button down %1").arg(button->Down());
        break;
      case 6:
        edit->SetText(captions[random.bounded(captions.size())]);
        action = QStringLiteral("field ") + edit->Text();
        break;
      default:
        // A tick: the label glides a few pixels.
        label->SetLeft(label->Left() + random.bounded(-20, 21));
        action = QStringLiteral("tick to %1").arg(label->Left());
        break;
    }
    Settle();
    const QRegion full = FullShape(form.Window());
    if (!form.ColorKeyMask().xored(full).isEmpty())
      QFAIL(qPrintable(QStringLiteral("step %1 (%2): the kept shape differs from a full render by "
                                      "%3 pixels")
                           .arg(step)
                           .arg(action)
                           .arg(Area(form.ColorKeyMask().xored(full)))));
  }
}

QTEST_MAIN(SeeThroughTest)
#include "test_seethrough.moc"
