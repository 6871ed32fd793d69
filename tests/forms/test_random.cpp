// The pseudo-random generator: its range, its seed from the time of day, and repeatability.
#include "forms/random.h"

#include <QDateTime>
#include <QtTest>

#include <algorithm>
#include <climits>
#include <set>
#include <vector>

// Qt Test runs each private slot once, except that a slot with a matching _data slot runs once per
// row that the data slot adds.
class RandomTest : public QObject {
  Q_OBJECT
 private slots:
  void range_data();
  void range();
  void emptyAndNegativeRanges_data();
  void emptyAndNegativeRanges();
  void roughlyUniform();
  void seedFromTimeOfDay_data();
  void seedFromTimeOfDay();
  void randomizeUsesTheTimeOfDay();
  void sameSeedSameSequence();
};

void RandomTest::range_data() {
  QTest::addColumn<int>("n");
  QTest::addColumn<bool>("everyValue");  // small enough that 20000 draws hit each value
  QTest::newRow("1") << 1 << true;
  QTest::newRow("2") << 2 << true;
  QTest::newRow("7") << 7 << true;
  QTest::newRow("163: a 37 px label in a 200 px client area") << 163 << true;
  QTest::newRow("1000") << 1000 << true;
  // INT_MAX is too large to check every value, so the test only checks that the draws spread
  // across the range.
  QTest::newRow("largest") << INT_MAX << false;
}

void RandomTest::range() {
  QFETCH(int, n);
  QFETCH(bool, everyValue);
  // A fixed seed makes every row draw the same sequence on each run, so a failure can be repeated.
  SetRandSeed(123456789);
  // The vector is sized to n only when every value is checked; for the INT_MAX row it stays empty,
  // so no vector of 2^31 flags is built.
  std::vector<bool> seen(everyValue ? std::size_t(n) : 0);
  std::int32_t highest = 0;
  for (int i = 0; i < 20000; ++i) {
    const std::int32_t r = Random(n);
    // Each draw must lie in [0, n); on failure the message shows the value drawn.
    QVERIFY2(r >= 0 && r < n, qPrintable(QString::number(r)));
    highest = std::max(highest, r);
    if (everyValue) seen[std::size_t(r)] = true;
  }
  if (everyValue) QVERIFY(std::all_of(seen.begin(), seen.end(), [](bool s) { return s; }));
  // Without the every-value check, the largest of the 20000 draws must pass n / 2, above
  // 1073741823 for INT_MAX, so draws confined to the lower half of the range fail.
  if (!everyValue) QVERIFY(highest > n / 2);
}

void RandomTest::emptyAndNegativeRanges_data() {
  QTest::addColumn<int>("n");
  QTest::addColumn<std::uint32_t>("seed");
  // Each of the four ranges is crossed with each of the four seeds, giving sixteen rows named like
  // "range -1, seed 0x80000000".
  const std::pair<const char*, int> ranges[] = {
      {"0", 0}, {"-1", -1}, {"-5", -5}, {"smallest integer", INT_MIN}};
  for (const auto& [name, n] : ranges)
    for (std::uint32_t seed : {0u, 1u, 0x80000000u, 0xFFFFFFFFu})
      QTest::addRow("range %s, seed 0x%08x", name, seed) << n << seed;
}

void RandomTest::emptyAndNegativeRanges() {
  QFETCH(int, n);
  QFETCH(std::uint32_t, seed);
  SetRandSeed(seed);
  QList<int> draws;
  for (int i = 0; i < 100; ++i) draws << Random(n);
  // For a range of zero or below, every draw must be 0, whatever the seed.
  QCOMPARE(draws, QList<int>(100, 0));
}

void RandomTest::roughlyUniform() {
  // 70000 draws from 7 values: each within 5 % of 10000.
  SetRandSeed(2024);
  int counts[7] = {};
  // Random(7) indexes counts directly, so a value outside 0..6 would write past the array; the
  // range test above is what guards this.
  for (int i = 0; i < 70000; ++i) ++counts[Random(7)];
  for (int v = 0; v < 7; ++v)
    QVERIFY2(counts[v] > 9500 && counts[v] < 10500,
             qPrintable(QStringLiteral("%1 drawn %2 times").arg(v).arg(counts[v])));
}

void RandomTest::seedFromTimeOfDay_data() {
  QTest::addColumn<int>("hours");
  QTest::addColumn<int>("minutes");
  QTest::addColumn<int>("seconds");
  QTest::addColumn<int>("milliseconds");
  QTest::addColumn<uint>("seed");
  // The seed is the millisecond count since midnight, h * 3600000 + m * 60000 + s * 1000 + ms;
  // 12:34:56.789 gives 43200000 + 2040000 + 56000 + 789 = 45296789.
  QTest::newRow("midnight") << 0 << 0 << 0 << 0 << 0u;
  QTest::newRow("one millisecond") << 0 << 0 << 0 << 1 << 1u;
  QTest::newRow("one second") << 0 << 0 << 1 << 0 << 1000u;
  QTest::newRow("one minute") << 0 << 1 << 0 << 0 << 60000u;
  QTest::newRow("one hour") << 1 << 0 << 0 << 0 << 3600000u;
  QTest::newRow("12:34:56.789") << 12 << 34 << 56 << 789 << 45296789u;
  QTest::newRow("last millisecond of the day") << 23 << 59 << 59 << 999 << 86399999u;
}

void RandomTest::seedFromTimeOfDay() {
  QFETCH(int, hours);
  QFETCH(int, minutes);
  QFETCH(int, seconds);
  QFETCH(int, milliseconds);
  QFETCH(uint, seed);
  QCOMPARE(SeedFromTimeOfDay(hours, minutes, seconds, milliseconds), seed);
}

void RandomTest::randomizeUsesTheTimeOfDay() {
  // The milliseconds since midnight, UTC (a run across midnight only checks the range).
  const int before = QDateTime::currentDateTimeUtc().time().msecsSinceStartOfDay();
  Randomize();
  const std::uint32_t seed = RandSeed();
  const int after = QDateTime::currentDateTimeUtc().time().msecsSinceStartOfDay();
  // 86400000 is the number of milliseconds in a day, so any seed taken from the time of day lies
  // below it.
  QVERIFY(seed < 86400000u);
  // If midnight passes between the two readings, before exceeds after and only the range check
  // above applies.
  if (before <= after) {
    QVERIFY2(seed >= std::uint32_t(before) && seed <= std::uint32_t(after),
             qPrintable(QStringLiteral("%1 %2 %3").arg(before).arg(seed).arg(after)));
  }
}

void RandomTest::sameSeedSameSequence() {
  SetRandSeed(77);
  QList<int> first;
  for (int i = 0; i < 50; ++i) first << Random(1000);
  // Reseeding with the same value must restart the sequence from its start.
  SetRandSeed(77);
  QList<int> second;
  for (int i = 0; i < 50; ++i) second << Random(1000);
  QCOMPARE(first, second);
  // Fifty draws from 1000 values must give more than 25 distinct ones, so a sequence stuck on one
  // value or on a short cycle fails.
  QVERIFY(std::set<int>(first.begin(), first.end()).size() > 25);
}

QTEST_MAIN(RandomTest)
#include "test_random.moc"
