// The CSB driver.
#include "drivers/pbx/ParseCSBClass.h"

#include "actions/CodeTexts.h"
#include "core/DateTimeFormat.h"
#include "core/RecordFields.h"
#include "core/Rounding.h"
#include "core/ValueTests.h"
#include "monitor/MonLineTags.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "actions/XmlLogicModule.h"
#include "embedded/CsbDriverTable.h"

namespace qor {

namespace {

// Send-queue priority of the answers to the system.
constexpr qint32 AnswerPriority = 4;
// The DataResync request types GuestIn, RoomEquipment and GuestOut.
constexpr qint32 ResyncRequestType = 8 | 32 | 256;

// Built on the first call and kept until the program ends, so the reference given to the base
// class stays valid.
const DriverTable &csbTable()
{
    static const DriverTable table(QStringLiteral("CSB"), data::CsbDriverTable, data::CsbDriverTableSize);
    return table;
}

DriverProfile csbProfile()
{
    DriverProfile profile;
    profile.className = QStringLiteral("ParseCSBClass");
    profile.version = QStringLiteral("2.5");
    profile.interfaceFamily = QStringLiteral("PB");
    profile.didPoolTypes = true;
    return profile;
}

// A value without one leading "*".
QString withoutStar(const QString &value)
{
    return value.startsWith(u'*') ? value.mid(1) : value;
}

// The number without its leading zeros; "0" when only zeros were there.
QString withoutLeadingZeros(const QString &text)
{
    // "0070" becomes "70" and "000" becomes "0", but an empty text stays empty, so receiveCharge()
    // can still tell a missing amount or meter from a zero one.
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == u'0')
        ++i;
    if (i == text.size())
        return text.isEmpty() ? QString() : QStringLiteral("0");
    return text.mid(i);
}

// hhmm and the like as hhmmss.
QString paddedTime(const QString &time)
{
    // Zeros are added on the right, so "0830" becomes "083000", half past eight with no seconds.
    return AlignLeft(time, QStringLiteral("0"), 6);
}

// Only an empty value is replaced; a value of blanks is kept.
QString orDefault(const QString &value, const QString &fallback)
{
    return value.isEmpty() ? fallback : value;
}

} // namespace

ParseCSBClass::ParseCSBClass(QObject *parent) : DeviceDriverClass(csbProfile(), csbTable(), parent)
{
}

ParseCSBClass::~ParseCSBClass() = default;

// Cuts a record at its backslashes. The part returned keeps its backslash, which NextSubfield()
// needs to see the last field as closed. In "R101\S2\" a start of 0 gives "R101\" with end 5, and
// a start of 5 gives "S2\" with end 8. Without a backslash the rest of the record is returned and
// found is false.
QString ParseCSBClass::NextPart(const QString &record, qsizetype start, qsizetype &end, bool &found)
{
    const qsizetype slash = record.indexOf(u'\\', start);
    found = slash >= 0;
    end = found ? slash + 1 : record.size();
    return record.mid(start, end - start);
}

// Reads one field up to the next "_" or backslash and sets end behind that separator. From
// "G100_0830\" a start of 0 gives "G100" with end 5, and 5 gives "0830" with end 10. As start is
// passed by value, callers may hand in the same variable for start and end.
QString ParseCSBClass::NextSubfield(const QString &part, qsizetype start, qsizetype &end, bool &found)
{
    qsizetype stop = start;
    while (stop < part.size() && part.at(stop) != u'_' && part.at(stop) != u'\\')
        ++stop;
    // A field counts as found when it has at least one character and a separator closes it. An
    // empty field is therefore not found, though end still moves past its separator.
    found = stop < part.size() && stop > start;
    end = stop < part.size() ? stop + 1 : stop;
    return found ? part.mid(start, stop - start) : QString();
}

// Underscore and backslash separate fields and parts, so either one inside a name or title would
// split the record in the wrong place. Each becomes one blank and the length is kept.
QString ParseCSBClass::CleanFieldText(const QString &text)
{
    QString clean = text;
    clean.replace(u'_', u' ');
    clean.replace(u'\\', u' ');
    return clean;
}

void ParseCSBClass::readSendOptions()
{
    m_swapMode = option(QStringLiteral("_SwapMode"));
    // This compares text, not numbers: "2" and "3" turn the Z brackets on, while "1" and an empty
    // option leave them off. Requests from the system are governed separately in receiveResync(),
    // which accepts "1" and "3", so "3" has both.
    m_zBrackets = m_swapMode >= QLatin1String("2");
}

bool ParseCSBClass::sendAction(const QString &action, qint32 &piResult)
{
    // An action not named here returns false and sends nothing.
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

// ------------------------------------------------------------ to the system

QList<ParseCSBClass::Did> ParseCSBClass::dids(const QString &numbers, const QString &pools,
                                              const QString &statuses) const
{
    return equipmentEntries(numbers, pools, statuses);
}

// Builds just the part; the caller puts the room part in front, since this text does not say which
// room the number belongs to.
QString ParseCSBClass::didPart(const QString &sign, const Did &did) const
{
    return QStringLiteral("D") + sign + poolType(did.pool) + did.number + QLatin1Char('\\');
}

QString ParseCSBClass::guestName() const
{
    QString name = attr(QStringLiteral("GuestFormattedname"));
    if (name.isEmpty())
        name = attr(QStringLiteral("GuestName"));
    // Separators are cleaned out before the cut to 24 characters. The blank fallback keeps the
    // name field from being empty.
    return CleanFieldText(orDefault(name, QStringLiteral(" "))).left(24);
}

QString ParseCSBClass::guestNumber() const
{
    const QString number = attr(QStringLiteral("GuestNum")).trimmed();
    // Short numbers are filled with zeros, "42" to "00042". Numbers of five or more characters
    // skip the alignment and go out whole.
    return number.size() >= 5 ? number : AlignRight(number, QStringLiteral("0"), 5);
}

// Joins name, title, language, VIP code, group and guest number with "_". Empty values still leave
// their separator, so the later fields keep their place. A check-in sends the language at its own
// length, a data change fills it to two characters.
QString ParseCSBClass::guestData(bool padLanguage) const
{
    const QString title = CleanFieldText(orDefault(attr(QStringLiteral("GuestTitle")), GetDefaultTitle())).left(8);
    QString language = langCode(attr(QStringLiteral("GuestLanguage"))).trimmed().left(2);
    if (padLanguage)
        language = AlignLeft(language, QStringLiteral(" "), 2);
    const QString vip = vipCode(attr(QStringLiteral("GuestVip"))).left(1);
    const QString group = attr(QStringLiteral("GuestGroupNum")).trimmed();
    return guestName() + u'_' + title + u'_' + language + u'_' + vip + u'_' + group + u'_' + guestNumber();
}

void ParseCSBClass::sendGuestIn(qint32 &piResult)
{
    const QString room = attr(QStringLiteral("RoomNum"));
    // A missing share flag counts as "N", which makes this the first guest of the room.
    const bool first = orDefault(attr(QStringLiteral("GuestShareflag")), QStringLiteral("N")) == QLatin1String("N");
    const bool swap = attr(QStringLiteral("SwapFlag")) == QLatin1String("Y");
    // A missing class of service becomes "3", which has the same effect as any value other than
    // "0": no B part is sent.
    const QString classOfService = withoutStar(orDefault(attr(QStringLiteral("ClassofService")), QStringLiteral("3")));
    const QString lamp = withoutStar(attr(QStringLiteral("MessageLightstatus")));

    // In a swap everything goes into one record. With brackets, for a first guest with class of
    // service 0 and lamp 1, the parts are Z+, the room, I, N with the guest data, B, L+ and Z-.
    QString record;
    if (swap && m_zBrackets)
        record += QStringLiteral("Z+\\");
    record += roomPart(room);
    if (first)
        record += QStringLiteral("I\\");
    record += QStringLiteral("N") + guestData(false) + u'\\';
    if (swap) {
        // Class of service and lamp belong to the room, so in a swap they go along with the first
        // guest and are left out for a sharing one. The lamp is stated either way: any value but
        // "1" sends L-.
        if (first) {
            if (classOfService == QLatin1String("0"))
                record += QStringLiteral("B\\");
            record += lamp == QLatin1String("1") ? QStringLiteral("L+\\") : QStringLiteral("L-\\");
        }
        if (m_zBrackets)
            record += QStringLiteral("Z-\\");
    }
    sendRecord(record, piResult);
    // Outside a swap the B part follows in a record of its own after the check-in, for a sharing
    // guest too.
    if (!swap && classOfService == QLatin1String("0"))
        sendRecord(roomPart(room) + QStringLiteral("B\\"), piResult);
    for (const Did &did : dids(attr(QStringLiteral("EquipmentNumber")), attr(QStringLiteral("EquipmentPoolId")),
                               attr(QStringLiteral("EquipmentStatus")))) {
        // Statuses 1 to 3 assign the number to the room, one record each; other statuses send
        // nothing at check-in.
        if (did.status >= 1 && did.status <= 3)
            sendRecord(roomPart(room) + didPart(QStringLiteral("+"), did), piResult);
    }
}

void ParseCSBClass::sendGuestdataChange(qint32 &piResult)
{
    const QString room = attr(QStringLiteral("RoomNum"));
    const QString oldRoom = attr(QStringLiteral("RoomOldNum")).trimmed();
    // The old room number alone decides between a move and a plain change of data, and with it how
    // the statuses below are read.
    const bool move = !oldRoom.isEmpty();
    QString record;
    if (move) {
        // The old room's numbers are dealt with before the move itself: 0 and 3 are taken away
        // from the old room, 2 is assigned to it again, and 1 sends nothing.
        for (const Did &did : dids(attr(QStringLiteral("EquipmentOldNumber")),
                                   attr(QStringLiteral("EquipmentOldPoolId")),
                                   attr(QStringLiteral("EquipmentOldStatus")))) {
            if (did.status == 0 || did.status == 3)
                sendRecord(roomPart(oldRoom) + didPart(QStringLiteral("-"), did), piResult);
            else if (did.status == 2)
                sendRecord(roomPart(oldRoom) + didPart(QStringLiteral("+"), did), piResult);
        }
        // The move names both rooms in its own part and has no room part in front: from 101 to 205
        // it begins with "C101_205_".
        record = QStringLiteral("C") + oldRoom + u'_' + room.trimmed() + u'_' + guestData(true) + u'\\';
    } else {
        record = roomPart(room) + QStringLiteral("N") + guestData(true) + u'\\';
    }
    sendRecord(record, piResult);
    for (const Did &did : dids(attr(QStringLiteral("EquipmentNumber")), attr(QStringLiteral("EquipmentPoolId")),
                               attr(QStringLiteral("EquipmentStatus")))) {
        // In a move, statuses 1, 2 and 3 are assigned to the new room and 0 is passed over.
        // Without a move, 1 assigns, 0 takes away, and 2 and 3 send nothing.
        if (did.status == 1 || (move && (did.status == 2 || did.status == 3)))
            sendRecord(roomPart(room) + didPart(QStringLiteral("+"), did), piResult);
        else if (did.status == 0 && !move)
            sendRecord(roomPart(room) + didPart(QStringLiteral("-"), did), piResult);
    }
}

void ParseCSBClass::sendGuestOut(qint32 &piResult)
{
    const QString room = attr(QStringLiteral("RoomNum"));
    // Numbers with status 0 or 3 are taken from the room before the check-out record is sent.
    for (const Did &did : dids(attr(QStringLiteral("EquipmentNumber")), attr(QStringLiteral("EquipmentPoolId")),
                               attr(QStringLiteral("EquipmentStatus")))) {
        if (did.status == 0 || did.status == 3)
            sendRecord(roomPart(room) + didPart(QStringLiteral("-"), did), piResult);
    }
    const bool last = orDefault(attr(QStringLiteral("GuestShareflag")), QStringLiteral("N")) == QLatin1String("N");
    const bool swap = attr(QStringLiteral("SwapFlag")) == QLatin1String("Y");
    QString record;
    // The O part checks out the room as a whole, for the last guest or in a swap. Otherwise the X
    // part names the one guest who leaves, and the room stays occupied by the others.
    if (last || swap) {
        if (swap && m_zBrackets)
            record += QStringLiteral("Z+\\");
        record += roomPart(room);
        // A swap also switches the lamp off, in the same record and ahead of the O part.
        if (swap)
            record += QStringLiteral("L-\\");
        record += QStringLiteral("O\\");
        if (swap && m_zBrackets)
            record += QStringLiteral("Z-\\");
    } else {
        // The five underscores stand for the empty title, language, VIP code and group, so the
        // guest number lands in the same sixth field as in guestData().
        record = roomPart(room) + QStringLiteral("X") + guestName() + QStringLiteral("_____") + guestNumber() + u'\\';
    }
    sendRecord(record, piResult);
}

void ParseCSBClass::sendRoomEquipment(qint32 &piResult)
{
    const QString room = attr(QStringLiteral("RoomNum"));
    const QString classOfService = attr(QStringLiteral("ClassofService"));
    // An empty value or one with a leading "*" sends nothing. This differs from the check-in,
    // where the star is removed and the value used. "0" sends B, any other value U.
    if (!classOfService.isEmpty() && !classOfService.startsWith(u'*'))
        sendRecord(roomPart(room) + (classOfService == QLatin1String("0") ? QStringLiteral("B\\") : QStringLiteral("U\\")),
                   piResult);
    const QString lamp = attr(QStringLiteral("MessageLightstatus"));
    // The lamp follows the same rule and goes in its own record, so one action can send two
    // records or none.
    if (!lamp.isEmpty() && !lamp.startsWith(u'*'))
        sendRecord(roomPart(room) + (lamp == QLatin1String("1") ? QStringLiteral("L+\\") : QStringLiteral("L-\\")),
                   piResult);
}

void ParseCSBClass::sendWakeup(bool set, qint32 &piResult)
{
    // The part tells setting from clearing by its content: "0730" is sent as "A0730\", and a bare
    // "A\" clears the wake-up.
    QString part = QStringLiteral("A");
    if (set) {
        const QString time = attr(QStringLiteral("Time"));
        // Hour and minute are padded one by one, so a short time still fills four places.
        part += AlignRight(time.mid(0, 2), QStringLiteral(" "), 2) + AlignRight(time.mid(2, 2), QStringLiteral(" "), 2);
    }
    sendRecord(roomPart(attr(QStringLiteral("RoomNum"))) + part + u'\\', piResult);
}

// ---------------------------------------------------------- from the system

void ParseCSBClass::receiveRecord(const QString &record)
{
    qsizetype pos = 0;
    bool found = false;
    const QString first = NextPart(record, 0, pos, found);
    // Every record but a bare resynchronisation request must open with its room, as the parts
    // behind it do not name one.
    if (!first.startsWith(u'R')) {
        const QString letter = first.left(1);
        if (letter == QLatin1String("F")) {
            receiveResync();
            return;
        }
        // A record that starts with Q or ? is reported but not answered. Q is how this driver
        // marks its own refusals, and answering one with another could go on without end.
        if (letter != QLatin1String("Q") && letter != QLatin1String("?"))
            queueRecord(QStringLiteral("Q\\R\\") + record, AnswerPriority);
        monitor(MonMessLvl2, QStringLiteral("Received invalid record:\"") + record + u'"');
        return;
    }
    qsizetype subEnd = 0;
    bool subFound = false;
    // Reading starts at 1 to step over the R, so "R101\" gives room "101".
    const QString room = NextSubfield(first, 1, subEnd, subFound);
    // A record may hold several parts, handled in order for the same room. The test of found comes
    // before the next read, so a last part without its backslash is still handled once.
    while (found && pos < record.size()) {
        // The start of this part is kept because NextPart() moves pos on, and a refusal returns
        // the record from here.
        const qsizetype start = pos;
        const QString part = NextPart(record, start, pos, found);
        const QString letter = part.left(1);
        const QChar l = letter.isEmpty() ? QChar() : letter.at(0);
        if (l == u'G' || l == u'A') {
            receiveCharge(room, part, letter);
        } else if (l == u'T' || l == u'Z') {
            receiveMinibarAmount(room, part, letter);
        } else if (l == u'M') {
            receiveMinibar(room, part);
        } else if (l == u'S' || l == u'V') {
            qsizetype end = 0;
            bool cut = false;
            const QString sub = NextSubfield(part, 0, end, cut);
            // A part that is not closed by a separator may have been cut off in transfer, so no
            // action is raised from it. The error also ends the record; parts handled before it
            // stay raised.
            if (!cut)
                throw RaisedError(Parse_Global, QString(),
                                  (l == u'S' ? QStringLiteral("Error Parsing Roomstatus-String:\"")
                                             : QStringLiteral("Error Parsing Voicemail-String:\""))
                                      + part + u'"');
            ActionRecord action = inAction(QStringLiteral("RoomEquipment"));
            action.setMember(QStringLiteral("RoomNum"), room);
            // The field still has its letter in front: "S2" gives status "2". For voice mail a
            // closing "+" gives "Y" and anything else "N".
            if (l == u'S')
                action.setMember(QStringLiteral("RoomStatus"), sub.mid(1));
            else
                action.setMember(QStringLiteral("VoiceMail"),
                                 sub.size() > 1 && sub.endsWith(u'+') ? QStringLiteral("Y") : QStringLiteral("N"));
            raiseAction(action, l == u'S' ? QStringLiteral("Rec(S)") : QStringLiteral("Rec(V)"));
        } else if (l == u'F') {
            // A resynchronisation request may also stand behind a room; the loop then goes on with
            // the next part.
            receiveResync();
        } else if (l == u'D' || l == u'I' || l == u'L' || l == u'W') {
            // These parts are accepted without an action and without an answer. Removed from this
            // list they would be refused like an unknown letter.
            continue;
        } else {
            // An unknown letter stops the record. Parts before it have already taken effect, and
            // everything from it on is sent back.
            refusePart(room, record.mid(start), letter);
            return;
        }
    }
}

// Reads letter and amount, time, units, dialled number and meter. "G0250_0830_10_4711_5\" gives
// amount "250", time "083000", a duration of 10 x 6 = 60 seconds, dialled digits "4711" and meter
// "5".
void ParseCSBClass::receiveCharge(const QString &room, const QString &part, const QString &letter)
{
    ActionRecord action = inAction(QStringLiteral("PostSimple"));
    action.setMember(QStringLiteral("RoomNum"), room);
    action.setMember(QStringLiteral("SalesOutlet"), letter);
    action.setMember(QStringLiteral("Date"), GetXmlDate());
    qsizetype pos = 0;
    bool found = false;
    // From here found links the fields: each one is read only if the one before was there. A
    // missing or empty field before the dialled number therefore ends in the error below, and no
    // charge is raised.
    const QString amountField = NextSubfield(part, 0, pos, found);
    QString amount = withoutLeadingZeros(amountField.mid(1).trimmed());
    QString time = GetXmlTime();
    QString duration = QStringLiteral("000000");
    QString dialed;
    QString meter;
    bool dialedFound = false;
    if (found) {
        const QString timeField = NextSubfield(part, pos, pos, found);
        if (found)
            time = paddedTime(timeField);
    }
    if (found) {
        const Variant units(NextSubfield(part, pos, pos, found));
        // Six seconds a unit of the numeric text ("12.5" units are 75 s),
        // rounded to the 32 bits the duration has: a count whose seconds do
        // not fit is the overflow error of the record, never a wrapped
        // duration.
        if (found && HasNumber(units, true))
            duration = SecToTime(RoundToIntegerOrOverflow<qint32>(*units.numericForm() * 6.0), false);
    }
    if (found) {
        dialed = NextSubfield(part, pos, pos, found).trimmed();
        // Saved because reading the meter field overwrites found, and the check below must judge
        // the dialled number alone.
        dialedFound = found;
    }
    if (dialedFound) {
        // Tested before the read, which moves pos. It tells a missing meter field from an empty
        // one for the message; both are reported, and neither stops the charge.
        const bool present = pos < part.size();
        const QString meterField = NextSubfield(part, pos, pos, found);
        if (!present)
            monitor(MonMessLvl2, QStringLiteral("Error in charge record: units field not found"));
        else if (meterField.trimmed().isEmpty())
            monitor(MonMessLvl2, QStringLiteral("Error in charge record: units field is empty"));
        meter = withoutLeadingZeros(meterField.trimmed());
    }
    if (!dialedFound)
        throw RaisedError(Parse_Global, QString(), QStringLiteral("Error in record format\"Rec(G/A)\""));

    QString postType;
    // Leading zeros are already gone, so an amount of "000" arrives here as "0" and comparing the
    // text is enough.
    const bool amountZero = amount.isEmpty() || amount == QLatin1String("0");
    // The type depends on which of the two values is present. An amount without meter pulses gives
    // "C", pulses without an amount give "T". With both or neither the type stays empty: amount
    // "250" and meter "5" have none, "250" and meter "0" have "C".
    if (meter.isEmpty()) {
        if (amount.isEmpty())
            amount = QStringLiteral("0");
        else if (!amountZero)
            postType = QStringLiteral("C");
    } else if (meter == QLatin1String("0")) {
        if (!amountZero)
            postType = QStringLiteral("C");
    } else if (amountZero) {
        postType = QStringLiteral("T");
    }
    action.setMember(QStringLiteral("TotalAmount"), amount);
    action.setMember(QStringLiteral("Time"), time);
    action.setMember(QStringLiteral("Duration"), duration);
    action.setMember(QStringLiteral("DialedDigits"), dialed);
    action.setMember(QStringLiteral("MeterPulse"), meter);
    action.setMember(QStringLiteral("PostType"), postType);
    raiseAction(action, QStringLiteral("Rec(G/A)"));
}

void ParseCSBClass::receiveMinibarAmount(const QString &room, const QString &part, const QString &letter)
{
    qsizetype pos = 0;
    bool found = false;
    // The first field is letter and amount together: "T0350_0915\" gives "350" at "091500". With
    // the letter alone there is nothing to post and the part is dropped without a message.
    const QString first = NextSubfield(part, 0, pos, found);
    if (first.size() <= 1)
        return;
    ActionRecord action = inAction(QStringLiteral("PostSimple"));
    action.setMember(QStringLiteral("RoomNum"), room);
    action.setMember(QStringLiteral("SalesOutlet"), letter);
    action.setMember(QStringLiteral("Date"), GetXmlDate());
    action.setMember(QStringLiteral("TotalAmount"), orDefault(withoutLeadingZeros(first.mid(1).trimmed()),
                                                              QStringLiteral("0")));
    action.setMember(QStringLiteral("PostType"), QStringLiteral("M"));
    QString time = GetXmlTime();
    // Only a T part has its time read; Z parts and T parts without a time are posted with the
    // current time.
    if (letter == QLatin1String("T") && found) {
        const QString timeField = NextSubfield(part, pos, pos, found);
        if (found)
            time = paddedTime(timeField);
    }
    action.setMember(QStringLiteral("Time"), time);
    raiseAction(action, letter == QLatin1String("T") ? QStringLiteral("Rec(T)") : QString());
}

void ParseCSBClass::receiveMinibar(const QString &room, const QString &part)
{
    const QString mode = option(QStringLiteral("_MinibarMode"));
    // The length decides the layout, counting the letter and the closing backslash. Above 20
    // characters the part holds user, items and charge in fields of their own; otherwise the
    // charge follows the letter directly.
    const bool longForm = part.size() > 20;
    qsizetype pos = 0;
    bool found = false;
    const QString first = NextSubfield(part, 0, pos, found);
    QString user;
    QString items;
    QString charge;
    if (longForm) {
        // The flag remembers whether every field so far was found, as each read overwrites found.
        // A gap stops the reading and gives a warning, but the part goes on to the test of
        // completeness, since not every mode needs all fields.
        bool all = found;
        if (all)
            user = NextSubfield(part, pos, pos, found).trimmed();
        all = all && found;
        if (all)
            items = NextSubfield(part, pos, pos, found);
        all = all && found;
        if (all)
            charge = NextSubfield(part, pos, pos, found);
        all = all && found;
        if (!all)
            monitor(MonErrMsg, QStringLiteral("Warning: Fields in minibar record are missing"));
    } else {
        charge = first.mid(1);
    }
    QString time = GetXmlTime();
    // The time comes last and is read only if the field before it was found; otherwise the current
    // time stands.
    if (found) {
        const QString timeField = NextSubfield(part, pos, pos, found);
        if (found)
            time = paddedTime(timeField);
    }

    bool complete = charge.size() >= 2;
    QString postType;
    QString amount;
    // Posts a plain amount: in mode 1 for both layouts, and for the short layout in every mode but
    // 2. A short "M0450\" is raised as type "C" with "450".
    if (mode == QLatin1String("1") || (!longForm && mode != QLatin1String("2"))) {
        postType = QStringLiteral("C");
        amount = orDefault(withoutLeadingZeros(charge.trimmed()), QStringLiteral("0"));
        // Without items the article members stay empty and the loop for further items does not
        // run.
        items.clear();
    } else if (mode == QLatin1String("2")) {
        // In mode 2 the charge field carries an article instead of money, in its last four
        // characters: "001205" gives "1205". The amount stays empty.
        complete = complete && charge.size() >= 4;
        postType = QStringLiteral("M");
        items = charge.right(4);
    } else {
        // The long layout in any other mode takes its articles from the items field, which must
        // hold at least one full item of four. The charge must still have two characters, though
        // its amount is not passed on.
        complete = complete && items.size() >= 4;
        postType = QStringLiteral("M");
    }
    if (!complete) {
        monitor(MonErrMsg, QStringLiteral("Error in minibar record: fields are missing"));
        return;
    }
    ActionRecord action = inAction(QStringLiteral("PostSimple"));
    action.setMember(QStringLiteral("RoomNum"), room);
    action.setMember(QStringLiteral("SalesOutlet"), QStringLiteral("M"));
    action.setMember(QStringLiteral("Date"), GetXmlDate());
    action.setMember(QStringLiteral("Time"), time);
    action.setMember(QStringLiteral("UserID"), user);
    action.setMember(QStringLiteral("PostType"), postType);
    action.setMember(QStringLiteral("TotalAmount"), amount);
    // An item is two pairs: "1205" is raised as article number "12" and article "05".
    action.setMember(QStringLiteral("MinibarArtNum"), items.left(2));
    action.setMember(QStringLiteral("MinibarArticle"), items.mid(2, 2));
    raiseAction(action);
    // The same action is raised again with just these two members replaced, so room, time and user
    // are repeated. "1205 1307" has 9 characters, so the loop runs once, at 5, and raises "13" and
    // "07". Fewer than four characters left at the end are ignored.
    if (items.size() > 8) {
        // Further items of 4 digits, one character apart.
        for (qsizetype at = 5; at + 4 <= items.size(); at += 5) {
            action.setMember(QStringLiteral("MinibarArtNum"), items.mid(at, 2));
            action.setMember(QStringLiteral("MinibarArticle"), items.mid(at + 2, 2));
            raiseAction(action);
        }
    }
}

void ParseCSBClass::receiveResync()
{
    // The option is read afresh for each request. Unless it is "1" or "3" the request is dropped
    // without an answer.
    const QString swapMode = option(QStringLiteral("_SwapMode"));
    if (swapMode != QLatin1String("1") && swapMode != QLatin1String("3"))
        return;
    ActionRecord action = inAction(QStringLiteral("DataResync"));
    action.setMember(QStringLiteral("Date"), GetXmlDate());
    action.setMember(QStringLiteral("Time"), GetXmlTime());
    // The three request bits are sent as one decimal number, 8 + 32 + 256 = 296.
    action.setMember(QStringLiteral("RequestType"), QString::number(ResyncRequestType));
    raiseAction(action);
}

void ParseCSBClass::refusePart(const QString &room, const QString &rest, const QString &letter)
{
    // The refusal repeats the room, because the rest starts behind it. For "R101\S2\X5\" the
    // status is raised first, then "X5\" goes back behind "Q\" and the room part. Parts starting
    // with Q or ? are only reported, for the same reason as in receiveRecord().
    if (letter != QLatin1String("Q") && letter != QLatin1String("?"))
        queueRecord(QStringLiteral("Q\\") + roomPart(room) + rest, AnswerPriority);
    monitor(MonMessLvl2, QStringLiteral("Unknown Recordpart:\"") + rest + u'"');
}

} // namespace qor
