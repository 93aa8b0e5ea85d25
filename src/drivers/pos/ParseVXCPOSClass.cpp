// The VXC point-of-sale driver.
#include "drivers/pos/ParseVXCPOSClass.h"

#include "actions/AnswerStatus.h"
#include "actions/XmlLogicModule.h"
#include "core/AmountFormat.h"
#include "core/CheckedArithmetic.h"
#include "core/DateTimeFormat.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/Rounding.h"
#include "core/TextLayout.h"
#include "core/ValueTests.h"
#include "drivers/pos/PosProfile.h"
#include "embedded/VxcPosDriverTable.h"
#include "layers/BillDisplayChecks.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"

#include <QCoreApplication>
#include <cmath>

namespace qor {

namespace {

// Separates the fields of a record in both directions. GetNextField splits on it, and the answers
// are lists joined with it, so a text that contains this character would shift the fields after
// it.
const QChar Fs(28);
const QChar Stx(2);
constexpr qint32 ReplyPriority = 4;
// The header is sent back unchanged in front of each answer. After it come the STX and FS
// characters at positions 26 and 27, so the data starts at character 28, which is index 27 in
// Message::parse.
constexpr qint32 HeaderLength = 25;
// Workstations whose request may wait at a time; a workstation's next
// request replaces its earlier one, so this bounds the workstations.
constexpr qsizetype WorkstationLimit = 1000;
const QString NoMessage = QStringLiteral("No message found");

const DriverTable &vxcPosTable()
{
    // Built on the first call and then shared by all drivers of this kind. It must outlive them
    // because the constructor hands it to the base class.
    static const DriverTable table(QStringLiteral("VXCPOS"), data::VxcPosDriverTable, data::VxcPosDriverTableSize);
    return table;
}

DriverProfile vxcPosProfile()
{
    DriverProfile profile = PosProfile(QStringLiteral("ParseVXCPOSClass"), QStringLiteral("6.2"), true);
    // Asks the PMS side for its configuration flags.
    profile.linkRequestType = 1024;
    return profile;
}

// Removes trailing blanks alone. Leading blanks and other white space stay, unlike with
// QString::trimmed, so a text or name keeps the form in which the workstation sent it.
QString rightTrimmed(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == u' ')
        --end;
    return text.left(end);
}

QString leftTrimmed(const QString &text)
{
    qsizetype start = 0;
    while (start < text.size() && text.at(start) == u' ')
        ++start;
    return text.mid(start);
}

// A count field of a posting: a whole number, else a numbered error.
qint32 countField(const QString &value)
{
    // toInt yields 0 for text that is not a number, so the flag is needed to tell "abc" from a
    // real 0. A wrong count has to throw, because the reader could no longer tell where the list
    // ends and the next field begins.
    bool numeric = false;
    const qint32 number = value.trimmed().toInt(&numeric);
    if (!numeric || number < 0)
        throw RaisedError(Parse_InvAttrValue, QString(),
                          QStringLiteral("Invalid count in posting record:\"%1\"").arg(value));
    return number;
}

// Reads one entry of a list separated by "|". A missing entry and exactly "0" count as not set,
// and any other text counts as set: in "1|0" entry 0 is set and entry 1 is not.
bool flagSet(const QString &flags, qint32 index)
{
    const QString item = GetListItem(flags, index, QStringLiteral("|"));
    return !item.isEmpty() && item != QLatin1String("0");
}

// Turns an attribute without a value into an empty string, so callers test isEmpty() and cannot
// tell a missing attribute from an empty one.
QString attrText(const ActionRecord &record, const QString &name)
{
    const Variant value = GetRecAttr(record, name);
    return HasValue(value) ? value.toString() : QString();
}

// Fills in a format from the configuration, in which lower-case mm means the month, whereas Qt
// writes the month as MM. An invalid date gives empty text for each placeholder.
QString formatDate(const QDate &date, const QString &format)
{
    QString text = format;
    // The four-digit year must be replaced before the two-digit one. Otherwise "yyyy" would be
    // taken as two "yy", and 2024 would come out as "2424". With this order "dd.mm.yyyy" gives
    // "07.03.2024" for 7 March 2024.
    text.replace(QLatin1String("yyyy"), date.toString(QStringLiteral("yyyy")));
    text.replace(QLatin1String("yy"), date.toString(QStringLiteral("yy")));
    text.replace(QLatin1String("mm"), date.toString(QStringLiteral("MM")));
    text.replace(QLatin1String("dd"), date.toString(QStringLiteral("dd")));
    return text;
}

} // namespace

// One message of a workstation, cut into its parts.
struct ParseVXCPOSClass::Message
{
    QString record;
    QString header;   // characters 1 to 25
    QString wsNum;    // characters 1 to 9, trimmed
    QString data;     // from character 28
    QString sequence; // the first three characters of the data
    QString path;     // the path character of the marker; empty without
    // Positions in the data count from 1, as GetNextField expects. Without a path marker the name
    // follows the three characters of the sequence directly, so it starts at 4.
    qint32 namePos = 4;
    QString name;
    // False when the name is empty or the data ends before it. receiveRecord drops such messages,
    // and the checks for answers refuse them.
    bool named = false;
    qint32 afterName = 0; // where field 2 starts

    // Takes any text, even an empty one, because left() and mid() return what is there.
    // takeRequest relies on this when no request is stored: the result then has an empty sequence
    // and is not named.
    static Message parse(const QString &record)
    {
        Message m;
        m.record = record;
        m.header = record.left(HeaderLength);
        m.wsNum = record.left(9).trimmed();
        m.data = record.mid(27);
        m.sequence = m.data.left(3);
        // The marker is "P", one path character and FS after the sequence. In "001P2" + FS +
        // "QOR_GST_INQ" the path is "2" and the name starts at position 7. The size is tested
        // first because at() must not read past the end.
        if (m.data.size() >= 6 && m.data.at(3) == u'P' && m.data.at(5) == Fs) {
            m.path = m.data.mid(4, 1);
            m.namePos = 7;
        }
        qint32 end = 0;
        m.named = GetNextField(m.data, m.namePos, false, m.name, end);
        // The name ends just before position end, which holds the FS or lies one past the data, so
        // field 2 starts one further on.
        m.afterName = end + 1;
        return m;
    }
    // Field n (2 the first after the name); empty when it is missing.
    QString field(qint32 n, bool *found = nullptr) const
    {
        // Walks from field 2 each time. An empty field on the way does not stop the walk, because
        // GetNextField sets the end for it too: with field 2 empty and field 3 "B", field(3) still
        // gives "B".
        qint32 pos = afterName;
        QString text;
        bool ok = false;
        for (qint32 i = 2; i <= n; ++i) {
            qint32 end = 0;
            ok = GetNextField(data, pos, false, text, end);
            pos = end + 1;
        }
        // Reports the wanted field alone and not the ones passed on the way. An empty field counts
        // as not found, just like one past the end of the data.
        if (found)
            *found = ok;
        return text;
    }
};

// Reads the fields of a message one after the other.
class ParseVXCPOSClass::Fields
{
public:
    // Keeps a reference to the data and not a copy, so the message must live longer than its
    // reader. The start is normally the message's afterName.
    Fields(const QString &data, qint32 start) : m_data(data), m_pos(start) {}
    bool next(QString &field, bool allowEmpty = false)
    {
        qint32 end = 0;
        const bool found = GetNextField(m_data, m_pos, allowEmpty, field, end);
        // The position moves on even when the field was empty or missing. A caller may therefore
        // ignore a failed read and still get the following field with the next call.
        m_pos = end + 1;
        return found;
    }
    // Where the next field starts, counted from 1 in the data. receiveCharge takes it before each
    // read to know where a missing field would have stood.
    qint32 position() const { return m_pos; }

private:
    const QString &m_data;
    qint32 m_pos;
};

ParseVXCPOSClass::ParseVXCPOSClass(QObject *parent) : DeviceDriverClass(vxcPosProfile(), vxcPosTable(), parent) {}

ParseVXCPOSClass::~ParseVXCPOSClass() = default;

// Cuts out the field that starts at position start, counted from 1, and sets end to the position
// of its FS, or to one past the text when no FS follows. The next field starts at end + 1. Returns
// true for a field with text, and for an empty one only if allowEmpty is set.
bool ParseVXCPOSClass::GetNextField(const QString &text, qint32 start, bool allowEmpty, QString &field, qint32 &end)
{
    field.clear();
    const qsizetype fs = start >= 1 ? text.indexOf(Fs, start - 1) : -1;
    end = fs < 0 ? qint32(text.size()) + 1 : qint32(fs) + 1;
    if (start < 1)
        return false;
    if (start < end) {
        field = text.mid(start - 1, end - start);
        return true;
    }
    // An empty field has start equal to end. Past the last field start is greater than end, so
    // allowEmpty still gives false there. In "A" + FS, position 3 is an empty last field and
    // position 4 is past the end.
    return start == end && allowEmpty;
}

// Turns an amount into bare digits with an optional minus at the end: "0012,50-" becomes "1250-".
// The decimal mark is dropped without scaling, so "12.5" gives "125", and the meaning depends on
// the sender's number of decimals. zeroDefault makes a blank amount "0" instead of empty.
QString ParseVXCPOSClass::ConvertPosAmount(const QString &amount, bool zeroDefault)
{
    const QString fallback = zeroDefault ? QStringLiteral("0") : QString();
    const QString trimmed = amount.trimmed();
    if (trimmed.isEmpty())
        return fallback;
    QString digits = trimmed;
    digits.replace(u',', u'.');
    digits.remove(u'.');
    // Taken from the trimmed text before the digits are cleaned. The sign is lifted off so that it
    // does not count as a remaining character when the amount is tested for being empty, and it is
    // put back at the end.
    const bool trailingMinus = trimmed.endsWith(u'-');
    if (trailingMinus)
        digits.remove(u'-');
    digits = TrimLeadZeros(digits);
    if (digits.isEmpty())
        return fallback;
    return trailingMinus ? digits + u'-' : digits;
}

// Removes one leading "I/" or "I.", in upper case only, so "I/204" becomes "204". The stored
// request keeps the prefix, which lets isExtendedInquiry look for it when the answer arrives.
QString ParseVXCPOSClass::StripInquiryPrefix(const QString &text)
{
    if (text.startsWith(QLatin1String("I/")) || text.startsWith(QLatin1String("I.")))
        return text.mid(2);
    return text;
}

void ParseVXCPOSClass::initOptions()
{
    m_resHeader = option(QStringLiteral("_ReservationQueryHeader"));
    // Both label lists are cleared first so that reading the options again does not append to the
    // old entries. answerList reads entries 0 to 9 by index and needs all ten to be there, even if
    // they are empty.
    m_resLines.clear();
    m_guestLines.clear();
    for (int k = 1; k <= 10; ++k)
        m_resLines.append(option(QStringLiteral("_ResQueryLine%1").arg(k)));
    for (int k = 1; k <= 10; ++k)
        m_guestLines.append(option(QStringLiteral("_GuestQueryLine%1").arg(k)));
    const QString base = option(QStringLiteral("_RequestType")).trimmed();
    // The base is added to fixed numbers to form request types. With "2" the inquiry type is 16 +
    // 10 = 26 and the posting type 16 + 11 = 27. With "3" they are 30 and 31, and with any other
    // setting 14 and 15.
    m_requestBase = base == QLatin1String("2") ? 16 : (base == QLatin1String("3") ? 20 : 4);
    m_creditLimitOverride = option(QStringLiteral("_CreditLimitOverride"));
    m_billOption = numberOption(QStringLiteral("_BilldisplayOption"), std::nullopt);
    m_billDateFormat = option(QStringLiteral("_BilldisplayDateFormat"));
    m_billDescLength = numberOption(QStringLiteral("_BilldisplayDescLength"), std::nullopt);
    m_billAmountLength = widthOption(QStringLiteral("_BilldisplayAmountLength"));
    m_billSummary = option(QStringLiteral("_BilldisplaySummaryText"));
    m_checkNumOption = numberOption(QStringLiteral("_ChecknumberOption"), std::nullopt);
    m_extendedOption = numberOption(QStringLiteral("_ExtendedInquiryOption"), std::nullopt);
    m_checkDetailOption = numberOption(QStringLiteral("_CheckDetail_Options"), std::nullopt);
    m_maxTaxes = numberOption(QStringLiteral("_MaxNumberOfTaxItemizer"), std::nullopt);
    m_maxGuests = numberOption(QStringLiteral("_MaximumGuestsNum"), std::nullopt);
    plainOption(QStringLiteral("BillViewMultiply"));
    m_billFactor = GetBillViewMultiply(m_driverPath);
    m_nameOption = numberOption(QStringLiteral("_PostAnswerNameOption"), std::nullopt);
    m_textLength = numberOption(QStringLiteral("_TextFieldLenInReply"), std::nullopt);
    m_registerIdLength = widthOption(QStringLiteral("_RegisterIdLen"));
    // Formatted guest names are preferred until a LinkPmsConf action from the PMS side sets the
    // flag in sendAction.
    m_formattedNames = true;
    const QString charSet = ReadConf(m_parsePath, QStringLiteral("ParseCharSet"));
    bool numeric = false;
    // The character set must be given as a number, because left() passes it to AlignLeft as the
    // code page for names and texts. Any other value is refused here instead of when the first
    // answer is laid out.
    m_codePage = charSet.trimmed().toInt(&numeric);
    if (!numeric)
        throw RaisedError(Config_InvValue, QString(), QStringLiteral("Invalid ParseCharSet:\"%1\"").arg(charSet));
}

// Tells for a condition name whether the options of this driver meet it. Each test uses values set
// in initOptions, so the options have to be read first. An unknown name is not met.
bool ParseVXCPOSClass::schemaCondition(const QString &name) const
{
    if (name == QLatin1String("Bill"))
        return m_billOption > 1;
    if (name == QLatin1String("MSS"))
        return m_fktLogo == QLatin1String("VXCPOS_MSS");
    if (name == QLatin1String("FmtName"))
        return m_nameOption == 1;
    if (name == QLatin1String("Extended"))
        return m_extendedOption > 0;
    if (name == QLatin1String("CheckDetail"))
        return m_checkDetailOption == 1;
    // The number after "Tax" is compared with the configured maximum: with a maximum of 3, "Tax3"
    // is met and "Tax4" is not.
    if (name.startsWith(QLatin1String("Tax")))
        return name.mid(3).toInt() <= m_maxTaxes;
    return false;
}

// Answers "Y" if the payment method is in the comma-separated option, else "N". Blanks around an
// entry do not matter, but the comparison is of text: postings pass the method without leading
// zeros, so an entry "05" does not match method 5.
QString ParseVXCPOSClass::creditLimitOverride(const QString &paymentMethod) const
{
    if (m_creditLimitOverride.isEmpty())
        return QStringLiteral("N");
    for (const QString &item : m_creditLimitOverride.split(u','))
        if (item.trimmed() == paymentMethod)
            return QStringLiteral("Y");
    return QStringLiteral("N");
}

// Builds the check number by the configured option. For outlet "12" and check "345", option 1
// gives "0120345", option 2 "0012345", option 3 "12345" and any other "345". Without padding,
// outlet "1" with check "2345" gives the same number as outlet "12" with check "345".
QString ParseVXCPOSClass::composeCheckNum(const QString &outlet, const QString &check) const
{
    switch (m_checkNumOption) {
    case 1:
        return AlignRight(outlet, QStringLiteral("0"), 3) + AlignRight(check, QStringLiteral("0"), 4);
    case 2:
        return AlignRight(outlet, QStringLiteral("0"), 4) + check;
    case 3:
        return outlet + check;
    default:
        return check;
    }
}

// Decides whether a single guest found is answered with detail lines instead of his name. Option 2
// does so for each inquiry, and option 1 does so if the workstation's text began with "I/" or
// "I.", which is read from the stored request.
bool ParseVXCPOSClass::isExtendedInquiry(const Message &message) const
{
    if (m_extendedOption == 2)
        return true;
    if (m_extendedOption != 1)
        return false;
    const QString text = message.field(2).trimmed();
    return text.startsWith(QLatin1String("I/")) || text.startsWith(QLatin1String("I."));
}

// ---------------------------------------------------------- from the POS

void ParseVXCPOSClass::receiveRecord(const QString &record)
{
    // 27 characters before the data and three of sequence leave no room for a name below this
    // length. Such a short record is queued unchanged, with the same priority as a reply.
    if (record.size() < 30) {
        queueRecord(record, ReplyPriority);
        return;
    }
    const Message message = Message::parse(record);
    if (!message.named)
        return;
    const QString &name = message.name;
    if (name == QLatin1String("FO_MV_VERSION"))
        receiveVersion(message);
    else if (name == QLatin1String("FO_MV_FINAL_TENDER"))
        receiveFinalTender(message);
    else if (name == QLatin1String("QOR_GST_INQ") || name == QLatin1String("FO_MV_RES_QUERY")
             || name == QLatin1String("FO_MV_RES_DETAIL") || name == QLatin1String("FO_MV_GST_DETAIL")
             || name == QLatin1String("QOR_GST_MSG"))
        receiveInquiry(message);
    else if (name == QLatin1String("QOR_CHG_SEL2"))
        receiveSelection(message);
    else if (name == QLatin1String("QOR_CHG_PST"))
        receiveCharge(message);
    else if (name == QLatin1String("QOR_RESV_PST"))
        receiveReservationPosting(message);
    else if (name == QLatin1String("FO_MV_GST_LOCATOR"))
        receiveLocator(message);
    else if (name == QLatin1String("FO_MV_GST_NEW_LOCATOR"))
        receiveNewLocator(message);
    else if (name == QLatin1String("FO_MV_GST_MESSAGE"))
        receiveMessageRequest(message);
    else if (name == QLatin1String("FO_MV_GST_NEW_MESSAGE"))
        receiveNewMessage(message);
    else
        monitor(MonMessLvl2, QStringLiteral("Received unsupported record."));
}

void ParseVXCPOSClass::store(const Message &message)
{
    store(message.record, message.wsNum);
}

// Keeps one waiting request for each workstation, and a new one overwrites the old. The handlers
// call this before they raise the action, so the answer finds its request and a refused request
// raises nothing.
void ParseVXCPOSClass::store(const QString &record, const QString &wsNum)
{
    // The limit applies to workstations not yet in the map. One that already waits can replace its
    // request even when the map is full.
    if (!m_requests.contains(wsNum) && m_requests.size() >= WorkstationLimit)
        throw RaisedError(Parse_Global, QString(),
                          QStringLiteral("Request of WSNum=\"%1\" not stored: too many workstations wait").arg(wsNum));
    m_requests.insert(wsNum, record);
}

// Queues an immediate answer in the layout that Message::parse reads: header, STX, FS, sequence
// and then the body, whose first field is the record name. Answers that depend on the PMS go
// through answer() instead.
void ParseVXCPOSClass::reply(const Message &message, const QString &body)
{
    queueRecord(message.header + Stx + Fs + message.sequence + body, ReplyPriority);
}

// Builds the part that the inquiries have in common, while the callers add the payment method
// where they have one. Date and time are those of this computer, not of the message.
ActionRecord ParseVXCPOSClass::inquiry(const Message &message, const QString &text, qint32 requestType) const
{
    ActionRecord record = inAction(QStringLiteral("PostInquiry"));
    SetRecAttr(record, QStringLiteral("PostInformation"), text);
    // The sequence is the key to the answer: answerList and answerPosting accept a stored request
    // only if its sequence equals the number that comes back.
    SetRecAttr(record, QStringLiteral("PostNum"), message.sequence);
    SetRecAttr(record, QStringLiteral("RequestType"), Variant(requestType));
    SetRecAttr(record, QStringLiteral("MaximumGuestsNum"), Variant(m_maxGuests));
    SetRecAttr(record, QStringLiteral("Date"), GetDateYymmdd());
    SetRecAttr(record, QStringLiteral("Time"), GetTimeHhnnss());
    SetRecAttr(record, QStringLiteral("WSNum"), message.wsNum);
    return record;
}

void ParseVXCPOSClass::receiveVersion(const Message &message)
{
    QStringList version = QCoreApplication::applicationVersion().split(u'.', Qt::SkipEmptyParts);
    while (version.size() < 3)
        version.append(QStringLiteral("0"));
    reply(message, QStringList{QStringLiteral("FO_AG_VERSION"), QStringLiteral("FOUX2.0a"), GetDateYyyymmdd(),
                               QStringLiteral("Tarvel Corp."), QStringLiteral("8.") + version.mid(0, 3).join(u'.')}
                       .join(Fs));
}

void ParseVXCPOSClass::receiveFinalTender(const Message &message)
{
    // The reply is queued before the fields are read, so the workstation gets its confirmation
    // even if the error below is raised for a message without a text.
    reply(message, QStringLiteral("FO_AG_DONE") + Fs + QStringLiteral("Check detail received"));
    Fields fields(message.data, message.afterName);
    QString date, time, outlet, check, text;
    const bool hasDate = fields.next(date);
    const bool hasTime = fields.next(time);
    fields.next(outlet);
    const bool hasCheck = fields.next(check);
    const bool hasText = fields.next(text);
    // The reader steps over empty fields, so the text can be found although date, time or check
    // are empty. Those have substitutes or are left out, and only the text is required.
    if (!hasText)
        throw RaisedError(Parse_Global, QString(), QStringLiteral("Error parsing FO_MV_FINAL_TENDER"));
    ActionRecord detail = inAction(QStringLiteral("GuestCheckdetail"));
    SetRecAttr(detail, QStringLiteral("PathId"), HasNumber(message.path) ? message.path : QStringLiteral("1"));
    // Drops the century of an eight-character date: "20240307" becomes "240307". A date of another
    // length is replaced by today's.
    SetRecAttr(detail, QStringLiteral("Date"), hasDate && date.size() == 8 ? date.mid(2) : GetDateYymmdd());
    // Takes the digits out of a time such as "14:05:09", skipping the separators at positions 3
    // and 6, which gives "140509". A time of another length is replaced by the current one.
    SetRecAttr(detail, QStringLiteral("Time"),
               hasTime && time.size() == 8 ? time.left(2) + time.mid(3, 2) + time.mid(6, 2) : GetTimeHhnnss());
    if (hasCheck)
        SetRecAttr(detail, QStringLiteral("CheckNum"), composeCheckNum(outlet, check.trimmed()));
    SetRecAttr(detail, QStringLiteral("ClearText"), text);
    QString reference;
    // The references are read with this option alone. An empty first reference ends the reading,
    // so the second one is set only together with the first.
    if (m_checkDetailOption == 1 && fields.next(reference)) {
        SetRecAttr(detail, QStringLiteral("CrossReference1"), reference);
        if (fields.next(reference))
            SetRecAttr(detail, QStringLiteral("CrossReference2"), reference);
    }
    SetRecAttr(detail, QStringLiteral("WSNum"), message.wsNum);
    raiseAction(detail);
}

void ParseVXCPOSClass::receiveInquiry(const Message &message)
{
    Fields fields(message.data, message.afterName);
    QString field;
    const bool found = fields.next(field);
    // A message inquiry without a text is dropped before it is stored and leaves the workstation's
    // waiting request as it was. The other inquiries go on with an empty text.
    if (message.name == QLatin1String("QOR_GST_MSG") && !found)
        return;
    store(message);
    const QString text = StripInquiryPrefix(rightTrimmed(field));
    const bool resDetail = message.name == QLatin1String("FO_MV_RES_DETAIL");
    const bool gstDetail = message.name == QLatin1String("FO_MV_GST_DETAIL");
    // Option 2 turns the reservation detail into a bill request and option 3 the guest detail.
    // answerBill relies on the same pairing when it chooses the name of its answer.
    if ((resDetail && m_billOption == 2) || (gstDetail && m_billOption == 3)) {
        ActionRecord bill = inAction(QStringLiteral("GuestBillRequest"));
        SetRecAttr(bill, QStringLiteral("GuestNum"), text);
        SetRecAttr(bill, QStringLiteral("WSNum"), message.wsNum);
        raiseAction(bill, QStringLiteral("Rec(Inquiry)"));
        return;
    }
    // Details ask with type 32, and the searches with the configured base plus 10, for example 4 +
    // 10 = 14.
    raiseAction(inquiry(message, text, resDetail || gstDetail ? 32 : m_requestBase + 10));
}

void ParseVXCPOSClass::receiveSelection(const Message &message)
{
    Fields fields(message.data, message.afterName);
    QString text, flagsText, payment;
    fields.next(text);
    store(message);
    fields.next(flagsText);
    fields.next(payment);
    const qint32 flags = StrToInt(flagsText, 32);
    // The type is put together from the flags of the message, and the 1 is there in each case.
    // Flag 4 adds the configured base instead of itself: flags 46 = 32 + 8 + 4 + 2 with base 4
    // give 1 + 2 + 4 + 8 + 32 = 47, and with base 16 they give 59.
    qint32 requestType = 1;
    if (flags & 2)
        requestType += 2;
    if (flags & 4)
        requestType += m_requestBase;
    if (flags & 8)
        requestType += 8;
    if (flags & 32)
        requestType += 32;
    ActionRecord record = inquiry(message, StripInquiryPrefix(rightTrimmed(text)), requestType);
    SetRecAttr(record, QStringLiteral("PaymentMethod"), TrimLeadZeros(payment.trimmed()));
    raiseAction(record);
}

// Handles two forms of the same message. With fields 2 to 4 all filled it is a posting. With one
// of them missing or empty it is a search for the guest, which answerList answers with a selection
// list.
void ParseVXCPOSClass::receiveCharge(const Message &message)
{
    Fields fields(message.data, message.afterName);
    QString field2, field3, field4;
    // Remembers where the field about to be read starts, so that after a failed read it points at
    // the first missing field.
    qint32 missingAt = fields.position();
    const bool has2 = fields.next(field2);
    bool has3 = false, has4 = false;
    if (has2) {
        missingAt = fields.position();
        has3 = fields.next(field3);
        if (has3) {
            missingAt = fields.position();
            has4 = fields.next(field4);
        }
    }
    const QString text = StripInquiryPrefix(rightTrimmed(field2));
    // Field 3 has two meanings: in a search it is the payment method, in a posting the room and
    // the name with a slash between them. The width depends on the text length option, as it does
    // for the answers.
    const QString cut3 = field3.left(m_textLength == 0 ? 22 : 39);
    if (!has2 || !has3 || !has4) {
        Message kept = message;
        // Position p of the data is character p + 27 of the record. With missingAt 22 the cut
        // keeps 50 characters, which are the data up to position 23. The fields before the missing
        // one stay, among them field 2, which answerList sends back if it was there.
        kept.record = message.record.left(missingAt + 28);
        store(kept);
        ActionRecord record = inquiry(message, text, m_requestBase + 11);
        SetRecAttr(record, QStringLiteral("PaymentMethod"), cut3.trimmed());
        SetRecAttr(record, QStringLiteral("CreditlimitOverride"), creditLimitOverride(cut3));
        raiseAction(record);
        return;
    }
    store(message);
    ActionRecord posting = inAction(QStringLiteral("PostRequest"));
    SetRecAttr(posting, QStringLiteral("PostInformation"), text);
    QString room, name = rightTrimmed(cut3);
    // The search starts at the second character, so a slash in first place is not taken as the
    // separator. "204/Guest" gives room "204" and name "Guest", while "/Guest" stays a name
    // without a room.
    const qsizetype slash = cut3.indexOf(u'/', 1);
    if (slash > 0) {
        room = cut3.left(slash).trimmed();
        name = rightTrimmed(cut3.mid(slash + 1));
    }
    SetRecAttr(posting, QStringLiteral("RoomNum"), room);
    SetRecAttr(posting, QStringLiteral("GuestName"), name);
    const bool hasName = !name.trimmed().isEmpty();
    QString payment;
    // Field 2 was found, so it is not empty here, but it can consist of blanks or of the inquiry
    // prefix alone and then leaves no text.
    if (text.isEmpty() && !hasName) {
        // A posting to the room without an inquiry: field 4 is the payment.
        payment = TrimLeadZeros(field4.trimmed());
        SetRecAttr(posting, QStringLiteral("RequestType"), Variant(qint32(1)));
    } else if (!text.isEmpty() != hasName) {
        // An inquiry text and a name belong together: both mean a guest picked from a list,
        // neither means a posting to the room. With only one of them the record is reported and
        // nothing is raised.
        monitor(MonErrMsg, QStringLiteral("Error parsing posting record."));
        return;
    } else {
        // Drops the first character of the selection and keeps the number behind it, so "S3"
        // becomes list item "3".
        SetRecAttr(posting, QStringLiteral("PostListItemNum"), field4.trimmed().mid(1).trimmed());
        QString field5;
        if (!fields.next(field5)) {
            monitor(MonErrMsg, QStringLiteral("Error parsing posting record."));
            return;
        }
        // With a selection in field 4 the payment method moves to field 5, and the amounts start
        // one field later than in a posting to the room. answerChargePosting has to follow the
        // same order to find the total.
        payment = TrimLeadZeros(field5.trimmed());
        SetRecAttr(posting, QStringLiteral("RequestType"), Variant(m_requestBase + 11));
    }
    SetRecAttr(posting, QStringLiteral("PaymentMethod"), payment);
    SetRecAttr(posting, QStringLiteral("PostNum"), message.sequence);
    SetRecAttr(posting, QStringLiteral("WSNum"), message.wsNum);
    if (readPostingRest(fields, posting))
        raiseAction(posting);
}

void ParseVXCPOSClass::receiveReservationPosting(const Message &message)
{
    store(message);
    Fields fields(message.data, message.afterName);
    QString reference, flagsText, payment;
    bool complete = fields.next(reference);
    qint32 requestType = 1;
    if (complete) {
        complete = fields.next(flagsText);
        if (complete) {
            const qint32 flags = StrToInt(flagsText, 32);
            // Flag 32 goes before flag 1024, so flags 1056, which have both, give type 33. With
            // neither the type is 1.
            requestType = (flags & 32) ? 33 : ((flags & 1024) ? 1025 : 1);
            complete = fields.next(payment);
        }
    }
    if (!complete) {
        monitor(MonErrMsg, QStringLiteral("Error parsing posting record."));
        return;
    }
    ActionRecord posting = inAction(QStringLiteral("PostRequest"));
    // Type 1025 carries a free reference, and the other types carry a guest number in the same
    // field.
    SetRecAttr(posting, requestType == 1025 ? QStringLiteral("PostInformation") : QStringLiteral("GuestNum"),
               reference.trimmed());
    SetRecAttr(posting, QStringLiteral("RequestType"), Variant(requestType));
    SetRecAttr(posting, QStringLiteral("PaymentMethod"), TrimLeadZeros(payment.trimmed()));
    SetRecAttr(posting, QStringLiteral("PostNum"), message.sequence);
    SetRecAttr(posting, QStringLiteral("WSNum"), message.wsNum);
    if (readPostingRest(fields, posting))
        raiseAction(posting);
}

// Reads the part that both kinds of posting share, from the total amount on. The reader must stand
// at the total, and PaymentMethod must already be set, because the override flag and the route are
// taken from it. Returns false when a required field is missing, and the caller then raises
// nothing.
bool ParseVXCPOSClass::readPostingRest(Fields &fields, ActionRecord &posting)
{
    const QString payment = attrText(posting, QStringLiteral("PaymentMethod"));
    SetRecAttr(posting, QStringLiteral("PostType"), QStringLiteral("C"));
    SetRecAttr(posting, QStringLiteral("CreditlimitOverride"), creditLimitOverride(payment));
    SetRecAttr(posting, QStringLiteral("PostRoute"), payment);
    auto incomplete = [this] {
        monitor(MonErrMsg, QStringLiteral("Error parsing posting record."));
        return false;
    };
    QString field;
    if (!fields.next(field))
        return incomplete();
    // The total falls back to "0" when it is blank, while the itemized amounts below stay empty.
    SetRecAttr(posting, QStringLiteral("TotalAmount"), ConvertPosAmount(field, true));
    struct AmountList
    {
        const char *attribute;
        qint32 kept;
        const char *shown;
    };
    // The four lists follow each other in this order, each as a count and then that many amounts.
    // The second value is the number of amounts passed on, which for taxes comes from the
    // configuration.
    const AmountList lists[] = {{"Subtotal", 16, " subtotals"},
                                {"Discount", 16, " discount amounts"},
                                {"ServiceCharge", 17, " service charges"},
                                {"Tax", m_maxTaxes, " tax amounts"}};
    for (const AmountList &list : lists) {
        if (!fields.next(field))
            return incomplete();
        const qint32 count = countField(field);
        if (count > list.kept)
            monitor(MonRecSendRepeat, QStringLiteral("Attention: received more than ")
                                          + (list.kept < 0 ? QString() : QStringLiteral(" "))
                                          + QString::number(list.kept) + QLatin1String(list.shown));
        // Runs to the received count and not to the limit, because the amounts beyond it must
        // still be read to reach the next list. Of 18 subtotals the first 16 are set, and 17 and
        // 18 are read and dropped.
        for (qint32 i = 1; i <= count; ++i) {
            if (!fields.next(field))
                return incomplete();
            if (i <= list.kept)
                SetRecAttr(posting, QLatin1String(list.attribute) + QString::number(i), ConvertPosAmount(field, false));
        }
    }
    QString check, user, serving, outlet, covers, date, time;
    // The reads run from left to right and stop at the first one that fails, so the order here is
    // the order in the record. The serving time may be empty, but its field must exist.
    if (!fields.next(check) || !fields.next(user) || !fields.next(serving, true) || !fields.next(outlet))
        return incomplete();
    SetRecAttr(posting, QStringLiteral("UserID"), user.trimmed());
    SetRecAttr(posting, QStringLiteral("ServingTime"), serving.trimmed());
    SetRecAttr(posting, QStringLiteral("SalesOutlet"), outlet.trimmed());
    SetRecAttr(posting, QStringLiteral("CheckNum"), composeCheckNum(outlet.trimmed(), check.trimmed()));
    if (!fields.next(covers) || !fields.next(date) || !fields.next(time))
        return incomplete();
    SetRecAttr(posting, QStringLiteral("Covers"), covers.trimmed());
    // The numbers are the start positions of year, month and day in a date such as "20240307": 3
    // skips the century. For the time below they are 1, 4 and 7, as in "14:05:09".
    SetRecAttr(posting, QStringLiteral("Date"), ExtractYymmdd(date, 3, 5, 7, false, QString()));
    SetRecAttr(posting, QStringLiteral("Time"), ExtractHhnnss(time, 1, 4, 7));
    // The optional tail: a text not used, then the cross references.
    if (!fields.next(field))
        return true;
    // From here empty fields are allowed, so a false result means that the data has ended. The
    // posting is complete at that point and is raised with the references read so far.
    if (!fields.next(field, true))
        return true;
    SetRecAttr(posting, QStringLiteral("CrossReference9"), field);
    if (!fields.next(field, true))
        return true;
    SetRecAttr(posting, QStringLiteral("CrossReference7"), field.trimmed());
    if (!fields.next(field, true))
        return true;
    SetRecAttr(posting, QStringLiteral("CrossReference8"), field.trimmed());
    // This variant of the driver sends one more reference at the end. A missing one is no error.
    if (m_fktLogo == QLatin1String("VXCPOS_MSS") && fields.next(field, true))
        SetRecAttr(posting, QStringLiteral("CrossReference6"), field.trimmed());
    return true;
}

void ParseVXCPOSClass::receiveLocator(const Message &message)
{
    QString guest;
    // The result is not tested, so a message without a guest still asks with an empty number. The
    // reader is a temporary object, but the data it refers to belongs to the message.
    Fields(message.data, message.afterName).next(guest);
    store(message);
    ActionRecord locator = inAction(QStringLiteral("LocatorRetrieve"));
    SetRecAttr(locator, QStringLiteral("GuestNum"), rightTrimmed(guest));
    SetRecAttr(locator, QStringLiteral("WSNum"), message.wsNum);
    raiseAction(locator);
}

// Sets a locator text for a guest. The request is not stored, because the workstation gets its
// "OK" from here and no answer from the PMS is matched to it.
void ParseVXCPOSClass::receiveNewLocator(const Message &message)
{
    Fields fields(message.data, message.afterName);
    QString guest;
    ActionRecord locator = inAction(QStringLiteral("LocatorOn"));
    if (fields.next(guest)) {
        SetRecAttr(locator, QStringLiteral("GuestNum"), rightTrimmed(guest));
        QString minutes, countText, line, text;
        fields.next(minutes);
        const qint32 validity = StrToLong(minutes, 60);
        // The expiry in seconds is a 32-bit number: a validity whose
        // seconds do not fit is the overflow error of the request, never a
        // wrapped time.
        const qint32 seconds
            = AddOrOverflow<qint32>(TimeToSec(GetTimeHhnnss()), MultiplyOrOverflow<qint32>(60, validity));
        const QString expiry = SecToTime(seconds, true);
        SetRecAttr(locator, QStringLiteral("LocatorExpiry"), AlignLeft(expiry, QStringLiteral("0"), 6));
        fields.next(countText);
        // The count comes from the workstation and is held between 0 and 4, so a wrong number
        // cannot make the loop run on.
        const qint32 count = qBound(0, qint32(StrToInt(countText, 0)), 4);
        for (qint32 i = 0; i < count; ++i) {
            // A line may be empty, and a missing one leaves the text unchanged because the reader
            // clears it first. The lines are joined without a separator.
            fields.next(line, true);
            text += line;
        }
        SetRecAttr(locator, QStringLiteral("ClearText"), text);
    }
    SetRecAttr(locator, QStringLiteral("Date"), GetDateYymmdd());
    SetRecAttr(locator, QStringLiteral("Time"), GetTimeHhnnss());
    SetRecAttr(locator, QStringLiteral("WSNum"), message.wsNum);
    raiseAction(locator);
    // Queued after the action was raised, so an error on the way, such as the overflow of the
    // expiry, leaves the workstation without an "OK". The final tender does it the other way
    // round.
    reply(message, QStringLiteral("FO_AG_DONE") + Fs + QStringLiteral("OK"));
}

void ParseVXCPOSClass::receiveMessageRequest(const Message &message)
{
    QString guest;
    if (!Fields(message.data, message.afterName).next(guest))
        return;
    store(message);
    ActionRecord request = inAction(QStringLiteral("GuestMessRequest"));
    SetRecAttr(request, QStringLiteral("GuestNum"), StripInquiryPrefix(rightTrimmed(guest)));
    // The workstation number stands in for the sequence here, because answerMessages looks for the
    // waiting request under the PostNum that comes back.
    SetRecAttr(request, QStringLiteral("PostNum"), message.wsNum);
    SetRecAttr(request, QStringLiteral("RequestType"), Variant(qint32(13)));
    raiseAction(request);
}

void ParseVXCPOSClass::receiveNewMessage(const Message &message)
{
    Fields fields(message.data, message.afterName);
    QString guest;
    ActionRecord note = inAction(QStringLiteral("GuestMess"));
    if (fields.next(guest)) {
        store(message);
        SetRecAttr(note, QStringLiteral("GuestNum"), rightTrimmed(guest));
        SetRecAttr(note, QStringLiteral("PostNum"), message.wsNum);
        QString countText, line, text;
        fields.next(countText);
        // At most eight lines are taken. Each of them ends with a line break, even an empty one,
        // so the line structure of the message is kept.
        const qint32 count = qBound(0, qint32(StrToInt(countText, 0)), 8);
        for (qint32 i = 0; i < count; ++i) {
            fields.next(line, true);
            text += line + QStringLiteral("\r\n");
        }
        SetRecAttr(note, QStringLiteral("MessageText"), text);
    }
    raiseAction(note);
    reply(message, QStringLiteral("FO_AG_DONE") + Fs + QStringLiteral("OK"));
}

// ---------------------------------------------------------- from the PMS

bool ParseVXCPOSClass::sendAction(const QString &action, qint32 &piResult)
{
    // Brings no answer for a workstation. It only sets whether entryName prefers formatted guest
    // names.
    if (action == QLatin1String("LinkPmsConf")) {
        FollowFormattedNameFlag(attr(QStringLiteral("DefRef9")), m_formattedNames);
    } else if (action == QLatin1String("LocatorRetrieve")) {
        answerLocator(piResult);
    } else if (action == QLatin1String("PostList")) {
        answerList(piResult);
    } else if (action == QLatin1String("PostAnswer")) {
        answerPosting(piResult);
    } else if (action == QLatin1String("GuestBillBalance")) {
        answerBill(piResult);
    } else if (action == QLatin1String("GuestMessText")) {
        answerMessages(piResult);
    } else {
        monitor(MonMessLvl3, m_className + QStringLiteral("/Send/ Parser is not designed to send this record"));
    }
    return true;
}

// Finds the request that an answer belongs to and takes it out of the map. It is removed only if
// the check accepts it, so a late answer to an earlier request does not use up the newer one of
// that workstation. Without a match the error is reported and the caller sends nothing.
std::optional<ParseVXCPOSClass::Message>
ParseVXCPOSClass::takeRequest(const QString &key, const std::function<bool(const Message &)> &check,
                              const QString &notFound)
{
    const auto stored = m_requests.constFind(key);
    // The request is parsed into a copy before the entry is removed, since the iterator is not
    // valid after that.
    const Message request = Message::parse(stored != m_requests.constEnd() ? *stored : QString());
    if (stored != m_requests.constEnd() && check(request)) {
        m_requests.remove(key);
        return request;
    }
    OnError(Parse_ItemNotFound, m_className + QStringLiteral("/Send/"), notFound, QString(), -1);
    return std::nullopt;
}

// An empty body means that nothing is to be sent. answerList and answerPosting depend on this for
// cases in which they add no fields, although the request has already been taken by then.
void ParseVXCPOSClass::answer(const Message &request, const QString &body, qint32 &piResult)
{
    if (body.isEmpty())
        return;
    sendRecord(request.header + Stx + Fs + request.sequence + body, piResult);
}

// Used for names and texts, where the code page matters for the width. Guest and room numbers call
// AlignLeft directly without it.
QString ParseVXCPOSClass::left(const QString &text, qint32 width) const
{
    return AlignLeft(text, QStringLiteral(" "), width, true, m_codePage);
}

// The name shown in lists, such as "204/Guest". The formatted name is used if the flag allows it
// and it is filled, then the plain name, and without either the room stands alone.
QString ParseVXCPOSClass::entryName(const ActionRecord &entry) const
{
    const QString room = attrText(entry, QStringLiteral("RoomNum"));
    const QString formatted = attrText(entry, QStringLiteral("GuestFormattedname"));
    const QString name = attrText(entry, QStringLiteral("GuestName"));
    if (m_formattedNames && !formatted.isEmpty())
        return room + u'/' + formatted;
    if (!name.isEmpty())
        return room + u'/' + name;
    return room;
}

void ParseVXCPOSClass::answerLocator(qint32 &piResult)
{
    const ActionRecord locator = outAction(QStringLiteral("LocatorRetrieve"));
    const QString wsNum = attrText(locator, QStringLiteral("WSNum"));
    const std::optional<Message> request = takeRequest(
        wsNum, [](const Message &m) { return m.named && m.name == QLatin1String("FO_MV_GST_LOCATOR"); },
        QStringLiteral("Request for WSNum=\"%1\" not found in moAGQueue").arg(wsNum));
    if (!request)
        return;
    const QString text = attrText(locator, QStringLiteral("ClearText"));
    if (attrText(locator, QStringLiteral("AnswerStat")) != QLatin1String("OK")) {
        answer(*request, QStringLiteral("FO_AG_QOR_ERROR") + Fs + text, piResult);
        return;
    }
    // Cuts the text into pieces of 32 characters. 70 characters give 70 / 32 + 1 = 3 pieces, and
    // 64 also give 3, the last one empty. The limit of 100 pieces drops text beyond 3200
    // characters.
    const qsizetype pieces = qMin<qsizetype>(text.size() / 32 + 1, 100);
    QStringList body{QStringLiteral("FO_AG_GST_LOCATOR"), QString::number(pieces)};
    for (qsizetype i = 0; i < pieces; ++i)
        body.append(text.mid(i * 32, 32));
    answer(*request, body.join(Fs), piResult);
}

void ParseVXCPOSClass::answerList(qint32 &piResult)
{
    const ActionRecord list = outAction(QStringLiteral("PostList"));
    const QString wsNum = attrText(list, QStringLiteral("WSNum"));
    const QString postNum = attrText(list, QStringLiteral("PostNum"));
    // The items are converted before the request is taken, so a list that cannot be read raises
    // its error and leaves the request waiting.
    const std::optional<QList<ActionRecord>> items = list.itemList(QStringLiteral("PostListItem"));
    if (!items)
        throw RaisedError(Parse_Global, QString(), QStringLiteral("Error converting ActionType"));
    // The sequence is compared as well as the workstation, because the workstation may have sent a
    // newer request in the meantime.
    const std::optional<Message> request = takeRequest(
        wsNum, [&postNum](const Message &m) { return m.named && m.sequence == postNum; },
        QStringLiteral("Request for WSNum=\"%1\"/PostNum=\"%2\" not found in moAGQueue").arg(wsNum, postNum));
    if (!request)
        return;
    const qsizetype n = items->size();
    const QString count = QString::number(n);
    const QString &name = request->name;
    const auto defRef = [](const ActionRecord &entry, int i) {
        return attrText(entry, QStringLiteral("DefRef") + QString::number(i));
    };
    const auto messageFlag
        = [](const ActionRecord &entry) { return flagSet(attrText(entry, QStringLiteral("DefRef1")), 0); };
    const qint32 width = m_textLength != 0 ? 40 : 23;
    QStringList body;
    if (name == QLatin1String("FO_MV_RES_QUERY")) {
        body << QStringLiteral("FO_AG_RES_LIST") << left(m_resHeader, 78) << count;
        // Each entry adds three fields: the guest number, one display line and the flags. The line
        // is 6 + 1 + 30 + 1 + 21 + 1 + 12 = 72 characters wide with its blanks.
        for (const ActionRecord &entry : *items) {
            const QString text = DefaultIfEmpty(
                defRef(entry, 2), DefaultIfEmpty(attrText(entry, QStringLiteral("GuestName")), QStringLiteral(" ")));
            body << AlignLeft(attrText(entry, QStringLiteral("GuestNum")), QStringLiteral(" "), m_registerIdLength,
                              true)
                 << AlignLeft(attrText(entry, QStringLiteral("RoomNum")), QStringLiteral(" "), 6, true) + u' '
                        + left(text, 30) + u' ' + left(DefaultIfEmpty(defRef(entry, 3), QStringLiteral(" ")), 21) + u' '
                        + left(DefaultIfEmpty(defRef(entry, 4), QStringLiteral(" ")), 12)
                 << QString(messageFlag(entry) ? u'M' : u' ')
                        + QString(flagSet(attrText(entry, QStringLiteral("DefRef1")), 1) ? u'L' : u' ');
        }
    } else if (name == QLatin1String("FO_MV_RES_DETAIL") || name == QLatin1String("FO_MV_GST_DETAIL")) {
        const bool reservation = name == QLatin1String("FO_MV_RES_DETAIL");
        body << (reservation ? QStringLiteral("FO_AG_RES_DETAIL") : QStringLiteral("FO_AG_GST_DETAIL"))
             << QStringLiteral("10");
        const QStringList &labels = reservation ? m_resLines : m_guestLines;
        // Ten lines are sent in any case, to match the "10" announced before them. Without an item
        // they hold the labels alone.
        for (int k = 0; k < 10; ++k) {
            // The ten values lie in two separate blocks, which is why the offset changes at k = 5.
            // Reservations use DefRef5 to 9 and 15 to 19, and guests DefRef10 to 14 and 20 to 24.
            const int first = reservation ? (k < 5 ? 5 : 10) : (k < 5 ? 10 : 15);
            const QString value = n > 0 ? defRef(items->first(), first + k) : QString();
            body << left(left(labels.at(k), 20) + value, 76);
        }
    } else if (name == QLatin1String("QOR_GST_INQ")) {
        body << QStringLiteral("QOR_GST_INQ")
             << (n > 0 && messageFlag(items->first()) ? QStringLiteral("Y") : QStringLiteral("N"));
        // Detail lines make sense for one guest only. They come from DefRef25 onwards, at most ten
        // and not more than the configured number of guests. With several guests the names are
        // listed instead.
        if (n == 1 && isExtendedInquiry(*request)) {
            const int lines = m_maxGuests > 9 ? 10 : m_maxGuests;
            body << QString::number(lines);
            for (int i = 0; i < lines; ++i)
                body << left(DefaultIfEmpty(defRef(items->first(), 25 + i), QStringLiteral(" ")), width);
        } else {
            body << count;
            for (const ActionRecord &entry : *items)
                body << left(entryName(entry), width);
        }
    } else if (name == QLatin1String("QOR_CHG_PST")) {
        body << QStringLiteral("QOR_GST_SEL") << request->field(2) << QStringLiteral("QOR_CHG_PST") << count;
        // The message mark takes the last column, so the name is laid out one character narrower
        // and the entry keeps its width.
        for (const ActionRecord &entry : *items)
            body << (messageFlag(entry) ? left(entryName(entry), width - 1) + u'M' : left(entryName(entry), width));
    } else if (name == QLatin1String("QOR_CHG_SEL2")) {
        body << QStringLiteral("QOR_GST_SEL2") << count;
        for (const ActionRecord &entry : *items) {
            const QString shown = messageFlag(entry) ? left(entryName(entry), 39) + u'M'
                                                     : AlignLeft(entryName(entry), QString(), 40, true, m_codePage);
            const QString limit = attrText(entry, QStringLiteral("CreditLimit")).trimmed();
            // One entry is a single field with seven parts separated by "|". Empty parts get a
            // default, so that the number of parts stays the same: limit "0.00", no-post "N", and
            // "1" and "0" for the last two.
            const QStringList parts{
                shown,
                attrText(entry, QStringLiteral("GuestNum")).left(40),
                defRef(entry, 35).trimmed().left(64),
                limit.isEmpty() ? QStringLiteral("0.00")
                                : FormatAmount(limit, QStringLiteral("#0.00"), 12, QStringLiteral(".")).left(12),
                attrText(entry, QStringLiteral("NoPost")).trimmed() == QLatin1String("Y") ? QStringLiteral("Y")
                                                                                          : QStringLiteral("N"),
                DefaultIfEmpty(defRef(entry, 36).trimmed(), QStringLiteral("1")).left(3),
                DefaultIfEmpty(defRef(entry, 37).trimmed(), QStringLiteral("0")).left(3)};
            body << parts.join(u'|');
        }
    } else if (name == QLatin1String("QOR_GST_MSG")) {
        if (n == 0) {
            body << QStringLiteral("FO_AG_QOR_ERROR") << NoMessage;
        } else {
            bool numeric = false;
            // Field 4 of the request holds the selection, for example "S2" for the second guest,
            // which is index 1 of the items. An unreadable number or one outside the list raises
            // nothing.
            const qint32 chosen = request->field(4).remove(u'S').toInt(&numeric);
            if (numeric && chosen >= 1 && chosen <= n) {
                // The message request of the chosen guest waits for its text.
                store(request->record, wsNum);
                const ActionRecord &entry = items->at(chosen - 1);
                ActionRecord messages = inAction(QStringLiteral("GuestMessRequest"));
                SetRecAttr(messages, QStringLiteral("GuestNum"), attrText(entry, QStringLiteral("GuestNum")));
                SetRecAttr(messages, QStringLiteral("RoomNum"), attrText(entry, QStringLiteral("RoomNum")));
                // The action carries the workstation number so that answerMessages can find the
                // stored request. The body stays empty here, so nothing is sent until the message
                // text arrives.
                SetRecAttr(messages, QStringLiteral("PostNum"), wsNum);
                SetRecAttr(messages, QStringLiteral("RequestType"), Variant(qint32(12)));
                raiseAction(messages);
            }
        }
    } else {
        monitor(MonErrMsg, m_className + QStringLiteral("/Send/ Parser - error parsing send record"));
    }
    answer(*request, body.join(Fs), piResult);
}

// Builds the answer to a posting, and also the refusal of an inquiry that found nothing to list.
// Where an accepted answer has no fields for the request's name, the body stays empty and no
// record goes out.
void ParseVXCPOSClass::answerPosting(qint32 &piResult)
{
    const ActionRecord result = outAction(QStringLiteral("PostAnswer"));
    const QString wsNum = attrText(result, QStringLiteral("WSNum"));
    const QString postNum = attrText(result, QStringLiteral("PostNum"));
    const std::optional<Message> request = takeRequest(
        wsNum, [&postNum](const Message &m) { return m.named && m.sequence == postNum; },
        QStringLiteral("Request for WSNum=\"%1\"/PostNum=\"%2\" not found in moAGQueue").arg(wsNum, postNum));
    if (!request)
        return;
    const bool accepted = attrText(result, QStringLiteral("AnswerStat")) == QLatin1String("OK");
    const QString clearText = attrText(result, QStringLiteral("ClearText"));
    const QString &name = request->name;
    QStringList body;
    if (name == QLatin1String("FO_MV_RES_QUERY")) {
        if (!accepted)
            body << QStringLiteral("FO_AG_RES_LIST") << left(m_resHeader, 78) << QStringLiteral("0") << QString();
    } else if (name == QLatin1String("FO_MV_RES_DETAIL") || name == QLatin1String("FO_MV_GST_DETAIL")) {
        body << (name == QLatin1String("FO_MV_RES_DETAIL") ? QStringLiteral("FO_AG_RES_DETAIL")
                                                           : QStringLiteral("FO_AG_GST_DETAIL"))
             << QStringLiteral("1") << left(clearText, 76);
    } else if (name == QLatin1String("QOR_GST_INQ")) {
        if (!accepted)
            body << QStringLiteral("QOR_GST_INQ") << QStringLiteral("N") << QStringLiteral("1")
                 << left(clearText, m_textLength != 0 ? 40 : 16);
    } else if (name == QLatin1String("QOR_CHG_SEL2")) {
        if (!accepted)
            body << QStringLiteral("QOR_RESV_PST") << QStringLiteral("N") << QStringLiteral("D")
                 << AlignLeft(clearText, QString(), 64, true, m_codePage);
    } else if (name == QLatin1String("QOR_CHG_PST")) {
        if (accepted) {
            // Sends its own record, so the return is needed to keep the common answer below from
            // following it.
            answerChargePosting(*request, result, piResult);
            return;
        }
        body << QStringLiteral("QOR_CHG_PST") << QStringLiteral("N") << QStringLiteral("D")
             << left(clearText, m_textLength != 0 ? 30 : 29);
    } else if (name == QLatin1String("QOR_RESV_PST")) {
        bool hasReference = false;
        request->field(2, &hasReference);
        // Marks the form in which an accepted posting carries the clear text as a further field
        // and a refusal can have its own code. It is read from the flags in field 3 of the stored
        // request, as in receiveReservationPosting.
        const bool voucher = (StrToInt(request->field(3), 32) & 1024) != 0 || (accepted && !hasReference);
        body << QStringLiteral("QOR_RESV_PST") << QStringLiteral("N");
        if (accepted) {
            const QString room = attrText(result, QStringLiteral("RoomNum")).trimmed();
            const QString formatted = attrText(result, QStringLiteral("GuestFormattedname"));
            const QString guest = attrText(result, QStringLiteral("GuestName"));
            // The slash stays even if the room or the name is missing, so both parts can still be
            // told apart.
            QString shown
                = (HasText(room) ? attrText(result, QStringLiteral("RoomNum")) : QString()) + u'/'
                  + (m_nameOption == 1 && HasText(formatted) ? formatted : (HasText(guest) ? guest : QString()));
            const QString pathId = attrText(result, QStringLiteral("PathId"));
            // For a path above 1 its number is added after a star. The name is laid out to 62
            // characters first, so star and a one-digit path fill the field of 64 exactly.
            if (HasNumber(pathId) && pathId.toDouble() > 1)
                shown = left(shown, 62) + u'*' + pathId;
            body << QStringLiteral("P") << AlignLeft(shown, QString(), 64, true, m_codePage);
            if (voucher)
                body << AlignLeft(clearText, QString(), 64, true, m_codePage);
        } else {
            QString code = QStringLiteral("D");
            // The finer codes need both the option and this form of posting: status "CO" gives "V"
            // and "BM" gives "R". Any other refusal stays "D".
            if (voucher && option(QStringLiteral("_ErrorCode_Options")).trimmed() == QLatin1String("1")) {
                const QString status = attrText(result, QStringLiteral("AnswerStat"));
                if (status == QLatin1String("CO"))
                    code = QStringLiteral("V");
                else if (status == QLatin1String("BM"))
                    code = QStringLiteral("R");
            }
            body << code << AlignLeft(clearText, QString(), 64, true, m_codePage);
        }
    } else if (name == QLatin1String("QOR_GST_MSG")) {
        body << QStringLiteral("FO_AG_QOR_ERROR") << NoMessage;
    } else {
        monitor(MonErrMsg, m_className + QStringLiteral("/Send/ Parser - error parsing send record"));
    }
    answer(*request, body.join(Fs), piResult);
}

// Confirms a charge posting. The total and the fallback for the name are read again from the
// stored request, and the guest data come from the answer.
void ParseVXCPOSClass::answerChargePosting(const Message &request, const ActionRecord &result, qint32 &piResult)
{
    Fields fields(request.data, request.afterName);
    QString text, name, selection, payment, total;
    bool present = fields.next(text);
    text = text.trimmed();
    present = present && fields.next(name);
    name = rightTrimmed(name);
    const QString answerRoom = attrText(result, QStringLiteral("RoomNum"));
    if (present) {
        present = fields.next(selection);
        if (present && name.indexOf(u'/', 1) < 0)
            name = answerRoom.trimmed() + u'/' + name;
        // With an inquiry text field 4 was the selection, and the payment method follows in field
        // 5. Without one field 4 was already the payment method, so the next field is the total.
        if (present && !text.isEmpty())
            present = fields.next(payment);
        // The total goes back just as the workstation sent it, with its decimal mark, and not in
        // the converted form used for the PMS.
        if (present && !fields.next(total))
            total.clear();
    }
    const QString guest = attrText(result, QStringLiteral("GuestName"));
    const QString formatted = attrText(result, QStringLiteral("GuestFormattedname"));
    // The name from the answer replaces the one from the request if the option selects it and it
    // is filled. Otherwise the workstation sees the name that it sent.
    if (!answerRoom.isEmpty() && m_nameOption == 0 && !guest.isEmpty())
        name = answerRoom + u'/' + guest;
    else if (!answerRoom.isEmpty() && m_nameOption == 1 && !formatted.isEmpty())
        name = answerRoom + u'/' + formatted;
    const qint32 width = m_textLength != 0 ? 30 : 19;
    const QString pathId = attrText(result, QStringLiteral("PathId"));
    // Leaves room for the star and the path number, so that the later cut to the full width does
    // not remove them: with width 30 and path "2" the name gets 28 characters.
    if (HasNumber(pathId) && pathId.toDouble() > 1)
        name = left(name, width - 1 - qint32(pathId.size())) + u'*' + pathId;
    const QStringList body{QStringLiteral("QOR_CHG_PST"),
                           QStringLiteral("N"),
                           QStringLiteral("P"),
                           left(name, width),
                           total,
                           attrText(result, QStringLiteral("GuestNum")).trimmed()};
    answer(request, body.join(Fs), piResult);
}

QString ParseVXCPOSClass::billDate(const QString &date) const
{
    return formatDate(StrToDate(date).date(), m_billDateFormat);
}

// Writes two decimals and aligns to the right, so that the amounts of the items and the total
// stand in one column.
QString ParseVXCPOSClass::billAmount(double amount) const
{
    const QString text = FormatAmount(QString::number(amount, 'f', 2), QStringLiteral("#0.00"),
                                      qint16(m_billAmountLength), QStringLiteral("."));
    return AlignRight(text, QStringLiteral(" "), m_billAmountLength, true);
}

// Builds the bill display for one guest. It is either a list of items with a total, or two lines
// with the head and a reason when there is no list to show.
void ParseVXCPOSClass::answerBill(qint32 &piResult)
{
    const ActionRecord bill = outAction(QStringLiteral("GuestBillBalance"));
    const QString wsNum = attrText(bill, QStringLiteral("WSNum"));
    const QString guestNum = attrText(bill, QStringLiteral("GuestNum"));
    const std::optional<QList<ActionRecord>> items = bill.itemList(QStringLiteral("GuestBillItem"));
    if (!items)
        throw RaisedError(Parse_Global, QString(), QStringLiteral("Error converting ActionType"));
    const std::optional<Message> request = takeRequest(
        wsNum,
        [&guestNum](const Message &m) {
            // The guest number is compared with the last field of the stored record, since the
            // bill request was sent without a sequence. Without any FS, lastIndexOf gives -1 and
            // the whole record is compared.
            return !m.record.isEmpty() && m.record.mid(m.record.lastIndexOf(Fs) + 1).trimmed() == guestNum;
        },
        QStringLiteral("Request for WSNum=\"%1\"/GuestNum=\"%2\" not found in moAGQueue").arg(wsNum, guestNum));
    if (!request || (m_billOption != 2 && m_billOption != 3))
        return;
    QStringList body{m_billOption == 2 ? QStringLiteral("FO_AG_RES_DETAIL") : QStringLiteral("FO_AG_GST_DETAIL")};
    const QString room = attrText(bill, QStringLiteral("RoomNum"));
    const QString head
        = (room.isEmpty() ? QStringLiteral(" - /") : room + u'/')
          + DefaultIfEmpty(attrText(bill, QStringLiteral("GuestFormattedname")),
                           DefaultIfEmpty(attrText(bill, QStringLiteral("GuestName")), QStringLiteral(" - ")));
    // Holds pointers into the item list, which therefore must stay alive and unchanged until the
    // lines are built.
    QList<const ActionRecord *> shown;
    for (const ActionRecord &item : *items)
        if (!attrText(item, QStringLiteral("ItemAmount")).isEmpty()
            && attrText(item, QStringLiteral("ItemdisplayFlag")).trimmed() == QLatin1String("1"))
            shown.append(&item);
    const QString status = attrText(bill, QStringLiteral("AnswerStat"));
    const bool accepted = status == QLatin1String("OK");
    // Filled when no list can be shown: the request was refused, the bill has no items, or an
    // amount is too long for its column. If it stays empty, the list is built.
    QString twoLineText;
    if (!accepted) {
        const QString clearText = attrText(bill, QStringLiteral("ClearText"));
        twoLineText = HasText(clearText) ? clearText : GetAnswerStatusText(StrToAnswerStatus(status), 0);
    } else if (items->isEmpty()) {
        twoLineText = QStringLiteral("Balance amount: 0,00");
    } else if (CheckBillAmountLen(bill, qint16(m_billAmountLength), qint16(m_billAmountLength), m_billFactor, true,
                                  true, 2, false, false)) {
        monitor(MonMessLvl2, QStringLiteral("Bill display not possible - maximum amount exceeded."));
        twoLineText = QStringLiteral("Bill display not possible - amount too long");
    }
    if (!twoLineText.isEmpty()) {
        body << QStringLiteral("2") << left(head, 76) << left(twoLineText, 76);
        answer(*request, body.join(Fs), piResult);
        return;
    }
    // A format that starts with "Date" switches the date column off. The same flag controls the
    // indent of the total line.
    const bool dated = !m_billDateFormat.startsWith(QLatin1String("Date"));
    double total = 0;
    QStringList lines;
    for (const ActionRecord *item : shown) {
        const QString amountText = attrText(*item, QStringLiteral("ItemAmount"));
        QString amount = amountText;
        if (HasNumber(amountText, true)) {
            // Rounded to two decimals before it is added, so the total is the sum of the amounts
            // as they are shown. With a factor of 0.01, "1250" becomes 12.50.
            const double value = RoundHalfEven(amountText.toDouble() * m_billFactor * 100) / 100;
            total += value;
            amount = billAmount(value);
        } else {
            // An amount that is not a number is shown as it came and does not count in the total.
            amount = AlignRight(amount, QStringLiteral(" "), m_billAmountLength, true);
        }
        const QString date = dated ? billDate(attrText(*item, QStringLiteral("Date"))) + u' ' : QString();
        lines << rightTrimmed(date + left(attrText(*item, QStringLiteral("ItemDescription")), m_billDescLength)
                              + amount);
    }
    const QString totalText = billAmount(total);
    // Today's date is formatted only for its length: "dd.mm.yy" gives 8 characters plus one blank,
    // so the total line starts below the descriptions.
    const QString indent
        = dated ? QString(formatDate(StrToDate(GetDateYymmdd()).date(), m_billDateFormat).size() + 1, u' ') : QString();
    // The count covers the head line and the total line as well as the items, so three items are
    // announced as "5".
    body << QString::number(shown.size() + 2) << rightTrimmed(head) + u'/' + m_billSummary + u' ' + totalText;
    body << lines;
    body << rightTrimmed(indent + left(m_billSummary, m_billDescLength) + totalText);
    answer(*request, body.join(Fs), piResult);
}

// Sends the message texts of a guest, either for a direct message request or for the guest chosen
// from a list in answerList. The PostNum that comes back is the workstation number under which
// both were stored.
void ParseVXCPOSClass::answerMessages(qint32 &piResult)
{
    const ActionRecord text = outAction(QStringLiteral("GuestMessText"));
    const QString postNum = attrText(text, QStringLiteral("PostNum"));
    const std::optional<QList<ActionRecord>> items = text.itemList(QStringLiteral("GuestMessTextItem"));
    if (!items)
        throw RaisedError(Parse_Global, QString(), QStringLiteral("Error converting ActionType"));
    const std::optional<Message> request = takeRequest(
        postNum,
        [](const Message &m) {
            return m.named && (m.name == QLatin1String("FO_MV_GST_MESSAGE") || m.name == QLatin1String("QOR_GST_MSG"));
        },
        QStringLiteral("Request for PostNum=\"%1\" not found in moAGQueue").arg(postNum));
    if (!request)
        return;
    QStringList lines;
    for (const ActionRecord &item : *items) {
        // Texts are wrapped to 40 characters, and the blanks that wrapping leaves at the start of
        // a line are removed. Lines after the first 100 are dropped, and the count sent is taken
        // from the lines kept.
        for (const QString &line : WrapText(attrText(item, QStringLiteral("MessageText")), 40, 0, false, true)) {
            if (lines.size() < 100)
                lines << leftTrimmed(line);
        }
    }
    QStringList body;
    // No item and a single item without text both mean that there is no message, and they are
    // answered with the same error record.
    if (items->isEmpty() || (items->size() == 1 && attrText(items->first(), QStringLiteral("MessageText")).isEmpty()))
        body << QStringLiteral("FO_AG_QOR_ERROR") << NoMessage;
    else if (request->name == QLatin1String("FO_MV_GST_MESSAGE"))
        body << QStringLiteral("FO_AG_GST_MESSAGE") << QString::number(lines.size()) << lines;
    else
        body << QStringLiteral("QOR_GST_MSG") << QStringLiteral("D") << QString::number(lines.size()) << lines;
    answer(*request, body.join(Fs), piResult);
}

} // namespace qor
