#pragma once
// Accessibility for controls without a widget: a form's client area lists its graphic controls
// (labels, speed buttons, bevels) to assistive technology beside its widgets.

class TGraphicControl;

// Teaches Qt's accessibility to describe form client areas; the first form calls it.
void InstallFormAccessibility();
// Drops the accessible object of a graphic control that is going away.
void GraphicControlDestroyed(TGraphicControl* control);
