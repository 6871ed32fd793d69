// The text-field floor: a bare QLineEdit holding the ticker's line, focused, its cursor blinking
// at the end of the text, in a window of the floors' size. What the standing ticker with its
// cursor in the text field is measured against (the window must be active for the cursor to
// blink: bench/run.sh activates it).
#include <QApplication>
#include <QLineEdit>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("lineedit_floor"));
  window.resize(410, 215);
  QLineEdit edit(QStringLiteral("Ébresztő!  Még óra van!"), &window);
  edit.setGeometry(8, 8, 280, 24);
  edit.end(false);
  edit.setFocus();
  window.show();
  return QApplication::exec();
}
