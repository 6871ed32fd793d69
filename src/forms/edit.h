/*
 * Declares TEdit, a field that adds bevel and maximum-length settings to TCustomField.
 */
#pragma once
// A one-line text field.

#include "field.h"

class TEdit : public TCustomField {
 public:
  explicit TEdit(TComponent* AOwner);

  void SetBevel(TBevelKind kind, TBevelCut outer, TBevelCut inner);
  int MaxLength() const;
  void SetMaxLength(int length);
};
