// What the error e-mail needs of the main window: its title, named in the
// mails of its own errors, and the windows of all objects, whose logs go into
// the archive of all logs. The main window installs itself at start.
#pragma once

#include <QList>
#include <QString>

class QObject;

namespace qor {

// The main window as the error e-mail sees it.
class ErrorEMailHost
{
public:
    virtual ~ErrorEMailHost() = default;
    // The main window's title, named in the mails of its own errors.
    virtual QString MainCaption() const = 0;
    // The windows of all objects, device side 1 to QorNum first, then PMS
    // side 1 to PmsNum.
    virtual QList<QObject *> ObjectForms() const = 0;

    // The installed host, or nullptr while there is no main window.
    static ErrorEMailHost *current();
    static ErrorEMailHost *install(ErrorEMailHost *host);
};

} // namespace qor
