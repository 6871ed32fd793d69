// The cost of one tick as the caption grows: 22, 1,000 and 32,767 characters, side by side with
// the ratio to the shortest. "handler" is Timer1Timer alone; "full tick" adds the event
// processing it causes (the repaint and, on X, the see-through mask update and the server's
// handling of it). Run it on an X display for the full figures.
#include "benchutil.h"
#include "tests/fixture.h"

#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

struct Figures {
  double handlerNs;
  double tickNs;
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

Figures Measure(TForm1& form, int length, int rounds) {
  form.LabHir->SetCaption(CaptionOfLength(length));
  TLabel* label = form.LabHir;
  // Every measured tick moves a label that fills as much of the window as it can: a short one
  // wholly inside, a long one across the whole width.
  const int start = label->Width() < form.ClientWidth() ? form.ClientWidth() - label->Width() - 1
                                                        : -label->Width() / 2;
  std::vector<double> handler, tick;
  for (int r = 0; r < rounds; ++r) {
    label->SetLeft(start);
    Settle();
    for (int i = 0; i < 10; ++i) {
      const Clock::time_point t0 = Clock::now();
      form.Timer1Timer(form.Timer1);
      const Clock::time_point t1 = Clock::now();
      Settle();
      const Clock::time_point t2 = Clock::now();
      handler.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count());
      tick.push_back(std::chrono::duration<double, std::nano>(t2 - t0).count());
    }
  }
  return {Median(handler), Median(tick)};
}
}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40;
  Application->Initialize();
  auto form = MakeForm();
  form->Timer1->SetEnabled(false);  // ticks are driven by hand
  form->Show();
  if (!QTest::qWaitForWindowExposed(form->Window())) std::fprintf(stderr, "window not exposed\n");
  Settle();
  const int lengths[] = {22, 1000, 32767};
  Figures f[3];
  Measure(*form, 22, 5);  // warm-up
  for (int i = 0; i < 3; ++i) f[i] = Measure(*form, lengths[i], rounds);
  std::printf("tick cost by caption length (median of %d ticks, platform %s)\n", rounds * 10,
              qPrintable(QGuiApplication::platformName()));
  std::printf("%-10s %14s %7s %16s %7s\n", "chars", "handler ns", "ratio", "full tick ns", "ratio");
  for (int i = 0; i < 3; ++i)
    std::printf("%-10d %14.0f %7.2f %16.0f %7.2f\n", lengths[i], f[i].handlerNs,
                f[i].handlerNs / f[0].handlerNs, f[i].tickNs, f[i].tickNs / f[0].tickNs);
  return 0;
}
