// The HIS driver.
#include "drivers/pbx/ParseHISClass.h"

#include "actions/XmlLogicModule.h"
#include "core/DateTimeFormat.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/Rounding.h"
#include "core/ValueTests.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"
#include "embedded/HisDriverTable.h"

namespace qor {

namespace {

// Turns guest and room actions into delimiter-separated records for the switch, and fixed-column
// records from the switch into room-status or call-charge actions. The options are read first and
// select a set of codes, which the sending methods combine with the members of the current action.
// That action is shared state: sendAction stores it before anything reads a room or a name, so the
// record builders depend on this order. In the other direction receiveRecord works on its own,
// sorting each record by a few marker columns and raising at most one action for it.
const DriverTable &hisTable()
{
    // Built on the first call and kept until the program ends, so the reference handed to the base
    // class stays valid for every driver object.
    static const DriverTable table(QStringLiteral("HIS"), data::HisDriverTable, data::HisDriverTableSize);
    return table;
}

DriverProfile hisProfile()
{
    DriverProfile profile;
    profile.className = QStringLiteral("ParseHISClass");
    profile.version = QStringLiteral("1.4");
    profile.interfaceFamily = QStringLiteral("PB");
    profile.linkRecordsInXmlIn = true;
    profile.dataThrough = false;
    return profile;
}

// A numeric setting into its 16-bit field: numeric text (by the regional
// settings, "1.5" as much as "2") is rounded into it, and one beyond 16 bits
// is the overflow error of the conversion; text that is no number keeps the
// value before.
void numberText(const QString &text, qint32 &number)
{
    // Because text that is no number leaves the variable alone, the initialisers in the class act
    // as the defaults: an unusable _Zero_Duration_Value keeps 1.
    const Variant value(text);
    if (HasNumber(value, true))
        number = RoundToIntegerOrOverflow<qint16>(value);
}

} // namespace

ParseHISClass::ParseHISClass(QObject *parent) : DeviceDriverClass(hisProfile(), hisTable(), parent) {}

ParseHISClass::~ParseHISClass() = default;

// Fills in format 0 completely and then lets formats 1 and 2 change single codes. Codes not
// assigned here stay empty; DND is empty in all three sets, and the second message codes are
// filled for format 2 alone.
ParseHISClass::RecordCodeSet ParseHISClass::SetRecordFormat(qint32 format)
{
    RecordCodeSet set;
    set.Delimiter = QStringLiteral("/");
    set.CheckIn_1 = QStringLiteral("10");
    set.CheckIn_2 = QStringLiteral("03");
    set.CheckOut_1 = QStringLiteral("20");
    set.CheckOut_2 = QStringLiteral("04");
    set.CheckOut_3 = QStringLiteral("CO");
    set.Unbar_1 = QStringLiteral("10");
    // The three service levels share one code in the built-in sets, so classes 1, 2 and 3 give the
    // same record. Only a configured set can tell them apart.
    set.Unbar_2_Local = set.Unbar_2_National = set.Unbar_2_All = QStringLiteral("03");
    set.Unbar_3 = QStringLiteral("00");
    set.Bar_1 = QStringLiteral("20");
    set.Bar_2 = QStringLiteral("04");
    set.Bar_3 = QStringLiteral("00");
    set.MessageOn_1 = set.MessageOff_1 = QStringLiteral("30");
    set.Wakeup = QStringLiteral("40");
    set.NameChange = QStringLiteral("50");
    if (format == 1) {
        // Moves CO one field forward: check-out of room 101 is "20/ 101/CO/00" here and "20/
        // 101/04/CO" in format 0. Option 1 also lets the guest name through in sendGuest and
        // widens the room status read in receiveRecord.
        set.CheckOut_2 = QStringLiteral("CO");
        set.CheckOut_3 = QStringLiteral("00");
        set.Option = 1;
    } else if (format == 2) {
        // Two blanks rather than an empty text, so that the field keeps its width. Barring and
        // unbarring now both start with 20 and differ in the second code, 00 against 03.
        set.CheckIn_2 = QStringLiteral("  ");
        set.CheckOut_2 = QStringLiteral("  ");
        set.Unbar_1 = QStringLiteral("20");
        set.Bar_2 = QStringLiteral("00");
        set.MessageOn_2 = QStringLiteral("01");
        set.MessageOff_2 = QStringLiteral("00");
        set.CompressedFormat = true;
        set.Option = 2;
    }
    return set;
}

// Reads the settings once into members. The switches compared with N are on for any other text, so
// _Ignore_Empty_Duration is on unless it says N, whatever the member was initialised to.
void ParseHISClass::initOptions()
{
    m_processIncomingRecords = option(QStringLiteral("_ProcessIncomingRecords")) != QLatin1String("N");
    m_sendOutgoingRecords = option(QStringLiteral("_SendOutgoingRecords")) != QLatin1String("N");
    m_chargeDateDdmm = option(QStringLiteral("_ChargeDateFormat")) != QLatin1String("1");
    m_ignoreEmptyDuration = option(QStringLiteral("_Ignore_Empty_Duration")) != QLatin1String("N");
    numberText(option(QStringLiteral("_Zero_Duration_Value")), m_zeroDurationValue);
    numberText(option(QStringLiteral("_UnitPosition")), m_unitPosition);
    numberText(option(QStringLiteral("_RecordFormat")), m_recordFormat);
    // Must follow the reading of _RecordFormat. Format 9 gets the set of format 0 here, which
    // ReadRecCfg then replaces as a whole.
    m_codes = SetRecordFormat(m_recordFormat);
    if (m_recordFormat == 9)
        ReadRecCfg();
}

// Loads the code set of format 9 from the RecCfg node of the driver's configuration, one entry for
// each field of the set.
void ParseHISClass::ReadRecCfg()
{
    const QString node = m_driverPath + QStringLiteral("/RecCfg");
    // Entry names are the driver's logo, "_RecCfg_" and the field name, so renaming a row of the
    // table below would also change the configuration entry that is read.
    const auto entry = [&](const char *name) {
        return ReadConf(node, m_fktLogo + QStringLiteral("_RecCfg_") + QLatin1String(name));
    };
    // Of this base only Option can survive, as the 0 that stays when its entry is no number. The
    // texts and CompressedFormat are overwritten by whatever their entries give, even if that is
    // empty.
    RecordCodeSet set = SetRecordFormat(0);
    const struct
    {
        const char *name;
        // A pointer to member lets one loop fill every text. A code added to RecordCodeSet needs a
        // row here too, or format 9 keeps the built-in text for it.
        QString RecordCodeSet::*field;
    } texts[] = {{"Delimiter", &RecordCodeSet::Delimiter},
                 {"CheckIn_1", &RecordCodeSet::CheckIn_1},
                 {"CheckIn_2", &RecordCodeSet::CheckIn_2},
                 {"CheckOut_1", &RecordCodeSet::CheckOut_1},
                 {"CheckOut_2", &RecordCodeSet::CheckOut_2},
                 {"CheckOut_3", &RecordCodeSet::CheckOut_3},
                 {"Unbar_1", &RecordCodeSet::Unbar_1},
                 {"Unbar_2_Local", &RecordCodeSet::Unbar_2_Local},
                 {"Unbar_2_National", &RecordCodeSet::Unbar_2_National},
                 {"Unbar_2_All", &RecordCodeSet::Unbar_2_All},
                 {"Unbar_3", &RecordCodeSet::Unbar_3},
                 {"Bar_1", &RecordCodeSet::Bar_1},
                 {"Bar_2", &RecordCodeSet::Bar_2},
                 {"Bar_3", &RecordCodeSet::Bar_3},
                 {"MessageOn_1", &RecordCodeSet::MessageOn_1},
                 {"MessageOn_2", &RecordCodeSet::MessageOn_2},
                 {"MessageOff_1", &RecordCodeSet::MessageOff_1},
                 {"MessageOff_2", &RecordCodeSet::MessageOff_2},
                 {"Wakeup", &RecordCodeSet::Wakeup},
                 {"NameChange", &RecordCodeSet::NameChange},
                 {"DND", &RecordCodeSet::DND}};
    for (const auto &t : texts)
        set.*(t.field) = entry(t.name);
    set.CompressedFormat = entry("CompressedFormat") == QLatin1String("Y");
    numberText(entry("Option"), set.Option);
    // Stored only once complete: should the Option entry raise the overflow error, the set chosen
    // by initOptions stays in use.
    m_codes = set;
}

// Answers for the "out" condition alone; any other name is false, whatever the settings.
bool ParseHISClass::schemaCondition(const QString &name) const
{
    return name == QLatin1String("out") && m_sendOutgoingRecords;
}

// Reads from the action stored last by sendAction. No action yet and a member that is absent both
// give an empty text, so callers cannot tell the two apart.
QString ParseHISClass::value(const QString &name) const
{
    if (!m_action)
        return QString();
    const std::optional<Variant> member = m_action->member(name);
    return member ? member->toString() : QString();
}

// Fits a code to two columns, filling with blanks on the right.
QString ParseHISClass::code(const QString &text) const
{
    return AlignLeft(text, QStringLiteral(" "), 2, true);
}

// Right-aligned in four columns: room 101 goes out as " 101".
QString ParseHISClass::room() const
{
    return AlignRight(value(QStringLiteral("RoomNum")), QStringLiteral(" "), 4, true);
}

// Builds the four-field record shared by check-out, class of service and do-not-disturb. It ends
// without a delimiter, unlike the message lamp record.
QString ParseHISClass::codeRecord(const QString &first, const QString &second, const QString &third) const
{
    const QString &d = m_codes.Delimiter;
    return code(first) + d + room() + d + code(second) + d + code(third);
}

// Gives false only for an action it does not know. A known action gives true even if nothing was
// sent, for instance because outgoing records are switched off. Each branch stores the action
// first, since value() and room() read from it.
bool ParseHISClass::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("GuestIn")) {
        m_action = outAction(action);
        if (m_sendOutgoingRecords)
            sendGuest(m_codes.CheckIn_1, piResult);
    } else if (action == QLatin1String("GuestdataChange")) {
        m_action = outAction(action);
        if (m_sendOutgoingRecords)
            sendGuest(m_codes.NameChange, piResult);
    } else if (action == QLatin1String("GuestOut")) {
        m_action = outAction(action);
        const QString share = value(QStringLiteral("GuestShareflag"));
        // A check-out with a share flag other than N sends nothing, so the switch does not clear a
        // room on behalf of one of its sharers.
        if (m_sendOutgoingRecords && (share.isEmpty() || share == QLatin1String("N")))
            sendRecord(codeRecord(m_codes.CheckOut_1, m_codes.CheckOut_2, m_codes.CheckOut_3), piResult);
    } else if (action == QLatin1String("RoomEquipment")) {
        m_action = outAction(action);
        if (m_sendOutgoingRecords)
            sendRoomEquipment(piResult);
    } else if (action == QLatin1String("WakeupSet")) {
        m_action = outAction(action);
        const QString &d = m_codes.Delimiter;
        // Only the first four characters of the time are sent: "073000" for room 101 gives "40/
        // 101/0730/0000" in the built-in sets.
        sendRecord(code(m_codes.Wakeup) + d + room() + d + value(QStringLiteral("Time")).left(4) + d
                       + QStringLiteral("0000"),
                   piResult);
    } else if (action == QLatin1String("WakeupClear")) {
        m_action = outAction(action);
        const QString &d = m_codes.Delimiter;
        // Clearing uses the same wake-up code with a time of 0000; there is no separate code for
        // it.
        sendRecord(code(m_codes.Wakeup) + d + room() + d + QStringLiteral("0000") + d + QStringLiteral("0000"),
                   piResult);
    } else {
        return false;
    }
    return true;
}

// Check-in and name change send the same record and differ in the first code alone; the second is
// CheckIn_2 for both.
void ParseHISClass::sendGuest(const QString &firstCode, qint32 &piResult)
{
    const QString &d = m_codes.Delimiter;
    QString name = value(QStringLiteral("GuestFormattedname"));
    if (!HasValue(Variant(name)))
        name = value(QStringLiteral("GuestName"));
    // Option 0, which format 0 has, holds the name back: a single blank is sent and then filled up
    // to the 35 columns.
    if (!HasValue(Variant(name)) || m_codes.Option == 0) {
        name = QStringLiteral(" ");
    } else {
        // Commas become blanks, and so does the delimiter, which inside a name would shift all
        // later fields. The test for an empty delimiter matters because QString::replace with an
        // empty search text would put a blank around every character.
        name.replace(u',', u' ');
        if (!d.isEmpty())
            name.replace(d, QStringLiteral(" "));
    }
    // The compressed format empties the three filler fields but keeps their delimiters, so the
    // number of fields stays the same.
    const QString blanks = m_codes.CompressedFormat ? QString() : QString(35, u' ');
    const QString vip = AlignLeft(vipCode(value(QStringLiteral("GuestVip"))), QStringLiteral("0"), 1, true);
    // The last two fields join a constant 0 with a value: 0 before the two-column language, and 0
    // after the one-column VIP code.
    sendRecord(code(firstCode) + d + room() + d + code(m_codes.CheckIn_2) + d
                   + AlignLeft(name, QStringLiteral(" "), 35, true) + d + blanks + d + blanks + d + blanks + d + u'0'
                   + AlignLeft(langCode(value(QStringLiteral("GuestLanguage"))), QStringLiteral(" "), 2, true) + d + vip
                   + u'0',
               piResult);
}

// Class of service, do-not-disturb and message lamp are handled independently, so one action can
// send up to three records, and an attribute without a real value sends none.
void ParseHISClass::sendRoomEquipment(qint32 &piResult)
{
    const QString &d = m_codes.Delimiter;
    const QString cos = value(QStringLiteral("ClassofService"));
    if (HasRealValue(Variant(cos))) {
        const double v = flagNumberOrMismatch(cos, QStringLiteral("ClassofService"));
        if (v == 0) {
            sendRecord(codeRecord(m_codes.Bar_1, m_codes.Bar_2, m_codes.Bar_3), piResult);
        } else {
            // 1 is local and 2 national; any other number that is not 0 opens everything, so 3 and
            // 7 are treated alike.
            const QString &second = v == 1   ? m_codes.Unbar_2_Local
                                    : v == 2 ? m_codes.Unbar_2_National
                                             : m_codes.Unbar_2_All;
            sendRecord(codeRecord(m_codes.Unbar_1, second, m_codes.Unbar_3), piResult);
        }
    }
    const QString dnd = value(QStringLiteral("DoNotdisturb"));
    // The built-in sets have no DND code, so these records come only from a configured set.
    if (HasRealValue(Variant(dnd)) && HasValue(Variant(m_codes.DND))) {
        const double v = flagNumberOrMismatch(dnd, QStringLiteral("DoNotdisturb"));
        // Only 1 switches it on. Switching off combines the first barring code with the code for
        // full service, so those two entries serve here as well as for class of service.
        const QString record = v == 1 ? codeRecord(m_codes.Unbar_1, m_codes.DND, m_codes.Unbar_3)
                                      : codeRecord(m_codes.Bar_1, m_codes.Unbar_2_All, m_codes.Unbar_3);
        if (HasText(Variant(m_codes.DND)))
            sendRecord(record, piResult);
    }
    const QString lamp = value(QStringLiteral("MessageLightstatus"));
    if (HasRealValue(Variant(lamp))) {
        const bool on = flagNumberOrMismatch(lamp, QStringLiteral("MessageLightstatus")) == 1;
        const QString &first = on ? m_codes.MessageOn_1 : m_codes.MessageOff_1;
        const QString &second = on ? m_codes.MessageOn_2 : m_codes.MessageOff_2;
        // The second code is optional, and the record ends with a delimiter either way. In format
        // 2 the lamp of room 101 is "30/ 101/01/" for on and "30/ 101/00/" for off.
        QString record = code(first) + d + room() + d;
        if (HasValue(Variant(second)))
            record += code(second) + d;
        sendRecord(record, piResult);
    }
}

// ----------------------------------------------------------- from the switch

void ParseHISClass::receiveRecord(const QString &record)
{
    // The tests below run from the most specific to the general: marked status records, blank
    // durations, zero calls that carry a status, and whatever remains is a charge. Reordering them
    // would turn status records into postings.
    if (!m_processIncomingRecords)
        return;
    const QString extension = GetField(record, 15, 6, true);
    // mid counts from 0 and GetField from 1, so this is columns 27 to 30.
    const QString duration = record.mid(26, 4);
    const QString units7 = record.mid(31, 7);
    const qint32 statusWidth = m_codes.Option == 1 ? 15 : 14;
    ActionRecord action = inAction(QStringLiteral("RoomEquipment"));
    if (record.left(3) == QLatin1String("RRR") || record.mid(3, 1) == QLatin1String("R")) {
        action.setMember(QStringLiteral("RoomNum"), extension);
        // Marked status records have a status of 14 columns, or 15 with Option 1.
        action.setMember(QStringLiteral("RoomStatus"), GetField(record, 40, statusWidth, true));
    } else if (duration == QLatin1String("    ") && m_ignoreEmptyDuration) {
        monitor(MonMessLvl3, QStringLiteral("Duration is blank, record will be ignored"));
        // With _Ignore_Empty_Duration set to N a blank duration gets past this and is posted as a
        // call of zero seconds, before the minimum below.
        return;
    } else if (duration == QLatin1String("0000") && units7 == QLatin1String("0000000")) {
        // No time and no units means that no call took place; the two columns where the dialled
        // number would start hold a room status instead.
        action.setMember(QStringLiteral("RoomNum"), extension);
        action.setMember(QStringLiteral("RoomStatus"), GetField(record, 40, 2, true));
    } else {
        action = inAction(QStringLiteral("PostSimple"));
        const QString dayMonth = record.mid(9, 4);
        // The posting needs month before day: "3112" becomes "1231" unless _ChargeDateFormat is 1,
        // which takes the columns as they are.
        const QString monthDay = m_chargeDateDdmm ? dayMonth.mid(2, 2) + dayMonth.left(2) : dayMonth;
        // Whole minutes as numeric text ("1.5" is 90 s); the seconds are a
        // 32-bit number, and a text beyond it the overflow error.
        const Variant minutes(duration.trimmed());
        qint32 seconds = 0;
        if (HasNumber(minutes, true))
            seconds = RoundToIntegerOrOverflow<qint32>(*minutes.numericForm() * 60);
        // Applies the minimum of half a minute: 0.3 minutes are 18 seconds and become 30, as does
        // a duration that is no number.
        if (m_zeroDurationValue == 1 && seconds < 30)
            seconds = 30;
        // Position 1 takes the last four of the seven unit columns: "0010025" counts as 25 there,
        // and as 10025 otherwise.
        const QString units = m_unitPosition == 1 ? record.mid(34, 4) : units7;
        // Units made up of zeros alone would be trimmed to nothing, so 0 is put back.
        const QString pulses = DefaultIfEmpty(TrimLeadZeros(units.trimmed()), QStringLiteral("0"));
        action.setMember(QStringLiteral("RoomNum"), extension);
        action.setMember(QStringLiteral("PostType"), QStringLiteral("T"));
        // The record has day and month only; the year comes from today's date.
        action.setMember(QStringLiteral("Date"), GetDateYymmdd().left(2) + monthDay);
        action.setMember(QStringLiteral("Time"), ExtractHhnnss(record, 21, 24, 0));
        action.setMember(QStringLiteral("Duration"), SecToTime(seconds, false));
        action.setMember(QStringLiteral("DialedDigits"), GetField(record, 40, 14));
        action.setMember(QStringLiteral("MeterPulse"), pulses);
        // No price is read from the record, so the pulses stand as the amount too.
        action.setMember(QStringLiteral("TotalAmount"), pulses);
    }
    raiseAction(action);
}

} // namespace qor
