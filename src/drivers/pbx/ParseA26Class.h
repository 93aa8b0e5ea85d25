// The driver of the A26 switches (Telic 2600). On the PMS port it works the
// switch's French-language command terminal: at every link start it ends
// the session ("FIN;") and opens a new one (EM), answers the password
// prompt and the date prompt, and turns check-in, check-out and room
// equipment into category, do-not-disturb and message-lamp commands. Any
// text from the switch answers the command in progress; a command without
// an answer is written once more after the command time-out, then given
// up. On the charge port it only reads call charges.
#pragma once

#include "drivers/common/CommandReplyCycle.h"
#include "drivers/common/DeviceDriverClass.h"
#include "drivers/pbx/PromptDialogue.h"

#include <QPointer>

namespace qor {

class TimerControl;

class ParseA26Class : public DeviceDriverClass
{
    Q_OBJECT
public:
    using SendState = CommandReplyCycle::State;
    static constexpr SendState Idle = CommandReplyCycle::Idle;

    explicit ParseA26Class(QObject *parent = nullptr);
    ~ParseA26Class() override;

    SendState sendState() const { return m_cycle.state(); }

protected:
    void initOptions() override;
    bool schemaCondition(const QString &name) const override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
    void closeLinkStart(qint32 &piResult) override;
    void linkEnded() override;

private:
    bool pmsPort() const { return (m_portSelection & 1) != 0; }
    bool chargePort() const { return (m_portSelection & 2) != 0; }
    // Writes one command and waits for the switch's answer, at most twice.
    void SendIt(const QString &record, qint32 &piResult, const QString &monText = QString());
    void SendCommRecord(const QString &command, qint32 &piResult);
    void SendOutByQueue(const QString &command, qint32 priority);
    void RestartSession(qint32 &piResult);
    void receiveCharge(const QString &record);
    // The switch's prompts and what answers them.
    PromptTable promptTable();

    QPointer<TimerControl> m_sendTimeout;
    qint32 m_portSelection = 3;
    qint32 m_commandTimeout = 20;
    QString m_reInitOnLnkErr = QStringLiteral("Y");
    QString m_password;
    bool m_sessionEndRequested = false;
    // Password answers since the session was last opened; a switch that
    // keeps asking is not answered for ever.
    qint32 m_loginAnswers = 0;
    CommandReplyCycle m_cycle;
    PromptDialogue m_prompts;
};

} // namespace qor
