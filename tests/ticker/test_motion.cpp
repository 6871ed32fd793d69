// The motion step, the re-placement, the blink and the minimum-height rule.
#include "tests/fixture.h"

#include <QtTest>

class MotionTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { Application->Initialize(); }
  void init() {
    form = MakeForm();
    form->Timer1->SetEnabled(false);  // ticks are driven by hand here
  }
  void cleanup() { form.reset(); }

  void walkLeftAndJumpRight();

 private:
  // Puts the label at a place and size the case needs, whatever its caption measures.
  void Place(int left, int top) { form->LabHir->SetBounds(left, top, form->LabHir->Width(), form->LabHir->Height()); }
  std::unique_ptr<TForm1> form;
};

void MotionTest::walkLeftAndJumpRight() {
  // With the start caption, speed -5: the label walks left 5 px per tick until its right edge is
  // left of 0, then comes back just beyond the right edge.
  Place(3, 80);
  const int width = form->LabHir->Width();
  int expected = 3;
  while (expected + width >= 0) {
    form->Timer1Timer(form->Timer1);
    expected -= 5;
    QCOMPARE(form->LabHir->Left(), expected);
  }
  form->Timer1Timer(form->Timer1);
  QCOMPARE(form->LabHir->Left(), form->ClientWidth());
}

QTEST_MAIN(MotionTest)
#include "test_motion.moc"
