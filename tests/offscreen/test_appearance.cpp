// Text and appearance: the label's caption, size and colour, and the strike-through under the
// pointer.
#include "tests/fixture.h"

#include <QLineEdit>
#include <QWidget>

#include <QCursor>
#include <QLocale>
#include <QImage>
#include <QtTest>

#include <climits>
#include <optional>

// Checks through Qt Test's data-driven slots how the form's label answers its text field, size
// box, colour button and the pointer. Each case gets a fresh form from MakeStillForm in init, and
// cleanup tears it down, clears the colour dialog's test hook and restores the default locale, so
// no case carries state into the next. Most slots feed input through SetText, key clicks or a
// direct handler call, then read back the label's caption, font, bounds and strike-through through
// the Struck and Italic helpers. Cases that need real focus or pointer events first show the form
// as the main window and wait until it is exposed.
class AppearanceTest : public QObject {
  Q_OBJECT
 private slots:
  // Runs once before every case, so the locale saved here is the one the environment gave, before
  // any row calls setDefault.
  void initTestCase() {
    Application->Initialize();
    startLocale = QLocale();
  }
  // Runs before each data row, so every row starts from the same untouched form.
  void init() { form = MakeStillForm(); }
  void cleanup() {
    // The hook's lambda captures a finished case's locals by reference, so it is cleared before
    // anything else can call it.
    TColorDialog::TestAnswer = nullptr;
    form.reset();
    // sizeBoxDecimalSeparator changes the process-wide default locale; restoring it keeps later
    // rows from parsing with a foreign separator.
    QLocale::setDefault(startLocale);
  }

  void textField_data();
  void textField();
  void typedSpaces();
  void accelerators_data();
  void accelerators();
  void sizeBox_data();
  void sizeBox();
  void extremeSizesStayDrawable_data();
  void extremeSizesStayDrawable();
  void sizeBoxLosesFocus_data();
  void sizeBoxLosesFocus();
  void sizeBoxTyping_data();
  void sizeBoxTyping();
  void sizeBoxDecimalSeparator_data();
  void sizeBoxDecimalSeparator();
  void colourDialog_data();
  void colourDialog();
  void hoverHandlers();
  void windowedControlsHideTheText_data();
  void windowedControlsHideTheText();
  void pointer_data();
  void pointer();
  void labelGlidesUnderStillPointer();
  void labelResizes_data();
  void labelResizes();

 private:
  // Focus and pointer cases need a real, exposed window; qWaitForWindowExposed blocks until the
  // window system has mapped it.
  void ShowAsMainForm() {
    Application->SetMainForm(form.get());
    form->Show();
    QVERIFY(QTest::qWaitForWindowExposed(form->Window()));
  }
  // QCursor::setPos takes screen coordinates, so the client point is mapped through the client
  // widget first.
  void PointAt(QPoint client) { QCursor::setPos(form->ClientWidget()->mapToGlobal(client)); }
  // The leading :: reaches the free helper from the fixture instead of recursing into this member.
  bool Struck() const { return ::Struck(*form); }
  bool Italic() const { return ::Italic(*form); }
  std::unique_ptr<TForm1> form;
  QLocale startLocale;  // the one the environment gave, put back after each case
};

void AppearanceTest::textField_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("caption");
  QTest::newRow("empty") << ""
                         << "???";
  QTest::newRow("one space") << " "
                             << "???";
  QTest::newRow("two spaces") << "  "
                              << "  ";
  QTest::newRow("leading space kept") << " abc"
                                      << " abc";
  QTest::newRow("space then tab") << " \t"
                                  << " \t";
  QTest::newRow("accented first letter") << "Élet"
                                         << "Élet";
  QTest::newRow("double acute") << "ő"
                                << "ő";
  QTest::newRow("tab first") << "\tabc"
                             << "???";
  QTest::newRow("unit separator first") << "\x1f"
                                           "x"
                                        << "???";
  QTest::newRow("exclamation mark") << "!"
                                    << "!";
  QTest::newRow("plain") << "abc"
                         << "abc";
}

// Besides the caption, checks that the label's top-left corner stays put and that it keeps a
// positive width, so re-measuring never moves or collapses it.
void AppearanceTest::textField() {
  QFETCH(QString, text);
  QFETCH(QString, caption);
  const QPoint corner(form->LabHir->Left(), form->LabHir->Top());
  form->EdSzoveg->SetText(text);
  QCOMPARE(form->LabHir->Caption(), caption);
  QCOMPARE(QPoint(form->LabHir->Left(), form->LabHir->Top()), corner);
  QVERIFY(form->LabHir->Width() > 0);
}

void AppearanceTest::typedSpaces() {
  form->EdSzoveg->LineEdit()->selectAll();
  QTest::keyClick(form->EdSzoveg->Widget(), Qt::Key_Delete);
  QCOMPARE(form->LabHir->Caption(), QStringLiteral("???"));
  QTest::keyClick(form->EdSzoveg->Widget(), Qt::Key_Space);
  QCOMPARE(form->LabHir->Caption(), QStringLiteral("???"));
  const int questionMarks = form->LabHir->Width();
  QTest::keyClick(form->EdSzoveg->Widget(), Qt::Key_Space);
  QCOMPARE(form->LabHir->Caption(), QStringLiteral("  "));
  QVERIFY(form->LabHir->Width() > 0 && form->LabHir->Width() != questionMarks);
}

// caption is what the label stores, shown is what it draws after the ampersand rules, and
// underlined is an index into shown or -1; for "a&b" the drawn text is "ab" and index 1 is the b.
void AppearanceTest::accelerators_data() {
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QString>("shown");
  QTest::addColumn<int>("underlined");
  QTest::newRow("a&b underlines b") << "a&b"
                                    << "ab" << 1;
  QTest::newRow("&a underlines a") << "&a"
                                   << "a" << 0;
  QTest::newRow("a&&b shows one &") << "a&&b"
                                    << "a&b" << -1;
  QTest::newRow("lone & shows nothing") << "&"
                                        << "" << -1;
  QTest::newRow("trailing & is dropped") << "x&"
                                         << "x" << -1;
  QTest::newRow("&& alone") << "&&"
                            << "&" << -1;
  QTest::newRow("no marks") << "Szín"
                            << "Szín" << -1;
}

void AppearanceTest::accelerators() {
  QFETCH(QString, caption);
  QFETCH(QString, shown);
  QFETCH(int, underlined);
  form->EdSzoveg->SetText(caption);
  QCOMPARE(form->LabHir->Caption(), caption);
  QCOMPARE(form->LabHir->DisplayText(), shown);
  QCOMPARE(form->LabHir->AccelIndex(), underlined);
  if (shown.isEmpty()) {
    // Nothing to draw measures as one blank.
    const QSize nothing(form->LabHir->Width(), form->LabHir->Height());
    form->LabHir->SetCaption(QStringLiteral(" "));
    QCOMPARE(QSize(form->LabHir->Width(), form->LabHir->Height()), nothing);
  }
}

// height is the font's pixel height at 96 per inch, negated: 12 pt gives 12 × 96 / 72 = 16, stored
// as -16; 8 pt gives 10.67, rounded to -11; -3 pt gives 4. Text that does not parse falls back to
// 8.
void AppearanceTest::sizeBox_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("value");
  QTest::addColumn<int>("height");  // the label's font height, pixels at 96 per inch
  QTest::addColumn<int>("size");    // and its size in points as read back
  QTest::newRow("empty counts as 8") << "" << 8 << -11 << 8;
  QTest::newRow("plus sign") << "+12" << 12 << -16 << 12;
  QTest::newRow("leading blank") << " 40" << 40 << -53 << 40;
  QTest::newRow("negative, unclamped") << "-3" << -3 << 4 << -3;
  QTest::newRow("zero") << "0" << 0 << 0 << 0;
  QTest::newRow("largest") << "80" << 80 << -107 << 80;
  QTest::newRow("above the range, unclamped") << "100" << 100 << -133 << 100;
  QTest::newRow("hexadecimal with $") << "$1A" << 26 << -35 << 26;
  QTest::newRow("hexadecimal with 0x") << "0x1a" << 26 << -35 << 26;
  QTest::newRow("hexadecimal with 0X") << "0X1A" << 26 << -35 << 26;
  QTest::newRow("negative hexadecimal") << "-$10" << -16 << 21 << -16;
  QTest::newRow("letters count as 8") << "abc" << 8 << -11 << 8;
  QTest::newRow("lone $ counts as 8") << "$" << 8 << -11 << 8;
  QTest::newRow("trailing blank counts as 8") << "12 " << 8 << -11 << 8;
  // Decimal input that does not fit an int falls back to 8 instead of wrapping.
  QTest::newRow("decimal overflow counts as 8") << "99999999999" << 8 << -11 << 8;
  QTest::newRow("one past the largest integer counts as 8") << "2147483648" << 8 << -11 << 8;
  // At the integer extremes the height is held at ±INT_MAX, and reading the size back gives
  // 2147483647 × 72 / 96 = 1610612735.25, read as 1610612735.
  QTest::newRow("largest integer") << "2147483647" << INT_MAX << INT_MIN + 1 << 1610612735;
  QTest::newRow("smallest integer") << "-2147483648" << INT_MIN << INT_MAX << -1610612735;
  QTest::newRow("$7FFFFFFF") << "$7FFFFFFF" << INT_MAX << INT_MIN + 1 << 1610612735;
  // Hexadecimal is read as a 32-bit pattern, so eight F digits wrap to -1, while nine digits do
  // not fit and fall back to 8.
  QTest::newRow("$FFFFFFFF is -1") << "$FFFFFFFF" << -1 << 1 << -1;
  QTest::newRow("hexadecimal overflow counts as 8") << "$100000000" << 8 << -11 << 8;
}

// The box keeps the raw text, not a normalised form, and the label stays italic whatever size is
// set.
void AppearanceTest::sizeBox() {
  QFETCH(QString, text);
  QFETCH(int, value);
  QFETCH(int, height);
  QFETCH(int, size);
  form->SeMeret->SetText(text);
  QCOMPARE(form->SeMeret->Text(), text);
  QCOMPARE(form->SeMeret->Value(), value);
  QCOMPARE(form->LabHir->Font()->Height(), height);
  QCOMPARE(form->LabHir->Font()->Size(), size);
  QVERIFY(Italic());
}

void AppearanceTest::extremeSizesStayDrawable_data() {
  QTest::addColumn<QString>("text");
  QTest::newRow("zero") << "0";
  QTest::newRow("negative") << "-3";
  QTest::newRow("very negative") << "-80";
  QTest::newRow("huge") << "100000";
  QTest::newRow("largest integer") << "2147483647";
  QTest::newRow("smallest integer") << "-2147483648";
}

// Extreme sizes must still give a label of bounded, positive size at the same corner and must
// render without failing.
void AppearanceTest::extremeSizesStayDrawable() {
  QFETCH(QString, text);
  const QPoint corner(form->LabHir->Left(), form->LabHir->Top());
  form->SeMeret->SetText(text);
  const int w = form->LabHir->Width();
  const int h = form->LabHir->Height();
  // The height may reach twice kMaxPixelHeight, and the width that much per character of the
  // caption.
  const int bound = 2 * TFont::kMaxPixelHeight;
  QVERIFY2(h > 0 && h <= bound, qPrintable(QString::number(h)));
  QVERIFY2(w > 0 && w <= bound * int(form->LabHir->Caption().size()),
           qPrintable(QString::number(w)));
  QCOMPARE(QPoint(form->LabHir->Left(), form->LabHir->Top()), corner);
  // It paints, normally and greyed.
  QImage image(form->ClientWidget()->size(), QImage::Format_RGB32);
  // The image is never inspected; the row passes when both renders return.
  for (bool enabled : {true, false}) {
    form->LabHir->SetEnabled(enabled);
    image.fill(Qt::white);
    form->ClientWidget()->render(&image);
  }
}

// While the box has focus the value applies unclamped; once focus leaves, a numeric value is
// clamped into 8..80 (100 becomes 80, 3 and -5 become 8), while text that does not parse is left
// as it is.
void AppearanceTest::sizeBoxLosesFocus_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("typed");
  QTest::addColumn<int>("heightWhileTyping");
  QTest::addColumn<QString>("textAfter");
  QTest::addColumn<int>("heightAfter");
  QTest::newRow("100 becomes 80") << "100" << true << -133 << "80" << -107;
  QTest::newRow("3 becomes 8") << "3" << true << -4 << "8" << -11;
  QTest::newRow("-5 becomes 8") << "-5" << true << 7 << "8" << -11;
  QTest::newRow("40 stays") << "40" << true << -53 << "40" << -53;
  // Letters would be refused key by key, so this row sets the text directly.
  QTest::newRow("letters are left") << "abc" << false << -11 << "abc" << -11;
  // Each digit is accepted as typed, so the overflowing number can be entered by keys.
  QTest::newRow("overflow is left") << "99999999999" << true << -11 << "99999999999" << -11;
}

void AppearanceTest::sizeBoxLosesFocus() {
  QFETCH(QString, text);
  QFETCH(bool, typed);
  QFETCH(int, heightWhileTyping);
  QFETCH(QString, textAfter);
  QFETCH(int, heightAfter);
  ShowAsMainForm();
  form->SeMeret->SetFocus();
  // Focus arrives through the event loop, so QTRY_VERIFY polls instead of checking once.
  QTRY_VERIFY(form->SeMeret->Focused());
  if (typed) {
    form->SeMeret->LineEdit()->selectAll();
    QTest::keyClicks(form->SeMeret->LineEdit(), text);
  } else {
    form->SeMeret->SetText(text);
  }
  QCOMPARE(form->SeMeret->Text(), text);
  QCOMPARE(form->LabHir->Font()->Height(), heightWhileTyping);
  form->EdSzoveg->SetFocus();
  QTRY_VERIFY(form->EdSzoveg->Focused());
  QCOMPARE(form->SeMeret->Text(), textAfter);
  QCOMPARE(form->LabHir->Font()->Height(), heightAfter);
}

void AppearanceTest::sizeBoxTyping_data() {
  // The box shows "24" with the cursor at its end.
  QTest::addColumn<QString>("keys");
  QTest::addColumn<QString>("text");
  // Only digits, signs and the decimal separator are accepted; anything refused leaves "24" and
  // its font unchanged.
  QTest::newRow("letters are refused") << "ab"
                                       << "24";
  QTest::newRow("blank is refused") << " "
                                    << "24";
  QTest::newRow("dollar is refused") << "$"
                                     << "24";
  QTest::newRow("digit is taken") << "6"
                                  << "246";
  QTest::newRow("minus is taken") << "-"
                                  << "24-";
  QTest::newRow("plus is taken") << "+"
                                 << "24+";
  // The refused x drops out while the digits on either side still land.
  QTest::newRow("refused letters between digits") << "1x2"
                                                  << "2412";
}

void AppearanceTest::sizeBoxTyping() {
  QFETCH(QString, keys);
  QFETCH(QString, text);
  QTest::keyClicks(form->SeMeret->LineEdit(), keys);
  QCOMPARE(form->SeMeret->Text(), text);
  // An unchanged box keeps 24 pt, that is 24 × 96 / 72 = 32 pixels, stored as -32.
  if (text == QLatin1String("24")) QCOMPARE(form->LabHir->Font()->Height(), -32);
}

void AppearanceTest::sizeBoxDecimalSeparator_data() {
  // The box shows "24" with the cursor at its end. It takes the decimal separator of the locale
  // in force when the key comes and refuses the other one (in de_DE the "." groups digits).
  // An empty locale leaves the one the environment gives (LANG, LC_ALL, LC_NUMERIC).
  QTest::addColumn<QString>("locale");
  QTest::addColumn<QString>("keys");
  QTest::addColumn<QString>("text");
  // Per locale, own is its decimal separator and other is the one it must refuse.
  const struct {
    const char* locale;
    const char* own;
    const char* other;
  } locales[] = {
      {"C", ".", ","},     {"C.UTF-8", ".", ","}, {"en_US", ".", ","},
      {"hu_HU", ",", "."}, {"de_DE", ",", "."},   {"et_EE", ",", "."},
  };
  for (const auto& l : locales) {
    const QString own = QString::fromLatin1(l.own), other = QString::fromLatin1(l.other);
    QTest::addRow("%s: its separator %s is taken", l.locale, l.own)
        << QString::fromLatin1(l.locale) << own << QStringLiteral("24") + own;
    QTest::addRow("%s: %s is refused", l.locale, l.other)
        << QString::fromLatin1(l.locale) << other << QStringLiteral("24");
    // Types 5, own, other, 5: the other separator is refused, giving "245" + own + "5".
    QTest::addRow("%s: a separator between digits", l.locale)
        << QString::fromLatin1(l.locale) << QStringLiteral("5") + own + other + QStringLiteral("5")
        << QStringLiteral("245") + own + QStringLiteral("5");
  }
  // QLocale::system() ignores setDefault, so this reads the environment's separator even after
  // other rows changed the default.
  const QString system = QLocale::system().decimalPoint();
  // Takes whichever of "." and "," the environment does not use.
  const QString notSystem = system == QLatin1String(".") ? QStringLiteral(",") : QStringLiteral(".");
  QTest::newRow("the environment's separator is taken") << QString() << system
                                                        << QStringLiteral("24") + system;
  QTest::newRow("the environment's other separator is refused")
      << QString() << notSystem << QStringLiteral("24");
}

void AppearanceTest::sizeBoxDecimalSeparator() {
  QFETCH(QString, locale);
  QFETCH(QString, keys);
  QFETCH(QString, text);
  // An empty locale leaves the default that cleanup last restored.
  if (!locale.isEmpty()) QLocale::setDefault(QLocale(locale));
  QTest::keyClicks(form->SeMeret->LineEdit(), keys);
  QCOMPARE(form->SeMeret->Text(), text);
  if (text == QLatin1String("24")) QCOMPARE(form->LabHir->Font()->Height(), -32);
}

void AppearanceTest::colourDialog_data() {
  // Answers in turn: a colour confirms, -1 cancels.
  QTest::addColumn<QList<int>>("answers");
  QTest::addColumn<QList<int>>("offered");  // the colour each Execute starts from
  QTest::addColumn<int>("labelColour");     // -1: the layout's clWindowText
  QTest::addColumn<int>("dialogColour");
  // Two distinct colours, so a second choice can be told apart from the first.
  const int red = RGBColor(200, 0, 0), blue = RGBColor(0, 0, 255);
  QTest::newRow("confirmed") << QList<int>{red} << QList<int>{clBlack} << red << red;
  QTest::newRow("confirmed twice, the second starts from the first")
      << QList<int>{red, blue} << QList<int>{clBlack, red} << blue << blue;
  QTest::newRow("the same colour confirmed again")
      << QList<int>{red, red} << QList<int>{clBlack, red} << red << red;
  // A cancel leaves the label at the layout's colour and the dialog at the black it offered.
  QTest::newRow("cancelled") << QList<int>{-1} << QList<int>{clBlack} << -1 << int(clBlack);
  QTest::newRow("cancelled after a choice")
      << QList<int>{red, -1, -1} << QList<int>{clBlack, red, red} << red << red;
  QTest::newRow("the key colour") << QList<int>{int(clMoneyGreen)} << QList<int>{clBlack}
                                  << int(clMoneyGreen) << int(clMoneyGreen);
}

// Every Click runs the dialog through the TestAnswer hook, which records the colour offered and
// returns the next answer; the label's size must not change with its colour.
void AppearanceTest::colourDialog() {
  QFETCH(QList<int>, answers);
  QFETCH(QList<int>, offered);
  QFETCH(int, labelColour);
  QFETCH(int, dialogColour);
  QList<int> seen;
  int next = 0;
  TColorDialog::TestAnswer = [&](TColor initial) -> std::optional<TColor> {
    seen << int(initial);
    // value() returns -1 past the end of the list, so an extra call cancels instead of reading out
    // of range.
    const int answer = answers.value(next++, -1);
    if (answer < 0) return std::nullopt;
    return TColor(answer);
  };
  const QSize size(form->LabHir->Width(), form->LabHir->Height());
  for (int i = 0; i < answers.size(); ++i) form->BbSzin->Click();
  QCOMPARE(seen, offered);
  QCOMPARE(form->LabHir->Font()->Color(), labelColour < 0 ? clWindowText : TColor(labelColour));
  QCOMPARE(form->CdSzoveg->Color(), TColor(dialogColour));
  QCOMPARE(QSize(form->LabHir->Width(), form->LabHir->Height()), size);
}

// Calls the handlers directly, each twice, showing that a repeated enter or leave is harmless,
// that italic is never touched, and that strike-through leaves the size alone.
void AppearanceTest::hoverHandlers() {
  const QSize size(form->LabHir->Width(), form->LabHir->Height());
  form->LabHirMouseEnter(form->LabHir);
  QVERIFY(Struck());
  QVERIFY(Italic());
  form->LabHirMouseEnter(form->LabHir);
  QVERIFY(Struck());
  form->LabHirMouseLeave(form->LabHir);
  QVERIFY(!Struck());
  QVERIFY(Italic());
  form->LabHirMouseLeave(form->LabHir);
  QVERIFY(!Struck());
  QVERIFY(Italic());
  QCOMPARE(QSize(form->LabHir->Width(), form->LabHir->Height()), size);
}

void AppearanceTest::pointer_data() {
  // The label lies at (0, 20), beneath the settings panel and beyond it.
  QTest::addColumn<QPoint>("at");
  QTest::addColumn<bool>("enabled");
  QTest::addColumn<bool>("struck");
  // Only points on the visible label strike it, even when it is greyed; points over the panel's
  // controls or its frame do not, though the label lies beneath them.
  QTest::newRow("on the label beside the panel") << QPoint(250, 40) << true << true;
  QTest::newRow("on a greyed label") << QPoint(250, 40) << false << true;
  QTest::newRow("on the label's top-left pixel") << QPoint(0, 20) << true << true;
  QTest::newRow("inside the settings frame") << QPoint(150, 36) << true << false;
  QTest::newRow("on the pause button") << QPoint(130, 50) << true << false;
  QTest::newRow("on the speed field") << QPoint(160, 50) << true << false;
  QTest::newRow("on the text field") << QPoint(100, 25) << true << false;
  QTest::newRow("below the label") << QPoint(250, 200) << true << false;
}

void AppearanceTest::pointer() {
  QFETCH(QPoint, at);
  QFETCH(bool, enabled);
  QFETCH(bool, struck);
  ShowAsMainForm();
  form->LabHir->SetLeft(0);
  form->LabHir->SetTop(20);
  form->LabHir->SetEnabled(enabled);
  // Parks the pointer away from the label first, so each row starts unstruck.
  PointAt(QPoint(300, 200));
  // MouseIdle is what checks the control under the pointer and sets or clears the strike-through.
  Application->MouseIdle();
  QVERIFY(!Struck());
  PointAt(at);
  Application->MouseIdle();
  QCOMPARE(Struck(), struck);
  QVERIFY(Italic());
  // Back onto the label, then into the settings frame: restored.
  PointAt(QPoint(250, 40));
  Application->MouseIdle();
  QVERIFY(Struck());
  PointAt(QPoint(150, 36));
  Application->MouseIdle();
  QVERIFY(!Struck());
  QVERIFY(Italic());
}

void AppearanceTest::labelGlidesUnderStillPointer() {
  // The pointer stands still; the ticks move the label under it and past it, and the event loop
  // running empty notices.
  ShowAsMainForm();
  // The label starts at x 300, to the right of the still pointer at 280.
  form->LabHir->SetBounds(300, 120, form->LabHir->Width(), form->LabHir->Height());
  const QPoint at(280, 130);
  PointAt(at);
  // Waits until nothing is registered under the pointer, so the first strike can only come from
  // the label moving.
  QVERIFY(WaitUntil([&] { return Application->MouseControl() == nullptr; }));
  QVERIFY(!Struck());
  // With speed -20 the direct Timer1Timer calls move the label until its bounds cover the pointer,
  // then past it.
  form->EdSebes->SetText(QStringLiteral("-20"));
  while (!form->LabHir->BoundsRect().contains(at)) form->Timer1Timer(form->Timer1);
  // The tick only moves the label; the strike comes later from the idle event loop, hence the
  // polling.
  QVERIFY(WaitUntil([&] { return Struck(); }));
  while (form->LabHir->BoundsRect().contains(at)) form->Timer1Timer(form->Timer1);
  QVERIFY(WaitUntil([&] { return !Struck(); }));
  QVERIFY(Italic());
}

// wider and taller hold the sign of the change, -1, 0 or 1; a "text" row sets the caption, a
// "size" row sets the size box.
void AppearanceTest::labelResizes_data() {
  QTest::addColumn<QString>("field");  // "text" or "size"
  QTest::addColumn<QString>("value");
  QTest::addColumn<int>("wider");  // sign of the change in width
  QTest::addColumn<int>("taller");
  QTest::newRow("shorter caption") << "text"
                                   << "Hi" << -1 << 0;
  QTest::newRow("longer caption") << "text"
                                  << "Ébresztő!  Még óra van! Ébresztő!" << 1 << 0;
  QTest::newRow("size 80") << "size"
                           << "80" << 1 << 1;
  QTest::newRow("size 8") << "size"
                          << "8" << -1 << -1;
}

void AppearanceTest::labelResizes() {
  QFETCH(QString, field);
  QFETCH(QString, value);
  QFETCH(int, wider);
  QFETCH(int, taller);
  form->LabHir->SetLeft(50);
  form->LabHir->SetTop(90);
  const QSize before(form->LabHir->Width(), form->LabHir->Height());
  if (field == QLatin1String("text")) {
    form->EdSzoveg->SetText(value);
  } else {
    form->SeMeret->SetText(value);
  }
  // (v > 0) - (v < 0) maps a width change of -15 to -1, zero to 0 and +30 to 1.
  auto sign = [](int v) { return (v > 0) - (v < 0); };
  QCOMPARE(sign(form->LabHir->Width() - before.width()), wider);
  QCOMPARE(sign(form->LabHir->Height() - before.height()), taller);
  // Resizing keeps the top-left corner where it was set.
  QCOMPARE(form->LabHir->Left(), 50);
  QCOMPARE(form->LabHir->Top(), 90);
}

void AppearanceTest::windowedControlsHideTheText_data() {
  QTest::addColumn<QString>("control");
  for (const char* name : {"EdSzoveg", "SeMeret", "BbSzin", "BbStop", "EdSebes", "UdSebes"})
    QTest::newRow(name) << QString::fromLatin1(name);
}

void AppearanceTest::windowedControlsHideTheText() {
  // The text gliding beneath a field or a button never shows through it, not even in pixels the
  // control leaves to the window (a rounded corner), whatever repaints and in what order.
  QFETCH(QString, control);
  // dynamic_cast yields null for a missing name or a non-windowed component, and the QVERIFY below
  // turns either into a failure.
  auto* c = dynamic_cast<TWinControl*>(FindComponent(*form, control));
  QVERIFY(c != nullptr);
  const QRect bounds = c->BoundsRect();
  form->Show();
  QVERIFY(QTest::qWaitForWindowExposed(form->Window()));
  // Repaints the control, then grabs only its rectangle of the client area, converted to RGB32 so
  // the images compare pixel by pixel.
  auto pixels = [&] {
    c->Widget()->repaint();
    return form->ClientWidget()->grab(bounds).toImage().convertToFormat(QImage::Format_RGB32);
  };
  // The reference is grabbed with the label at the bottom edge of the client area.
  form->LabHir->SetTop(form->ClientHeight() - form->LabHir->Height());
  const QImage alone = pixels();
  // Offsets from 40 pixels left of the control to 3 pixels inside it, 5 pixels above its top, make
  // the label cross its left and top edges.
  for (int dx : {-40, -7, 0, 3}) {
    form->LabHir->SetLeft(bounds.left() + dx);
    form->LabHir->SetTop(bounds.top() - 5);
    // Without an overlap the pixel comparison would prove nothing.
    QVERIFY(form->LabHir->BoundsRect().intersects(bounds));
    QCOMPARE(pixels(), alone);
  }
}

// QTEST_MAIN builds main, creating the application object and running every slot; the moc include
// is needed because the Q_OBJECT class lives in this source file.
QTEST_MAIN(AppearanceTest)
#include "test_appearance.moc"
