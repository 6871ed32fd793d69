// The real program at the scale factors desktops use, on X with and without a compositing manager
// (xcompmgr): no pixel of its window shows the key colour or comes near it, and the desktop shows
// through.
#include "forms/graphics.h"
#include "tests/harness/harness.h"
#include "tests/harness/pixels.h"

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

// The ticker's own window (inside the window manager's frame), in screen pixels.
std::optional<QRect> FindWindow() {
  const auto g = harness::ReadGeometry({QStringLiteral("-name"), QStringLiteral("Hírfutár")});
  if (!g || g->client.width() <= 0) return std::nullopt;
  return g->client;
}

// How far a pixel may stay from the key colour on every channel and still count as near it: a
// control's smoothed edge half over the key colour, or a faint shadow on it, comes this close.
constexpr int kNearLevels = 12;

struct Look {
  int key = 0;      // pixels exactly in the key colour
  int nearKey = 0;  // other pixels within kNearLevels of it
  int desktop = 0;  // pixels in the desktop's colour
  int total = 0;
  QString where;  // the first few pixels near the key colour, in window coordinates
};

Look Measure(const QRect& window) {
  const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
      QImage::Format_RGB32);
  const QRgb desktop = pixels::DesktopColour(screen);
  const QRgb key = pixels::Rgb(ColorToQColor(clMoneyGreen).rgb());
  Look look;
  look.total = int(pixels::Count(screen, window, [](QRgb, int, int) { return true; }));
  look.key = int(pixels::Count(screen, window, [&](QRgb c, int, int) { return c == key; }));
  look.desktop = int(pixels::Count(screen, window, [&](QRgb c, int, int) { return c == desktop; }));
  look.nearKey = int(pixels::Count(screen, window, [&](QRgb c, int x, int y) {
    if (c == key || !pixels::NearKey(c, kNearLevels)) return false;
    if (look.where.count(QLatin1Char('(')) < 8)
      look.where += QStringLiteral(" (%1,%2)=%3,%4,%5")
                        .arg(x - window.left())
                        .arg(y - window.top())
                        .arg(qRed(c))
                        .arg(qGreen(c))
                        .arg(qBlue(c));
    return true;
  }));
  return look;
}

using harness::Stop;

}  // namespace

class ScalesTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    QVERIFY2(!qEnvironmentVariableIsEmpty("HIRFUT_BIN"), "HIRFUT_BIN names the program");
    // The pointer away from the window: on the text it would strike it through.
    QCursor::setPos(2, 2);
  }
  void cleanup() {
    if (compositor) Stop(*compositor);
    compositor.reset();
  }
  void noKeyColourAtAnyScale_data();
  void noKeyColourAtAnyScale();

 private:
  std::unique_ptr<QProcess> compositor;
};

void ScalesTest::noKeyColourAtAnyScale_data() {
  QTest::addColumn<QString>("scale");
  QTest::addColumn<bool>("composited");
  for (const char* s : {"1", "1.25", "1.5", "2", "3"}) {
    QTest::addRow("scale %s, shape path", s) << QString::fromLatin1(s) << false;
    QTest::addRow("scale %s, alpha path", s) << QString::fromLatin1(s) << true;
  }
}

void ScalesTest::noKeyColourAtAnyScale() {
  QFETCH(QString, scale);
  QFETCH(bool, composited);
  if (composited) {
    compositor = std::make_unique<QProcess>();
    compositor->start(QStringLiteral("xcompmgr"), {});
    QVERIFY2(compositor->waitForStarted(5000), "xcompmgr did not start");
  }
  QProcess program;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove(QStringLiteral("QT_QPA_PLATFORM"));
  env.insert(QStringLiteral("QT_SCALE_FACTOR"), scale);
  program.setProcessEnvironment(env);
  program.start(qEnvironmentVariable("HIRFUT_BIN"), {});
  std::optional<QRect> window;
  for (int i = 0; i < 100 && !window && program.state() != QProcess::NotRunning; ++i) {
    QTest::qWait(100);
    window = FindWindow();
  }
  QVERIFY2(window.has_value(), program.readAllStandardError().constData());
  // The text moves every half second and the shape follows each repaint a moment later: of a few
  // pictures, the one taken between the two shows the most key colour.
  QTest::qWait(1000);
  window = FindWindow();
  QVERIFY(window.has_value());
  Look best = Measure(*window);
  for (int i = 0; i < 4 && (best.key > 0 || best.nearKey > 0); ++i) {
    QTest::qWait(120);
    const Look next = Measure(*window);
    if (next.key + next.nearKey < best.key + best.nearKey) best = next;
  }
  Stop(program);
  qInfo("%s x %d x %d: %d key-colour pixels, %d near it, %d of %d the desktop", qPrintable(scale),
        window->width(), window->height(), best.key, best.nearKey, best.desktop, best.total);
  QCOMPARE(best.key, 0);
  // On the shape path the controls' rounded corners lie over the key colour: blended with it
  // they would show as pale green specks, neither hole nor control. Where the window has an alpha
  // channel a pixel this near the key colour over the desktop would be an opaque one.
  QVERIFY2(
      best.nearKey == 0,
      qPrintable(
          QStringLiteral("%1 pixels near the key colour:%2").arg(best.nearKey).arg(best.where)));
  QVERIFY2(best.desktop * 2 > best.total, "the desktop does not show through");
}

QTEST_MAIN(ScalesTest)
#include "test_scales.moc"
