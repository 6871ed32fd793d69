#include "colordialog.h"

#include "translation.h"

#include <QApplication>
#include <QColorDialog>

std::function<std::optional<TColor>(TColor)> TColorDialog::TestAnswer;

namespace {
// The window the picker belongs to: the active one, else the first of the program's windows
// that shows.
QWidget* DialogParent() {
  if (QWidget* active = QApplication::activeWindow()) return active;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowType() == Qt::Window) return w;
  return nullptr;
}
}  // namespace

bool TColorDialog::Execute() {
  if (TestAnswer) {
    const std::optional<TColor> answer = TestAnswer(color_);
    if (!answer) return false;
    color_ = *answer;
    return true;
  }
  UseToolkitTranslation();
  // Made when asked for, not at start-up: most runs never open it.
  QColorDialog dialog(ColorToQColor(color_), DialogParent());
  if (!Language().colorDialogCaption.isEmpty())
    dialog.setWindowTitle(Language().colorDialogCaption);
  if (dialog.exec() != QDialog::Accepted) return false;
  color_ = QColorToColor(dialog.selectedColor());
  return true;
}
