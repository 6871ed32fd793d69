// What assistive technology reads from the window: each settings control named and described by
// its hint, the number fields as spin boxes with their ranges, every arrow named, the ticker label
// by its caption and as text, the pause button as a pressable toggle, through Qt's interface. What
// is announced is heard by a real client: tests/desktop/atspi.sh.
#include "tests/fixture.h"

#include <QAccessible>
#include <QtTest>

namespace {
// The accessible children of the client area that have no widget (the graphic controls).
QList<QAccessibleInterface*> GraphicChildren(TForm1& form) {
  QAccessibleInterface* client = QAccessible::queryAccessibleInterface(form.ClientWidget());
  QList<QAccessibleInterface*> found;
  for (int i = 0; i < client->childCount(); ++i) {
    QAccessibleInterface* c = client->child(i);
    if (c != nullptr && c->object() == nullptr) found.append(c);
  }
  return found;
}

QAccessibleInterface* NamedChild(TForm1& form, const QString& name) {
  for (QAccessibleInterface* c : GraphicChildren(form))
    if (c->text(QAccessible::Name) == name) return c;
  return nullptr;
}

// The widget a control takes the focus with, as assistive technology meets it.
QAccessibleInterface* FocusInterface(TWinControl* c) {
  QWidget* w = c->Widget()->focusProxy() != nullptr ? c->Widget()->focusProxy() : c->Widget();
  return QAccessible::queryAccessibleInterface(w);
}

}  // namespace

class AccessibilityTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { Application->Initialize(); }
  void init() { form = MakeStillForm(); }
  void cleanup() { form.reset(); }

  void windowedControlsAreNamedByTheirHints_data();
  void windowedControlsAreNamedByTheirHints();
  void windowIsAFrameNamedByItsCaption();
  void numberFieldsAreSpinBoxes_data();
  void numberFieldsAreSpinBoxes();
  void spinBoxValueSetByAssistiveTechnology_data();
  void spinBoxValueSetByAssistiveTechnology();
  void arrowsAreNamedForWhatTheyDo_data();
  void arrowsAreNamedForWhatTheyDo();
  void labelIsReadableAsText();
  void graphicControlsAreChildrenOfTheClientArea_data();
  void graphicControlsAreChildrenOfTheClientArea();
  void labelNameFollowsTheCaption();
  void pauseButtonIsAPressableToggle();
  void graphicChildrenComeTopmostFirst();
  void childAtFindsTheGraphicControl();
  void graphicChildrenGoWithTheirControls();

 private:
  std::unique_ptr<TForm1> form;
};

void AccessibilityTest::windowedControlsAreNamedByTheirHints_data() {
  QTest::addColumn<QString>("control");
  QTest::addColumn<QString>("name");
  // What the widget that takes the focus is; -1 for a control that takes none.
  QTest::addColumn<int>("role");
  QTest::newRow("text field") << "EdSzoveg"
                              << "Szöveg" << int(QAccessible::EditableText);
  QTest::newRow("size box") << "SeMeret"
                            << "Méret" << int(QAccessible::SpinBox);
  QTest::newRow("colour button") << "BbSzin"
                                 << "Szín" << int(QAccessible::Button);
  QTest::newRow("stop button") << "BbStop"
                               << "Stop" << int(QAccessible::Button);
  QTest::newRow("speed field") << "EdSebes"
                               << "Sebesség" << int(QAccessible::SpinBox);
  QTest::newRow("speed arrows") << "UdSebes"
                                << "Mozgás" << -1;
}

void AccessibilityTest::windowedControlsAreNamedByTheirHints() {
  QFETCH(QString, control);
  QFETCH(QString, name);
  QFETCH(int, role);
  auto* c = dynamic_cast<TWinControl*>(FindComponent(*form, control));
  QVERIFY(c != nullptr);
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(c->Widget());
  QVERIFY(iface != nullptr);
  QCOMPARE(iface->text(QAccessible::Name), name);
  QCOMPARE(iface->text(QAccessible::Description), name);
  // The widget that takes the focus (the size box's inner field) is announced by the same name
  // and description.
  QAccessibleInterface* focus = FocusInterface(c);
  if (role >= 0) QCOMPARE(int(focus->role()), role);
  QCOMPARE(focus->text(QAccessible::Name), name);
  QCOMPARE(focus->text(QAccessible::Description), name);
  // A hint set later renames and describes the control anew.
  c->SetHint(QStringLiteral("Új"));
  QCOMPARE(focus->text(QAccessible::Name), QStringLiteral("Új"));
  QCOMPARE(focus->text(QAccessible::Description), QStringLiteral("Új"));
}

void AccessibilityTest::windowIsAFrameNamedByItsCaption() {
  QAccessibleInterface* window = QAccessible::queryAccessibleInterface(form->Window());
  QCOMPARE(window->role(), QAccessible::Window);
  QCOMPARE(window->text(QAccessible::Name), QStringLiteral("Hírfutár"));
  form->SetCaption(QStringLiteral("Más cím"));
  QCOMPARE(window->text(QAccessible::Name), QStringLiteral("Más cím"));
}

void AccessibilityTest::numberFieldsAreSpinBoxes_data() {
  QTest::addColumn<QString>("control");
  QTest::addColumn<QString>("text");  // typed into the field first; empty for the layout's text
  QTest::addColumn<int>("value");
  QTest::addColumn<int>("minimum");
  QTest::addColumn<int>("maximum");
  QTest::addColumn<int>("step");
  QTest::newRow("size box as laid out") << "SeMeret"
                                        << "" << 24 << 8 << 80 << 2;
  QTest::newRow("size box in hexadecimal") << "SeMeret"
                                           << "$1A" << 26 << 8 << 80 << 2;
  QTest::newRow("speed as laid out") << "EdSebes"
                                     << "" << -5 << -20 << 20 << 1;
  // The speed is what the up-down arrows read from the field.
  QTest::newRow("speed typed beyond the range") << "EdSebes"
                                                << "-30" << -20 << -20 << 20 << 1;
  QTest::newRow("speed field holding no number") << "EdSebes"
                                                 << "x" << -5 << -20 << 20 << 1;
}

void AccessibilityTest::numberFieldsAreSpinBoxes() {
  QFETCH(QString, control);
  QFETCH(QString, text);
  QFETCH(int, value);
  QFETCH(int, minimum);
  QFETCH(int, maximum);
  QFETCH(int, step);
  auto* field = dynamic_cast<TCustomField*>(FindComponent(*form, control));
  QVERIFY(field != nullptr);
  if (!text.isEmpty()) field->SetText(text);
  QAccessibleInterface* iface = FocusInterface(field);
  QCOMPARE(iface->role(), QAccessible::SpinBox);
  QAccessibleValueInterface* v = iface->valueInterface();
  QVERIFY(v != nullptr);
  QCOMPARE(v->currentValue().toInt(), value);
  QCOMPARE(v->minimumValue().toInt(), minimum);
  QCOMPARE(v->maximumValue().toInt(), maximum);
  QCOMPARE(v->minimumStepSize().toInt(), step);
  // Read as text too, as the field shows it.
  QVERIFY(iface->textInterface() != nullptr);
  QCOMPARE(iface->textInterface()->text(0, -1), field->Text());
}

void AccessibilityTest::spinBoxValueSetByAssistiveTechnology_data() {
  QTest::addColumn<QString>("control");
  QTest::addColumn<int>("set");
  QTest::addColumn<QString>("text");
  QTest::newRow("size box within its range") << "SeMeret" << 30 << "30";
  QTest::newRow("size box above its maximum") << "SeMeret" << 100 << "80";
  QTest::newRow("size box below its minimum") << "SeMeret" << 3 << "8";
  QTest::newRow("speed to the right") << "EdSebes" << 7 << "7";
  QTest::newRow("speed beyond its range") << "EdSebes" << -25 << "-20";
}

void AccessibilityTest::spinBoxValueSetByAssistiveTechnology() {
  QFETCH(QString, control);
  QFETCH(int, set);
  QFETCH(QString, text);
  auto* field = dynamic_cast<TCustomField*>(FindComponent(*form, control));
  QVERIFY(field != nullptr);
  int changes = 0;
  const TNotifyEvent handler = field->OnChange;
  field->OnChange = [&](TObject* sender) {
    ++changes;
    handler(sender);
  };
  QAccessibleValueInterface* v = FocusInterface(field)->valueInterface();
  v->setCurrentValue(set);
  // As a user's change: the text, once, and the form's handler ran.
  QCOMPARE(field->Text(), text);
  QCOMPARE(changes, 1);
  QCOMPARE(v->currentValue().toInt(), text.toInt());
  if (field == form->SeMeret) QCOMPARE(form->LabHir->Font()->Size(), text.toInt());
  if (field == form->EdSebes) QCOMPARE(int(form->UdSebes->Position()), text.toInt());
  // A disabled field takes nothing.
  field->SetEnabled(false);
  v->setCurrentValue(set + 1);
  QCOMPARE(field->Text(), text);
}

void AccessibilityTest::arrowsAreNamedForWhatTheyDo_data() {
  QTest::addColumn<QString>("control");
  QTest::addColumn<QString>("arrow");
  QTest::addColumn<QString>("field");
  QTest::addColumn<QString>("after");
  QTest::newRow("size up") << "SeMeret"
                           << "Nagyobb"
                           << "SeMeret"
                           << "26";
  QTest::newRow("size down") << "SeMeret"
                             << "Kisebb"
                             << "SeMeret"
                             << "22";
  QTest::newRow("speed to the right") << "UdSebes"
                                      << "Jobbra"
                                      << "EdSebes"
                                      << "-4";
  QTest::newRow("speed to the left") << "UdSebes"
                                     << "Balra"
                                     << "EdSebes"
                                     << "-6";
}

void AccessibilityTest::arrowsAreNamedForWhatTheyDo() {
  QFETCH(QString, control);
  QFETCH(QString, arrow);
  QFETCH(QString, field);
  QFETCH(QString, after);
  auto* c = dynamic_cast<TWinControl*>(FindComponent(*form, control));
  QVERIFY(c != nullptr);
  // Every button of the control has a name; the one named so does what it says.
  QAccessibleInterface* box = QAccessible::queryAccessibleInterface(c->Widget());
  QAccessibleInterface* named = nullptr;
  int buttons = 0;
  for (int i = 0; i < box->childCount(); ++i) {
    QAccessibleInterface* child = box->child(i);
    if (child->role() != QAccessible::Button) continue;
    ++buttons;
    QVERIFY(!child->text(QAccessible::Name).isEmpty());
    if (child->text(QAccessible::Name) == arrow) named = child;
  }
  QCOMPARE(buttons, 2);
  QVERIFY2(named != nullptr, qPrintable(arrow));
  named->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  QCOMPARE(dynamic_cast<TCustomField*>(FindComponent(*form, field))->Text(), after);
}

void AccessibilityTest::labelIsReadableAsText() {
  QAccessibleInterface* label = NamedChild(*form, form->LabHir->Caption());
  QVERIFY(label != nullptr);
  QAccessibleTextInterface* text = label->textInterface();
  QVERIFY(text != nullptr);
  QCOMPARE(text->text(0, -1), QStringLiteral("Ébresztő!  Még óra van!"));
  QCOMPARE(text->characterCount(), 23);
  form->EdSzoveg->SetText(QStringLiteral("Jó && rossz"));
  QCOMPARE(text->text(0, -1), QStringLiteral("Jó & rossz"));
  QCOMPARE(text->text(3, 4), QStringLiteral("&"));
  // Characters lie left to right inside the label, and a point finds its character again.
  const QRect first = text->characterRect(0);
  const QRect last = text->characterRect(text->characterCount() - 1);
  QVERIFY(!first.isEmpty());
  QVERIFY(first.left() < last.left());
  QVERIFY(label->rect().contains(first.center()) && label->rect().contains(last.center()));
  QCOMPARE(text->offsetAtPoint(last.center()), text->characterCount() - 1);
  QCOMPARE(text->characterRect(text->characterCount()), QRect());
  // Nothing of the other graphic controls is text.
  QCOMPARE(NamedChild(*form, QStringLiteral("Szünet"))->textInterface(), nullptr);
}

void AccessibilityTest::graphicControlsAreChildrenOfTheClientArea_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<int>("role");
  QTest::addColumn<QString>("control");
  QTest::newRow("ticker label") << "Ébresztő!  Még óra van!" << int(QAccessible::StaticText)
                                << "LabHir";
  // A toggle: a check box is how Qt's AT-SPI bridge lets a screen reader read its state.
  QTest::newRow("pause button") << "Szünet" << int(QAccessible::CheckBox) << "SbPause";
  QTest::newRow("settings frame") << "Beállítások" << int(QAccessible::Grouping) << "Bevel1";
}

void AccessibilityTest::graphicControlsAreChildrenOfTheClientArea() {
  QFETCH(QString, name);
  QFETCH(int, role);
  QFETCH(QString, control);
  QCOMPARE(GraphicChildren(*form).size(), 3);
  QAccessibleInterface* iface = NamedChild(*form, name);
  QVERIFY2(iface != nullptr, qPrintable(name));
  QVERIFY(iface->isValid());
  QCOMPARE(int(iface->role()), role);
  // Navigation both ways agrees: the parent lists the child at the index it reports.
  QAccessibleInterface* client = QAccessible::queryAccessibleInterface(form->ClientWidget());
  QCOMPARE(iface->parent(), client);
  const int index = client->indexOfChild(iface);
  QVERIFY(index >= 0);
  QCOMPARE(client->child(index), iface);
  // The same object every time it is asked for.
  QCOMPARE(NamedChild(*form, name), iface);
  // Its place on the screen is the control's.
  auto* c = dynamic_cast<TControl*>(FindComponent(*form, control));
  QCOMPARE(iface->rect(), QRect(form->ClientWidget()->mapToGlobal(c->BoundsRect().topLeft()),
                                c->BoundsRect().size()));
}

void AccessibilityTest::labelNameFollowsTheCaption() {
  QAccessibleInterface* label = NamedChild(*form, form->LabHir->Caption());
  QVERIFY(label != nullptr);
  form->EdSzoveg->SetText(QStringLiteral("Jó && rossz"));
  // The name is the text as shown: the doubled ampersand is one.
  QCOMPARE(label->text(QAccessible::Name), QStringLiteral("Jó & rossz"));
  form->LabHir->SetEnabled(false);
  QVERIFY(label->state().disabled);
}

void AccessibilityTest::pauseButtonIsAPressableToggle() {
  QAccessibleInterface* pause = NamedChild(*form, QStringLiteral("Szünet"));
  QVERIFY(pause != nullptr);
  QAccessibleActionInterface* action = pause->actionInterface();
  QVERIFY(action != nullptr);
  QCOMPARE(action->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
  QVERIFY(pause->state().checkable);
  QVERIFY(!pause->state().checked);
  action->doAction(QAccessibleActionInterface::pressAction());
  QVERIFY(pause->state().checked);
  QVERIFY(pause->state().pressed);
  QCOMPARE(form->UdSebes->Position(), std::int16_t(0));
  action->doAction(QAccessibleActionInterface::pressAction());
  QVERIFY(!pause->state().checked);
  QCOMPARE(form->UdSebes->Position(), std::int16_t(-5));
  // The label and the frame have nothing to press.
  QCOMPARE(NamedChild(*form, QStringLiteral("Beállítások"))->actionInterface(), nullptr);
}

void AccessibilityTest::graphicChildrenComeTopmostFirst() {
  // As the form's hit test has them: a screen reader looking for what lies under the pointer
  // takes the first child holding the point, and must find the button before the frame under it.
  QStringList names;
  for (QAccessibleInterface* c : GraphicChildren(*form)) names << c->text(QAccessible::Name);
  QCOMPARE(names, (QStringList{"Szünet", "Beállítások", "Ébresztő!  Még óra van!"}));
}

void AccessibilityTest::childAtFindsTheGraphicControl() {
  form->Show();
  QVERIFY(QTest::qWaitForWindowExposed(form->Window()));
  QAccessibleInterface* client = QAccessible::queryAccessibleInterface(form->ClientWidget());
  auto at = [&](TControl* c) {
    const QPoint p = form->ClientWidget()->mapToGlobal(c->BoundsRect().center());
    return client->childAt(p.x(), p.y());
  };
  QCOMPARE(at(form->SbPause), NamedChild(*form, QStringLiteral("Szünet")));
  QCOMPARE(at(form->LabHir), NamedChild(*form, form->LabHir->Caption()));
  // A field inside the settings frame is found, not the frame.
  QCOMPARE(at(form->EdSebes), QAccessible::queryAccessibleInterface(form->EdSebes->Widget()));
  QCOMPARE(at(form->Bevel1), NamedChild(*form, QStringLiteral("Beállítások")));
}

void AccessibilityTest::graphicChildrenGoWithTheirControls() {
  // A control of its own, destroyed while the form lives on.
  auto* extra = new TLabel(nullptr);
  extra->SetParent(form.get());
  extra->SetCaption(QStringLiteral("Más"));
  QAccessibleInterface* iface = NamedChild(*form, QStringLiteral("Más"));
  QVERIFY(iface != nullptr);
  QCOMPARE(GraphicChildren(*form).size(), 4);
  const QAccessible::Id extraId = QAccessible::uniqueId(iface);
  delete extra;
  QCOMPARE(QAccessible::accessibleInterface(extraId), nullptr);
  QCOMPARE(GraphicChildren(*form).size(), 3);
  // The whole form: its graphic controls' objects go with it.
  const QAccessible::Id labelId = QAccessible::uniqueId(NamedChild(*form, form->LabHir->Caption()));
  form.reset();
  QCOMPARE(QAccessible::accessibleInterface(labelId), nullptr);
}

QTEST_MAIN(AccessibilityTest)
#include "test_accessibility.moc"
