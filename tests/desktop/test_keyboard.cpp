// The settings panel from the keyboard in a real window: Tab and Shift+Tab walk the fields and
// buttons in the layout's order and skip the speed arrows; Up and Down step the speed and the
// size; Enter in a field opens the colour picker.
#include "tests/fixture.h"

#include <QApplication>
#include <QtTest>

// Each test method runs against a still form shown in a real, active window and drives it only
// through key clicks.
class KeyboardTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { Application->Initialize(); }
  void init() {
    form = MakeStillForm();
    form->Show();
    // Keyboard focus only goes to the active window, so every test waits until the form's window
    // is active.
    QVERIFY(QTest::qWaitForWindowActive(form->Window()));
  }
  void cleanup() {
    form.reset();
    // The answer lambda captures a local of the test by reference, so it is cleared before that
    // test's frame is gone.
    TColorDialog::TestAnswer = nullptr;
  }

  void tabWalksTheLayoutOrder_data();
  void tabWalksTheLayoutOrder();
  void arrowKeysStepSpeedAndSize_data();
  void arrowKeysStepSpeedAndSize();
  void enterInAFieldPicksTheColour_data();
  void enterInAFieldPicksTheColour();

 private:
  // The control that holds the keyboard focus, by name.
  QString FocusedControl() const {
    // Only the form's Controls() list is searched; when none of them has the focus the result is
    // "(none)", which fails any comparison.
    for (TControl* c : form->Controls())
      if (auto* w = dynamic_cast<TWinControl*>(c); w != nullptr && w->Focused()) return w->Name();
    return QStringLiteral("(none)");
  }
  std::unique_ptr<TForm1> form;
};

void KeyboardTest::tabWalksTheLayoutOrder_data() {
  QTest::addColumn<int>("modifier");
  QTest::addColumn<QStringList>("walk");
  // Six names with the last repeating the first: five Tabs go all the way round, and BbStop
  // following EdSebes directly means the arrows get no focus.
  const QStringList forward{"EdSzoveg", "SeMeret", "BbSzin", "EdSebes", "BbStop", "EdSzoveg"};
  QStringList backward = forward;
  // Reversed, the list still starts and ends with EdSzoveg, since Shift+Tab starts from the same
  // field.
  std::reverse(backward.begin(), backward.end());
  QTest::newRow("Tab, round to the text field again") << int(Qt::NoModifier) << forward;
  QTest::newRow("Shift+Tab, the other way round") << int(Qt::ShiftModifier) << backward;
}

void KeyboardTest::tabWalksTheLayoutOrder() {
  QFETCH(int, modifier);
  QFETCH(QStringList, walk);
  // The window opens with the focus in the text field.
  QTRY_COMPARE(FocusedControl(), QStringLiteral("EdSzoveg"));
  // The first entry is the starting focus, so walk.size() - 1 Tabs give a list as long as walk.
  QStringList seen{FocusedControl()};
  for (int i = 1; i < walk.size(); ++i) {
    // The focus widget is read again on each step, since each Tab moves it.
    QWidget* focus = QApplication::focusWidget();
    QVERIFY(focus != nullptr);
    QTest::keyClick(focus, Qt::Key_Tab, Qt::KeyboardModifiers(modifier));
    seen.append(FocusedControl());
  }
  QCOMPARE(seen, walk);
}

void KeyboardTest::arrowKeysStepSpeedAndSize_data() {
  QTest::addColumn<QString>("control");
  QTest::addColumn<int>("key");
  QTest::addColumn<QString>("text");
  // The speed steps by 1 from -5; the size steps by 2 from 24.
  QTest::newRow("Up in the speed field") << "EdSebes" << int(Qt::Key_Up) << "-4";
  QTest::newRow("Down in the speed field") << "EdSebes" << int(Qt::Key_Down) << "-6";
  QTest::newRow("Up in the size box") << "SeMeret" << int(Qt::Key_Up) << "26";
  QTest::newRow("Down in the size box") << "SeMeret" << int(Qt::Key_Down) << "22";
}

void KeyboardTest::arrowKeysStepSpeedAndSize() {
  QFETCH(QString, control);
  QFETCH(int, key);
  QFETCH(QString, text);
  TWinControl* target = control == QLatin1String("EdSebes")
                            ? static_cast<TWinControl*>(form->EdSebes)
                            : form->SeMeret;
  target->SetFocus();
  QTRY_COMPARE(FocusedControl(), control);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
  const QString now = target == form->EdSebes ? form->EdSebes->Text() : form->SeMeret->Text();
  QCOMPARE(now, text);
}

void KeyboardTest::enterInAFieldPicksTheColour_data() {
  QTest::addColumn<QString>("control");
  QTest::newRow("text field") << "EdSzoveg";
  QTest::newRow("speed field") << "EdSebes";
}

void KeyboardTest::enterInAFieldPicksTheColour() {
  QFETCH(QString, control);
  int asked = 0;
  // The dialog is answered by this lambda, which counts each request and picks red.
  TColorDialog::TestAnswer = [&asked](TColor) -> std::optional<TColor> {
    ++asked;
    return RGBColor(200, 0, 0);
  };
  (control == QLatin1String("EdSebes") ? form->EdSebes : form->EdSzoveg)->SetFocus();
  QTRY_COMPARE(FocusedControl(), control);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  QCOMPARE(asked, 1);
  // The picked colour must reach the label's font.
  QCOMPARE(form->LabHir->Font()->Color(), RGBColor(200, 0, 0));
}

QTEST_MAIN(KeyboardTest)
#include "test_keyboard.moc"
