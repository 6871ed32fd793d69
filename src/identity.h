#pragma once
// What the desktop knows the program by, beyond its title: the icon its windows carry and the
// desktop entry they belong to.

#include <QIcon>
#include <QString>

// The name of the program's desktop entry (hirfut.desktop) and of its icon in the icon theme.
inline constexpr const char* kDesktopEntryName = "hirfut";

// The program's icon: the icon theme's "hirfut" when the desktop has one (the installed package
// puts it into hicolor), else the copy built into the program, so that a program run from its
// build folder shows its own picture too.
QIcon ProgramIcon();

// Gives every window of the program its icon (_NET_WM_ICON on X) and names the desktop entry,
// which Qt passes on as the Wayland app id (xdg_toplevel.set_app_id). On X the window's class
// (WM_CLASS, the entry's StartupWMClass) ties the two. Called once the Qt application exists,
// before the first window.
void IdentifyProgram();
