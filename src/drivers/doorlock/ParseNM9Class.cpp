// The NM9 door-lock driver.
#include "drivers/doorlock/ParseNM9Class.h"

#include "actions/XmlLogicModule.h"
#include "core/DateTimeFormat.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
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
    DriverProfile profile;
    profile.className = QStringLiteral("ParseNM9Class");
    profile.version = QStringLiteral("1.4");
    profile.interfaceFamily = QStringLiteral("DL");
    profile.dataThrough = true;
    profile.startRequestInXmlIn = true;
    profile.keepUndelivered = false;
    profile.linkRequestType = 128;
    return profile;
}

constexpr qint32 DefaultTimeOutSeconds = 30;
// How long an encoder may take to confirm a cancel.
constexpr int CancelWaitMs = 5000;
constexpr qint32 CancelPriority = 4;
const QString IndexError = QStringLiteral("Error determining KeyEncoder-Index");

} // namespace

ParseNM9Class::ParseNM9Class(QObject *parent)
    : DeviceDriverClass(nm9Profile(), nm9Table(), parent)
    , m_pool([this](const KeyEncoderPool::Request &request) { return sendWaiting(request); })
{
    m_pool.setAddedLine([this](const QString &line) { monitor(MonMessLvl2, line); }, true);
    m_pool.setTimeOutSeconds(DefaultTimeOutSeconds);
    m_pool.setExpired([this](const KeyEncoderPool::Request &request) { return expired(request); });
}

ParseNM9Class::~ParseNM9Class() = default;

void ParseNM9Class::initOptions()
{
    m_m10 = m_fktLogo == QLatin1String("NM1");
    m_pool.setSingleThread(plainOption(QStringLiteral("SingleThread")) == QLatin1String("Y"));
    bool numeric = false;
    const qsizetype most
        = ReadConf(m_driverPath, QStringLiteral("KeyEncoderPoolSize"), true).trimmed().toLongLong(&numeric);
    m_pool.setMaxEncoders(numeric && most > 0 ? most : KeyEncoderPool::DefaultMaxEncoders);
    m_state.clear();
}

void ParseNM9Class::Send(const QString &psXmlOut, qint32 &piResult)
{
    ++m_sendDepth;
    DeviceDriverClass::Send(psXmlOut, piResult);
    --m_sendDepth;
}

QString ParseNM9Class::encoder() const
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
    // The type node declares no key options default: without one, no
    // option is set.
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
    return (m_m10 ? QStringLiteral("DIC") : QStringLiteral("CIC")) + encoder() + kind
           + (has("GuestArrival") ? value("GuestArrival") : GetDateYymmdd()) + AlignLeft(arrivalTime, zero, 4, true)
           + (has("GuestDeparture") ? value("GuestDeparture") : GetDateYymmdd())
           + AlignLeft(departureTime, zero, 4, true) + AlignRight(value("RoomNum"), zero, 8, true)
           + QString(m_m10 ? 72 : 48, u'0') + options + QStringLiteral("01") + track2 + QString(10, u'0');
}

bool ParseNM9Class::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("KeyRequest")) {
        const QString keyType = attr(QStringLiteral("KeyType"));
        if (keyType != QLatin1String("D") && keyType != QLatin1String("N") && keyType != QLatin1String("O")) {
            monitor(MonMessLvl2, QStringLiteral("Unsupported Key Type, command cancelled"));
            answer(QStringLiteral("UR"), QString());
            return true;
        }
        const QString slot = encoder();
        switch (m_pool.take({slot, m_xmlOut.Xml(false)})) {
        case KeyEncoderPool::Take::SendNow:
            sendKey(piResult);
            break;
        case KeyEncoderPool::Take::Queued:
            monitor(MonMessLvl4, QStringLiteral("Key encoder %1 busy, the request waits its turn").arg(slot));
            break;
        case KeyEncoderPool::Take::PoolFull:
            monitor(MonMessLvl2, IndexError);
            answer(QStringLiteral("UR"), QString());
            break;
        case KeyEncoderPool::Take::QueueFull: {
            const QString text = QStringLiteral("Key encoder %1 busy, too many requests waiting").arg(slot);
            monitor(MonMessLvl2, text);
            answer(QStringLiteral("UR"), text);
            break;
        }
        }
    } else if (action == QLatin1String("CancelRequest")) {
        const QString slot = encoder();
        if (!m_pool.knows(slot)) {
            monitor(MonMessLvl2, IndexError);
        } else if (m_state.value(slot) == KeySent && m_pool.busy(slot)) {
            // The encoder stops the card; it stays busy until it confirms.
            m_state.insert(slot, CancelSent);
            m_pool.extendRequest(slot, CancelWaitMs);
            sendRecord(QStringLiteral("CCL") + slot, piResult);
        } else if (m_state.value(slot) != CancelSent) {
            m_pool.cancel(slot);
            m_state.remove(slot);
        }
    } else if (action == QLatin1String("LinkPmsConf")) {
        bool numeric = false;
        const double seconds = attr(QStringLiteral("DefRef1")).trimmed().toDouble(&numeric);
        if (numeric && seconds >= 0 && seconds <= 32767)
            m_pool.setTimeOutSeconds(qint32(seconds));
    } else {
        return false;
    }
    return true;
}

void ParseNM9Class::sendKey(qint32 &piResult)
{
    m_state.insert(encoder(), KeySent);
    sendRecord(keyRecord(), piResult);
}

bool ParseNM9Class::sendWaiting(const KeyEncoderPool::Request &request)
{
    if (m_sendDepth > 0)
        return false;
    qint32 result = 0;
    try {
        loadXmlOut(request.document);
        sendKey(result);
    } catch (const RaisedError &error) {
        reportError(error, QStringLiteral("Send"));
    }
    return true;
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

void ParseNM9Class::answer(const QString &status, const QString &text)
{
    ActionRecord reply = KeyReplyOf(outAction(QStringLiteral("KeyRequest")), QStringLiteral("KeyAnswer"));
    SetRecAttr(reply, QStringLiteral("AnswerStat"), status);
    if (!text.isEmpty())
        SetRecAttr(reply, QStringLiteral("ClearText"), text);
    raiseAction(reply);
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
    answer(status, text);
}

} // namespace qor
