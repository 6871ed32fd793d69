// The window where the desktop lacks what it asks for: the layout's font, window shapes.
#include "tests/fixture.h"

#include <QFontInfo>
#include <QPainter>
#include <QtTest>

class PlatformTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { Application->Initialize(); }
  void init() { form = MakeStillForm(); }
  void cleanup() { form.reset(); }

  void missingFontIsReplacedAtTheSamePixelHeights_data();
  void missingFontIsReplacedAtTheSamePixelHeights();
  void textFitsItsLabel_data();
  void textFitsItsLabel();
  void noShapesShowTheGreenBackgroundSilently();

 private:
  std::unique_ptr<TForm1> form;
};

void PlatformTest::missingFontIsReplacedAtTheSamePixelHeights_data() {
  QTest::addColumn<QString>("owner");  // whose font
  QTest::addColumn<int>("pixels");
  QTest::newRow("ticker text") << "LabHir" << 32;
  QTest::newRow("text field") << "EdSzoveg" << 13;
  QTest::newRow("speed field") << "EdSebes" << 12;
  QTest::newRow("the form's own") << "Form1" << 12;
}

void PlatformTest::missingFontIsReplacedAtTheSamePixelHeights() {
  // "MS Sans Serif" is not installed: a sans face stands in, at the layout's pixel heights.
  QFETCH(QString, owner);
  QFETCH(int, pixels);
  // The font is picked by owner name; any name other than the three controls, Form1 among them,
  // takes the form's own font.
  TFont* font = owner == QLatin1String("LabHir")     ? form->LabHir->Font()
                : owner == QLatin1String("EdSzoveg") ? form->EdSzoveg->Font()
                : owner == QLatin1String("EdSebes")  ? form->EdSebes->Font()
                                                     : form->Font();
  // Any of these sans faces passes, since the faces installed differ from machine to machine.
  const QStringList substitutes = {"Liberation Sans", "Arimo", "DejaVu Sans"};
  const QFontInfo info(font->ToQFont());
  QVERIFY2(substitutes.contains(info.family()), qPrintable(info.family()));
  QCOMPARE(info.pixelSize(), pixels);
  // Only the label's row prints the face, so it is named once in the log.
  if (owner == QLatin1String("LabHir"))
    std::printf("font: \"MS Sans Serif\" is drawn as %s\n", qPrintable(info.family()));
}

void PlatformTest::textFitsItsLabel_data() {
  QTest::addColumn<QString>("caption");
  QTest::addColumn<int>("size");
  QTest::newRow("start text") << QStringLiteral("Ébresztő!  Még óra van!") << 24;
  QTest::newRow("tall accents and descenders, smallest") << QStringLiteral("ŐÚÉÁgjpqy") << 8;
  QTest::newRow("italic last letter, largest") << QStringLiteral("Hírfutár W") << 80;
}

void PlatformTest::textFitsItsLabel() {
  // Every pixel the label draws lies inside its box: nothing is cut off by the box's edges.
  QFETCH(QString, caption);
  QFETCH(int, size);
  // Caption and point size go in through the form's own controls, as a user would set them.
  form->EdSzoveg->SetText(caption);
  form->SeMeret->SetValue(size);
  TLabel* label = form->LabHir;
  // The 100 px margin keeps ink that spills past the label inside the image, where it is still
  // counted.
  const int margin = 100;
  QImage image(label->Width() + 2 * margin, label->Height() + 2 * margin, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter p(&image);
    p.translate(margin, margin);
    label->Paint(p);
  }
  QRect drawn;
  // Every pixel that is not white, compared on RGB only, is united into drawn, shifted back by the
  // margin into the label's coordinates.
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFFu) != 0xFFFFFFu)
        drawn |= QRect(x - margin, y - margin, 1, 1);
  // Without this, a label that drew nothing could pass as fitting.
  QVERIFY(!drawn.isEmpty());
  const QRect box(0, 0, label->Width(), label->Height());
  // Continue lets the check below still run for this row, which is known to reach one pixel
  // outside the box.
  QEXPECT_FAIL("tall accents and descenders, smallest",
               "at 8 points the double acute of a capital reaches one pixel above the label's box, "
               "which is as tall as the font's line height",
               Continue);
  QVERIFY2(box.contains(drawn),
           qPrintable(QStringLiteral("drawn %1,%2 %3x%4 outside the label's %5x%6")
                          .arg(drawn.x())
                          .arg(drawn.y())
                          .arg(drawn.width())
                          .arg(drawn.height())
                          .arg(box.width())
                          .arg(box.height())));
}

void PlatformTest::noShapesShowTheGreenBackgroundSilently() {
  // Without window shapes (this platform has none) no hole is cut and nothing is said.
  QStringList said;
  // A message handler must be a plain function, so the lambda captures nothing and reaches said
  // through this static pointer.
  static QStringList* sink = nullptr;
  sink = &said;
  const QtMessageHandler previous = qInstallMessageHandler(
      [](QtMsgType, const QMessageLogContext&, const QString& m) { sink->append(m); });
  form->Show();
  QVERIFY(QTest::qWaitForWindowExposed(form->Window()));
  for (int i = 0; i < 20; ++i) form->Timer1Timer(form->Timer1);
  QCoreApplication::processEvents();
  // The earlier handler is restored before the checks, so later messages go back to it.
  qInstallMessageHandler(previous);
  QVERIFY2(said.isEmpty(), qPrintable(said.join('\n')));
  QVERIFY(!form->ColorKeyActive());
  const QImage shot = form->Window()->grab().toImage();
  // A pixel 5 px in from the bottom-right corner still shows the form's green background, compared
  // on RGB only.
  QCOMPARE(shot.pixel(shot.width() - 5, shot.height() - 5) & 0xFFFFFFu,
           qRgb(192, 220, 192) & 0xFFFFFFu);
}

QTEST_MAIN(PlatformTest)
#include "test_platform.moc"
