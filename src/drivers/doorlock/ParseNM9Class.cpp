// The NM9 door-lock driver.
#include "drivers/doorlock/ParseNM9Class.h"

#include "actions/XmlLogicModule.h"
#include "core/DateTimeFormat.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "drivers/doorlock/DoorLockProfile.h"
#include "drivers/doorlock/KeyReplies.h"
#include "embedded/Nm9DriverTable.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"

namespace qor {

namespace {

const DriverTable &nm9Table()
{
    static const DriverTable table(QStringLiteral("NM9"), data::Nm9DriverTable, data::Nm9DriverTableSize);
    return table;
}

DriverProfile nm9Profile()
{
    DriverProfile profile = DoorLockProfile(QStringLiteral("ParseNM9Class"), QStringLiteral("1.4"));
    profile.dataThrough = true;
    profile.startRequestInXmlIn = true;
    return profile;
}

constexpr qint32 DefaultTimeOutSeconds = 30;
// How long an encoder may take to confirm a cancel.
constexpr int CancelWaitMs = 5000;
constexpr qint32 CancelPriority = 4;

} // namespace

ParseNM9Class::ParseNM9Class(QObject *parent) : EncoderLockDriver(nm9Profile(), nm9Table(), parent)
{
    showAddedEncoders(true);
    m_pool.setTimeOutSeconds(DefaultTimeOutSeconds);
    m_pool.setExpired([this](const KeyEncoderPool::Request &request) { return expired(request); });
}

ParseNM9Class::~ParseNM9Class() = default;

void ParseNM9Class::initOptions()
{
    m_m10 = m_fktLogo == QLatin1String("NM1");
    readPoolOptions();
    m_state.clear();
}

QString ParseNM9Class::requestEncoder() const
{
    return AlignRight(attr(QStringLiteral("KeyCoder")), QStringLiteral("0"), 2, true);
}

QString ParseNM9Class::keyRecord() const
{
    const auto has = [this](const char *name) { return HasValue(m_xmlOut.GetAttrNameVal(QString::fromLatin1(name))); };
    const auto value = [this](const char *name) { return attr(QString::fromLatin1(name)); };
    const QString zero = QStringLiteral("0");
    const QString keyType = value("KeyType");
    const bool open = keyType == QLatin1String("O");
    const QString kind = open                            ? QStringLiteral("1OS")
                         : keyType == QLatin1String("D") ? QStringLiteral("3GU")
                                                         : QStringLiteral("1GU");
    const QString arrivalTime = has("DefRef2") ? value("DefRef2") : plainOption(QStringLiteral("CI_Time_Default"));
    const QString departureTime = has("DepartureTime") ? value("DepartureTime")
                                  : open               ? QStringLiteral("2400")
                                                       : plainOption(QStringLiteral("CO_Time_Default"));
    // The type node declares no key options default, and KeyOptions is
    // optional: without either, the card gets no option rather than the
    // request failing on an item the site was never offered.
    QString flags = HasText(m_xmlOut.GetAttrNameVal(QStringLiteral("KeyOptions")))
                        ? value("KeyOptions")
                        : ReadConf(m_driverPath, m_fktLogo + QStringLiteral("_KeyOptions_Default"), true);
    const int width = m_m10 ? 40 : 9;
    QString options = AlignLeft(flags, QStringLiteral("N"), width, true);
    for (QChar &c : options) {
        if (c != u'Y')
            c = u'N';
    }
    const QString track2 = plainOption(QStringLiteral("Use_Track2")) == QLatin1String("Y")
                                   && HasText(m_xmlOut.GetAttrNameVal(QStringLiteral("Track2"))) && !open
                               ? AlignLeft(value("Track2"), zero, 37, true)
                               : QString(37, u'0');
    return (m_m10 ? QStringLiteral("DIC") : QStringLiteral("CIC")) + requestEncoder() + kind
           + (has("GuestArrival") ? value("GuestArrival") : GetDateYymmdd()) + AlignLeft(arrivalTime, zero, 4, true)
           + (has("GuestDeparture") ? value("GuestDeparture") : GetDateYymmdd())
           + AlignLeft(departureTime, zero, 4, true) + AlignRight(value("RoomNum"), zero, 8, true)
           + QString(m_m10 ? 72 : 48, u'0') + options + QStringLiteral("01") + track2 + QString(10, u'0');
}

bool ParseNM9Class::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("CancelRequest")) {
        // In single-thread mode the cancel is for the request on the line,
        // whichever encoder it names.
        const QString named = requestEncoder();
        const QString holder = m_pool.singleThread() ? m_pool.holder(named) : QString();
        const QString slot = holder.isEmpty() ? named : holder;
        if (!m_pool.knows(slot) && !m_pool.singleThread()) {
            monitor(MonMessLvl2, EncoderIndexError());
        } else if (m_state.value(slot) == KeySent && m_pool.busy(slot)) {
            // The encoder stops the card; it stays busy until it confirms.
            m_state.insert(slot, CancelSent);
            m_pool.extendRequest(slot, CancelWaitMs);
            sendRecord(QStringLiteral("CCL") + slot, piResult);
        } else if (m_state.value(slot) != CancelSent) {
            m_pool.cancel(slot);
            m_state.remove(slot);
        }
    } else {
        return EncoderLockDriver::sendAction(action, piResult);
    }
    return true;
}

void ParseNM9Class::sendTaken(qint32 &piResult)
{
    m_state.insert(requestEncoder(), KeySent);
    sendRecord(keyRecord(), piResult);
}

int ParseNM9Class::expired(const KeyEncoderPool::Request &request)
{
    if (m_state.value(request.encoder) == KeySent) {
        // An unanswered card is stopped at the encoder, in order with the
        // records already on their way.
        m_state.insert(request.encoder, CancelSent);
        queueRecord(QStringLiteral("CCL") + request.encoder, CancelPriority);
        return CancelWaitMs;
    }
    m_state.remove(request.encoder);
    return 0;
}

void ParseNM9Class::receiveRecord(const QString &record)
{
    if (record.size() < 5)
        return;
    const QString type = record.left(2);
    const QString slot = record.mid(3, 2);
    if (!m_pool.knows(slot)) {
        monitor(MonMessLvl2, QStringLiteral("Warning: Received record for undefined encoder"));
        return;
    }
    if (!m_pool.busy(slot)) {
        monitor(MonMessLvl2, QStringLiteral("Warning: Received record for unused encoder"));
        m_state.remove(slot);
        return;
    }
    const State state = m_state.value(slot);
    KeyEncoderPool::Request request;
    if (type == QLatin1String("RC")) {
        if (state == CancelSent && m_pool.answer(slot, request) == KeyEncoderPool::Answer::Found)
            m_state.remove(slot);
        return;
    }
    if (type != QLatin1String("RI") && type != QLatin1String("PI")) {
        monitor(MonMessLvl2, QStringLiteral("Warning: Received unexpected record type"));
        return;
    }
    if (state != KeySent)
        return;
    const auto [status, text] = KeyResultOf(nm9Table(), {record.mid(5, 1)});
    if (status.isEmpty())
        return; // a status the encoder does not send for a result
    if (m_pool.answer(slot, request) != KeyEncoderPool::Answer::Found)
        return;
    m_state.remove(slot);
    if (!text.isEmpty())
        monitor(MonMessLvl2, text);
    loadXmlOut(request.document);
    answerKey(status, text, QStringLiteral("KeyAnswer"), true);
}

} // namespace qor
