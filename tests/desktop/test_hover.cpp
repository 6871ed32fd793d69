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
  void cleanup() { form.reset(); }

  void pointerOnAndOffTheLabel();
  void labelGlidesUnderStillPointer();
  void neverStruckThroughInsideTheSettings_data();
  void neverStruckThroughInsideTheSettings();
  void largestSizeGrowsRightAndDown();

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

  std::unique_ptr<TForm1> form;
  QList<bool> enters, leaves;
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

QTEST_MAIN(HoverTest)
#include "test_hover.moc"
