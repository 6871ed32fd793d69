#include "top.h"
#include "top_p.h"
