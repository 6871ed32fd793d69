// Hírfutár: a see-through desktop ticker.

#include "hirfut1.h"
#include "identity.h"
#include "windowfit.h"

int main() {
  Application->Initialize();
  IdentifyProgram();
  Application->CreateForm(Form1);
  RefuseWindowLargerThanScreen(*Form1);
  Application->Run();
  return 0;
}
