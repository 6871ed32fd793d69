// Saves a picture of the whole X screen to a PNG file: screengrab FILE [x y w h]
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

int main(int argc, char** argv) {
  if (argc != 2 && argc != 6) {
    std::fprintf(stderr, "usage: screengrab FILE [x y w h]\n");
    return 2;
  }
  // Without XDG_RUNTIME_DIR (a bare X session, tools/run.sh in a container) Qt would warn and
  // leave /tmp/runtime-USER behind; it gets a private folder for its start, gone right after.
  std::unique_ptr<QTemporaryDir> runtime;
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
    runtime = std::make_unique<QTemporaryDir>(QDir::tempPath() +
                                              QStringLiteral("/screengrab-runtime-XXXXXX"));
    if (runtime->isValid()) qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime->path()));
  }
  QGuiApplication app(argc, argv);
  if (runtime) {
    qunsetenv("XDG_RUNTIME_DIR");
    runtime.reset();
  }
  QScreen* screen = QGuiApplication::primaryScreen();
  QPixmap shot = argc == 6 ? screen->grabWindow(0, atoi(argv[2]), atoi(argv[3]), atoi(argv[4]), atoi(argv[5]))
                           : screen->grabWindow(0);
  if (!shot.save(QString::fromLocal8Bit(argv[1]))) {
    std::fprintf(stderr, "screengrab: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
