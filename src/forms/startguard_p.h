#pragma once
// What the start of Qt is guarded against: a scale factor Qt cannot use, and a private runtime
// folder left behind. Used by platform.cpp only.

#include <QByteArray>
#include <QString>

// Why a QT_SCALE_FACTOR value cannot be used: empty when it can (unset or empty is Qt's own
// scale, 1). Zero, a negative number, a value that is not a number, an infinite one, and one so
// large that a window of a few hundred pixels would pass the X server's 32767 pixels are refused.
QString ScaleFactorProblem(const QByteArray& value);

// A private runtime folder for Qt's start, TEMP/TITLE-runtime-PID-XXXXXX, made when the session
// has no XDG_RUNTIME_DIR. While it exists SIGTERM, SIGINT and SIGHUP (where they would end the
// program) remove it before the program ends of them; it goes when the object does. A folder of
// an earlier start that a kill nobody can catch (SIGKILL) left behind is removed first: one in
// the temporary folder named exactly so, for this title, a directory and not a symbolic link,
// owned by this user, empty, whose process is gone.
class TStartRuntime {
 public:
  explicit TStartRuntime(const QString& title);
  ~TStartRuntime();
  TStartRuntime(const TStartRuntime&) = delete;
  TStartRuntime& operator=(const TStartRuntime&) = delete;

  // Empty when no folder could be made.
  const QString& Path() const { return path_; }

 private:
  QString path_;
};

// Removes what an earlier start of TITLE left in the folder TEMP, as said above; the number of
// folders removed.
int RemoveLeftStartRuntimes(const QString& temp, const QString& title);
