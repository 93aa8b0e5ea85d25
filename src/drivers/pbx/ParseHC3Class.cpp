// The HC3 driver.
#include "drivers/pbx/ParseHC3Class.h"

#include "actions/XmlLogicModule.h"
#include "core/DateTimeFormat.h"
#include "core/EventLoop.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "embedded/Hc3DriverTable.h"

namespace qor {

namespace {

// Converts hotel actions into switch records and the switch's fixed-column records into actions.
// Outgoing actions are kept in m_action first, since value(), room() and roomRecord() build the
// record from it; a wake-up order without date or time is turned straight into a refused
// WakeupResult instead. Incoming records are told apart by the character at index 12, and each
// known type is raised as one action. The minibar mode set in initOptions changes how a type G
// record is read.
const DriverTable &hc3Table()
{
    static const DriverTable table(QStringLiteral("HC3"), data::Hc3DriverTable, data::Hc3DriverTableSize);
    return table;
}

DriverProfile hc3Profile()
{
    DriverProfile profile;
    profile.className = QStringLiteral("ParseHC3Class");
    profile.version = QStringLiteral("1.3");
    profile.interfaceFamily = QStringLiteral("PB");
    profile.linkRecordsInXmlIn = true;
    profile.dataThrough = false;
    return profile;
}

} // namespace

ParseHC3Class::ParseHC3Class(QObject *parent) : DeviceDriverClass(hc3Profile(), hc3Table(), parent) {}

ParseHC3Class::~ParseHC3Class() = default;

void ParseHC3Class::initOptions()
{
    // Text that is not a number leaves the mode at its default of 0, the one in which type G
    // records are plain charges.
    bool numeric = false;
    const qint32 mode = option(QStringLiteral("_MinibarMode")).trimmed().toInt(&numeric);
    if (numeric)
        m_minibarMode = mode;
    m_sendSwapCO = option(QStringLiteral("_SendSwapCO")) == QLatin1String("Y");
}

// With no stored action or no such member the result is an empty string, which callers test for
// instead of handling an error.
QString ParseHC3Class::value(const QString &name) const
{
    if (!m_action)
        return QString();
    const std::optional<Variant> member = m_action->member(name);
    return member ? member->toString() : QString();
}

// Room 205 becomes 0205.
QString ParseHC3Class::room() const
{
    return AlignRight(value(QStringLiteral("RoomNum")), QStringLiteral("0"), 4, true);
}

// A room of up to four characters and a name of up to 31 give 37 characters: B, the room, the name
// and the state. The state is 1 for check-in, 0 for check-out, and 2 or 3 for the class of
// service; the last three leave the name blank.
QString ParseHC3Class::roomRecord(const QString &name, QChar state) const
{
    return u'B' + room() + AlignLeft(name, QStringLiteral(" "), 31, true) + state;
}

bool ParseHC3Class::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("GuestIn")) {
        m_action = outAction(action);
        // For a swap the check-out must go before the check-in. In the reverse order the room's
        // last record would be state 0, a check-out.
        if (value(QStringLiteral("SwapFlag")) == QLatin1String("Y") && m_sendSwapCO)
            sendRecord(roomRecord(QString(), u'0'), piResult);
        QString name = value(QStringLiteral("GuestFormattedname"));
        if (!HasValue(Variant(name)))
            name = value(QStringLiteral("GuestName"));
        if (!HasValue(Variant(name)))
            name = QStringLiteral(" ");
        // Each of these characters is replaced by one blank rather than removed, so the name keeps
        // its length: A/B becomes "A B".
        for (const QChar c : {u'*', u'#', u'/', u'\\'})
            name.replace(c, u' ');
        sendRecord(roomRecord(name, u'1'), piResult);
    } else if (action == QLatin1String("GuestdataChange")) {
        // The switch keeps no guest data beyond the check-in.
    } else if (action == QLatin1String("GuestOut")) {
        m_action = outAction(action);
        const QString share = value(QStringLiteral("GuestShareflag"));
        // With another share flag no record is written, but the action still counts as handled.
        if (share.isEmpty() || share == QLatin1String("N"))
            sendRecord(roomRecord(QString(), u'0'), piResult);
    } else if (action == QLatin1String("RoomEquipment")) {
        m_action = outAction(action);
        const QString cos = value(QStringLiteral("ClassofService"));
        // Class 0 gives state 2 and every other number gives state 3.
        if (HasRealValue(Variant(cos)))
            sendRecord(roomRecord(QString(), realNumber(cos, QStringLiteral("ClassofService")) == 0 ? u'2' : u'3'),
                       piResult);
        const QString lamp = value(QStringLiteral("MessageLightstatus"));
        // The digit is the reverse of the flag: 1 is sent as 0 and other numbers as 1, so lamp
        // status 1 for room 205 gives KM02050. Do-not-disturb below follows the same rule with KS.
        if (HasRealValue(Variant(lamp)))
            sendRecord(QStringLiteral("KM") + room()
                           + (realNumber(lamp, QStringLiteral("MessageLightstatus")) == 1 ? u'0' : u'1'),
                       piResult);
        const QString dnd = value(QStringLiteral("DoNotdisturb"));
        if (HasRealValue(Variant(dnd)))
            sendRecord(QStringLiteral("KS") + room()
                           + (realNumber(dnd, QStringLiteral("DoNotdisturb")) == 1 ? u'0' : u'1'),
                       piResult);
    } else if (action == QLatin1String("WakeupSet")) {
        m_action = outAction(action);
        const QString date = value(QStringLiteral("Date"));
        const QString time = value(QStringLiteral("Time"));
        // Date and time only decide which way the order goes; the record itself carries W, the
        // room and the language code.
        if (HasValue(Variant(date)) && HasValue(Variant(time))) {
            sendRecord(u'W' + room()
                           + AlignLeft(langCode(value(QStringLiteral("GuestLanguage"))), QStringLiteral("0"), 1, true),
                       piResult);
        } else {
            // Without a date or time the switch cannot take the order: it is
            // answered as refused at once.
            ActionRecord answer = inAction(QStringLiteral("WakeupResult"));
            // The first member that cannot be set stops the copying and raises the error, so no
            // incomplete answer reaches raiseAction.
            if (!answer.setMember(QStringLiteral("RoomNum"), value(QStringLiteral("RoomNum")))
                || !answer.setMember(QStringLiteral("Date"), date) || !answer.setMember(QStringLiteral("Time"), time))
                throw RaisedError(Parse_Global, QString(), QStringLiteral("Error copying actiontype WakeupSet"));
            answer.setMember(QStringLiteral("AnswerStat"), QStringLiteral("UR"));
            answer.setMember(QStringLiteral("ClearText"), QStringLiteral("Invalid date or time"));
            raiseAction(answer);
        }
    } else {
        return false;
    }
    return true;
}

// ----------------------------------------------------------- from the switch

void ParseHC3Class::receiveRecord(const QString &record)
{
    // Fourteen characters are the least that cover index 12, the type, and index 13, the wake-up
    // result. Shorter records and those not starting with a digit are dropped without an answer.
    // The later columns are not covered by this test.
    if (record.size() < 14 || !record.at(0).isDigit())
        return;
    const QString room = GetField(record, 1, 4, true);
    // The call and minibar records supply only a time, so the date is that of the computer on
    // receipt.
    const QString date = GetDateYymmdd();
    const QString time = ExtractHhnnss(record, 29, 31, 33);
    const QChar type = record.at(12);
    if (type == u'H') {
        ActionRecord action = inAction(QStringLiteral("RoomEquipment"));
        action.setMember(QStringLiteral("RoomNum"), room);
        action.setMember(QStringLiteral("RoomStatus"), TrimLeadZeros(GetField(record, 16, 3)));
        raiseAction(action);
    } else if (type.isDigit() || type == u'#' || type == u'*' || type == u'M') {
        // Columns 11 to 28 hold the dialled number, and the type character is column 13 of the
        // same field. That is why a digit, # or * there marks a call, and why M has to be taken
        // out of the number.
        QString digits = GetField(record, 11, 18);
        digits.remove(u'M');
        ActionRecord action = inAction(QStringLiteral("PostSimple"));
        action.setMember(QStringLiteral("RoomNum"), room);
        action.setMember(QStringLiteral("PostType"), QStringLiteral("T"));
        action.setMember(QStringLiteral("DialedDigits"), digits.trimmed());
        action.setMember(QStringLiteral("MeterPulse"),
                         DefaultIfEmpty(TrimLeadZeros(GetField(record, 35, 5)), QStringLiteral("0")));
        action.setMember(QStringLiteral("Date"), date);
        action.setMember(QStringLiteral("Time"), time);
        raiseAction(action);
    } else if (type == u'G') {
        ActionRecord action = inAction(QStringLiteral("PostSimple"));
        action.setMember(QStringLiteral("RoomNum"), room);
        // The mode decides how overlapping columns are read. In mode 0, columns 16 to 28 are one
        // amount; otherwise columns 25 and 26 are the article and 27 and 28 its number, so 0502
        // there means article 5, number 2.
        if (m_minibarMode == 0) {
            action.setMember(QStringLiteral("PostType"), QStringLiteral("C"));
            action.setMember(QStringLiteral("TotalAmount"),
                             DefaultIfEmpty(TrimLeadZeros(GetField(record, 16, 13)), QStringLiteral("0")));
        } else {
            action.setMember(QStringLiteral("PostType"), QStringLiteral("M"));
            action.setMember(QStringLiteral("MinibarArticle"), TrimLeadZeros(GetField(record, 25, 2)));
            action.setMember(QStringLiteral("MinibarArtNum"), TrimLeadZeros(GetField(record, 27, 2)));
        }
        action.setMember(QStringLiteral("Date"), date);
        action.setMember(QStringLiteral("Time"), time);
        raiseAction(action);
    } else if (type == u'I') {
        const QString wake = record.mid(28, 4) + QStringLiteral("00");
        ActionRecord action = inAction(QStringLiteral("WakeupSet"));
        action.setMember(QStringLiteral("RoomNum"), room);
        action.setMember(QStringLiteral("Time"), wake);
        // Both times are six digits, so comparing them as text orders them correctly. At 081500 an
        // order for 0700 becomes 070000, which is earlier, and gets tomorrow's date; 0900 keeps
        // today's, as does a time equal to now.
        action.setMember(QStringLiteral("Date"),
                         wake < GetTimeHhnnss()
                             ? EventLoop::current().now().date().addDays(1).toString(QStringLiteral("yyMMdd"))
                             : date);
        raiseAction(action);
    } else if (type == u'K') {
        ActionRecord action = inAction(QStringLiteral("WakeupResult"));
        action.setMember(QStringLiteral("RoomNum"), room);
        // Only 0 after the type means OK; every other character is reported as NR. The time given
        // is that of receipt, not one from the record.
        action.setMember(QStringLiteral("AnswerStat"),
                         record.mid(13, 1) == QLatin1String("0") ? QStringLiteral("OK") : QStringLiteral("NR"));
        action.setMember(QStringLiteral("Date"), date);
        action.setMember(QStringLiteral("Time"), GetTimeHhnnss());
        raiseAction(action);
    }
}

} // namespace qor
