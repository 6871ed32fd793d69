#include "translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

void UseToolkitTranslation() {
  // The translator goes with the Qt application; a new application loads it again.
  static QPointer<QTranslator> translator;
  if (translator != nullptr || QCoreApplication::instance() == nullptr) return;
  translator = new QTranslator(QCoreApplication::instance());
  if (translator->load(QStringLiteral("qtbase_hu"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(translator);
}
