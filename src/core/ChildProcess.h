// A program started by the program from an argument vector, never through a
// shell, so that no argument is read as a command. Waits for its end are
// short and bounded; the caller decides how long to go on. Tests install a
// factory that gives a scripted process instead of a real one.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace qor {

class ChildProcess
{
public:
    virtual ~ChildProcess() = default;

    // Starts program with the arguments, each handed over as it is; false,
    // with errorText set, when it cannot be started.
    virtual bool start(const QString &program, const QStringList &arguments, const QString &folder) = 0;
    virtual QString errorText() const = 0;
    // Waits at most waitMs milliseconds for the end; true while it still runs.
    virtual bool isRunning(int waitMs) = 0;
    // The exit code of an ended process; a process ended by a signal gives
    // 128 plus the signal number.
    virtual qint32 exitCode() const = 0;
    // Asks the process to end (it may take its time or refuse).
    virtual void requestClose() = 0;
    // Ends the process at once.
    virtual void kill() = 0;
    // Lets the process run on after this object is gone.
    virtual void detach() = 0;

    using Factory = std::function<std::unique_ptr<ChildProcess>()>;
    // A new process object: from the installed factory, else a real one.
    static std::unique_ptr<ChildProcess> create();
    // Installs a factory (an empty one restores real processes); returns
    // the previous.
    static Factory installFactory(Factory factory);
};

} // namespace qor
