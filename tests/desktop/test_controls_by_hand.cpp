// What a careful user finds with real keys and clicks: where the focus goes when a button
// disables itself, when the size box clamps its number, which button wears the default frame,
// what the desktop reads as the program's name, the language of the fields' context menus, and
// what the fields' undo takes back and how far back it reaches.
#include "tests/desktop/desktop.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMenu>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTranslator>

using namespace desktop;

namespace {

bool Keys(const QString& keys) {
  return Xdo({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys});
}
bool Type(const QString& text) {
  return Xdo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
}
bool Activate(QWidget* window) {
  return Xdo({QStringLiteral("windowactivate"), QStringLiteral("--sync"),
              QString::number(window->winId())});
}

// A pixel of a screen rectangle that shows something other than the desktop, the darkest one
// (a letter, say): the pointer reaches the window only where it paints.
std::optional<QPoint> PaintedPoint(const QRect& rect) {
  const QImage shot = GrabScreen();
  std::optional<QPoint> best;
  int darkest = 256;
  const QRect r = rect.intersected(shot.rect());
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) {
      const QRgb c = shot.pixel(x, y);
      if (IsBlue(c) || qGray(c) >= darkest) continue;
      darkest = qGray(c);
      best = QPoint(x, y);
    }
  return best;
}

// The button wears the default frame: a ring of black pixels along its edge.
bool BlackRing(const TForm& form, TBitBtn* b) {
  const QImage shot = GrabScreen();
  const QRect r = OnScreen(form, b->BoundsRect());
  auto black = [&](int x, int y) { return (shot.pixel(x, y) & 0xFFFFFF) == 0; };
  for (int x = r.left(); x <= r.right(); ++x)
    if (!black(x, r.top()) || !black(x, r.bottom())) return false;
  for (int y = r.top(); y <= r.bottom(); ++y)
    if (!black(r.left(), y) || !black(r.right(), y)) return false;
  return true;
}

// One property of an X window as xprop prints it, without the name in front.
QString Property(const QString& window, const QString& name) {
  const auto out = Run(QStringLiteral("xprop"), {QStringLiteral("-id"), window, name});
  if (!out) return QString();
  const qsizetype at = out->indexOf(QLatin1Char('='));
  return at < 0 ? out->trimmed() : out->mid(at + 1).trimmed();
}

}  // namespace

class ControlsByHandTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { Application->Initialize(); }
  void init() { colourDialogs.Start(); }
  void cleanup() {
    // A failed check may leave a context menu open; it must not outlive its row.
    while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    colourDialogs.Stop();
    form.reset();
  }

  // First: it looks at the language before anything else could have loaded a translation.
  void contextMenuIsHungarian_data();
  void contextMenuIsHungarian();
  void selfDisablingButtonLeavesNoFocus_data();
  void selfDisablingButtonLeavesNoFocus();
  void sizeBoxClampsWhenFocusMovesOn_data();
  void sizeBoxClampsWhenFocusMovesOn();
  void frameFollowsWhatEnterClicks_data();
  void frameFollowsWhatEnterClicks();
  void frameStaysWhileAnotherWindowIsActive_data();
  void frameStaysWhileAnotherWindowIsActive();
  void desktopReadsTheTitle_data();
  void desktopReadsTheTitle();
  void desktopEntryNamesTheWindowClass();
  void undoSteps_data();
  void undoSteps();
  void undoHistoryIsBounded();

 private:
  // The form's windowed controls that have the focus now.
  QStringList FocusedControls() const {
    QStringList names;
    for (int i = 0; i < form->ComponentCount(); ++i)
      if (auto* w = dynamic_cast<TWinControl*>(form->Components(i)); w != nullptr && w->Focused())
        names << w->Name();
    return names;
  }
  TWinControl* Find(const QString& name) const {
    for (int i = 0; i < form->ComponentCount(); ++i)
      if (form->Components(i)->Name() == name)
        return dynamic_cast<TWinControl*>(form->Components(i));
    return nullptr;
  }
  bool Focus(TWinControl* control) {
    control->SetFocus();
    return WaitUntil([&] { return control->Focused(); }, 2000);
  }
  // The line edit of a field on the screen, where a right click opens its context menu.
  QRect FieldOnScreen(const QString& name) const {
    QWidget* w = static_cast<TCustomField*>(Find(name))->LineEdit();
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
  }
  // The stop button's face on the screen; the pause picture's left bar (painted black).
  QPoint StopOnScreen() const { return OnScreen(*form, form->BbStop->BoundsRect().center()); }
  QPoint PauseBarOnScreen() const {
    return OnScreen(*form, form->SbPause->BoundsRect().topLeft() + QPoint(8, 10));
  }
  // Leaves no control with the focus, the way the stop button leaves it when it stops the text.
  bool StopByClick() {
    return Click(StopOnScreen()) &&
           WaitUntil([&] { return !form->BbStop->Widget()->isEnabled(); }, 3000);
  }

  std::unique_ptr<TForm1> form;
  ColourDialogs colourDialogs;
};

// ---------------------------------------------------------------------------------------------
// The fields' context menus speak Hungarian from the start, not only after a dialog has opened.

void ControlsByHandTest::contextMenuIsHungarian_data() {
  QTest::addColumn<QString>("field");
  QTest::newRow("text field") << "EdSzoveg";
  QTest::newRow("size box") << "SeMeret";
  QTest::newRow("speed field") << "EdSebes";
}

void ControlsByHandTest::contextMenuIsHungarian() {
  QFETCH(QString, field);
  QTranslator hungarian;
  QVERIFY(hungarian.load(QStringLiteral("qtbase_hu"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
  const QString undo = hungarian.translate("QLineEdit", "&Undo");
  QVERIFY(!undo.isEmpty() && undo != QStringLiteral("&Undo"));

  form = ShowForm();
  const auto at = PaintedPoint(FieldOnScreen(field));
  QVERIFY(at.has_value());
  QVERIFY(Click(*at, 3));
  QMenu* menu = nullptr;
  QVERIFY(
      WaitUntil([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); }));
  QStringList texts;
  for (QAction* a : menu->actions())
    if (!a->isSeparator()) texts << a->text();
  QVERIFY(!texts.isEmpty());
  QVERIFY2(texts.first().startsWith(undo), qPrintable(texts.join(QStringLiteral(" | "))));
}

// ---------------------------------------------------------------------------------------------
// A button that disables itself leaves no control focused: Enter then clicks the colour button,
// typing changes nothing, and Tab enters the tab order again at its start.

void ControlsByHandTest::selfDisablingButtonLeavesNoFocus_data() {
  QTest::addColumn<QString>("how");
  QTest::newRow("stop clicked") << "click stop";
  QTest::newRow("Enter on the focused stop button") << "Return";
  QTest::newRow("keypad Enter on the focused stop button") << "KP_Enter";
  QTest::newRow("Space on the focused stop button") << "space";
  QTest::newRow("pause clicked while the stop button has the focus") << "click pause";
}

void ControlsByHandTest::selfDisablingButtonLeavesNoFocus() {
  QFETCH(QString, how);
  form = ShowForm();
  QCOMPARE(FocusedControls(), QStringList{"EdSzoveg"});
  QVERIFY(form->BbStop->Widget()->isEnabled());
  if (how == QLatin1String("click stop")) {
    QVERIFY(Click(StopOnScreen()));
  } else {
    QVERIFY(Focus(form->BbStop));
    if (how == QLatin1String("click pause"))
      QVERIFY(Click(PauseBarOnScreen()));
    else
      QVERIFY(Keys(how));
  }
  QVERIFY(WaitUntil([&] { return !form->BbStop->Widget()->isEnabled(); }, 3000));
  QCOMPARE(form->EdSebes->Text(), QStringLiteral("0"));
  QCOMPARE(FocusedControls(), QStringList());
  QVERIFY(!form->EdSzoveg->LineEdit()->hasSelectedText());

  // Typed keys go nowhere; Enter, coming after them, clicks the colour button.
  QVERIFY(Type(QStringLiteral("xy")));
  QVERIFY(Keys(QStringLiteral("BackSpace")));
  QVERIFY(Keys(QStringLiteral("Return")));
  QVERIFY2(WaitUntil([&] { return colourDialogs.asked == 1; }, 3000),
           qPrintable(QString::number(colourDialogs.asked)));
  QCOMPARE(form->EdSzoveg->Text(), QStringLiteral("Hírfutár"));
  QCOMPARE(form->SeMeret->Text(), QStringLiteral("24"));
  QCOMPARE(form->EdSebes->Text(), QStringLiteral("0"));
  QCOMPARE(FocusedControls(), QStringList());

  QVERIFY(Keys(QStringLiteral("Tab")));
  QVERIFY(WaitUntil([&] { return form->EdSzoveg->Focused(); }, 3000));
  QCOMPARE(FocusedControls(), QStringList{"EdSzoveg"});
  QCOMPARE(form->EdSzoveg->Text(), QStringLiteral("Hírfutár"));
}

// ---------------------------------------------------------------------------------------------
// The size box puts a number beyond its range back into it when the focus moves on to another
// control of the window; not when another window is activated, nor for the box's context menu.

void ControlsByHandTest::sizeBoxClampsWhenFocusMovesOn_data() {
  QTest::addColumn<QStringList>("steps");
  QTest::addColumn<QString>("shown");
  QTest::newRow("Tab on to the colour button") << QStringList{"tab"} << "80";
  QTest::newRow("click on the colour button") << QStringList{"click colour"} << "80";
  QTest::newRow("another window activated") << QStringList{"away"} << "100";
  QTest::newRow("back in the window") << QStringList{"away", "back"} << "100";
  QTest::newRow("back in the window, then Tab") << QStringList{"away", "back", "tab"} << "80";
  QTest::newRow("from another window straight to the colour button")
      << QStringList{"away", "click colour"} << "80";
  QTest::newRow("context menu open") << QStringList{"menu"} << "100";
  QTest::newRow("context menu closed") << QStringList{"menu", "escape"} << "100";
  QTest::newRow("context menu closed, then Tab") << QStringList{"menu", "escape", "tab"} << "80";
}

void ControlsByHandTest::sizeBoxClampsWhenFocusMovesOn() {
  QFETCH(QStringList, steps);
  QFETCH(QString, shown);
  form = ShowForm();
  QWidget* window = form->Window();
  // Another program's window, as far as ours can tell: one it does not own.
  QWidget other;
  other.setWindowTitle(QStringLiteral("other"));
  other.setGeometry(20, 20, 200, 100);

  QVERIFY(Keys(QStringLiteral("Tab")));
  QVERIFY(WaitUntil([&] { return form->SeMeret->Focused(); }));
  QVERIFY(Keys(QStringLiteral("ctrl+a")));
  QVERIFY(Type(QStringLiteral("100")));
  QVERIFY(WaitUntil([&] { return form->SeMeret->Text() == QLatin1String("100"); }));
  QCOMPARE(form->LabHir->Font()->Size(), 100);

  for (const QString& step : steps) {
    if (step == QLatin1String("tab")) {
      QVERIFY(Keys(QStringLiteral("Tab")));
      QVERIFY(WaitUntil([&] { return form->BbSzin->Focused(); }));
    } else if (step == QLatin1String("click colour")) {
      QVERIFY(Click(OnScreen(*form, form->BbSzin->BoundsRect().center())));
      QVERIFY(WaitUntil([&] { return colourDialogs.asked == 1; }));
    } else if (step == QLatin1String("away")) {
      other.show();
      QVERIFY(QTest::qWaitForWindowExposed(&other));
      QVERIFY(Activate(&other));
      QVERIFY(WaitUntil([&] { return other.isActiveWindow() && !window->isActiveWindow(); }));
    } else if (step == QLatin1String("back")) {
      QVERIFY(Activate(window));
      QVERIFY(WaitUntil([&] { return window->isActiveWindow(); }));
      QVERIFY(form->SeMeret->Focused());
    } else if (step == QLatin1String("menu")) {
      // The keyboard's menu key, as a right click would, opens the field's context menu.
      QVERIFY(Keys(QStringLiteral("Menu")));
      QVERIFY(WaitUntil(
          [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }));
    } else if (step == QLatin1String("escape")) {
      QVERIFY(Keys(QStringLiteral("Escape")));
      QVERIFY(WaitUntil([] { return QApplication::activePopupWidget() == nullptr; }));
      QVERIFY(WaitUntil([&] { return form->SeMeret->Focused(); }));
    }
  }
  QCOMPARE(form->SeMeret->Text(), shown);
  QCOMPARE(form->LabHir->Font()->Size(), shown.toInt());
}

// ---------------------------------------------------------------------------------------------
// The frame goes on the button that Enter would click, and on none where Enter only beeps.

void ControlsByHandTest::frameFollowsWhatEnterClicks_data() {
  QTest::addColumn<QString>("focus");   // "" : no control, after the stop button stopped the text
  QTest::addColumn<QString>("framed");  // "" : none
  QTest::newRow("text field focused: the colour button") << "EdSzoveg"
                                                         << "BbSzin";
  QTest::newRow("speed field focused: the colour button") << "EdSebes"
                                                          << "BbSzin";
  QTest::newRow("colour button focused: itself") << "BbSzin"
                                                 << "BbSzin";
  QTest::newRow("stop button focused: itself") << "BbStop"
                                               << "BbStop";
  QTest::newRow("size box focused: none") << "SeMeret"
                                          << "";
  QTest::newRow("no control focused: the colour button") << ""
                                                         << "BbSzin";
}

void ControlsByHandTest::frameFollowsWhatEnterClicks() {
  QFETCH(QString, focus);
  QFETCH(QString, framed);
  form = ShowForm();
  if (focus.isEmpty()) {
    QVERIFY(StopByClick());
    QCOMPARE(FocusedControls(), QStringList());
  } else {
    QVERIFY(Focus(Find(focus)));
  }
  for (TBitBtn* b : {form->BbSzin, form->BbStop}) {
    const bool wanted = b->Name() == framed;
    QVERIFY2(WaitUntil([&] { return BlackRing(*form, b) == wanted; }, 2000),
             qPrintable(b->Name() + (wanted ? " has no frame" : " has a frame")));
  }
  // A real Enter clicks the framed button, or nothing; the Tab after it shows it was handled.
  const QString speed = form->EdSebes->Text();
  const QStringList before = FocusedControls();
  QVERIFY(Keys(QStringLiteral("Return")));
  QVERIFY(Keys(QStringLiteral("Tab")));
  QVERIFY(WaitUntil([&] { return FocusedControls() != before; }, 3000));
  QCOMPARE(colourDialogs.asked, framed == QLatin1String("BbSzin") ? 1 : 0);
  QCOMPARE(form->EdSebes->Text(), framed == QLatin1String("BbStop") ? QStringLiteral("0") : speed);
}

// The frame marks what Enter would click in the window, not whether the window is active.
void ControlsByHandTest::frameStaysWhileAnotherWindowIsActive_data() {
  QTest::addColumn<QString>("focus");
  QTest::addColumn<QString>("framed");
  QTest::newRow("text field focused: the colour button") << "EdSzoveg"
                                                         << "BbSzin";
  QTest::newRow("stop button focused: itself") << "BbStop"
                                               << "BbStop";
}

void ControlsByHandTest::frameStaysWhileAnotherWindowIsActive() {
  QFETCH(QString, focus);
  QFETCH(QString, framed);
  form = ShowForm();
  QVERIFY(Focus(Find(focus)));
  QWidget other;  // well away from the form, which lies centred
  other.setGeometry(QRect(QPoint(kScreen.width() - 220, kScreen.height() - 170), QSize(200, 150)));
  other.show();
  QVERIFY(QTest::qWaitForWindowExposed(&other));
  QVERIFY(Activate(&other));
  QVERIFY(WaitUntil([&] { return !form->Window()->isActiveWindow(); }, 3000));
  for (TBitBtn* b : {form->BbSzin, form->BbStop}) {
    const bool wanted = b->Name() == framed;
    QVERIFY2(WaitUntil([&] { return BlackRing(*form, b) == wanted; }, 2000),
             qPrintable(b->Name() + (wanted ? " has no frame" : " has a frame")));
  }
}

// ---------------------------------------------------------------------------------------------
// The desktop names the program by its title, the program file's name with the first character
// kept and the rest in lower case: the window's class and its icon name (_NET_WM_ICON_NAME), as a
// window list reads them. The caption stays the window's own.

void ControlsByHandTest::desktopReadsTheTitle_data() {
  QTest::addColumn<QString>("file");
  QTest::addColumn<QString>("title");
  QTest::newRow("installed name") << "hirfut"
                                  << "hirfut";
  QTest::newRow("capitals") << "HIRFUT"
                            << "Hirfut";
  QTest::newRow("with an extension") << "Ticker.bin"
                                     << "Ticker";
}

namespace {
// The real program run from a copy under the given file name; its client window's id.
struct Started {
  QTemporaryDir dir;
  QProcess process;
  QString window;
  ~Started() { harness::Stop(process, 3000); }
};

bool StartAs(Started& s, const QString& file) {
  const QString bin = qEnvironmentVariable("HIRFUT_BIN");
  if (bin.isEmpty() || !s.dir.isValid()) return false;
  const QString copy = s.dir.filePath(file);
  if (!QFile::copy(bin, copy)) return false;
  s.process.setProcessChannelMode(QProcess::ForwardedChannels);
  s.process.start(copy, {});
  if (!s.process.waitForStarted()) return false;
  return WaitUntil(
      [&] {
        // xdotool search fails until the window is there: asked without warnings.
        QProcess search;
        search.start(QStringLiteral("xdotool"),
                     {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--pid"),
                      QString::number(s.process.processId()), QStringLiteral("--onlyvisible"),
                      QStringLiteral("--name"), QStringLiteral("Hírfutár")});
        if (!search.waitForFinished(5000) || search.exitCode() != 0) return false;
        const QString found = QString::fromUtf8(search.readAllStandardOutput()).trimmed();
        if (found.isEmpty()) return false;
        s.window = found.split(QLatin1Char('\n'), Qt::SkipEmptyParts).last().trimmed();
        return true;
      },
      10000);
}
}  // namespace

void ControlsByHandTest::desktopReadsTheTitle() {
  QFETCH(QString, file);
  QFETCH(QString, title);
  Started program;
  QVERIFY(StartAs(program, file));
  const QString quoted = QLatin1Char('"') + title + QLatin1Char('"');
  // WM_CLASS: the instance, then the class.
  const QString wmClass = Property(program.window, QStringLiteral("WM_CLASS"));
  QVERIFY2(wmClass.endsWith(QStringLiteral(", ") + quoted), qPrintable(wmClass));
  QCOMPARE(Property(program.window, QStringLiteral("_NET_WM_ICON_NAME")), quoted);
  QCOMPARE(Property(program.window, QStringLiteral("_NET_WM_NAME")),
           QStringLiteral("\"Hírfutár\""));
}

void ControlsByHandTest::desktopEntryNamesTheWindowClass() {
  // A launcher ties a window to its desktop entry by StartupWMClass: it must name the class the
  // installed program's window has.
  QFile entry(QFileInfo(QStringLiteral(__FILE__))
                  .absoluteDir()
                  .filePath(QStringLiteral("../../data/hirfut.desktop")));
  QVERIFY(entry.open(QIODevice::ReadOnly));
  const auto m = QRegularExpression(QStringLiteral("^StartupWMClass=(.*)$"),
                                    QRegularExpression::MultilineOption)
                     .match(QString::fromUtf8(entry.readAll()));
  QVERIFY(m.hasMatch());
  Started program;
  QVERIFY(StartAs(program, QStringLiteral("hirfut")));
  const QString wmClass = Property(program.window, QStringLiteral("WM_CLASS"));
  QVERIFY2(wmClass.endsWith(QStringLiteral(", \"") + m.captured(1).trimmed() + QLatin1Char('"')),
           qPrintable(wmClass + QStringLiteral(" / ") + m.captured(1)));
}

// ---------------------------------------------------------------------------------------------
// The fields' undo: what one step takes back, and how far back it reaches after many edits.

void ControlsByHandTest::undoSteps_data() {
  // A script of keys: "+abc" types abc, "^A" selects all, "<" moves left, "End", "BS" is a
  // backspace, "Up" the Up key, "U" undo (Ctrl+Z), "MU" the context menu's
  // undo, "R" redo (Ctrl+Shift+Z), "=text" checks the
  // field's text and the label's caption, "~text" the field's text alone.
  QTest::addColumn<QString>("field");
  QTest::addColumn<QString>("script");
  QTest::newRow("a typed word goes in one step")
      << "EdSzoveg"
      << "End +abc =Hírfutárabc U =Hírfutár R =Hírfutárabc";
  QTest::newRow("typing after a cursor move is a step of its own")
      << "EdSzoveg"
      << "End +ab < +c =Hírfutáracb U =Hírfutárab U =Hírfutár";
  QTest::newRow("a text typed over a selection: the old text comes back whole")
      << "EdSzoveg"
      << "^A +xyz =xyz U =Hírfutár R =xyz";
  QTest::newRow("backspaces in a row go in one step") << "EdSzoveg"
                                                      << "End BS BS =Hírfut U =Hírfutár";
  QTest::newRow("typing after an undo drops what could be redone")
      << "EdSzoveg"
      << "End +a U +b =Hírfutárb R =Hírfutárb";
  QTest::newRow("the context menu's undo takes the same step")
      << "EdSzoveg"
      << "End +abc MU =Hírfutár R =Hírfutárabc";
  QTest::newRow("nothing to undo at the start") << "EdSzoveg"
                                                << "U ~Hírfutár";
  QTest::newRow("a number set by the arrow keys is not undone") << "SeMeret"
                                                                << "Up ~26 U ~26";
}

void ControlsByHandTest::undoSteps() {
  QFETCH(QString, field);
  QFETCH(QString, script);
  form = ShowForm();
  TWinControl* control = Find(field);
  QVERIFY(Focus(control));
  QLineEdit* line = static_cast<TCustomField*>(control)->LineEdit();
  line->deselect();
  for (const QString& step : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    if (step.startsWith(QLatin1Char('+'))) {
      QTest::keyClicks(line, step.mid(1));
    } else if (step.startsWith(QLatin1Char('='))) {
      QCOMPARE(line->text(), step.mid(1));
      QCOMPARE(form->LabHir->Caption(), step.mid(1));
    } else if (step.startsWith(QLatin1Char('~'))) {
      QCOMPARE(line->text(), step.mid(1));
    } else if (step == QLatin1String("^A")) {
      QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
    } else if (step == QLatin1String("<")) {
      QTest::keyClick(line, Qt::Key_Left);
    } else if (step == QLatin1String("End")) {
      QTest::keyClick(line, Qt::Key_End);
    } else if (step == QLatin1String("BS")) {
      QTest::keyClick(line, Qt::Key_Backspace);
    } else if (step == QLatin1String("Up")) {
      QTest::keyClick(line, Qt::Key_Up);
    } else if (step == QLatin1String("U")) {
      QTest::keyClick(line, Qt::Key_Z, Qt::ControlModifier);
    } else if (step == QLatin1String("R")) {
      QTest::keyClick(line, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    } else if (step == QLatin1String("MU")) {
      const QPoint at(5, line->height() / 2);
      QContextMenuEvent open(QContextMenuEvent::Keyboard, at, line->mapToGlobal(at));
      QApplication::sendEvent(line, &open);
      QMenu* menu = nullptr;
      QVERIFY(WaitUntil(
          [&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); }));
      QAction* first = menu->actions().value(0);
      QVERIFY(first != nullptr && first->isEnabled());
      first->trigger();
      menu->close();
    } else {
      QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
    }
  }
}

void ControlsByHandTest::undoHistoryIsBounded() {
  // A ticker whose text is changed every few seconds for weeks: undo reaches back a few hundred
  // edits, one edit a step, and no further, so the history does not grow with the edits.
  constexpr int kEdits = 1500;
  form = ShowForm();
  QLineEdit* line = form->EdSzoveg->LineEdit();
  QVERIFY(Focus(form->EdSzoveg));
  for (int i = 1; i <= kEdits; ++i) {
    QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(line, QStringLiteral("t%1").arg(i));
  }
  QCOMPARE(line->text(), QStringLiteral("t%1").arg(kEdits));
  int steps = 0;
  for (;;) {
    const QString before = line->text();
    QTest::keyClick(line, Qt::Key_Z, Qt::ControlModifier);
    if (line->text() == before) break;
    ++steps;
    QCOMPARE(line->text(), QStringLiteral("t%1").arg(kEdits - steps));
    QVERIFY2(steps < kEdits, "undo reaches back to the first edit");
  }
  QVERIFY2(steps >= 100 && steps <= 1000, qPrintable(QString::number(steps)));
  QCOMPARE(form->LabHir->Caption(), line->text());
  // Redo brings every step back.
  for (int i = 0; i < steps; ++i)
    QTest::keyClick(line, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  QCOMPARE(line->text(), QStringLiteral("t%1").arg(kEdits));
  QCOMPARE(form->LabHir->Caption(), line->text());
}

QTEST_MAIN(ControlsByHandTest)
#include "test_controls_by_hand.moc"
