// What the error object needs of the link controller window that owns it:
// closing the object's monitor before a fatal error stops the program. The
// link controller declares it with Q_INTERFACES, so that the error object
// recognises its owner among the objects it is given.
#pragma once

#include <QObject>

namespace qor {

class ErrorOwnerForm
{
public:
    virtual ~ErrorOwnerForm() = default;
    // Closes the object's monitor and saves its log; with logOnly the log is
    // written and the monitor stays open.
    virtual void CloseMon(bool logOnly) = 0;
};

} // namespace qor

Q_DECLARE_INTERFACE(qor::ErrorOwnerForm, "qor.ErrorOwnerForm")
