// The real ticker window, started as the program starts it, gliding 5 px every 50 ms with a text
// and a colour the program itself can only be given through its fields and the colour picker:
//   bench_glide [--length N] [--color RRGGBB] [--no-focus]
// --length N: a caption of exactly N characters (the start caption repeated); --color: the
// text's colour (a red text shows what a black ghost between two ticks would hide); --no-focus:
// no control focused, so no text cursor blinks. bench/run.sh measures it as it measures the
// program, and bench/ghost captures it.
#include "benchutil.h"
#include "hirfut1.h"

#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  int length = 0;
  long color = -1;
  bool noFocus = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--length") == 0 && i + 1 < argc) {
      length = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--color") == 0 && i + 1 < argc) {
      color = std::strtol(argv[++i], nullptr, 16);
    } else if (std::strcmp(argv[i], "--no-focus") == 0) {
      noFocus = true;
    } else {
      std::fprintf(stderr, "usage: bench_glide [--length N] [--color RRGGBB] [--no-focus]\n");
      return 2;
    }
  }
  Application->Initialize();
  Application->CreateForm(Form1);
  if (length > 0) Form1->LabHir->SetCaption(CaptionOfLength(length));
  if (color >= 0)
    Form1->LabHir->Font()->SetColor(
        RGBColor((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF));
  // Speed -5 through the speed field, as a user's change sets the 50 ms interval.
  Form1->EdSebes->SetText(QStringLiteral("-6"));
  Form1->EdSebes->SetText(QStringLiteral("-5"));
  if (noFocus) {
    Form1->Show();
    if (QWidget* w = Form1->Window()->focusWidget()) w->clearFocus();
  }
  Application->Run();
  return 0;
}
