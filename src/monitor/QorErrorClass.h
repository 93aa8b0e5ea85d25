// The error object of every interface object and of the main window: it holds
// the last error set on it, turns it into one message text, hands it to the
// error e-mail notification and raises Occurred, through which its owner
// writes the error to the monitor and, when asked, shows a message box. The
// answers OK, Cancel and Abort to that box stop the program.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

namespace qor {

class QorErrorClass : public QObject
{
    Q_OBJECT

public:
    explicit QorErrorClass(QObject *parent = nullptr);

    // The relative number of the last error: n for an own error 0x80040000
    // + n, 187 for a foreign one, 0 when none is held.
    qint32 Number() const { return m_number; }
    QString Source() const { return m_source; }
    // For a foreign error with "(SystemErrNum:<number>) " in front.
    QString Description() const { return m_description; }
    // The name of the held error.
    QString NumDescr() const;
    QString Action() const { return m_action; }
    // The full number of the held error; 0x80040000 while none is held.
    qint32 LastErrorNum() const;

    // Writes whether events are off into the argument; true.
    bool GetEventOff(bool &pbEventOff) const;
    // Switches the event Occurred off (true) or on (false). Setting the value
    // it already has is reported as an error on this object; false then.
    bool SetEventOff(bool pbEventOff);

    // The message text of the held error: code and name, source,
    // description and, when there is one, the action, one a line.
    QString ErrMsg() const;

    // Stores and reports an error; false for number 0, which only stores the
    // texts. piMsgBox is a message-box style for the owner's box (negative:
    // no box) and holds the answer afterwards; OK, Cancel and Abort ask for
    // the program to stop.
    bool SetError(qint32 piNumber, const QString &psSource, const QString &psDescr, const QString &psAction,
                  qint32 &piMsgBox);
    // The same without a message box.
    bool SetError(qint32 piNumber, const QString &psSource, const QString &psDescr, const QString &psAction);

    // Keeps the given object as owner window when it is a link controller
    // (it implements ErrorOwnerForm); any other object, or none, leaves no
    // owner. Always false.
    bool SetObjForm(QObject *form);
    // The owner window, or nullptr.
    QObject *ObjForm() const { return m_ownerForm.data(); }

    // For the handlers of Occurred: shows the message box that msgBoxType
    // asks for, with ErrMsg as its text, through the program's prompt, and
    // puts the answer into msgBoxType. A negative style shows nothing.
    void AskUser(qint32 &msgBoxType, const QString &title) const;

signals:
    // Raised for every error set while events are on. Connect directly: a
    // handler's change of msgBoxType reaches SetError and its caller.
    void Occurred(qint32 &number, qint32 &msgBoxType);

private:
    QPointer<QObject> m_ownerForm;
    bool m_eventOff = false;
    qint32 m_number = 0;
    QString m_source;
    QString m_description;
    QString m_action;
};

} // namespace qor
