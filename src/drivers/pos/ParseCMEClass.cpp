// The CME point-of-sale driver.
#include "drivers/pos/ParseCMEClass.h"

#include "actions/ActionAttributes.h"
#include "actions/ActionValue.h"
#include "actions/XmlLogicModule.h"
#include "core/CheckedArithmetic.h"
#include "core/DateTimeFormat.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "drivers/common/LinkRecordParking.h"
#include "drivers/payment/PaymentReplies.h"
#include "drivers/pos/PosProfile.h"
#include "embedded/CmeDriverTable.h"
#include "monitor/Masking.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"

#include <array>
#include <limits>

namespace qor {

namespace {

// How many device inquiries wait for the PMS at most; the oldest gives way.
constexpr std::size_t MaxWaiting = 256;

// Translates between the PMS's action records and the XML messages of the CME. Incoming messages
// are dispatched by their root element: inquiries are parked in m_waiting under the sending node's
// name and raised as PostInquiry, settlements become PostSimple, and card replies are matched to
// the one remembered card request. A PostList or PostAnswer finds its parked inquiry again through
// WSNum, and that inquiry's root element decides which response is built. Reservations, room
// updates and card requests take their number from the shared m_msgSeqNum, while responses repeat
// the number of the inquiry. Tags are read by GetTagValue and written by element, which handle the
// escaping in opposite directions.
const DriverTable &cmeTable()
{
    static const DriverTable table(QStringLiteral("CME"), data::CmeDriverTable, data::CmeDriverTableSize);
    return table;
}

DriverProfile cmeProfile()
{
    DriverProfile profile = PosProfile(QStringLiteral("ParseCMEClass"), QStringLiteral("1.9"), false);
    profile.linkRequestType = 2;
    // A guest movement the CME did not take waits for the next link start;
    // every Send that did not fail ends with the keep step.
    profile.keepUndelivered = true;
    profile.keepUnhandled = true;
    return profile;
}

// The order matters: readSplitAmounts uses a name's index here as the index of its sum. Subtotals
// take 0 to 7, service charges 8 to 15 and taxes 16 to 23, so ServiceCharge3 is at 10. The array
// size and the loop bounds must change together.
const std::array<QString, 24> &amountFields()
{
    static const std::array<QString, 24> fields = [] {
        std::array<QString, 24> names;
        for (int i = 0; i < 8; ++i) {
            names[std::size_t(i)] = QStringLiteral("Subtotal%1").arg(i + 1);
            names[std::size_t(8 + i)] = QStringLiteral("ServiceCharge%1").arg(i + 1);
            names[std::size_t(16 + i)] = QStringLiteral("Tax%1").arg(i + 1);
        }
        return names;
    }();
    return fields;
}

// A yymmdd date as the CME writes it: mm/dd/20yy.
QString cmeDate(const QString &yymmdd)
{
    // "240315" becomes "03/15/2024". An empty date would come out as "//20", which is why callers
    // test for an empty date before adding the element.
    return yymmdd.mid(2, 2) + u'/' + yymmdd.mid(4, 2) + QStringLiteral("/20") + yymmdd.left(2);
}

// Only a NoPost of "1" bars charges to the room. Any other value, an empty one included, gives
// "Y".
QString chargeCode(const ActionRecord &record)
{
    return PosText(record, "NoPost").trimmed() == QLatin1String("1") ? QStringLiteral("N") : QStringLiteral("Y");
}

// Prefers the ready-formatted name, then "Name, Firstname", then the name alone. A first name
// without a name gives an empty text.
QString displayName(const ActionRecord &item)
{
    const QString formatted = PosText(item, "GuestFormattedname");
    if (!formatted.isEmpty())
        return formatted;
    const QString name = PosText(item, "GuestName");
    const QString first = PosText(item, "GuestFirstname");
    if (!name.isEmpty() && !first.isEmpty())
        return name + QStringLiteral(", ") + first;
    return name;
}

// Gives the current time as "mm/dd/20yy hh:mm:ss", for example "03/15/2024 18:30:05".
QString nowText()
{
    const QString time = GetTimeHhnnss();
    return cmeDate(GetDateYymmdd()) + u' ' + time.left(2) + u':' + time.mid(2, 2) + u':' + time.mid(4, 2);
}

// A yymm expiry date as mm/yy.
QString expiry(const QString &yymm)
{
    // "2712" becomes "12/27"; an empty date leaves just the slash.
    return yymm.mid(2, 2) + u'/' + yymm.left(2);
}

qsizetype findNoCase(const QString &text, const QString &what, qsizetype from)
{
    return text.indexOf(what, from, Qt::CaseInsensitive);
}

} // namespace

ParseCMEClass::ParseCMEClass(QObject *parent)
    : DeviceDriverClass(cmeProfile(), cmeTable(), parent)
    , m_cardRequest(GlobalActionRecord())
{}

ParseCMEClass::~ParseCMEClass() = default;

void ParseCMEClass::initOptions()
{
    // The defaults are read once here, while binField and cardType look up the individual codes
    // for each message. Both kinds of key begin with m_fktLogo, so several driver types can share
    // one configuration node.
    m_fromNode = option(QStringLiteral("_FromNode"));
    m_binDefault
        = ReadConf(m_driverPath + QStringLiteral("/POS_Splitting"), m_fktLogo + QStringLiteral("_BinNumber_Default"));
    m_cardDefault
        = ReadConf(m_driverPath + QStringLiteral("/EFT_Card_Types"), m_fktLogo + QStringLiteral("_Card_Type_Default"));
    m_msgSeqNum = 1;
}

// ---- Reading and writing the CME's XML ----

QString ParseCMEClass::GetRootName(const QString &xml)
{
    // Takes the name from the first tag in the text, up to the first blank or ">".
    // "<RoomInquiry><Terminal>..." gives "RoomInquiry", spelled as received; callers lower it
    // before comparing. Names of a single character are rejected, since the tag must hold at least
    // two.
    const qsizetype open = xml.indexOf(u'<');
    if (open < 0)
        return QString();
    const qsizetype close = xml.indexOf(u'>', open + 1);
    if (close < 0 || close - open <= 2)
        return QString();
    const qsizetype blank = xml.indexOf(u' ', open + 1);
    const qsizetype end = blank >= 0 && blank < close ? blank : close;
    QString name = xml.mid(open + 1, end - open - 1);
    // A self-closing tag without attributes is complete in itself, so its name is returned without
    // looking for more text.
    if (end == close && name.endsWith(u'/'))
        return name.chopped(1);
    // Some later ">" must follow, or the message broke off after its first tag. The empty name
    // then makes receiveRecord raise a parse error. That the closing tag matches is not checked.
    return xml.indexOf(u'>', close + 2) >= 0 ? name : QString();
}

// Returns the unescaped text of the first element with this name, in any letter case. The opening
// tag must be exactly "<tag>", without attributes or blanks. A missing element, an empty one and
// one that holds other elements all give an empty text, so callers cannot tell these cases apart.
QString ParseCMEClass::GetTagValue(const QString &xml, const QString &tag)
{
    if (xml.isEmpty() || tag.isEmpty())
        return QString();
    const QString open = u'<' + tag + u'>';
    const qsizetype at = findNoCase(xml, open, 0);
    if (at < 0)
        return QString();
    const qsizetype start = at + open.size();
    const qsizetype next = xml.indexOf(u'<', start);
    // The next "<" must begin the matching closing tag. This turns away nested elements as well as
    // an element that is never closed.
    if (next <= start || findNoCase(xml, QStringLiteral("</") + tag + u'>', start) != next)
        return QString();
    QString value = xml.mid(start, next - start);
    // The ampersand must be unescaped last. "&amp;lt;" stands for the text "&lt;"; with the
    // ampersand done first, the later step would turn it into "<".
    value.replace(QLatin1String("&lt;"), QLatin1String("<"))
        .replace(QLatin1String("&gt;"), QLatin1String(">"))
        .replace(QLatin1String("&quot;"), QLatin1String("\""))
        .replace(QLatin1String("&apos;"), QLatin1String("'"))
        .replace(QLatin1String("&amp;"), QLatin1String("&"));
    return value;
}

// Removes the decimal and grouping characters, so an amount with two decimals becomes whole
// hundredths: "12.50" and "12,50" both give "1250", and "1,234.50" gives "123450". An empty amount
// gives "0".
QString ParseCMEClass::StripAmount(const QString &amount)
{
    QString value = amount.trimmed();
    if (value.isEmpty())
        return QStringLiteral("0");
    value.replace(u',', u'.').remove(u'.');
    return DefaultIfEmpty(TrimLeadZeros(value), QStringLiteral("0"));
}

// The reverse of StripAmount for messages to the CME: "1250" becomes "12.50" and "-1250" becomes
// "-12.50".
QString ParseCMEClass::CmeAmount(const QString &hundredths)
{
    QString digits = hundredths.trimmed();
    const bool negative = digits.startsWith(u'-');
    if (negative)
        digits.remove(0, 1);
    // Two digits are needed behind the point. The sign is already off, so it does not count as a
    // digit: "-5" is padded to "05" and gives "-.05".
    if (digits.size() < 2)
        digits = digits.rightJustified(2, u'0');
    return (negative ? QStringLiteral("-") : QString()) + digits.left(digits.size() - 2) + u'.' + digits.right(2);
}

// Works on a copy and leaves the message itself unchanged. Card data written under a new tag name
// must be added to this list to be masked, because values are found by tag.
QString ParseCMEClass::MaskCardData(const QString &message)
{
    QString masked = message;
    const std::pair<const char *, qint32> fields[]
        = {{"TrackData2", FieldMaskTrackData}, {"CCNum", FieldMaskKeepLast}, {"AccountNum", FieldMaskKeepLast}};
    for (const auto &[tag, type] : fields) {
        // Reads from the text masked so far, so each step builds on the one before. Empty or blank
        // values are passed over, as they hold nothing to mask.
        const QString value = GetTagValue(masked, QString::fromLatin1(tag));
        if (!value.trimmed().isEmpty())
            masked = MaskInText(masked, value, type, QString(),
                                type == FieldMaskTrackData ? QStringLiteral("D=") : QString(), QStringLiteral("X"), 25,
                                33);
    }
    return masked;
}

QString ParseCMEClass::GetMonMask(const Variant &psBuffer)
{
    if (!psBuffer.isArray())
        return MaskCardData(psBuffer.toString());
    // An array brings the finished monitor line together with the record it contains. The record
    // is replaced inside the line by its masked form, so the rest of the line stays as it was.
    auto [line, record] = monitorLineAndRecord(psBuffer);
    if (record.isEmpty())
        return line;
    return line.replace(record, MaskCardData(record));
}

// Escapes the value, so callers must shorten the text before passing it in. Cutting afterwards
// could split an entity such as "&amp;" and break the XML.
QString ParseCMEClass::element(const QString &name, const QString &value) const
{
    return u'<' + name + u'>' + value.toHtmlEscaped() + QStringLiteral("</") + name + u'>';
}

QString ParseCMEClass::header() const
{
    return element(QStringLiteral("FromNode"), m_fromNode.left(15));
}

// Runs from 1 to 32767 and then starts again at 1, so 0 is not used. Call it after the message has
// been built, and not for responses that repeat the inquiry's number.
void ParseCMEClass::nextMsgSeqNum()
{
    m_msgSeqNum = m_msgSeqNum >= 32767 ? 1 : m_msgSeqNum + 1;
}

// Appends at the back, so the front is the oldest. The same key may wait more than once;
// takeWaiting then hands out the oldest entry first.
void ParseCMEClass::wait(const QString &key, const QString &message)
{
    // Making room before adding keeps the list at MaxWaiting entries. The key of the oldest is
    // reported before the entry is removed.
    if (m_waiting.size() >= MaxWaiting) {
        monitor(MonErrMsg, QStringLiteral("Too many inquiries wait for the PMS: the oldest (") + m_waiting.front().key
                               + QStringLiteral(") is no longer answered"));
        m_waiting.pop_front();
    }
    m_waiting.push_back({key, message});
}

// Finding an entry also removes it, so one answer from the PMS serves one inquiry. The key must
// match exactly, letter case included. The message is copied first because erasing destroys the
// entry it belongs to.
std::optional<QString> ParseCMEClass::takeWaiting(const QString &key)
{
    for (auto it = m_waiting.begin(); it != m_waiting.end(); ++it) {
        if (it->key == key) {
            const QString message = it->message;
            m_waiting.erase(it);
            return message;
        }
    }
    return std::nullopt;
}

// ---- Towards the CME ----

bool ParseCMEClass::sendAction(const QString &action, qint32 &piResult)
{
    // Returns true for the actions handled here, whatever became of the send, and false for
    // unknown ones; LinkPmsConf counts as handled though nothing goes out. CancelRequest sends
    // nothing either: it just forgets the pending card request, and a reply arriving later is
    // reported as unexpected.
    if (action == QLatin1String("GuestIn") || action == QLatin1String("GuestOut"))
        sendReservation(action == QLatin1String("GuestIn"), piResult);
    else if (action == QLatin1String("GuestdataChange"))
        askForRoomGuests();
    else if (action == QLatin1String("PostList"))
        answerList(piResult);
    else if (action == QLatin1String("PostAnswer"))
        answerPosting(piResult);
    else if (action == QLatin1String("CcAuthor") || action == QLatin1String("CcSettl"))
        sendCardRequest(action, piResult);
    else if (action == QLatin1String("CancelRequest"))
        m_cardPending = false;
    else
        return action == QLatin1String("LinkPmsConf");
    return true;
}

void ParseCMEClass::sendReservation(bool in, qint32 &piResult)
{
    // Arrivals and departures share the message but not its form. An arrival has status N, fields
    // cut to fixed lengths, and dates only when known. A departure has status C, uncut fields, and
    // the date and first name elements present but empty.
    const ActionRecord guest = outAction(in ? QStringLiteral("GuestIn") : QStringLiteral("GuestOut"));
    const QString guestNum = PosText(guest, "GuestNum");
    QString message = QStringLiteral("<Reservation>") + header()
                      + element(QStringLiteral("MsgSeqNum"), QString::number(m_msgSeqNum));
    if (in) {
        const QString arrival = PosText(guest, "GuestArrival");
        const QString departure = PosText(guest, "GuestDeparture");
        message += element(QStringLiteral("Property"), PosText(guest, "PathId").left(5))
                   + element(QStringLiteral("Resno"), guestNum.left(15))
                   + element(QStringLiteral("ResStatus"), QStringLiteral("N"))
                   + element(QStringLiteral("RoomNum"), PosText(guest, "RoomNum").left(15))
                   + element(QStringLiteral("RoomChargeCode"), chargeCode(guest));
        if (!arrival.isEmpty())
            message += element(QStringLiteral("ArrivalDate"), cmeDate(arrival));
        if (!departure.isEmpty())
            message += element(QStringLiteral("DepartureDate"), cmeDate(departure));
        message += element(QStringLiteral("PersonNumber"), QStringLiteral("1"))
                   + element(QStringLiteral("GuestAccount"), guestNum.left(15))
                   + element(QStringLiteral("LastName"), PosText(guest, "GuestName").left(25))
                   + element(QStringLiteral("FirstName"), PosText(guest, "GuestFirstname").left(25));
    } else {
        message
            += element(QStringLiteral("Property"), PosText(guest, "PathId"))
               + element(QStringLiteral("Resno"), guestNum) + element(QStringLiteral("ResStatus"), QStringLiteral("C"))
               + element(QStringLiteral("RoomNum"), PosText(guest, "RoomNum"))
               + element(QStringLiteral("RoomChargeCode"), QStringLiteral("Y"))
               + element(QStringLiteral("ArrivalDate"), QString()) + element(QStringLiteral("DepartureDate"), QString())
               + element(QStringLiteral("PersonNumber"), QStringLiteral("1"))
               + element(QStringLiteral("GuestAccount"), guestNum)
               + element(QStringLiteral("LastName"), PosText(guest, "GuestName"))
               + element(QStringLiteral("FirstName"), QString());
    }
    sendRecord(message + QStringLiteral("</Reservation>"), piResult);
    // The number moves on without a look at piResult, so a message that did not go through also
    // uses up its number.
    nextMsgSeqNum();
}

// The change itself does not supply the guests for the room update, so the PMS is first asked for
// the room's guest list. answerList sends the RoomUpdate once that list comes back with the same
// WSNum.
void ParseCMEClass::askForRoomGuests()
{
    const ActionRecord change = outAction(QStringLiteral("GuestdataChange"));
    const QString wsNum = PosText(change, "WSNum");
    ActionRecord inquiry = inAction(QStringLiteral("PostInquiry"));
    SetRecAttr(inquiry, QStringLiteral("PostInformation"), PosText(change, "RoomNum"));
    SetRecAttr(inquiry, QStringLiteral("RequestType"), Variant(qint32(4)));
    SetRecAttr(inquiry, QStringLiteral("MaximumGuestsNum"), Variant(qint16(4)));
    SetRecAttr(inquiry, QStringLiteral("WSNum"), wsNum);
    // This marker takes the place of a CME message, so that answerList recognises the list by its
    // root element. It is parked before the inquiry is raised, so it is there however soon the
    // answer comes.
    wait(wsNum, QStringLiteral("<GuestdataChange></GuestdataChange>"));
    raiseAction(inquiry);
}

void ParseCMEClass::answerList(qint32 &piResult)
{
    const ActionRecord list = outAction(QStringLiteral("PostList"));
    // Takes the entry out whatever happens next. A list whose WSNum matches no waiting inquiry is
    // dropped without a message.
    const std::optional<QString> waiting = takeWaiting(PosText(list, "WSNum"));
    if (!waiting)
        return;
    const QString kind = GetRootName(*waiting).toLower();
    const QList<ActionRecord> items = list.itemList(QStringLiteral("PostListItem")).value_or(QList<ActionRecord>());
    QString message;
    if (kind == QLatin1String("guestdatachange")) {
        // This message starts from the PMS side, so it carries a number of its own instead of
        // repeating one. With an empty list it still goes out, with an empty room number and
        // NumGuests 0. The blank in the GuestProperty tags is permitted by XML and does not change
        // the element's name.
        message
            = QStringLiteral("<RoomUpdate>") + header() + QStringLiteral("<GuestProperty >")
              + PosText(list, "PathId").left(5).toHtmlEscaped() + QStringLiteral("</GuestProperty >")
              + element(QStringLiteral("MsgSeqNum"), QString::number(m_msgSeqNum))
              + element(QStringLiteral("GuestRoomNum"), items.isEmpty() ? QString() : PosText(items.first(), "RoomNum"))
              + element(QStringLiteral("RoomStatus"), QStringLiteral("N"));
        for (qsizetype i = 0; i < items.size(); ++i)
            message += QStringLiteral("<Guest>") + element(QStringLiteral("PersonNumber"), QString::number(i + 1))
                       + element(QStringLiteral("GuestName"), displayName(items[i]).left(50))
                       + element(QStringLiteral("Reservation"), PosText(items[i], "GuestNum").left(15))
                       + element(QStringLiteral("RoomChargeCode"), chargeCode(items[i])) + QStringLiteral("</Guest>");
        message
            += element(QStringLiteral("NumGuests"), QString::number(items.size())) + QStringLiteral("</RoomUpdate>");
        sendRecord(message, piResult);
        nextMsgSeqNum();
        return;
    }
    if (kind == QLatin1String("roominquiry")) {
        // The guests are collected first because NumGuests stands in front of them in this
        // message, whereas the room update puts it behind them.
        QString guests;
        for (qsizetype i = 0; i < items.size(); ++i)
            guests += QStringLiteral("<Guest>") + element(QStringLiteral("PersonNum"), QString::number(i + 1))
                      + element(QStringLiteral("GuestName"), displayName(items[i]).left(40))
                      + element(QStringLiteral("Reservation"), PosText(items[i], "GuestNum").left(15))
                      + element(QStringLiteral("RoomChargeCode"), chargeCode(items[i])) + QStringLiteral("</Guest>");
        // Sends the inquiry's own fields back: its FromNode becomes ToNode, and its number and
        // terminal are repeated so the CME can match the response. The number counter is therefore
        // not advanced.
        message
            = QStringLiteral("<RoomResponse>") + header()
              + element(QStringLiteral("ToNode"), GetTagValue(*waiting, QStringLiteral("FromNode")).left(15))
              + element(QStringLiteral("MsgSeqNum"), GetTagValue(*waiting, QStringLiteral("MsgSeqNum")))
              + element(QStringLiteral("Terminal"), GetTagValue(*waiting, QStringLiteral("Terminal")))
              + element(QStringLiteral("GuestProperty"), GetTagValue(*waiting, QStringLiteral("GuestProperty")).left(3))
              + element(QStringLiteral("GuestRoomNum"), GetTagValue(*waiting, QStringLiteral("GuestRoomNum")).left(8))
              + element(QStringLiteral("ReponseCode"), QStringLiteral("N"))
              + element(QStringLiteral("NumGuests"), QString::number(items.size())) + guests
              + QStringLiteral("</RoomResponse>");
    } else if (kind == QLatin1String("accountinquiry")) {
        // The arrival of a list is enough for code A; its guests are not looked at. A refusal
        // comes as a PostAnswer and is handled in answerPosting.
        message = QStringLiteral("<AccountResponse>") + header()
                  + element(QStringLiteral("ToNode"), GetTagValue(*waiting, QStringLiteral("FromNode")).left(15))
                  + element(QStringLiteral("MsgSeqNum"), GetTagValue(*waiting, QStringLiteral("MsgSeqNum")))
                  + element(QStringLiteral("Terminal"), GetTagValue(*waiting, QStringLiteral("Terminal")))
                  + element(QStringLiteral("TenderType"), GetTagValue(*waiting, QStringLiteral("TenderType")).left(15))
                  + element(QStringLiteral("AccountType"), GetTagValue(*waiting, QStringLiteral("AccountType")).left(3))
                  + element(QStringLiteral("AccountNum"), GetTagValue(*waiting, QStringLiteral("AccountNum")).left(8))
                  + element(QStringLiteral("ReponseCode"), QStringLiteral("A")) + QStringLiteral("</AccountResponse>");
    } else {
        // Other kinds of waiting message get no response, but their entry has already been
        // removed.
        return;
    }
    sendRecord(message, piResult);
}

void ParseCMEClass::answerPosting(qint32 &piResult)
{
    const ActionRecord answer = outAction(QStringLiteral("PostAnswer"));
    const std::optional<QString> waiting = takeWaiting(PosText(answer, "WSNum"));
    if (!waiting)
        return;
    const QString kind = GetRootName(*waiting).toLower();
    const QString status = PosText(answer, "AnswerStat");
    // A room update needs a guest list, so a plain answer to that inquiry means the guests were
    // not found. The marker is already taken out, so the error does not leave it waiting.
    if (kind == QLatin1String("guestdatachange"))
        throw RaisedError(Parse_Global, QString(),
                          QStringLiteral("Error: could not find guest data from previous GuestdataChange."));
    QString message;
    if (kind == QLatin1String("roominquiry")) {
        // V is the code for every status not singled out below, an empty one included. FX and NA
        // give C, IA and UR give I. The response always reports 0 guests, because guests come with
        // a PostList.
        QString code = QStringLiteral("V");
        if (status == QLatin1String("FX") || status == QLatin1String("NA"))
            code = QStringLiteral("C");
        else if (status == QLatin1String("IA") || status == QLatin1String("UR"))
            code = QStringLiteral("I");
        message
            = QStringLiteral("<RoomResponse>") + header()
              + element(QStringLiteral("ToNode"), GetTagValue(*waiting, QStringLiteral("FromNode")).left(15))
              + element(QStringLiteral("MsgSeqNum"), GetTagValue(*waiting, QStringLiteral("MsgSeqNum")))
              + element(QStringLiteral("Terminal"), GetTagValue(*waiting, QStringLiteral("Terminal")))
              + element(QStringLiteral("GuestProperty"), GetTagValue(*waiting, QStringLiteral("GuestProperty")).left(3))
              + element(QStringLiteral("GuestRoomNum"), GetTagValue(*waiting, QStringLiteral("GuestRoomNum")).left(8))
              + element(QStringLiteral("ReponseCode"), code) + element(QStringLiteral("NumGuests"), QStringLiteral("0"))
              + QStringLiteral("</RoomResponse>");
    } else if (kind == QLatin1String("accountinquiry")) {
        // IA and NG give N; any other status gives D. The positive code A is sent by answerList
        // alone.
        const bool unknown = status == QLatin1String("IA") || status == QLatin1String("NG");
        message = QStringLiteral("<AccountResponse>") + header()
                  + element(QStringLiteral("ToNode"), GetTagValue(*waiting, QStringLiteral("FromNode")).left(15))
                  + element(QStringLiteral("MsgSeqNum"), GetTagValue(*waiting, QStringLiteral("MsgSeqNum")))
                  + element(QStringLiteral("Terminal"), GetTagValue(*waiting, QStringLiteral("Terminal")))
                  + element(QStringLiteral("TenderType"), GetTagValue(*waiting, QStringLiteral("TenderType")).left(15))
                  + element(QStringLiteral("AccountType"), GetTagValue(*waiting, QStringLiteral("AccountType")).left(3))
                  + element(QStringLiteral("AccountNum"), GetTagValue(*waiting, QStringLiteral("AccountNum")).left(8))
                  + element(QStringLiteral("ReponseCode"), unknown ? QStringLiteral("N") : QStringLiteral("D"))
                  + QStringLiteral("</AccountResponse>");
    } else {
        return;
    }
    sendRecord(message, piResult);
}

// ---- From the CME ----

void ParseCMEClass::receiveRecord(const QString &record)
{
    // Root names are compared in lower case, so the CME may spell them in any case. A text without
    // a usable root raises an error, while a well-formed message of an unknown kind is ignored
    // without a monitor line.
    const QString root = GetRootName(record);
    if (root.isEmpty())
        throw RaisedError(Xml_Parse, QString(), QStringLiteral("Invalid Xml Format."));
    const QString kind = root.toLower();
    if (kind == QLatin1String("roominquiry"))
        inquire(record, QStringLiteral("GuestRoomNum"));
    else if (kind == QLatin1String("accountinquiry"))
        inquire(record, QStringLiteral("AccountNum"));
    else if (kind == QLatin1String("settlement"))
        settle(record);
    else if (kind == QLatin1String("ccauthresponse"))
        cardReply(record, true);
    else if (kind == QLatin1String("settlementack"))
        cardReply(record, false);
}

// The parameter what names the tag whose value the PMS is to look up. FromNode is both the key of
// the parked message and the inquiry's WSNum, and the PMS must return it unchanged for the answer
// to be matched.
void ParseCMEClass::inquire(const QString &message, const QString &what, bool withCodePage)
{
    const QString from = GetTagValue(message, QStringLiteral("FromNode"));
    // Parked before the inquiry is raised, so that an answer arriving at once already finds it.
    wait(from, message);
    ActionRecord inquiry = inAction(QStringLiteral("PostInquiry"));
    SetRecAttr(inquiry, QStringLiteral("PostInformation"), GetTagValue(message, what));
    SetRecAttr(inquiry, QStringLiteral("RequestType"), Variant(qint32(4)));
    SetRecAttr(inquiry, QStringLiteral("MaximumGuestsNum"), Variant(qint16(4)));
    SetRecAttr(inquiry, QStringLiteral("WSNum"), from);
    raiseAction(inquiry, QString(), withCodePage);
}

void ParseCMEClass::settle(const QString &message)
{
    const QString missing = QStringLiteral("Error: missing field \"SettlementStat\".");
    const QString status = GetTagValue(message, QStringLiteral("SettlementStat")).toUpper();
    if (status == QLatin1String("I"))
        inquire(message, QStringLiteral("GuestRoomNum"), true);
    else if (status != QLatin1String("F"))
        throw RaisedError(Parse_Global, QString(), missing);
    ActionRecord posting = inAction(QStringLiteral("PostSimple"));
    const QString type = GetTagValue(message, QStringLiteral("SettlementType")).toUpper();
    // No answer goes back for a settlement, so it does not wait among the
    // inquiries: there it would take the answer meant for the node's next
    // room inquiry.
    if (type == QLatin1String("RC")) {
        SetRecAttr(posting, QStringLiteral("RoomNum"), GetTagValue(message, QStringLiteral("GuestRoomNum")));
        SetRecAttr(posting, QStringLiteral("GuestNum"), GetTagValue(message, QStringLiteral("Reservation")));
    } else if (type == QLatin1String("AC")) {
        // For an account settlement the account type takes the place of the room number, and no
        // guest number is set.
        SetRecAttr(posting, QStringLiteral("RoomNum"), GetTagValue(message, QStringLiteral("AccountType")));
    } else if (type == QLatin1String("CC")) {
        throw RaisedError(Parse_Global, QString(), QStringLiteral("Error: functionality currently not supported."));
    } else {
        throw RaisedError(Parse_Global, QString(), missing);
    }
    const QString tranDate = GetTagValue(message, QStringLiteral("TranDate"));
    SetRecAttr(posting, QStringLiteral("WSNum"), GetTagValue(message, QStringLiteral("Terminal")));
    SetRecAttr(posting, QStringLiteral("SalesOutlet"), GetTagValue(message, QStringLiteral("OutletCode")));
    SetRecAttr(posting, QStringLiteral("CheckNum"), GetTagValue(message, QStringLiteral("CheckNum")));
    SetRecAttr(posting, QStringLiteral("Date"), ExtractYymmdd(tranDate, 9, 4, 1, true, QString()));
    // Positions count from 1 in the layout that nowText writes. In "03/15/2024 18:30:05" the hours
    // stand at 12, the minutes at 15 and the seconds at 18, and the two-digit year used for the
    // date starts at 9.
    SetRecAttr(posting, QStringLiteral("Time"), ExtractHhnnss(tranDate, 12, 15, 18));
    SetRecAttr(posting, QStringLiteral("TotalAmount"), StripAmount(GetTagValue(message, QStringLiteral("TranAmount"))));
    SetRecAttr(posting, QStringLiteral("UserID"), GetTagValue(message, QStringLiteral("CashierNum")));
    SetRecAttr(posting, QStringLiteral("Covers"), GetTagValue(message, QStringLiteral("NumCovers")));
    SetRecAttr(posting, QStringLiteral("ServingTime"), GetTagValue(message, QStringLiteral("MealPeriod")));
    SetRecAttr(posting, QStringLiteral("PaymentMethod"), GetTagValue(message, QStringLiteral("TenderType")));
    // A failed split does not stop the posting. It goes out with its total amount and without
    // split amounts, since readSplitAmounts sets none of them when it fails.
    if (!readSplitAmounts(message, posting))
        monitor(MonRecSendRepeat, QStringLiteral("Error reading split amounts!"));
    SetRecAttr(posting, QStringLiteral("PostType"), QStringLiteral("C"));
    raiseAction(posting);
}

QString ParseCMEClass::binField(const QString &bin) const
{
    // Finds the posting field for a revenue bin. A bin without an entry and an error while reading
    // the configuration both lead to the default, so one bad entry does not cost the whole
    // settlement.
    try {
        const QString node = m_driverPath + QStringLiteral("/POS_Splitting");
        const QString key = m_fktLogo + QStringLiteral("_BinNumber_") + bin;
        if (ConfExist(node, key))
            return ReadConf(node, key);
    } catch (const RaisedError &) {
    }
    return m_binDefault;
}

// Adds up the Revenue blocks by posting field and writes the sums to the record only after the
// last block. Returning false therefore leaves the record as it was. It does so when a number or
// sum is too large; blocks that are not numeric are passed over instead.
bool ParseCMEClass::readSplitAmounts(const QString &message, ActionRecord &record) const
{
    std::array<qint32, 24> sums{};
    const std::array<QString, 24> &fields = amountFields();
    const QString open = QStringLiteral("<Revenue>");
    const QString close = QStringLiteral("</Revenue>");
    qsizetype from = 9;
    for (;;) {
        const qsizetype start = findNoCase(message, open, from);
        if (start < 0)
            break;
        const qsizetype end = findNoCase(message, close, start);
        if (end < 0)
            break;
        // Cutting out one block keeps GetTagValue from finding the number or amount of another
        // block.
        const QString bin = message.mid(start, end + close.size() - start);
        from = end + close.size();
        const QString number = GetTagValue(bin, QStringLiteral("BinNumber")).trimmed();
        const QString amount = StripAmount(GetTagValue(bin, QStringLiteral("BinAmount"))).remove(u',').remove(u'.');
        bool numberOk = false, amountOk = false;
        const qint64 binNumber = number.toLongLong(&numberOk);
        const qint64 value = amount.toLongLong(&amountOk);
        if (!numberOk || !amountOk) {
            // Digits beyond 64 bits are a number all the same, and no
            // 32-bit sum holds them.
            if ((numberOk || WholeDigits(number)) && (amountOk || WholeDigits(amount)))
                return false;
            // A bin number or amount that is not made of digits skips just this block. A missing
            // amount does not end up here, because StripAmount turns it into "0".
            continue;
        }
        // Converting the number back to text drops leading zeros, so "007" is looked up as bin 7
        // and the configuration keys must be written without them.
        const QString field = binField(QString::number(binNumber));
        const auto it = std::find(fields.cbegin(), fields.cend(), field);
        // A configured name outside the 24 fields leaves the amount out of the split, so a default
        // of that kind makes unmapped bins disappear from it.
        if (it == fields.cend())
            continue;
        qint32 &sum = sums[std::size_t(it - fields.cbegin())];
        // Several bins may share a field: 500 and 250 for Tax2 give 750 at index 17. The addition
        // is checked because the amount has 64 bits and the sum has 32; a result that does not fit
        // gives up the whole split.
        const std::optional<qint32> grown = CheckedAdd<qint32>(sum, value);
        if (!grown)
            return false;
        sum = *grown;
    }
    // Fields whose sum is zero or negative are not set.
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (sums[i] > 0)
            SetRecAttr(record, fields[i], QString::number(sums[i]));
    return true;
}

// ---- Cards ----

QString ParseCMEClass::cardType(const QString &pmsType) const
{
    // Works like binField for card types: the PMS's type is looked up in the configuration, and a
    // missing entry or a configuration error gives the default.
    try {
        const QString node = m_driverPath + QStringLiteral("/EFT_Card_Types");
        const QString key = m_fktLogo + QStringLiteral("_Card_Type_") + pmsType;
        if (ConfExist(node, key))
            return ReadConf(node, key);
    } catch (const RaisedError &) {
    }
    return m_cardDefault;
}

// Answers the PMS directly with status RY when the request cannot be sent. It does not touch the
// remembered card request, so an earlier one can still receive its reply.
void ParseCMEClass::failCardRequest(const ActionRecord &request, const QString &action, const QString &clearText)
{
    ActionRecord reply = ReplyFromRequest(request, action);
    SetRecAttr(reply, QStringLiteral("AnswerStat"), QStringLiteral("RY"));
    SetRecAttr(reply, QStringLiteral("ClearText"), clearText);
    raiseAction(reply);
}

// Checks the request, builds a CCAuthRequest or a Settlement, remembers the request and sends it.
// One request is remembered at a time: a newer one replaces it, and the reply to the older is then
// turned away by cardReply because its number differs.
void ParseCMEClass::sendCardRequest(const QString &action, qint32 &piResult)
{
    const ActionRecord request = outAction(action);
    const QString card = PosText(request, "CreditcardNum");
    const QString amount = PosText(request, "TotalAmount");
    const QString track2 = PosText(request, "Track2");
    if (card.isEmpty() || amount.isEmpty()) {
        failCardRequest(request, action, QStringLiteral("Request unsuccessfull: Invalid request data"));
        return;
    }
    // The card number must be a single word unless track data comes with the request, which then
    // identifies the card.
    if (!IsSingleWord(card) && track2.isEmpty()) {
        failCardRequest(request, action, QStringLiteral("Request unsuccessfull: Invalid creditcard number"));
        return;
    }
    // The reply arrives long after this call has ended, and cardReply builds its answer from this
    // copy.
    ActionValue copy(GlobalActionRecord());
    CopyActionRec(ActionValue(request), copy);
    // The number is kept as text before it moves on, because the reply must repeat exactly this
    // one.
    const QString seqNum = QString::number(m_msgSeqNum);
    const QString tranAmount = CmeAmount(amount);
    const QString arrival = PosText(request, "GuestArrival");
    const QString departure = PosText(request, "GuestDeparture");
    QString message;
    if (action == QLatin1String("CcAuthor")) {
        const QString second = PosText(request, "SecondAuth");
        const QString pmsType = PosText(request, "CardType");
        message = QStringLiteral("<CCAuthRequest>") + header() + element(QStringLiteral("MsgSeqNum"), seqNum)
                  + element(QStringLiteral("Property"), PosText(request, "PathId"))
                  + element(QStringLiteral("CheckNum"), PosText(request, "AuthNum").left(15))
                  + element(QStringLiteral("Terminal"), PosText(request, "WSNum"))
                  + element(QStringLiteral("TranDate"), nowText())
                  + element(QStringLiteral("AccountNum"), card.left(16))
                  + element(QStringLiteral("AccountExp"), expiry(PosText(request, "ExpyDate")))
                  + element(QStringLiteral("EntryMode"), track2.isEmpty() ? QStringLiteral("1") : QStringLiteral("2"));
        // TrackData2 is present exactly when EntryMode is 2; without track data the mode is 1 and
        // the element is left out.
        if (!track2.isEmpty())
            message += element(QStringLiteral("TrackData2"), track2.left(40));
        // PurchaseAmt is the SecondAuth amount when there is one and otherwise repeats the full
        // amount. The sign picks the code: -1250 is sent as "-12.50" with TranCode 06, a positive
        // amount with 05. An empty card type goes straight to the default without a lookup.
        message
            += element(QStringLiteral("TranAmount"), tranAmount)
               + element(QStringLiteral("PurchaseAmt"), second.isEmpty() ? tranAmount : CmeAmount(second))
               + element(QStringLiteral("TranCode"),
                         amount.startsWith(u'-') ? QStringLiteral("06") : QStringLiteral("05"))
               + element(QStringLiteral("MerchantID"), PosText(request, "MerchantId").left(16))
               + element(QStringLiteral("CardType"), (pmsType.isEmpty() ? m_cardDefault : cardType(pmsType)).left(5));
        if (!arrival.isEmpty())
            message += element(QStringLiteral("ArrivalDate"), cmeDate(arrival));
        if (!departure.isEmpty())
            message += element(QStringLiteral("DepartureDate"), cmeDate(departure));
        message += element(QStringLiteral("CardPresent"), QStringLiteral("Y")) + QStringLiteral("</CCAuthRequest>");
    } else {
        QString billName = PosText(request, "GuestFormattedname");
        if (billName.isEmpty())
            billName = PosText(request, "GuestName");
        // A single blank keeps the element from being empty when the request names no guest.
        if (billName.isEmpty())
            billName = QStringLiteral(" ");
        // The settlement names the check by the request's audit trail
        // number; the request carries no cashier.
        message = QStringLiteral("<Settlement>") + header()
                  + element(QStringLiteral("Property"), PosText(request, "PathId"))
                  + element(QStringLiteral("MsgSeqNum"), seqNum)
                  + element(QStringLiteral("Terminal"), PosText(request, "WSNum"))
                  + element(QStringLiteral("CheckNum"), PosText(request, "AudittrialNum"))
                  + element(QStringLiteral("TranDate"), nowText()) + element(QStringLiteral("TranAmount"), tranAmount)
                  + element(QStringLiteral("CCAuthAmount"), tranAmount)
                  + element(QStringLiteral("CashierNum"), QString())
                  + element(QStringLiteral("TenderType"), QStringLiteral("CC"))
                  + element(QStringLiteral("SettlementType"), QStringLiteral("CC"))
                  + element(QStringLiteral("SettlementStat"), QStringLiteral("F"))
                  + element(QStringLiteral("BillName"), billName.left(50));
        if (!arrival.isEmpty())
            message += element(QStringLiteral("ArrivalDate"), cmeDate(arrival));
        if (!departure.isEmpty())
            message += element(QStringLiteral("DepartureDate"), cmeDate(departure));
        message
            += element(QStringLiteral("Duration"), GetDayCount(arrival, departure, false))
               + element(QStringLiteral("MerchantID"), PosText(request, "MerchantId").left(16))
               + element(QStringLiteral("CCNum"), card.left(16))
               + element(QStringLiteral("CCExpDate"), expiry(PosText(request, "ExpyDate")))
               + element(QStringLiteral("CCAuthCode"), PosText(request, "AuthNum").left(6))
               + element(QStringLiteral("CCAuthMeth"), track2.isEmpty() ? QStringLiteral("M") : QStringLiteral("E"));
        if (!track2.isEmpty())
            message += element(QStringLiteral("TrackData2"), track2.left(80));
        message += QStringLiteral("</Settlement>");
    }
    // The request is remembered before anything is sent, so a quick reply already finds it
    // pending.
    m_cardRequest = copy.record();
    m_cardPending = true;
    m_cardAction = action;
    m_cardSeqNum = seqNum;
    // Uses OnSend rather than sendRecord so that the masked text can be handed over beside the
    // real message. When holdsBack returns true nothing is sent here, yet the request stays
    // pending and its number is used up.
    if (!LinkRecordParking::holdsBack(host(), piResult))
        OnSend(message, piResult, MaskCardData(message));
    nextMsgSeqNum();
}

// A reply is accepted if a request is pending, its number matches and it is of the kind that was
// sent. A reply that fails one of these tests is only reported and leaves the request pending, so
// the right reply can still arrive.
void ParseCMEClass::cardReply(const QString &message, bool authorisation)
{
    if (!m_cardPending) {
        monitor(MonMessLvl2, QStringLiteral("Warning: received unexpected request reply"));
        return;
    }
    const QString seqNum = GetTagValue(message, QStringLiteral("MsgSeqNum"));
    // Compared as text, so the CME must return the number exactly as it was sent: "0012" does not
    // match "12".
    if (seqNum != m_cardSeqNum) {
        QString line = QStringLiteral("Warning: received reply for different sequence number: ") + seqNum;
        if (authorisation)
            line += QStringLiteral(" expected: ") + m_cardSeqNum;
        monitor(MonMessLvl2, line);
        return;
    }
    const QString action = authorisation ? QStringLiteral("CcAuthor") : QStringLiteral("CcSettl");
    if (m_cardAction != action) {
        monitor(MonErrMsg,
                QStringLiteral("Error: unexpected request type in ")
                    + (authorisation ? QStringLiteral("CCAuthResponse: ") : QStringLiteral("SettlementAck: "))
                    + m_cardAction);
        return;
    }
    ActionRecord reply = ReplyFromRequest(m_cardRequest, action);
    const QString code = GetTagValue(message, QStringLiteral("ResponseCode"));
    // RY is the result for every code not listed below, an empty one included. Success is "0" for
    // an authorisation and "S" for a settlement, and refusal with DN is "7" or "6"; "4" gives RF
    // for both.
    QString status = QStringLiteral("RY");
    SetRecAttr(reply, QStringLiteral("ClearText"),
               GetTagValue(message, authorisation ? QStringLiteral("ResponseMsg") : QStringLiteral("ResponseText")));
    if (code == QLatin1String(authorisation ? "0" : "S")) {
        status = QStringLiteral("OK");
        // The text was set above for the failure cases, and a successful reply clears it again.
        SetRecAttr(reply, QStringLiteral("ClearText"), QString());
        // The approval code stands in an element of its own.
        if (authorisation)
            SetRecAttr(reply, QStringLiteral("AuthNum"), GetTagValue(message, QStringLiteral("AuthCode")));
        else
            SetRecAttr(reply, QStringLiteral("TransNum"), seqNum);
    } else if (code == QLatin1String("4")) {
        status = QStringLiteral("RF");
    } else if (code == QLatin1String(authorisation ? "7" : "6")) {
        status = QStringLiteral("DN");
    }
    SetRecAttr(reply, QStringLiteral("AnswerStat"), status);
    // Cleared before the reply is raised: if handling it leads to a new card request, that request
    // sets the flag again, and clearing it afterwards would lose the new one.
    m_cardPending = false;
    raiseAction(reply);
}

} // namespace qor
