// The driver of the NK1 switches' man-machine port: it logs in with the
// password when the switch prompts for it and types short commands (room
// category at check-in and check-out, message lamp, wake-up calls), one at
// a time, each waiting for the switch's output or its time-out. Nothing the
// switch prints becomes an action for the PMS.
#pragma once

#include "drivers/common/DeviceDriverClass.h"
#include "drivers/pbx/PromptDialogue.h"
#include "core/TimerControl.h"

#include <QPointer>

namespace qor {

class ParseNK1Class : public DeviceDriverClass
{
    Q_OBJECT
public:
    enum MmiLogin : qint32 { MmiReadyState = 0, MmiStarted = 1, MmiPasswordSent = 2 };
    enum CommandState : qint32 { SendIdle = 0, StartSending = 1, WaitForReply = 2, SendClosed = 3 };

    explicit ParseNK1Class(QObject *parent = nullptr);
    ~ParseNK1Class() override;

    void Received(const QString &psBuffer) override;

    MmiLogin mmiState() const { return MmiLogin(m_login.step()); }
    CommandState sendState() const { return m_sendState; }

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
    void closeLinkStart(qint32 &piResult) override;

private:
    QString room(const QString &text) const;
    void SendCategory(bool checkIn, const QString &roomNum, qint32 &piResult);
    void SendIt(const QString &record, qint32 &piResult);
    void SendOutByQueue(const QString &token);
    void SendPassword(qint32 &piResult);
    // The MMI login: the switch's prompts, what answers them, and the
    // login watch.
    PromptTable loginTable();
    void moInitTimer_Timer();
    void moSendTimer_Timer();
    bool stopRequested() const;

    QPointer<TimerControl> m_initTimer;
    QPointer<TimerControl> m_sendTimer;
    QString m_password;
    qint16 m_roomNumLen = 4;
    PromptDialogue m_login;
    CommandState m_sendState = SendIdle;
    // Password prompts answered since the link start or the last command
    // the switch answered: a switch that keeps refusing the password ends
    // the link instead of being sent it again and again.
    qint32 m_passwordPrompts = 0;
    bool m_missingPasswordShown = false;
    // The link start went to the controller since Init.
    bool m_linkStartSent = false;
};

} // namespace qor
