// The real window under the user's hands: sizing by program and by window manager, the Enter
// key, hints, and the speed, pause and stop controls clicked for real.
#include "tests/desktop/desktop.h"

#include <QToolButton>
#include <QToolTip>

using namespace desktop;

namespace {
// Which side asks for the new size: the program through SetBounds, or the window manager through
// xdotool; every sizeLimits row is run once each way.
enum class Sizer { Program, WindowManager };
}
// Sizer must be registered as a metatype before it can be used as a QTest data column and fetched
// with QFETCH.
Q_DECLARE_METATYPE(Sizer)

class InputTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { Application->Initialize(); }
  // The colour dialogs are watched afresh for each test, so the asked count read by enterKey
  // starts from that test's own form.
  void init() { colourDialogs.Start(); }
  // The form is destroyed after each test, so every row starts with a window that ShowForm has
  // just opened.
  void cleanup() {
    colourDialogs.Stop();
    form.reset();
  }

  void sizeLimits_data();
  void sizeLimits();
  void enterKey_data();
  void enterKey();
  void hints_data();
  void hints();
  void speedPauseAndStopClicked();

 private:
  // Returns null when the named component is not a TWinControl, because dynamic_cast gives null
  // then; enterKey checks for that before focusing.
  TWinControl* Find(const QString& name) const {
    return dynamic_cast<TWinControl*>(FindComponent(*form, name));
  }
  // Focuses a control for real, in the active window.
  bool Focus(TWinControl* control) {
    control->SetFocus();
    // Focus goes through the window system and can arrive later, so this waits up to 2000 ms and
    // returns false if it never comes.
    return WaitUntil([&] { return control->Focused(); }, 2000);
  }
  // The label's steps on the next `ticks` ticks of the real timer, from a place in mid-window
  // where it is not re-placed.
  QList<int> Steps(int ticks) {
    form->LabHir->SetLeft(150);
    QList<int> steps;
    int last = 150;
    // The form's own tick handler is kept and wrapped, so the program still moves the label on
    // each tick and the wrapper only records the result.
    const TNotifyEvent tick = form->Timer1->OnTimer();
    form->Timer1->SetOnTimer([&](TObject* sender) {
      tick(sender);
      // A step is the new Left minus the previous one; at speed -4 the label goes from 150 to 146,
      // recorded as -4.
      steps << form->LabHir->Left() - last;
      last = form->LabHir->Left();
    });
    // On a timeout the list is shorter than ticks, so comparing it with the expected list fails.
    WaitUntil([&] { return steps.size() >= ticks; }, 5000);
    // The wrapper captures steps and last by reference, so the original handler must be back
    // before they go out of scope; otherwise later ticks would write to a dead list.
    form->Timer1->SetOnTimer(tick);
    return steps;
  }

  // Owned by the test; cleanup destroys it.
  std::unique_ptr<TForm1> form;
  ColourDialogs colourDialogs;
};

// ---------------------------------------------------------------------------------------------

void InputTest::sizeLimits_data() {
  QTest::addColumn<Sizer>("sizer");
  QTest::addColumn<int>("labelTop");
  QTest::addColumn<QSize>("asked");
  // Expected outer height; 0: what the minimum-height rule gives for the label's place.
  QTest::addColumn<QSize>("expected");
  // Both sizers get the same six rows; the minimum outer size expected throughout is 228 x 160.
  for (Sizer s : {Sizer::Program, Sizer::WindowManager}) {
    const char* by = s == Sizer::Program ? "by program" : "by window manager";
    QTest::addRow("%s: below both minimums", by) << s << 80 << QSize(100, 100) << QSize(228, 160);
    QTest::addRow("%s: width below 228", by) << s << 80 << QSize(150, 300) << QSize(228, 300);
    QTest::addRow("%s: height below 160", by) << s << 80 << QSize(300, 120) << QSize(300, 160);
    // With the label's top at 150, the height must hold the whole label, so the expected height is
    // worked out at run time from the 0 marker.
    QTest::addRow("%s: label low, too short for it", by)
        << s << 150 << QSize(300, 170) << QSize(300, 0);
    QTest::addRow("%s: label low, narrow and short", by)
        << s << 150 << QSize(50, 50) << QSize(228, 0);
    QTest::addRow("%s: label low, tall enough", by)
        << s << 150 << QSize(300, 300) << QSize(300, 300);
  }
}

void InputTest::sizeLimits() {
  QFETCH(Sizer, sizer);
  QFETCH(int, labelTop);
  QFETCH(QSize, asked);
  QFETCH(QSize, expected);
  form = ShowForm();
  form->LabHir->SetTop(labelTop);
  const int aroundClient = form->Height() - form->ClientHeight();
  if (expected.height() == 0) {
    // The outer height is the label's bottom plus what lies around the client area; with a label
    // 40 high and 30 around the client, 150 + 40 + 30 gives 220.
    expected.setHeight(labelTop + form->LabHir->Height() + aroundClient);
    // If the label rule gave no more than the 160 minimum, the row would not tell the two rules
    // apart.
    QVERIFY(expected.height() > 160);
  }
  QWidget* window = form->Window();
  // The frame margins are read before resizing; xdotool takes a client size, so they are
  // subtracted from the asked outer size.
  const QMargins frame = window->windowHandle()->frameMargins();
  if (sizer == Sizer::Program) {
    // Left and Top are kept, so only the outer size is asked for.
    form->SetBounds(form->Left(), form->Top(), asked.width(), asked.height());
  } else {
    // xdotool sizes the client window, without the frame, through the window manager.
    QVERIFY(Run(QStringLiteral("xdotool"),
                {QStringLiteral("windowsize"), QString::number(window->winId()),
                 QString::number(asked.width() - frame.left() - frame.right()),
                 QString::number(asked.height() - frame.top() - frame.bottom())}));
  }
  // The resize is settled by the window manager asynchronously, so the outer size is polled; on
  // failure the message shows the size it reached.
  QVERIFY2(WaitUntil([&] { return window->frameGeometry().size() == expected; }, 3000),
           qPrintable(QStringLiteral("outer size %1 x %2")
                          .arg(window->frameGeometry().width())
                          .arg(window->frameGeometry().height())));
  // The form's own Width and Height must agree with the frame the window system reports, and the
  // client height must keep the same difference.
  QCOMPARE(QSize(form->Width(), form->Height()), expected);
  QCOMPARE(form->ClientHeight(), expected.height() - aroundClient);
  // The window stays where it was.
  QCOMPARE(window->frameGeometry().topLeft(), QPoint(431, 387));
}

// ---------------------------------------------------------------------------------------------

void InputTest::enterKey_data() {
  QTest::addColumn<QString>("focus");
  QTest::addColumn<Qt::Key>("key");
  QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
  // How many times the colour dialog is expected to be asked for.
  QTest::addColumn<int>("dialogs");
  // Whether Enter acted as a click on the stop button, which sets the speed to 0.
  QTest::addColumn<bool>("stopClicked");
  QTest::newRow("in the text field")
      << "EdSzoveg" << Qt::Key_Return << Qt::KeyboardModifiers() << 1 << false;
  QTest::newRow("in the speed field")
      << "EdSebes" << Qt::Key_Return << Qt::KeyboardModifiers() << 1 << false;
  QTest::newRow("on the colour button")
      << "BbSzin" << Qt::Key_Return << Qt::KeyboardModifiers() << 1 << false;
  QTest::newRow("in the size box: only a beep")
      << "SeMeret" << Qt::Key_Return << Qt::KeyboardModifiers() << 0 << false;
  QTest::newRow("on the stop button: clicks it")
      << "BbStop" << Qt::Key_Return << Qt::KeyboardModifiers() << 0 << true;
  QTest::newRow("keypad Enter in the text field")
      << "EdSzoveg" << Qt::Key_Enter << Qt::KeyboardModifiers() << 1 << false;
  QTest::newRow("keypad Enter on the stop button")
      << "BbStop" << Qt::Key_Enter << Qt::KeyboardModifiers() << 0 << true;
  // With Shift or Ctrl held, Enter asks for no colour dialog.
  QTest::newRow("shift held in the text field")
      << "EdSzoveg" << Qt::Key_Return << Qt::KeyboardModifiers(Qt::ShiftModifier) << 0 << false;
  QTest::newRow("ctrl held in the speed field")
      << "EdSebes" << Qt::Key_Return << Qt::KeyboardModifiers(Qt::ControlModifier) << 0 << false;
}

void InputTest::enterKey() {
  QFETCH(QString, focus);
  QFETCH(Qt::Key, key);
  QFETCH(Qt::KeyboardModifiers, modifiers);
  QFETCH(int, dialogs);
  QFETCH(bool, stopClicked);
  form = ShowForm();
  auto* control = Find(focus);
  QVERIFY(control != nullptr);
  QVERIFY(Focus(control));
  // The key is sent to the widget Qt reports as focused, not to the control object.
  QWidget* target = QApplication::focusWidget();
  QVERIFY(target != nullptr);
  QTest::keyClick(target, key, modifiers);
  QCOMPARE(colourDialogs.asked, dialogs);
  // Besides the dialog count, Enter must leave the fields alone: the speed stays -5 unless stop
  // was clicked, the size stays 24 and the text is unchanged.
  QCOMPARE(form->EdSebes->Text(), stopClicked ? QStringLiteral("0") : QStringLiteral("-5"));
  QCOMPARE(form->SeMeret->Text(), QStringLiteral("24"));
  QCOMPARE(form->EdSzoveg->Text(), QStringLiteral("Hírfutár"));
}

// ---------------------------------------------------------------------------------------------

void InputTest::hints_data() {
  QTest::addColumn<QPoint>("place");
  QTest::addColumn<QString>("hint");
  QTest::newRow("speed field") << QPoint(160, 50) << QStringLiteral("Sebesség");
  QTest::newRow("free spot inside the settings frame")
      << QPoint(115, 67) << QStringLiteral("Beállítások");
  QTest::newRow("pause button") << QPoint(133, 51) << QStringLiteral("Szünet");
  QTest::newRow("size box") << QPoint(14, 50) << QStringLiteral("Méret");
  // An empty hint means no tooltip may show at that place.
  QTest::newRow("the label: none") << QPoint(100, 100) << QString();
  QTest::newRow("bare client area: none") << QPoint(300, 30) << QString();
}

void InputTest::hints() {
  QFETCH(QPoint, place);
  QFETCH(QString, hint);
  form = ShowForm();
  // Any tooltip left from before must be gone, so the timing below starts with none showing.
  PointerAway();
  QVERIFY(WaitUntil([] { return !QToolTip::isVisible(); }));
  // Measures how long the pointer has rested at the place before the hint appears.
  QElapsedTimer rested;
  // The place is given relative to the form and turned into screen coordinates by OnScreen.
  QCursor::setPos(OnScreen(*form, place));
  rested.start();
  if (hint.isEmpty()) {
    Spin(1000);
    QVERIFY2(!QToolTip::isVisible(), qPrintable(QToolTip::text()));
    return;
  }
  QVERIFY(WaitUntil([] { return QToolTip::isVisible(); }, 3000));
  QCOMPARE(QToolTip::text(), hint);
  // The hint may not come sooner than 450 ms after the pointer arrived; the elapsed time is
  // printed on failure.
  QVERIFY2(rested.elapsed() >= 450, qPrintable(QString::number(rested.elapsed())));
  // Moving off hides it again.
  PointerAway();
  QVERIFY(WaitUntil([] { return !QToolTip::isVisible(); }));
}

// ---------------------------------------------------------------------------------------------

void InputTest::speedPauseAndStopClicked() {
  form = ShowForm(true);
  form->LabHir->SetTop(120);
  auto* arrows = form->UdSebes->Widget();
  // The speed arrows are the two QToolButton children of UdSebes; the one further right is taken
  // by its x, not by child order.
  const auto buttons = arrows->findChildren<QToolButton*>();
  QCOMPARE(buttons.size(), 2);
  QToolButton* right = buttons[0]->x() > buttons[1]->x() ? buttons[0] : buttons[1];
  // The pause button is found by its bounds on the client area, and its clicks are sent to the
  // client widget at that point.
  const QPoint pause = form->SbPause->BoundsRect().center();

  // The right-hand arrow: -5 becomes -4, at a tick every 50 ms.
  QTest::mouseClick(right, Qt::LeftButton);
  QCOMPARE(form->EdSebes->Text(), QStringLiteral("-4"));
  QCOMPARE(form->Timer1->Interval(), 50);
  // Three ticks, each moving the label 4 pixels to the left.
  QCOMPARE(Steps(3), QList<int>(3, -4));

  // Typed into the speed field: 7 to the right.
  QVERIFY(Focus(form->EdSebes));
  // End and two Backspaces erase "-4", then 7 is typed into the empty field.
  QTest::keyClick(form->EdSebes->LineEdit(), Qt::Key_End);
  QTest::keyClick(form->EdSebes->LineEdit(), Qt::Key_Backspace);
  QTest::keyClick(form->EdSebes->LineEdit(), Qt::Key_Backspace);
  QTest::keyClicks(form->EdSebes->LineEdit(), QStringLiteral("7"));
  QCOMPARE(form->EdSebes->Text(), QStringLiteral("7"));
  // Changing the speed leaves the timer's 50 ms interval as it was.
  QCOMPARE(form->Timer1->Interval(), 50);
  QCOMPARE(Steps(3), QList<int>(3, 7));

  // The pause button on the client area: the label stands; a second click resumes at 7.
  QTest::mouseClick(form->ClientWidget(), Qt::LeftButton, {}, pause);
  QVERIFY(form->SbPause->Down());
  // Pausing shows speed 0 and disables the stop button.
  QCOMPARE(form->EdSebes->Text(), QStringLiteral("0"));
  QVERIFY(!form->BbStop->Widget()->isEnabled());
  // One tick moves the label by 0 pixels.
  QCOMPARE(Steps(1), QList<int>{0});
  QTest::mouseClick(form->ClientWidget(), Qt::LeftButton, {}, pause);
  QVERIFY(!form->SbPause->Down());
  // The second click brings back the speed from before the pause, 7.
  QCOMPARE(form->EdSebes->Text(), QStringLiteral("7"));
  QCOMPARE(Steps(2), QList<int>(2, 7));

  // The stop button: the label stands, and a disabled stop button ignores a further click.
  QTest::mouseClick(form->BbStop->Widget(), Qt::LeftButton);
  // Stop shows speed 0 and leaves its own button disabled.
  QCOMPARE(form->EdSebes->Text(), QStringLiteral("0"));
  QVERIFY(!form->BbStop->Widget()->isEnabled());
  QCOMPARE(Steps(1), QList<int>{0});
  // The left-hand arrow from 0: 1 to the left.
  QToolButton* left = right == buttons[0] ? buttons[1] : buttons[0];
  QTest::mouseClick(left, Qt::LeftButton);
  // From 0 the left-hand arrow steps down by 1, so each tick moves the label 1 pixel left.
  QCOMPARE(form->EdSebes->Text(), QStringLiteral("-1"));
  QCOMPARE(Steps(3), QList<int>(3, -1));
}

QTEST_MAIN(InputTest)
#include "test_input.moc"
