#pragma once
#include "base.h"
// Leaves the folder, by path and by the include path.
#include "../hirfut1.h"
#include "hirfut1.h"
#include <QString>
