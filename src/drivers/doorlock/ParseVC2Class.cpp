// The VC2 door-lock driver.
#include "drivers/doorlock/ParseVC2Class.h"

#include "actions/XmlLogicModule.h"
#include "core/CheckedArithmetic.h"
#include "core/DateTimeFormat.h"
#include "core/EventLoop.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/Rounding.h"
#include "core/Timer.h"
#include "core/ValueTests.h"
#include "drivers/doorlock/DoorLockProfile.h"
#include "embedded/Vc2DriverTable.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"

#include <cmath>
#include <limits>

namespace qor {

namespace {

const DriverTable &vc2Table()
{
    static const DriverTable table(QStringLiteral("VC2"), data::Vc2DriverTable, data::Vc2DriverTableSize);
    return table;
}

DriverProfile vc2Profile()
{
    DriverProfile profile = DoorLockProfile(QStringLiteral("ParseVC2Class"), QStringLiteral("1.6"));
    // A failed Send is reported, its result word left as it is.
    profile.failedSendBit = false;
    profile.linkFktLogo = QStringLiteral("VC2");
    return profile;
}

const QChar Separator(0x1E);
constexpr qint32 MostTimeOut = 65;
// The encoder name of the deletions.
const QString DeleteEncoder = QStringLiteral("00");

} // namespace

ParseVC2Class::ParseVC2Class(QObject *parent)
    : EncoderLockDriver(vc2Profile(), vc2Table(), parent)
    , m_aheadTimer(EventLoop::current().createTimer())
{
    // One request on the line at a time, whatever its encoder.
    m_pool.setSingleThread(true);
    m_pool.setTimeOutSeconds(m_timeOut);
    // A request that runs out leaves the line idle; its encoder name stays,
    // so that a late answer from that encoder is still passed on.
    m_pool.setExpired([this](const KeyEncoderPool::Request &) {
        m_aheadTimer->setEnabled(false);
        m_step = Step::Idle;
        return 0;
    });
    m_aheadTimer->setTickHandler([this] { keyAfterDeletion(); });
}

ParseVC2Class::~ParseVC2Class() = default;

void ParseVC2Class::initOptions()
{
    m_coTime = plainOption(QStringLiteral("CO_Time_Default"));
    m_timeOut = 20;
    m_pool.setTimeOutSeconds(m_timeOut);
    m_sendKeyDelete = option(QStringLiteral("_SendKeyDelete")) == QLatin1String("Y");
    m_ignorePmsDelete = option(QStringLiteral("_Ignore_PMS_KeyDelete")) == QLatin1String("Y");
    m_userGroup = option(QStringLiteral("_UserGroup_Default"));
    ReadConfList(m_driverPath + QStringLiteral("/UserGroups"), m_userGroups, m_fktLogo + QStringLiteral("_UserGroup"),
                 m_userGroup, 0);
}

QString ParseVC2Class::encoderOf(const QString &keyCoder)
{
    return AlignRight(keyCoder, QStringLiteral("0"), 2, true);
}

bool ParseVC2Class::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("KeyRequest")) {
        keyRequest(piResult);
    } else if (action == QLatin1String("KeyDelete")) {
        keyDelete(piResult);
    } else if (action == QLatin1String("CancelRequest")) {
        outAction(action);
        // The line is free again, whichever request held it, and no answer
        // matches until the next request is written.
        if (m_step != Step::Idle)
            m_pool.cancel(m_lineEncoder);
        m_aheadTimer->setEnabled(false);
        m_step = Step::Idle;
        m_slotEncoder.clear();
    } else if (action == QLatin1String("LinkPmsConf")) {
        takeTimeOut();
    }
    return true;
}

void ParseVC2Class::takeTimeOut()
{
    const QString value = attr(QStringLiteral("DefRef1")).trimmed();
    // A number by the regional settings, kept in 32 bits: a number beyond
    // them is no time-out at all.
    const Variant seconds(value);
    if (!HasNumber(seconds, true))
        return;
    const std::optional<qint32> whole = RoundToInteger<qint32>(seconds);
    if (!whole)
        throw RaisedError(System_Overflow, QString(),
                          QStringLiteral("Invalid request time-out in DefRef1:\"%1\"").arg(value));
    // The cap holds for the whole number the time-out becomes: 65.4 is 65.
    if (*whole > MostTimeOut) {
        m_timeOut = MostTimeOut;
        monitor(MonMessLvl2, QStringLiteral("Maximum of DlsReqTimeout exceeded, set to 65 sec."));
    } else {
        m_timeOut = *whole;
    }
    // A time-out of 0 never runs out: the line waits for the answer or a
    // CancelRequest.
    m_pool.setTimeOutSeconds(m_timeOut);
}

void ParseVC2Class::keyRequest(qint32 &piResult)
{
    outAction(QStringLiteral("KeyRequest"));
    const QString keyType = attr(QStringLiteral("KeyType"));
    if (keyType != QLatin1String("D") && keyType != QLatin1String("N")) {
        // The controller answers it when its time is up.
        monitor(MonRecReceived, QStringLiteral("Unsupported Key Type, command cancelled"));
        return;
    }
    // The request's timer runs for the time-out in 32-bit milliseconds: one
    // beyond them fails the request before it takes the line.
    intervalMs(1000);
    if (takeEncoder(encoderOf(attr(QStringLiteral("KeyCoder"))), QStringLiteral("KeyAnswer"), false))
        sendTaken(piResult);
}

void ParseVC2Class::keyDelete(qint32 &piResult)
{
    outAction(QStringLiteral("KeyDelete"));
    const QString share = attr(QStringLiteral("GuestShareflag"));
    if ((!share.isEmpty() && share != QLatin1String("N")) || m_ignorePmsDelete) {
        answerRequest(QStringLiteral("KeyAnswer"), QStringLiteral("OK"), QString());
        return;
    }
    intervalMs(1000);
    if (takeEncoder(DeleteEncoder, QStringLiteral("KeyAnswer"), false))
        sendTaken(piResult);
}

qint32 ParseVC2Class::intervalMs(qint32 factor) const
{
    return MultiplyOrOverflow<qint32>(m_timeOut, factor);
}

void ParseVC2Class::sendTaken(qint32 &piResult)
{
    m_xmlOut.SelectRootElement();
    const QString room = QString(Separator) + u'R' + attr(QStringLiteral("RoomNum")).trimmed();
    if (m_xmlOut.GetElementName() == QLatin1String("KeyDelete")) {
        m_step = Step::Delete;
        m_lineEncoder = DeleteEncoder;
        m_slotEncoder = DeleteEncoder;
        sendRecord(DeleteEncoder + QStringLiteral("01B") + room, piResult);
        return;
    }
    const QString share = attr(QStringLiteral("GuestShareflag"));
    if ((share.isEmpty() || share == QLatin1String("N")) && m_sendKeyDelete
        && attr(QStringLiteral("KeyType")) == QLatin1String("N")) {
        // Half the time-out for the deletion ahead of the key.
        const qint32 aheadMs = intervalMs(500);
        m_step = Step::DeleteAhead;
        m_lineEncoder = encoderOf(attr(QStringLiteral("KeyCoder")));
        m_slotEncoder = DeleteEncoder;
        m_aheadAnswered = false;
        m_pendingKey = m_xmlOut.Xml(false);
        m_aheadTimer->setInterval(aheadMs);
        m_aheadTimer->setEnabled(true);
        sendRecord(DeleteEncoder + QStringLiteral("01B") + room, piResult);
        return;
    }
    writeKey(piResult);
}

void ParseVC2Class::keyAfterDeletion()
{
    m_aheadTimer->setEnabled(false);
    if (m_step != Step::DeleteAhead)
        return;
    if (sending()) {
        // Never inside a send that still waits for the line.
        m_aheadTimer->setInterval(50);
        m_aheadTimer->setEnabled(true);
        return;
    }
    if (!m_aheadAnswered)
        monitor(MonMessLvl2, QStringLiteral("Error during key creation/deletion: No reply from Encoder"));
    m_aheadAnswered = true;
    qint32 result = 0;
    try {
        m_xmlOut.LoadXml(m_pendingKey);
        m_xmlOut.SelectRootElement();
        // The request may have run out while the deletion was waiting.
        const QString encoder = encoderOf(attr(QStringLiteral("KeyCoder")));
        if (!m_pool.busy(encoder)) {
            m_step = Step::Idle;
            return;
        }
        // The key's own time-out runs from its record; 0 never runs out.
        if (m_timeOut > 0)
            m_pool.extendRequest(encoder, intervalMs(1000));
        writeKey(result);
    } catch (const RaisedError &error) {
        reportError(error, QStringLiteral("moSendTimeout_Timer"));
    }
}

void ParseVC2Class::writeKey(qint32 &piResult)
{
    m_step = Step::Key;
    const QString encoder = encoderOf(attr(QStringLiteral("KeyCoder")));
    m_lineEncoder = encoder;
    m_slotEncoder = encoder;
    const QString departure = attr(QStringLiteral("GuestDeparture"));
    const QString departureTime = attr(QStringLiteral("DepartureTime"));
    const QString date = departure.isEmpty() ? GetDateYyyymmdd() : GetDateYyyymmdd().left(2) + departure;
    const QString keyOptions = attr(QStringLiteral("KeyOptions"));
    const QString group
        = keyOptions.isEmpty() ? m_userGroup : GetArrayValue(keyOptions.left(1), m_userGroups, m_userGroup);
    const QString record = encoder + QStringLiteral("01A") + Separator + u'R'
                           + attr(QStringLiteral("RoomNum")).trimmed() + Separator + u'O' + date
                           + AlignLeft(departureTime.isEmpty() ? m_coTime : departureTime, QStringLiteral("0"), 4, true)
                           + Separator + u'U' + group.trimmed();
    sendRecord(record, piResult);
}

void ParseVC2Class::receiveRecord(const QString &record)
{
    const QString encoder = record.mid(2, 2).trimmed();
    const auto [answer, text] = statusText(QStringLiteral("status"), record.mid(4, 1));
    if (!text.isEmpty())
        monitor(MonMessLvl2, text);
    if (m_step == Step::DeleteAhead) {
        // Its answer is not passed on; the key goes from the event loop.
        m_aheadAnswered = true;
        m_aheadTimer->setInterval(1);
        m_aheadTimer->setEnabled(true);
        return;
    }
    // An answer matches the encoder name of the last record written, also
    // once the line has run out; a cancel leaves nothing to match. A
    // deletion the PMS asked for takes any answer.
    const bool matching = !m_slotEncoder.isEmpty() && encoder == m_slotEncoder;
    const QString holder = m_step == Step::Delete ? DeleteEncoder : encoder;
    if ((!matching && m_step != Step::Delete) || takeAnswered(holder, true) != KeyEncoderPool::Answer::Found) {
        monitor(MonRecSendRepeat, QStringLiteral("Warning: Encoder not matching, record ignored"));
        return;
    }
    m_step = Step::Idle;
    answerRequest(QStringLiteral("KeyAnswer"), answer, text);
}

} // namespace qor
