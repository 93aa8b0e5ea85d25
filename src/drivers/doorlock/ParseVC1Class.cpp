// The VC1 door-lock driver.
#include "drivers/doorlock/ParseVC1Class.h"

#include "actions/XmlLogicModule.h"
#include "core/DateTimeFormat.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "drivers/doorlock/KeyReplies.h"
#include "embedded/Vc1DriverTable.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"

namespace qor {

namespace {

const DriverTable &vc1Table()
{
    static const DriverTable table(QStringLiteral("VC1"), data::Vc1DriverTable, data::Vc1DriverTableSize);
    return table;
}

DriverProfile vc1Profile()
{
    DriverProfile profile;
    profile.className = QStringLiteral("ParseVC1Class");
    profile.version = QStringLiteral("1.3");
    profile.interfaceFamily = QStringLiteral("DL");
    profile.dataThrough = false;
    profile.startRequestInXmlIn = true;
    profile.keepUndelivered = false;
    profile.linkRequestType = 128;
    return profile;
}

constexpr qint32 DefaultTimeOutSeconds = 10;

} // namespace

ParseVC1Class::ParseVC1Class(QObject *parent)
    : EncoderLockDriver(vc1Profile(), vc1Table(), parent)
{
    m_pool.setTimeOutSeconds(DefaultTimeOutSeconds);
    showAddedEncoders(true);
}

ParseVC1Class::~ParseVC1Class() = default;

void ParseVC1Class::initOptions()
{
    m_vc8 = m_fktLogo == QLatin1String("VC8");
    readPoolOptions();
}


QString ParseVC1Class::encoder() const
{
    // The encoder knows itself by one character, and answers with it.
    const QString coder = attr(QStringLiteral("KeyCoder"));
    return HasValue(Variant(coder)) ? coder.left(1) : QStringLiteral("1");
}

QString ParseVC1Class::command() const
{
    const auto has = [this](const char *name) { return HasValue(m_xmlOut.GetAttrNameVal(QString::fromLatin1(name))); };
    const auto value = [this](const char *name) { return attr(QString::fromLatin1(name)); };
    const bool duplicate = value("KeyType") == QLatin1String("D");
    const QString room = AlignRight(value("RoomNum"), QStringLiteral("0"), 5, true);
    if (m_vc8) {
        QString flags = AlignLeft(option(QStringLiteral("_AccessFlags")), QStringLiteral(" "), 2, true);
        for (QChar &c : flags) {
            if (c < u'A' || c > u'Z')
                c = u' ';
        }
        return u'1' + encoder() + (duplicate ? u'P' : u'B') + QStringLiteral("01") + flags + room;
    }
    qint32 days = 1;
    if (has("GuestDeparture")) {
        days = GetDayDiff(GetDateYymmdd(), value("GuestDeparture"));
        days = days < 1 ? 1 : days > 10 ? 30 : days >= 8 ? 10 : days;
    }
    const QString group = option(QStringLiteral("_AccessGroup")).trimmed();
    QString extended = option(QStringLiteral("_AccessExtended"));
    if (extended == QLatin1String("*"))
        extended = has("KeyOptions") ? value("KeyOptions").left(1) : option(QStringLiteral("_KeyOptions_Default"));
    extended = extended.trimmed();
    const QString name = (has("GuestFormattedname") ? value("GuestFormattedname")
                          : has("GuestName")        ? value("GuestName")
                                                    : QString())
                             .trimmed()
                             .left(20);
    return u'1' + encoder() + (duplicate ? u'C' : u'N') + QStringLiteral("101  ") + room + u'D'
           + AlignRight(QString::number(days), QStringLiteral("0"), 2)
           + (group.isEmpty() ? QStringLiteral("0") : group.left(1))
           + (extended.isEmpty() ? QStringLiteral(" ") : extended.left(1))
           + AlignRight(QString::number(name.size()), QStringLiteral("0"), 2) + name;
}

bool ParseVC1Class::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("KeyRequest")) {
        const QString keyType = attr(QStringLiteral("KeyType"));
        if (keyType != QLatin1String("D") && keyType != QLatin1String("N")) {
            answer(QStringLiteral("UR"), QStringLiteral("Key error: unsupported Key Type, command cancelled"));
            return true;
        }
        const QString slot = encoder();
        switch (m_pool.take({slot, m_xmlOut.Xml(false)})) {
        case KeyEncoderPool::Take::SendNow:
            sendRecord(command(), piResult);
            break;
        case KeyEncoderPool::Take::Queued:
            monitor(MonMessLvl4, QStringLiteral("Key encoder %1 busy, the request waits its turn").arg(slot));
            break;
        case KeyEncoderPool::Take::PoolFull:
            answer(QStringLiteral("UR"), QStringLiteral("Key error: unable to determine KeyEncoder-Index"));
            break;
        case KeyEncoderPool::Take::QueueFull:
            answer(QStringLiteral("BY"), QStringLiteral("Key encoder %1 busy, too many requests waiting").arg(slot));
            break;
        }
    } else if (action == QLatin1String("CancelRequest")) {
        if (!m_pool.cancel(encoder()))
            monitor(MonRecReceived, QStringLiteral("Error determining KeyEncoder-Index"));
    } else if (action == QLatin1String("LinkPmsConf")) {
        bool numeric = false;
        const double seconds = attr(QStringLiteral("DefRef1")).trimmed().toDouble(&numeric);
        if (numeric && seconds >= 0 && seconds <= 86400)
            m_pool.setTimeOutSeconds(qint32(seconds));
    }
    return true;
}

void ParseVC1Class::sendTaken(qint32 &piResult)
{
    sendRecord(command(), piResult);
}

void ParseVC1Class::answer(const QString &status, const QString &text)
{
    ActionRecord reply = KeyReplyOf(outAction(QStringLiteral("KeyRequest")), QStringLiteral("KeyAnswer"));
    SetRecAttr(reply, QStringLiteral("AnswerStat"), status);
    if (status != QLatin1String("OK")) {
        monitor(MonErrMsg, text);
        SetRecAttr(reply, QStringLiteral("ClearText"), text);
    }
    raiseAction(reply);
}

void ParseVC1Class::receiveRecord(const QString &record)
{
    const QString slot = record.mid(1, 1);
    KeyEncoderPool::Request request;
    if (m_pool.answer(slot, request) != KeyEncoderPool::Answer::Found) {
        // Unknown, or expired and answered by the controller already.
        monitor(MonErrMsg, QStringLiteral("Warning: Received command from unknown encoder"));
        return;
    }
    const auto [status, text] = KeyResultOf(vc1Table(), {record.mid(2, 1)});
    loadXmlOut(request.document);
    answer(status, text);
}

} // namespace qor
