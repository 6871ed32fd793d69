#pragma once
// Includes a module listed after its own.
#include "top.h"
