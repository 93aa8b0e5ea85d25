// The driver of the A24 switches (Telic 2640), which takes guest actions
// through the switch's French-language terminal the way a person types
// them: a session opens with the login dialogue ("FIN", "SESSION", "MOT DE
// PASSE?", the prompt ">"), then each action goes as a class-of-service and
// a guest-name command, each after the prompt. A missing answer starts the
// session again with a login, a bounded number of times; an action the
// switch never took can be kept and the link ended, and is sent again at the
// next link start. The password is kept enciphered and never shown.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

#include <QPointer>

namespace qor {

class TimerControl;

class ParseA24Class : public DeviceDriverClass
{
    Q_OBJECT
public:
    enum SessionState : qint32 {
        Idle = 0,
        StartWithLogin = 1,
        LoginWait1 = 2,
        LoginWait2 = 3,
        LoginWait3 = 4,
        LoginWait4 = 5,
        StartSendingData = 6,
        StartWithoutLogin = 7,
        SendWait1 = 8,
        SendWait2 = 9,
        SendWait3 = 10,
        SendWait4 = 11,
        Closed = 12,
    };

    explicit ParseA24Class(QObject *parent = nullptr);
    ~ParseA24Class() override;

    void Send(const QString &psXmlOut, qint32 &piResult) override;
    SessionState sessionState() const { return m_state; }

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
    void closeLinkStart(qint32 &piResult) override;

private:
    // One session: login when needed, then the two records after prompts.
    void SendDataWithLogin(const QString &classRecord, const QString &secondRecord, const QString &room,
                           bool checkOut, qint32 &piResult);
    void step(const QString &classRecord, const QString &secondRecord, const QString &room, bool checkOut,
              qint32 &attempts, qint32 &piResult);
    // True when the receive buffer holds the text; the buffer is then cut
    // after it when keepAfter.
    bool awaited(const QString &text, bool keepAfter = false);
    void sendWithTimer(const QString &record, qint32 &piResult, const QString &monText = QString());
    void KeepRecOnLinkErr(qint32 piResult);
    void RaiseLinkAlive();
    void moSendTimeout_Timer();
    QString guestRecord(const ActionRecord &action, const QString &room) const;
    int timeoutMs() const;

    QPointer<TimerControl> m_sendTimeout;
    QString m_reInitOnLnkErr = QStringLiteral("Y");
    qint32 m_commandTimeout = 10000;
    QString m_password;
    QString m_buffer;
    QString m_currentXml;
    bool m_loginNeeded = true;
    SessionState m_state = Idle;
};

} // namespace qor
