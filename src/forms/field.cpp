#include "field.h"

#include "field_p.h"

#include <QKeyEvent>
#include <QPainter>
#include <QToolButton>

FieldLineEdit::FieldLineEdit(QWidget* parent) : QLineEdit(parent) {
  setFrame(false);
}

void FieldLineEdit::SetBevels(int outer, int inner) {
  outer_ = outer;
  inner_ = inner;
  const int m = (outer_ != 0 ? 1 : 0) + (inner_ != 0 ? 1 : 0);
  setTextMargins(m + 1, m, m, m);
  update();
}

void FieldLineEdit::paintEvent(QPaintEvent* event) {
  QLineEdit::paintEvent(event);
  QPainter p(this);
  auto ring = [&](int inset, int cut) {
    if (cut == 0) return;
    DrawEdge(p, rect().adjusted(inset, inset, -inset - 1, -inset - 1),
             cut == 2 ? TEdgeCut::Raised : TEdgeCut::Lowered);
  };
  ring(0, outer_);
  ring(outer_ != 0 ? 1 : 0, inner_);
}

void FieldLineEdit::keyPressEvent(QKeyEvent* event) {
  if (ArrowStep && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
    const int direction = event->key() == Qt::Key_Up ? +1 : -1;
    SafeCall([this, direction] { ArrowStep(direction); });
    return;
  }
  if (KeyFilter && KeyFilter(event)) return;
  QLineEdit::keyPressEvent(event);
}

void FieldLineEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  if (FocusOutHook) FocusOutHook();
}

QToolButton* MakeArrowButton(QWidget* parent, Qt::ArrowType arrow, std::function<void()> step) {
  auto* b = new QToolButton(parent);
  b->setArrowType(arrow);
  b->setAutoRepeat(true);
  b->setAutoRepeatDelay(400);
  b->setAutoRepeatInterval(100);
  b->setFocusPolicy(Qt::NoFocus);
  QObject::connect(b, &QToolButton::clicked, b, [step = std::move(step)] { SafeCall(step); });
  return b;
}

// ---------------------------------------------------------------------------------------------

TCustomField::TCustomField(TComponent* AOwner) : TWinControl(AOwner) {
  auto* edit = new FieldLineEdit;
  edit_ = edit;
  font_.OnChange = [this] { ApplyLook(); };
  QObject::connect(edit, &QLineEdit::textChanged, edit, [this] {
    // Typing, pasting, undo: Qt entered here, so an error goes to the error sink.
    if (settingText_ || Loading()) return;
    SafeCall([this] { Raise(OnChange); });
  });
}

TCustomField::~TCustomField() {
  // A focused field loses the focus while its widget is taken down, after the derived control is
  // gone: nothing of the control may run then.
  FieldLineEdit* edit = Edit();
  if (edit == nullptr) return;
  edit->FocusOutHook = nullptr;
  edit->ArrowStep = nullptr;
  edit->KeyFilter = nullptr;
}

FieldLineEdit* TCustomField::Edit() const {
  return static_cast<FieldLineEdit*>(edit_.data());
}

QLineEdit* TCustomField::LineEdit() const {
  return Edit();
}

QString TCustomField::Text() const {
  return Edit()->text();
}

void TCustomField::SetText(const QString& text) {
  FieldLineEdit* edit = Edit();
  const QString before = edit->text();
  if (text == before) return;
  settingText_ = true;
  edit->setText(text);
  settingText_ = false;
  // A text beyond the field's limit is cut to it, which may leave the field as it was.
  if (edit->text() == before) return;
  if (!Loading()) Raise(OnChange);
}

void TCustomField::SetColor(TColor color) {
  color_ = color;
  ApplyLook();
}

void TCustomField::SetArrowKeyStep(std::function<void(int direction)> step) {
  Edit()->ArrowStep = std::move(step);
}

void TCustomField::ApplyLook() {
  FieldLineEdit* edit = Edit();
  QPalette pal = edit->palette();
  pal.setColor(QPalette::Base, PaintColor(color_));
  pal.setColor(QPalette::Text, PaintColor(font_.Color()));
  edit->setPalette(pal);
  edit->setFont(font_.ToQFont());
}
