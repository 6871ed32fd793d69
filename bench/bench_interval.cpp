// The spread of tick intervals while the text glides at 50 ms: a real ticker window, its Timer1
// ticks timed as they arrive through the event loop. Usage: bench_interval [seconds]
#include "benchutil.h"
#include "tests/fixture.h"

#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // Qt has taken on the user's locale; the figures are printed with a decimal point, as the
  // scripts that read them (bench/run.sh) and the other benchmarks print theirs.
  std::setlocale(LC_NUMERIC, "C");
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
  Application->Initialize();
  auto form = MakeForm();
  Application->SetMainForm(form.get());  // pointer tracking runs as in the program
  form->Show();
  if (!QTest::qWaitForWindowExposed(form->Window())) std::fprintf(stderr, "window not exposed\n");
  // Speed -5 through the speed field, as a user's change sets the 50 ms interval.
  form->EdSebes->SetText(QStringLiteral("-6"));
  form->EdSebes->SetText(QStringLiteral("-5"));

  using Clock = std::chrono::steady_clock;
  std::vector<Clock::time_point> ticks;
  ticks.reserve(static_cast<std::size_t>(seconds) * 25);
  TForm1* f = form.get();
  form->Timer1->SetOnTimer([f, &ticks](TObject* sender) {
    ticks.push_back(Clock::now());
    f->Timer1Timer(sender);
  });
  QTimer::singleShot(seconds * 1000, qApp, [] { QCoreApplication::quit(); });
  QApplication::exec();

  std::vector<double> deviation;
  for (std::size_t i = 2; i < ticks.size(); ++i) {  // the first interval follows the rebinding
    const double ms = std::chrono::duration<double, std::milli>(ticks[i] - ticks[i - 1]).count();
    deviation.push_back(std::fabs(ms - f->Timer1->Interval()));
  }
  if (deviation.empty()) {
    std::printf("no ticks\n");
    return 1;
  }
  std::sort(deviation.begin(), deviation.end());
  auto pct = [&](double p) {
    return deviation[std::min(deviation.size() - 1,
                              static_cast<std::size_t>(p * deviation.size()))];
  };
  std::printf(
      "tick interval %d ms, %zu intervals: deviation p50 %.2f ms, p99 %.2f ms, max %.2f ms\n",
      f->Timer1->Interval(), deviation.size(), pct(0.5), pct(0.99), deviation.back());
  return 0;
}
