// The motion step, the re-placement, the blink and the minimum-height rule.
#include "tests/fixture.h"

#include <QtTest>

#include <set>

// Drives the form's timer handler by hand, one tick per call, and checks where the label lands,
// whether it is enabled, which random top it gets when re-placed, and how the form's resize
// handler treats proposed heights. Each test gets a fresh form in init and drops it in cleanup, so
// a speed, size or seed set in one test never reaches the next.
class MotionTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { Application->Initialize(); }
  void init() { form = MakeStillForm(); }  // ticks are driven by hand here
  void cleanup() { form.reset(); }

  void walkLeftAndJumpRight();
  void steps_data();
  void steps();
  void blink_data();
  void blink();
  void greyedLabelShownFromFirstMovingTick();
  void replacedTopsCoverTheClientArea_data();
  void replacedTopsCoverTheClientArea();
  void labelTooTallForTheClientArea_data();
  void labelTooTallForTheClientArea();
  void minimumHeight_data();
  void minimumHeight();
  void resizeThroughTheWindow_data();
  void resizeThroughTheWindow();
  void realTimerMovesTheLabel();

 private:
  // Puts the label at a place and size the case needs, whatever its caption measures.
  void Place(int left, int top) {
    // Width and height are read back from the label, so the size it took for its caption is kept
    // and only the place changes.
    form->LabHir->SetBounds(left, top, form->LabHir->Width(), form->LabHir->Height());
  }
  // A label box of exact size: the label stops sizing itself to its caption.
  void Box(int left, int top, int width, int height) {
    // Auto-size goes off before the bounds are set, so the label cannot size itself back to its
    // caption and undo the width and height given here.
    form->LabHir->SetAutoSize(false);
    form->LabHir->SetBounds(left, top, width, height);
  }
  // Sizes the window so that its client area is width x height.
  void SetClient(int width, int height) {
    // The frame is what the outer size has beyond the client size, so it is added to the wanted
    // client size. For example, a window 8 px wider and 30 px taller than its client area is set
    // to 408 x 230 for a 400 x 200 client. The checks below fail if a size rule of the form
    // changed the request.
    form->SetBounds(form->Left(), form->Top(), width + form->Width() - form->ClientWidth(),
                    height + form->Height() - form->ClientHeight());
    QCOMPARE(form->ClientWidth(), width);
    QCOMPARE(form->ClientHeight(), height);
  }
  void SetSpeed(int speed) {
    // The speed goes in through the text field; the check confirms that UdSebes followed the text.
    form->EdSebes->SetText(QString::number(speed));
    QCOMPARE(form->UdSebes->Position(), speed);
  }
  // The handler is called directly with the timer as sender, so no event loop or real time is
  // involved.
  void Tick() { form->Timer1Timer(form->Timer1); }
  std::unique_ptr<TForm1> form;
};

void MotionTest::walkLeftAndJumpRight() {
  // With the start caption, speed -5: the label walks left 5 px per tick until its right edge is
  // left of 0, then comes back just beyond the right edge.
  Place(3, 80);
  const int width = form->LabHir->Width();
  QList<int> expected, lefts;
  // Each tick is a plain 5 px move while the right edge before it (left + 5 + width) is at or
  // right of 0. The tick after the first one that starts with its right edge left of 0 is the
  // jump.
  for (int left = 3 - 5; left + 5 + width >= 0; left -= 5) expected << left;
  // The jump puts the left edge on the client width, just beyond the right edge.
  expected << form->ClientWidth();
  for (int i = 0; i < expected.size(); ++i) {
    Tick();
    lefts << form->LabHir->Left();
  }
  QCOMPARE(lefts, expected);
}

void MotionTest::steps_data() {
  // Client area 400 x 200, label 100 x 37.
  QTest::addColumn<int>("left");
  QTest::addColumn<int>("speed");
  QTest::addColumn<QList<int>>("lefts");  // Left after each tick

  QList<int> walk;
  // From 3 with width 100, every tick down to -102 is a move, because each starts with its right
  // edge at 3 or more. At -102 the right edge is -2, so the next tick jumps to 400 and the one
  // after moves to 395.
  for (int l = -2; l >= -102; l -= 5) walk << l;
  walk << 400 << 395;
  QTest::newRow("walk left from 3 to -102, then in from the right") << 3 << -5 << walk;
  QTest::newRow("right edge exactly on 0 is moved") << -100 << -5 << QList<int>{-105, 400};
  // A left edge of exactly 400 is not yet beyond the 400 px client width, so it moves to 405. Only
  // then is it re-placed at minus the width, -100.
  QTest::newRow("left edge exactly on the client width is moved")
      << 400 << 5 << QList<int>{405, -100, -95};
  QTest::newRow("walk right out, then in from the left")
      << 390 << 5 << QList<int>{395, 400, 405, -100, -95};
  // Re-placement goes by position, not direction: a label past the right edge goes to -Width even
  // while moving left. It then moves to -105, and because its right edge is then -5 it jumps to
  // 400.
  QTest::newRow("beyond the right edge moving left")
      << 450 << -5 << QList<int>{-100, -105, 400, 395};
  QTest::newRow("beyond the left edge moving right")
      << -150 << 5 << QList<int>{400, 405, -100, -95};
  // Speed -20 moves from 10 down to -110, since -90 still has its right edge at 10. The right edge
  // of -110 is -10, so the next tick jumps to 400.
  QTest::newRow("fastest to the left")
      << 10 << -20 << QList<int>{-10, -30, -50, -70, -90, -110, 400, 380};
  QTest::newRow("fastest to the right") << 390 << 20 << QList<int>{410, -100, -80};
  QTest::newRow("standing inside keeps its place") << 50 << 0 << QList<int>{50, 50, 50};
  // At -100 the right edge is exactly 0, which is not beyond, so the standing label stays there.
  // Likewise 400 stays in the next row.
  QTest::newRow("standing beyond the right edge is re-placed once and stays")
      << 401 << 0 << QList<int>{-100, -100, -100};
  QTest::newRow("standing beyond the left edge is re-placed once and stays")
      << -101 << 0 << QList<int>{400, 400, 400};
}

void MotionTest::steps() {
  QFETCH(int, left);
  QFETCH(int, speed);
  QFETCH(QList<int>, lefts);
  SetClient(400, 200);
  Box(left, 80, 100, 37);
  SetSpeed(speed);
  // A fixed seed makes the tops drawn below reproducible.
  SetRandSeed(20240601);
  // Tick by tick: where the label went, and what became of its top and of the generator. A
  // re-placement draws a fresh top from 0 .. ClientHeight - Height - 1; a move draws nothing.
  QList<int> seenLefts, widths, tops, expectedTops;
  QList<std::uint32_t> seeds, expectedSeeds;
  for (int i = 0; i < lefts.size(); ++i) {
    // A tick is taken as a re-placement whenever the expected left is not the old left plus the
    // speed.
    const bool replaced = lefts[i] != form->LabHir->Left() + speed;
    // The seed is saved, the expected top is drawn from it, the seed that draw leaves is recorded,
    // and then the seed is restored so that the tick itself makes the same draw. Random(200 - 37)
    // covers tops 0 .. 162.
    const std::uint32_t seed = RandSeed();
    const int expectedTop = replaced ? Random(200 - 37) : form->LabHir->Top();
    const std::uint32_t expectedSeed = RandSeed();
    SetRandSeed(seed);
    Tick();
    seenLefts << form->LabHir->Left();
    widths << form->LabHir->Width();
    tops << form->LabHir->Top();
    expectedTops << expectedTop;
    seeds << RandSeed();
    expectedSeeds << expectedSeed;
  }
  QCOMPARE(seenLefts, lefts);
  // Ticks never resize the label; its box stays 100 px wide.
  QCOMPARE(widths, QList<int>(lefts.size(), 100));
  QCOMPARE(tops, expectedTops);
  // A plain move must leave the generator alone, and a re-placement must advance it by exactly one
  // draw.
  QCOMPARE(seeds, expectedSeeds);
}

void MotionTest::blink_data() {
  QTest::addColumn<int>("left");
  QTest::addColumn<int>("speed");
  QTest::addColumn<QList<bool>>("enabled");  // after each tick
  // At speed 0 each tick toggles Enabled, and the first tick greys the label. A re-placement keeps
  // the toggle going, while any nonzero speed of either sign leaves the label enabled.
  QTest::newRow("standing inside flips every tick")
      << 50 << 0 << QList<bool>{false, true, false, true};
  QTest::newRow("standing and re-placed flips too") << 401 << 0 << QList<bool>{false, true, false};
  QTest::newRow("moving left is always shown normally") << 50 << -5 << QList<bool>{true, true};
  QTest::newRow("moving right is always shown normally") << 50 << 1 << QList<bool>{true, true};
}

void MotionTest::blink() {
  QFETCH(int, left);
  QFETCH(int, speed);
  QFETCH(QList<bool>, enabled);
  SetClient(400, 200);
  Box(left, 80, 100, 37);
  SetSpeed(speed);
  QList<bool> seen;
  QList<int> widths;
  for (int i = 0; i < enabled.size(); ++i) {
    Tick();
    seen << form->LabHir->Enabled();
    widths << form->LabHir->Width();
  }
  QCOMPARE(seen, enabled);
  QCOMPARE(widths, QList<int>(enabled.size(), 100));
}

void MotionTest::greyedLabelShownFromFirstMovingTick() {
  Place(50, 80);
  SetSpeed(0);
  Tick();
  // One standing tick greys the label, so the next steps show what ends the greying.
  QVERIFY(!form->LabHir->Enabled());
  const QRect box = form->LabHir->BoundsRect();
  SetSpeed(-3);
  QVERIFY(!form->LabHir->Enabled());  // until the next tick
  Tick();
  QVERIFY(form->LabHir->Enabled());
  // The tick that follows both moves it by -3, from 50 to 47, and enables it again; greying never
  // changed its height.
  QCOMPARE(form->LabHir->Left(), 47);
  QCOMPARE(form->LabHir->Height(), box.height());
}

void MotionTest::replacedTopsCoverTheClientArea_data() {
  QTest::addColumn<int>("from");
  QTest::addColumn<std::uint32_t>("seed");
  QTest::newRow("past the right edge, in again from the left") << 401 << 987654321u;
  QTest::newRow("past the left edge, in again from the right") << -101 << 123456789u;
}

void MotionTest::replacedTopsCoverTheClientArea() {
  // Client height 200, label height 37: tops 0 .. 162, every one of them reachable.
  QFETCH(int, from);
  QFETCH(std::uint32_t, seed);
  SetClient(400, 200);
  Box(0, 0, 100, 37);
  SetSpeed(0);
  SetRandSeed(seed);
  std::set<int> tops;
  for (int i = 0; i < 4000; ++i) {
    // The left is put back before every tick, so at speed 0 each tick is a fresh re-placement with
    // a fresh top.
    form->LabHir->SetLeft(from);
    Tick();
    QVERIFY(form->LabHir->Left() != from);
    const int top = form->LabHir->Top();
    QVERIFY2(top >= 0 && top <= 162, qPrintable(QString::number(top)));
    tops.insert(top);
  }
  // 163 = 162 - 0 + 1: in 4000 draws each possible top turned up at least once, for both seeds.
  QCOMPARE(int(tops.size()), 163);
}

// The range of tops is ClientHeight - Height: 200 - 260 = -60, 200 - 200 = 0 and 200 - 199 = 1 all
// leave 0 as the only top.
void MotionTest::labelTooTallForTheClientArea_data() {
  QTest::addColumn<int>("height");
  QTest::addColumn<int>("left");
  QTest::newRow("taller, re-placed at the right") << 260 << -101;
  QTest::newRow("taller, re-placed at the left") << 260 << 401;
  QTest::newRow("far taller") << 100000 << 401;
  QTest::newRow("exactly as tall: range 0") << 200 << -101;
  QTest::newRow("one pixel shorter: range 1") << 199 << 401;
}

void MotionTest::labelTooTallForTheClientArea() {
  QFETCH(int, height);
  QFETCH(int, left);
  SetClient(400, 200);
  Box(left, 0, 100, height);
  SetRandSeed(4242);
  for (int i = 0; i < 20; ++i) {
    // Left and top are set again each time, so each tick must re-place the label, and a top of 0
    // comes from that re-placement and not from the last one.
    form->LabHir->SetBounds(left, 55, 100, height);
    Tick();
    QVERIFY(form->LabHir->Left() != left);
    QCOMPARE(form->LabHir->Top(), 0);
  }
}

void MotionTest::minimumHeight_data() {
  // The proposal is given against what the rule needs: Top + Height + (Height - ClientHeight) of
  // the window before the change.
  QTest::addColumn<int>("top");
  QTest::addColumn<int>("height");
  QTest::addColumn<int>("overNeeded");  // proposed height minus the needed one
  QTest::addColumn<bool>("raised");
  QTest::addColumn<bool>("resize");  // the handler's resize flag, which it leaves alone
  for (bool resize : {true, false}) {
    const char* flag = resize ? "resize allowed" : "resize refused";
    // Each row is listed twice, once per flag value, because the handler must ignore the flag.
    QTest::addRow("13 px short is raised, %s", flag) << 150 << 37 << -13 << true << resize;
    QTest::addRow("exactly what is needed stays, %s", flag) << 150 << 37 << 0 << false << resize;
    QTest::addRow("one px more stays, %s", flag) << 150 << 37 << 1 << false << resize;
    QTest::addRow("far more stays, %s", flag) << 150 << 37 << 105 << false << resize;
    QTest::addRow("one px short is raised, %s", flag) << 150 << 37 << -1 << true << resize;
    QTest::addRow("label at the very top, %s", flag) << 0 << 37 << -30 << true << resize;
    QTest::addRow("label far below the client area, %s", flag)
        << 1000 << 37 << -500 << true << resize;
    // A top of -100 makes the need -63 plus the frame, so a proposal 40 above it stands.
    QTest::addRow("label above the client area leaves a small proposal, %s", flag)
        << -100 << 37 << 40 << false << resize;
  }
}

void MotionTest::minimumHeight() {
  QFETCH(int, top);
  QFETCH(int, height);
  QFETCH(int, overNeeded);
  QFETCH(bool, raised);
  QFETCH(bool, resize);
  Box(32, top, 357, height);
  // Placing the label, even at top 1000, does not resize the window by itself; only the handler's
  // proposal is at stake.
  QCOMPARE(form->Height(), 249);
  const int frame = form->Height() - form->ClientHeight();
  // With a frame f, a top of 150 and a height of 37, the need is 187 + f. A proposal of 174 + f is
  // raised to 187 + f, while 188 + f stays.
  const int needed = top + height + frame;
  int newWidth = 123;
  int newHeight = needed + overNeeded;
  bool flag = resize;
  // The handler works on the proposal through its references: the width and the flag must come
  // back as given, and the window's real height must not change.
  form->FormCanResize(form.get(), newWidth, newHeight, flag);
  QCOMPARE(newHeight, raised ? needed : needed + overNeeded);
  QCOMPARE(newWidth, 123);
  QCOMPARE(flag, resize);
  QCOMPARE(form->Height(), 249);
}

void MotionTest::resizeThroughTheWindow_data() {
  QTest::addColumn<int>("top");
  QTest::addColumn<int>("width");
  QTest::addColumn<int>("height");
  QTest::addColumn<int>("expectedWidth");
  QTest::addColumn<int>("expectedHeight");  // -1: what the rule needs
  // Widths below 228 end at 228 and a height of 50 at top 0 ends at 160. The -1 rows end at top +
  // 37 + frame.
  QTest::newRow("shorter than the label allows") << 150 << 418 << 100 << 418 << -1;
  QTest::newRow("tall enough") << 150 << 418 << 300 << 418 << 300;
  QTest::newRow("below the minimum height") << 0 << 418 << 50 << 418 << 160;
  QTest::newRow("below the minimum width") << 0 << 100 << 249 << 228 << 249;
  QTest::newRow("narrow and short") << 150 << 10 << 10 << 228 << -1;
}

void MotionTest::resizeThroughTheWindow() {
  QFETCH(int, top);
  QFETCH(int, width);
  QFETCH(int, height);
  QFETCH(int, expectedWidth);
  QFETCH(int, expectedHeight);
  Box(32, top, 357, 37);
  // The frame is measured before the resize, from the window as it stands.
  const int needed = top + 37 + form->Height() - form->ClientHeight();
  const QPoint place(form->Left(), form->Top());
  form->SetBounds(form->Left(), form->Top(), width, height);
  QCOMPARE(form->Width(), expectedWidth);
  QCOMPARE(form->Height(), expectedHeight < 0 ? needed : expectedHeight);
  // Resizing never moves the window.
  QCOMPARE(QPoint(form->Left(), form->Top()), place);
}

void MotionTest::realTimerMovesTheLabel() {
  // The layout's timer, through the event loop: -5 px every 500 ms at start, then every 50 ms.
  Place(32, 80);
  // Unlike the other tests, the ticks here come through the event loop from the enabled timer.
  form->Timer1->SetEnabled(true);
  QCOMPARE(form->Timer1->Interval(), 500);
  QTRY_VERIFY_WITH_TIMEOUT(form->LabHir->Left() < 32, 3000);
  // Only whole 5 px steps can have been taken, whatever number of ticks fell within the wait.
  QCOMPARE((32 - form->LabHir->Left()) % 5, 0);
  SetSpeed(-4);
  // Setting the speed also sets the timer's interval.
  QCOMPARE(form->Timer1->Interval(), 50);
  const int from = form->LabHir->Left();
  // At least three 4 px steps are wanted within 3 s, a wait of 60 times the 50 ms interval.
  QTRY_VERIFY_WITH_TIMEOUT(form->LabHir->Left() <= from - 3 * 4, 3000);
  QCOMPARE((from - form->LabHir->Left()) % 4, 0);
}

QTEST_MAIN(MotionTest)
#include "test_motion.moc"
