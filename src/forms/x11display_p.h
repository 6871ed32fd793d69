#pragma once
// The start-up check of the X display, made before Qt starts (with a connection of its own).

#include <QByteArray>

// Whether the X display `display` accepts a connection.
bool XDisplayAccepts(const QByteArray& display);
