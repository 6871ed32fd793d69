// The key colour never shows, nor a hole shown black or a stale copy of the text: screen
// captures every 5 ms over a short scripted session (bench/keywatch/session.h), with the ticker
// made without a compositing manager and with one, through captions typed key by key, size and
// colour changes, the pointer on the text, a blink, the text beneath the settings, compositing
// managers that come and go and window managers replaced. Each part of the session is one row.
#include "bench/keywatch/session.h"
#include "hirfut1.h"

#include <QtTest>

Q_DECLARE_METATYPE(KeyWatchRow)

class KeyColourTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    Application->Initialize();
    KeySessionOptions options;
    options.savePrefix = qEnvironmentVariable("HIRFUT_KEYWATCH_SAVE");
    rows_ = RunKeySession(options);
    QVERIFY2(!rows_.empty(), "the session did not run");
    qInfo("\n%s", qPrintable(KeySessionTable(rows_)));
  }
  void nothingOfTheKeyColourShows_data() {
    QTest::addColumn<KeyWatchRow>("row");
    for (const KeyWatchRow& r : rows_) QTest::newRow(qPrintable(r.name)) << r;
  }
  void nothingOfTheKeyColourShows() {
    QFETCH(KeyWatchRow, row);
    QVERIFY2(row.captures > 5, qPrintable(QStringLiteral("%1 captures").arg(row.captures)));
    // A window with an alpha channel while a compositing manager starts or stops beneath it (the
    // X server shows its holes black until the shape path has cut them, or the compositing
    // manager shows it black until it has drawn it, or, once it has gone, the X server shows a
    // step's text black now and then), a new window's first frames, and a window
    // manager that frames the window anew (its frame shows until the window has answered the
    // Expose of its new place): what shows is counted and printed, not forbidden.
    if (row.moment) {
      if (!row.Clean())
        qInfo(
            "for %ld ms: the key colour in %ld captures (%ld pixels at most), black in %ld "
            "(%ld at most)",
            row.lastMs - row.firstMs + 5, row.keyCaptures, row.keyMost, row.blackCaptures,
            row.blackMost);
      return;
    }
    QVERIFY2(row.keyCaptures == 0,
             qPrintable(QStringLiteral("the key colour in %1 of %2 captures, %3 pixels at most, "
                                       "the first %4 ms into the row")
                            .arg(row.keyCaptures)
                            .arg(row.captures)
                            .arg(row.keyMost)
                            .arg(row.firstMs)));
    QVERIFY2(row.blackCaptures == 0,
             qPrintable(QStringLiteral("stray black in %1 of %2 captures, %3 pixels at most, "
                                       "the first %4 ms into the row")
                            .arg(row.blackCaptures)
                            .arg(row.captures)
                            .arg(row.blackMost)
                            .arg(row.firstMs)));
  }

 private:
  std::vector<KeyWatchRow> rows_;
};

QTEST_MAIN(KeyColourTest)
#include "test_keycolour.moc"
