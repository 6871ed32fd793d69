#include "startguard_p.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>

QString ScaleFactorProblem(const QByteArray& value) {
  const QByteArray trimmed = value.trimmed();
  if (trimmed.isEmpty()) return {};
  bool ok = false;
  double factor = trimmed.toDouble(&ok);
  const QString shown = QString::fromLocal8Bit(value);
  // A number too large or too small for a double (1e400) fails to parse as one: by its sign.
  static const QRegularExpression number(
      QStringLiteral("^[+-]?([0-9]+[.]?[0-9]*|[.][0-9]+)([eE][+-]?[0-9]+)?$"));
  if (!ok && number.match(QString::fromLatin1(trimmed)).hasMatch()) {
    ok = true;
    factor = trimmed.startsWith('-') ? -1 : HUGE_VAL;
  }
  if (!ok || std::isnan(factor))
    return QStringLiteral("QT_SCALE_FACTOR=\"%1\" is not a number (a scale factor such as 1.5)")
        .arg(shown);
  if (factor <= 0)
    return QStringLiteral("QT_SCALE_FACTOR=\"%1\": a scale factor must be larger than 0")
        .arg(shown);
  // The X server takes no window wider than 32767 pixels: a window of at least a hundred pixels
  // cannot be made beyond this factor, whatever the screen.
  if (!std::isfinite(factor) || factor > 327.67)
    return QStringLiteral("QT_SCALE_FACTOR=\"%1\" is too large for any window to be made")
        .arg(shown);
  return {};
}

namespace {

// The folder the signal handlers remove: a fixed buffer, read in a handler.
char guardedPath[4096];
volatile std::sig_atomic_t guarding = 0;
// While the program removes the folder itself: a signal that comes then, in another thread (Qt's
// own, which do not block the signals with the main thread), waits for the folder to be gone and
// is raised again after. Lock-free atomics are safe in a handler, across threads too.
std::atomic<int> removing{0}, deferred{0};
static_assert(std::atomic<int>::is_always_lock_free);
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
struct sigaction previous[sizeof kSignals / sizeof kSignals[0]];
bool installed[sizeof kSignals / sizeof kSignals[0]] = {};

// Async-signal-safe: rmdir, then the signal again with its default action (the handler was
// reset on entry), which ends the program once the handler returns.
extern "C" void RemoveAndEnd(int signal) {
  const int saved = errno;
  if (removing.load() != 0) {
    deferred.store(signal);
    errno = saved;
    return;
  }
  if (guarding) ::rmdir(guardedPath);
  guarding = 0;
  errno = saved;
  ::raise(signal);
}

// Signals blocked while the folder comes and goes, so that none falls between making it and
// guarding it.
struct Blocked {
  sigset_t old;
  Blocked() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : kSignals) sigaddset(&set, s);
    sigprocmask(SIG_BLOCK, &set, &old);
  }
  ~Blocked() { sigprocmask(SIG_SETMASK, &old, nullptr); }
};

}  // namespace

int RemoveLeftStartRuntimes(const QString& temp, const QString& title) {
  const QRegularExpression name(QLatin1Char('^') + QRegularExpression::escape(title) +
                                QStringLiteral("-runtime-([1-9][0-9]{0,9})-[A-Za-z0-9]{6}$"));
  int removed = 0;
  const QStringList entries = QDir(temp).entryList(QDir::Dirs | QDir::Hidden | QDir::System |
                                                   QDir::NoDotAndDotDot | QDir::NoSymLinks);
  for (const QString& entry : entries) {
    const QRegularExpressionMatch m = name.match(entry);
    if (!m.hasMatch()) continue;
    bool ok = false;
    const qint64 pid = m.captured(1).toLongLong(&ok);
    if (!ok || pid <= 0 || pid > 0x7fffffff || pid == ::getpid()) continue;
    // Its process is gone (a process of another user is not gone: EPERM).
    if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;
    const QByteArray path = QFile::encodeName(temp + QLatin1Char('/') + entry);
    struct stat st;
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
      continue;
    // rmdir removes an empty folder only, and never follows a link.
    if (::rmdir(path.constData()) == 0) ++removed;
  }
  return removed;
}

TStartRuntime::TStartRuntime(const QString& title) {
  const QString temp = QDir::tempPath();
  RemoveLeftStartRuntimes(temp, title);
  const QByteArray pattern = QFile::encodeName(
      temp + QLatin1Char('/') + title + QStringLiteral("-runtime-%1-XXXXXX").arg(::getpid()));
  if (pattern.size() >= qsizetype(sizeof guardedPath)) return;
  Blocked blocked;
  std::memcpy(guardedPath, pattern.constData(), pattern.size() + 1);
  if (::mkdtemp(guardedPath) == nullptr) return;
  path_ = QFile::decodeName(guardedPath);
  guarding = 1;
  for (size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i) {
    struct sigaction now;
    if (sigaction(kSignals[i], nullptr, &now) != 0) continue;
    // A signal ignored (nohup) or handled by someone else is left as it is.
    if ((now.sa_flags & SA_SIGINFO) != 0 || now.sa_handler != SIG_DFL) continue;
    struct sigaction guard = {};
    guard.sa_handler = RemoveAndEnd;
    guard.sa_flags = SA_RESETHAND;
    sigemptyset(&guard.sa_mask);
    for (int s : kSignals) sigaddset(&guard.sa_mask, s);
    installed[i] = sigaction(kSignals[i], &guard, &previous[i]) == 0;
  }
}

TStartRuntime::~TStartRuntime() {
  if (path_.isEmpty()) return;
  int pending = 0;
  {
    Blocked blocked;
    removing.store(1);
    // Qt leaves nothing in it; whatever is there goes with it.
    QDir(path_).removeRecursively();
    guarding = 0;
    for (size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i)
      if (installed[i]) {
        sigaction(kSignals[i], &previous[i], nullptr);
        installed[i] = false;
      }
    removing.store(0);
    pending = deferred.exchange(0);
  }
  // A signal that came while the folder went does what it would have done.
  if (pending != 0) ::raise(pending);
}
