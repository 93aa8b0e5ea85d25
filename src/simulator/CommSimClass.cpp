// The simulated transport.
#include "simulator/CommSimClass.h"

#include "monitor/MonLineTags.h"
#include "core/ValueTests.h"
#include "core/EventLoop.h"
#include "monitor/LinkStateNames.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"

namespace qor {

namespace {

// Plays a transport whose connection stands as soon as it is allowed. CommAllow stores the allowed
// state, State derives the comm state from it, and both go through SetCommState, which informs the
// monitor and reports real changes. Send asks State first and ends in OnSend whether or not the
// text could go out. Init sets the states back to Off.
const QString ClassName = QStringLiteral("CommSimClass");
constexpr qint32 ResultSendFailed = 1;
constexpr qint32 ResultNotTaken = 256;

} // namespace

CommSimClass::CommSimClass(QObject *parent) : CommMainClass(parent) {}

CommSimClass::~CommSimClass() = default;

bool CommSimClass::Init(ObjPropertyCol &poComm)
{
    BusyScope busy(this);
    try {
        m_commState = CommOff;
        // Makes the next State call show the state again even when it equals the one set here.
        m_stateShown = false;
        m_allowedState = CommOff;
        m_col = &poComm;
        OnMonDisplay(MonMessLvl3, QStringLiteral("Init CommSimClass-->done"));
        return true;
    } catch (const RaisedError &error) {
        OnError(error.number(), ClassName + QStringLiteral("/Init/") + error.source(), error.description(),
                QStringLiteral("Init unsuccessful!"), 53);
        return false;
    }
}

bool CommSimClass::CommAllow(qint16 piState)
{
    BusyScope busy(this);
    if (piState == m_allowedState)
        return true;
    try {
        // Stored before the change is reported, as a handler that asks State gets its answer from
        // this field.
        m_allowedState = piState;
        SetCommState(piState);
        return true;
    } catch (const RaisedError &error) {
        OnError(error.number(), ClassName + QStringLiteral("/CommAllow/") + error.source(), error.description(),
                QStringLiteral("CommAllow:\"") + CommStateToStr(Variant(qint32(piState)))
                    + QStringLiteral("\" unsuccessful!"),
                53);
        return false;
    }
}

qint16 CommSimClass::State() const
{
    // An allowed -1 stays -1, while 0 or above gives CommSync.
    const qint16 state = m_allowedState < 0 ? m_allowedState : qint16(CommSync);
    // Asked twice for every record sent: a state already shown and unchanged
    // needs neither a notice nor a change report.
    if (m_stateShown && state == m_commState)
        return state;
    try {
        SetCommState(state);
    } catch (const RaisedError &error) {
        throw RaisedError(error.number(), ClassName + QStringLiteral("/State/") + error.source(), error.description());
    }
    return state;
}

// Off and Asyn both mean "not connected", so moving between them is not
// reported as a change.
void CommSimClass::SetCommState(qint16 piState) const
{
    // State is const but has to notify through the base class, hence the cast and the mutable
    // fields.
    auto *self = const_cast<CommSimClass *>(this);
    self->OnMonDisplay(MonCommState, Variant(qint32(piState)));
    m_stateShown = true;
    // The old state is compared before it is overwritten, and the new one is stored before the
    // report, so a handler that calls State finds nothing left to report.
    const bool report = piState != m_commState && !(m_commState == CommOff && piState == CommAsyn)
                        && !(m_commState == CommAsyn && piState == CommOff);
    m_commState = piState;
    if (report)
        self->ChangeCommState(piState);
}

bool CommSimClass::Send(const QString &psBuffer, qint32 &piResult, const QString &psMonBuffer)
{
    BusyScope busy(this);
    bool sent = false;
    try {
        if (HasValue(Variant(psBuffer))) {
            const qint16 state = State();
            if (state != CommSync)
                throw RaisedError(Comm_State, QString(),
                                  QStringLiteral("Insufficient CommState:\"") + CommStateToStr(Variant(qint32(state)))
                                      + QStringLiteral("\" to send:\"") + psMonBuffer + QLatin1Char('"'));
            // Clears this one bit and keeps the others: 257 becomes 1.
            piResult &= ~ResultNotTaken;
            EventLoop::current().pump(0);
            OnMonDisplay(MonRecReceived, Variant(psMonBuffer));
            sent = true;
        }
    } catch (const RaisedError &error) {
        piResult |= ResultSendFailed;
        OnError(error.number(), ClassName + QStringLiteral("/Send"), error.description(), QString(), -1);
    }
    // Reached after a failure too, when piResult already carries the failure bit: 256 on entry is
    // 257 here if the state was insufficient.
    OnSend(psBuffer, piResult, psMonBuffer);
    return sent;
}

} // namespace qor
