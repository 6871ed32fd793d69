// Text field, up-down arrows and spin box: when their change events come, and what their setters
// do with an equal value.
#include <QLineEdit>
#include "forms/forms.h"

#include <QtTest>

#include <climits>

// Each test gets a fresh owner holding a text field whose change handler checks the sender and
// records the text; cleanup destroys the owner and with it every control the test built on it.
class FieldsTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { Application->Initialize(); }
  void init() {
    owner = std::make_unique<TComponent>(nullptr);
    edit = new TEdit(owner.get());
    edit->OnChange = [this](TObject* sender) {
      // A failing QCOMPARE here returns only from the handler, but the test is still marked
      // failed.
      QCOMPARE(sender, static_cast<TObject*>(edit));
      changes << edit->Text();
    };
    // Cleared after the field exists, so the list holds only what the test itself causes.
    changes.clear();
  }
  void cleanup() {
    owner.reset();
    // Clears the handler editErrors installs, whose captured list is gone once that test ends.
    Application->OnException = nullptr;
  }

  void editSetText();
  void overlongTextChangesOnce();
  void editTyping_data();
  void editTyping();
  void editQuietWhileLoading();
  void fontReachesTheWidget_data();
  void fontReachesTheWidget();
  void editErrors();
  void upDownReadsTheField_data();
  void upDownReadsTheField();
  void upDownWrite();
  void upDownEqualWriteDoesNothing();
  void upDownSteps_data();
  void upDownSteps();
  void spinEdit();
  void spinEditQuietWhileLoading();
  void spinEditSteps_data();
  void spinEditSteps();

 private:
  // The text is set and its event forgotten before the up-down exists, so the field already holds
  // it when it becomes the associate; min and max are narrowed to the setters' 16-bit type.
  TUpDown* MakeUpDown(const QString& text, int min = -20, int max = 20) {
    edit->SetText(text);
    changes.clear();
    auto* upDown = new TUpDown(owner.get());
    upDown->SetMin(static_cast<std::int16_t>(min));
    upDown->SetMax(static_cast<std::int16_t>(max));
    upDown->SetAssociate(edit);
    return upDown;
  }
  std::unique_ptr<TComponent> owner;
  TEdit* edit = nullptr;
  QStringList changes;  // the field's text as each change event saw it
};

// Setting the text it already has raises nothing; a null QString and the literal "" count as the
// same empty text.
void FieldsTest::editSetText() {
  edit->SetText(QStringLiteral("abc"));
  QCOMPARE(changes, QStringList({"abc"}));  // raised once, before SetText returned
  edit->SetText(QStringLiteral("abc"));
  QCOMPARE(changes.size(), 1);
  edit->SetText(QString());
  QCOMPARE(changes, QStringList({"abc", ""}));
  edit->SetText(QStringLiteral(""));
  QCOMPARE(changes.size(), 2);
}

void FieldsTest::overlongTextChangesOnce() {
  // A text beyond the field's limit is cut to it; set again, the field does not change, so no
  // further change event comes.
  const QString big(40000, QLatin1Char('x'));
  edit->SetText(big);
  QCOMPARE(changes.size(), 1);
  // Cut to MaxLength exactly.
  QCOMPARE(edit->Text().size(), edit->MaxLength());
  edit->SetText(big);
  // One more character past the limit is cut back to the same text, so still one event.
  edit->SetText(edit->Text() + QLatin1Char('y'));
  QCOMPARE(changes.size(), 1);
  auto* spin = new TSpinEdit(owner.get());
  int spinChanges = 0;
  spin->OnChange = [&](TObject*) { ++spinChanges; };
  const QString digits(40000, QLatin1Char('9'));
  // Forty thousand nines are far past any int; the spin box keeps the same rule: one event, then
  // none.
  spin->SetText(digits);
  spin->SetText(digits);
  QCOMPARE(spinChanges, 1);
}

void FieldsTest::editTyping_data() {
  // The field holds "ab" with the cursor at its end.
  QTest::addColumn<QString>("keys");  // "<" is Backspace, "^" selects everything first
  QTest::addColumn<QStringList>("seen");
  QTest::newRow("three letters") << "xyz" << QStringList({"abx", "abxy", "abxyz"});
  QTest::newRow("backspace") << "<" << QStringList({"a"});
  QTest::newRow("typing over a selection is one change") << "^q" << QStringList({"q"});
  QTest::newRow("backspace on a selection") << "^<" << QStringList({""});
  QTest::newRow("backspace on an empty field changes nothing") << "^<<" << QStringList({""});
}

// Each character of keys is one action: '<' presses Backspace, '^' selects all, anything else
// types that one character into the widget.
void FieldsTest::editTyping() {
  QFETCH(QString, keys);
  QFETCH(QStringList, seen);
  edit->SetText(QStringLiteral("ab"));
  changes.clear();
  for (QChar k : keys) {
    if (k == QLatin1Char('<')) {
      QTest::keyClick(edit->Widget(), Qt::Key_Backspace);
    } else if (k == QLatin1Char('^')) {
      edit->LineEdit()->selectAll();
    } else {
      QTest::keyClicks(edit->Widget(), QString(k));
    }
  }
  QCOMPARE(changes, seen);
}

void FieldsTest::editQuietWhileLoading() {
  auto loadingOwner = std::make_unique<TComponent>(nullptr);
  loadingOwner->BeginLoading();
  auto* e = new TEdit(loadingOwner.get());
  // Created under a loading owner, so the field is loading too.
  QVERIFY(e->Loading());
  int count = 0;
  e->OnChange = [&](TObject*) { ++count; };
  e->SetText(QStringLiteral("-5"));
  QTest::keyClicks(e->Widget(), "1");
  QCOMPARE(e->Text(), QStringLiteral("-51"));
  // Neither the set nor the typed text raised an event while loading, and Loaded raises none
  // afterwards for what changed meanwhile.
  QCOMPARE(count, 0);
  e->Loaded();
  QCOMPARE(count, 0);
  // "-51" back to "-5" is a real change, and now it counts.
  e->SetText(QStringLiteral("-5"));
  QCOMPARE(count, 1);
}

void FieldsTest::fontReachesTheWidget_data() {
  QTest::addColumn<bool>("spin");
  QTest::newRow("text field") << false;
  QTest::newRow("spin box") << true;
}

void FieldsTest::fontReachesTheWidget() {
  // A font read with the layout is on the widget once loading ends; one set later, at once.
  QFETCH(bool, spin);
  owner->BeginLoading();
  // Both rows go through the common base, so the same steps test either field.
  TCustomField* field = spin ? static_cast<TCustomField*>(new TSpinEdit(owner.get()))
                             : static_cast<TCustomField*>(new TEdit(owner.get()));
  field->Font()->SetHeight(-13);
  field->Font()->SetStyle({TFontStyle::fsBold});
  field->Loaded();
  // Height -13 reaches the widget as pixel size 13, and the style as bold.
  QCOMPARE(field->LineEdit()->font().pixelSize(), 13);
  QVERIFY(field->LineEdit()->font().bold());
  field->Font()->SetHeight(-20);
  QCOMPARE(field->LineEdit()->font().pixelSize(), 20);
}

void FieldsTest::editErrors() {
  // Set by the program, an error in the handler goes back to the caller; typed, it goes to the
  // application's handler and the field keeps the typed text.
  QStringList messages;
  Application->OnException = [&](const QString& m) { messages << m; };
  edit->OnChange = [](TObject*) { throw Exception(QStringLiteral("nope")); };
  // The exception leaves SetText, but only after the text was stored.
  QVERIFY_THROWS_EXCEPTION(Exception, edit->SetText(QStringLiteral("x")));
  QCOMPARE(edit->Text(), QStringLiteral("x"));
  QVERIFY(messages.isEmpty());
  QTest::keyClicks(edit->Widget(), "y");
  QCOMPARE(edit->Text(), QStringLiteral("xy"));
  // The typed character stays in the field and the message reaches the application's handler
  // instead of a caller.
  QCOMPARE(messages, QStringList({"nope"}));
}

void FieldsTest::upDownReadsTheField_data() {
  // Min -20, max 20; the field held "-5" when it became the associate.
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("position");
  QTest::newRow("number") << "12" << 12;
  QTest::newRow("above the maximum") << "25" << 20;
  QTest::newRow("below the minimum") << "-99" << -20;
  // A number too long for any int still reads as above the maximum and clamps to 20.
  QTest::newRow("far above") << "123456789012345678901234567890" << 20;
  QTest::newRow("blanks around") << " 7 " << 7;
  QTest::newRow("plus sign") << "+3" << 3;
  // Text that does not read as a whole number leaves the position at the last one read, -5.
  QTest::newRow("empty") << "" << -5;
  QTest::newRow("lone minus") << "-" << -5;
  QTest::newRow("letters") << "abc" << -5;
  QTest::newRow("trailing letter") << "7x" << -5;
  QTest::newRow("hexadecimal is no whole number here") << "$A" << -5;
}

void FieldsTest::upDownReadsTheField() {
  QFETCH(QString, text);
  QFETCH(int, position);
  TUpDown* upDown = MakeUpDown(QStringLiteral("-5"));
  // The position follows the field as soon as its text is set, with no step taken.
  edit->SetText(text);
  QCOMPARE(upDown->Position(), position);
  QCOMPARE(edit->Text(), text);  // reading never rewrites the field
}

void FieldsTest::upDownWrite() {
  TUpDown* upDown = MakeUpDown(QStringLiteral("-5"));
  QStringList seenPositions;
  // Replaces init's handler so that the position seen inside the event is recorded too.
  edit->OnChange = [&](TObject*) {
    changes << edit->Text();
    seenPositions << QString::number(upDown->Position());
  };
  upDown->SetPosition(0);
  QCOMPARE(changes, QStringList({"0"}));
  QCOMPARE(seenPositions, QStringList({"0"}));  // the change ran inside the write
  // Never clamped by the write: the field shows what was written.
  upDown->SetPosition(50);
  QCOMPARE(changes.last(), QStringLiteral("50"));
  // The ends of the 16-bit range are written as they are, far outside -20..20.
  upDown->SetPosition(-32768);
  QCOMPARE(edit->Text(), QStringLiteral("-32768"));
  upDown->SetPosition(32767);
  QCOMPARE(edit->Text(), QStringLiteral("32767"));
  // 0, 50, -32768 and 32767: four writes, four events.
  QCOMPARE(changes.size(), 4);
}

void FieldsTest::upDownEqualWriteDoesNothing() {
  TUpDown* upDown = MakeUpDown(QStringLiteral("7"));
  QCOMPARE(upDown->Position(), 7);
  // The last value read: nothing, even though the field now says something else.
  edit->SetText(QStringLiteral("abc"));
  changes.clear();
  upDown->SetPosition(7);
  QCOMPARE(edit->Text(), QStringLiteral("abc"));
  QVERIFY(changes.isEmpty());
  // The last value written: nothing.
  upDown->SetPosition(3);
  QCOMPARE(changes, QStringList({"3"}));
  upDown->SetPosition(3);
  QCOMPARE(changes.size(), 1);
  // A clamped read counts as read: 25 reads as 20, so writing 20 leaves "25".
  edit->SetText(QStringLiteral("25"));
  QCOMPARE(upDown->Position(), 20);
  changes.clear();
  upDown->SetPosition(20);
  QCOMPARE(edit->Text(), QStringLiteral("25"));
  QVERIFY(changes.isEmpty());
}

// A step reads the field, clamping to -20..20, then moves one, stopping at an end unless wrapping.
// "25" reads as 20, so down gives 19 while up stays at 20 and the field keeps "25"; "abc" starts
// from the last read -5, giving -4.
void FieldsTest::upDownSteps_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("direction");
  QTest::addColumn<bool>("wrap");
  QTest::addColumn<QString>("after");
  QTest::newRow("up") << "-5" << 1 << false << "-4";
  QTest::newRow("down") << "-5" << -1 << false << "-6";
  QTest::newRow("up at the maximum stays") << "20" << 1 << false << "20";
  QTest::newRow("down at the minimum stays") << "-20" << -1 << false << "-20";
  QTest::newRow("up from above the maximum stays") << "25" << 1 << false << "25";
  QTest::newRow("down from above the maximum") << "25" << -1 << false << "19";
  QTest::newRow("up from unreadable text starts from the last position")
      << "abc" << 1 << false << "-4";
  QTest::newRow("wrapping up") << "20" << 1 << true << "-20";
  QTest::newRow("wrapping down") << "-20" << -1 << true << "20";
}

void FieldsTest::upDownSteps() {
  QFETCH(QString, text);
  QFETCH(int, direction);
  QFETCH(bool, wrap);
  QFETCH(QString, after);
  TUpDown* upDown = MakeUpDown(QStringLiteral("-5"));
  upDown->SetWrap(wrap);
  edit->SetText(text);
  changes.clear();
  upDown->Step(direction);
  QCOMPARE(edit->Text(), after);
  // An unchanged text means the step wrote nothing, so no event is expected.
  QCOMPARE(changes.size(), after == text ? 0 : 1);
}

void FieldsTest::spinEdit() {
  auto* spin = new TSpinEdit(owner.get());
  spin->SetMinValue(8);
  spin->SetMaxValue(80);
  int count = 0;
  spin->OnChange = [&](TObject*) { ++count; };
  spin->SetValue(24);
  QCOMPARE(count, 1);
  QCOMPARE(spin->Text(), QStringLiteral("24"));
  spin->SetValue(24);
  spin->SetText(QStringLiteral("24"));
  QCOMPARE(count, 1);
  // Typing after "24" gives "246": a change event, with the value left outside 8..80.
  QTest::keyClicks(spin->LineEdit(), "6");
  QCOMPARE(count, 2);
  QCOMPARE(spin->Value(), 246);  // not clamped while typed
}

void FieldsTest::spinEditQuietWhileLoading() {
  owner->BeginLoading();
  auto* spin = new TSpinEdit(owner.get());
  int count = 0;
  spin->OnChange = [&](TObject*) { ++count; };
  spin->SetValue(24);
  // A value set while loading raises no event, not even at Loaded, yet it is kept.
  spin->Loaded();
  QCOMPARE(count, 0);
  QCOMPARE(spin->Value(), 24);
}

void FieldsTest::spinEditSteps_data() {
  // Minimum 8, maximum 80, increment 2.
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("direction");
  QTest::addColumn<QString>("after");
  QTest::newRow("up") << "24" << 1 << "26";
  QTest::newRow("down") << "24" << -1 << "22";
  // 25 + 2 = 27; the step adds the increment without aligning to it.
  QTest::newRow("odd values are not snapped") << "25" << 1 << "27";
  QTest::newRow("up near the maximum stops at it") << "79" << 1 << "80";
  QTest::newRow("down near the minimum stops at it") << "9" << -1 << "8";
  QTest::newRow("up from above the range comes down to the maximum") << "100" << 1 << "80";
  // Unreadable text starts from the minimum: 8 + 2 = 10.
  QTest::newRow("up from unreadable text starts from the minimum") << "abc" << 1 << "10";
  // The largest int plus 2 does not wrap around; the result is held at 80.
  QTest::newRow("up from the largest integer") << "2147483647" << 1 << "80";
}

void FieldsTest::spinEditSteps() {
  QFETCH(QString, text);
  QFETCH(int, direction);
  QFETCH(QString, after);
  auto* spin = new TSpinEdit(owner.get());
  spin->SetMinValue(8);
  spin->SetMaxValue(80);
  spin->SetIncrement(2);
  spin->SetText(text);
  spin->Step(direction);
  QCOMPARE(spin->Text(), after);
  // The Up and Down keys step the same way.
  spin->SetText(text);
  QTest::keyClick(spin->LineEdit(), direction > 0 ? Qt::Key_Up : Qt::Key_Down);
  QCOMPARE(spin->Text(), after);
}

// Creates the application object and runs every private slot, with init before and cleanup after
// each test.
QTEST_MAIN(FieldsTest)
#include "test_fields.moc"
