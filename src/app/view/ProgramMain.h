// The interface program's run: options, service unit, instance lock,
// start-up checks, the main controller and, with a display, the main window;
// the event loop until the state timer carried out a stop. Headless it never
// creates a widget.
#pragma once

namespace qor {

// The exit code of the program. An application object that exists already
// is used as it is.
int RunQor5(int argc, char *argv[]);

} // namespace qor
