// The H20 driver.
#include "drivers/pbx/ParseH20Class.h"

#include "actions/XmlLogicModule.h"
#include "core/DateTimeFormat.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "embedded/H20DriverTable.h"
#include "monitor/MonLineTags.h"

namespace qor {

namespace {

// Turns hotel actions into fixed-width switch records and switch records back into actions. On the
// way out, sendAction stores the action in m_action, and room(), guestFields() and sendWakeup()
// read their fields from that stored copy, so it must be filled before they are called. On the way
// in, receiveRecord chooses by the first two characters whether to raise an action, write a
// monitor line or ask for a resynchronisation. The options read in initOptions decide which schema
// parts apply and whether swap requests are followed.
constexpr qint32 ResyncRequestType = 8 | 32 | 256;

const DriverTable &h20Table()
{
    // Built on the first call and then shared by all H20 driver objects.
    static const DriverTable table(QStringLiteral("H20"), data::H20DriverTable, data::H20DriverTableSize);
    return table;
}

DriverProfile h20Profile()
{
    DriverProfile profile;
    profile.className = QStringLiteral("ParseH20Class");
    profile.version = QStringLiteral("1.1");
    profile.interfaceFamily = QStringLiteral("PB");
    profile.linkRecordsInXmlIn = true;
    // An undelivered action is not kept; the start record is repeated instead.
    profile.keepUndelivered = false;
    return profile;
}

QString text(const QString &value, qint32 n)
{
    return AlignLeft(value, QStringLiteral(" "), n, true);
}

} // namespace

ParseH20Class::ParseH20Class(QObject *parent) : DeviceDriverClass(h20Profile(), h20Table(), parent) {}

ParseH20Class::~ParseH20Class() = default;

void ParseH20Class::initOptions()
{
    m_allowDbSwap = option(QStringLiteral("_AllowDbSwap"));
    m_sendNameChange = option(QStringLiteral("_SendNameChange"));
}

// A name without a test here holds, so a new optional schema part stays on until it gets one. The
// names part needs an exact Y, while swap holds for everything but N.
bool ParseH20Class::schemaCondition(const QString &name) const
{
    if (name == QLatin1String("names"))
        return m_sendNameChange == QLatin1String("Y");
    if (name == QLatin1String("swap"))
        return m_allowDbSwap != QLatin1String("N");
    return true;
}

QString ParseH20Class::linkStartProbe() const
{
    return QStringLiteral("210");
}

// The digit differs from the class: 0 and 2 stay as they are, 1 becomes 3, and everything else, 3
// included, becomes 1. Class 1 for room 205 thus goes out as 143 and the room.
QChar ParseH20Class::ClassDigit(const QString &classOfService)
{
    const QString v = StripStar(Variant(classOfService)).toString();
    if (v == QLatin1String("0"))
        return u'0';
    if (v == QLatin1String("1"))
        return u'3';
    if (v == QLatin1String("2"))
        return u'2';
    return u'1';
}

QString ParseH20Class::value(const QString &name) const
{
    return MemberText(m_action, name);
}

// A missing flag reads as N, so a check-out without GuestShareflag is still sent.
QString ParseH20Class::flagOf(const QString &name) const
{
    const QString v = value(name);
    return HasValue(Variant(v)) ? v : QStringLiteral("N");
}

QString ParseH20Class::room() const
{
    return text(value(QStringLiteral("RoomNum")), 4);
}

// Yields 22 columns: 17 for the name, 4 for the language and 1 for the VIP mark. The check-out
// record fills the same 22 with blanks, so the two widths must change together.
QString ParseH20Class::guestFields() const
{
    QString name = value(QStringLiteral("GuestFormattedname"));
    if (!HasValue(Variant(name))) {
        const QString last = value(QStringLiteral("GuestName"));
        const QString first = value(QStringLiteral("GuestFirstname"));
        // Smith and Ann give "Smith, Ann"; without a first name the comma and the blank stay at
        // the end.
        if (HasValue(Variant(last)))
            name = last.trimmed() + QStringLiteral(", ") + (HasValue(Variant(first)) ? first.trimmed() : QString());
        else
            name = QStringLiteral(" ");
    }
    // The code is compared as text: an empty code or 0 leaves the column blank, 1 sets the V.
    const QString vip = vipCode(value(QStringLiteral("GuestVip")));
    return text(name, 17) + text(langCode(value(QStringLiteral("GuestLanguage"))).trimmed(), 4)
           + (vip > QLatin1String("0") ? u'V' : u' ');
}

// The return value tells whether the action is known, not whether a record was written: a
// check-out that sends nothing still returns true.
bool ParseH20Class::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("GuestIn")) {
        m_action = outAction(action);
        QString classOfService = value(QStringLiteral("ClassofService"));
        // A missing class is taken as 3, the one class for which no class record follows the
        // check-in.
        if (!HasValue(Variant(classOfService)))
            classOfService = QStringLiteral("3");
        const bool swap = flagOf(QStringLiteral("SwapFlag")) == QLatin1String("Y");
        sendRecord((swap ? QStringLiteral("103") : QStringLiteral("101")) + room() + guestFields(), piResult);
        if (StripStar(Variant(classOfService)).toString() != QLatin1String("3"))
            sendRecord(QStringLiteral("14") + ClassDigit(classOfService) + room(), piResult);
    } else if (action == QLatin1String("GuestdataChange")) {
        m_action = outAction(action);
        sendRecord(QStringLiteral("110") + room() + guestFields(), piResult);
    } else if (action == QLatin1String("GuestOut")) {
        m_action = outAction(action);
        const bool swap = flagOf(QStringLiteral("SwapFlag")) == QLatin1String("Y");
        // A swap is always sent, as 104. An ordinary check-out goes out only when the share flag
        // is N or missing.
        if (swap || flagOf(QStringLiteral("GuestShareflag")) == QLatin1String("N"))
            sendRecord((swap ? QStringLiteral("104") : QStringLiteral("102")) + room() + QString(22, u' '), piResult);
    } else if (action == QLatin1String("RoomEquipment")) {
        m_action = outAction(action);
        const QString classOfService = value(QStringLiteral("ClassofService"));
        if (HasRealValue(Variant(classOfService)))
            sendRecord(QStringLiteral("14") + ClassDigit(classOfService) + room(), piResult);
        const QString lamp = value(QStringLiteral("MessageLightstatus"));
        if (HasRealValue(Variant(lamp)))
            sendRecord(QStringLiteral("13")
                           + (StripStar(Variant(lamp)).toString() == QLatin1String("1") ? u'1' : u'0') + room(),
                       piResult);
    } else if (action == QLatin1String("WakeupSet") || action == QLatin1String("WakeupClear")) {
        m_action = outAction(action);
        sendWakeup(action == QLatin1String("WakeupSet"), piResult);
    } else {
        return false;
    }
    return true;
}

void ParseH20Class::sendWakeup(bool set, qint32 &piResult)
{
    const QString time = value(QStringLiteral("Time"));
    // Clearing needs a time as well as setting. Time 0730 for room 205 gives 151, the room padded
    // to four columns, then 0730; seconds are left out.
    if (!HasText(Variant(time)))
        return;
    sendRecord((set ? QStringLiteral("151") : QStringLiteral("150")) + room()
                   + AlignRight(time.mid(0, 2), QStringLiteral(" "), 2, true)
                   + AlignRight(time.mid(2, 2), QStringLiteral(" "), 2, true),
               piResult);
}

// ----------------------------------------------------------- from the switch

void ParseH20Class::receiveRecord(const QString &record)
{
    const QString code = record.left(2);
    if (code == QLatin1String("12")) {
        ActionRecord status = inAction(QStringLiteral("RoomEquipment"));
        status.setMember(QStringLiteral("RoomStatus"), record.mid(2, 1));
        status.setMember(QStringLiteral("RoomNum"), GetField(record, 4, 4));
        status.setMember(QStringLiteral("UserID"), GetFieldEx(record, 8, 6, false, false));
        try {
            // The action is raised before the answer is queued, because its outcome decides the
            // answer: 201 when it was taken, 200 when it raised an error. Both repeat the first
            // three characters received, so 123 is answered with 201123. The error is thrown on
            // after the refusal is queued, so the caller still sees it.
            raiseAction(status);
        } catch (const RaisedError &) {
            queueRecord(QStringLiteral("200") + record.left(3), 4, false);
            throw;
        }
        queueRecord(QStringLiteral("201") + record.left(3), 4, false);
    } else if (code == QLatin1String("21")) {
        monitor(MonMessLvl4, QStringLiteral("Status: ") + record.mid(2));
    } else if (code == QLatin1String("22")) {
        if (m_allowDbSwap != QLatin1String("Y"))
            return;
        ActionRecord resync = inAction(QStringLiteral("DataResync"));
        // The three request bits add up to 296, sent as decimal text.
        resync.setMember(QStringLiteral("RequestType"), QString::number(ResyncRequestType));
        resync.setMember(QStringLiteral("Date"), GetDateYymmdd());
        resync.setMember(QStringLiteral("Time"), GetTimeHhnnss());
        raiseAction(resync);
    } else {
        monitor(MonMessLvl3, m_className + QStringLiteral("/Received/ - Unexpected RecordType:") + code);
    }
}

} // namespace qor
