// Hírfutár: a see-through desktop ticker.

#include "hirfut1.h"

int main() {
  Application->Initialize();
  Application->CreateForm(Form1);
  Application->Run();
  return 0;
}
