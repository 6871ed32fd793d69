// The cost of one tick as the caption grows: 22, 1,000 and 32,767 characters, side by side with
// the ratio to the shortest. "handler" is Timer1Timer alone; "full tick" adds the event
// processing it causes (the repaint and, on X, the see-through mask update and the server's
// handling of it). Run it on an X display for the full figures.
#include "benchutil.h"
#include "tests/fixture.h"

#include <QTest>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

// Under callgrind the ticks of each place are counted in instructions, which stay the same on a
// busy machine where times do not (bench/instructions.sh).
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_DUMP_STATS_AT(name)
#endif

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

Figures Measure(TForm1& form, int length, int rounds, int top) {
  form.LabHir->SetCaption(CaptionOfLength(length));
  TLabel* label = form.LabHir;
  label->SetTop(top);
  // Every measured tick moves a label that fills as much of the window as it can: a short one
  // wholly inside, a long one across the whole width.
  const int start = label->Width() < form.ClientWidth() ? form.ClientWidth() - label->Width() - 1
                                                        : -label->Width() / 2;
  std::vector<double> handler, tick, cpu;
  for (int r = 0; r < rounds; ++r) {
    label->SetLeft(start);
    SettleWithServer();
    for (int i = 0; i < 10; ++i) {
      const double c0 = ProcessCpuNs();
      const Clock::time_point t0 = Clock::now();
      form.Timer1Timer(form.Timer1);
      const Clock::time_point t1 = Clock::now();
      SettleWithServer();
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
  // Qt has taken on the user's locale; the figures are printed with a decimal point, as the
  // scripts that read them (bench/run.sh) and the other benchmarks print theirs.
  std::setlocale(LC_NUMERIC, "C");
  const bool instructions = argc > 1 && std::strcmp(argv[1], "--instructions") == 0;
  if (instructions) --argc, ++argv;
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40;
  Application->Initialize();
  auto form = MakeForm();
  form->Timer1->SetEnabled(false);  // ticks are driven by hand
  form->Show();
  if (!QTest::qWaitForWindowExposed(form->Window())) std::fprintf(stderr, "window not exposed\n");
  SettleWithServer();
  const int lengths[] = {22, 1000, 32767};
  // Below the settings panel, in the clear.
  const int clear = form->ClientHeight() - form->LabHir->Height() - 10;
  if (instructions) {
    // One dump per place, each of rounds * 10 ticks after a warm-up there.
    const struct {
      const char* name;
      int length, top;
    } places[] = {{"clear", 22, clear},
                  {"panel", 22, form->SeMeret->Top()},
                  {"clear_1000", 1000, clear},
                  {"clear_32767", 32767, clear}};
    for (const auto& p : places) {
      Measure(*form, p.length, 2, p.top);
      CALLGRIND_ZERO_STATS;
      Measure(*form, p.length, rounds, p.top);
      CALLGRIND_DUMP_STATS_AT(p.name);
    }
    std::printf("%d ticks per place\n", rounds * 10);
    return 0;
  }
  Figures f[3];
  Measure(*form, 22, 5, clear);  // warm-up
  for (int i = 0; i < 3; ++i) f[i] = Measure(*form, lengths[i], rounds, clear);
  std::printf("tick cost by caption length (median of %d ticks, platform %s)\n", rounds * 10,
              qPrintable(QGuiApplication::platformName()));
  std::printf("%-7s %12s %6s %16s %6s %14s %6s\n", "chars", "handler ns", "ratio",
              "full tick CPU ns", "ratio", "full tick wall", "ratio");
  for (int i = 0; i < 3; ++i)
    std::printf("%-7d %12.0f %6.2f %16.0f %6.2f %14.0f %6.2f\n", lengths[i], f[i].handlerNs,
                f[i].handlerNs / f[0].handlerNs, f[i].tickCpuNs, f[i].tickCpuNs / f[0].tickCpuNs,
                f[i].tickNs, f[i].tickNs / f[0].tickNs);
  // Where the text glides: the start caption in the clear and across the settings panel (its
  // fields, buttons, the bevel and the pause button).
  const Figures under = Measure(*form, 22, rounds, form->SeMeret->Top());
  std::printf("\ntick cost by place, 22 characters   full tick CPU ns  ratio to the clear\n");
  std::printf("%-32s %18.0f %6.2f\n", "in the clear", f[0].tickCpuNs, 1.0);
  std::printf("%-32s %18.0f %6.2f\n", "across the settings panel", under.tickCpuNs,
              under.tickCpuNs / f[0].tickCpuNs);
  return 0;
}
