/*
 * Routes errors that escape Qt-entered code: SafeCall catches them and hands each to the one
 * installed sink, or prints its message to standard error when no sink is set.
 */
#include "events.h"

#include <cstdio>

namespace {
TErrorSink& Sink() {
  // A function-local static, so it is built on first use.
  static TErrorSink sink;
  return sink;
}
}  // namespace

QString ErrorMessage(const std::exception& e) {
  const auto* own = dynamic_cast<const Exception*>(&e);
  return own != nullptr ? own->Message() : QString::fromUtf8(e.what());
}

void SetErrorSink(TErrorSink sink) {
  Sink() = std::move(sink);
}

void SafeCall(const std::function<void()>& code) {
  try {
    code();
    return;
  } catch (const std::exception& e) {
    if (Sink()) {
      Sink()(e);
      return;
    }
    std::fprintf(stderr, "%s\n", ErrorMessage(e).toLocal8Bit().constData());
  } catch (...) {
    const Exception unknown(QStringLiteral("Unknown error"));
    if (Sink()) {
      Sink()(unknown);
      return;
    }
    std::fprintf(stderr, "%s\n", unknown.what());
  }
}
