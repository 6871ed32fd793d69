// The real window with a compositing manager (xcompmgr) on the X display, over a window of a known
// colour: smoothed text, nothing near the key colour, clicks through the holes to the window
// below, and the change of path when the compositing manager stops and starts again.
#include "forms/seethrough.h"
#include "tests/desktop/desktop.h"
#include "tests/desktop/xshape.h"

#include <QtGui/qguiapplication_platform.h>
#include <QMouseEvent>
#include <QToolTip>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>

using namespace desktop;
using xshape::ServerShape;
using xshape::Settle;
using xshape::X;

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

int CountNearKey(const QImage& shot, const QRect& rect, int levels) {
  return int(
      pixels::Count(shot, rect, [&](QRgb c, int, int) { return pixels::NearKey(c, levels); }));
}

// Pixels blended from black text and the blue behind it: the blue darkened evenly on all three
// channels, neither the blue itself nor black.
int CountBlended(const QImage& shot, const QRect& rect) {
  return int(
      pixels::Count(shot, rect, [](QRgb c, int, int) { return pixels::Darkened(c, kBlue); }));
}

// The screen once the window's shape has caught up with its last paint. The shape follows each
// paint a moment later, in a call of its own; a test's event loop may stop between the two, which
// the program's never does long enough for a user to see.
QImage Shot() {
  QCoreApplication::sendPostedEvents();
  return GrabScreen();
}

bool BoundingShaped(xcb_window_t window) {
  const auto reply =
      xcb::Hold(xcb_shape_query_extents_reply(X(), xcb_shape_query_extents(X(), window), nullptr));
  return reply && reply->bounding_shaped != 0;
}

// The window manager's frame round a window (its top-level ancestor), and the window's place in
// it.
xcb_window_t FrameOf(xcb_window_t window, QRect* place) {
  xcb_window_t top = window;
  for (;;) {
    const auto tree = xcb::Hold(xcb_query_tree_reply(X(), xcb_query_tree(X(), top), nullptr));
    if (!tree) return XCB_NONE;
    if (tree->parent == tree->root) break;
    top = tree->parent;
  }
  const auto at = xcb::Hold(xcb_translate_coordinates_reply(
      X(), xcb_translate_coordinates(X(), window, top, 0, 0), nullptr));
  const auto own = xcb::Hold(xcb_get_geometry_reply(X(), xcb_get_geometry(X(), window), nullptr));
  if (at && own) *place = QRect(at->dst_x, at->dst_y, own->width, own->height);
  return top;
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
  void serverHoldsTheInputShapes();
  void settingsPanelTakesThePointer_data();
  void settingsPanelTakesThePointer();
  void compositorStopsAndStartsAgain();
  void keyColouredTextShowsNothing();
  void compositorStartingLaterLeavesTheShapePath();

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

namespace {
// Whether a compositing manager owns the screen's selection.
bool CompositorOwnsTheScreen() {
  const xcb_atom_t atom = xcb::Atom(X(), "_NET_WM_CM_S0");
  if (atom == XCB_NONE) return false;
  const auto owner =
      xcb::Hold(xcb_get_selection_owner_reply(X(), xcb_get_selection_owner(X(), atom), nullptr));
  return owner && owner->owner != XCB_NONE;
}
}  // namespace

bool CompositorTest::StartCompositor() {
  compositor = std::make_unique<QProcess>();
  // HIRFUT_COMPOSITOR=picom runs picom instead (with XRender: Xvfb has no GL).
  if (qEnvironmentVariable("HIRFUT_COMPOSITOR") == QLatin1String("picom"))
    compositor->start(QStringLiteral("picom"),
                      {QStringLiteral("--backend"), QStringLiteral("xrender"),
                       QStringLiteral("--config"), QStringLiteral("/dev/null")});
  else
    compositor->start(QStringLiteral("xcompmgr"), {});
  if (!compositor->waitForStarted(5000)) return false;
  // It runs once it owns the screen's selection: a window made from then on is made for it.
  return WaitUntil(CompositorOwnsTheScreen, 10000);
}

void CompositorTest::StopCompositor() {
  if (!compositor) return;
  harness::Stop(*compositor);
  compositor.reset();
  // Gone once the server has taken its selection back: a window made before that is made for it.
  QVERIFY(WaitUntil([] { return !CompositorOwnsTheScreen(); }, 10000));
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
  QVERIFY2(Click(hole), "xdotool failed");
  QTRY_COMPARE(backdrop->presses, QList<QPoint>{hole});
  QVERIFY(Click(stop));
  QTRY_COMPARE(form->EdSebes->Text(), QStringLiteral("0"));
  QCOMPARE(backdrop->presses, QList<QPoint>{hole});
  PointerAway();
}

void CompositorTest::serverHoldsTheInputShapes() {
  // The window is drawn whole; it and its frame take the pointer on its painted pixels and on
  // the settings panel, the frame round it as well. Looked at many times, while the label glides
  // and once the window is made larger (the frame with it).
  form->Timer1->SetEnabled(true);
  const auto window = static_cast<xcb_window_t>(form->Window()->winId());
  auto check = [&]() -> QString {
    const QRegion input = form->ColorKeyMask() + form->PointerAreas();
    if (BoundingShaped(window)) return QStringLiteral("the window has a bounding shape");
    if (ServerShape(window, XCB_SHAPE_SK_INPUT) != input)
      return QStringLiteral("the window's input shape is not what the window keeps");
    QRect place;
    const xcb_window_t frame = FrameOf(window, &place);
    if (frame == window) return QStringLiteral("no frame");
    // Over the window the frame takes the pointer where the window does (round it, where its
    // window manager likes).
    const QRegion frameInput = ServerShape(frame, XCB_SHAPE_SK_INPUT);
    if (frameInput.intersected(place) != input.translated(place.topLeft()))
      return QStringLiteral("over the window the frame's input shape is not the window's");
    if (!frameInput.contains(QRect(place.left(), 0, place.width(), place.top())))
      return QStringLiteral("the frame's title bar takes no pointer");
    return QString();
  };
  auto lookOver = [&](int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
      Spin(37);
      Settle();
      // (Openbox copies the window's input shape over its frame's on every step, and the
      // frame's is set again right after: a look may fall between the two.)
      QString wrong;
      QVERIFY2(WaitUntil([&] { return (wrong = check()).isEmpty(); }, 2000), qPrintable(wrong));
    }
  };
  QString wrong;
  QVERIFY2(WaitUntil([&] { return (wrong = check()).isEmpty(); }), qPrintable(wrong));
  // The settings panel is in it, the bare background right of it is not.
  const QRegion input = ServerShape(window, XCB_SHAPE_SK_INPUT);
  const QPoint client = form->ClientWidget()->mapTo(form->Window(), QPoint(0, 0));
  QVERIFY(input.contains(QRect(QPoint(1, 0) + client, QSize(208, 73))));
  QVERIFY(!input.intersects(QRect(QPoint(215, 2) + client, QSize(185, 70))));
  lookOver(1000);
  const QSize before = form->Window()->size();
  form->SetBounds(form->Left(), form->Top(), form->Width() + 60, form->Height() + 30);
  QVERIFY2(WaitUntil([&] {
             return form->Window()->size().width() == before.width() + 60 &&
                    (wrong = check()).isEmpty();
           }),
           qPrintable(wrong));
  lookOver(500);
}

void CompositorTest::settingsPanelTakesThePointer_data() {
  QTest::addColumn<QPoint>("place");
  QTest::addColumn<QString>("hint");
  QTest::addColumn<QString>("focus");
  QTest::newRow("free spot inside the settings frame")
      << QPoint(115, 67) << QStringLiteral("Beállítások") << QString();
  QTest::newRow("see-through background of the text field")
      << QPoint(180, 20) << QStringLiteral("Szöveg") << QStringLiteral("EdSzoveg");
  QTest::newRow("see-through background of the speed field")
      << QPoint(173, 57) << QStringLiteral("Sebesség") << QStringLiteral("EdSebes");
}

void CompositorTest::settingsPanelTakesThePointer() {
  // A real click through the X server on a see-through pixel of the panel reaches the window,
  // which keeps the focus; resting there shows the hint.
  QFETCH(QPoint, place);
  QFETCH(QString, hint);
  QFETCH(QString, focus);
  form->SeMeret->SetFocus();
  QVERIFY(WaitUntil([] { return !QToolTip::isVisible(); }));
  const QPoint p = OnScreen(*form, place);
  QVERIFY(CountBlue(Shot(), QRect(p, QSize(1, 1))) == 1);
  QVERIFY2(Click(p), "xdotool failed");
  QVERIFY(WaitUntil([] { return QToolTip::isVisible(); }, 3000));
  QCOMPARE(QToolTip::text(), hint);
  QCOMPARE(backdrop->presses, QList<QPoint>());
  QVERIFY(form->Window()->isActiveWindow());
  auto* focused =
      focus.isEmpty() ? form->SeMeret : dynamic_cast<TWinControl*>(FindComponent(*form, focus));
  QVERIFY(focused != nullptr);
  QTRY_VERIFY(focused->Focused());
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
  // The window carries no bounding shape on the alpha path (KWin would take its frame away): once
  // the compositing manager has gone its holes show black until the shape path has cut them, a
  // moment after the path changed (bench/keywatch measures how long; the limit here is one that
  // holds on a busy machine). They never show the key colour.
  QElapsedTimer clock;
  clock.start();
  qint64 toShape = -1, toHoles = -1;
  QString green;
  while (clock.elapsed() < 10000) {
    const QImage shot = Shot();
    const int near = CountNearKey(shot, WindowOnScreen(), 6);
    if (near > 0 && green.isEmpty())
      green = QStringLiteral("%1 pixels near the key colour after %2 ms")
                  .arg(near)
                  .arg(clock.elapsed());
    if (toShape < 0 && form->SeeThroughPath() == TSeeThroughPath::Shape) toShape = clock.elapsed();
    if (toShape >= 0 && BareBackgroundShows(shot).isEmpty()) {
      toHoles = clock.elapsed();
      break;
    }
    Spin(5);
  }
  QCOMPARE(form->SeeThroughPath(), TSeeThroughPath::Shape);
  QVERIFY2(green.isEmpty(), qPrintable(green));
  QVERIFY2(toHoles >= 0 && toHoles - toShape <= 1000,
           qPrintable(QStringLiteral("the holes were cut %1 ms after the path changed")
                          .arg(toHoles - toShape)));
  qInfo("the holes showed the backdrop again %lld ms after the compositing manager stopped",
        toHoles);
  // The window and its frame take the pointer wherever they are seen again.
  const auto window = static_cast<xcb_window_t>(form->Window()->winId());
  QRect inFrame;
  const xcb_window_t frame = FrameOf(window, &inFrame);
  QCOMPARE(ServerShape(window, XCB_SHAPE_SK_INPUT), QRegion(QRect(QPoint(), inFrame.size())));
  QVERIFY(ServerShape(frame, XCB_SHAPE_SK_INPUT).contains(inFrame));
  QVERIFY(WaitUntil([&] { return CountBlended(Shot(), LabelOnScreen()) == 0; }, 10000));
  // The window made for a compositing manager keeps its alpha channel: the X server shows it
  // itself now, and a step of it shows black for a moment now and then (bench/keywatch counts
  // how often). The holes show the backdrop once it has passed; the key colour never shows.
  QImage shot;
  QString bare;
  QVERIFY2(WaitUntil([&] { return (bare = BareBackgroundShows(shot = Shot())).isEmpty(); }),
           qPrintable(bare));
  QCOMPARE(CountNearKey(shot, WindowOnScreen(), 6), 0);
  QVERIFY(CountDark(shot, LabelOnScreen()) > 300);
  // Openbox made the frame with the window's visual: where the frame's shape still held a pixel
  // the window had left, the frame's own background would show black. The frame takes each new
  // shape of the window at once, not only once openbox has copied it (openbox is held off here).
  form->Timer1->SetEnabled(false);
  {
    const QRegion before = ServerShape(window, XCB_SHAPE_SK_BOUNDING);
    xshape::ServerHeld held;
    form->LabHir->SetLeft(form->LabHir->Left() - 40);
    QTRY_VERIFY(ServerShape(window, XCB_SHAPE_SK_BOUNDING) != before);
    QCOMPARE(ServerShape(frame, XCB_SHAPE_SK_BOUNDING)
                 .intersected(inFrame)
                 .translated(-inFrame.topLeft()),
             ServerShape(window, XCB_SHAPE_SK_BOUNDING));
  }
  form->Timer1->SetEnabled(true);

  QVERIFY(StartCompositor());
  clock.restart();
  QTRY_COMPARE_WITH_TIMEOUT(form->SeeThroughPath(), TSeeThroughPath::Alpha, 10000);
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

void CompositorTest::compositorStartingLaterLeavesTheShapePath() {
  // A window made while no compositing manager runs has no alpha channel: the X server draws it
  // straight onto the screen. A compositing manager that comes later shows it through its shape;
  // the window is not made again.
  form.reset();
  StopCompositor();
  form = ShowForm(true);
  QCOMPARE(form->SeeThroughPath(), TSeeThroughPath::Shape);
  const auto window = static_cast<xcb_window_t>(form->Window()->winId());
  const auto geometry =
      xcb::Hold(xcb_get_geometry_reply(X(), xcb_get_geometry(X(), window), nullptr));
  QVERIFY(geometry != nullptr);
  QCOMPARE(int(geometry->depth), 24);
  QVERIFY(StartCompositor());
  Spin(1000);
  QCOMPARE(form->SeeThroughPath(), TSeeThroughPath::Shape);
  QCOMPARE(static_cast<xcb_window_t>(form->Window()->winId()), window);
  // Gliding under it: the holes show the backdrop, nothing near the key colour, hard-edged text.
  for (int i = 0; i < 5; ++i) {
    Spin(130);
    const QImage shot = Shot();
    QCOMPARE(BareBackgroundShows(shot), QString());
    QCOMPARE(CountNearKey(shot, WindowOnScreen(), 6), 0);
    QCOMPARE(CountBlended(shot, LabelOnScreen()), 0);
    QVERIFY(CountDark(shot, LabelOnScreen()) > 300);
  }
}

QTEST_MAIN(CompositorTest)
#include "test_compositor.moc"
