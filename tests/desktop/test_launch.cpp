// The program as a desktop starts it, on a real X display: in a Wayland session that also offers
// XWayland it comes up on X; at a scale factor of 2 its window, panel, pictures and text are all
// twice as large and nothing is cut off.
#include "forms/application.h"
#include "forms/graphics.h"
#include "forms/platform.h"
#include "tests/harness/harness.h"

#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

const QString kTitle = QStringLiteral("Hírfutár");

using Window = harness::XGeometry;

// The ticker window on the X display, when there is one.
std::optional<Window> FindWindow() {
  return harness::ReadGeometry({QStringLiteral("-name"), kTitle});
}

// The program, started as the launcher does, with some variables changed (an empty value removes
// the variable).
std::unique_ptr<QProcess> Start(const QList<QPair<QString, QString>>& changes) {
  auto p = std::make_unique<QProcess>();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove(QStringLiteral("QT_QPA_PLATFORM"));
  for (const auto& [name, value] : changes) {
    if (value.isEmpty())
      env.remove(name);
    else
      env.insert(name, value);
  }
  p->setProcessEnvironment(env);
  p->start(qEnvironmentVariable("HIRFUT_BIN"), {});
  return p;
}

using harness::Stop;

// The window once it is on the screen, or nothing after ten seconds.
std::optional<Window> WaitForWindow(QProcess& p) {
  for (int i = 0; i < 100 && p.state() != QProcess::NotRunning; ++i) {
    if (auto w = FindWindow(); w && w->client.width() > 0) return w;
    QTest::qWait(100);
  }
  return std::nullopt;
}

// The longest run of one colour in a row.
QRect LongestRun(const QImage& image, int y, int x0, int x1, QRgb colour) {
  QRect best;
  for (int x = x0; x < x1;) {
    if (image.pixel(x, y) != colour) {
      ++x;
      continue;
    }
    const int start = x;
    while (x < x1 && image.pixel(x, y) == colour) ++x;
    if (x - start > best.width()) best = QRect(start, y, x - start, 1);
  }
  return best;
}

// The bounding box of the dark pixels (text and picture outlines) in an area.
QRect InkBox(const QImage& image, const QRect& area) {
  QRect box;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      const QRgb c = image.pixel(x, y);
      if (qRed(c) + qGreen(c) + qBlue(c) < 150) box |= QRect(x, y, 1, 1);
    }
  return box;
}

// What the screen shows of the ticker window, measured in the window's own pixels.
struct Measures {
  Window window;
  QRect bevelTop;     // the settings frame's shadow line along its top
  QRect bevelBottom;  // its highlight line along the bottom
  QRect pauseInk;     // the pause picture's outline
  QRect fieldInk;     // the text field's text
  QRect labelInk;     // the ticker text
  int keyPixels = 0;  // pixels in the key colour, which should all be see-through
};

Measures Measure(const Window& w, int scale) {
  Measures m;
  m.window = w;
  const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
      QImage::Format_RGB32);
  const QImage image = screen.copy(w.client);
  const QRgb shadow = qRgb(128, 128, 128), highlight = qRgb(255, 255, 255);
  // The frame's lines are the longest grey and white runs across the top of the window.
  const int panelBottom = 90 * scale;
  for (int y = 0; y < panelBottom; ++y) {
    const QRect grey = LongestRun(image, y, 0, image.width(), shadow);
    if (m.bevelTop.isNull() && grey.width() >= 150 * scale) m.bevelTop = grey;
    const QRect white = LongestRun(image, y, 0, image.width(), highlight);
    if (white.width() >= 150 * scale) m.bevelBottom = white;
  }
  // Places from the layout (client area at 4, 4): the pause button, the text field, the label.
  m.pauseInk = InkBox(image, QRect(126 * scale, 44 * scale, 23 * scale, 22 * scale));
  m.fieldInk = InkBox(image, QRect(14 * scale, 14 * scale, 185 * scale, 18 * scale));
  m.labelInk = InkBox(image, QRect(0, 80 * scale, image.width(), image.height() - 80 * scale));
  const QRgb key = ColorToQColor(clMoneyGreen).rgb();
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) m.keyPixels += image.pixel(x, y) == key ? 1 : 0;
  return m;
}

}  // namespace

class LaunchTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    QVERIFY2(!qEnvironmentVariableIsEmpty("HIRFUT_BIN"), "HIRFUT_BIN names the program");
    // The pointer away from the window: on the text it would strike it through.
    QCursor::setPos(2, 2);
  }
  void init() { QVERIFY2(!FindWindow(), "a ticker window is still open"); }

  void platformChoice_data();
  void platformChoice();
  void waylandSessionRunsOnXWayland();
  void chosenPlatformIsKept();
  void scaleTwoDoublesEverything();
};

void LaunchTest::platformChoice_data() {
  QTest::addColumn<QByteArray>("requested");
  QTest::addColumn<QByteArray>("display");
  QTest::addColumn<QByteArray>("expected");
  QTest::newRow("X session") << QByteArray() << QByteArray(":0") << QByteArray("xcb");
  QTest::newRow("Wayland with XWayland") << QByteArray() << QByteArray(":1") << QByteArray("xcb");
  QTest::newRow("Wayland only: Qt's own choice") << QByteArray() << QByteArray() << QByteArray();
  QTest::newRow("user's wayland kept")
      << QByteArray("wayland") << QByteArray(":0") << QByteArray("wayland");
  QTest::newRow("user's offscreen kept")
      << QByteArray("offscreen") << QByteArray() << QByteArray("offscreen");
}

void LaunchTest::platformChoice() {
  QFETCH(QByteArray, requested);
  QFETCH(QByteArray, display);
  QFETCH(QByteArray, expected);
  QCOMPARE(ChoosePlatform(requested, display), expected);
}

void LaunchTest::waylandSessionRunsOnXWayland() {
  // A Wayland session whose compositor is not there: on Wayland the program could not start, on
  // the X display beside it (what XWayland offers) it does.
  auto p = Start({{QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("hirfut-test-no-compositor")},
                  {QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland")}});
  const auto w = WaitForWindow(*p);
  Stop(*p);
  const QString errors = QString::fromLocal8Bit(p->readAllStandardError());
  QVERIFY2(w.has_value(), qPrintable("no ticker window on the X display; " + errors));
  // Qt would fall back to X by itself after a failed try at Wayland, with a warning; the program
  // goes to X without trying.
  QVERIFY2(!errors.contains(QLatin1String("wayland"), Qt::CaseInsensitive), qPrintable(errors));
}

void LaunchTest::chosenPlatformIsKept() {
  // The user's QT_QPA_PLATFORM wins over the X display: with no compositor the program cannot
  // start, and it does not fall back to X behind the user's back.
  auto p =
      Start({{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland")},
             {QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("hirfut-test-no-compositor")}});
  const bool ended = p->waitForFinished(20000);
  const bool window = FindWindow().has_value();
  Stop(*p);
  QVERIFY(ended);
  QVERIFY(p->exitStatus() != QProcess::NormalExit || p->exitCode() != 0);
  QVERIFY(!window);
}

void LaunchTest::scaleTwoDoublesEverything() {
  Measures m[2];
  for (int scale : {1, 2}) {
    auto p =
        Start({{QStringLiteral("QT_SCALE_FACTOR"), scale == 2 ? QStringLiteral("2") : QString()}});
    const auto w = WaitForWindow(*p);
    QVERIFY2(w.has_value(), qPrintable(QStringLiteral("no window at scale %1: ").arg(scale) +
                                       QString::fromLocal8Bit(p->readAllStandardError())));
    // The window manager frames the window, then the program fits its window into the frame:
    // the outer size is its own (418 x 249) and the frame stands centred on the screen. Only then
    // does the window stand where it stays.
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size() / scale;
    const QRect placed(QPoint((screen.width() - 418) / 2, (screen.height() - 249) / 2) * scale,
                       QSize(418, 249) * scale);
    auto fitted = [placed](const std::optional<Window>& x) {
      if (!x || x->frame.isNull()) return false;
      const QRect outer = x->Outer();
      return qAbs(outer.left() - placed.left()) <= 1 && qAbs(outer.top() - placed.top()) <= 1 &&
             qAbs(outer.width() - placed.width()) <= 3 &&
             qAbs(outer.height() - placed.height()) <= 3;
    };
    std::optional<Window> framed;
    QTRY_VERIFY2_WITH_TIMEOUT(
        fitted(framed = FindWindow()),
        qPrintable(QStringLiteral("at scale %1 the window is not framed and "
                                  "fitted in %2 (is a window manager running?)")
                       .arg(scale)
                       .arg(QDebug::toString(placed))),
        10000);
    const Window now = *framed;
    // The first paints: the panel's frame lines and the ticker text are on the screen.
    Measures best;
    QTRY_VERIFY_WITH_TIMEOUT(
        (best = Measure(now, scale),
         !best.bevelTop.isNull() && !best.bevelBottom.isNull() && !best.labelInk.isNull()),
        10000);
    // The text moves every half second and the shape follows each repaint a moment later: of a
    // few pictures, the one taken after the shape caught up shows the least key colour and the
    // most text.
    auto better = [](const Measures& a, const Measures& b) {
      if (a.keyPixels != b.keyPixels) return a.keyPixels < b.keyPixels;
      return a.labelInk.width() * a.labelInk.height() > b.labelInk.width() * b.labelInk.height();
    };
    for (int i = 0; i < 3; ++i) {
      QTest::qWait(150);
      const Measures next = Measure(now, scale);
      if (better(next, best)) best = next;
    }
    m[scale - 1] = best;
    Stop(*p);
    QTRY_VERIFY(!FindWindow());
  }
  const Measures& one = m[0];
  const Measures& two = m[1];
  for (const Measures& x : m)
    qInfo() << "outer" << x.window.Outer() << "frame top" << x.bevelTop << "bottom" << x.bevelBottom
            << "pause" << x.pauseInk << "field text" << x.fieldInk << "ticker text" << x.labelInk
            << "key-colour pixels" << x.keyPixels;
  auto near = [](int actual, int expected, int slack) { return qAbs(actual - expected) <= slack; };
  auto describe = [](const char* what, const QRect& a, const QRect& b) {
    QString s;
    QDebug(&s) << what << "at scale 1:" << a << "at scale 2:" << b;
    return s;
  };

  // The window: the outer size doubles; the frame, drawn by the window manager, does not scale.
  const QSize outer1 = one.window.Outer().size(), outer2 = two.window.Outer().size();
  QVERIFY2(
      near(outer2.width(), 2 * outer1.width(), 3) && near(outer2.height(), 2 * outer1.height(), 3),
      qPrintable(describe("outer", one.window.Outer(), two.window.Outer())));
  QVERIFY2(one.window.client.width() > 0 && two.window.client.width() > 0, "no window size");

  // The settings frame: its lines at twice their places, twice as long.
  for (auto [what, a, b] : {std::tuple{"frame top", one.bevelTop, two.bevelTop},
                            std::tuple{"frame bottom", one.bevelBottom, two.bevelBottom}}) {
    QVERIFY2(!a.isNull() && !b.isNull(), qPrintable(describe(what, a, b)));
    QVERIFY2(near(b.left(), 2 * a.left(), 2) && near(b.top(), 2 * a.top(), 2) &&
                 near(b.width(), 2 * a.width(), 3),
             qPrintable(describe(what, a, b)));
  }

  // The pictures: the pause picture's outline is twice as large.
  QVERIFY2(!one.pauseInk.isNull() && near(two.pauseInk.width(), 2 * one.pauseInk.width(), 1) &&
               near(two.pauseInk.height(), 2 * one.pauseInk.height(), 1),
           qPrintable(describe("pause picture", one.pauseInk, two.pauseInk)));

  // The fonts: the field's text and the ticker text twice as tall and wide, give or take the
  // hinting of a font at another pixel size.
  for (auto [what, a, b] : {std::tuple{"field text", one.fieldInk, two.fieldInk},
                            std::tuple{"ticker text", one.labelInk, two.labelInk}}) {
    QVERIFY2(!a.isNull() && near(b.height(), 2 * a.height(), 4) &&
                 near(b.width(), 2 * a.width(), a.width() / 20 + 4),
             qPrintable(describe(what, a, b)));
  }
  // Nothing cut off: the ticker text stands clear of the window's edges.
  const QRect inside2(QPoint(0, 0), two.window.client.size());
  QVERIFY2(inside2.adjusted(1, 1, -1, -1).contains(two.labelInk),
           qPrintable(describe("ticker text", one.labelInk, two.labelInk)));

  // The see-through key colour shows nowhere.
  QCOMPARE(one.keyPixels, 0);
  QCOMPARE(two.keyPixels, 0);
}

QTEST_MAIN(LaunchTest)
#include "test_launch.moc"
