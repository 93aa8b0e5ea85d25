// The version box of the object windows, shown in the shared small dialog:
// program version, maker and notice lines, and an Ok button that ends it.
#pragma once

#include <QString>

namespace qor {

// The text of the box.
QString VersionBoxText();
// Shows the box and waits, letting events run, until Ok is clicked or the
// dialog is closed; then puts the dialog back and unloads it.
void ShowVersionBox();

} // namespace qor
