#pragma once
// The language of what the layer shows by itself: Qt's own texts (the colour picker, message
// boxes, a field's context menu), the names a screen reader reads for the arrow buttons, and the
// colour picker's caption. The program chooses it; until it does, the layer speaks Qt's English.

#include <QString>

struct TLanguage {
  // The catalogue of Qt's translation of its own texts, "qtbase_fr" say; empty for Qt's English.
  QString toolkitCatalogue;
  // The arrow buttons of the number box and the up-down control, by what each does.
  QString arrowLeft = QStringLiteral("Left");
  QString arrowRight = QStringLiteral("Right");
  QString arrowMore = QStringLiteral("More");
  QString arrowLess = QStringLiteral("Less");
  // The colour picker's caption; empty for Qt's own.
  QString colorDialogCaption;
};

// The program's choice, made before the Qt application starts (controls name their arrows when
// they are made, the catalogue is loaded once); it may be made before main runs.
void SetLanguage(const TLanguage& language);
const TLanguage& Language();

// Loads the catalogue of Qt's texts once the Qt application exists; later calls do nothing.
void UseToolkitTranslation();
