#pragma once
// Builds real ticker windows for tests.

#include "hirfut1.h"

#include <memory>

// A fresh TForm1 read from its layout and stored in Form1, as the program's start-up does; it is
// destroyed with the returned pointer. Application->Initialize() must have run.
inline std::unique_ptr<TForm1> MakeForm() {
  auto form = std::make_unique<TForm1>(nullptr);
  Form1 = form.get();
  form->ReadLayout();
  return form;
}
