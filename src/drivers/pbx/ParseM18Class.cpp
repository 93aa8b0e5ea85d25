// The M18 driver.
#include "drivers/pbx/ParseM18Class.h"

#include "actions/XmlLogicModule.h"
#include "core/AmountFormat.h"
#include "core/DateTimeFormat.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "embedded/M18DriverTable.h"
#include "monitor/MonLineTags.h"

namespace qor {

namespace {

// Either bit in the result word marks a record that did not get through; sendRoomEquipment tests
// both at once.
constexpr qint32 Undelivered = 4 | 8;
// receiveStatus reads the kind at offset 48 and its value from offset 49, so a record of 50
// characters has at least one character of each.
constexpr qsizetype LeastRecordLength = 50;

const DriverTable &m18Table()
{
    // Built on the first call and then shared by all instances of the driver, so it must stay
    // constant.
    static const DriverTable table(QStringLiteral("M18"), data::M18DriverTable, data::M18DriverTableSize);
    return table;
}

DriverProfile m18Profile()
{
    DriverProfile profile;
    profile.className = QStringLiteral("ParseM18Class");
    profile.version = QStringLiteral("1.0");
    profile.interfaceFamily = QStringLiteral("PB");
    profile.linkRecordsInXmlIn = true;
    profile.dataThrough = false;
    profile.guardedSend = false;
    profile.keepUndelivered = false;
    // A Send that fails is reported and leaves the result word alone: the
    // action counts as delivered unless the layers below said otherwise.
    profile.failedSendBit = false;
    return profile;
}


} // namespace

ParseM18Class::ParseM18Class(QObject *parent) : DeviceDriverClass(m18Profile(), m18Table(), parent) {}

ParseM18Class::~ParseM18Class() = default;

// Reads from m_action, so a branch of sendAction has to store its action before anything here or
// in room() is called; otherwise the members of the previous action would be read.
QString ParseM18Class::value(const QString &name) const
{
    return MemberText(m_action, name);
}

// The room stands left-aligned in a field of four filled with blanks: room 101 gives "101 ", and a
// check-in record reads "I101 ".
QString ParseM18Class::room() const
{
    return AlignLeft(value(QStringLiteral("RoomNum")), QStringLiteral(" "), 4, true);
}

// The return value says only whether the action is known here, not whether a record went out;
// delivery is reported through piResult. An unknown action leaves m_action as it was.
bool ParseM18Class::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("GuestIn")) {
        m_action = outAction(action);
        OnSend(u'I' + room(), piResult);
    } else if (action == QLatin1String("GuestOut")) {
        m_action = outAction(action);
        // A missing share flag counts as not shared. With any value but N the room keeps a guest,
        // so no check-out record is written, yet the action still counts as handled.
        const QString share = value(QStringLiteral("GuestShareflag"));
        if (!HasValue(Variant(share)) || share == QLatin1String("N"))
            OnSend(u'O' + room(), piResult);
    } else if (action == QLatin1String("RoomEquipment")) {
        m_action = outAction(action);
        sendRoomEquipment(piResult);
    } else if (action == QLatin1String("WakeupSet")) {
        m_action = outAction(action);
        // Without a time there is nothing to program: the monitor gets a line, piResult stays
        // untouched and the action is finished. A short time is filled with zeros on the right, so
        // "06" becomes "0600".
        const QString time = value(QStringLiteral("Time"));
        if (!HasText(Variant(time))) {
            monitor(MonMessLvl2, QStringLiteral("Error: invalid wakeup time - record will not be sent."));
            return true;
        }
        OnSend(u'W' + room() + AlignLeft(time, QStringLiteral("0"), 4), piResult);
    } else if (action == QLatin1String("WakeupClear")) {
        m_action = outAction(action);
        OnSend(u'L' + room(), piResult);
    } else {
        return false;
    }
    return true;
}

// Writes one record for each member that has a value, so one action can give none, one, two or
// three. For room 101 with class of service 0, lamp 1 and do-not-disturb 0 they are "I101 ", "M101
// " and "N101 R". All share piResult, which is how the last step sees an earlier failure.
void ParseM18Class::sendRoomEquipment(qint32 &piResult)
{
    const QString classOfService = value(QStringLiteral("ClassofService"));
    // The value test comes before the conversion, so a member that is absent writes no record
    // instead of being taken for zero.
    if (HasRealValue(Variant(classOfService)))
        OnSend((realNumber(classOfService, QStringLiteral("ClassofService")) == 0 ? u'I' : u'O') + room(), piResult);
    const QString lamp = value(QStringLiteral("MessageLightstatus"));
    if (HasRealValue(Variant(lamp)))
        OnSend((realNumber(lamp, QStringLiteral("MessageLightstatus")) == 1 ? u'M' : u'Y') + room(), piResult);
    const QString dnd = value(QStringLiteral("DoNotdisturb"));
    // Once an earlier record of this action failed, do-not-disturb stays
    // back with it.
    if (HasRealValue(Variant(dnd)) && (piResult & Undelivered) == 0)
        OnSend(u'N' + room() + (realNumber(dnd, QStringLiteral("DoNotdisturb")) == 1 ? u'S' : u'R'), piResult);
}

// ----------------------------------------------------------- from the switch

void ParseM18Class::receiveRecord(const QString &record)
{
    if (record.size() < LeastRecordLength || !record.startsWith(QLatin1String("$0")))
        return;
    // Room, date and time stand at the same places in call and status records, so they are read
    // once, before the two are told apart.
    ActionRecord base = inAction(QStringLiteral("PostSimple"));
    base.setMember(QStringLiteral("RoomNum"), GetField(record, 19, 4, true));
    base.setMember(QStringLiteral("Date"), ExtractYymmdd(record, 24, 27, 30, false, QString()));
    base.setMember(QStringLiteral("Time"), ExtractHhnnss(record, 33, 36, 0));
    // This test has to come before the call fields are read: offset 48 holds the kind in a status
    // record but the first dialled digit in a call record.
    if (record.mid(13, 4) == QLatin1String("9999")) {
        receiveStatus(record, base);
        return;
    }
    base.setMember(QStringLiteral("PostType"), QStringLiteral("T"));
    base.setMember(QStringLiteral("MeterPulse"), GetLeadDigits(GetFieldEx(record, 39, 9, true, true)));
    base.setMember(QStringLiteral("DialedDigits"), GetField(record, 49, 20));
    base.setMember(QStringLiteral("Duration"), ExtractHhnnss(record, 70, 73, 76));
    raiseAction(base);
}

// The base comes by value, so the amount branch can complete it without touching the caller's
// record. A kind other than 0, 1 or 9 raises nothing.
void ParseM18Class::receiveStatus(const QString &record, ActionRecord base)
{
    const QString kind = record.mid(48, 1);
    if (kind == QLatin1String("0")) {
        ActionRecord status = inAction(QStringLiteral("RoomEquipment"));
        const QString own = GetField(record, 51, 4, true);
        // The room at offset 50 wins over the one in the common part, but only if its first
        // character is not blank; a record that ends before it falls back to the common room.
        const bool ownRoom = record.mid(50, 1) != QLatin1String(" ") && HasText(Variant(own));
        status.setMember(QStringLiteral("RoomNum"), ownRoom ? own : GetRecAttr(base, QStringLiteral("RoomNum")));
        status.setMember(QStringLiteral("RoomStatus"), record.mid(49, 1));
        raiseAction(status);
    } else if (kind == QLatin1String("1")) {
        base.setMember(QStringLiteral("PostType"), QStringLiteral("C"));
        base.setMember(QStringLiteral("TotalAmount"), AmountToDigits(GetFieldEx(record, 50, 9, true, true), 2));
        raiseAction(base);
    } else if (kind == QLatin1String("9")) {
        receiveMinibar(record, base);
    }
}

void ParseM18Class::receiveMinibar(const QString &record, const ActionRecord &base)
{
    // Each group has five characters: count, star, two for the article, and a mark. "2*17#1*23*"
    // posts 2 of article 17 and -1 of article 23, then stops at the empty third group. Trimming
    // moves the first group to offset 0, which the fixed steps of five rely on.
    const QString groups = record.mid(49, 19).trimmed();
    for (int i = 0; i < 3; ++i) {
        const QString group = groups.mid(5 * i, 5);
        // A group that is no article group (blank after fewer than three
        // articles) ends the record.
        if (group.mid(1, 1) != QLatin1String("*"))
            return;
        // The closing mark gives the sign: # posts the count as it is, * posts it negative.
        // Another mark ends the record, while postings already raised stand.
        QString count;
        const QString mark = group.mid(4, 1);
        if (mark == QLatin1String("#"))
            count = group.left(1);
        else if (mark == QLatin1String("*"))
            count = u'-' + group.left(1);
        else
            return;
        // Each article gets a fresh copy of the base, so room, date and time are the same in all
        // postings and no article member carries over.
        ActionRecord posting = base;
        posting.setMember(QStringLiteral("PostType"), QStringLiteral("M"));
        posting.setMember(QStringLiteral("MinibarArticle"), GetFieldEx(group, 3, 2, true, true));
        posting.setMember(QStringLiteral("MinibarArtNum"), count);
        raiseAction(posting);
    }
}

} // namespace qor
