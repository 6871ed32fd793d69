#include "edit.h"

#include "application.h"
#include "fieldwidgets.h"

#include <QKeyEvent>
#include <QPainter>

FieldLineEdit::FieldLineEdit(QWidget* parent) : QLineEdit(parent) { setFrame(false); }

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
    const QColor light(255, 255, 255), dark(128, 128, 128);
    const QColor topLeft = cut == 2 ? light : dark;
    const QColor bottomRight = cut == 2 ? dark : light;
    const QRect r = rect().adjusted(inset, inset, -inset - 1, -inset - 1);
    p.setPen(topLeft);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(bottomRight);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
  };
  ring(0, outer_);
  ring(outer_ != 0 ? 1 : 0, inner_);
}

void FieldLineEdit::keyPressEvent(QKeyEvent* event) {
  if (KeyHook && KeyHook(event)) return;
  QLineEdit::keyPressEvent(event);
}

void FieldLineEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  if (FocusOutHook) FocusOutHook();
}

TEdit::TEdit(TComponent* AOwner) : TWinControl(AOwner), edit_(new FieldLineEdit) {
  SetWidget(edit_);
  font_.OnChange = [this] { ApplyLook(); };
  ApplyLook();
  QObject::connect(edit_, &QLineEdit::textChanged, edit_, [this] { UserChanged(); });
}

QString TEdit::Text() const { return edit_->text(); }

void TEdit::SetText(const QString& text) {
  const QString before = edit_->text();
  if (text == before) return;
  settingText_ = true;
  edit_->setText(text);
  settingText_ = false;
  // A text beyond the field's limit is cut to it, which may leave the field as it was.
  if (edit_->text() == before) return;
  if (!Loading()) Raise(OnChange);
}

void TEdit::UserChanged() {
  // Typing, pasting, undo: Qt entered here, so an error goes to the application's handler.
  if (settingText_ || Loading()) return;
  Application->SafeCall([this] { Raise(OnChange); });
}

void TEdit::SetColor(TColor color) {
  color_ = color;
  ApplyLook();
}

void TEdit::SetBevel(TBevelKind kind, TBevelCut outer, TBevelCut inner) {
  if (kind == TBevelKind::bkNone) {
    edit_->SetBevels(0, 0);
    return;
  }
  edit_->SetBevels(static_cast<int>(outer), static_cast<int>(inner));
}

int TEdit::MaxLength() const { return edit_->maxLength(); }
void TEdit::SetMaxLength(int length) { edit_->setMaxLength(length <= 0 ? 32767 : length); }

void TEdit::ApplyLook() {
  QPalette pal = edit_->palette();
  pal.setColor(QPalette::Base, ColorToQColor(color_));
  pal.setColor(QPalette::Text, ColorToQColor(font_.Color()));
  edit_->setPalette(pal);
  edit_->setFont(font_.ToQFont());
}
