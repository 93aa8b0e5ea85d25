// The LDG pay-TV driver: the record family with the wait for the head end's
// acknowledgement and the limited database swap.
#include "drivers/paytv/ParseLDGClass.h"

#include "core/EventLoop.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/TimerControl.h"
#include "drivers/paytv/PayTvProfile.h"
#include "embedded/LdgDriverTable.h"
#include "layers/FramingSupport.h"

namespace qor {

namespace {

// The steps in which the wait for an acknowledgement lets events run.
constexpr int VerWaitStepMs = 10;

const DriverTable &ldgTable()
{
    static const DriverTable table(QStringLiteral("LDG"), data::LdgDriverTable, data::LdgDriverTableSize);
    return table;
}

DriverProfile ldgProfile()
{
    DriverProfile profile = PayTvProfile(QStringLiteral("ParseLDGClass"), QStringLiteral("3.2"), false);
    // Acknowledgements and refusals come back through the send road.
    profile.dataThrough = true;
    return profile;
}

// A whole-number option; text that is none fails Init.
qint32 WholeOption(const QString &name, const QString &text)
{
    bool numeric = false;
    const qint32 value = text.trimmed().toInt(&numeric);
    if (!numeric)
        throw RaisedError(Parse_Global, QString(), name + QStringLiteral(" is no number: \"") + text + u'"');
    return value;
}

} // namespace

ParseLDGClass::ParseLDGClass(QObject *parent) : PayTvRecordDriver(ldgProfile(), ldgTable(), PayTvRecordForm(), parent)
{}

ParseLDGClass::~ParseLDGClass()
{
    StopFramingTimer(m_verTimer);
}

bool ParseLDGClass::awaitingVer() const
{
    return FramingTimerRunning(m_verTimer);
}

void ParseLDGClass::initMemberOptions()
{
    m_dbSwapOption = WholeOption(m_fktLogo + QStringLiteral("_DBSwap_Option"), option(QStringLiteral("_DBSwap_Option")));
    if (m_dbSwapOption < -32768 || m_dbSwapOption > 32767)
        throw RaisedError(Parse_Global, QString(),
                          m_fktLogo + QStringLiteral("_DBSwap_Option out of range: ") + QString::number(m_dbSwapOption));
    m_initCounter = 0;
    m_verTimeOut = WholeOption(m_fktLogo + QStringLiteral("_Timeout_Waiting_For_VER"),
                               option(QStringLiteral("_Timeout_Waiting_For_VER")));
    if (m_col && !m_verTimer)
        m_verTimer = FramingTimer(*m_col, QStringLiteral("ParseVER"), this, m_className + QStringLiteral("/Init/"),
                                  [this] { StopFramingTimer(m_verTimer); });
    StopFramingTimer(m_verTimer);
}

void ParseLDGClass::sendEnveloped(const QString &body, const QString &seqNum, const QString &block,
                                  qint32 &piResult, bool wait)
{
    if (m_verTimeOut > 0) {
        // The acknowledgement of the last check-in or check-out, or the end
        // of its time, comes while events run here.
        while (FramingTimerRunning(m_verTimer) && !isReleased())
            EventLoop::current().pump(VerWaitStepMs);
        if (wait)
            RestartFramingTimer(m_verTimer, m_verTimeOut);
    }
    PayTvRecordDriver::sendEnveloped(body, seqNum, block, piResult, wait);
}

void ParseLDGClass::acknowledged()
{
    StopFramingTimer(m_verTimer);
}

void ParseLDGClass::linkEnded()
{
    StopFramingTimer(m_verTimer);
}

qint32 ParseLDGClass::resyncOnInit()
{
    bool now = true;
    switch (m_dbSwapOption) {
    case 1:
        now = false;
        break;
    case 2:
        m_initCounter = m_initCounter >= 9 ? 0 : m_initCounter + 1;
        now = m_initCounter == 0;
        break;
    case 3:
        now = m_initCounter == 0;
        m_initCounter = 1;
        break;
    default:
        break;
    }
    return now ? PayTvRecordDriver::resyncOnInit() : 0;
}

} // namespace qor
