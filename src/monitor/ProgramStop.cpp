// The stop-request seam of fatal errors and its event-loop form.
#include "monitor/ProgramStop.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMetaObject>

namespace qor {

namespace {
ProgramStop *installedStop = nullptr;
}

ProgramStop &ProgramStop::current()
{
    if (installedStop)
        return *installedStop;
    static QuitProgramStop quitStop;
    return quitStop;
}

ProgramStop *ProgramStop::install(ProgramStop *stop)
{
    ProgramStop *previous = installedStop;
    installedStop = stop;
    return previous;
}

void QuitProgramStop::requestStop(const QString &reason)
{
    qWarning().noquote() << "Program stop requested:" << reason;
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
}

} // namespace qor
