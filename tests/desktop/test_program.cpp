// The real program: it starts, maps its one window centred with openbox's frame around it, and
// the screen then shows only the frame, the settings panel and the text over the blue desktop.
#include "tests/desktop/desktop.h"

#include <QDir>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>

using namespace desktop;

class ProgramTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void cleanupTestCase();
  void windowIsCentredWithItsFrame();
  void screenShowsFramePanelAndText();
  void closingTheWindowEndsTheProgramCleanly();
  void windowNameIsLatin1InEveryLocale_data();
  void windowNameIsLatin1InEveryLocale();

 private:
  // A number that xwininfo or xprop printed after `label`.
  static QList<int> Numbers(const QString& text, const QString& label) {
    const auto m =
        QRegularExpression(QRegularExpression::escape(label) + QStringLiteral("([-\\d, ]+)"))
            .match(text);
    QList<int> out;
    if (!m.hasMatch()) return out;
    for (const QString& part : m.captured(1).split(QLatin1Char(','), Qt::SkipEmptyParts))
      out.append(part.trimmed().toInt());
    return out;
  }

  QProcess program;
  QString window;  // the program's client window, as xdotool names it
  QRect client;    // its place on the screen, without the frame
  QRect outer;     // with the frame
};

void ProgramTest::initTestCase() {
  const QString bin = qEnvironmentVariable("HIRFUT_BIN");
  QVERIFY2(!bin.isEmpty(), "HIRFUT_BIN is not set");
  PointerAway();
  program.setProcessChannelMode(QProcess::ForwardedChannels);
  program.start(bin, {});
  QVERIFY(program.waitForStarted());
  // The window is found by its class, which Qt takes from the program's name.
  QVERIFY(WaitUntil(
      [&] {
        const auto found = Run(QStringLiteral("xdotool"),
                               {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                QStringLiteral("--class"), QStringLiteral("hirfut")});
        if (!found || found->trimmed().isEmpty()) return false;
        window = found->split(QLatin1Char('\n'), Qt::SkipEmptyParts).last().trimmed();
        return true;
      },
      10000));
  // Wait until openbox has framed it and the program has fitted its size to the frame.
  QVERIFY(WaitUntil(
      [&] {
        const auto info = Run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
        const auto extents = Run(QStringLiteral("xprop"), {QStringLiteral("-id"), window,
                                                           QStringLiteral("_NET_FRAME_EXTENTS")});
        if (!info || !extents) return false;
        const QList<int> e = Numbers(*extents, QStringLiteral("= "));
        const QList<int> x = Numbers(*info, QStringLiteral("Absolute upper-left X:"));
        const QList<int> y = Numbers(*info, QStringLiteral("Absolute upper-left Y:"));
        const QList<int> w = Numbers(*info, QStringLiteral("Width:"));
        const QList<int> h = Numbers(*info, QStringLiteral("Height:"));
        if (e.size() != 4 || x.isEmpty() || y.isEmpty() || w.isEmpty() || h.isEmpty()) return false;
        client = QRect(x[0], y[0], w[0], h[0]);
        // _NET_FRAME_EXTENTS: left, right, top, bottom.
        outer = client.adjusted(-e[0], -e[2], e[1], e[3]);
        return outer.size() == QSize(418, 249);
      },
      5000));
}

void ProgramTest::cleanupTestCase() {
  harness::Stop(program, 3000);
}

void ProgramTest::windowIsCentredWithItsFrame() {
  QCOMPARE(outer.size(), QSize(418, 249));
  QCOMPARE(outer.topLeft(), QPoint((kScreen.width() - 418) / 2, (kScreen.height() - 249) / 2));
  const auto name =
      Run(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("_NET_WM_NAME")});
  QVERIFY(name.has_value());
  QVERIFY2(name->contains(QStringLiteral("\"Hírfutár\"")), qPrintable(*name));
  // The window manager is told the smallest size: 228 x 160 with the frame.
  const auto hints = Run(QStringLiteral("xprop"),
                         {QStringLiteral("-id"), window, QStringLiteral("WM_NORMAL_HINTS")});
  QVERIFY(hints.has_value());
  const QSize frame = outer.size() - client.size();
  QVERIFY2(hints->contains(QStringLiteral("minimum size: %1 by %2")
                               .arg(228 - frame.width())
                               .arg(160 - frame.height())),
           qPrintable(*hints));
}

void ProgramTest::screenShowsFramePanelAndText() {
  // Inside the window, 4 px of inner border and then the client area. At start the label stands
  // at 32, 80 and walks 5 px left every half second, on its row.
  const QPoint origin = client.topLeft() + QPoint(4, 4);
  const QRect panel = QRect(1, 0, 208, 73).translated(origin);
  const QRect textRow = QRect(0, 80, 408, 40).translated(origin);
  QImage shot;
  QVERIFY(WaitUntil(
      [&] {
        shot = GrabScreen();
        return CountDark(shot, textRow) > 300;
      },
      5000));
  QTemporaryDir dir;
  QVERIFY(dir.isValid());
  QVERIFY(shot.save(dir.filePath(QStringLiteral("hirfut.png"))));
  // A copy stays beside the test, to look at.
  shot.save(QDir::current().filePath(QStringLiteral("hirfut-desktop.png")));

  int outside = 0, inside = 0, frameDrawn = 0, panelDrawn = 0;
  for (int y = 0; y < shot.height(); ++y) {
    for (int x = 0; x < shot.width(); ++x) {
      const QPoint p(x, y);
      const bool blue = IsBlue(shot.pixel(p));
      if (!outer.contains(p)) {
        outside += blue ? 0 : 1;
      } else if (!client.contains(p)) {
        frameDrawn += blue ? 0 : 1;
      } else if (panel.contains(p)) {
        panelDrawn += blue ? 0 : 1;
      } else if (!textRow.contains(p)) {
        inside += blue ? 0 : 1;
      }
    }
  }
  QCOMPARE(outside, 0);
  QCOMPARE(inside, 0);
  // The frame is opaque (the title bar alone is 20 rows), the panel draws its controls.
  QVERIFY(frameDrawn > 418 * 15);
  QVERIFY(panelDrawn > 1500);
  QVERIFY(panelDrawn < Area(panel) / 2);
  QCOMPARE(program.state(), QProcess::Running);
}

void ProgramTest::closingTheWindowEndsTheProgramCleanly() {
  // Closed from the window manager (Alt+F4 in openbox), the program ends with status 0: no crash
  // while the windows and the Qt application are taken down.
  // The window manager closes the window that has the focus: on a busy machine the key has come
  // before openbox had given it the focus, and went to no window. Then it is pressed again.
  for (int attempt = 1; attempt <= 3 && program.state() != QProcess::NotRunning; ++attempt) {
    QVERIFY(Run(QStringLiteral("xdotool"),
                {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window}));
    QVERIFY(
        Run(QStringLiteral("xdotool"),
            {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("alt+F4")}));
    // The window manager asks the window to close, and the program takes its windows down: on a
    // busy two-core machine that has taken more than 5 s.
    if (program.waitForFinished(20000)) break;
    qWarning("the program still runs 20 s after Alt+F4 (press %d)", attempt);
  }
  QCOMPARE(program.state(), QProcess::NotRunning);
  QCOMPARE(program.exitStatus(), QProcess::NormalExit);
  QCOMPARE(program.exitCode(), 0);
}

void ProgramTest::windowNameIsLatin1InEveryLocale_data() {
  QTest::addColumn<QString>("locale");
  QTest::newRow("C locale") << QStringLiteral("C");
  QTest::newRow("UTF-8 locale") << QStringLiteral("C.UTF-8");
}

void ProgramTest::windowNameIsLatin1InEveryLocale() {
  // WM_NAME, which older window managers and tools read, holds Latin-1 typed STRING (as the ICCCM
  // wants) under any locale: Qt wrote the locale's bytes there, UTF-8 under LANG=C too, and tools
  // then showed "HÃ­rfutÃ¡r".
  QFETCH(QString, locale);
  QProcess other;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove(QStringLiteral("LANGUAGE"));
  env.insert(QStringLiteral("LANG"), locale);
  env.insert(QStringLiteral("LC_ALL"), locale);
  other.setProcessEnvironment(env);
  other.setProcessChannelMode(QProcess::ForwardedChannels);
  other.start(qEnvironmentVariable("HIRFUT_BIN"), {});
  QVERIFY(other.waitForStarted());
  const auto stop = qScopeGuard([&] {
    other.kill();
    other.waitForFinished(3000);
  });
  QString id;
  QVERIFY(WaitUntil(
      [&] {
        const auto found = Run(
            QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
             QString::number(other.processId()), QStringLiteral("--name"), QStringLiteral(".")});
        if (!found || found->trimmed().isEmpty()) return false;
        id = found->split(QLatin1Char('\n'), Qt::SkipEmptyParts).last().trimmed();
        return true;
      },
      10000));
  // xprop in the C locale shows each byte above 127 as an octal escape: í is 355, á 341.
  QProcess xprop;
  QProcessEnvironment plain = QProcessEnvironment::systemEnvironment();
  plain.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
  xprop.setProcessEnvironment(plain);
  xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("WM_NAME")});
  QVERIFY(xprop.waitForFinished(5000));
  QCOMPARE(QString::fromLatin1(xprop.readAllStandardOutput()).trimmed(),
           QStringLiteral(R"(WM_NAME(STRING) = "H\355rfut\341r")"));
}

QTEST_MAIN(ProgramTest)
#include "test_program.moc"
