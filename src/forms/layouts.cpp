#include "layouts.h"

#include "events.h"
#include "form.h"

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <memory>

namespace {
// In a function, so that a unit may file its layout from a static initializer, before or after
// this file's own statics are made.
std::map<QString, TLayoutReader>& Table() {
  static std::map<QString, TLayoutReader> table;
  return table;
}
}  // namespace

QString FormClassName(const std::type_info& type) {
  int status = 0;
  const std::unique_ptr<char, decltype(&std::free)> name(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
  return status == 0 && name != nullptr ? QString::fromUtf8(name.get())
                                        : QString::fromUtf8(type.name());
}

void RegisterLayout(const QString& className, TLayoutReader read) {
  Table()[className] = std::move(read);
}

void ReadStoredLayout(TForm& form, const QString& className) {
  const auto it = Table().find(className);
  if (it == Table().end() || !it->second)
    throw Exception(QStringLiteral("No stored layout for the form class %1").arg(className));
  form.BeginLoading();
  it->second(form);
  form.EndLoading();
}
