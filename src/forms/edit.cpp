/*
 * Sets up TEdit on the field's line edit and passes its bevel and length settings to that widget.
 */
#include "edit.h"

#include "field_p.h"

TEdit::TEdit(TComponent* AOwner) : TCustomField(AOwner) {
  SetWidget(Edit());
  ApplyLook();
}

void TEdit::SetBevel(TBevelKind kind, TBevelCut outer, TBevelCut inner) {
  // bkNone clears both bevels, whatever outer and inner say.
  if (kind == TBevelKind::bkNone) {
    Edit()->SetBevels(0, 0);
    return;
  }
  Edit()->SetBevels(static_cast<int>(outer), static_cast<int>(inner));
}

int TEdit::MaxLength() const {
  return Edit()->maxLength();
}
void TEdit::SetMaxLength(int length) {
  Edit()->setMaxLength(length <= 0 ? 32767 : length);
}
