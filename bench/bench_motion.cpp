// The cost of one motion step (Timer1Timer) against the real layer: nanoseconds and heap
// allocations per step, for the handler alone and for the handler with the repaint it causes.
// Runs on any platform; the figures printed by bench/run.sh come from the offscreen one.
#include "alloccount.h"
#include "tests/fixture.h"

#include <QApplication>

#include <chrono>
#include <clocale>
#include <cstdio>

namespace {
using Clock = std::chrono::steady_clock;

void Row(const char* what, int steps, Clock::duration elapsed, std::uint64_t allocations) {
  const double ns = std::chrono::duration<double, std::nano>(elapsed).count() / steps;
  std::printf("%-34s %10.0f ns/step %8.2f allocations/step\n", what, ns,
              static_cast<double>(allocations) / steps);
}
}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // Qt has taken on the user's locale; the figures are printed with a decimal point, as the
  // scripts that read them (bench/run.sh) and the other benchmarks print theirs.
  std::setlocale(LC_NUMERIC, "C");
  Application->Initialize();
  auto form = MakeForm();
  form->Timer1->SetEnabled(false);  // steps are driven by hand

  // The handler alone, window not shown: the step's own arithmetic and the layer's bookkeeping.
  constexpr int kSteps = 200000;
  for (int i = 0; i < 1000; ++i) form->Timer1Timer(form->Timer1);
  std::uint64_t a0 = AllocationCount();
  Clock::time_point t0 = Clock::now();
  for (int i = 0; i < kSteps; ++i) form->Timer1Timer(form->Timer1);
  Row("step, window hidden", kSteps, Clock::now() - t0, AllocationCount() - a0);

  // With the window shown, each step followed by the event processing that repaints it.
  form->Show();
  QApplication::processEvents();
  constexpr int kPainted = 5000;
  for (int i = 0; i < 200; ++i) {
    form->Timer1Timer(form->Timer1);
    QApplication::processEvents();
  }
  Clock::duration handler{};
  a0 = AllocationCount();
  std::uint64_t handlerAllocations = 0;
  t0 = Clock::now();
  for (int i = 0; i < kPainted; ++i) {
    const std::uint64_t h0 = AllocationCount();
    const Clock::time_point s = Clock::now();
    form->Timer1Timer(form->Timer1);
    handler += Clock::now() - s;
    handlerAllocations += AllocationCount() - h0;
    QApplication::processEvents();
  }
  const Clock::duration all = Clock::now() - t0;
  Row("step, window shown (handler)", kPainted, handler, handlerAllocations);
  Row("step + repaint (handler + events)", kPainted, all, AllocationCount() - a0);
  std::printf("platform: %s\n", qPrintable(QGuiApplication::platformName()));
  return 0;
}
