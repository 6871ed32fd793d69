/*
 * Gives all of the program's windows the icon theme's icon, falling back to a built-in one in two
 * sizes, and names the desktop entry they belong to.
 */
#include "identity.h"

#include <QGuiApplication>

QIcon ProgramIcon() {
  QIcon own;
  for (const char* size : {"48", "128"})
    own.addFile(QStringLiteral(":/hirfut/icons/hirfut-%1.png").arg(QLatin1String(size)));
  return QIcon::fromTheme(QLatin1String(kDesktopEntryName), own);
}

void IdentifyProgram() {
  QGuiApplication::setDesktopFileName(QLatin1String(kDesktopEntryName));
  QGuiApplication::setWindowIcon(ProgramIcon());
}
