// The form: the order in which reading a layout completes, the can-resize event and its
// constraints, and which control lies under a point.
#include "forms/forms.h"

#include <QtTest>

namespace {

// Notes when it completes its loading, and what the form looked like then.
class Recorder : public TComponent {
 public:
  Recorder(TForm* form, QStringList* log) : TComponent(form), form_(form), log_(log) {}
  void Loaded() override {
    *log_ << Name() + (form_->HandleAllocated() ? QStringLiteral(" loaded, window")
                                                : QStringLiteral(" loaded"));
    TComponent::Loaded();
  }

 private:
  TForm* form_;
  QStringList* log_;
};

// A small window read from a layout the way the program's is: settings, components with their
// bindings, references, then the end of loading.
class SmallForm : public TForm {
 public:
  using TForm::TForm;
  TLabel* label = nullptr;
  TEdit* edit = nullptr;
  TSpinEdit* spin = nullptr;
  TUpDown* upDown = nullptr;
  QStringList log;

  void ReadLayout() {
    BeginLoading();
    SetBounds(10, 10, 300, 200);
    SetBorderWidth(4);
    OnCreate = [this](TObject*) {
      QString line = QStringLiteral("create");
      if (HandleAllocated()) line += QStringLiteral(", window");
      if (label->Loading() || edit->Loading() || Loading()) line += QStringLiteral(", loading");
      line += QStringLiteral(", label %1").arg(label->Width());
      log << line;
    };
    auto* first = new Recorder(this, &log);
    first->SetName(QStringLiteral("first"));
    label = new TLabel(this);
    label->SetParent(this);
    label->SetBounds(5, 50, 357, 37);
    label->SetCaption(QStringLiteral("abc"));
    edit = new TEdit(this);
    edit->SetParent(this);
    edit->OnChange = [this](TObject*) { log << QStringLiteral("edit change"); };
    edit->SetText(QStringLiteral("-5"));
    spin = new TSpinEdit(this);
    spin->SetParent(this);
    spin->OnChange = [this](TObject*) { log << QStringLiteral("spin change"); };
    spin->SetValue(24);
    upDown = new TUpDown(this);
    upDown->SetParent(this);
    upDown->SetMin(-20);
    upDown->SetMax(20);
    auto* last = new Recorder(this, &log);
    last->SetName(QStringLiteral("last"));
    upDown->SetAssociate(edit);
    EndLoading();
  }
};

// A form class whose layout is filed in the table, as a window unit files its own; the reader
// notes what it finds while it reads.
class FiledForm : public TForm {
 public:
  using TForm::TForm;
  TLabel* label = nullptr;
  QStringList log;
};
FiledForm* filedForm = nullptr;  // the global CreateForm stores the form in

void ReadFiledForm(FiledForm& f) {
  f.log << QStringLiteral("reading, %1, %2, %3")
               .arg(filedForm == &f ? QStringLiteral("stored") : QStringLiteral("not stored"))
               .arg(f.Loading() ? QStringLiteral("loading") : QStringLiteral("not loading"))
               .arg(f.HandleAllocated() ? QStringLiteral("window") : QStringLiteral("no window"));
  f.SetCaption(QStringLiteral("filed"));
  f.SetBounds(0, 0, 200, 100);
  f.OnCreate = [&f](TObject*) { f.log << QStringLiteral("create"); };
  f.label = new TLabel(&f);
  f.label->SetParent(&f);
  f.label->SetCaption(QStringLiteral("abc"));
  // A setting takes effect as it is read: the caption is there for the next one.
  f.log << f.Caption() + (f.label->Loading() ? QStringLiteral(", label loading") : QString());
}

const bool filed = [] {
  RegisterLayout(&ReadFiledForm);
  return true;
}();

// A class of its own, with no layout filed, though its base has one.
class UnfiledForm : public FiledForm {
 public:
  using FiledForm::FiledForm;
};

}  // namespace

class FormTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { Application->Initialize(); }
  void init() {
    form = std::make_unique<SmallForm>(nullptr);
    form->ReadLayout();
  }
  void cleanup() { form.reset(); }

  void loadingOrder();
  void canResize_data();
  void canResize();
  void canResizeMayRefuse();
  void controlAtPos_data();
  void controlAtPos();
  void controlOwnedElsewhereOutlivesItsForm();
  void guardedPointerEmptiesWithTheComponent();
  void createFormReadsTheFiledLayout();
  void formClassWithoutLayout();

 private:
  std::unique_ptr<SmallForm> form;
};

void FormTest::loadingOrder() {
  // Each component completes its loading, then the create event runs, then the window exists;
  // no change event comes for the layout's values.
  QCOMPARE(form->log.size(), 3);
  QCOMPARE(form->log[0], QStringLiteral("first loaded"));
  QCOMPARE(form->log[1], QStringLiteral("last loaded"));
  QCOMPARE(form->log[2], QStringLiteral("create, label %1").arg(form->label->Width()));
  QVERIFY(form->label->Width() != 357);
  QVERIFY(form->HandleAllocated());
  QCOMPARE(form->upDown->Position(), -5);
  form->edit->SetText(QStringLiteral("3"));
  form->spin->SetValue(26);
  QCOMPARE(form->log.mid(3), QStringList({"edit change", "spin change"}));
}

void FormTest::canResize_data() {
  // The window is 300 x 200 with a 4 px border; its minimum 150 x 120.
  QTest::addColumn<QSize>("proposed");
  QTest::addColumn<QSize>("handlerMakes");  // the handler's answer; empty: leaves it
  QTest::addColumn<QSize>("result");
  QTest::newRow("taken as proposed") << QSize(350, 250) << QSize() << QSize(350, 250);
  QTest::newRow("raised by the handler") << QSize(350, 100) << QSize(350, 180) << QSize(350, 180);
  QTest::newRow("the minimum after the handler")
      << QSize(100, 100) << QSize(90, 110) << QSize(150, 120);
  QTest::newRow("the handler may grow the width")
      << QSize(200, 200) << QSize(260, 200) << QSize(260, 200);
}

void FormTest::canResize() {
  QFETCH(QSize, proposed);
  QFETCH(QSize, handlerMakes);
  QFETCH(QSize, result);
  form->SetConstraints(150, 120);
  QList<QSize> asked;
  QList<QSize> sizeWhileAsked;
  int resizes = 0;
  form->OnCanResize = [&](TObject*, int& w, int& h, bool&) {
    asked << QSize(w, h);
    sizeWhileAsked << QSize(form->Width(), form->ClientHeight());
    if (handlerMakes.isValid()) {
      w = handlerMakes.width();
      h = handlerMakes.height();
    }
  };
  form->OnResize = [&](TObject*) { ++resizes; };
  form->SetBounds(10, 10, proposed.width(), proposed.height());
  QCOMPARE(asked.value(0), proposed);
  QCOMPARE(sizeWhileAsked.value(0), QSize(300, 192));  // the old size while it is asked
  QCOMPARE(QSize(form->Width(), form->Height()), result);
  QCOMPARE(form->ClientHeight(), result.height() - 8);
  QCOMPARE(QPoint(form->Left(), form->Top()), QPoint(10, 10));
  QCOMPARE(resizes, 1);
  // The same size again is no change: nothing is asked.
  asked.clear();
  form->SetBounds(10, 10, result.width(), result.height());
  QVERIFY(asked.isEmpty());
  QCOMPARE(resizes, 1);
}

void FormTest::canResizeMayRefuse() {
  form->OnCanResize = [](TObject*, int&, int&, bool& resize) { resize = false; };
  form->SetBounds(10, 10, 500, 400);
  QCOMPARE(QSize(form->Width(), form->Height()), QSize(300, 200));
}

void FormTest::controlAtPos_data() {
  // Client area 292 x 192. The label at (5, 50), the text field over it at (20, 60).
  QTest::addColumn<QPoint>("at");
  QTest::addColumn<QString>("control");
  QTest::newRow("the label") << QPoint(6, 51) << "label";
  QTest::newRow("the field above the label") << QPoint(25, 65) << "edit";
  QTest::newRow("the bare form") << QPoint(250, 150) << "";
  QTest::newRow("outside the client area") << QPoint(-1, 51) << "";
}

void FormTest::controlAtPos() {
  QFETCH(QPoint, at);
  QFETCH(QString, control);
  form->edit->SetBounds(20, 60, 50, 20);
  form->spin->SetBounds(200, 0, 40, 20);
  form->upDown->SetBounds(250, 0, 20, 20);
  form->Show();
  QVERIFY(QTest::qWaitForWindowExposed(form->Window()));
  TControl* found = form->ControlAtPos(at);
  const QString name = found == form->label  ? QStringLiteral("label")
                       : found == form->edit ? QStringLiteral("edit")
                       : found == nullptr    ? QString()
                                             : QStringLiteral("other");
  QCOMPARE(name, control);
}

void FormTest::controlOwnedElsewhereOutlivesItsForm() {
  // A control belonging to another owner but placed on the form: when the form goes first, the
  // control is left without a parent and its widget leaves the window with it, whole.
  TComponent owner(nullptr);
  auto* edit = new TEdit(&owner);
  auto* label = new TLabel(&owner);
  edit->SetParent(form.get());
  label->SetParent(form.get());
  edit->SetText(QStringLiteral("megmarad"));
  QVERIFY(edit->Widget()->parentWidget() == form->ClientWidget());
  form.reset();
  QCOMPARE(edit->Parent(), nullptr);
  QCOMPARE(label->Parent(), nullptr);
  QVERIFY(edit->Widget() != nullptr);
  QCOMPARE(edit->Text(), QStringLiteral("megmarad"));
  label->SetLeft(40);  // moving a control without a parent repaints nothing and does not crash
  QCOMPARE(label->Left(), 40);
}

void FormTest::guardedPointerEmptiesWithTheComponent() {
  TGuardedPtr<TControl> guard(form->label);
  TGuardedPtr<TControl> other(form->edit);
  QCOMPARE(guard.get(), static_cast<TControl*>(form->label));
  delete form->label;  // the owner lets go of a component destroyed before it
  form->label = nullptr;
  QCOMPARE(guard.get(), nullptr);
  QCOMPARE(other.get(), static_cast<TControl*>(form->edit));
  other = nullptr;  // and a guard let go of early is not told later
  form.reset();
  QCOMPARE(other.get(), nullptr);
}

void FormTest::createFormReadsTheFiledLayout() {
  // The global holds the form before its layout is read; the layout is read while the form is
  // loading, then the form completes: the create event, then the native window.
  QVERIFY(filed);
  filedForm = nullptr;
  Application->CreateForm(filedForm);
  QVERIFY(filedForm != nullptr);
  const std::unique_ptr<FiledForm> owned(filedForm);
  QCOMPARE(filedForm->Owner(), static_cast<TComponent*>(Application));
  QCOMPARE(filedForm->log,
           QStringList({"reading, stored, loading, no window", "filed, label loading", "create"}));
  QVERIFY(!filedForm->Loading());
  QVERIFY(!filedForm->label->Loading());
  QVERIFY(filedForm->HandleAllocated());
  QCOMPARE(filedForm->Caption(), QStringLiteral("filed"));
  QCOMPARE(Application->MainForm(), static_cast<TForm*>(filedForm));
}

void FormTest::formClassWithoutLayout() {
  // Layouts are filed by class: a class of its own finds none of its base's, and says so.
  UnfiledForm unfiled(nullptr);
  QVERIFY_THROWS_EXCEPTION(Exception, ReadStoredLayout(unfiled));
  try {
    ReadStoredLayout(unfiled);
  } catch (const Exception& e) {
    QVERIFY2(ErrorMessage(e).contains(QStringLiteral("UnfiledForm")), qPrintable(ErrorMessage(e)));
  }
  QVERIFY(!unfiled.Loading());
  QVERIFY(unfiled.log.isEmpty());
  // Its base's layout is filed under the base's own name.
  QVERIFY(FormClassName(typeid(FiledForm)).endsWith(QStringLiteral("FiledForm")));
}

QTEST_MAIN(FormTest)
#include "test_form.moc"
