// Starting other programs and waiting for their end while the program's own
// events go on: the error e-mail runs its mailer and archiver, the start-up
// form and the transports their helper tools.
#pragma once

#include <QString>
#include <QStringList>

namespace qor {

// Exit code that ShellWait reports for a process it stopped waiting for.
constexpr qint32 ProcessStillActive = 259;

// Runs program with the arguments (no shell) and waits for its end in short
// steps. With letEvents the event loop runs between the steps, and the
// time-out counts on its clock; without, the loop stands still and real
// time counts. timeOutSec -1 waits without limit; when the time-out passes,
// timeOutSec is set to 0 and, without closeOnTimeOut, the wait ends with
// ProcessStillActive while the program runs on; with it the program is
// asked to end, and ended after a grace period when it does not. The
// window style is that of a windowed platform and is not used. Throws
// System_FileNotFound when the program cannot be started.
qint32 ShellWait(const QString &program, const QStringList &arguments, qint32 windowStyle, bool letEvents,
                 qint32 &timeOutSec, bool closeOnTimeOut);

// Grace period between asking a program to end and ending it.
constexpr int ProcessCloseGraceMs = 5000;

// Starting a program with raised rights through an elevation prompt does not
// exist here: always false (the program was not started).
bool ShellRunAs(const QString &file, const QString &parameters, qint32 showValue, const QString &folder);

} // namespace qor
