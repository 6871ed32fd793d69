// Speed, pause and stop: the speed field, the arrows, the pause and stop buttons and the timer's
// pace that follows them.
#include "tests/fixture.h"

#include <QLineEdit>

#include <QElapsedTimer>
#include <QThread>
#include <QtTest>

class SpeedTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { Application->Initialize(); }
  void init() {
    form = MakeStillForm();
    form->Show();
    QVERIFY(QTest::qWaitForWindowExposed(form->Window()));
  }
  void cleanup() { form.reset(); }

  void states_data();
  void states();
  void speedFieldText_data();
  void speedFieldText();
  void equalIntervalKeepsTheCountdown();
  void newIntervalBringsTheNextTickSoon();

 private:
  void Run(const QString& action);
  void Type(const QString& text);
  std::unique_ptr<TForm1> form;
};

// Types into the speed field over the whole of its text, as a user who selected it all.
void SpeedTest::Type(const QString& text) {
  form->EdSebes->LineEdit()->selectAll();
  if (text.isEmpty()) {
    QTest::keyClick(form->EdSebes->Widget(), Qt::Key_Delete);
  } else {
    QTest::keyClicks(form->EdSebes->Widget(), text);
  }
}

// One user action: "right"/"left" arrow clicks, "up"/"down" keys in the field, "pause", "double"
// (a double click on the pause button), "stop" (a mouse click on the stop button), "set=T" (the
// field's text set to T) or "type=T" (T typed over it); "*n" repeats it n times.
void SpeedTest::Run(const QString& action) {
  QString name = action;
  int times = 1;
  if (const int star = int(name.indexOf(QLatin1Char('*'))); star >= 0) {
    times = name.mid(star + 1).toInt();
    name.truncate(star);
  }
  const QPoint pause = form->SbPause->BoundsRect().center() + form->ClientWidget()->pos();
  for (int i = 0; i < times; ++i) {
    if (name == QLatin1String("right")) {
      form->UdSebes->Step(+1);
    } else if (name == QLatin1String("left")) {
      form->UdSebes->Step(-1);
    } else if (name == QLatin1String("up")) {
      QTest::keyClick(form->EdSebes->Widget(), Qt::Key_Up);
    } else if (name == QLatin1String("down")) {
      QTest::keyClick(form->EdSebes->Widget(), Qt::Key_Down);
    } else if (name == QLatin1String("pause")) {
      form->SbPause->Click();
    } else if (name == QLatin1String("double")) {
      QTest::mouseDClick(form->Window()->windowHandle(), Qt::LeftButton, {}, pause);
    } else if (name == QLatin1String("stop")) {
      QTest::mouseClick(form->BbStop->Widget(), Qt::LeftButton);
    } else if (name.startsWith(QLatin1String("set="))) {
      form->EdSebes->SetText(name.mid(4));
    } else if (name.startsWith(QLatin1String("type="))) {
      Type(name.mid(5));
    } else {
      QFAIL(qPrintable(QStringLiteral("unknown action ") + action));
    }
  }
}

void SpeedTest::states_data() {
  QTest::addColumn<QString>("actions");
  QTest::addColumn<int>("speed");
  QTest::addColumn<int>("interval");
  QTest::addColumn<bool>("stopEnabled");
  QTest::addColumn<bool>("down");
  QTest::addColumn<int>("tag");

  QTest::newRow("start") << "" << -5 << 500 << true << false << 0;
  QTest::newRow("pause at -5") << "pause" << 0 << 1000 << false << true << -5;
  QTest::newRow("pause at -5 and resume") << "pause pause" << -5 << 50 << true << false << -5;
  QTest::newRow("double click pauses and resumes") << "double" << -5 << 50 << true << false << -5;
  QTest::newRow("stop at start") << "stop" << 0 << 1000 << false << false << 0;
  QTest::newRow("stop is ignored while paused") << "pause stop" << 0 << 1000 << false << true << -5;
  QTest::newRow("moving at 7 after a pause at -5, stop, pause: back at -5")
      << "pause set=7 stop pause" << -5 << 50 << true << false << -5;
  QTest::newRow("stop right after start, pause: down with nothing to resume")
      << "stop pause" << 0 << 1000 << false << true << 0;
  QTest::newRow("stop right after start, pause twice: released")
      << "stop pause pause" << 0 << 1000 << false << false << 0;
  QTest::newRow("paused, right arrow: 1, released, saved speed kept")
      << "pause right" << 1 << 50 << true << false << -5;
  QTest::newRow("paused, left arrow: -1") << "pause left" << -1 << 50 << true << false << -5;
  QTest::newRow("paused, Up key: 1") << "pause up" << 1 << 50 << true << false << -5;
  QTest::newRow("Up and Down keys step by one") << "up*2 down*3" << -6 << 50 << true << false << 0;
  QTest::newRow("arrows stop at 20") << "right*40" << 20 << 50 << true << false << 0;
  QTest::newRow("arrows stop at -20") << "left*40" << -20 << 50 << true << false << 0;
  QTest::newRow("arrows to 0 stop the text") << "right*5" << 0 << 1000 << false << false << 0;
  QTest::newRow("arrows through 0 move again") << "right*6" << 1 << 50 << true << false << 0;
  QTest::newRow("pause at 20 and resume")
      << "right*40 pause pause" << 20 << 50 << true << false << 20;
  QTest::newRow("pause at -20 and resume")
      << "left*40 pause pause" << -20 << 50 << true << false << -20;
  QTest::newRow("typed 3 while paused: released")
      << "pause type=3" << 3 << 50 << true << false << -5;
  QTest::newRow("typed 0 stops") << "type=0" << 0 << 1000 << false << false << 0;
  QTest::newRow("typed two digits") << "type=12" << 12 << 50 << true << false << 0;
  QTest::newRow("typed -9, paused, resumed")
      << "type=-9 pause pause" << -9 << 50 << true << false << -9;
  QTest::newRow("second pause saves the newer speed")
      << "pause pause set=4 pause" << 0 << 1000 << false << true << 4;
}

void SpeedTest::states() {
  QFETCH(QString, actions);
  QFETCH(int, speed);
  QFETCH(int, interval);
  QFETCH(bool, stopEnabled);
  QFETCH(bool, down);
  QFETCH(int, tag);
  for (const QString& action : actions.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    Run(action);
    if (QTest::currentTestFailed()) return;
  }
  QCOMPARE(form->UdSebes->Position(), speed);
  QCOMPARE(form->EdSebes->Text(), QString::number(speed));
  QCOMPARE(form->Timer1->Interval(), interval);
  QCOMPARE(form->BbStop->Enabled(), stopEnabled);
  QCOMPARE(form->SbPause->Down(), down);
  QCOMPARE(form->SbPause->Tag(), tag);
}

void SpeedTest::speedFieldText_data() {
  // The field held "-7" before; text that is no whole number leaves the speed last read. Typed
  // character by character, that is the speed of the last prefix that was a number.
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("typed");  // typed over the field, or set by the program
  QTest::addColumn<int>("speed");
  struct Case {
    const char* name;
    const char* text;
    int speed;
    int typedSpeed;
  };
  static const Case cases[] = {
      {"25 counts as 20", "25", 20, 20},
      {"-99 counts as -20", "-99", -20, -20},
      {"huge number counts as 20", "99999999999999999999", 20, 20},
      {"blanks around", " 7 ", 7, 7},
      {"plus sign", "+3", 3, 3},
      {"minus zero", "-0", 0, 0},
      {"20", "20", 20, 20},
      {"-20", "-20", -20, -20},
      {"empty keeps the last speed", "", -7, -7},
      {"lone minus keeps the last speed", "-", -7, -7},
      {"lone plus keeps the last speed", "+", -7, -7},
      {"letters keep the last speed", "abc", -7, -7},
      {"digits then letters keep the last speed", "7x", -7, 7},
      {"two signs keep the last speed", "--3", -7, -7},
      {"blank inside keeps the last speed", "1 2", -7, 1},
      {"decimal keeps the last speed", "3.5", -7, 3},
  };
  for (const Case& c : cases) {
    QTest::addRow("set: %s", c.name) << QString::fromUtf8(c.text) << false << c.speed;
    QTest::addRow("typed: %s", c.name) << QString::fromUtf8(c.text) << true << c.typedSpeed;
  }
}

void SpeedTest::speedFieldText() {
  QFETCH(QString, text);
  QFETCH(bool, typed);
  QFETCH(int, speed);
  form->EdSebes->SetText(QStringLiteral("-7"));
  QCOMPARE(form->UdSebes->Position(), -7);
  if (typed) {
    Type(text);
  } else {
    form->EdSebes->SetText(text);
  }
  QCOMPARE(form->EdSebes->Text(), text);  // the field keeps what was typed
  QCOMPARE(form->UdSebes->Position(), speed);
  QCOMPARE(form->Timer1->Interval(), speed == 0 ? 1000 : 50);
  QCOMPARE(form->BbStop->Enabled(), speed != 0);
}

void SpeedTest::equalIntervalKeepsTheCountdown() {
  form->Timer1->SetEnabled(true);
  form->Timer1->SetInterval(1000);
  QThread::msleep(60);
  const int remaining = form->Timer1->RemainingTime();
  QVERIFY2(remaining >= 0 && remaining <= 950, qPrintable(QString::number(remaining)));
  form->Timer1->SetInterval(1000);
  QVERIFY(form->Timer1->RemainingTime() <= remaining);
  // A new interval counts from the change: whatever the scheduler does, at most the time since
  // just before the change is gone from it (1 ms for rounding).
  QElapsedTimer sinceChange;
  sinceChange.start();
  form->Timer1->SetInterval(2000);
  const int restarted = form->Timer1->RemainingTime();
  QVERIFY2(restarted >= 2000 - sinceChange.elapsed() - 1,
           qPrintable(QStringLiteral("%1 ms left %2 ms after the change")
                          .arg(restarted)
                          .arg(sinceChange.elapsed())));

  // The same through the speed field: from -4 to -3 both run at 50 ms.
  form->EdSebes->SetText(QStringLiteral("-4"));
  QCOMPARE(form->Timer1->Interval(), 50);
  QThread::msleep(30);
  form->EdSebes->SetText(QStringLiteral("-3"));
  QCOMPARE(form->Timer1->Interval(), 50);
  QVERIFY2(form->Timer1->RemainingTime() <= 25,
           qPrintable(QString::number(form->Timer1->RemainingTime())));
}

void SpeedTest::newIntervalBringsTheNextTickSoon() {
  // Standing at 1000 ms; a speed of -4 makes the next tick come 50 ms later, not at the old pace:
  // the countdown starts again at 50 ms, and the tick comes no sooner than that.
  QElapsedTimer clock;
  qint64 firstTick = -1;
  const TNotifyEvent step = form->Timer1->OnTimer();
  form->Timer1->SetOnTimer([&](TObject* sender) {
    if (firstTick < 0) firstTick = clock.elapsed();
    step(sender);
  });
  form->BbStop->Click();
  form->Timer1->SetEnabled(true);
  QCOMPARE(form->Timer1->Interval(), 1000);
  QThread::msleep(100);
  clock.start();
  form->EdSebes->SetText(QStringLiteral("-4"));
  QCOMPARE(form->Timer1->Interval(), 50);
  QVERIFY2(form->Timer1->RemainingTime() <= 50,
           qPrintable(QString::number(form->Timer1->RemainingTime())));
  QTRY_VERIFY_WITH_TIMEOUT(firstTick >= 0, 3000);
  QVERIFY2(firstTick >= 40, qPrintable(QString::number(firstTick)));
}

QTEST_MAIN(SpeedTest)
#include "test_speed.moc"
