// The VC1 door-lock driver.
#include "drivers/doorlock/ParseVC1Class.h"

#include "actions/XmlLogicModule.h"
#include "core/DateTimeFormat.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "drivers/doorlock/DoorLockProfile.h"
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
    DriverProfile profile = DoorLockProfile(QStringLiteral("ParseVC1Class"), QStringLiteral("1.3"));
    profile.startRequestInXmlIn = true;
    // A failed Send is reported, its result word left as it is.
    profile.failedSendBit = false;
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


QString ParseVC1Class::requestEncoder() const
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
        return u'1' + requestEncoder() + (duplicate ? u'P' : u'B') + QStringLiteral("01") + flags + room;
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
    return u'1' + requestEncoder() + (duplicate ? u'C' : u'N') + QStringLiteral("101  ") + room + u'D'
           + AlignRight(QString::number(days), QStringLiteral("0"), 2)
           + (group.isEmpty() ? QStringLiteral("0") : group.left(1))
           + (extended.isEmpty() ? QStringLiteral(" ") : extended.left(1))
           + AlignRight(QString::number(name.size()), QStringLiteral("0"), 2) + name;
}

void ParseVC1Class::sendTaken(qint32 &piResult)
{
    sendRecord(command(), piResult);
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
    if (status != QLatin1String("OK"))
        monitor(MonErrMsg, text);
    loadXmlOut(request.document);
    answerKey(status, text);
}

} // namespace qor
