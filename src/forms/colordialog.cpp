#include "colordialog.h"

#include "application.h"

#include <QApplication>
#include <QColorDialog>

std::function<std::optional<TColor>(TColor)> TColorDialog::TestAnswer;

bool TColorDialog::Execute() {
  if (TestAnswer) {
    const std::optional<TColor> answer = TestAnswer(color_);
    if (!answer) return false;
    color_ = *answer;
    return true;
  }
  Application->UseToolkitTranslation();
  // Made when asked for, not at start-up: most runs never open it.
  QWidget* parent = QApplication::activeWindow();
  if (parent == nullptr && Application->MainForm() != nullptr) parent = Application->MainForm()->Window();
  QColorDialog dialog(ColorToQColor(color_), parent);
  dialog.setWindowTitle(QStringLiteral("Szín"));
  if (dialog.exec() != QDialog::Accepted) return false;
  color_ = QColorToColor(dialog.selectedColor());
  return true;
}
