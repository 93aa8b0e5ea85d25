// The MIA door-lock driver.
#include "drivers/doorlock/ParseMIAClass.h"

#include "actions/XmlLogicModule.h"
#include "core/DateTimeFormat.h"
#include "core/EventLoop.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "embedded/MiaDriverTable.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"

namespace qor {

namespace {

const DriverTable &miaTable()
{
    static const DriverTable table(QStringLiteral("MIA"), data::MiaDriverTable, data::MiaDriverTableSize);
    return table;
}

const FixedRecordTable &miaRecords()
{
    static const FixedRecordTable records(miaTable());
    return records;
}

DriverProfile miaProfile()
{
    DriverProfile profile;
    profile.className = QStringLiteral("ParseMIAClass");
    profile.version = QStringLiteral("2.1");
    profile.interfaceFamily = QStringLiteral("DL");
    profile.dataThrough = false;
    profile.startRequestInXmlIn = true;
    profile.keepUndelivered = false;
    profile.linkRequestType = 128;
    return profile;
}

constexpr int OptionPositions = 40;
const QString IndexError = QStringLiteral("Error determining KeyEncoder-Index");

// The answer status and text of a reply by its record type and code.
std::pair<QString, QString> ReplyOf(const QString &type, const QString &code)
{
    const QList<QStringList> rows = miaTable().rows(QStringLiteral("text"));
    for (const QString &match : {code, QStringLiteral("*")}) {
        for (const QStringList &row : rows) {
            if (row.value(0) == type && row.value(1) == match)
                return {row.value(2), QString(row.value(3)).replace(QStringLiteral("%1"), code)};
        }
    }
    return {};
}

} // namespace

ParseMIAClass::ParseMIAClass(QObject *parent)
    : DeviceDriverClass(miaProfile(), miaTable(), parent)
    , m_pool([this](const KeyEncoderPool::Request &request) { return sendWaiting(request); })
{
    m_pool.setAddedLine([this](const QString &line) { monitor(MonMessLvl2, line); }, true);
}

ParseMIAClass::~ParseMIAClass() = default;

void ParseMIAClass::initOptions()
{
    m_category = option(QStringLiteral("_CategoryOfCard"));
    m_pool.setSingleThread(plainOption(QStringLiteral("SingleThread")) == QLatin1String("Y"));
    // The most encoders the pool keeps; a site with more may set more.
    bool numeric = false;
    const qsizetype most
        = ReadConf(m_driverPath, QStringLiteral("KeyEncoderPoolSize"), true).trimmed().toLongLong(&numeric);
    m_pool.setMaxEncoders(numeric && most > 0 ? most : KeyEncoderPool::DefaultMaxEncoders);
}

bool ParseMIAClass::schemaCondition(const QString &name) const
{
    // Before Init (the definitions asking for the schemas) the declared
    // default "Y" holds.
    if (name == QLatin1String("Track2"))
        return m_driverPath.isEmpty()
               || ReadConf(m_driverPath, QStringLiteral("Use_Track2"), true) == QLatin1String("Y");
    return true;
}

QString ParseMIAClass::encoderOf(const QString &keyCoder)
{
    const QString coder = keyCoder.trimmed();
    return AlignRight(coder.isEmpty() ? QStringLiteral("1") : coder, QStringLiteral("0"), 2, true);
}

bool ParseMIAClass::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("KeyRequest"))
        keyRequest(piResult);
    else if (action == QLatin1String("CancelRequest"))
        cancelRequest();
    else if (action == QLatin1String("LinkPmsConf"))
        takePmsConf();
    // KeyDelete and every other action have no effect.
    return true;
}

void ParseMIAClass::takePmsConf()
{
    const QString value = attr(QStringLiteral("DefRef1")).trimmed();
    bool numeric = false;
    const double seconds = value.toDouble(&numeric);
    if (!numeric)
        return;
    if (seconds < -32768 || seconds > 32767)
        throw RaisedError(Parse_InvAttrValue, QString(),
                          QStringLiteral("Invalid encoder time-out in DefRef1:\"%1\"").arg(value));
    m_pool.setTimeOutSeconds(qint32(std::lround(seconds)));
}

void ParseMIAClass::cancelRequest()
{
    if (!m_pool.cancel(encoderOf(attr(QStringLiteral("KeyCoder")))))
        monitor(MonErrMsg, IndexError);
}

void ParseMIAClass::keyRequest(qint32 &piResult)
{
    const QString keyType = attr(QStringLiteral("KeyType"));
    if (keyType != QLatin1String("D") && keyType != QLatin1String("N")) {
        const QString text = QStringLiteral("Unsupported Key Type, command cancelled");
        monitor(MonRecReceived, text);
        answer(QStringLiteral("UR"), text);
        return;
    }
    const QString encoder = encoderOf(attr(QStringLiteral("KeyCoder")));
    switch (m_pool.take({encoder, m_xmlOut.Xml(false)})) {
    case KeyEncoderPool::Take::SendNow:
        sendKey(piResult);
        break;
    case KeyEncoderPool::Take::Queued:
        monitor(MonMessLvl4, QStringLiteral("Key encoder %1 busy, the request waits its turn").arg(encoder));
        break;
    case KeyEncoderPool::Take::PoolFull:
        monitor(MonRecReceived, IndexError);
        answer(QStringLiteral("UR"), IndexError);
        break;
    case KeyEncoderPool::Take::QueueFull: {
        const QString text = QStringLiteral("Key encoder %1 busy, too many requests waiting").arg(encoder);
        monitor(MonRecReceived, text);
        answer(QStringLiteral("UR"), text);
        break;
    }
    }
}

void ParseMIAClass::Send(const QString &psXmlOut, qint32 &piResult)
{
    ++m_sendDepth;
    DeviceDriverClass::Send(psXmlOut, piResult);
    --m_sendDepth;
}

bool ParseMIAClass::sendWaiting(const KeyEncoderPool::Request &request)
{
    if (m_sendDepth > 0)
        return false;
    qint32 result = 0;
    try {
        m_xmlOut.LoadXml(request.document);
        m_xmlOut.SelectRootElement();
        sendKey(result);
    } catch (const RaisedError &error) {
        reportError(error, QStringLiteral("Send"));
    }
    return true;
}

void ParseMIAClass::sendKey(qint32 &piResult)
{
    const QString keyType = attr(QStringLiteral("KeyType"));
    // The card is valid from two hours ago.
    const QDateTime from = EventLoop::current().now().addSecs(-2 * 3600);
    const QString departure = attr(QStringLiteral("GuestDeparture"));
    const QString departureTime = attr(QStringLiteral("DepartureTime"));
    const QString endTime = departureTime.isEmpty() ? plainOption(QStringLiteral("CO_Time_Default")) : departureTime;
    QString flags = attr(QStringLiteral("KeyOptions"));
    if (flags.isEmpty())
        flags = option(QStringLiteral("_KeyOptions_Default"));
    QString options(OptionPositions, u'0');
    for (int i = 0; i < OptionPositions && i < flags.size(); ++i) {
        if (flags.at(i) == u'Y' || flags.at(i) == u'N')
            options[i] = flags.at(i);
    }
    const QString track2 = attr(QStringLiteral("Track2"));
    const bool withTrack2
        = plainOption(QStringLiteral("Use_Track2")) == QLatin1String("Y") && !track2.trimmed().isEmpty();
    const QString count = attr(QStringLiteral("KeyCount")).trimmed();
    const QHash<QString, QString> values{
        {QStringLiteral("Encoder"), encoderOf(attr(QStringLiteral("KeyCoder")))},
        {QStringLiteral("KeyType"), keyType == QLatin1String("D") ? QStringLiteral("3") : QStringLiteral("1")},
        {QStringLiteral("Category"), m_category},
        {QStringLiteral("StartDate"), from.toString(QStringLiteral("yyMMdd"))},
        {QStringLiteral("StartTime"), from.toString(QStringLiteral("HHmm"))},
        {QStringLiteral("EndDate"),
         AlignLeft(departure.trimmed().isEmpty() ? GetDateYymmdd() : departure, QStringLiteral("0"), 6, true)},
        {QStringLiteral("EndTime"), AlignLeft(endTime, QStringLiteral("0"), 4, true)},
        {QStringLiteral("RoomNum"), attr(QStringLiteral("RoomNum"))},
        {QStringLiteral("Options"), options},
        {QStringLiteral("KeyCount"), count.isEmpty() ? QStringLiteral("1") : count},
        {QStringLiteral("Track2"), withTrack2 ? track2 : QString(37, u'0')},
    };
    sendRecord(miaRecords().write(QStringLiteral("Key"), values, 0), piResult);
}

void ParseMIAClass::answer(const QString &status, const QString &text)
{
    const ActionRecord request = outAction(QStringLiteral("KeyRequest"));
    ActionRecord keyAnswer = inAction(QStringLiteral("KeyAnswer"));
    for (const char *name : {"RoomNum", "KeyCoder", "WSNum", "PathId"})
        SetRecAttr(keyAnswer, QString::fromLatin1(name), GetRecAttr(request, QString::fromLatin1(name)));
    SetRecAttr(keyAnswer, QStringLiteral("AnswerStat"), status);
    SetRecAttr(keyAnswer, QStringLiteral("ClearText"), text);
    raiseAction(keyAnswer);
}

void ParseMIAClass::receiveRecord(const QString &record)
{
    const QString type = record.left(2);
    if (type != QLatin1String("PI") && type != QLatin1String("RE"))
        return;
    const QString encoder = record.mid(3, 2);
    const auto [status, text] = ReplyOf(type, record.mid(5, 1));
    if (!text.isEmpty())
        monitor(MonErrMsg, text);
    KeyEncoderPool::Request request;
    switch (m_pool.answer(encoder, request)) {
    case KeyEncoderPool::Answer::Unknown:
        monitor(MonMessLvl2, QStringLiteral("Warning: Received command for unexpected encoder"));
        return;
    case KeyEncoderPool::Answer::NotOutstanding:
        // The controller has answered the PMS when the request expired.
        monitor(MonMessLvl2,
                QStringLiteral("Warning: Received answer for encoder %1 without a pending request").arg(encoder));
        return;
    case KeyEncoderPool::Answer::Found:
        break;
    }
    m_xmlOut.LoadXml(request.document);
    m_xmlOut.SelectRootElement();
    answer(status, text);
}

} // namespace qor
