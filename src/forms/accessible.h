#pragma once
// Accessibility for controls without a widget: a parent's client area lists its graphic controls
// (labels, speed buttons, bevels) to assistive technology beside its widgets. Each control says
// what it is through its own accessible virtuals.

class QWidget;
class TControlParent;

// Makes `client` describe the controls of `parent` to assistive technology, for as long as the
// widget lives.
void RegisterAccessibleClient(QWidget* client, TControlParent* parent);
