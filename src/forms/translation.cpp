#include "translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace {
// Kept in a function so that a program may set it from a static initializer of its own.
TLanguage& Current() {
  static TLanguage language;
  return language;
}
}  // namespace

void SetLanguage(const TLanguage& language) {
  Current() = language;
}

const TLanguage& Language() {
  return Current();
}

void UseToolkitTranslation() {
  // The translator goes with the Qt application; a new application loads it again.
  static QPointer<QTranslator> translator;
  if (translator != nullptr || QCoreApplication::instance() == nullptr) return;
  const QString& catalogue = Current().toolkitCatalogue;
  if (catalogue.isEmpty()) return;
  translator = new QTranslator(QCoreApplication::instance());
  if (translator->load(catalogue, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(translator);
}
