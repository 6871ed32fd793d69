// The real window with a compositing manager (xcompmgr) on the X display, over a window of a known
// colour: smoothed text, nothing near the key colour, clicks through the holes to the window
// below, and the change of path when the compositing manager stops and starts again.
#include "forms/seethrough.h"
#include "tests/desktop/desktop.h"

#include <QMouseEvent>

#include <algorithm>

using namespace desktop;

namespace {

// A window over the whole screen beneath the ticker, in the desktop's blue (the compositing
// manager paints the bare root in grey), counting the presses that reach it.
class Backdrop : public QWidget {
 public:
  Backdrop() {
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint |
                   Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(kBlue));
    setPalette(p);
    setGeometry(QRect(QPoint(0, 0), kScreen));
  }
  QList<QPoint> presses;

 protected:
  void mousePressEvent(QMouseEvent* e) override { presses.append(e->globalPosition().toPoint()); }
};

bool NearKey(QRgb c, int levels) {
  return qAbs(qRed(c) - 192) <= levels && qAbs(qGreen(c) - 220) <= levels &&
         qAbs(qBlue(c) - 192) <= levels;
}

int CountNearKey(const QImage& shot, const QRect& rect, int levels) {
  int n = 0;
  const QRect r = rect.intersected(shot.rect());
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) n += NearKey(shot.pixel(x, y), levels) ? 1 : 0;
  return n;
}

// Pixels blended from black text and the blue behind it: the blue darkened evenly on all three
// channels, neither the blue itself nor black.
int CountBlended(const QImage& shot, const QRect& rect) {
  int n = 0;
  const QRect r = rect.intersected(shot.rect());
  const double br = qRed(kBlue), bg = qGreen(kBlue), bb = qBlue(kBlue);
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) {
      const QRgb c = shot.pixel(x, y);
      const double a = qRed(c) / br, b = qGreen(c) / bg, d = qBlue(c) / bb;
      const double lo = std::min({a, b, d}), hi = std::max({a, b, d});
      n += lo > 0.08 && hi < 0.92 && hi - lo < 0.08 ? 1 : 0;
    }
  return n;
}

// The screen once the window's shape has caught up with its last paint. The shape follows each
// paint a moment later, in a call of its own; a test's event loop may stop between the two, which
// the program's never does long enough for a user to see.
QImage Shot() {
  QCoreApplication::sendPostedEvents();
  return GrabScreen();
}

// Places of the client area that show nothing of the window: the bare background and the inner
// border.
const QRect kBareBackground[] = {QRect(215, 2, 185, 70), QRect(0, 130, 400, 80),
                                 QRect(-4, -4, 416, 4), QRect(-4, 0, 4, 200),
                                 QRect(408, 0, 4, 200)};

}  // namespace

Q_DECLARE_METATYPE(TSeeThroughPath)

class CompositorTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void cleanupTestCase();
  void init();
  void cleanup();

  void textIsSmoothed();
  void nothingNearTheKeyColour_data();
  void nothingNearTheKeyColour();
  void clickOnAHoleReachesTheWindowBelow();
  void compositorStopsAndStartsAgain();
  void keyColouredTextShowsNothing();

 private:
  bool StartCompositor();
  void StopCompositor();
  QRect LabelOnScreen() const { return OnScreen(*form, form->LabHir->BoundsRect()); }
  QRect WindowOnScreen() const {
    return QRect(form->Window()->mapToGlobal(QPoint(0, 0)), form->Window()->size());
  }
  // The bare background shows the backdrop everywhere, in the shot given.
  QString BareBackgroundShows(const QImage& shot) const {
    for (const QRect& r : kBareBackground) {
      const QRect s = OnScreen(*form, r);
      if (CountBlue(shot, s) != Area(s))
        return QStringLiteral("%1 of %2 pixels at %3,%4 %5x%6 not the backdrop")
            .arg(Area(s) - CountBlue(shot, s))
            .arg(Area(s))
            .arg(r.x())
            .arg(r.y())
            .arg(r.width())
            .arg(r.height());
    }
    return QString();
  }

  std::unique_ptr<Backdrop> backdrop;
  std::unique_ptr<QProcess> compositor;
  std::unique_ptr<TForm1> form;
};

bool CompositorTest::StartCompositor() {
  compositor = std::make_unique<QProcess>();
  // HIRFUT_COMPOSITOR=picom runs picom instead (with XRender: Xvfb has no GL).
  if (qEnvironmentVariable("HIRFUT_COMPOSITOR") == QLatin1String("picom"))
    compositor->start(QStringLiteral("picom"),
                      {QStringLiteral("--backend"), QStringLiteral("xrender"),
                       QStringLiteral("--config"), QStringLiteral("/dev/null")});
  else
    compositor->start(QStringLiteral("xcompmgr"), {});
  return compositor->waitForStarted(5000);
}

void CompositorTest::StopCompositor() {
  if (!compositor) return;
  compositor->terminate();
  if (!compositor->waitForFinished(5000)) compositor->kill();
  compositor->waitForFinished(5000);
  compositor.reset();
}

void CompositorTest::initTestCase() {
  Application->Initialize();
  backdrop = std::make_unique<Backdrop>();
  // Openbox says it runs a moment before it maps what asks to be mapped: a first window's map
  // request can go unanswered. Asked again, it is mapped.
  backdrop->show();
  bool exposed = QTest::qWaitForWindowExposed(backdrop.get(), 3000);
  for (int i = 0; i < 3 && !exposed; ++i) {
    backdrop->hide();
    backdrop->show();
    exposed = QTest::qWaitForWindowExposed(backdrop.get(), 3000);
  }
  QVERIFY(exposed);
  QVERIFY2(StartCompositor(), "xcompmgr did not start");
}

void CompositorTest::cleanupTestCase() {
  StopCompositor();
  backdrop.reset();
}

void CompositorTest::init() {
  if (!compositor) QVERIFY(StartCompositor());
  form = ShowForm();
  QVERIFY(form->Window()->isVisible());
  QTRY_COMPARE_WITH_TIMEOUT(form->SeeThroughPath(), TSeeThroughPath::Alpha, 5000);
  // The first pictures of the alpha look, and the compositing manager's picture of them.
  QVERIFY(WaitUntil([&] { return BareBackgroundShows(Shot()).isEmpty(); }));
  Spin(200);
}

void CompositorTest::cleanup() {
  TColorDialog::TestAnswer = nullptr;
  form.reset();
  backdrop->presses.clear();
}

void CompositorTest::textIsSmoothed() {
  const QImage shot = Shot();
  const QRect label = LabelOnScreen();
  QVERIFY2(CountDark(shot, label) > 300, "no text");
  const int blended = CountBlended(shot, label);
  QVERIFY2(blended > 300, qPrintable(QStringLiteral("%1 blended edge pixels").arg(blended)));
  // The fields' text too.
  const QRect field = OnScreen(*form, QRect(10, 10, 55, 20));
  QVERIFY2(CountBlended(shot, field) > 20, "the text field's text has hard edges");
}

void CompositorTest::nothingNearTheKeyColour_data() {
  QTest::addColumn<QString>("state");
  QTest::newRow("label at rest") << QString();
  QTest::newRow("label struck through") << QStringLiteral("struck");
  QTest::newRow("label greyed, standing") << QStringLiteral("greyed");
  QTest::newRow("label beneath the settings") << QStringLiteral("beneath");
  QTest::newRow("pause button pressed") << QStringLiteral("paused");
}

void CompositorTest::nothingNearTheKeyColour() {
  QFETCH(QString, state);
  if (state == QLatin1String("struck"))
    form->LabHir->Font()->SetStyle(form->LabHir->Font()->Style() + TFontStyle::fsStrikeOut);
  if (state == QLatin1String("greyed")) form->LabHir->SetEnabled(false);
  if (state == QLatin1String("beneath")) form->LabHir->SetTop(20);
  if (state == QLatin1String("paused"))
    QTest::mouseClick(form->ClientWidget(), Qt::LeftButton, {},
                      form->SbPause->BoundsRect().center());
  Spin(300);
  const QImage shot = Shot();
  const int near = CountNearKey(shot, WindowOnScreen(), 6);
  QVERIFY2(near == 0, qPrintable(QStringLiteral("%1 pixels near the key colour").arg(near)));
  QVERIFY(CountDark(shot, WindowOnScreen()) > 300);
}

void CompositorTest::clickOnAHoleReachesTheWindowBelow() {
  // Real clicks through the X server: one on a hole, then one on the stop button.
  const QPoint hole = OnScreen(*form, QPoint(300, 160));
  const QPoint stop = OnScreen(*form, QPoint(90, 42));
  auto click = [](QPoint p) {
    return Run(QStringLiteral("xdotool"),
               {QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()),
                QStringLiteral("click"), QStringLiteral("1")})
        .has_value();
  };
  QVERIFY2(click(hole), "xdotool failed");
  QTRY_COMPARE(backdrop->presses, QList<QPoint>{hole});
  QVERIFY(click(stop));
  QTRY_COMPARE(form->EdSebes->Text(), QStringLiteral("0"));
  QCOMPARE(backdrop->presses, QList<QPoint>{hole});
  PointerAway();
}

void CompositorTest::compositorStopsAndStartsAgain() {
  // The label glides; the user has typed into the text field, which has the focus.
  form->Timer1->SetEnabled(true);
  form->EdSzoveg->LineEdit()->setFocus();
  QTest::keyClicks(form->EdSzoveg->LineEdit(), QStringLiteral(" es"));
  const QString text = form->LabHir->Caption();
  const QString speed = form->EdSebes->Text();
  const int size = form->SeMeret->Value();
  const TColor colour = form->LabHir->Font()->Color();
  const QRect place = form->Window()->frameGeometry();
  QWidget* focus = QApplication::focusWidget();
  QVERIFY(focus != nullptr);

  StopCompositor();
  // While the path changes the background never turns black or green.
  QElapsedTimer clock;
  clock.start();
  QString seen;
  while (form->SeeThroughPath() != TSeeThroughPath::Shape && clock.elapsed() < 1000) {
    const QString shows = BareBackgroundShows(Shot());
    if (!shows.isEmpty() && seen.isEmpty()) seen = shows;
    Spin(5);
  }
  const qint64 toShape = clock.elapsed();
  QCOMPARE(form->SeeThroughPath(), TSeeThroughPath::Shape);
  QVERIFY2(seen.isEmpty(), qPrintable(seen));
  QVERIFY(WaitUntil([&] { return CountBlended(Shot(), LabelOnScreen()) == 0; }, 2000));
  QImage shot = Shot();
  QCOMPARE(BareBackgroundShows(shot), QString());
  QCOMPARE(CountNearKey(shot, WindowOnScreen(), 6), 0);
  QVERIFY(CountDark(shot, LabelOnScreen()) > 300);

  QVERIFY(StartCompositor());
  clock.restart();
  QTRY_COMPARE_WITH_TIMEOUT(form->SeeThroughPath(), TSeeThroughPath::Alpha, 1000);
  const qint64 toAlpha = clock.elapsed();
  qInfo("path changed %lld ms after the compositing manager stopped, %lld ms after it started",
        toShape, toAlpha);
  QVERIFY(WaitUntil([&] { return CountBlended(Shot(), LabelOnScreen()) > 300; }));
  shot = Shot();
  QCOMPARE(BareBackgroundShows(shot), QString());
  QCOMPARE(CountNearKey(shot, WindowOnScreen(), 6), 0);

  // Nothing lost, and the label still glides.
  QCOMPARE(form->LabHir->Caption(), text);
  QCOMPARE(form->EdSebes->Text(), speed);
  QCOMPARE(form->SeMeret->Value(), size);
  QCOMPARE(form->LabHir->Font()->Color(), colour);
  QCOMPARE(form->Window()->frameGeometry(), place);
  QCOMPARE(QApplication::focusWidget(), focus);
  QVERIFY(form->Window()->isActiveWindow());
  const int left = form->LabHir->Left();
  QTRY_VERIFY(form->LabHir->Left() != left);
}

void CompositorTest::keyColouredTextShowsNothing() {
  TColorDialog::TestAnswer = [](TColor) -> std::optional<TColor> { return clMoneyGreen; };
  const QRect label = LabelOnScreen();
  QVERIFY(Area(label) - CountBlue(Shot(), label) > 300);
  QTest::mouseClick(form->BbSzin->Widget(), Qt::LeftButton);
  QCOMPARE(form->LabHir->Font()->Color(), clMoneyGreen);
  QVERIFY(WaitUntil([&] { return CountBlue(Shot(), label) == Area(label); }));
}

QTEST_MAIN(CompositorTest)
#include "test_compositor.moc"
