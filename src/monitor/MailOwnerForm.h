// What the error e-mail needs of the window of the reporting object: the
// object's names and log file and a monitor line. The link controller
// declares it with Q_INTERFACES next to ErrorOwnerForm, whose CloseMon writes
// the log before it is attached.
#pragma once

#include <QObject>
#include <QString>

namespace qor {

class MailOwnerForm
{
public:
    virtual ~MailOwnerForm() = default;
    // The configuration node name, "QOR<n>" or "PMS<n>".
    virtual QString ObjName() const = 0;
    // The catalogue description of the object's interface type.
    virtual QString ObjLongDesc() const = 0;
    // The current log file, as the monitor names it.
    virtual QString LogFileName() const = 0;
    // Shows one line of the given message type on the object's monitor.
    virtual void ShowMonText(qint32 messType, const QString &text) = 0;
};

} // namespace qor

Q_DECLARE_INTERFACE(qor::MailOwnerForm, "qor.MailOwnerForm")
