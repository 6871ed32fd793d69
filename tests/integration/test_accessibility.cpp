// What assistive technology reads from the window: each settings control named by its hint, the
// ticker label by its caption, the pause button as a pressable toggle, through Qt's interface.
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
}  // namespace

class AccessibilityTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { Application->Initialize(); }
  void init() { form = MakeStillForm(); }
  void cleanup() { form.reset(); }

  void windowedControlsAreNamedByTheirHints_data();
  void windowedControlsAreNamedByTheirHints();
  void graphicControlsAreChildrenOfTheClientArea_data();
  void graphicControlsAreChildrenOfTheClientArea();
  void labelNameFollowsTheCaption();
  void pauseButtonIsAPressableToggle();
  void childAtFindsTheGraphicControl();
  void graphicChildrenGoWithTheirControls();

 private:
  std::unique_ptr<TForm1> form;
};

void AccessibilityTest::windowedControlsAreNamedByTheirHints_data() {
  QTest::addColumn<QString>("control");
  QTest::addColumn<QString>("name");
  QTest::addColumn<int>("role");
  QTest::newRow("text field") << "EdSzoveg"
                              << "Szöveg" << int(QAccessible::EditableText);
  QTest::newRow("size box") << "SeMeret"
                            << "Méret" << -1;
  QTest::newRow("colour button") << "BbSzin"
                                 << "Szín" << int(QAccessible::Button);
  QTest::newRow("stop button") << "BbStop"
                               << "Stop" << int(QAccessible::Button);
  QTest::newRow("speed field") << "EdSebes"
                               << "Sebesség" << int(QAccessible::EditableText);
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
  if (role >= 0) QCOMPARE(int(iface->role()), role);
  // The widget that takes the focus (the size box's inner field) is announced by the same name.
  QWidget* focus = c->Widget()->focusProxy() != nullptr ? c->Widget()->focusProxy() : c->Widget();
  QCOMPARE(QAccessible::queryAccessibleInterface(focus)->text(QAccessible::Name), name);
  // A hint set later renames the control.
  c->SetHint(QStringLiteral("Új"));
  QCOMPARE(QAccessible::queryAccessibleInterface(focus)->text(QAccessible::Name),
           QStringLiteral("Új"));
}

void AccessibilityTest::graphicControlsAreChildrenOfTheClientArea_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<int>("role");
  QTest::addColumn<QString>("control");
  QTest::newRow("ticker label") << "Ébresztő!  Még óra van!" << int(QAccessible::StaticText)
                                << "LabHir";
  QTest::newRow("pause button") << "Szünet" << int(QAccessible::Button) << "SbPause";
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
  QCOMPARE(form->UdSebes->Position(), std::int16_t(0));
  action->doAction(QAccessibleActionInterface::pressAction());
  QVERIFY(!pause->state().checked);
  QCOMPARE(form->UdSebes->Position(), std::int16_t(-5));
  // The label and the frame have nothing to press.
  QCOMPARE(NamedChild(*form, QStringLiteral("Beállítások"))->actionInterface(), nullptr);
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
