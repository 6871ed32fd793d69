#pragma once
// Accessibility: what a screen reader is told about the controls. A parent's client area lists its
// graphic controls (labels, speed buttons, bevels) beside its widgets; the window is a frame (a
// field's line edit: accessiblefield_p.h). Each control says what it is through its own accessible
// virtuals.
//
// Nothing here runs while no assistive technology is listening, beyond asking Qt whether one is:
// a moving label costs nothing.

class QWidget;
class TControl;
class TControlParent;

// Makes `client` describe the controls of `parent` to assistive technology, for as long as the
// widget lives.
void RegisterAccessibleClient(QWidget* client, TControlParent* parent);
// Makes `window` (a top-level widget) a frame, named by its caption.
void RegisterAccessibleWindow(QWidget* window);

// A graphic control's accessible name, or its checked or pressed state, has changed: a screen
// reader that has seen the control is told once.
void AccessibleNameChanged(TControl* control);
void AccessibleStateChanged(TControl* control);
