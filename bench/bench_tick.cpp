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
#include <ctime>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

struct Figures {
  double handlerNs;
  double tickNs;
  double tickCpuNs;
};

// CPU time of the whole process, its threads included: on a busy machine the wall time of a
// tick mostly measures waiting for the X server's turn.
double ProcessCpuNs() {
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e9 + ts.tv_nsec;
}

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
  std::vector<double> handler, tick, cpu;
  for (int r = 0; r < rounds; ++r) {
    label->SetLeft(start);
    Settle();
    for (int i = 0; i < 10; ++i) {
      const double c0 = ProcessCpuNs();
      const Clock::time_point t0 = Clock::now();
      form.Timer1Timer(form.Timer1);
      const Clock::time_point t1 = Clock::now();
      Settle();
      const Clock::time_point t2 = Clock::now();
      cpu.push_back(ProcessCpuNs() - c0);
      handler.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count());
      tick.push_back(std::chrono::duration<double, std::nano>(t2 - t0).count());
    }
  }
  return {Median(handler), Median(tick), Median(cpu)};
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
  std::printf("%-7s %12s %6s %16s %6s %14s %6s\n", "chars", "handler ns", "ratio",
              "full tick CPU ns", "ratio", "full tick wall", "ratio");
  for (int i = 0; i < 3; ++i)
    std::printf("%-7d %12.0f %6.2f %16.0f %6.2f %14.0f %6.2f\n", lengths[i], f[i].handlerNs,
                f[i].handlerNs / f[0].handlerNs, f[i].tickCpuNs, f[i].tickCpuNs / f[0].tickCpuNs,
                f[i].tickNs, f[i].tickNs / f[0].tickNs);
  return 0;
}
