#include "base.h"
  #  include "top.h"
