// The typing soak's edits without the clock: a real ticker window, its text replaced again and
// again as the soak replaces it (select all, then type), and the heap in use printed as the edits
// add up. What a field keeps for every edit (its undo history, say) shows as a slope here, free of
// the page-sized steps and the noise of a process's resident size.
//
//   soak_edits [EDITS]   (default 20000; the figures every 2000 edits)
//
// It prints figures only; nothing here passes or fails on a number.
#include "tests/fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <malloc.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>

namespace {
std::size_t HeapInUse() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  // Large blocks are mapped apart from the heap's arena; both count.
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}
}  // namespace

int main(int argc, char** argv) {
  const int edits = argc > 1 ? std::atoi(argv[1]) : 20000;
  const int every = 2000;
  // The Qt application is ours, made and taken down here, as a test's is.
  QApplication app(argc, argv);
  // Qt has taken on the user's locale; the figures are printed with a decimal point, as the
  // scripts that read them (bench/run.sh) and the other benchmarks print theirs.
  std::setlocale(LC_NUMERIC, "C");
  Application->Initialize();
  auto form = MakeForm();
  form->Timer1->SetEnabled(false);
  form->Show();
  QLineEdit* line = form->EdSzoveg->LineEdit();
  line->setFocus();
  // The soak's texts, 8 to 56 characters.
  const char* const texts[] = {
      "Hirfutar", "Ebreszto!  Meg ora van!",
      "Rovid",    "Ez egy hosszabb szoveg, ami lassan vegiguszik az ablakon",
      "&Gyorsan", "Arvizturo tukorfurogep",
      "x",        "A hir: minden rendben van, a gep fut tovabb."};
  std::printf("%8s %16s %16s\n", "edits", "heap in use/kB", "per edit/B");
  const std::size_t start = HeapInUse();
  std::size_t last = start;
  for (int i = 1; i <= edits; ++i) {
    QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(line, QString::fromLatin1(texts[i % 8]) + QStringLiteral(" %1").arg(i));
    // Between two edits the event loop runs, as it does between a user's keys.
    QCoreApplication::processEvents();
    if (i % every == 0) {
      const std::size_t now = HeapInUse();
      std::printf("%8d %16.1f %16.1f\n", i, now / 1024.0,
                  (static_cast<double>(now) - static_cast<double>(last)) / every);
      std::fflush(stdout);
      last = now;
    }
  }
  std::printf("heap grew %.1f kB over %d edits\n",
              (static_cast<double>(last) - static_cast<double>(start)) / 1024.0, edits);
  form.reset();
  return 0;
}
