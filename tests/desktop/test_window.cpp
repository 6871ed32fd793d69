// The real window on an X desktop: where it opens, what it shows, and what shows through it.
#include "tests/desktop/desktop.h"

#include <QAbstractScrollArea>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolButton>

#include <clocale>
#include <string>

using namespace desktop;

namespace {
enum class Look { AllBlue, NoBlue, Face, Text };
// A row's top at the bottom of the client area, whose height follows the window manager's frame.
constexpr int kClientBottom = 100000;
}  // namespace
Q_DECLARE_METATYPE(Look)

class WindowTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { Application->Initialize(); }
  void init() {
    form = ShowForm();
    QVERIFY(form->Window()->isVisible());
  }
  void cleanup() {
    TColorDialog::TestAnswer = nullptr;
    form.reset();
  }

  void opensCentredWithItsStartSettings();
  void seeThrough_data();
  void seeThrough();
  void labelPassesBeneathTheSettings();
  void labelOutsideShowsNoScrollBar_data();
  void labelOutsideShowsNoScrollBar();
  void keyColouredTextIsSeeThrough();
  void pointerPassesThroughHoles();
  void windowNameFollowsTheCaption_data();
  void windowNameFollowsTheCaption();

 private:
  std::unique_ptr<TForm1> form;
};

void WindowTest::opensCentredWithItsStartSettings() {
  const QRect outer = form->Window()->frameGeometry();
  QCOMPARE(outer.size(), QSize(418, 249));
  QCOMPARE(outer.topLeft(), QPoint((kScreen.width() - 418) / 2, (kScreen.height() - 249) / 2));
  QCOMPARE(QRect(form->Left(), form->Top(), form->Width(), form->Height()), outer);
  // The client area is what is left inside openbox's frame and the 4-pixel inner border.
  const QMargins frame = form->Window()->windowHandle()->frameMargins();
  QCOMPARE(form->ClientWidth(), 418 - frame.left() - frame.right() - 8);
  QCOMPARE(form->ClientHeight(), 249 - frame.top() - frame.bottom() - 8);
  QCOMPARE(form->ClientWidget()->geometry(),
           QRect(4, 4, form->ClientWidth(), form->ClientHeight()));

  QCOMPARE(form->Window()->windowTitle(), QStringLiteral("Hírfutár"));
  QCOMPARE(form->EdSzoveg->LineEdit()->displayText(), QStringLiteral("Hírfutár"));
  QCOMPARE(form->EdSebes->LineEdit()->displayText(), QStringLiteral("-5"));
  QCOMPARE(form->SeMeret->LineEdit()->displayText(), QStringLiteral("24"));
  QCOMPARE(form->LabHir->Caption(), QStringLiteral("Ébresztő!  Még óra van!"));
  QCOMPARE(form->LabHir->BoundsRect().topLeft(), QPoint(32, 80));
  // The label's letters are on the screen, in its rectangle.
  const QRect label = OnScreen(*form, form->LabHir->BoundsRect());
  QVERIFY(Area(label) - CountBlue(GrabScreen(), label) > 300);
}

void WindowTest::seeThrough_data() {
  // Places in client coordinates; the settings panel holds still, the label stands at 32, 80.
  QTest::addColumn<QRect>("place");
  QTest::addColumn<Look>("look");
  QTest::newRow("client background right of the panel") << QRect(215, 2, 185, 70) << Look::AllBlue;
  QTest::newRow("client background below the label") << QRect(0, 130, 400, 70) << Look::AllBlue;
  QTest::newRow("inner border above") << QRect(-4, -4, 416, 4) << Look::AllBlue;
  QTest::newRow("inner border left") << QRect(-4, 0, 4, 200) << Look::AllBlue;
  QTest::newRow("inner border right") << QRect(408, 0, 4, 200) << Look::AllBlue;
  QTest::newRow("inner border below") << QRect(-4, kClientBottom, 416, 4) << Look::AllBlue;
  QTest::newRow("text field background after the text") << QRect(120, 11, 75, 18) << Look::AllBlue;
  QTest::newRow("size box background after the text") << QRect(25, 42, 6, 18) << Look::AllBlue;
  QTest::newRow("speed field background after the text") << QRect(169, 43, 5, 15) << Look::AllBlue;
  QTest::newRow("bevel top lines") << QRect(5, 0, 200, 2) << Look::NoBlue;
  QTest::newRow("bevel left lines") << QRect(1, 5, 2, 60) << Look::NoBlue;
  QTest::newRow("bevel bottom lines") << QRect(5, 71, 200, 2) << Look::NoBlue;
  QTest::newRow("colour button face") << QRect(56, 40, 25, 22) << Look::Face;
  QTest::newRow("stop button face") << QRect(88, 40, 25, 22) << Look::Face;
  QTest::newRow("speed arrows") << QRect(177, 40, 24, 21) << Look::Face;
  QTest::newRow("pause picture's frame") << QRect(126, 44, 14, 1) << Look::NoBlue;
  QTest::newRow("size box frame") << QRect(8, 40, 41, 1) << Look::NoBlue;
  QTest::newRow("size box arrows") << QRect(35, 42, 12, 18) << Look::Face;
  QTest::newRow("text field's text") << QRect(10, 10, 55, 20) << Look::Text;
  QTest::newRow("size box text") << QRect(10, 44, 14, 14) << Look::Text;
  QTest::newRow("speed field text") << QRect(154, 42, 14, 16) << Look::Text;
}

void WindowTest::seeThrough() {
  QFETCH(QRect, place);
  QFETCH(Look, look);
  if (place.top() == kClientBottom) place.moveTop(form->ClientHeight());
  const QRect r = OnScreen(*form, place);
  const QImage shot = GrabScreen();
  const int blue = CountBlue(shot, r);
  switch (look) {
    case Look::AllBlue:
      QCOMPARE(blue, Area(r));
      break;
    case Look::NoBlue:
      QCOMPARE(blue, 0);
      break;
    case Look::Face:
      QVERIFY2(Area(r) - blue >= Area(r) / 2,
               qPrintable(QStringLiteral("%1 of %2 pixels blue").arg(blue).arg(Area(r))));
      break;
    case Look::Text:
      // Dark letters over the blue, which shows between them.
      QVERIFY2(CountDark(shot, r) >= 20 && blue > 0,
               qPrintable(QStringLiteral("%1 dark, %2 of %3 pixels blue")
                              .arg(CountDark(shot, r))
                              .arg(blue)
                              .arg(Area(r))));
      break;
  }
}

void WindowTest::labelPassesBeneathTheSettings() {
  // Solid blocks make every pixel of the label's box dark, so whatever is left of the desktop or
  // of the controls inside the box was drawn over the label.
  form->LabHir->SetCaption(QString(24, QChar(0x2588)));
  form->LabHir->SetLeft(-10);
  form->LabHir->SetTop(12);
  const QRect label = form->LabHir->BoundsRect();
  QVERIFY(label.contains(QRect(0, 14, 300, 30)));
  QImage shot;
  QVERIFY(WaitUntil([&] {
    shot = GrabScreen();
    return !IsBlue(shot.pixel(OnScreen(*form, QPoint(300, 30))));
  }));
  auto at = [&](int x, int y) { return shot.pixel(OnScreen(*form, QPoint(x, y))) & 0xFFFFFFu; };
  // Beside the panel the label covers the desktop.
  QCOMPARE(CountBlue(shot, OnScreen(*form, QRect(215, 20, 80, 10))), 0);
  // The text field lies above it: its background stays see-through.
  QCOMPARE(CountBlue(shot, OnScreen(*form, QRect(120, 14, 75, 16))), 16 * 75);
  // The bevel's etched lines are drawn over it, in their own colours.
  QList<QRgb> shadowLine, highlightLine;
  for (int y = 14; y < 40; y += 5) {
    shadowLine << at(1, y);
    highlightLine << at(2, y);
  }
  QCOMPARE(shadowLine,
           QList<QRgb>(shadowLine.size(), ColorToQColor(clBtnShadow).rgb() & 0xFFFFFFu));
  QCOMPARE(highlightLine,
           QList<QRgb>(highlightLine.size(), ColorToQColor(clBtnHighlight).rgb() & 0xFFFFFFu));
  // The pause button is drawn over it: its picture's white inner line shows.
  form->LabHir->SetTop(30);
  QVERIFY(WaitUntil([&] {
    shot = GrabScreen();
    return !IsBlue(shot.pixel(OnScreen(*form, QPoint(300, 50))));
  }));
  QList<QRgb> innerLine;
  for (int x = 127; x <= 138; ++x) innerLine << at(x, 45);
  QCOMPARE(innerLine, QList<QRgb>(innerLine.size(), 0xFFFFFFu));
  QCOMPARE(at(125, 44), 0u);
}

void WindowTest::labelOutsideShowsNoScrollBar_data() {
  QTest::addColumn<QPoint>("place");
  QTest::newRow("beyond the right edge") << QPoint(2000, 80);
  QTest::newRow("below the bottom edge") << QPoint(32, 900);
  QTest::newRow("beyond the top-left corner") << QPoint(-3000, -500);
}

void WindowTest::labelOutsideShowsNoScrollBar() {
  QFETCH(QPoint, place);
  const QSize client = form->ClientWidget()->size();
  const QRect was = OnScreen(*form, form->LabHir->BoundsRect());
  form->LabHir->SetLeft(place.x());
  form->LabHir->SetTop(place.y());
  // The window has drawn the move: the desktop shows where the text stood.
  QImage shot;
  QVERIFY(WaitUntil([&] {
    shot = GrabScreen();
    return CountBlue(shot, was) == Area(was);
  }));
  QCOMPARE(form->ClientWidget()->size(), client);
  for (auto* bar : form->Window()->findChildren<QScrollBar*>()) QVERIFY(!bar->isVisible());
  QVERIFY(form->Window()->findChildren<QAbstractScrollArea*>().isEmpty());
  // Nothing is drawn along the client area's right and bottom edges where a bar would be.
  const QRect right = OnScreen(*form, QRect(client.width() - 20, 80, 20, client.height() - 80));
  const QRect bottom = OnScreen(*form, QRect(0, client.height() - 20, client.width(), 20));
  QCOMPARE(CountBlue(shot, right), Area(right));
  QCOMPARE(CountBlue(shot, bottom), Area(bottom));
}

void WindowTest::keyColouredTextIsSeeThrough() {
  int asked = 0;
  TColorDialog::TestAnswer = [&](TColor) -> std::optional<TColor> {
    ++asked;
    return clMoneyGreen;
  };
  const QRect label = OnScreen(*form, form->LabHir->BoundsRect());
  QVERIFY(Area(label) - CountBlue(GrabScreen(), label) > 300);
  QTest::mouseClick(form->BbSzin->Widget(), Qt::LeftButton);
  QCOMPARE(asked, 1);
  QCOMPARE(form->LabHir->Font()->Color(), clMoneyGreen);
  QVERIFY(WaitUntil([&] { return CountBlue(GrabScreen(), label) == Area(label); }));
}

void WindowTest::pointerPassesThroughHoles() {
  // Real clicks through the X server: one on a hole, then one on the stop button. Events come in
  // order, so had the first reached the window it would be counted before the second.
  struct PressCounter : QObject {
    QList<QPoint> presses;
    bool eventFilter(QObject* o, QEvent* e) override {
      if (e->type() == QEvent::MouseButtonPress && o->isWidgetType())
        presses.append(static_cast<QMouseEvent*>(e)->globalPosition().toPoint());
      return false;
    }
  } counter;
  qApp->installEventFilter(&counter);
  const QPoint hole = OnScreen(*form, QPoint(300, 160));
  const QPoint stop = OnScreen(*form, QPoint(90, 42));
  QVERIFY2(Click(hole), "xdotool failed");
  QVERIFY(Click(stop));
  // The stop button's click, which comes on the release, is the last event of the two clicks.
  QVERIFY(WaitUntil([&] { return form->EdSebes->Text() == QLatin1String("0"); }));
  qApp->removeEventFilter(&counter);
  QCOMPARE(counter.presses, QList<QPoint>{stop});
}

void WindowTest::windowNameFollowsTheCaption_data() {
  QTest::addColumn<QByteArray>("locale");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QString>("property");
  const QString latin1 = QStringLiteral("Hírfutár"), beyond = QStringLiteral("Ébresztő!");
  for (const QByteArray& locale : {QByteArray("C"), QByteArray("C.UTF-8")}) {
    QTest::addRow("Latin-1 caption under %s: STRING", locale.constData())
        << locale << latin1 << QStringLiteral("WM_NAME(STRING) = \"%1\"").arg(latin1);
    QTest::addRow("caption beyond Latin-1 under %s: COMPOUND_TEXT", locale.constData())
        << locale << beyond << QStringLiteral("WM_NAME(COMPOUND_TEXT) = \"%1\"").arg(beyond);
  }
}

void WindowTest::windowNameFollowsTheCaption() {
  // WM_NAME as the ICCCM wants it whatever the program's locale, read back the way older tools
  // read it (Xlib's text conversion, in xprop under a UTF-8 locale). Qt writes it through Xlib in
  // the locale of the moment: under LANG=C that was UTF-8 bytes typed STRING.
  QFETCH(QByteArray, locale);
  QFETCH(QString, caption);
  QFETCH(QString, property);
  form->SetCaption(QString());
  const std::string before = std::setlocale(LC_ALL, nullptr);
  QVERIFY(std::setlocale(LC_ALL, locale.constData()) != nullptr);
  form->SetCaption(caption);
  std::setlocale(LC_ALL, before.c_str());
  QProcess xprop;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
  xprop.setProcessEnvironment(env);
  xprop.start(
      QStringLiteral("xprop"),
      {QStringLiteral("-id"), QString::number(form->Window()->winId()), QStringLiteral("WM_NAME")});
  QVERIFY(xprop.waitForFinished(5000));
  QCOMPARE(QString::fromUtf8(xprop.readAllStandardOutput()).trimmed(), property);
}

QTEST_MAIN(WindowTest)
#include "test_window.moc"
