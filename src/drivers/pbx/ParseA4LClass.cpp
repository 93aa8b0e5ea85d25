// The A4L driver.
#include "drivers/pbx/ParseA4LClass.h"

#include "actions/XmlLogicModule.h"
#include "core/CheckedArithmetic.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "embedded/A4lDriverTable.h"
#include "monitor/MonLineTags.h"

namespace qor {

namespace {

// RequestType of postings and room states: the room field holds an extension.
constexpr qint32 ExtensionNumber = 16;

const DriverTable &a4lTable()
{
    static const DriverTable table(QStringLiteral("A4L"), data::A4lDriverTable, data::A4lDriverTableSize);
    return table;
}

DriverProfile a4lProfile()
{
    DriverProfile profile;
    profile.className = QStringLiteral("ParseA4LClass");
    profile.version = QStringLiteral("1.1");
    profile.interfaceFamily = QStringLiteral("PB");
    profile.linkRecordsInXmlIn = true;
    profile.dataThrough = false;
    return profile;
}


} // namespace

ParseA4LClass::ParseA4LClass(QObject *parent)
    : DeviceDriverClass(a4lProfile(), a4lTable(), parent)
    , m_records(a4lTable())
{}

ParseA4LClass::~ParseA4LClass() = default;

void ParseA4LClass::initOptions()
{
    m_useUnits = plainOption(QStringLiteral("UseUnits"));
    bool ok = false;
    const int selector = option(QStringLiteral("_SendRoomOrGuestNumber")).trimmed().toInt(&ok);
    // A 16-bit setting: a number beyond it is the overflow error of the
    // Init, never another selector ("65536" is not 0).
    m_numberSelector = ok ? FitOrOverflow<qint16>(selector) : 0;
    m_voicemailFlag = option(QStringLiteral("_VoicemailFlag"));
    if (m_voicemailFlag == QLatin1String("0"))
        m_voicemailFlag = QStringLiteral(" ");
}

QString ParseA4LClass::ConvertA4LDuration(const QString &psTime)
{
    bool minutesOk = false, secondsOk = false;
    const int minutes = psTime.left(3).trimmed().toInt(&minutesOk);
    const int seconds = psTime.mid(3, 2).trimmed().toInt(&secondsOk);
    if (!minutesOk || !secondsOk || minutes < 0 || seconds < 0)
        return QStringLiteral("000000");
    const auto two = [](int n) { return AlignRight(QString::number(n), QStringLiteral("0"), 2); };
    return two(minutes / 60) + two(minutes % 60) + two(seconds);
}

QString ParseA4LClass::AmountInMinorUnits(const QString &field)
{
    QString amount = TrimLeadZeros(field.trimmed()).trimmed();
    if (amount.isEmpty())
        return QStringLiteral("0");
    amount.replace(u',', u'.');
    const qsizetype dot = amount.indexOf(u'.');
    if (dot >= 0)
        amount = (amount.left(dot) + amount.mid(dot + 1) + QStringLiteral("000")).left(dot + 2);
    else
        amount += QStringLiteral("00");
    amount = TrimLeadZeros(amount);
    return amount.isEmpty() ? QStringLiteral("0") : amount;
}

QString ParseA4LClass::UnitsOf(const QString &field)
{
    QString units;
    for (QChar c : field) {
        if (c == u'.')
            break;
        if (c.isDigit())
            units += c;
    }
    units = TrimLeadZeros(units);
    return units.isEmpty() ? QStringLiteral("0") : units;
}

// ------------------------------------------------------------ to the switch

QString ParseA4LClass::flag(const QString &name) const
{
    const QString value = attr(name);
    return value.isEmpty() ? QStringLiteral("N") : value;
}

QString ParseA4LClass::guestName() const
{
    QString name = attr(QStringLiteral("GuestFormattedname"));
    if (name.isEmpty())
        name = attr(QStringLiteral("GuestName"));
    for (QChar c : {u'*', u'#', u'/', u'\\'})
        name.remove(c);
    return name;
}

QString ParseA4LClass::vip() const
{
    const QString code = vipCode(attr(QStringLiteral("GuestVip")));
    return code < QLatin1String("0") || code > QLatin1String("9") ? QStringLiteral("0") : code;
}

bool ParseA4LClass::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("GuestIn"))
        sendModification(Kind::GuestIn, attr(QStringLiteral("RoomNum")), piResult);
    else if (action == QLatin1String("GuestdataChange"))
        sendGuestdataChange(piResult);
    else if (action == QLatin1String("GuestOut"))
        sendGuestOut(piResult);
    else if (action == QLatin1String("RoomEquipment"))
        sendRoomEquipment(piResult);
    else if (action == QLatin1String("WakeupSet"))
        sendModification(Kind::WakeupSet, attr(QStringLiteral("RoomNum")), piResult);
    else if (action == QLatin1String("WakeupClear"))
        sendModification(Kind::WakeupClear, attr(QStringLiteral("RoomNum")), piResult);
    else
        return false;
    return true;
}

void ParseA4LClass::sendModification(Kind kind, const QString &room, qint32 &piResult)
{
    QHash<QString, QString> fields;
    fields.insert(QStringLiteral("RoomNum"), room);
    if (kind == Kind::GuestIn || kind == Kind::GuestdataChange) {
        fields.insert(QStringLiteral("Name"), guestName());
        const QString language = langCode(attr(QStringLiteral("GuestLanguage")));
        fields.insert(QStringLiteral("Language"), language.isEmpty() ? QStringLiteral("E") : language);
        fields.insert(QStringLiteral("Vip"), vip());
    }
    switch (kind) {
    case Kind::GuestIn:
        fields.insert(QStringLiteral("Number"),
                      attr(m_numberSelector == 0 ? QStringLiteral("GuestNum") : QStringLiteral("RoomNum")));
        fields.insert(QStringLiteral("Mark"), QStringLiteral("05"));
        fields.insert(QStringLiteral("Sequence"), QStringLiteral("00001"));
        fields.insert(QStringLiteral("Voicemail"), m_voicemailFlag);
        break;
    case Kind::RoomEquipment: {
        const QString classOfService = attr(QStringLiteral("ClassofService"));
        if (HasRealValue(Variant(classOfService)))
            fields.insert(QStringLiteral("Mark"), flagNumber(classOfService, QStringLiteral("ClassofService")) == 0
                                                      ? QStringLiteral("02")
                                                      : QStringLiteral("05"));
        const QString lamp = attr(QStringLiteral("MessageLightstatus"));
        if (HasRealValue(Variant(lamp)))
            fields.insert(QStringLiteral("Lamp"), flagNumber(lamp, QStringLiteral("MessageLightstatus")) == 1
                                                      ? QStringLiteral("1")
                                                      : QStringLiteral("0"));
        break;
    }
    case Kind::WakeupSet:
        fields.insert(QStringLiteral("Sequence"),
                      AlignLeft(attr(QStringLiteral("Time")).left(4), QStringLiteral("0"), 4));
        break;
    case Kind::WakeupClear:
        fields.insert(QStringLiteral("Sequence"), QStringLiteral("0000"));
        break;
    case Kind::GuestdataChange:
        break;
    }
    sendRecord(m_records.write(QStringLiteral("M"), fields, 0), piResult);
}

void ParseA4LClass::sendRoomReleased(const QString &room, qint32 &piResult)
{
    sendRecord(m_records.write(QStringLiteral("D"), {{QStringLiteral("RoomNum"), room}}, 0), piResult);
}

void ParseA4LClass::sendGuestdataChange(qint32 &piResult)
{
    const QString room = attr(QStringLiteral("RoomNum"));
    const QString oldRoom = attr(QStringLiteral("RoomOldNum"));
    if (oldRoom.trimmed().isEmpty()) {
        sendModification(Kind::GuestdataChange, room, piResult);
        return;
    }
    const bool sharedBefore = flag(QStringLiteral("GuestShareflagOld")) != QLatin1String("N");
    const bool sharedNow = flag(QStringLiteral("GuestShareflag")) != QLatin1String("N");
    if (!sharedBefore && !sharedNow) {
        sendRecord(m_records.write(QStringLiteral("Y"),
                                   {{QStringLiteral("RoomOldNum"), oldRoom}, {QStringLiteral("RoomNum"), room}}, 0),
                   piResult);
    } else if (!sharedBefore) {
        // The guest leaves a room of their own for one shared with others:
        // the room left is released, the sharer of the new one stays.
        sendRoomReleased(oldRoom, piResult);
        sendModification(Kind::GuestdataChange, room, piResult);
    } else if (!sharedNow) {
        sendModification(Kind::GuestIn, room, piResult);
    } else {
        sendModification(Kind::GuestdataChange, room, piResult);
    }
}

void ParseA4LClass::sendGuestOut(qint32 &piResult)
{
    if (flag(QStringLiteral("SwapFlag")) == QLatin1String("Y")
        || flag(QStringLiteral("GuestShareflag")) == QLatin1String("N"))
        sendRoomReleased(attr(QStringLiteral("RoomNum")), piResult);
}

void ParseA4LClass::sendRoomEquipment(qint32 &piResult)
{
    if (!HasRealValue(Variant(attr(QStringLiteral("ClassofService"))))
        && !HasRealValue(Variant(attr(QStringLiteral("MessageLightstatus")))))
        return;
    sendModification(Kind::RoomEquipment, attr(QStringLiteral("RoomNum")), piResult);
}

// ------------------------------------------------------------ from the switch

void ParseA4LClass::receiveRecord(const QString &record)
{
    if (record.startsWith(u'V')) {
        if (record.mid(1, 1) != QLatin1String("M"))
            return;
        const QString state = record.mid(8, 1);
        if (record.size() >= 9 && state != QLatin1String("1") && state != QLatin1String("0")) {
            monitor(MonMessLvl3, QStringLiteral("Unexpected voicemail status. Record will be ignored."));
            return;
        }
    }
    if (!receiveFixed(m_records, record, 0))
        monitor(MonMessLvl4, QStringLiteral("Record not supported."));
}

void ParseA4LClass::completeFixed(const FixedRecordTable::InLayout &layout, ActionRecord &action)
{
    SetRecAttr(action, QStringLiteral("RequestType"), QString::number(ExtensionNumber));
    if (layout.action != QLatin1String("PostSimple"))
        return;
    bool numeric = false;
    const qint64 useUnits = m_useUnits.trimmed().toLongLong(&numeric);
    if (!numeric)
        throw RaisedError(Parse_Global, QString(), QStringLiteral("Error converting ActionType"));
    const QString amount = GetRecAttr(action, QStringLiteral("TotalAmount")).toString();
    SetRecAttr(action, QStringLiteral("Duration"),
               ConvertA4LDuration(GetRecAttr(action, QStringLiteral("Duration")).toString()));
    if (useUnits == 1) {
        SetRecAttr(action, QStringLiteral("PostType"), QStringLiteral("C"));
        SetRecAttr(action, QStringLiteral("TotalAmount"), AmountInMinorUnits(amount));
    } else {
        SetRecAttr(action, QStringLiteral("PostType"), QStringLiteral("T"));
        SetRecAttr(action, QStringLiteral("TotalAmount"), Variant());
        SetRecAttr(action, QStringLiteral("MeterPulse"), UnitsOf(amount));
    }
}

} // namespace qor
