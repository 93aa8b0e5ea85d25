// The DTW driver.
#include "drivers/pbx/ParseDTWClass.h"

#include "actions/XmlLogicModule.h"
#include "core/DateTimeFormat.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "embedded/DtwDriverTable.h"
#include "monitor/MonLineTags.h"

namespace qor {

namespace {

// Turns PMS actions into the switch's fixed-position records and cuts the switch's own records
// back into actions. Outbound, sendAction picks a handler that reads its action through outAction
// and writes by way of SendRoomRec, SendGuestRec and SendDidRec, or directly with sendRecord for
// wake-ups. Inbound, receiveRecord branches on the first two characters, and raiseAnswered ties
// the answer to the outcome of raising the action. The class keeps no state between records:
// options are read anew when needed, so what a handler sends rests on the action and the options.
const DriverTable &dtwTable()
{
    static const DriverTable table(QStringLiteral("DTW"), data::DtwDriverTable, data::DtwDriverTableSize);
    return table;
}

DriverProfile dtwProfile()
{
    DriverProfile profile;
    profile.className = QStringLiteral("ParseDTWClass");
    profile.version = QStringLiteral("1.6");
    profile.interfaceFamily = QStringLiteral("PB");
    profile.linkRecordsInXmlIn = true;
    profile.startRequestInXmlIn = true;
    profile.keepNoticesOnly = true;
    return profile;
}

// The answers of the switch's records go ahead of routed records.
constexpr qint32 AnswerPriority = 4;

// Record types of the switch that carry nothing for the PMS.
const QStringList &ignoredTypes()
{
    // Taking a type off this list changes only the monitor, where its records would then show up
    // as unexpected. 41, 60, 61, 67, 71 and 80 are also types this driver writes itself, so their
    // return from the switch passes without a line.
    static const QStringList types = {
        QStringLiteral("33"), QStringLiteral("41"), QStringLiteral("51"), QStringLiteral("53"), QStringLiteral("60"),
        QStringLiteral("61"), QStringLiteral("67"), QStringLiteral("71"), QStringLiteral("80"), QStringLiteral("83"),
        QStringLiteral("85"), QStringLiteral("87"), QStringLiteral("95"), QStringLiteral("98")};
    return types;
}

QString text(const ActionRecord &record, const QString &name)
{
    return GetRecAttr(record, name).toString();
}

// Both tests must pass. sendRoomEquipment relies on this to send nothing for an attribute without
// a real value, instead of taking it for a 0 and switching the service or the lamp.
bool realValue(const QString &value)
{
    return HasValue(Variant(value)) && HasRealValue(Variant(value));
}

// A room or other number right-aligned in four characters.
QString field4(const QString &number)
{
    return AlignRight(number, QStringLiteral(" "), 4, true);
}

// The characters at a position (from 1) of the record, as they stand.
QString at(const QString &record, qint32 position, qint32 length)
{
    // Position 1 is index 0. If the record ends early, mid gives what is left or an empty string,
    // so a comparison with a code fails quietly instead of reading past the end.
    return record.mid(position - 1, length);
}

// An extension field: trimmed, leading zeros removed.
QString extension(const QString &record, qint32 position, qint32 length)
{
    return GetField(record, position, length, true);
}

// The name the switch's display shows; the characters it reserves become
// blanks.
QString GetDisplayName(const QString &formatted, const QString &name)
{
    // The formatted name wins over the plain one, and a single blank stands in when neither has a
    // value. Each reserved character is exchanged for exactly one blank, so the length stays the
    // same: "A/B*1" becomes "A B 1".
    QString shown = HasValue(Variant(formatted)) ? formatted : HasValue(Variant(name)) ? name : QStringLiteral(" ");
    for (const QChar c : {u'*', u'#', u'/', u'\\'})
        shown.replace(c, u' ');
    return shown;
}

// The place of the result in codes selects the status, so callers must list their codes in the
// order OK, BY, NR and pass no more than three. With the codes 71, 72, 73 a result of "72" has
// index 1 and gives BY; a result not in the list gives UR.
QString wakeupStatus(const QString &result, const QStringList &codes)
{
    static const QStringList statuses = {QStringLiteral("OK"), QStringLiteral("BY"), QStringLiteral("NR")};
    const qsizetype index = codes.indexOf(result);
    return index < 0 ? QStringLiteral("UR") : statuses.at(index);
}

} // namespace

// Profile and table come from free functions because the base class needs them before any part of
// this object exists.
ParseDTWClass::ParseDTWClass(QObject *parent) : DeviceDriverClass(dtwProfile(), dtwTable(), parent) {}

ParseDTWClass::~ParseDTWClass() = default;

// GDX mode is the default: only an exact "N" turns it off, and an option that cannot be read,
// which raises an error, counts as on.
bool ParseDTWClass::IsGdxMode() const
{
    try {
        return option(QStringLiteral("_Mode_GDX")) != QLatin1String("N");
    } catch (const RaisedError &) {
        return true;
    }
}

ParseDTWClass::Equipment ParseDTWClass::FindEquipment(const ActionRecord &guest, const QString &mode)
{
    // Status 3 fits both searches. With entries of status 0 and then 3, mode "A" returns the
    // second and "U" the first. Any mode other than "A" is searched as unassigned.
    const bool assigned = mode == QLatin1String("A");
    const QList<EquipmentEntry> entries
        = equipmentEntries(text(guest, QStringLiteral("EquipmentNumber")), text(guest, QStringLiteral("EquipmentPoolId")),
                           text(guest, QStringLiteral("EquipmentStatus")), true);
    for (const EquipmentEntry &entry : entries) {
        const bool match = assigned ? entry.status >= 1 && entry.status <= 3 : entry.status == 0 || entry.status == 3;
        if (match)
            return {entry.status, entry.number};
    }
    // The default status of -1 means nothing was found. It has to stay below 0, because 0 is a
    // real status and callers test for >= 0 or < 0.
    return {};
}

void ParseDTWClass::SendGuestRec(const QString &room, const QString &language, const QString &name,
                                 const QString &suffix, bool withSuffix, qint32 &piResult)
{
    // After type, room and flag comes the name area. In GDX mode a one-character language, a blank
    // and 14 characters of the name take up the same 16 places the name fills alone otherwise, so
    // the suffix starts at the same position in both forms.
    QString record = QStringLiteral("41") + field4(room) + option(QStringLiteral("_Rec41_Flag"));
    const QString shown = AlignLeft(name, QStringLiteral(" "), 16, true);
    if (IsGdxMode())
        record += AlignLeft(language, QStringLiteral(" "), 1) + u' ' + shown.left(14);
    else
        record += shown;
    // The suffix is a field of four that is either there in full or missing altogether; an empty
    // suffix still sends blanks, which differs from a record without the field.
    if (withSuffix)
        record += AlignLeft(suffix, QStringLiteral(" "), 4, true);
    sendRecord(record, piResult);
}

void ParseDTWClass::SendGuestData(const ActionRecord &guest, const QString &suffix, qint32 &piResult)
{
    const QString language = langCode(text(guest, QStringLiteral("GuestLanguage"))).trimmed();
    SendGuestRec(text(guest, QStringLiteral("RoomNum")), language,
                 GetDisplayName(text(guest, QStringLiteral("GuestFormattedname")), text(guest, QStringLiteral("GuestName"))),
                 suffix, true, piResult);
}

// Clearing is an ordinary guest record whose language and name are blank. withSuffix decides
// whether the extension field is blanked along with them.
void ParseDTWClass::SendGuestClear(const QString &room, bool withSuffix, qint32 &piResult)
{
    SendGuestRec(room, QStringLiteral(" "), QString(), QString(), withSuffix, piResult);
}

void ParseDTWClass::SendRoomRec(const QString &type, const QString &room, const QString &value, qint32 &piResult)
{
    sendRecord(type + field4(room) + value, piResult);
}

// The parameters stand in the reverse of their order in the record: first is written before
// second. A release with second "0000", first "2001" and flag "0" gives "67200100000". Any flag
// other than "0" is written as "1".
void ParseDTWClass::SendDidRec(const QString &second, const QString &first, const QString &flag, qint32 &piResult)
{
    sendRecord(QStringLiteral("67") + field4(first) + field4(second)
                   + (flag == QLatin1String("0") ? QStringLiteral("0") : QStringLiteral("1")),
               piResult);
}

bool ParseDTWClass::sendAction(const QString &action, qint32 &piResult)
{
    // True means the action is known here, not that a record went out: clearing a wake-up as
    // master, for one, sends nothing and still returns true.
    if (action == QLatin1String("GuestIn"))
        sendGuestIn(piResult);
    else if (action == QLatin1String("GuestdataChange"))
        sendGuestdataChange(piResult);
    else if (action == QLatin1String("GuestOut"))
        sendGuestOut(piResult);
    else if (action == QLatin1String("RoomEquipment"))
        sendRoomEquipment(piResult);
    else if (action == QLatin1String("WakeupSet"))
        sendWakeup(true, piResult);
    else if (action == QLatin1String("WakeupClear"))
        sendWakeup(false, piResult);
    else
        return false;
    return true;
}

void ParseDTWClass::sendGuestIn(qint32 &piResult)
{
    const ActionRecord guest = outAction(QStringLiteral("GuestIn"));
    const QString room = text(guest, QStringLiteral("RoomNum"));
    const Equipment assigned = FindEquipment(guest, QStringLiteral("A"));
    // This record goes out in both modes. Without GDX it is the whole check-in; name, DID line and
    // assignment follow only in GDX mode.
    SendRoomRec(QStringLiteral("60"), room, QStringLiteral("7"), piResult);
    if (!IsGdxMode())
        return;
    if (assigned.status > 0)
        SendRoomRec(QStringLiteral("61"), room, QStringLiteral("1"), piResult);
    SendGuestData(guest, assigned.number, piResult);
    // _Rec67_Mode is a set of bits: 1 lets assignments out at check-in and data change, 2 the
    // release of an unassigned number, 4 the release of the room's own number at check-out. A
    // value of 3 therefore assigns and releases but leaves out the last.
    if ((numberOption(QStringLiteral("_Rec67_Mode"), std::nullopt) & 1) && assigned.status > 0)
        SendDidRec(room, assigned.number, QStringLiteral("1"), piResult);
}

void ParseDTWClass::sendGuestdataChange(qint32 &piResult)
{
    const ActionRecord guest = outAction(QStringLiteral("GuestdataChange"));
    const QString room = text(guest, QStringLiteral("RoomNum"));
    const Equipment unassigned = FindEquipment(guest, QStringLiteral("U"));
    const qint32 rec67 = numberOption(QStringLiteral("_Rec67_Mode"), std::nullopt);
    bool sent = false;
    // Only status 0 counts as a release here; an entry of status 3 that is found first does not.
    // The release must run before the assignment below: a guest who changes numbers gets both, and
    // in the other order the blank suffix and the 61 with "0" would undo the new number.
    if (unassigned.status == 0) {
        if (rec67 & 2)
            SendDidRec(QStringLiteral("0000"), unassigned.number, QStringLiteral("0"), piResult);
        SendGuestData(guest, QString(), piResult);
        SendRoomRec(QStringLiteral("61"), room, QStringLiteral("0"), piResult);
        sent = true;
    }
    // The assigning half acts on status 1 alone, although the search also returns 2 and 3. It
    // mirrors the release: the line is switched on first, then the guest record carries the
    // number, then the assignment follows.
    const Equipment assigned = FindEquipment(guest, QStringLiteral("A"));
    if (assigned.status == 1) {
        SendRoomRec(QStringLiteral("61"), room, QStringLiteral("1"), piResult);
        SendGuestData(guest, assigned.number, piResult);
        if (rec67 & 1)
            SendDidRec(room, assigned.number, QStringLiteral("1"), piResult);
        sent = true;
    }
    // With no number to release or assign, the change still has to bring the new name or language
    // to the switch. The suffix repeats the number of an entry of status 2 or 3, or is blank when
    // there is none.
    if (!sent)
        SendGuestData(guest, assigned.number, piResult);
}

void ParseDTWClass::sendGuestOut(qint32 &piResult)
{
    const ActionRecord guest = outAction(QStringLiteral("GuestOut"));
    const QString room = text(guest, QStringLiteral("RoomNum"));
    const QString share = text(guest, QStringLiteral("GuestShareflag"));
    // A missing share flag counts as "N". Lamp, class of service and the room's own number belong
    // to the room as a whole, so they are reset only when no sharer stays behind.
    const bool alone = (HasValue(Variant(share)) ? share : QStringLiteral("N")) == QLatin1String("N");
    const Equipment unassigned = FindEquipment(guest, QStringLiteral("U"));
    const qint32 rec67 = numberOption(QStringLiteral("_Rec67_Mode"), std::nullopt);
    const qint32 rec80 = numberOption(QStringLiteral("_Rec80_Mode"), std::nullopt);
    if (alone && (rec80 & 1))
        SendRoomRec(QStringLiteral("80"), room, QStringLiteral("0"), piResult);
    if (unassigned.status >= 0 && (rec67 & 2))
        SendDidRec(QStringLiteral("0000"), unassigned.number, QStringLiteral("0"), piResult);
    if (alone) {
        if (rec67 & 4)
            SendDidRec(QStringLiteral("0000"), room, QStringLiteral("0"), piResult);
        SendRoomRec(QStringLiteral("60"), room, QStringLiteral("0"), piResult);
        // This short clear is for a room without a number to release. When there is one, the block
        // below sends the clear with the suffix field, so a check-out writes at most one 41
        // record.
        if (IsGdxMode() && unassigned.status < 0)
            SendGuestClear(room, false, piResult);
    }
    // This part does not depend on the share flag: a departing sharer's own number is released
    // even though the room stays occupied.
    if (unassigned.status >= 0) {
        SendGuestClear(room, true, piResult);
        SendRoomRec(QStringLiteral("61"), room, QStringLiteral("0"), piResult);
    }
}

void ParseDTWClass::sendRoomEquipment(qint32 &piResult)
{
    const ActionRecord equipment = outAction(QStringLiteral("RoomEquipment"));
    const QString room = text(equipment, QStringLiteral("RoomNum"));
    const QString service = text(equipment, QStringLiteral("ClassofService"));
    // The two attributes are independent, so one action can send two records, one or none. Any
    // class of service other than 0 becomes "7", while the lamp goes on only for exactly 1.
    if (realValue(service))
        SendRoomRec(QStringLiteral("60"), room,
                    flagNumber(service, QStringLiteral("ClassofService")) == 0 ? QStringLiteral("0")
                                                                                  : QStringLiteral("7"),
                    piResult);
    const QString lamp = text(equipment, QStringLiteral("MessageLightstatus"));
    if (realValue(lamp))
        SendRoomRec(QStringLiteral("80"), room,
                    flagNumber(lamp, QStringLiteral("MessageLightstatus")) == 1 ? QStringLiteral("1")
                                                                                   : QStringLiteral("0"),
                    piResult);
}

void ParseDTWClass::sendWakeup(bool set, qint32 &piResult)
{
    const ActionRecord wakeup = outAction(set ? QStringLiteral("WakeupSet") : QStringLiteral("WakeupClear"));
    const QString room = field4(text(wakeup, QStringLiteral("RoomNum")));
    // As slave the switch is given the full order: room 101 on 240315 at 063000 gives "712
    // 101202403150630", with a fixed century of 20 and the seconds cut off. As master the record
    // holds just the room, and a clear sends nothing.
    const bool slave = numberOption(QStringLiteral("_Wakeup_Mode"), std::nullopt) == 1;
    if (set && slave)
        sendRecord(QStringLiteral("712") + room + QStringLiteral("20")
                       + AlignLeft(text(wakeup, QStringLiteral("Date")), QStringLiteral(" "), 6, true)
                       + text(wakeup, QStringLiteral("Time")).left(4),
                   piResult);
    else if (set)
        sendRecord(QStringLiteral("70") + room, piResult);
    else if (slave)
        sendRecord(QStringLiteral("710") + room + QStringLiteral("20") + GetDateYymmdd() + GetTimeHhnnss().left(4),
                   piResult);
}

// ---- From the switch ----

void ParseDTWClass::raiseAnswered(const QString &record, const ActionRecord &action)
{
    // The first seven characters identify the record to the switch and the mark follows as the
    // eighth. The action is raised before anything is queued, so "1" goes out only after
    // raiseAction came back; on an error "2" is queued before the rethrow, since nothing after it
    // would run.
    const QString answer = record.left(7);
    try {
        raiseAction(action);
    } catch (const RaisedError &) {
        queueRecord(answer + u'2', AnswerPriority);
        throw;
    }
    queueRecord(answer + u'1', AnswerPriority);
}

void ParseDTWClass::receiveRecord(const QString &record)
{
    const QString type = record.left(2);
    if (type == QLatin1String("00")) {
        // The switch gets the first eight characters of its own record back as the answer, with no
        // action raised.
        queueRecord(record.left(8), AnswerPriority);
    } else if (type == QLatin1String("10")) {
        receiveCharge(record);
    } else if (type == QLatin1String("20")) {
        ActionRecord action = inAction(QStringLiteral("RoomEquipment"));
        action.setMember(QStringLiteral("RoomNum"), extension(record, 9, 4));
        action.setMember(QStringLiteral("RoomStatus"), at(record, 14, 1));
        raiseAnswered(record, action);
    } else if (type == QLatin1String("40")) {
        receiveMinibar(record);
    } else if (type == QLatin1String("70")) {
        // This form of the wake-up result is taken only in mode 0; in other modes it is dropped
        // without a line, and results can still come as type 72.
        if (numberOption(QStringLiteral("_Wakeup_Mode"), std::nullopt) != 0)
            return;
        ActionRecord action = inAction(QStringLiteral("WakeupResult"));
        action.setMember(QStringLiteral("RoomNum"), extension(record, 3, 4));
        action.setMember(QStringLiteral("AnswerStat"),
                         wakeupStatus(at(record, 7, 1), {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
        raiseAction(action);
    } else if (type == QLatin1String("72")) {
        receiveWakeupAnswer(record);
    } else if (type == QLatin1String("81")) {
        const QString state = at(record, 7, 1);
        if (state != QLatin1String("1") && state != QLatin1String("0"))
            return;
        ActionRecord action = inAction(QStringLiteral("RoomEquipment"));
        action.setMember(QStringLiteral("RoomNum"), extension(record, 3, 4));
        action.setMember(QStringLiteral("VoiceMail"), state);
        raiseAction(action);
    } else if (!ignoredTypes().contains(type)) {
        monitor(MonMessLvl2, QStringLiteral("Received unexpected record."));
    }
}

void ParseDTWClass::receiveCharge(const QString &record)
{
    // An "8" at position 14 marks an extension too long for the usual four characters; the six at
    // position 81 are then read instead.
    const bool longExtension = at(record, 14, 1) == QLatin1String("8");
    const QString room = longExtension ? extension(record, 81, 6) : extension(record, 9, 4);
    if (!HasText(Variant(room))) {
        monitor(MonMessLvl2, QStringLiteral("Empty or invalid extension"));
        // The record is answered with the same mark as a posted charge although nothing is posted,
        // so an unusable extension is not reported to the switch as a rejection.
        queueRecord(record.left(7) + u'1', AnswerPriority);
        return;
    }
    ActionRecord action = inAction(QStringLiteral("PostSimple"));
    action.setMember(QStringLiteral("RoomNum"), room);
    action.setMember(QStringLiteral("Date"), ExtractYymmdd(record, 16, 18, 20, true, QString()));
    action.setMember(QStringLiteral("Time"), ExtractHhnnss(record, 23, 26, 0));
    action.setMember(QStringLiteral("Duration"), ExtractHhnnss(record, 29, 32, 35));
    action.setMember(QStringLiteral("DialedDigits"), at(record, 48, 20).trimmed());
    // Removing leading zeros turns "0000012" into "12" but leaves nothing of "0000000", hence the
    // fallback to "0". The dialed digits above are only trimmed, because their leading zeros are
    // part of the number.
    const QString pulses = extension(record, 69, 7);
    action.setMember(QStringLiteral("MeterPulse"), pulses.isEmpty() ? QStringLiteral("0") : pulses);
    action.setMember(QStringLiteral("PostType"), QStringLiteral("T"));
    raiseAnswered(record, action);
}

void ParseDTWClass::receiveMinibar(const QString &record)
{
    // Article and quantity are checked together as three characters: "123" followed by a blank is
    // article "12", quantity 3. The size test catches a record cut short, and toInt gives 0 for
    // anything that is not a digit, so such a quantity fails along with 0. A failed check is
    // answered with "2" and raises nothing.
    const QString code = at(record, 26, 3);
    const QString quantity = at(record, 28, 1);
    const bool numeric = code.size() == 3 && !code.trimmed().isEmpty() && Variant(code).numericForm().has_value();
    if (!numeric || at(record, 29, 1) != QLatin1String(" ") || quantity.toInt() < 1) {
        queueRecord(record.left(7) + u'2', AnswerPriority);
        return;
    }
    ActionRecord action = inAction(QStringLiteral("PostSimple"));
    action.setMember(QStringLiteral("RoomNum"), extension(record, 9, 4));
    action.setMember(QStringLiteral("Date"), ExtractYymmdd(record, 14, 16, 18, true, QString()));
    action.setMember(QStringLiteral("Time"), ExtractHhnnss(record, 20, 23, 0));
    action.setMember(QStringLiteral("MinibarArticle"), at(record, 26, 2).trimmed());
    action.setMember(QStringLiteral("MinibarArtNum"), quantity);
    action.setMember(QStringLiteral("PostType"), QStringLiteral("M"));
    raiseAnswered(record, action);
}

void ParseDTWClass::receiveWakeupAnswer(const QString &record)
{
    const QString sub = at(record, 3, 1);
    const QString room = extension(record, 4, 4);
    const QString result = at(record, 24, 2);
    const QString quoted = u'"' + record + u'"';
    // Builds an action from the record at hand. A clear is made without date and time, so it names
    // only the room.
    auto wakeup = [&](const QString &name, const QString &roomNum, bool withTime) {
        ActionRecord action = inAction(name);
        action.setMember(QStringLiteral("RoomNum"), roomNum);
        if (withTime) {
            action.setMember(QStringLiteral("Date"), ExtractYymmdd(record, 10, 12, 14, true, QString()));
            action.setMember(QStringLiteral("Time"), ExtractHhnnss(record, 16, 18, 0));
        }
        return action;
    };
    // The third character selects the meaning: W is a result, 0 a delete, 1 a delete and set, 2 a
    // set. Deletes must carry "00", the two setting forms "01" or "02"; other results are logged
    // and raise no action.
    const bool setCode = result == QLatin1String("01") || result == QLatin1String("02");
    if (sub == QLatin1String("W")) {
        ActionRecord action = wakeup(QStringLiteral("WakeupResult"), room, true);
        action.setMember(QStringLiteral("AnswerStat"),
                         wakeupStatus(result, {QStringLiteral("71"), QStringLiteral("72"), QStringLiteral("73")}));
        raiseAction(action);
    } else if (sub == QLatin1String("0")) {
        if (result != QLatin1String("00")) {
            monitor(MonMessLvl2, QStringLiteral("Received invalid result in w/up delete record:") + quoted);
            return;
        }
        raiseAction(wakeup(QStringLiteral("WakeupClear"), room, false));
    } else if (sub == QLatin1String("1") || sub == QLatin1String("2")) {
        if (!setCode) {
            monitor(MonMessLvl2, QStringLiteral("Received invalid result in w/up delete and set record:") + quoted);
            return;
        }
        // The clear has to come before the set: it names no time, so afterwards it could hit the
        // new order as well. If raising it fails, the set is not raised either.
        if (sub == QLatin1String("1"))
            raiseAction(wakeup(QStringLiteral("WakeupClear"), room, false));
        // "02" is only logged; the set is raised just as for "01".
        if (result == QLatin1String("02"))
            monitor(MonMessLvl2, QStringLiteral("Received w/up set command with error state:") + quoted);
        // After a delete and set, the set's extension keeps its blanks.
        raiseAction(wakeup(QStringLiteral("WakeupSet"),
                           sub == QLatin1String("1") ? TrimLeadZeros(at(record, 4, 4)) : room, true));
    }
}

} // namespace qor
