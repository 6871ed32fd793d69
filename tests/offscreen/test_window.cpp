// The main window as its layout builds it: settings, controls, start values, the order of
// start-up, the default button, and errors raised inside handlers.
#include "tests/fixture.h"

#include <QDateTime>
#include <QMessageBox>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QToolTip>
#include <QtTest>

#include <optional>

namespace {

// The first cast that succeeds decides the name, so a type that derives from two listed classes
// gets the earlier one; anything matching none yields "?", which then fails the kind column in
// controls().
QString Kind(TComponent* c) {
  if (dynamic_cast<TLabel*>(c)) return QStringLiteral("label");
  if (dynamic_cast<TBevel*>(c)) return QStringLiteral("bevel");
  if (dynamic_cast<TSpeedButton*>(c)) return QStringLiteral("speed button");
  if (dynamic_cast<TEdit*>(c)) return QStringLiteral("edit");
  if (dynamic_cast<TSpinEdit*>(c)) return QStringLiteral("spin edit");
  if (dynamic_cast<TUpDown*>(c)) return QStringLiteral("up-down");
  if (dynamic_cast<TBitBtn*>(c)) return QStringLiteral("button");
  if (dynamic_cast<TTimer*>(c)) return QStringLiteral("timer");
  if (dynamic_cast<TColorDialog*>(c)) return QStringLiteral("colour dialog");
  return QStringLiteral("?");
}

// Watches start-up from inside the layout. Created before the layout is read, it is the form's
// first component, so its Loaded runs first, once every setting and binding has been read; there
// it wraps the create event to look at the form when that event comes.
class StartupProbe : public TComponent {
 public:
  // Passing the form to TComponent makes the form the probe's owner, which is why startupOrder
  // never deletes it; form_ is kept only to reach the form's fields and create event later.
  explicit StartupProbe(TForm1* form) : TComponent(form), form_(form) {}
  // Runs before any other component's Loaded, so the label size read here is its size before the
  // label's own Loaded has run.
  void Loaded() override {
    TComponent::Loaded();
    // Records whether the layout bound a create handler before the wrapper below replaces it.
    createBound = static_cast<bool>(form_->OnCreate);
    labelSizeBeforeLoaded = form_->LabHir->BoundsRect().size();
    // The bound handler is copied into the wrapper, which calls it in the middle so the state just
    // before and just after it can both be captured.
    const TNotifyEvent create = form_->OnCreate;
    form_->OnCreate = [this, create](TObject* sender) {
      // Counts calls so startupOrder can require exactly one create event.
      ++creates;
      handleAtCreate = form_->HandleAllocated();
      formLoadingAtCreate = form_->Loading();
      // Counts components still loading at create time; startupOrder expects zero.
      for (int i = 0; i < form_->ComponentCount(); ++i)
        if (form_->Components(i)->Loading()) ++loadingAtCreate;
      labelSizeAtCreate = form_->LabHir->BoundsRect().size();
      // Read right before the original handler so a change in the seed can be pinned on that
      // handler alone.
      seedBeforeCreate = RandSeed();
      // With no bound handler the wrapper still records everything and skips the call.
      if (create) create(sender);
      seedAfterCreate = RandSeed();
    };
  }

  // The defaults are the opposite of what startupOrder expects (true where it asserts false), so
  // those checks pass only if the wrapper really ran and overwrote them.
  bool createBound = false;
  int creates = 0;
  bool handleAtCreate = true;
  bool formLoadingAtCreate = true;
  int loadingAtCreate = 0;
  QSize labelSizeBeforeLoaded, labelSizeAtCreate;
  std::uint32_t seedBeforeCreate = 0, seedAfterCreate = 0;

 private:
  // Not owned; the form owns the probe, not the other way round.
  TForm1* form_;
};

// The button wears the default frame: a ring of black pixels along its edge, as it paints itself.
bool BlackRing(TBitBtn* b) {
  // grab() renders the widget as it paints itself, so the check sees the painted frame rather than
  // a property.
  const QImage image = b->Widget()->grab().toImage();
  // Masks off the alpha byte and compares only the RGB part to zero.
  auto black = [&](int x, int y) { return (image.pixel(x, y) & 0xFFFFFF) == 0; };
  // Top and bottom rows first, then left and right columns; one pixel that is not black anywhere
  // on the edge means no frame.
  for (int x = 0; x < image.width(); ++x)
    if (!black(x, 0) || !black(x, image.height() - 1)) return false;
  for (int y = 0; y < image.height(); ++y)
    if (!black(0, y) || !black(image.width() - 1, y)) return false;
  return true;
}

}  // namespace

class WindowTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { Application->Initialize(); }
  // Each test starts from a fresh form built by MakeForm.
  void init() { form = MakeForm(); }
  // Several tests install handlers that capture their own locals by reference; clearing both
  // global hooks here keeps a later test from calling into a finished test's stack.
  void cleanup() {
    Application->OnException = nullptr;
    TColorDialog::TestAnswer = nullptr;
    form.reset();
  }

  void windowSettings();
  void controls_data();
  void controls();
  void creationOrder();
  void controlSettings();
  void startValues();
  void noChangeHandlerAtStart_data();
  void noChangeHandlerAtStart();
  void startupOrder();
  void tabOrder();
  void enterKey_data();
  void enterKey();
  void defaultFrameFollowsEnterNotActivation_data();
  void defaultFrameFollowsEnterNotActivation();
  void programLanguageAndLook();
  void timerHandlerErrorsKeepTheTimerRunning();
  void typingHandlerErrorGoesToTheApplication();
  void errorShowsAMessageBox();
  void exceptionMessageText_data();
  void exceptionMessageText();

 private:
  void ShowForm() {
    form->Show();
    QVERIFY(QTest::qWaitForWindowExposed(form->Window()));
  }
  std::unique_ptr<TForm1> form;
};

void WindowTest::windowSettings() {
  QCOMPARE(form->Name(), QStringLiteral("Form1"));
  QCOMPARE(form->Caption(), QStringLiteral("Hírfutár"));
  QCOMPARE(form->Width(), 418);
  QCOMPARE(form->Height(), 249);
  QCOMPARE(form->BorderWidth(), 4);
  QCOMPARE(form->Color(), clMoneyGreen);
  // Pins the colour constant itself, so the checks that use it also pin its value.
  QCOMPARE(clMoneyGreen, TColor(0xC0DCC0));
  QVERIFY(form->TransparentColor());
  QCOMPARE(form->TransparentColorValue(), clMoneyGreen);
  QVERIFY(!form->AlphaBlend());
  QCOMPARE(form->AlphaBlendValue(), 0);
  QCOMPARE(form->MinWidth(), 228);
  QCOMPARE(form->MinHeight(), 160);
  QVERIFY(form->ShowHint());
  QVERIFY(!form->HorzScrollBarVisible());
  QVERIFY(!form->VertScrollBarVisible());
  QCOMPARE(form->Position(), TPosition::poScreenCenter);
  QCOMPARE(form->PixelsPerInch(), 96);
  QCOMPARE(form->TextHeight(), 13);
  QCOMPARE(form->Font()->Name(), QStringLiteral("MS Sans Serif"));
  QCOMPARE(form->Font()->Height(), -12);
  // No frame offscreen: what surrounds the client area is the inner border alone.
  QCOMPARE(form->ClientWidth(), 418 - 8);
  QCOMPARE(form->ClientHeight(), 249 - 8);

  ShowForm();
  QCOMPARE(form->Window()->windowTitle(), QStringLiteral("Hírfutár"));
  // Centred on the screen and clamped at 0: with a 1024-pixel-wide screen, (1024 - 418) / 2 = 303;
  // a screen narrower than 418 gives 0 rather than a negative left.
  QCOMPARE(form->Left(), std::max(0, (Screen->Width() - 418) / 2));
  QCOMPARE(form->Top(), std::max(0, (Screen->Height() - 249) / 2));
  QCOMPARE(form->Width(), 418);
  QCOMPARE(form->Height(), 249);
  // Offscreen has no shapes: no see-through mask, and nothing said about it.
  QVERIFY(!form->ColorKeyActive());
}

void WindowTest::controls_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QRect>("bounds");  // the label's size comes from its text
  QTest::addColumn<QString>("hint");
  QTest::addColumn<int>("tabOrder");  // -1: none
  QTest::addColumn<bool>("tabStop");
  // The label's size is 0 here because controls() compares it with a freshly measured label
  // instead of a fixed rectangle.
  QTest::newRow("LabHir") << "LabHir"
                          << "label" << QRect(32, 80, 0, 0) << "" << -1 << false;
  QTest::newRow("Bevel1") << "Bevel1"
                          << "bevel" << QRect(1, 0, 208, 73) << "Beállítások" << -1 << false;
  QTest::newRow("SbPause") << "SbPause"
                           << "speed button" << QRect(122, 40, 23, 22) << "Szünet" << -1 << false;
  QTest::newRow("EdSzoveg") << "EdSzoveg"
                            << "edit" << QRect(8, 8, 193, 24) << "Szöveg" << 0 << true;
  QTest::newRow("SeMeret") << "SeMeret"
                           << "spin edit" << QRect(8, 40, 41, 22) << "Méret" << 1 << true;
  QTest::newRow("EdSebes") << "EdSebes"
                           << "edit" << QRect(152, 40, 25, 21) << "Sebesség" << 3 << true;
  // The up-down has a tab order but no tab stop, which tabOrder relies on when it skips it.
  QTest::newRow("UdSebes") << "UdSebes"
                           << "up-down" << QRect(177, 40, 24, 21) << "Mozgás" << 4 << false;
  QTest::newRow("BbSzin") << "BbSzin"
                          << "button" << QRect(56, 40, 25, 22) << "Szín" << 2 << true;
  QTest::newRow("BbStop") << "BbStop"
                          << "button" << QRect(88, 40, 25, 22) << "Stop" << 5 << true;
}

void WindowTest::controls() {
  QFETCH(QString, name);
  QFETCH(QString, kind);
  QFETCH(QRect, bounds);
  QFETCH(QString, hint);
  QFETCH(int, tabOrder);
  QFETCH(bool, tabStop);
  // A name that is missing or names a component that is not a control gives null, which the next
  // check catches.
  auto* control = dynamic_cast<TControl*>(FindComponent(*form, name));
  QVERIFY(control != nullptr);
  QCOMPARE(Kind(control), kind);
  QCOMPARE(control->Parent(), static_cast<TForm*>(form.get()));
  QCOMPARE(control->Hint(), hint);
  QCOMPARE(control->Left(), bounds.left());
  QCOMPARE(control->Top(), bounds.top());
  if (auto* label = dynamic_cast<TLabel*>(control)) {
    // Sized to its text: as a free label with the same caption and font measures.
    TLabel free(nullptr);
    free.Font()->Assign(*label->Font());
    free.SetCaption(label->Caption());
    QCOMPARE(label->Width(), free.Width());
    QCOMPARE(label->Height(), free.Height());
    // Guards against both labels measuring zero and comparing equal.
    QVERIFY(label->Width() > 100 && label->Height() > 20);
  } else {
    QCOMPARE(control->BoundsRect(), bounds);
  }
  auto* windowed = dynamic_cast<TWinControl*>(control);
  // Only windowed controls carry a tab order; the table marks graphic ones with -1, so a mismatch
  // in either direction fails here.
  QCOMPARE(windowed != nullptr, tabOrder >= 0);
  if (windowed != nullptr) {
    QCOMPARE(windowed->TabOrder(), tabOrder);
    QCOMPARE(windowed->TabStop(), tabStop);
    // The native widget sits in the client widget, so its geometry must match the bounds relative
    // to it.
    QCOMPARE(windowed->Widget()->geometry(), bounds);
    QCOMPARE(windowed->Widget()->parentWidget(), form->ClientWidget());
  }
}

void WindowTest::creationOrder() {
  QStringList names;
  // Components(i) follows creation order, so this list is the order the layout created them in.
  for (int i = 0; i < form->ComponentCount(); ++i) names << form->Components(i)->Name();
  QCOMPARE(names, QStringList({"LabHir", "Bevel1", "SbPause", "EdSzoveg", "SeMeret", "EdSebes",
                               "UdSebes", "BbSzin", "BbStop", "Timer1", "CdSzoveg"}));
  // The fields are the layout's components; the graphic ones paint in creation order.
  QCOMPARE(FindComponent(*form, "LabHir"), form->LabHir);
  QCOMPARE(FindComponent(*form, "EdSzoveg"), form->EdSzoveg);
  QCOMPARE(FindComponent(*form, "Timer1"), form->Timer1);
  QCOMPARE(FindComponent(*form, "CdSzoveg"), form->CdSzoveg);
  QCOMPARE(FindComponent(*form, "SeMeret"), form->SeMeret);
  QCOMPARE(FindComponent(*form, "EdSebes"), form->EdSebes);
  QCOMPARE(FindComponent(*form, "UdSebes"), form->UdSebes);
  QCOMPARE(FindComponent(*form, "BbSzin"), form->BbSzin);
  QCOMPARE(FindComponent(*form, "Bevel1"), form->Bevel1);
  QCOMPARE(FindComponent(*form, "SbPause"), form->SbPause);
  QCOMPARE(FindComponent(*form, "BbStop"), form->BbStop);
  // Keeps only the non-windowed controls in Controls() order, which must be the three graphic ones
  // in creation order.
  std::vector<TControl*> graphic;
  for (TControl* c : form->Controls())
    if (!c->IsWindowed()) graphic.push_back(c);
  QCOMPARE(graphic, (std::vector<TControl*>{form->LabHir, form->Bevel1, form->SbPause}));
}

void WindowTest::controlSettings() {
  QVERIFY(form->LabHir->Transparent());
  QVERIFY(form->LabHir->AutoSize());
  QCOMPARE(form->LabHir->Font()->Name(), QStringLiteral("MS Sans Serif"));
  QCOMPARE(form->LabHir->Font()->Color(), clWindowText);
  QVERIFY(form->LabHir->Font()->Style() == TFontStyles({TFontStyle::fsItalic}));

  QCOMPARE(form->Bevel1->Shape(), TBevelShape::bsFrame);
  QCOMPARE(form->Bevel1->Style(), TBevelStyle::bsLowered);

  QCOMPARE(form->SbPause->GroupIndex(), 1);
  QVERIFY(form->SbPause->AllowAllUp());
  QVERIFY(form->SbPause->Flat());
  QCOMPARE(form->SbPause->Glyph().Size(), QSize(16, 16));

  QCOMPARE(form->EdSzoveg->Color(), clMoneyGreen);
  QCOMPARE(form->EdSzoveg->Font()->Height(), -13);
  QCOMPARE(form->EdSebes->Color(), clMoneyGreen);
  QCOMPARE(form->EdSebes->Font()->Height(), -12);

  QCOMPARE(form->SeMeret->Color(), clMoneyGreen);
  // The size box runs from 8 to 80 in steps of 2.
  QCOMPARE(form->SeMeret->MinValue(), 8);
  QCOMPARE(form->SeMeret->MaxValue(), 80);
  QCOMPARE(form->SeMeret->Increment(), 2);

  QCOMPARE(form->UdSebes->Associate(), form->EdSebes);
  // The speed runs from -20 to 20 in steps of 1 without wrapping, matching the limits the speed
  // tests hit.
  QCOMPARE(form->UdSebes->Min(), -20);
  QCOMPARE(form->UdSebes->Max(), 20);
  QCOMPARE(form->UdSebes->Increment(), 1);
  QCOMPARE(form->UdSebes->Orientation(), TUDOrientation::udHorizontal);
  QVERIFY(!form->UdSebes->Wrap());
  QVERIFY(form->UdSebes->ArrowKeys());

  QVERIFY(form->BbSzin->Default());
  QVERIFY(!form->BbStop->Default());
  QCOMPARE(form->DefaultButton(), form->BbSzin);
  QCOMPARE(form->BbSzin->Glyph().Size(), QSize(16, 16));
  QCOMPARE(form->BbStop->Glyph().Size(), QSize(16, 16));

  QCOMPARE(form->Timer1->Interval(), 500);
  QVERIFY(form->Timer1->Enabled());
  // Enabled alone is a setting; Active shows the timer is really counting.
  QVERIFY(form->Timer1->Active());  // counting from the layout on
  QCOMPARE(form->CdSzoveg->Color(), clBlack);
}

void WindowTest::startValues() {
  QCOMPARE(form->EdSzoveg->Text(), QStringLiteral("Hírfutár"));
  QCOMPARE(form->EdSebes->Text(), QStringLiteral("-5"));
  QCOMPARE(form->UdSebes->Position(), -5);
  QCOMPARE(form->SeMeret->Value(), 24);
  QCOMPARE(form->SeMeret->Text(), QStringLiteral("24"));
  QCOMPARE(form->LabHir->Caption(), QStringLiteral("Ébresztő!  Még óra van!"));
  // At 96 pixels per inch a height of -32 pixels gives 32 * 72 / 96 = 24 points, so both checks
  // describe the same font.
  QCOMPARE(form->LabHir->Font()->Height(), -32);
  QCOMPARE(form->LabHir->Font()->Size(), 24);
  QVERIFY(form->LabHir->Enabled());
  QCOMPARE(form->SbPause->Tag(), 0);
}

void WindowTest::noChangeHandlerAtStart_data() {
  QTest::addColumn<bool>("shown");
  QTest::newRow("layout read") << false;
  QTest::newRow("window first shown") << true;
}

void WindowTest::noChangeHandlerAtStart() {
  // The field handlers would have set the interval to 50, captioned the label "Hírfutár",
  // released or pressed buttons; none of that happens while the layout is read, nor when the
  // window is first shown.
  QFETCH(bool, shown);
  // The timer is stopped first so no tick can move the label away from 32 before the checks below.
  if (shown) {
    form->Timer1->SetEnabled(false);
    ShowForm();
    // Whatever showing the window queued has run.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
  QCOMPARE(form->Timer1->Interval(), 500);
  QCOMPARE(form->LabHir->Caption(), QStringLiteral("Ébresztő!  Még óra van!"));
  QVERIFY(!form->SbPause->Down());
  QVERIFY(form->BbStop->Enabled());
  QCOMPARE(form->LabHir->Left(), 32);
}

void WindowTest::startupOrder() {
  // Drops the fixture's form so the probe watches a form whose layout has not been read yet.
  form.reset();
  auto f = std::make_unique<TForm1>(nullptr);
  Form1 = f.get();
  // Made before the layout is read, so it becomes the first component and its Loaded runs first.
  auto* probe = new StartupProbe(f.get());  // owned by the form
  SetRandSeed(0xFFFFFFFFu);                 // a seed Randomize never makes
  // Milliseconds since midnight UTC taken before and after reading the layout bracket the seed the
  // create event picks.
  const int msBefore = QDateTime::currentDateTimeUtc().time().msecsSinceStartOfDay();
  ReadStoredLayout(*f);
  const int msAfter = QDateTime::currentDateTimeUtc().time().msecsSinceStartOfDay();

  QVERIFY(probe->createBound);
  QCOMPARE(probe->creates, 1);
  // Every component, the form included, had completed its loading; the label had measured
  // itself; the native window did not exist yet.
  QCOMPARE(probe->loadingAtCreate, 0);
  QVERIFY(!probe->formLoadingAtCreate);
  QCOMPARE(probe->labelSizeBeforeLoaded, QSize(357, 37));
  QCOMPARE(probe->labelSizeAtCreate, f->LabHir->BoundsRect().size());
  // Differs from the size seen before the label's Loaded, so the label measured itself between the
  // two readings.
  QVERIFY(probe->labelSizeAtCreate != QSize(357, 37));
  QVERIFY(!probe->handleAtCreate);
  QVERIFY(f->HandleAllocated());
  // The create event seeded the generator with the milliseconds since midnight, UTC.
  QCOMPARE(probe->seedBeforeCreate, 0xFFFFFFFFu);
  const std::uint32_t seed = probe->seedAfterCreate;
  // 24 * 60 * 60 * 1000 = 86400000, the number of milliseconds in a day.
  QVERIFY(seed < 86400000u);
  // If midnight passes during the read, msAfter is smaller than msBefore (say 86399990 then 5) and
  // the range check is skipped.
  if (msBefore <= msAfter)
    QVERIFY(seed >= std::uint32_t(msBefore) && seed <= std::uint32_t(msAfter));
}

void WindowTest::tabOrder() {
  ShowForm();
  // Tab orders run EdSzoveg 0, SeMeret 1, BbSzin 2, EdSebes 3, UdSebes 4, BbStop 5; UdSebes has no
  // tab stop, so after BbStop focus wraps to EdSzoveg.
  QTRY_VERIFY(form->EdSzoveg->Focused());  // the first tab stop
  const std::vector<TWinControl*> order{form->SeMeret, form->BbSzin, form->EdSebes, form->BbStop,
                                        form->EdSzoveg};
  for (TWinControl* next : order) {
    // The key goes to whatever widget holds focus, which may be a child inside the control's
    // widget.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTRY_VERIFY2(next->Focused(), qPrintable(next->Name()));
  }
}

void WindowTest::enterKey_data() {
  QTest::addColumn<QString>("focus");
  QTest::addColumn<int>("modifiers");
  QTest::addColumn<bool>("dialog");
  QTest::addColumn<bool>("stopped");
  QTest::newRow("in the text field") << "EdSzoveg" << 0 << true << false;
  QTest::newRow("in the speed field") << "EdSebes" << 0 << true << false;
  QTest::newRow("on the colour button") << "BbSzin" << 0 << true << false;
  QTest::newRow("on the stop button") << "BbStop" << 0 << false << true;
  QTest::newRow("in the size box only beeps") << "SeMeret" << 0 << false << false;
  QTest::newRow("with Shift") << "EdSzoveg" << int(Qt::ShiftModifier) << false << false;
  QTest::newRow("with Ctrl") << "EdSebes" << int(Qt::ControlModifier) << false << false;
}

void WindowTest::enterKey() {
  QFETCH(QString, focus);
  QFETCH(int, modifiers);
  QFETCH(bool, dialog);
  QFETCH(bool, stopped);
  // The timer is stopped so only the Enter key can change the speed checked below.
  form->Timer1->SetEnabled(false);
  int opened = 0;
  // Stands in for the colour dialog: counts each opening and returns no colour.
  TColorDialog::TestAnswer = [&](TColor) -> std::optional<TColor> {
    ++opened;
    return std::nullopt;
  };
  ShowForm();
  auto* control = dynamic_cast<TWinControl*>(FindComponent(*form, focus));
  control->SetFocus();
  QTRY_VERIFY(control->Focused());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::KeyboardModifiers(modifiers));
  QCOMPARE(opened, dialog ? 1 : 0);
  // Only Enter on the stop button brings the speed from its start value of -5 to 0.
  QCOMPARE(form->UdSebes->Position(), stopped ? 0 : -5);
  // The size box keeps its text, so Enter there changes nothing but the beep.
  QCOMPARE(form->SeMeret->Text(), QStringLiteral("24"));
}

// The frame shows what Enter would click in the window, whether or not the window is the active
// one. (Offscreen fakes activation; the desktop tests look at the screen.)
void WindowTest::defaultFrameFollowsEnterNotActivation_data() {
  QTest::addColumn<QString>("focus");
  QTest::addColumn<bool>("active");
  QTest::addColumn<QString>("framed");  // "" : none
  QTest::newRow("text field focused, window active: the colour button")
      << "EdSzoveg" << true << "BbSzin";
  QTest::newRow("text field focused, another window active: the colour button")
      << "EdSzoveg" << false << "BbSzin";
  QTest::newRow("stop button focused, another window active: itself")
      << "BbStop" << false << "BbStop";
  QTest::newRow("size box focused, another window active: none") << "SeMeret" << false << "";
}

void WindowTest::defaultFrameFollowsEnterNotActivation() {
  QFETCH(QString, focus);
  QFETCH(bool, active);
  QFETCH(QString, framed);
  form->Timer1->SetEnabled(false);
  ShowForm();
  auto* control = dynamic_cast<TWinControl*>(FindComponent(*form, focus));
  control->SetFocus();
  QTRY_VERIFY(control->Focused());
  // A second top-level window that can take activation; it is destroyed when the test ends.
  QWidget other;
  if (!active) {
    other.show();
    other.activateWindow();
    QTRY_VERIFY(!form->Window()->isActiveWindow());
  }
  QVERIFY(form->Window()->isActiveWindow() == active);
  // Each button must be framed exactly when its name matches the expected one; an empty name means
  // neither is framed.
  for (TBitBtn* b : {form->BbSzin, form->BbStop})
    QVERIFY2(BlackRing(b) == (b->Name() == framed),
             qPrintable(b->Name() + (b->Name() == framed ? " has no frame" : " has a frame")));
}

// What the layer shows by itself speaks the program's language and wears its look, as the
// window unit gave them.
void WindowTest::programLanguageAndLook() {
  // The chosen style, under the layer's hard edges for see-through windows.
  const QStyle* style = QApplication::style();
  // Looks through the proxy style to the style underneath it.
  if (const auto* proxy = qobject_cast<const QProxyStyle*>(style)) style = proxy->baseStyle();
  QCOMPARE(style->name(), QStringLiteral("fusion"));
  QCOMPARE(QToolTip::palette().color(QPalette::ToolTipBase), QColor(255, 255, 225));
  QCOMPARE(QToolTip::palette().color(QPalette::ToolTipText), QColor(Qt::black));
  QStringList arrows;
  for (TWinControl* c : std::initializer_list<TWinControl*>{form->SeMeret, form->UdSebes})
    for (QToolButton* b : c->Widget()->findChildren<QToolButton*>()) arrows << b->accessibleName();
  // The spin edit's two arrows come first, then the up-down's, in the order findChildren returns
  // them.
  QCOMPARE(arrows, QStringList({"Nagyobb", "Kisebb", "Balra", "Jobbra"}));
  QCOMPARE(Language().colorDialogCaption, QStringLiteral("Szín"));
  QCOMPARE(Language().toolkitCatalogue, QStringLiteral("qtbase_hu"));
}

void WindowTest::timerHandlerErrorsKeepTheTimerRunning() {
  QStringList messages;
  Application->OnException = [&](const QString& m) { messages << m; };
  int ticks = 0;
  form->Timer1->SetOnTimer([&](TObject*) {
    ++ticks;
    // The ticks cycle through three kinds of error: tick 1 an Exception, tick 2 a
    // std::runtime_error, tick 3 a plain int, then again from tick 4.
    if (ticks % 3 == 1) throw Exception(QStringLiteral("Boom"));
    if (ticks % 3 == 2) throw std::runtime_error("plain");
    throw 42;
  });
  form->Timer1->SetInterval(10);
  // Six ticks cover two full cycles, so each kind of error is thrown at least twice.
  QTRY_VERIFY_WITH_TIMEOUT(ticks >= 6, 5000);
  QVERIFY(form->Timer1->Active());
  // The int, having no message, is reported as "Unknown error".
  QCOMPARE(messages.mid(0, 3), QStringList({"Boom", "plain", "Unknown error"}));
  // Every tick is reported once, so no error was lost or reported twice.
  QCOMPARE(messages.size(), ticks);
}

void WindowTest::typingHandlerErrorGoesToTheApplication() {
  QStringList messages;
  Application->OnException = [&](const QString& m) { messages << m; };
  form->Timer1->SetEnabled(false);
  // Every change of the text field throws.
  form->EdSzoveg->OnChange = [](TObject*) { throw Exception(QStringLiteral("Hiba")); };
  // Two keys make two changes, and each change's error reaches the application handler while the
  // typed text is still kept.
  QTest::keyClicks(form->EdSzoveg->Widget(), "ab");
  QCOMPARE(form->EdSzoveg->Text(), QStringLiteral("Hírfutárab"));
  QCOMPARE(messages, QStringList({"Hiba", "Hiba"}));
  // Set by the program, the error goes back to the caller.
  QVERIFY_THROWS_EXCEPTION(Exception, form->EdSzoveg->SetText(QStringLiteral("x")));
  QCOMPARE(messages.size(), 2);
}

void WindowTest::errorShowsAMessageBox() {
  // Without a test handler the error is shown in a box captioned with the title, with a stop
  // icon and one OK button; the program runs on afterwards.
  QString title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  int buttons = 0;
  bool seen = false;
  // Polls every 10 ms for a modal message box, since the box blocks the code that raised it.
  QTimer closer;  // plays the user: reads the box and clicks OK
  QObject::connect(&closer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // seen makes the closer act on the first box only.
    if (box == nullptr || seen) return;
    seen = true;
    title = box->windowTitle();
    text = box->text();
    icon = box->icon();
    buttons = int(box->buttons().size());
    box->button(QMessageBox::Ok)->click();
  });
  closer.start(10);
  form->Timer1->SetOnTimer([&](TObject*) {
    // The timer is stopped before throwing so only one box is ever raised.
    form->Timer1->SetEnabled(false);
    throw Exception(QStringLiteral("Not enough timers available"));
  });
  form->Timer1->SetInterval(10);
  QTRY_VERIFY_WITH_TIMEOUT(seen, 5000);
  // Waits until the box has closed, showing the program ran on past it.
  QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
  QCOMPARE(title, Application->Title());
  // The shown text gains a full stop, as exceptionMessageText describes.
  QCOMPARE(text, QStringLiteral("Not enough timers available."));
  QCOMPARE(icon, QMessageBox::Critical);
  QCOMPARE(buttons, 1);
}

void WindowTest::exceptionMessageText_data() {
  // A full stop is added when the last character sorts after ".".
  QTest::addColumn<QString>("message");
  QTest::addColumn<QString>("shown");
  QTest::newRow("letter") << "Boom"
                          << "Boom.";
  QTest::newRow("full stop") << "Done."
                             << "Done.";
  // '?' is code point 63 and '.' is 46, so the stop is added.
  QTest::newRow("question mark sorts after the stop") << "Why?"
                                                      << "Why?.";
  // '/' is 47, one above '.', so the stop is added.
  QTest::newRow("slash sorts after the stop") << "a/"
                                              << "a/.";
  // '5' is 53, above 46, so the stop is added.
  QTest::newRow("digit") << "Error 5"
                         << "Error 5.";
  QTest::newRow("accented letter") << "Szín"
                                   << "Szín.";
  // With no last character nothing is added.
  QTest::newRow("empty") << ""
                         << "";
  // ',' is 44, below 46, so no stop.
  QTest::newRow("comma sorts before") << "a,"
                                      << "a,";
  // '-' is 45, just below '.', so no stop.
  QTest::newRow("hyphen sorts before") << "a-"
                                       << "a-";
  // '!' is 33, so no stop.
  QTest::newRow("exclamation mark sorts before") << "Hiba!"
                                                 << "Hiba!";
  // ')' is 41, so no stop.
  QTest::newRow("closing parenthesis sorts before") << "(x)"
                                                    << "(x)";
  // A blank is 32, so the text is left with its trailing blank.
  QTest::newRow("trailing blank") << "x "
                                  << "x ";
}

void WindowTest::exceptionMessageText() {
  QFETCH(QString, message);
  QFETCH(QString, shown);
  QCOMPARE(ExceptionMessageText(message), shown);
}

QTEST_MAIN(WindowTest)
#include "test_window.moc"
