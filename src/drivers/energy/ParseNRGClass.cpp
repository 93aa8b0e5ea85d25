// The NRG energy-management driver.
#include "drivers/energy/ParseNRGClass.h"

#include "actions/XmlLogicModule.h"
#include "core/DateTimeFormat.h"
#include "core/EventLoop.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/Timer.h"
#include "core/ValueTests.h"
#include "drivers/energy/RoomOccupancy.h"
#include "embedded/NrgDriverTable.h"
#include "xml/XmlConfigModule.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonHooks.h"
#include "monitor/MonLineTags.h"

namespace qor {

namespace {

const DriverTable &nrgTable()
{
    static const DriverTable table(QStringLiteral("NRG"), data::NrgDriverTable, data::NrgDriverTableSize);
    return table;
}

DriverProfile nrgProfile()
{
    DriverProfile profile = OccupancyProfile(QStringLiteral("ParseNRGClass"), QStringLiteral("1.0"));
    profile.linkRecordsInXmlIn = true;
    // Records wait in the driver's own transfer until the system answered.
    profile.keepUndelivered = false;
    profile.guardedSend = false;
    return profile;
}

constexpr int AnswerWaitMs = 3000;
constexpr int AliveCheckMs = 30000;
constexpr int MostTransmissions = 3;
constexpr qsizetype WaitingLimit = 256;
constexpr qint32 StopOrRestart = 2 | 4;
const QString AliveRecord = QStringLiteral("ROOM");

QString text(const ActionRecord &record, const QString &name)
{
    return GetRecAttr(record, name).toString();
}

QString roomField(const ActionRecord &record)
{
    return AlignLeft(text(record, QStringLiteral("RoomNum")), QStringLiteral(" "), 6, true);
}

} // namespace

ParseNRGClass::ParseNRGClass(QObject *parent) : DeviceDriverClass(nrgProfile(), nrgTable(), parent)
{
    m_fktLogo = QStringLiteral("NRG");
}

ParseNRGClass::~ParseNRGClass() = default;

void ParseNRGClass::initOptions()
{
    m_reInitOnLnkErr = ReadConf(m_parsePath, QStringLiteral("ReInit_On_LnkErr"));
    // A record in transfer goes again first; a link start's offer ends.
    if (m_state != Idle && !m_probe && !m_current.isEmpty())
        m_waiting.push_front(m_current);
    m_state = Idle;
    m_probe = false;
    m_current.clear();
    m_sendTimeout = EventLoop::current().createTimer();
    m_sendTimeout->setTickHandler([this] { moSendTimeout_Timer(); });
    m_sendTimeout->setInterval(AnswerWaitMs);
    m_sendTimeout->setEnabled(false);
    m_aliveTimeout = EventLoop::current().createTimer();
    m_aliveTimeout->setTickHandler([this] { moAliveTimeout_Timer(); });
    m_aliveTimeout->setInterval(AliveCheckMs);
    m_aliveTimeout->setEnabled(false);
}

bool ParseNRGClass::aliveCheckRunning() const
{
    return m_aliveTimeout && m_aliveTimeout->isEnabled();
}

void ParseNRGClass::SendRecord(const QString &record, qint32 &piResult)
{
    Q_UNUSED(piResult);
    if (qsizetype(m_waiting.size()) >= WaitingLimit)
        throw RaisedError(Parse_Global, QString(),
                          QStringLiteral("Too many records waiting for the system's answer, record dropped:\"%1\"")
                              .arg(record));
    m_waiting.push_back(record);
    if (m_state == Idle && !m_paused)
        startNext();
    else
        monitor(MonMessLvl4, QStringLiteral("Waiting for the answer to the last record: ") + record);
}

void ParseNRGClass::startNext()
{
    if (m_state != Idle || m_waiting.empty() || (m_paused && !m_probe))
        return;
    m_current = m_waiting.front();
    m_waiting.pop_front();
    m_transmissions = 0;
    m_state = StartAgain;
    transmit();
}

void ParseNRGClass::transmit()
{
    monitor(MonMessLvl4, QStringLiteral("Send - State: StartAgain"));
    ++m_transmissions;
    m_sendTimeout->setEnabled(false);
    qint32 result = 0;
    sendRecord(m_current, result);
    m_sendTimeout->setEnabled(true);
    monitor(MonMessLvl4, QStringLiteral("Send - State: Waiting"));
    m_state = Waiting;
}

void ParseNRGClass::transferEnded(bool answered)
{
    m_sendTimeout->setEnabled(false);
    const bool probe = m_probe;
    m_state = Closed;
    if (!answered) {
        monitor(MonMessLvl4, QStringLiteral("Send - Retries exceeded - State: Closed"));
        if (m_reInitOnLnkErr != QLatin1String("N") && !probe) {
            // The record waits, first in line, for the link to come back.
            m_waiting.push_front(m_current);
            m_paused = true;
            if (linkState() >= LinkStart) {
                CreateLinkXml(m_xmlIn, QStringLiteral("LinkEnd"));
                OnReceived(&m_xmlIn);
            }
        } else if (!probe) {
            monitor(MonErrMsg, QStringLiteral("No answer from the system, record not confirmed: \"") + m_current
                                   + u'"');
        }
    }
    monitor(MonMessLvl4, QStringLiteral("Send finished - State: Idle"));
    m_state = Idle;
    m_current.clear();
    if (probe) {
        m_probe = false;
        if (answered || m_reInitOnLnkErr != QLatin1String("Y")) {
            m_paused = false;
            raiseLinkAliveWhileStarting();
            m_aliveTimeout->setEnabled(true);
        } else if ((MonStartStopReq() & StopOrRestart) == 0) {
            // The link start goes on offering the alive record.
            m_probe = true;
            m_waiting.push_front(AliveRecord);
        }
    }
    startNext();
}

void ParseNRGClass::moSendTimeout_Timer()
{
    switch (m_state) {
    case Idle:
        monitor(MonMessLvl4, QStringLiteral("Timeout - State: Idle"));
        m_sendTimeout->setEnabled(false);
        break;
    case StartAgain:
        monitor(MonMessLvl4, QStringLiteral("Timeout - State: StartAgain"));
        break;
    case Waiting:
        monitor(MonMessLvl4, QStringLiteral("Timeout - State: Waiting -> StartAgain"));
        m_state = StartAgain;
        m_sendTimeout->setEnabled(false);
        if (m_transmissions < MostTransmissions)
            transmit();
        else
            transferEnded(false);
        break;
    case Closed:
        monitor(MonMessLvl4, QStringLiteral("Timeout - State: Closed"));
        break;
    }
}

void ParseNRGClass::moAliveTimeout_Timer()
{
    queueRecord(QStringLiteral("SendAliveRecord"), 4, false);
    monitor(MonMessLvl4, QStringLiteral("Wrote record to queue: SendAliveRecord"));
}

void ParseNRGClass::closeLinkStart(qint32 &piResult)
{
    Q_UNUSED(piResult);
    // The link is reported alive once the system answered the alive record
    // (or, unless the site says "Y", after one offer of it).
    m_probe = true;
    m_waiting.push_front(AliveRecord);
    if (m_state == Idle)
        startNext();
}

void ParseNRGClass::linkEnded()
{
    if (m_aliveTimeout)
        m_aliveTimeout->setEnabled(false);
}

bool ParseNRGClass::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("DataThrough")) {
        const ActionRecord through = outAction(action);
        if (text(through, QStringLiteral("Cryptogram")) == QLatin1String("SendAliveRecord"))
            SendRecord(AliveRecord, piResult);
    } else if (action == QLatin1String("GuestIn")) {
        SendRecord(roomField(outAction(action)) + QStringLiteral("S01"), piResult);
    } else if (action == QLatin1String("GuestOut")) {
        const ActionRecord guest = outAction(action);
        const QString share = text(guest, QStringLiteral("GuestShareflag"));
        if ((HasValue(Variant(share)) ? share : QStringLiteral("N")) == QLatin1String("N"))
            SendRecord(roomField(guest) + u'U', piResult);
    } else if (action == QLatin1String("RoomEquipment")) {
        const ActionRecord equipment = outAction(action);
        const QString service = text(equipment, QStringLiteral("ClassofService"));
        if (HasValue(Variant(service)) && HasRealValue(Variant(service)))
            SendRecord(roomField(equipment) + (ClassOfServiceLet(Variant(service)) ? QStringLiteral("S01") : QStringLiteral("U")),
                       piResult);
    } else if (action == QLatin1String("DataresyncStart")) {
        SendRecord(QStringLiteral("RESYNC"), piResult);
    } else {
        return false;
    }
    return true;
}

void ParseNRGClass::receiveRecord(const QString &record)
{
    if (record.startsWith(QLatin1String("SY")))
        raiseAction(DataResyncRequest(48));
    if (m_state == Waiting) {
        monitor(MonMessLvl4, QStringLiteral("Recvd ") + record.left(2) + QStringLiteral(" - State: Waiting -> Closing"));
        transferEnded(true);
    }
}

} // namespace qor
