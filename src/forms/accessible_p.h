#pragma once
// What the accessible objects of the controls share: the role Qt's bridge is given for a control's
// own role, and part of a text as assistive technology asks for it.

#include "control.h"

#include <QAccessible>
#include <QString>

// Part of a text, with offsets as AT-SPI sends them: an end of -1 is the end of the text.
inline QString AccessibleSlice(const QString& t, int start, int end) {
  if (end < 0 || end > t.size()) end = static_cast<int>(t.size());
  return start < 0 || start >= end ? QString() : t.mid(start, end - start);
}

inline QAccessible::Role QtAccessibleRole(TAccessibleRole role) {
  switch (role) {
    case TAccessibleRole::StaticText:
      return QAccessible::StaticText;
    case TAccessibleRole::Button:
      return QAccessible::Button;
    case TAccessibleRole::ToggleButton:
      // Qt's AT-SPI bridge has no toggle-button role, and a push button's checked state is not
      // read out; a check box is how every checkable Qt button reaches a screen reader, which
      // then says whether it is checked, and says so again when that changes.
      return QAccessible::CheckBox;
    case TAccessibleRole::Grouping:
      return QAccessible::Grouping;
    case TAccessibleRole::EditableText:
      return QAccessible::EditableText;
    case TAccessibleRole::SpinBox:
      return QAccessible::SpinBox;
    case TAccessibleRole::Client:
      break;
  }
  return QAccessible::Client;
}
