// The helpers around windows that do not need a window toolkit: cutting a
// text at its first NUL, telling whether the program runs inside a
// development environment, and sending key strokes to another program's
// window, which this platform does not allow.
#pragma once

#include <QString>

namespace qor {

// The text before its first NUL character; the whole text without one.
QString CutAtNull(const QString &text);

// Always false: the built program never runs inside its development
// environment.
bool IsInIde();

// Key strokes cannot be sent to other programs' windows here: throws
// Err_Global saying so.
void SendKeyStrokes(const QString &keys, bool wait);

} // namespace qor
