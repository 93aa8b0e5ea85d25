// The frame of the switch drivers that type their commands into the
// switch's terminal port (A24, S25): a session of numbered states that
// sends a record, waits for a text of the switch in the collected receive
// buffer and goes on, measured by the command timer; a missing answer
// starts the session again with a login, at most a bounded number of times.
// An action the switch never took can be kept and the link ended
// (ReInit_On_LnkErr), and is sent again at the next link start before the
// link is reported alive.
#pragma once

#include "drivers/common/DeviceDriverClass.h"
#include "drivers/pbx/LoginDialogue.h"
#include "monitor/MonLineTags.h"

#include <QPointer>
#include <functional>

namespace qor {

class TimerControl;

class TerminalSessionDriver : public DeviceDriverClass
{
    Q_OBJECT
public:
    ~TerminalSessionDriver() override;

    void Send(const QString &psXmlOut, qint32 &piResult) override;
    qint32 sessionState() const { return m_state; }

    // The states every session has; a driver numbers the others.
    static constexpr qint32 Idle = 0;
    static constexpr qint32 StartWithLogin = 1;
    static constexpr qint32 StartWithoutLogin = 7;

protected:
    // The numbers of a driver's session: the login waits, the send waits
    // and the state that ends the loop.
    struct SessionStates
    {
        qint32 firstLoginWait;
        qint32 lastLoginWait;
        qint32 firstSendWait;
        qint32 lastSendWait;
        qint32 closed;
    };

    TerminalSessionDriver(const QString &className, const DriverTable &table, SessionStates states, QObject *parent);

    // Reads ReInit_On_LnkErr and the command time-out and makes the timer.
    void initSession();
    // One pass of the session in its current state; attempts counts the
    // session's starts.
    using Step = std::function<void(qint32 &attempts, qint32 &piResult)>;
    // Runs a session to its end: login when needed, the steps, the keeping of
    // an action not taken.
    void runSession(const Step &step, qint32 &piResult);
    // Runs a session whose dialogue is the table: each pass takes the steps
    // of the current state; a state without a row is shown as "Else".
    void runDialogue(const DialogueTable &table, qint32 &piResult);
    // A session start: counts the attempt and gives up at the last one with
    // the keep flag; false when given up.
    bool countStart(qint32 &attempts, qint32 &piResult);
    void setState(qint32 state) { m_state = state; }
    void show(const char *line) { monitor(MonMessLvl4, QLatin1String(line)); }
    // True when the receive buffer holds the text; the buffer then keeps
    // only what follows it when keepAfter.
    bool awaited(const QString &text, bool keepAfter = false);
    void clearBuffer() { m_buffer.clear(); }
    // Sends a record between a stop and a start of the command timer.
    void sendWithTimer(const QString &record, qint32 &piResult, const QString &monText = QString());
    void stopTimer();
    void startTimer();
    // The session ended with a closed state: the next one needs no login.
    void closed();
    void receiveRecord(const QString &record) override;
    void closeLinkStart(qint32 &piResult) override;

    QString m_reInitOnLnkErr = QStringLiteral("Y");

private:
    int timeoutMs() const;
    void moSendTimeout_Timer();

    const SessionStates m_states;
    QPointer<TimerControl> m_sendTimeout;
    qint32 m_commandTimeout = 10000;
    QString m_buffer;
    QString m_currentXml;
    bool m_loginNeeded = true;
    qint32 m_state = Idle;
};

} // namespace qor
