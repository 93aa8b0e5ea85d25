// The HLS door-lock driver.
#include "drivers/doorlock/ParseHLSClass.h"

#include "actions/XmlLogicModule.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "drivers/doorlock/DoorLockProfile.h"
#include "drivers/doorlock/KeyReplies.h"
#include "embedded/HlsDriverTable.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"

namespace qor {

namespace {

const DriverTable &hlsTable()
{
    static const DriverTable table(QStringLiteral("HLS"), data::HlsDriverTable, data::HlsDriverTableSize);
    return table;
}

DriverProfile hlsProfile()
{
    DriverProfile profile = DoorLockProfile(QStringLiteral("ParseHLSClass"), QStringLiteral("1.3"));
    profile.startRequestInXmlIn = true;
    profile.keepUndelivered = true;
    profile.keepNoticesOnly = true;
    // An action the lock system has no record for ends with the keep step
    // too.
    profile.keepUnhandled = true;
    return profile;
}

constexpr qint32 DefaultTimeOutSeconds = 30;
const QString TrackError = QStringLiteral("Key error: unable to build track2 (1)");

// The value of the first field of the tag.
bool TagValue(const QString &fields, const QString &tag, QString &value)
{
    for (const QString &field : fields.split(u'|')) {
        if (!field.isEmpty() && field.left(2) == tag) {
            value = field.mid(2);
            return true;
        }
    }
    value.clear();
    return false;
}

} // namespace

ParseHLSClass::ParseHLSClass(QObject *parent)
    : EncoderLockDriver(hlsProfile(), hlsTable(), parent)
{
    m_pool.setTimeOutSeconds(DefaultTimeOutSeconds);
    showAddedEncoders(true);
}

ParseHLSClass::~ParseHLSClass() = default;

void ParseHLSClass::initOptions()
{
    m_parking = m_fktLogo == QLatin1String("HLS_CAP");
    m_coTime = plainOption(QStringLiteral("CO_Time_Default"));
    readPoolOptions();
}

bool ParseHLSClass::schemaCondition(const QString &name) const
{
    if (name == QLatin1String("Keys"))
        return m_fktLogo != QLatin1String("HLS_CAP");
    return true;
}


QString ParseHLSClass::BuildTrack2(const QString &pathId, const QString &roomNum, const QString &guestNum)
{
    return AlignLeft(pathId, QStringLiteral(" "), 1, true) + AlignRight(roomNum, QStringLiteral("0"), 7, true)
           + AlignRight(guestNum, QStringLiteral("0"), 8, true);
}

QString ParseHLSClass::guestRecord(const QString &action) const
{
    const auto has = [this](const char *name) { return HasValue(m_xmlOut.GetAttrNameVal(QString::fromLatin1(name))); };
    const auto hasText
        = [this](const char *name) { return HasText(m_xmlOut.GetAttrNameVal(QString::fromLatin1(name))); };
    const auto value = [this](const char *name) { return attr(QString::fromLatin1(name)); };
    const QString room = QStringLiteral("RN") + value("RoomNum").trimmed();
    const QString guest = QStringLiteral("G#") + value("GuestNum").trimmed();
    if (action == QLatin1String("GuestOut")) {
        const QString share = has("GuestShareflag") ? value("GuestShareflag") : QStringLiteral("N");
        return QStringLiteral("GO|") + room + (share != QLatin1String("N") ? u'|' + guest : QString());
    }
    QStringList fields;
    if (action == QLatin1String("GuestIn")) {
        const QString path = has("PathId") ? value("PathId") : QStringLiteral("1");
        const QString share = value("GuestShareflag") == QLatin1String("Y") ? QStringLiteral("Y") : QStringLiteral("N");
        fields = {QStringLiteral("GI"), room, guest, QStringLiteral("KGR"),
                  QStringLiteral("$2") + BuildTrack2(path, value("RoomNum"), value("GuestNum"))};
        if (hasText("KeyOptions"))
            fields.append(QStringLiteral("KO") + value("KeyOptions").trimmed());
        fields.append(QStringLiteral("GS") + share);
    } else {
        fields = {QStringLiteral("GC"), room, guest};
        if (hasText("KeyOptions"))
            fields.append(QStringLiteral("KO") + value("KeyOptions").trimmed());
    }
    const QString name = has("GuestFormattedname") ? value("GuestFormattedname")
                         : has("GuestName")        ? value("GuestName")
                                                   : QStringLiteral(" ");
    qsizetype end = name.size();
    while (end > 0 && name.at(end - 1) == u' ')
        --end;
    if (HasText(Variant(name)))
        fields.append(QStringLiteral("GN") + name.left(end));
    if (hasText("GuestDeparture"))
        fields.append(QStringLiteral("GD") + AlignLeft(value("GuestDeparture"), QStringLiteral("0"), 6, true)
                      + (HasText(Variant(m_coTime)) ? AlignLeft(m_coTime, QStringLiteral("0"), 4, true) : QString()));
    return fields.join(u'|');
}

QString ParseHLSClass::keyRecord() const
{
    return QStringLiteral("KR|KC") + attr(QStringLiteral("KeyCoder")) + QStringLiteral("|WS")
           + attr(QStringLiteral("WSNum")) + QStringLiteral("|K#1|$2")
           + BuildTrack2(attr(QStringLiteral("PathId")), attr(QStringLiteral("RoomNum")),
                         attr(QStringLiteral("GuestNum")));
}

bool ParseHLSClass::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("GuestIn") || action == QLatin1String("GuestdataChange")
        || action == QLatin1String("GuestOut")) {
        sendRecord(guestRecord(action), piResult);
    } else if (m_parking && (action == QLatin1String("KeyRequest") || action == QLatin1String("CancelRequest"))) {
        return false;
    } else {
        return EncoderLockDriver::sendAction(action, piResult);
    }
    return true;
}

void ParseHLSClass::sendTaken(qint32 &piResult)
{
    sendRecord(keyRecord(), piResult);
}

void ParseHLSClass::receiveRecord(const QString &record)
{
    const QString type = record.left(2);
    const QString fields = record.mid(3);
    QString first;
    QString second;
    if (type == QLatin1String("KA")) {
        const bool hasCoder = TagValue(fields, QStringLiteral("KC"), first);
        const bool hasStatus = TagValue(fields, QStringLiteral("AS"), second);
        if (!hasCoder) {
            monitor(MonMessLvl2, QStringLiteral("Warning: Received record without encoder information"));
            return;
        }
        if (!hasStatus) {
            monitor(MonMessLvl2, QStringLiteral("Warning: Received record without answer status"));
            return;
        }
        if (!m_pool.knows(first)) {
            monitor(MonMessLvl2, QStringLiteral("Warning: Received record for undefined encoder"));
            return;
        }
        KeyEncoderPool::Request request;
        if (m_pool.answer(first, request) != KeyEncoderPool::Answer::Found) {
            monitor(MonMessLvl2, QStringLiteral("Warning: Received record for unused encoder"));
            return;
        }
        loadXmlOut(request.document);
        ActionRecord reply = KeyReplyOf(outAction(QStringLiteral("KeyRequest")), QStringLiteral("KeyAnswer"));
        SetRecAttr(reply, QStringLiteral("Track2"),
                   BuildTrack2(attr(QStringLiteral("PathId")), attr(QStringLiteral("RoomNum")),
                               attr(QStringLiteral("GuestNum"))));
        SetRecAttr(reply, QStringLiteral("AnswerStat"), second);
        raiseAction(reply);
    } else if (type == QLatin1String("RE")) {
        if (!TagValue(fields, QStringLiteral("RN"), first)) {
            monitor(MonMessLvl2, QStringLiteral("Warning: Received RE record without room number"));
            return;
        }
        if (!TagValue(fields, QStringLiteral("RS"), second)) {
            monitor(MonMessLvl2, QStringLiteral("Warning: Received RE record without room status"));
            return;
        }
        ActionRecord equipment = inAction(QStringLiteral("RoomEquipment"));
        SetRecAttr(equipment, QStringLiteral("RoomNum"), first);
        SetRecAttr(equipment, QStringLiteral("RoomStatus"), second);
        raiseAction(equipment);
    } else {
        monitor(MonMessLvl4, QStringLiteral("Warning: Received unexpected record type"));
    }
}

} // namespace qor
