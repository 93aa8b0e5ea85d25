// The MST door-lock driver.
#include "drivers/doorlock/ParseMSTClass.h"

#include "actions/XmlLogicModule.h"
#include "core/DateTimeFormat.h"
#include "core/EventLoop.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "drivers/doorlock/DoorLockProfile.h"
#include "drivers/doorlock/KeyReplies.h"
#include "embedded/MstDriverTable.h"
#include "monitor/MonLineTags.h"

namespace qor {

namespace {

const DriverTable &mstTable()
{
    static const DriverTable table(QStringLiteral("MST"), data::MstDriverTable, data::MstDriverTableSize);
    return table;
}

const FixedRecordTable &mstRecords()
{
    static const FixedRecordTable records(mstTable());
    return records;
}

DriverProfile mstProfile()
{
    DriverProfile profile = DoorLockProfile(QStringLiteral("ParseMSTClass"), QStringLiteral("2.3"));
    profile.linkFktLogo = QStringLiteral("MST");
    profile.dataThrough = true;
    return profile;
}

const QChar Cr(13);
constexpr int OptionFlags = 33;
// The encoder has no time-out: its request stays on the line until it is
// answered. Only a request that waits behind it bounds that, so that an
// answer the encoder never sends cannot hold every later key for good.
constexpr int WaitBoundMs = 10000;

QString DdMmYy(const QString &yymmdd)
{
    return yymmdd.mid(4, 2) + yymmdd.mid(2, 2) + yymmdd.left(2);
}

} // namespace

ParseMSTClass::ParseMSTClass(QObject *parent) : EncoderLockDriver(mstProfile(), mstTable(), parent)
{
    // One request on the line at a time; an answer names its encoder.
    m_pool.setSingleThread(true);
    m_pool.setZeroWaits(true);
    m_pool.setTimeOutSeconds(0);
    m_pool.setWaitBoundMs(WaitBoundMs);
    m_pool.setDropped(
        [this](const KeyEncoderPool::Request &request) { monitor(MonMessLvl2, DroppedRequestLine(request.document)); });
}

ParseMSTClass::~ParseMSTClass() = default;

void ParseMSTClass::initOptions()
{
    m_coTime = plainOption(QStringLiteral("CO_Time_Default"));
    const QString start = option(QStringLiteral("_KeyOptions_StartPosition"));
    bool numeric = false;
    m_startPosition = start.trimmed().toInt(&numeric);
    if (!numeric)
        throw RaisedError(Config_InvValue, QString(),
                          QStringLiteral("Invalid start position of the key options:\"%1\"").arg(start));
    m_keyOptionsDefault = option(QStringLiteral("_KeyOptions_Default"));
    m_keyAnswers = option(QStringLiteral("_KeyAnswer")) != QLatin1String("N");
    m_guestNums = option(QStringLiteral("_UseGuestNum")) != QLatin1String("N");
}

bool ParseMSTClass::schemaCondition(const QString &name) const
{
    if (name == QLatin1String("NoAnswer"))
        return !m_keyAnswers;
    if (name == QLatin1String("Answer"))
        return m_keyAnswers;
    if (name == QLatin1String("GuestNum"))
        return m_guestNums;
    return true;
}

QString ParseMSTClass::encoderOf(const QString &keyCoder)
{
    // The encoder the record names: an empty KeyCoder is encoder 1.
    return AlignLeft(keyCoder, QStringLiteral("1"), 1, true);
}

bool ParseMSTClass::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("KeyRequest"))
        keyRequest(piResult);
    else if (action == QLatin1String("KeyDelete"))
        keyDelete(piResult);
    else if (action == QLatin1String("CancelRequest"))
        m_pool.cancel(encoderOf(attr(QStringLiteral("KeyCoder"))));
    else if (action == QLatin1String("LinkPmsConf"))
        m_pool.setRequestTimeOut(attr(QStringLiteral("DefRef1")));
    return true;
}

void ParseMSTClass::keyRequest(qint32 &piResult)
{
    outAction(QStringLiteral("KeyRequest"));
    const QString keyType = attr(QStringLiteral("KeyType"));
    if (keyType != QLatin1String("D") && keyType != QLatin1String("N") && keyType != QLatin1String("O")) {
        const QString text = QStringLiteral("Unsupported Key Type, command cancelled");
        monitor(MonErrMsg, text);
        if (m_keyAnswers)
            answerRequest(QStringLiteral("KeyAnswer"), QStringLiteral("UR"), text);
        return;
    }
    // Without key answers nothing frees an encoder: every request goes.
    if (!m_keyAnswers || takeEncoder(encoderOf(attr(QStringLiteral("KeyCoder"))), QStringLiteral("KeyAnswer"), false))
        sendTaken(piResult);
}

void ParseMSTClass::sendTaken(qint32 &piResult)
{
    const QString keyType = attr(QStringLiteral("KeyType"));
    const QString share = attr(QStringLiteral("GuestShareflag"));
    const QString command = keyType == QLatin1String("D")                                    ? QStringLiteral("511")
                            : keyType == QLatin1String("O")                                  ? QStringLiteral("561")
                            : m_guestNums && !share.isEmpty() && share != QLatin1String("N") ? QStringLiteral("511")
                                                                                             : QStringLiteral("510");
    QString flags(OptionFlags, u'0');
    const QString given = attr(QStringLiteral("KeyOptions"));
    for (int i = 0; i < OptionFlags && i < given.size(); ++i)
        flags[i] = given.at(i) == u'1' ? u'1' : u'0';
    QString suite(6, u'0');
    QString access(27, u'0');
    if (m_startPosition == 11) {
        suite = flags.left(6);
        access = flags.mid(6, 27);
    } else if (m_startPosition == 16) {
        suite = QStringLiteral("00000") + flags.at(0);
        access = flags.mid(1, 27);
    } else if (m_startPosition == 17) {
        access = flags.left(27);
    }
    const QString count = attr(QStringLiteral("KeyCount")).trimmed();
    bool numeric = false;
    const double keys = count.toDouble(&numeric);
    const bool withRoom = keyType != QLatin1String("O") && m_guestNums;
    const QString departure = attr(QStringLiteral("GuestDeparture"));
    const QString departureTime = attr(QStringLiteral("DepartureTime"));
    const QString room = attr(QStringLiteral("RoomNum"));
    const QHash<QString, QString> values{
        {QStringLiteral("Room"), room},
        {QStringLiteral("Command"), command},
        {QStringLiteral("Suite"), suite},
        {QStringLiteral("Access"), access},
        {QStringLiteral("Count"),
         AlignLeft(!m_keyAnswers && numeric && keys != 0 ? count : QStringLiteral("1"), QStringLiteral("1"), 1, true)},
        {QStringLiteral("Encoder"), encoderOf(attr(QStringLiteral("KeyCoder")))},
        {QStringLiteral("Expiry"), departure.isEmpty() ? DdMmYy(GetDateYymmdd()) : DdMmYy(departure)},
        {QStringLiteral("GuestNum"), withRoom ? attr(QStringLiteral("GuestNum")) : QStringLiteral("0")},
        {QStringLiteral("Time"),
         AlignLeft(departureTime.isEmpty() ? m_coTime : departureTime, QStringLiteral("0"), 3, true)},
        {QStringLiteral("RoomFlag"), withRoom ? QStringLiteral("1") : QStringLiteral("0")},
        {QStringLiteral("GuestRoom"), withRoom ? room : QStringLiteral("0")},
    };
    if (m_keyAnswers) {
        // The request an answer of its encoder completes, until a newer
        // one takes the line.
        m_pendingCoder = encoderOf(attr(QStringLiteral("KeyCoder")));
        m_pendingRequest = m_xmlOut.Xml(false);
    }
    sendRecord(mstRecords().write(QStringLiteral("Key"), values, 0) + Cr, piResult);
}

void ParseMSTClass::keyDelete(qint32 &piResult)
{
    outAction(QStringLiteral("KeyDelete"));
    if (m_keyAnswers)
        answerRequest(QStringLiteral("KeyAnswer"), QStringLiteral("OK"), QString());
    const QString share = attr(QStringLiteral("GuestShareflag"));
    if (m_guestNums && !share.isEmpty() && share != QLatin1String("N"))
        return;
    const QString type = attr(QStringLiteral("RequestType")).trimmed();
    bool numeric = false;
    const int requestType = type.isEmpty() ? 0 : type.toInt(&numeric);
    if (!type.isEmpty() && !numeric)
        throw RaisedError(Parse_InvAttrValue, QString(), QStringLiteral("Invalid RequestType:\"%1\"").arg(type));
    const QHash<QString, QString> values{
        {QStringLiteral("Room"), attr(QStringLiteral("RoomNum"))},
        {QStringLiteral("Flag"), (requestType & 8) != 0 ? QStringLiteral("0") : QStringLiteral("1")},
    };
    sendRecord(mstRecords().write(QStringLiteral("Delete"), values, 0) + Cr, piResult);
}

void ParseMSTClass::receiveRecord(const QString &record)
{
    const QString type = record.left(2);
    if (type == QLatin1String("21")) {
        const QDateTime now = EventLoop::current().now();
        const QHash<QString, QString> values{
            {QStringLiteral("Date"), now.toString(QStringLiteral("ddMMyy"))},
            {QStringLiteral("Time"), now.toString(QStringLiteral("HHmmss"))},
        };
        queueRecord(mstRecords().write(QStringLiteral("DateTime"), values, 0) + Cr, 4);
    } else if (type == QLatin1String("22")) {
        keyAnswer(record);
    } else if (type == QLatin1String("23")) {
        const QString code = record.mid(6, 2);
        if (code < QLatin1String("61") || code > QLatin1String("69"))
            return;
        ActionRecord equipment = inAction(QStringLiteral("RoomEquipment"));
        SetRecAttr(equipment, QStringLiteral("RoomNum"), TrimLeadZeros(record.mid(2, 4)));
        SetRecAttr(equipment, QStringLiteral("RoomStatus"), code.right(1));
        raiseAction(equipment);
    } else if (type == QLatin1String("24")) {
        posting(record.mid(25, 4), record.mid(2, 4), record);
    } else if (type == QLatin1String("25")) {
        posting(record.mid(25, 4), record.mid(38, 2), record);
    } else if (type == QLatin1String("26")) {
        posting(record.mid(2, 4), record.mid(23, 2), record);
    }
}

void ParseMSTClass::posting(const QString &room, const QString &article, const QString &stamp)
{
    ActionRecord post = inAction(QStringLiteral("PostSimple"));
    SetRecAttr(post, QStringLiteral("PostType"), QStringLiteral("M"));
    SetRecAttr(post, QStringLiteral("MinibarArtNum"), QStringLiteral("1"));
    SetRecAttr(post, QStringLiteral("RoomNum"), room);
    SetRecAttr(post, QStringLiteral("MinibarArticle"), article.trimmed());
    SetRecAttr(post, QStringLiteral("Date"), ExtractYymmdd(stamp, 11, 9, 7, true, QString()));
    SetRecAttr(post, QStringLiteral("Time"), ExtractHhnnss(stamp, 13, 15, 17));
    raiseAction(post);
}

void ParseMSTClass::keyAnswer(const QString &record)
{
    if (!m_keyAnswers)
        return;
    const QString encoder = record.mid(6, 1);
    if (encoder.isEmpty() || encoder != m_pendingCoder) {
        monitor(MonMessLvl2, QStringLiteral("Received key answer with unexpected encoder number"));
        return;
    }
    // A second answer for the same request no longer matches.
    m_pendingCoder.clear();
    if (takeAnswered(encoder, true) != KeyEncoderPool::Answer::Found) {
        // The line was given to no newer request yet: still this one's.
        m_xmlOut.LoadXml(m_pendingRequest);
        m_xmlOut.SelectRootElement();
    }
    const auto [status, text] = statusText(QStringLiteral("result"), record.mid(7, 1));
    if (!text.isEmpty())
        monitor(MonMessLvl3, text);
    ActionRecord answer = replyTo(QStringLiteral("KeyAnswer"), status, text);
    SetRecAttr(answer, QStringLiteral("Track2"), record.mid(16, 37));
    raiseAction(answer);
}

QString ParseMSTClass::GetMonMask(const Variant &psBuffer)
{
    // The track of a key answer is shown masked.
    const QString text = DeviceDriverClass::GetMonMask(psBuffer);
    const qsizetype at = text.indexOf(QLatin1String("22"));
    if (at < 0 || text.size() < at + 17)
        return text;
    return maskedRecord(text, {{QStringLiteral("Track2"), text.mid(at + 16, 37).trimmed()}});
}

} // namespace qor
