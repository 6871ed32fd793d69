#pragma once
// Accessibility of a field's line edit: read as text, or as a spin box when its control holds a
// number. As with the other controls (accessible.h), nothing here runs while no assistive
// technology is listening.

class QWidget;
class TControl;

// Makes `lineEdit` (a QLineEdit) tell what `control` says of itself: its role, and the number it
// holds with its range; a change of that number is announced.
void RegisterAccessibleField(QWidget* lineEdit, TControl* control);
