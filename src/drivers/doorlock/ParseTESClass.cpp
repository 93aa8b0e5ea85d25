// The TES door-lock driver.
#include "drivers/doorlock/ParseTESClass.h"

#include "actions/XmlLogicModule.h"
#include "core/DateTimeFormat.h"
#include "core/EventLoop.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "drivers/doorlock/KeyReplies.h"
#include "embedded/TesDriverTable.h"
#include "monitor/MonLineTags.h"

namespace qor {

namespace {

const DriverTable &tesTable()
{
    static const DriverTable table(QStringLiteral("TES"), data::TesDriverTable, data::TesDriverTableSize);
    return table;
}

DriverProfile tesProfile()
{
    DriverProfile profile;
    profile.className = QStringLiteral("ParseTESClass");
    profile.version = QStringLiteral("1.0");
    profile.interfaceFamily = QStringLiteral("DL");
    profile.dataThrough = false;
    profile.startRequestInXmlIn = true;
    profile.keepUndelivered = false;
    profile.linkRequestType = 128;
    return profile;
}

// The one encoder's slot in the pool.
const QString Encoder = QStringLiteral("TES");
constexpr qint32 DefaultTimeOutSeconds = 10;

} // namespace

ParseTESClass::ParseTESClass(QObject *parent)
    : DeviceDriverClass(tesProfile(), tesTable(), parent)
    , m_pool([this](const KeyEncoderPool::Request &request) { return sendWaiting(request); })
{
    m_pool.setTimeOutSeconds(DefaultTimeOutSeconds);
}

ParseTESClass::~ParseTESClass() = default;

void ParseTESClass::initOptions()
{
    m_coTimeDefault = plainOption(QStringLiteral("CO_Time_Default"));
    m_keyOptionsDefault = option(QStringLiteral("_KeyOptions_Default"));
}

void ParseTESClass::Send(const QString &psXmlOut, qint32 &piResult)
{
    ++m_sendDepth;
    DeviceDriverClass::Send(psXmlOut, piResult);
    --m_sendDepth;
}

QString ParseTESClass::recordOf(const QString &action) const
{
    const QString room = AlignLeft(attr(QStringLiteral("RoomNum")), QStringLiteral(" "), 6, true);
    if (action == QLatin1String("KeyDelete"))
        return QStringLiteral("MK") + room + QStringLiteral("..");
    const QString keyType = attr(QStringLiteral("KeyType"));
    const QChar command = keyType == QLatin1String("D") ? u'C' : keyType == QLatin1String("O") ? u'A' : u'N';
    QString record = QStringLiteral("GGHE") + command + room;
    if (keyType != QLatin1String("O")) {
        QString options = attr(QStringLiteral("KeyOptions"));
        options = HasText(Variant(options)) ? options.replace(u' ', u'0') : m_keyOptionsDefault;
        if (!options.trimmed().isEmpty())
            record += AlignLeft(options, QStringLiteral("0"), 4, true);
        const QString time = HasValue(m_xmlOut.GetAttrNameVal(QStringLiteral("DepartureTime")))
                                 ? attr(QStringLiteral("DepartureTime"))
                                 : m_coTimeDefault;
        record += AlignLeft(time, QStringLiteral("0"), 2, true);
        const QString departure = attr(QStringLiteral("GuestDeparture"));
        record += HasValue(m_xmlOut.GetAttrNameVal(QStringLiteral("GuestDeparture")))
                      ? departure.mid(4, 2) + departure.mid(2, 2) + departure.left(2)
                      : EventLoop::current().now().toString(QStringLiteral("ddMMyy"));
    }
    return record + QStringLiteral("..");
}

bool ParseTESClass::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("KeyRequest")) {
        const QString keyType = attr(QStringLiteral("KeyType"));
        if (keyType != QLatin1String("D") && keyType != QLatin1String("N") && keyType != QLatin1String("O")) {
            monitor(MonRecReceived, QStringLiteral("Unsupported Key Type, command cancelled"));
            answer(action, QStringLiteral("UR"));
            return true;
        }
        take(action, piResult);
    } else if (action == QLatin1String("KeyDelete")) {
        QString share = attr(QStringLiteral("GuestShareflag"));
        if (share.isEmpty())
            share = QStringLiteral("N");
        // A sharer's deletion leaves the card of the others valid.
        if (share == QLatin1String("N") || share == QLatin1String("O"))
            take(action, piResult);
        else
            answer(action, QStringLiteral("OK"));
    } else if (action == QLatin1String("CancelRequest")) {
        m_pool.cancel(Encoder);
    } else if (action == QLatin1String("LinkPmsConf")) {
        const QString value = attr(QStringLiteral("DefRef1")).trimmed();
        bool numeric = false;
        const double seconds = value.toDouble(&numeric);
        if (numeric) {
            if (seconds < -32768 || seconds > 32767)
                throw RaisedError(System_Overflow, QString(),
                                  QStringLiteral("Invalid encoder time-out in DefRef1:\"%1\"").arg(value));
            m_pool.setTimeOutSeconds(qint32(std::lround(seconds)));
        }
    }
    // Every other action, KeydataChange included, is accepted and ignored.
    return true;
}

void ParseTESClass::take(const QString &action, qint32 &piResult)
{
    switch (m_pool.take({Encoder, m_xmlOut.Xml(false)})) {
    case KeyEncoderPool::Take::SendNow:
        sendRecord(recordOf(action), piResult);
        break;
    case KeyEncoderPool::Take::Queued:
        monitor(MonMessLvl4, QStringLiteral("Key encoder busy, the request waits its turn"));
        break;
    case KeyEncoderPool::Take::PoolFull:
    case KeyEncoderPool::Take::QueueFull:
        monitor(MonMessLvl2, QStringLiteral("Key encoder busy, too many requests waiting"));
        answer(action, QStringLiteral("BY"));
        break;
    }
}

bool ParseTESClass::sendWaiting(const KeyEncoderPool::Request &request)
{
    if (m_sendDepth > 0)
        return false;
    qint32 result = 0;
    try {
        sendRecord(recordOf(loadXmlOut(request.document)), result);
    } catch (const RaisedError &error) {
        reportError(error, QStringLiteral("Send"));
    }
    return true;
}

void ParseTESClass::answer(const QString &action, const QString &status)
{
    ActionRecord reply = KeyReplyOf(outAction(action), QStringLiteral("KeyAnswer"));
    SetRecAttr(reply, QStringLiteral("AnswerStat"), status);
    raiseAction(reply);
}

void ParseTESClass::receiveRecord(const QString &record)
{
    KeyEncoderPool::Request request;
    if (m_pool.answer(Encoder, request) != KeyEncoderPool::Answer::Found) {
        monitor(MonMessLvl2, QStringLiteral("Warning: Received command for unexpected encoder"));
        return;
    }
    const auto [status, text] = KeyResultOf(tesTable(), {record.left(2)});
    if (!text.isEmpty())
        monitor(MonMessLvl2, text);
    answer(loadXmlOut(request.document), status);
}

} // namespace qor
