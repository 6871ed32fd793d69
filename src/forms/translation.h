#pragma once
// Qt's own texts (the colour picker, message boxes, a field's context menu) in Hungarian, like
// the rest of the program.

// Loads Qt's Hungarian translation once; later calls do nothing. Needs the Qt application.
void UseToolkitTranslation();
