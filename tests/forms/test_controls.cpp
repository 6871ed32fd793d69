// Controls, the pause-style toggle button, fonts and labels: what a change does, and that an
// equal value does nothing.
#include "forms/forms.h"

#include <QColorDialog>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QToolButton>
#include <QtTest>

namespace {

// A label that counts the changes of its box.
class CountingLabel : public TLabel {
 public:
  using TLabel::TLabel;
  // Raised by BoundsChanged below; MakeLabel sets it back to zero once the label is built, so a
  // test counts only the changes it makes itself.
  int boundsChanges = 0;

 protected:
  // Counts, then passes the change on to TLabel so the label's own handling of it still runs.
  void BoundsChanged(const QRect& old) override {
    ++boundsChanges;
    TLabel::BoundsChanged(old);
  }
};

// Width and height as one value, so two sizes compare in a single QCOMPARE.
QSize SizeOf(const TControl& c) {
  return QSize(c.Width(), c.Height());
}

// A language of its own, so that what the layer shows is seen to come from the program.
TLanguage TestLanguage() {
  // Each field the tests read gets a string the program would not show by itself, so a match shows
  // the program's language reached the control or dialog.
  TLanguage l;
  l.arrowLeft = QStringLiteral("west");
  l.arrowRight = QStringLiteral("east");
  l.arrowMore = QStringLiteral("up one");
  l.arrowLess = QStringLiteral("down one");
  l.colorDialogCaption = QStringLiteral("pick a colour");
  return l;
}

}  // namespace

// Each test gets a fresh form in init and drops it in cleanup; the controls a test builds are
// owned by that form and go with it.
class ControlsTest : public QObject {
  Q_OBJECT
 private slots:
  // Must run before any form or control is made.
  void initTestCase() { Application->Initialize(); }
  void init() {
    form = std::make_unique<TForm>(nullptr);
    // Ends the form's loading at once, so labels built on it measure themselves as soon as their
    // caption or font changes, unlike the loading form in labelMeasuresWhenLoaded.
    form->EndLoading();
  }
  void cleanup() {
    form.reset();
    // Puts back a default language, so one set by the language tests does not reach the next test.
    SetLanguage(TLanguage());
  }

  void equalBoundsChangeNothing();
  void enabledKeepsTheSize();
  void speedButtonClick_data();
  void speedButtonClick();
  void speedButtonSetDownRaisesNothing();
  void speedButtonMouse_data();
  void speedButtonMouse();
  void speedButtonDoubleClick();
  void fontSize_data();
  void fontSize();
  void fontEqualChangesDoNothing();
  void fontStandsInForAMissingFace();
  void labelEmptyCaption();
  void labelTabs();
  void labelOneLine_data();
  void labelOneLine();
  void labelGrowsRightAndDown();
  void labelWithoutAutoSize();
  void labelMeasuresWhenLoaded();
  void arrowsNamedInTheProgramsLanguage_data();
  void arrowsNamedInTheProgramsLanguage();
  void colorDialogCaptionInTheProgramsLanguage_data();
  void colorDialogCaptionInTheProgramsLanguage();

 private:
  // Places the label at (10, 20) in a 5 × 5 box, gives it a 32-pixel font and the caption, and
  // only then zeroes the count, so the measuring that this setup causes is not counted.
  CountingLabel* MakeLabel(const QString& caption) {
    auto* label = new CountingLabel(form.get());
    label->SetParent(form.get());
    label->SetBounds(10, 20, 5, 5);
    label->Font()->SetHeight(-32);
    label->SetCaption(caption);
    label->boundsChanges = 0;
    return label;
  }
  // A 23 × 22 button at (40, 30) covers x 40 to 62 and y 30 to 51; its click handler records Down
  // as the handler sees it, and the record starts empty.
  TSpeedButton* MakeButton(int groupIndex, bool allowAllUp) {
    auto* button = new TSpeedButton(form.get());
    button->SetParent(form.get());
    button->SetBounds(40, 30, 23, 22);
    button->SetGroupIndex(groupIndex);
    button->SetAllowAllUp(allowAllUp);
    button->OnClick = [this, button](TObject*) { downAtClick << button->Down(); };
    downAtClick.clear();
    return button;
  }
  std::unique_ptr<TForm> form;
  QList<bool> downAtClick;  // Down as each click event saw it
};

// Setting a side, or the whole box, to its present value must raise no change; each real change
// raises exactly one.
void ControlsTest::equalBoundsChangeNothing() {
  CountingLabel* label = MakeLabel(QStringLiteral("abc"));
  const QRect box = label->BoundsRect();
  label->SetLeft(label->Left());
  label->SetTop(label->Top());
  label->SetBounds(box.x(), box.y(), box.width(), box.height());
  QCOMPARE(label->boundsChanges, 0);
  label->SetLeft(11);
  QCOMPARE(label->boundsChanges, 1);
  // A negative top is kept as given, as the final box shows.
  label->SetTop(-5);
  QCOMPARE(label->boundsChanges, 2);
  QCOMPARE(label->BoundsRect(), QRect(11, -5, box.width(), box.height()));
}

// Turning the label off and on again must leave its measured size as it was and raise no change.
void ControlsTest::enabledKeepsTheSize() {
  CountingLabel* label = MakeLabel(QStringLiteral("abc"));
  const QSize size = SizeOf(*label);
  label->SetEnabled(false);
  QVERIFY(!label->Enabled());
  label->SetEnabled(true);
  QCOMPARE(SizeOf(*label), size);
  QCOMPARE(label->boundsChanges, 0);
}

// Group 1 makes a toggle; allowAllUp decides whether a click may raise it again; group 0 is a
// plain button, never down. In the first row three clicks see down, up, down.
void ControlsTest::speedButtonClick_data() {
  QTest::addColumn<int>("groupIndex");
  QTest::addColumn<bool>("allowAllUp");
  QTest::addColumn<QList<bool>>("downAtClick");  // Down as the handler saw it, click by click
  QTest::newRow("toggle that may be up") << 1 << true << QList<bool>{true, false, true};
  QTest::newRow("toggle that must stay down") << 1 << false << QList<bool>{true, true, true};
  QTest::newRow("plain button") << 0 << true << QList<bool>{false, false, false};
}

void ControlsTest::speedButtonClick() {
  QFETCH(int, groupIndex);
  QFETCH(bool, allowAllUp);
  QFETCH(QList<bool>, downAtClick);
  TSpeedButton* button = MakeButton(groupIndex, allowAllUp);
  // One Click per expected entry; the handler appends to the member list of the same name, which
  // is then compared with the fetched row.
  for (int i = 0; i < downAtClick.size(); ++i) button->Click();
  QCOMPARE(this->downAtClick, downAtClick);
  // After the last click Down holds what the last handler call saw.
  QCOMPARE(button->Down(), downAtClick.last());
}

// Setting Down directly, to a new value or to the one it already has, must never run the click
// handler.
void ControlsTest::speedButtonSetDownRaisesNothing() {
  TSpeedButton* button = MakeButton(1, true);
  button->SetDown(true);
  QVERIFY(button->Down());
  button->SetDown(true);
  button->SetDown(false);
  QVERIFY(!button->Down());
  QVERIFY(downAtClick.isEmpty());
}

void ControlsTest::speedButtonMouse_data() {
  // Press inside the button, move, release: a click only when released over the button.
  QTest::addColumn<QPoint>("release");
  QTest::addColumn<bool>("clicked");
  // Against the button's 40..62 × 30..51 box: (62, 51) is its last pixel, (63, 40) the first
  // column to its right.
  QTest::newRow("released inside") << QPoint(50, 40) << true;
  QTest::newRow("released on the last pixel") << QPoint(62, 51) << true;
  QTest::newRow("released just beside") << QPoint(63, 40) << false;
  QTest::newRow("released far away") << QPoint(200, 200) << false;
}

void ControlsTest::speedButtonMouse() {
  QFETCH(QPoint, release);
  QFETCH(bool, clicked);
  TSpeedButton* button = MakeButton(1, true);
  form->Show();
  QVERIFY(QTest::qWaitForWindowExposed(form->Window()));
  QWidget* client = form->ClientWidget();
  // (45, 35) lies inside the button, taking client-widget coordinates to be the ones SetBounds
  // used.
  QTest::mousePress(client, Qt::LeftButton, {}, QPoint(45, 35));
  QVERIFY(button->Pressing());
  QVERIFY(!button->Down());  // flipped on release, not on press
  QTest::mouseMove(client, release);
  QTest::mouseRelease(client, Qt::LeftButton, {}, release);
  QVERIFY(!button->Pressing());
  // Released over the button, one click toggles Down from up to down, so the handler sees true
  // once; released off it, no click and Down stays false.
  QCOMPARE(downAtClick, clicked ? QList<bool>{true} : QList<bool>{});
  QCOMPARE(button->Down(), clicked);
}

void ControlsTest::speedButtonDoubleClick() {
  // As the window system delivers it: press, release, double click, release.
  TSpeedButton* button = MakeButton(1, true);
  form->Show();
  QVERIFY(QTest::qWaitForWindowExposed(form->Window()));
  // Sent to the window handle at the client point (50, 40) mapped into window coordinates, so it
  // lands on the button.
  QTest::mouseDClick(form->Window()->windowHandle(), Qt::LeftButton, {},
                     form->ClientWidget()->mapTo(form->Window(), QPoint(50, 40)));
  // The press–release pair and the double click each make a click: Down goes true, then back to
  // false.
  QCOMPARE(downAtClick, (QList<bool>{true, false}));
  QVERIFY(!button->Down());
}

void ControlsTest::fontSize_data() {
  QTest::addColumn<int>("points");
  QTest::addColumn<int>("height");
  QTest::addColumn<int>("readBack");
  QTest::newRow("24 points") << 24 << -32 << 24;
  QTest::newRow("8 points") << 8 << -11 << 8;
  QTest::newRow("9 points") << 9 << -12 << 9;
  QTest::newRow("10 points") << 10 << -13 << 10;
  QTest::newRow("2 points round up") << 2 << -3 << 2;
  QTest::newRow("80 points") << 80 << -107 << 80;
  QTest::newRow("zero") << 0 << 0 << 0;
  QTest::newRow("negative") << -3 << 4 << -3;
  QTest::newRow("largest integer") << INT_MAX << INT_MIN + 1 << 1610612735;
  QTest::newRow("smallest integer") << INT_MIN << INT_MAX << -1610612735;
}

void ControlsTest::fontSize() {
  QFETCH(int, points);
  QFETCH(int, height);
  QFETCH(int, readBack);
  TFont font;
  font.SetSize(points);
  QCOMPARE(font.Height(), height);
  QCOMPARE(font.Size(), readBack);
  // Whatever it is asked for, what is drawn stays within bounds.
  QVERIFY(font.ToQFont().pixelSize() > 0);
  // kMaxPixelHeight is the upper end of that range, checked even for the integer extremes.
  QVERIFY(font.ToQFont().pixelSize() <= TFont::kMaxPixelHeight);
}

void ControlsTest::fontEqualChangesDoNothing() {
  TFont font;
  int changes = 0;
  font.OnChange = [&] { ++changes; };
  // Against a fresh font these four setters change only the height and the style.
  font.SetHeight(-32);
  font.SetName(QStringLiteral("MS Sans Serif"));
  font.SetStyle({TFontStyle::fsItalic});
  font.SetColor(clWindowText);
  QCOMPARE(changes, 2);  // the height and the style; the name and colour were already so
  // 24 points is height -32 by the rule in fontSize_data; this and each write below give the font
  // the value it already holds, including removing a style not set and an Assign in both
  // directions.
  font.SetSize(24);
  font.SetHeight(-32);
  font.SetStyle(font.Style() - TFontStyle::fsStrikeOut);
  font.SetStyle(font.Style() + TFontStyle::fsItalic);
  font.SetColor(font.Color());
  font.SetName(font.Name());
  TFont same;
  same.Assign(font);
  font.Assign(same);
  QCOMPARE(changes, 2);
  // Adding strikeout keeps italic; this, size 25 and a new colour are three more changes, 2 + 3 =
  // 5.
  font.SetStyle(font.Style() + TFontStyle::fsStrikeOut);
  QVERIFY(font.Style().Contains(TFontStyle::fsItalic));
  font.SetSize(25);
  font.SetColor(RGBColor(1, 2, 3));
  QCOMPARE(changes, 5);
}

void ControlsTest::fontStandsInForAMissingFace() {
  // A face that is not installed is drawn in the first of its stand-ins that is, named as the
  // font database names it; a later list of stand-ins is the one that counts.
  const QStringList installed = QFontDatabase::families();
  QVERIFY(installed.size() >= 2);
  const QString missing = QStringLiteral("Hirfut Missing Face");
  QFont::insertSubstitutions(missing, {QStringLiteral("Hirfut Missing Too"), installed.at(0)});
  TFont font;
  font.SetName(missing);
  QCOMPARE(font.ToQFont().family(), installed.at(0));
  QFont::removeSubstitutions(missing);
  // The replaced list holds only installed.at(1); the next conversion must use it.
  QFont::insertSubstitutions(missing, {installed.at(1)});
  font.SetHeight(-20);
  QCOMPARE(font.ToQFont().family(), installed.at(1));
  // An installed face is drawn as it is.
  font.SetName(installed.at(1));
  QCOMPARE(font.ToQFont().family(), installed.at(1));
  QFont::removeSubstitutions(missing);
}

// An empty caption is measured as a single space is, so the label keeps a nonzero width and one
// line's height, the font metrics' height rounded up.
void ControlsTest::labelEmptyCaption() {
  CountingLabel* empty = MakeLabel(QString());
  CountingLabel* blank = MakeLabel(QStringLiteral(" "));
  QCOMPARE(SizeOf(*empty), SizeOf(*blank));
  QVERIFY(empty->Width() > 0);
  QCOMPARE(empty->Height(), int(std::ceil(QFontMetricsF(empty->Font()->ToQFont()).height())));
}

void ControlsTest::labelTabs() {
  // Tabs stop every eight average character widths.
  CountingLabel* label = MakeLabel(QStringLiteral("a\tb"));
  // Eight average character widths of the label's own font; two tabs must reach at least twice as
  // far while staying on one line.
  const qreal tab = 8 * QFontMetricsF(label->Font()->ToQFont()).averageCharWidth();
  QVERIFY2(label->Width() >= tab, qPrintable(QString::number(label->Width())));
  CountingLabel* two = MakeLabel(QStringLiteral("a\t\tb"));
  QVERIFY(two->Width() >= 2 * tab);
  QCOMPARE(two->Height(), label->Height());
}

void ControlsTest::labelOneLine_data() {
  // A line break in the caption is drawn on the one line, not as a second line.
  QTest::addColumn<QString>("caption");
  QTest::newRow("line feed") << QStringLiteral("a\nb");
  QTest::newRow("carriage return and line feed") << QStringLiteral("a\r\nb");
  QTest::newRow("line separator") << QStringLiteral("a\u2028b");
}

// Against "ab": an equal height shows the break stays on one line, and a greater width shows it is
// drawn there.
void ControlsTest::labelOneLine() {
  QFETCH(QString, caption);
  CountingLabel* plain = MakeLabel(QStringLiteral("ab"));
  CountingLabel* broken = MakeLabel(caption);
  QCOMPARE(broken->Height(), plain->Height());
  QVERIFY(broken->Width() > plain->Width());
}

void ControlsTest::labelGrowsRightAndDown() {
  CountingLabel* label = MakeLabel(QStringLiteral("abc"));
  const QSize small = SizeOf(*label);
  label->SetCaption(QStringLiteral("abc"));
  QCOMPARE(label->boundsChanges, 0);  // an equal caption does nothing
  label->SetCaption(QStringLiteral("abcdef"));
  QVERIFY(label->Width() > small.width());
  QCOMPARE(label->Height(), small.height());
  // 80 points is height -107, taller than the starting 32 pixels; left and top stay 10 and 20 as
  // the label grows.
  label->Font()->SetSize(80);
  QVERIFY(label->Height() > small.height());
  QCOMPARE(label->Left(), 10);
  QCOMPARE(label->Top(), 20);
  // Back to one letter and height -32: narrower than "abc", the same height as at the start, and
  // the top-left corner still unmoved.
  label->SetCaption(QStringLiteral("a"));
  label->Font()->SetHeight(-32);
  QVERIFY(label->Width() < small.width());
  QCOMPARE(label->Height(), small.height());
  QCOMPARE(label->Left(), 10);
  QCOMPARE(label->Top(), 20);
}

void ControlsTest::labelWithoutAutoSize() {
  CountingLabel* label = MakeLabel(QStringLiteral("abc"));
  // With auto-size off, neither the longer caption nor the larger font touches the box; turning it
  // back on measures at once and widens past 100.
  label->SetAutoSize(false);
  label->SetBounds(10, 20, 100, 37);
  label->SetCaption(QStringLiteral("a much longer caption than before"));
  label->Font()->SetSize(80);
  QCOMPARE(label->BoundsRect(), QRect(10, 20, 100, 37));
  label->SetAutoSize(true);
  QVERIFY(label->Width() > 100);
}

void ControlsTest::labelMeasuresWhenLoaded() {
  // While the layout is read the label keeps the box it was given; it measures itself when it
  // completes its loading.
  TForm loading(nullptr);
  loading.BeginLoading();
  auto* label = new TLabel(&loading);
  label->SetParent(&loading);
  // A box far wider than "abc" needs, which must survive until loading ends.
  label->SetBounds(32, 80, 357, 37);
  label->SetCaption(QStringLiteral("abc"));
  label->Font()->SetHeight(-32);
  QCOMPARE(label->BoundsRect(), QRect(32, 80, 357, 37));
  loading.EndLoading();
  QCOMPARE(label->Left(), 32);
  QCOMPARE(label->Top(), 80);
  // A label with no owner is not loading, so it measures at once; the loaded label must end the
  // same size, which shows EndLoading measured it.
  TLabel free(nullptr);
  free.Font()->SetHeight(-32);
  free.SetCaption(QStringLiteral("abc"));
  QCOMPARE(SizeOf(*label), SizeOf(free));
}

// The layer names nothing in a language of its own choosing: the arrows a screen reader reads out
// carry the names the program gave, or plain English ones.
void ControlsTest::arrowsNamedInTheProgramsLanguage_data() {
  QTest::addColumn<QString>("control");
  QTest::addColumn<bool>("given");
  QTest::addColumn<QStringList>("names");  // sorted
  QTest::newRow("arrows side by side, as given")
      << "horizontal up-down" << true << QStringList{"east", "west"};
  QTest::newRow("arrows stacked, as given")
      << "vertical up-down" << true << QStringList{"down one", "up one"};
  QTest::newRow("number box, as given") << "spin edit" << true << QStringList{"down one", "up one"};
  // With no language set the arrows take plain English names that differ by control: Left and
  // Right side by side, Less and More in the number box.
  QTest::newRow("arrows side by side, none given")
      << "horizontal up-down" << false << QStringList{"Left", "Right"};
  QTest::newRow("number box, none given") << "spin edit" << false << QStringList{"Less", "More"};
}

void ControlsTest::arrowsNamedInTheProgramsLanguage() {
  QFETCH(QString, control);
  QFETCH(bool, given);
  QFETCH(QStringList, names);
  // The language is set before the control exists, and the names are read straight after it is
  // built.
  if (given) SetLanguage(TestLanguage());
  TWinControl* c = nullptr;
  if (control == QLatin1String("spin edit")) {
    c = new TSpinEdit(form.get());
  } else {
    auto* upDown = new TUpDown(form.get());
    upDown->SetOrientation(control.startsWith(QLatin1String("horizontal"))
                               ? TUDOrientation::udHorizontal
                               : TUDOrientation::udVertical);
    c = upDown;
  }
  QStringList found;
  // Every tool button inside the control's widget is taken as an arrow; the list is sorted because
  // the order of the children is not what is checked.
  for (QToolButton* b : c->Widget()->findChildren<QToolButton*>()) found << b->accessibleName();
  found.sort();
  QCOMPARE(found, names);
}

void ControlsTest::colorDialogCaptionInTheProgramsLanguage_data() {
  QTest::addColumn<bool>("given");
  QTest::newRow("as given") << true;
  QTest::newRow("none given: Qt's own") << false;
}

void ControlsTest::colorDialogCaptionInTheProgramsLanguage() {
  QFETCH(bool, given);
  if (given) SetLanguage(TestLanguage());
  // Read from a plain QColorDialog after any SetLanguage call, so it holds whatever that call
  // leaves Qt's own dialog with; the row with no language expects exactly this.
  const QString qtOwn = QColorDialog().windowTitle();
  QString caption;
  QTimer closer;  // plays the user: reads the caption and cancels
  // Until the picker's dialog is the active modal widget each tick does nothing; then it records
  // the title and rejects, which makes Execute return false.
  QObject::connect(&closer, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    caption = dialog->windowTitle();
    dialog->reject();
  });
  // Started before Execute, because Execute blocks in the dialog's own loop and only this timer
  // can end it.
  closer.start(10);
  TColorDialog picker(nullptr);
  QVERIFY(!picker.Execute());
  QCOMPARE(caption, given ? QStringLiteral("pick a colour") : qtOwn);
}

// Creates the application object and runs every private slot, with init before and cleanup after
// each test.
QTEST_MAIN(ControlsTest)
#include "test_controls.moc"
