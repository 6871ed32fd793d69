// A file of no listed module.
#include "base.h"
