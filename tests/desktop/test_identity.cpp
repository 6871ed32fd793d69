// The icon of the program's window, read from the X server as a taskbar, a window switcher or a
// dock reads it: _NET_WM_ICON, decoded and compared pixel by pixel with the program's own
// pictures, or with the icon theme's where the desktop has one. (The window's class, which ties
// it to its desktop entry on X, is checked by desktop_careful_a; the Wayland app id by
// seethrough_wayland.)
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>

namespace {

const QString kData = QStringLiteral(HIRFUT_SOURCE_DIR "/data");

// The program's pictures by size, as the window should carry them.
using Pictures = std::map<int, QImage>;

// A value of a window property: its type and its 32-bit items.
struct PropertyValue {
  xcb_atom_t type = XCB_NONE;
  QList<quint32> items;
};

class X {
 public:
  X() : c_(xcb_connect(nullptr, nullptr)) {}
  ~X() { xcb_disconnect(c_); }
  bool ok() const { return xcb_connection_has_error(c_) == 0; }

  xcb_atom_t Atom(const char* name) {
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> r(
        xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, strlen(name), name), nullptr), std::free);
    return r ? r->atom : XCB_NONE;
  }

  PropertyValue Get(xcb_window_t w, const char* name) {
    PropertyValue v;
    // Up to 4 M items: the 128 px picture alone is 16 K.
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> r(
        xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, w, Atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 22),
            nullptr),
        std::free);
    if (!r) return v;
    v.type = r->type;
    const int length = xcb_get_property_value_length(r.get());
    const auto* data = static_cast<const char*>(xcb_get_property_value(r.get()));
    if (r->format == 32) {
      const auto* items = reinterpret_cast<const quint32*>(data);
      for (int i = 0; i < length / 4; ++i) v.items.append(items[i]);
    }
    return v;
  }

 private:
  xcb_connection_t* c_;
};

// _NET_WM_ICON: pictures one after another, each its width, its height, then its pixels row by
// row as non-premultiplied ARGB. Empty when the property is malformed.
std::optional<Pictures> DecodeIcon(const QList<quint32>& items) {
  Pictures pictures;
  qsizetype at = 0;
  while (at < items.size()) {
    if (items.size() - at < 2) return std::nullopt;
    const quint32 w = items[at], h = items[at + 1];
    at += 2;
    if (w == 0 || h == 0 || w > 1024 || h > 1024 || quint64(items.size() - at) < quint64(w) * h)
      return std::nullopt;
    QImage image(int(w), int(h), QImage::Format_ARGB32);
    for (int y = 0; y < int(h); ++y)
      for (int x = 0; x < int(w); ++x) image.setPixel(x, y, items[at++]);
    if (w != h) return std::nullopt;
    pictures[int(w)] = image;
  }
  return pictures;
}

// Pixels that differ by more than one level in a channel, once both are premultiplied (how Qt
// holds a window icon, so that the colour of a fully transparent pixel is no difference).
int Differing(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return -1;
  const QImage pa = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const QImage pb = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  int n = 0;
  for (int y = 0; y < pa.height(); ++y)
    for (int x = 0; x < pa.width(); ++x) {
      const QRgb p = pa.pixel(x, y), q = pb.pixel(x, y);
      if (std::abs(qRed(p) - qRed(q)) > 1 || std::abs(qGreen(p) - qGreen(q)) > 1 ||
          std::abs(qBlue(p) - qBlue(q)) > 1 || std::abs(qAlpha(p) - qAlpha(q)) > 1)
        ++n;
    }
  return n;
}

// Pixels within 12 levels of the window's see-through key colour (192, 220, 192), as the desktop
// sessions' test counts them: the icon shows beside the window, in title bars and task lists,
// where such a patch would read as key colour showing.
int NearKey(const QImage& image) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb c = image.pixel(x, y);
      n += qAlpha(c) > 0 && std::abs(qRed(c) - 192) <= 12 && std::abs(qGreen(c) - 220) <= 12 &&
           std::abs(qBlue(c) - 192) <= 12;
    }
  return n;
}

// A picture nothing else has: red with a white diagonal, for an icon theme of the test's own.
QImage ThemePicture(int size) {
  QImage image(size, size, QImage::Format_ARGB32);
  image.fill(qRgba(200, 20, 20, 255));
  for (int i = 0; i < size; ++i) image.setPixel(i, i, qRgba(255, 255, 255, 255));
  return image;
}

// The real program with the given data folders (where Qt looks for icon themes); its window.
struct Program {
  QProcess process;
  xcb_window_t window = 0;
  ~Program() {
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    if (!process.waitForFinished(5000)) process.kill();
    process.waitForFinished(5000);
  }
};

bool Start(Program& p, const QString& dataDirs, const QString& dataHome) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("XDG_DATA_DIRS"), dataDirs);
  env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
  p.process.setProcessEnvironment(env);
  p.process.setProcessChannelMode(QProcess::ForwardedChannels);
  p.process.start(qEnvironmentVariable("HIRFUT_BIN"), {});
  if (!p.process.waitForStarted()) return false;
  // A busy two-core machine can take seconds to show the window.
  for (int i = 0; i < 600 && p.process.state() == QProcess::Running; ++i) {
    QProcess search;
    search.start(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--pid"),
                  QString::number(p.process.processId()), QStringLiteral("--onlyvisible"),
                  QStringLiteral("--name"), QStringLiteral("Hírfutár")});
    if (search.waitForFinished(5000) && search.exitCode() == 0) {
      const QStringList found = QString::fromUtf8(search.readAllStandardOutput())
                                    .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
      if (!found.isEmpty()) {
        p.window = found.last().trimmed().toUInt();
        return p.window != 0;
      }
    }
    QTest::qWait(50);
  }
  return false;
}

}  // namespace

class IdentityTest : public QObject {
  Q_OBJECT
 private slots:
  void windowCarriesTheIcon_data();
  void windowCarriesTheIcon();
};

void IdentityTest::windowCarriesTheIcon_data() {
  QTest::addColumn<bool>("theme");
  // No icon theme has the program's icon (a run from the build folder): its own copy.
  QTest::newRow("own copy") << false;
  // An icon theme has it, as once the package is installed: the theme's picture.
  QTest::newRow("icon theme") << true;
}

void IdentityTest::windowCarriesTheIcon() {
  QFETCH(bool, theme);
  QTemporaryDir data, home;
  QVERIFY(data.isValid() && home.isValid());
  Pictures expected;
  if (theme) {
    const QString apps = data.filePath(QStringLiteral("icons/hicolor/48x48/apps"));
    QVERIFY(QDir().mkpath(apps));
    QFile index(data.filePath(QStringLiteral("icons/hicolor/index.theme")));
    QVERIFY(index.open(QIODevice::WriteOnly));
    index.write(
        "[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps\n\n"
        "[48x48/apps]\nSize=48\nContext=Applications\nType=Threshold\n");
    index.close();
    expected[48] = ThemePicture(48);
    QVERIFY(expected[48].save(apps + QStringLiteral("/hirfut.png")));
  } else {
    for (int size : {48, 128}) {
      QImage own(kData + QStringLiteral("/icons/hirfut-%1.png").arg(size));
      QVERIFY2(!own.isNull(), qPrintable(QStringLiteral("no data/icons/hirfut-%1.png").arg(size)));
      QCOMPARE(own.size(), QSize(size, size));
      // Also as a title bar or task list scales it down (KWin draws it at 16 to 32 pixels).
      for (int small : {16, 22, 24, 32, size})
        QVERIFY2(NearKey(own.scaled(small, small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_ARGB32)) == 0,
                 qPrintable(QStringLiteral("the %1 px icon at %2 px has pixels near the key colour")
                                .arg(size)
                                .arg(small)));
      expected[size] = own;
    }
  }
  Program program;
  QVERIFY2(Start(program, data.path(), home.path()), "the program showed no window");
  X x;
  QVERIFY(x.ok());
  const PropertyValue icon = x.Get(program.window, "_NET_WM_ICON");
  QCOMPARE(icon.type, xcb_atom_t(XCB_ATOM_CARDINAL));
  const std::optional<Pictures> got = DecodeIcon(icon.items);
  QVERIFY2(got.has_value(), "_NET_WM_ICON is malformed");
  QStringList sizes;
  for (const auto& [size, image] : *got) sizes << QString::number(size);
  QStringList wanted;
  for (const auto& [size, image] : expected) wanted << QString::number(size);
  QCOMPARE(sizes.join(QLatin1Char(' ')), wanted.join(QLatin1Char(' ')));
  for (const auto& [size, image] : expected) {
    const int differing = Differing(got->at(size), image);
    QVERIFY2(differing == 0,
             qPrintable(QStringLiteral("the %1 px picture differs in %2 of %3 pixels")
                            .arg(size)
                            .arg(differing)
                            .arg(size * size)));
  }
}

QTEST_GUILESS_MAIN(IdentityTest)
#include "test_identity.moc"
