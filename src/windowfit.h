#pragma once
// The ticker's window and the screen it opens on, at the scale factor the program runs with.

class TForm;

// Ends the program (its message on standard error, exit status 1) when the form's window, at the
// scale factor in force (QT_SCALE_FACTOR and the desktop's own), would be larger than the whole
// screen it opens on: its controls could not all be reached, and a window of many times the
// screen's size costs gigabytes for nothing. Called after the form is made, before it shows.
void RefuseWindowLargerThanScreen(const TForm& form);
