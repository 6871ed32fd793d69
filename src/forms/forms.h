#pragma once
// Everything a form unit needs from the component layer.

#include "application.h"
#include "bevel.h"
#include "buttons.h"
#include "colordialog.h"
#include "component.h"
#include "control.h"
#include "edit.h"
#include "events.h"
#include "form.h"
#include "graphics.h"
#include "label.h"
#include "layouts.h"
#include "random.h"
#include "screen.h"
#include "spinedit.h"
#include "timer.h"
#include "translation.h"
#include "updown.h"

using TCustomUpDown = TUpDown;
