// The real window under a real pointer: the label is struck through while it lies under the
// pointer, also when it glides under a pointer that stands still; and it grows with its size.
#include "tests/desktop/desktop.h"

using namespace desktop;

class HoverTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { Application->Initialize(); }
  void init() {
    form = ShowForm();
    enters.clear();
    leaves.clear();
    // Where the pointer stood relative to the label whenever an enter or a leave arrived.
    auto enter = form->LabHir->OnMouseEnter;
    auto leave = form->LabHir->OnMouseLeave;
    form->LabHir->OnMouseEnter = [this, enter](TObject* s) {
      enters.append(PointerOnLabel());
      enter(s);
    };
    form->LabHir->OnMouseLeave = [this, leave](TObject* s) {
      leaves.append(PointerOnLabel());
      leave(s);
    };
  }
  void cleanup() {
    for (auto& p : others) {
      p->kill();
      p->waitForFinished();
    }
    others.clear();
    form.reset();
  }

  void pointerOnAndOffTheLabel();
  void labelGlidesUnderStillPointer();
  void neverStruckThroughInsideTheSettings_data();
  void neverStruckThroughInsideTheSettings();
  void largestSizeGrowsRightAndDown();
  void pointerMovesOnlyOverHoles_data();
  void pointerMovesOnlyOverHoles();
  void windowRaisedOverStillPointer();

 private:
  bool Struck() const { return ::Struck(*form); }
  bool Italic() const { return ::Italic(*form); }
  bool PointerOnLabel() const {
    return form->LabHir->BoundsRect().contains(form->ClientWidget()->mapFromGlobal(QCursor::pos()));
  }
  // Sets the speed as the user would, by typing it into the speed field.
  void TypeSpeed(const QString& speed) {
    form->EdSebes->LineEdit()->selectAll();
    QTest::keyClicks(form->EdSebes->LineEdit(), speed);
    QCOMPARE(form->EdSebes->Text(), speed);
  }

  // A point of the form's client area where what lies beneath the window shows through (the
  // pixels around it too, outside the window's shape): inside `area`, as near its centre as
  // there is one.
  std::optional<QPoint> HoleIn(const QRect& area) const {
    const QRegion shape = form->ColorKeyMask();
    const QPoint toWindow = form->ClientWidget()->mapTo(form->Window(), QPoint(0, 0));
    std::optional<QPoint> best;
    for (int y = area.top() + 2; y <= area.bottom() - 2; ++y)
      for (int x = area.left() + 2; x <= area.right() - 2; ++x) {
        const QPoint p(x, y);
        if (shape.intersects(QRect(p + toWindow - QPoint(2, 2), QSize(5, 5)))) continue;
        if (!best ||
            (p - area.center()).manhattanLength() < (*best - area.center()).manhattanLength())
          best = p;
      }
    return best;
  }
  // Another program's window, made and mapped on the display; it goes with the test.
  QProcess* Other(const QString& program, const QStringList& args) {
    others.push_back(std::make_unique<QProcess>());
    others.back()->start(program, args);
    return others.back().get();
  }
  bool OtherShows(const QString& name) const {
    return Run(QStringLiteral("xdotool"),
               {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                name},
               2000)
        .has_value();
  }

  std::unique_ptr<TForm1> form;
  QList<bool> enters, leaves;
  std::vector<std::unique_ptr<QProcess>> others;
};

void HoverTest::pointerOnAndOffTheLabel() {
  const QRect label = form->LabHir->BoundsRect();
  QCursor::setPos(OnScreen(*form, label.center()));
  QVERIFY(WaitUntil([&] { return Struck(); }));
  QVERIFY(Italic());
  // Into the settings frame: restored.
  QCursor::setPos(OnScreen(*form, QPoint(115, 67)));
  QVERIFY(WaitUntil([&] { return !Struck(); }));
  QVERIFY(Italic());
  QCursor::setPos(OnScreen(*form, label.topLeft() + QPoint(2, 2)));
  QVERIFY(WaitUntil([&] { return Struck(); }));
  // Off the window, onto the bare desktop: restored.
  PointerAway();
  QVERIFY(WaitUntil([&] { return !Struck(); }));
  QCOMPARE(enters, (QList<bool>{true, true}));
  QCOMPARE(leaves, (QList<bool>{false, false}));
}

void HoverTest::labelGlidesUnderStillPointer() {
  // The pointer stands in the client area left of the label; at 20 px a tick the label glides
  // under it and past it.
  form->LabHir->SetBounds(200, 120, form->LabHir->Width(), form->LabHir->Height());
  const QPoint still(150, 120 + form->LabHir->Height() / 2);
  QCursor::setPos(OnScreen(*form, still));
  Spin(100);
  // The pointer stands on a see-through hole: X tells our window nothing of it.
  QCOMPARE(HoleIn(QRect(still - QPoint(2, 2), QSize(5, 5))), std::optional<QPoint>(still));
  QVERIFY(!Struck());
  form->Timer1->SetEnabled(true);
  TypeSpeed(QStringLiteral("-20"));
  QVERIFY(WaitUntil([&] { return Struck(); }, 3000));
  QVERIFY(form->LabHir->Left() <= still.x());
  QVERIFY(WaitUntil([&] { return !Struck(); }, 5000));
  QVERIFY(form->LabHir->Left() + form->LabHir->Width() <= still.x());
  QVERIFY(Italic());
  // Each enter came while the label covered the pointer, each leave once it had passed.
  QCOMPARE(enters, QList<bool>{true});
  QCOMPARE(leaves, QList<bool>{false});
}

void HoverTest::neverStruckThroughInsideTheSettings_data() {
  QTest::addColumn<QPoint>("pointer");
  QTest::newRow("free spot inside the settings frame") << QPoint(115, 67);
  QTest::newRow("on the bevel line") << QPoint(1, 30);
  QTest::newRow("on the pause button") << QPoint(133, 51);
  QTest::newRow("on the speed field") << QPoint(160, 50);
  QTest::newRow("on the text field") << QPoint(100, 20);
}

void HoverTest::neverStruckThroughInsideTheSettings() {
  QFETCH(QPoint, pointer);
  const int height = form->LabHir->Height();
  // The label glides under the pointer, lying beneath the panel.
  form->LabHir->SetBounds(250, pointer.y() - height / 2, form->LabHir->Width(), height);
  QVERIFY(form->LabHir->BoundsRect().top() <= pointer.y());
  QCursor::setPos(OnScreen(*form, pointer));
  form->Timer1->SetEnabled(true);
  form->EdSebes->SetText(QStringLiteral("-20"));
  QVERIFY(WaitUntil(
      [&] {
        if (Struck()) return true;
        return form->LabHir->Left() + form->LabHir->Width() < pointer.x();
      },
      5000));
  QVERIFY(!Struck());
  QVERIFY(enters.isEmpty());
}

void HoverTest::largestSizeGrowsRightAndDown() {
  form->LabHir->SetBounds(10, 80, form->LabHir->Width(), form->LabHir->Height());
  const QRect before = form->LabHir->BoundsRect();
  QTest::mouseClick(form->SeMeret->LineEdit(), Qt::LeftButton);
  QVERIFY(WaitUntil([&] { return form->SeMeret->Focused(); }));
  form->SeMeret->LineEdit()->selectAll();
  QTest::keyClicks(form->SeMeret->LineEdit(), QStringLiteral("80"));
  QCOMPARE(form->SeMeret->Value(), 80);
  const QRect after = form->LabHir->BoundsRect();
  QCOMPARE(after.topLeft(), before.topLeft());
  QVERIFY(after.width() > 2 * before.width());
  QVERIFY(after.height() > 2 * before.height());
  // On the screen: letters now stand below the old box, down to the bottom of the client area.
  const QRect below = OnScreen(*form, QRect(10, before.bottom() + 1, 398, 60));
  QVERIFY(WaitUntil([&] { return CountDark(GrabScreen(), below) > 500; }));
}

void HoverTest::pointerMovesOnlyOverHoles_data() {
  QTest::addColumn<bool>("device");  // moved as a mouse moves it, else put there by a program
  QTest::addColumn<bool>("otherBeneath");
  QTest::newRow("mouse over another program's window that takes motion") << true << true;
  QTest::newRow("mouse over the bare desktop") << true << false;
  QTest::newRow("put by a program over the bare desktop") << false << false;
}

void HoverTest::pointerMovesOnlyOverHoles() {
  QFETCH(bool, device);
  QFETCH(bool, otherBeneath);
  form->LabHir->SetBounds(150, 120, form->LabHir->Width(), form->LabHir->Height());
  const QRect label = form->LabHir->BoundsRect();
  Spin(100);
  if (otherBeneath) {
    // xev asks for every motion over its window: the X server sends the root nothing of it.
    const QRect client = OnScreen(*form, form->ClientWidget()->rect());
    QProcess* xev =
        Other(QStringLiteral("xev"),
              {QStringLiteral("-name"), QStringLiteral("hoverbeneath"), QStringLiteral("-geometry"),
               QStringLiteral("%1x%2+%3+%4")
                   .arg(client.width() + 40)
                   .arg(client.height() + 40)
                   .arg(client.left() - 20)
                   .arg(client.top() - 20)});
    QVERIFY(xev->waitForStarted());
    QVERIFY(WaitUntil([&] { return OtherShows(QStringLiteral("hoverbeneath")); }, 5000));
    QVERIFY(
        Run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                                        QString::number(form->Window()->winId())}));
    Spin(200);
  }
  // Both places show what lies beneath the window, and the way between them crosses nothing
  // of ours: the pointer jumps.
  const auto outside = HoleIn(QRect(20, label.top(), 100, label.height()));
  const auto inside = HoleIn(label);
  QVERIFY(outside && inside);
  QCursor::setPos(OnScreen(*form, *outside));
  QVERIFY(WaitUntil([&] { return !Struck(); }));
  Spin(100);
  auto moveTo = [&](QPoint to) {
    const QPoint by = OnScreen(*form, to) - QCursor::pos();
    if (!device) {
      QCursor::setPos(OnScreen(*form, to));
      return true;
    }
    // XTEST moves the pointer as a device does, with raw motion.
    return Run(QStringLiteral("xdotool"),
               {QStringLiteral("mousemove_relative"), QStringLiteral("--"), QString::number(by.x()),
                QString::number(by.y())})
        .has_value();
  };
  QVERIFY(moveTo(*inside));
  QVERIFY(WaitUntil([&] { return Struck(); }));
  QCOMPARE(QCursor::pos(), OnScreen(*form, *inside));
  QVERIFY(moveTo(*outside));
  QVERIFY(WaitUntil([&] { return !Struck(); }));
  QCOMPARE(enters, QList<bool>{true});
  QCOMPARE(leaves, QList<bool>{false});
}

void HoverTest::windowRaisedOverStillPointer() {
  form->LabHir->SetBounds(150, 120, form->LabHir->Width(), form->LabHir->Height());
  Spin(100);
  const auto hole = HoleIn(form->LabHir->BoundsRect());
  QVERIFY(hole);
  const QPoint still = OnScreen(*form, *hole);
  QCursor::setPos(still);
  QVERIFY(WaitUntil([&] { return Struck(); }));
  // Another program's window comes up over the pointer, which stands still: the label is no
  // longer under it; once the window goes, it is again.
  QProcess* cover =
      Other(QStringLiteral("xmessage"),
            {QStringLiteral("-name"), QStringLiteral("hovercover"), QStringLiteral("-geometry"),
             QStringLiteral("120x60+%1+%2").arg(still.x() - 60).arg(still.y() - 30),
             QStringLiteral("Egy másik program")});
  QVERIFY(cover->waitForStarted());
  QVERIFY(WaitUntil([&] { return !Struck(); }, 5000));
  QCOMPARE(QCursor::pos(), still);
  cover->kill();
  cover->waitForFinished();
  QVERIFY(WaitUntil([&] { return Struck(); }, 5000));
  QCOMPARE(enters, (QList<bool>{true, true}));
  QCOMPARE(leaves, QList<bool>{true});
}

QTEST_MAIN(HoverTest)
#include "test_hover.moc"
