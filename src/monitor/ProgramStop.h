// How a fatal error ends the program: by asking for an orderly stop, in which
// the main window closes every object and saves every log, never by leaving on
// the spot. The main window installs its own stop; until then the request
// quits the application's event loop once control returns to it.
#pragma once

#include <QString>

namespace qor {

class ProgramStop
{
public:
    virtual ~ProgramStop() = default;

    // Asks for the program to end; returns at once. The reason is the error
    // message that led to it.
    virtual void requestStop(const QString &reason) = 0;

    // The stop in force: the installed one, else the event-loop quit.
    static ProgramStop &current();
    // Installs a stop (nullptr: the event-loop quit again); returns the one
    // installed before.
    static ProgramStop *install(ProgramStop *stop);
};

// Posts QCoreApplication::quit() to the event loop; without an application
// object it only logs the request.
class QuitProgramStop : public ProgramStop
{
public:
    void requestStop(const QString &reason) override;
};

} // namespace qor
