// The VXA point-of-sale driver.
#include "drivers/pos/ParseVXAClass.h"

#include "core/ValueTests.h"
#include "core/DateTimeFormat.h"
#include "core/RecordFields.h"
#include "monitor/Masking.h"
#include "monitor/MonLineTags.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "actions/XmlLogicModule.h"
#include "embedded/VxaDriverTable.h"

namespace qor {

namespace {

constexpr qint32 AnswerPriority = 4;
// Workstations whose request may wait at a time; the store replaces a
// workstation's earlier request, so this bounds the workstations.
constexpr qsizetype PendingLimit = 1000;
// The PMS side answers or the controller answers in its place.
constexpr int NoTimeOut = OutstandingRequests::NoTimeOut;
constexpr int MaximumGuests = 6;
constexpr qsizetype MostEntries = 7;
const QChar Stx(0x02);

const DriverTable &vxaTable()
{
    static const DriverTable table(QStringLiteral("VXA"), data::VxaDriverTable, data::VxaDriverTableSize);
    return table;
}

DriverProfile vxaProfile()
{
    DriverProfile profile;
    profile.className = QStringLiteral("ParseVXAClass");
    profile.version = QStringLiteral("3.6");
    profile.interfaceFamily = QStringLiteral("PO");
    profile.linkRecordsInXmlIn = true;
    profile.keepUndelivered = false;
    profile.linkRequestType = 1025;
    return profile;
}

// Turns "007" into "7". A text of zeros alone comes out empty, so a payment method of "000" counts
// as no payment method in isRoomPosting.
QString withoutLeadingZeros(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == u'0')
        ++i;
    return text.mid(i);
}

// Surrounding blanks are tolerated, but an empty or non-numeric option raises Config_InvValue,
// which ends initOptions before the later options are set.
int integerOption(const QString &value, const QString &name)
{
    bool numeric = false;
    const int number = value.trimmed().toInt(&numeric);
    if (!numeric)
        throw RaisedError(Config_InvValue, QString(), QStringLiteral("Invalid %1:\"%2\"").arg(name, value));
    return number;
}

} // namespace

ParseVXAClass::ParseVXAClass(QObject *parent)
    : DeviceDriverClass(vxaProfile(), vxaTable(), parent), m_requests(PendingLimit, {})
{
}

ParseVXAClass::~ParseVXAClass() = default;

// Works on the text alone, without floating point, so decimals beyond the second are cut, not
// rounded: "1.999" gives "199". A blank amount gives "0" and "7" gives "700".
QString ParseVXAClass::ConvertAmount(const QString &text)
{
    QString amount = text.trimmed();
    if (amount.isEmpty())
        return QStringLiteral("0");
    // From here on comma and dot are the same separator, so "1,234.50" counts two and is refused.
    amount.replace(u',', u'.');
    if (amount.count(u'.') > 1)
        throw RaisedError(Parse_InvAmntValue, QString(), QStringLiteral("Invalid amount format, too many separators"));
    // The sign may trail the digits but leads in the result. It comes off before the decimals are
    // cut, otherwise "12.5-" would take "5-" as its decimals.
    const bool negative = amount.endsWith(u'-');
    if (negative)
        amount.chop(1);
    // Two zeros are appended and the text is cut to the digits before the separator plus two,
    // which handles missing, single and surplus decimals alike: "45.1" becomes "45" + "1" + "00" =
    // "45100", cut to "4510".
    const qsizetype dot = amount.indexOf(u'.');
    if (dot < 0)
        amount += QStringLiteral("00");
    else
        amount = (amount.left(dot) + amount.mid(dot + 1, 2) + QStringLiteral("00")).left(dot + 2);
    return negative ? QStringLiteral("-") + amount : amount;
}

void ParseVXAClass::initOptions()
{
    const QString roomPay = option(QStringLiteral("_RoomPaymethod"));
    // While no room payment method is known, receivePosting treats a posting with posting
    // information as a room posting. takePmsConf can change this later.
    m_roomPaymentKnown = !roomPay.trimmed().isEmpty();
    m_roomPayMethod = m_roomPaymentKnown ? roomPay : QString();
    const QString selector = option(QStringLiteral("_RequestType")).trimmed();
    // Ten is added where the selector is used, so option "2" leads to request type 26, "3" to 30
    // and anything else to 14.
    m_requestSelector = selector == QLatin1String("2") ? 16 : (selector == QLatin1String("3") ? 20 : 4);
    m_upperCase = option(QStringLiteral("_SendNameUppercase")) != QLatin1String("N");
    m_fixListItem = option(QStringLiteral("_FixPostListItemNum"));
    m_creditLimitOverride = option(QStringLiteral("_CreditLimitOverride"));
    m_salesItemizers = integerOption(option(QStringLiteral("_SalesItemizer")), QStringLiteral("sales itemizers"));
    m_nameFieldFormat = integerOption(option(QStringLiteral("_RoomnumberInNamefield")), QStringLiteral("name field"));
    m_extendedMode = integerOption(option(QStringLiteral("_ExtendedInquiry")), QStringLiteral("extended inquiry"));
    m_wsLength = integerOption(option(QStringLiteral("_WsNum_Length")), QStringLiteral("workstation length"));
    if (m_wsLength < 1)
        throw RaisedError(Config_InvValue, QString(), QStringLiteral("Invalid workstation length"));
    // The header is the workstation number and 16 further characters. The field offsets in a
    // record are counted from its end, so a wrong workstation length shifts them all.
    m_headerLength = m_wsLength + 16;
    m_formattedNames = 1;
    // A blank option leaves a space here, and a space turns the marking of changed names off both
    // in answerList and in receivePosting.
    const QString flag = AlignLeft(option(QStringLiteral("_UmlauteFlag")), QStringLiteral(" "), 1, true);
    m_umlautFlag = flag.isEmpty() ? QChar(u' ') : flag.at(0);
}

QString ParseVXAClass::interfaceFamily() const
{
    return m_fktLogo == QLatin1String("VXA_USN") ? QStringLiteral("WW") : m_profile.interfaceFamily;
}

// Itemizer8 uses the same test by which receivePosting fills Subtotal5 to Subtotal8, so schema and
// data agree on them. A name not listed here is false.
bool ParseVXAClass::schemaCondition(const QString &name) const
{
    if (name == QLatin1String("Itemizer8"))
        return m_salesItemizers == 8;
    if (name == QLatin1String("Extended"))
        return m_extendedMode > 0;
    return false;
}

// Expects the payment method without leading zeros, as receivePosting and GetMonMask pass it. The
// configured codes and those from the PMS are only trimmed, so they match as "5", not as "05".
bool ParseVXAClass::isRoomPosting(const QString &paymentMethod) const
{
    const QString method = paymentMethod.trimmed();
    // Needed because the list of PMS methods starts out with one empty entry, which an empty
    // method would match.
    if (method.isEmpty())
        return false;
    if (!m_roomPayMethod.trimmed().isEmpty() && m_roomPayMethod.trimmed() == method)
        return true;
    for (const QString &entry : m_pmsRoomPayMethods)
        if (entry.trimmed() == method)
            return true;
    return false;
}

// Blank entries of the comma-separated option are skipped, so an empty payment method gives "N"
// even if the option has a stray comma.
QString ParseVXAClass::creditLimitOverride(const QString &paymentMethod) const
{
    for (const QString &item : m_creditLimitOverride.split(u','))
        if (!item.trimmed().isEmpty() && item.trimmed() == paymentMethod)
            return QStringLiteral("Y");
    return QStringLiteral("N");
}

// Drops the prefix "I/", so "I/1204" gives "1204". answerList therefore goes back to the raw
// record when it has to know whether the prefix was typed.
QString ParseVXAClass::postingInformation(const QString &record) const
{
    QString info = record.mid(m_headerLength + 4, 16).trimmed();
    if (info.startsWith(QLatin1String("I/")))
        info = info.mid(2);
    return info;
}

// ---------------------------------------------------------- from the POS

void ParseVXAClass::receiveRecord(const QString &record)
{
    const QString wsNumber = record.left(m_wsLength);
    // wsNumber keeps its zeros because it is the key under which the request is stored and found
    // again. wsNum is the shortened form for the WSNum attribute.
    const QString wsNum = withoutLeadingZeros(wsNumber.trimmed());
    if (record.size() < 23) {
        queueRecord(record, AnswerPriority);
        return;
    }
    // With a long workstation number a record can pass the length test and still end before its
    // kind. The null character then leads to the unexpected-record branch.
    const QChar kind = record.size() > m_headerLength + 2 ? record.at(m_headerLength + 2) : QChar();
    if (kind == u'1') {
        // Stored before the action is raised, so that an answer finds the request however early it
        // comes. The kind in the stored record later decides the form of that answer.
        m_requests.add(wsNumber, record, NoTimeOut);
        ActionRecord inquiry = inAction(QStringLiteral("PostInquiry"));
        inquiry.setMember(QStringLiteral("PostNum"), wsNumber);
        inquiry.setMember(QStringLiteral("PostInformation"), postingInformation(record));
        inquiry.setMember(QStringLiteral("RequestType"), QString::number(m_requestSelector + 10));
        inquiry.setMember(QStringLiteral("MaximumGuestsNum"), QString::number(MaximumGuests));
        inquiry.setMember(QStringLiteral("Date"), GetDateYymmdd());
        inquiry.setMember(QStringLiteral("Time"), GetTimeHhnnss());
        inquiry.setMember(QStringLiteral("WSNum"), wsNum);
        raiseAction(inquiry);
    } else if (kind == u'2') {
        receivePosting(record, wsNum, wsNumber);
    } else {
        monitor(MonMessLvl2, QStringLiteral("Received unexpected record."));
    }
}

// A posting becomes a PostInquiry when a room posting has no guest chosen yet, otherwise a
// PostRequest with the amounts. Either way the record is stored, and answerList or answerPosting
// reads its fields again.
void ParseVXAClass::receivePosting(const QString &record, const QString &wsNum, const QString &postNum)
{
    const int h = m_headerLength;
    // Positions count from 1 at the first character after the header, so field(3, 1) is the record
    // kind and field(5, 16) the posting information.
    auto field = [&](int at, int width) { return record.mid(h + at - 1, width); };
    const QString info = postingInformation(record);
    const qsizetype slash = info.indexOf(u'/');
    const QString typedRoom = slash > 0 ? info.left(slash) : info;
    // From extended mode 3 on the sixteenth character carries the guest choice, so the name, and
    // with it the umlaut mark, ends one character earlier.
    const int nameLength = m_extendedMode >= 3 ? 15 : 16;
    const QString nameField = field(25, 16);
    // answerList puts this mark on a name that the code page changed. When it comes back,
    // GuestName is left empty, because the text differs from the name the PMS sent.
    const bool umlautMarked = m_umlautFlag != u' ' && !nameField.trimmed().isEmpty()
                              && nameField.size() >= nameLength && nameField.at(nameLength - 1) == m_umlautFlag;
    QString name = nameField.left(nameLength).trimmed();
    QString roomFromName;
    if (name.indexOf(u'/') > 0) {
        roomFromName = name.left(name.indexOf(u'/'));
        name = name.mid(name.indexOf(u'/') + 1);
    }
    QString item = field(41, 1).trimmed();
    const QString outlet = field(50, 3).trimmed();
    const QString payment = withoutLeadingZeros(field(68, 3).trimmed());
    const QString override = creditLimitOverride(payment);
    const bool roomPosting = m_roomPaymentKnown ? isRoomPosting(payment) : !typedRoom.isEmpty();
    // In these modes the choice sits in the last character of the name field, where answerList
    // wrote a digit or "*". A digit becomes the list item; "*", a blank or a short field becomes
    // "0".
    if ((m_extendedMode == 3 || m_extendedMode == 4) && roomPosting) {
        const QChar mark = nameField.size() >= 16 ? nameField.at(15) : QChar(u'*');
        item = mark.isDigit() ? QString(mark) : QStringLiteral("0");
    }
    m_requests.add(postNum, record, NoTimeOut);

    // "0" means that no guest is chosen, so the guests are asked for and no amount is read.
    // Without a room posting, "0" goes on to the PostRequest and gives request type 1.
    if (item == QLatin1String("0") && roomPosting) {
        ActionRecord inquiry = inAction(QStringLiteral("PostInquiry"));
        inquiry.setMember(QStringLiteral("PostNum"), postNum);
        inquiry.setMember(QStringLiteral("PostInformation"), typedRoom.trimmed());
        inquiry.setMember(QStringLiteral("RequestType"), QString::number(m_requestSelector + 10));
        inquiry.setMember(QStringLiteral("MaximumGuestsNum"), QString::number(MaximumGuests));
        inquiry.setMember(QStringLiteral("Date"), GetDateYymmdd());
        inquiry.setMember(QStringLiteral("Time"), GetTimeHhnnss());
        inquiry.setMember(QStringLiteral("WSNum"), wsNum);
        inquiry.setMember(QStringLiteral("PaymentMethod"), payment);
        inquiry.setMember(QStringLiteral("CreditlimitOverride"), override);
        inquiry.setMember(QStringLiteral("SalesOutlet"), outlet);
        raiseAction(inquiry);
        return;
    }

    ActionRecord posting = inAction(QStringLiteral("PostRequest"));
    // SetRecAttr also reaches the members of the families (Subtotal1, Tax2).
    auto set = [&](const QString &attribute, const QString &value) { SetRecAttr(posting, attribute, value); };
    try {
        set(QStringLiteral("TotalAmount"), ConvertAmount(field(71, 10)));
        // The subtotals stand side by side in columns of ten, at positions 81, 91, 101 and 111.
        // The taxes follow the same pattern from 151.
        for (int i = 0; i < 4; ++i)
            set(QStringLiteral("Subtotal%1").arg(i + 1), ConvertAmount(field(81 + 10 * i, 10)));
        if (m_salesItemizers == 8) {
            for (int i = 0; i < 4; ++i)
                set(QStringLiteral("Subtotal%1").arg(i + 5), ConvertAmount(field(198 + 10 * i, 10)));
        }
        set(QStringLiteral("Discount1"), ConvertAmount(field(121, 10)));
        set(QStringLiteral("Tip"), ConvertAmount(field(131, 10)));
        set(QStringLiteral("ServiceCharge1"), ConvertAmount(field(141, 10)));
        for (int i = 0; i < 4; ++i)
            set(QStringLiteral("Tax%1").arg(i + 1), ConvertAmount(field(151 + 10 * i, 10)));
    } catch (const RaisedError &) {
        // The workstation learns at once that its amounts do not read.
        queueRecord(record.left(h) + Stx + QStringLiteral(" 2/") + AlignLeft(QStringLiteral("ERR AMNT FORMAT"),
                                                                               QStringLiteral(" "), 15),
                    AnswerPriority);
        // Rethrown so that the PostRequest is not raised and the caller sees the failure too.
        throw;
    }
    // With this option, item "1" on a posting without a room counts as no item: the request type
    // becomes 1 and PostListItemNum stays empty.
    if (m_fixListItem == QLatin1String("1") && item == QLatin1String("1") && !roomPosting)
        item = QStringLiteral("0");
    set(QStringLiteral("PostType"), QStringLiteral("C"));
    set(QStringLiteral("Date"), GetDateYymmdd());
    set(QStringLiteral("Time"), GetTimeHhnnss());
    set(QStringLiteral("WSNum"), wsNum);
    set(QStringLiteral("PostNum"), postNum);
    set(QStringLiteral("GuestName"), umlautMarked ? QString() : name);
    set(QStringLiteral("RequestType"), QString::number(item == QLatin1String("0") && !roomPosting ? 1 : m_requestSelector + 10));
    set(QStringLiteral("RoomNum"), roomFromName);
    set(QStringLiteral("PostInformation"), roomPosting ? typedRoom : QString());
    set(QStringLiteral("PostListItemNum"), item == QLatin1String("0") ? QString() : item);
    set(QStringLiteral("UserID"), field(46, 4).trimmed());
    set(QStringLiteral("ServingTime"), (m_fktLogo == QLatin1String("VXA_CTX") ? field(42, 4) : field(53, 3)).trimmed());
    set(QStringLiteral("CheckNum"), field(56, m_fktLogo == QLatin1String("VXA_DDI") ? 8 : 4).trimmed());
    set(QStringLiteral("Covers"), field(64, 4).trimmed());
    set(QStringLiteral("PaymentMethod"), payment);
    set(QStringLiteral("CreditlimitOverride"), override);
    set(QStringLiteral("SalesOutlet"), outlet);
    raiseAction(posting);
}

// The offsets hold only in the raw record. In an array buffer that is the last element, and the
// masked form is put into the first element, the line to display. A plain buffer serves as both.
QString ParseVXAClass::GetMonMask(const Variant &psBuffer)
{
    QString line = psBuffer.toString();
    QString raw = line;
    if (psBuffer.isArray() && !psBuffer.elements().isEmpty()) {
        line = psBuffer.elements().first().toString();
        raw = psBuffer.elements().last().toString();
    }
    if (raw.size() <= m_headerLength + 2 || raw.at(m_headerLength + 2) != u'2')
        return line;
    const QString payment = withoutLeadingZeros(raw.mid(m_headerLength + 67, 3).trimmed());
    // With a room payment method the information is a room and stays readable. While no such
    // method is known, the two cases cannot be told apart and the information is masked.
    if (m_roomPaymentKnown && isRoomPosting(payment))
        return line;
    const QString info = raw.mid(m_headerLength + 4, 16);
    if (info.trimmed().isEmpty())
        return line;
    const QString masked = MaskInText(raw, info, 0, QString(), QStringLiteral("D="), QStringLiteral("X"), 25, 33);
    return line.replace(raw, masked);
}

// --------------------------------------------------------- to the POS

bool ParseVXAClass::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("DataThrough")) {
        const QString record = attr(QStringLiteral("Cryptogram"));
        if (!record.isEmpty())
            sendRecord(record, piResult);
    } else if (action == QLatin1String("LinkPmsConf")) {
        takePmsConf();
    } else if (action == QLatin1String("PostList")) {
        answerList(piResult);
    } else if (action == QLatin1String("PostAnswer")) {
        answerPosting(piResult);
    } else {
        monitor(MonMessLvl3, m_className + QStringLiteral("/Send/ Parser is not configured to send this record"));
    }
    return true;
}

void ParseVXAClass::takePmsConf()
{
    const QString roomPay = attr(QStringLiteral("RoomPayMethod"));
    // A list from the PMS replaces the previous PMS list and counts beside the configured method.
    // An empty attribute leaves everything as it was.
    if (!roomPay.isEmpty()) {
        m_pmsRoomPayMethods = roomPay.split(u',');
        m_roomPaymentKnown = true;
    }
    // Flags match as whole entries between the bars. With neither of the two present the earlier
    // setting stays.
    const QStringList flags = attr(QStringLiteral("DefRef9")).split(u'|');
    if (flags.contains(QStringLiteral("PosGfnInPI:1")))
        m_formattedNames = 1;
    else if (flags.contains(QStringLiteral("PosGfnInPI:0")))
        m_formattedNames = 0;
}

// A second answer for the same PostNum is reported as not found, since the first one removed the
// request. Callers stop on the empty result because the answer's header comes from the request.
QString ParseVXAClass::takeRequest(const QString &postNum, const QString &wsNum)
{
    std::optional<OutstandingRequests::Request> request = m_requests.take(postNum);
    if (!request) {
        OnError(Parse_ItemNotFound, m_className + QStringLiteral("/Send/"),
                QStringLiteral("Request for WSNum=\"%1\"/PostNum=\"%2\" not found in moVXAQueue").arg(wsNum, postNum),
                QString(), -1);
        return QString();
    }
    return request->record;
}

void ParseVXAClass::sendAnswer(const QString &request, const QString &body, qint32 &piResult)
{
    sendRecord(request.left(m_headerLength) + Stx + body, piResult);
}

void ParseVXAClass::answerList(qint32 &piResult)
{
    const QString postNum = attr(QStringLiteral("PostNum"));
    const QString wsNum = attr(QStringLiteral("WSNum"));
    const ActionRecord list = outAction(QStringLiteral("PostList"));
    // The names as the PMS sent them tell whether the code page changed one.
    const ActionRecord asSent = unconvertedOutAction(QStringLiteral("PostList"));
    const QString request = takeRequest(postNum, wsNum);
    if (request.isEmpty())
        return;
    const QList<ActionRecord> items = list.itemList(QStringLiteral("PostListItem")).value_or(QList<ActionRecord>());
    const QList<ActionRecord> sentItems
        = asSent.itemList(QStringLiteral("PostListItem")).value_or(QList<ActionRecord>());
    const QChar kind = request.size() > m_headerLength + 2 ? request.at(m_headerLength + 2) : QChar();
    QString body;
    if (kind == u'1') {
        body = QStringLiteral(" 1");
    } else if (kind == u'2') {
        body = QStringLiteral(" 2?") + QString(15, u' ');
        // With eight itemizers the first of the 15 blanks holds the last digit of the guest count:
        // three guests give " 2?3".
        if (m_salesItemizers == 8)
            body[3] = QString::number(items.size()).right(1).at(0);
    } else {
        monitor(MonRecReceivedRepeat, m_className + QStringLiteral("/Send/ Parser - error parsing send record"));
        return;
    }
    if (items.size() > MostEntries)
        throw RaisedError(Parse_InvAttrValue, QString(),
                          QStringLiteral("Too many guests in PostList:\"%1\"").arg(items.size()));
    const QString info = postingInformation(request);
    bool numeric = false;
    info.toLongLong(&numeric);
    // A number of up to 14 digits counts as a room number. After any other search, such as by
    // name, name field format 2 shows the room in front of the guest.
    const bool byRoomNumber = numeric && info.size() < 15;
    auto member = [](const ActionRecord &r, const char *name) {
        return r.member(QLatin1String(name)).value_or(Variant()).toString();
    };
    // Falls back to GuestName when the formatted name is switched off or empty. Converted and
    // unconverted guests go through the same choice, so the comparison below is between like
    // names.
    const auto shownName = [this, &member](const ActionRecord &guest) {
        QString name = m_formattedNames == 1 ? member(guest, "GuestFormattedname") : QString();
        return name.isEmpty() ? member(guest, "GuestName") : name;
    };
    QStringList entries;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const ActionRecord &guest = items.at(i);
        const QString room = member(guest, "RoomNum");
        // Format 0 shows the room in each entry, as in "1204/SMITH", format 2 only when the search
        // was not by room number, other formats not at all.
        const bool withRoom = m_nameFieldFormat == 0 || (m_nameFieldFormat == 2 && !byRoomNumber);
        const QString name = shownName(guest);
        const QString sentName = i < sentItems.size() ? shownName(sentItems.at(i)) : QString();
        // Compared before room and uppercase are applied, since those could make an unchanged name
        // differ. A guest without an unconverted name is marked too.
        const bool changed = m_umlautFlag != u' ' && (sentName.isEmpty() || name != sentName);
        const QString text = upper((withRoom ? room + u'/' : QString()) + name);
        // Entries are 16 characters wide. From mode 3 on the last one is kept free for the choice
        // written below, so the mark moves to the fifteenth, where receivePosting looks for it.
        if (changed)
            entries.append(m_extendedMode >= 3 ? AlignLeft(text, QStringLiteral(" "), 14, true) + m_umlautFlag + u' '
                                               : AlignLeft(text, QStringLiteral(" "), 15, true) + m_umlautFlag);
        else
            entries.append(AlignLeft(text, QStringLiteral(" "), 16, true));
    }
    // Extended information: one chosen guest with its five further lines.
    const qsizetype n = items.size();
    std::optional<qsizetype> chosen;
    if (n > 0 && m_extendedMode > 0) {
        const QString trimmedInfo = request.mid(m_headerLength + 4, 16).trimmed();
        const bool askedWithI = trimmedInfo.startsWith(QLatin1String("I/"));
        // In a posting these are the last character of the name field and the list item behind it.
        // A record that ends earlier yields null characters, which select nothing.
        const QChar sharer = request.size() > m_headerLength + 39 ? request.at(m_headerLength + 39) : QChar();
        const QChar digit = request.size() > m_headerLength + 40 ? request.at(m_headerLength + 40) : QChar();
        // The item counts from 1: "3" selects index 2, while "0" gives -1, which the range check
        // below turns away.
        const std::optional<qsizetype> selected =
            digit.isDigit() ? std::optional<qsizetype>(digit.digitValue() - 1) : std::nullopt;
        // Modes 1 and 3, or a typed "I/", choose a single guest at once. Among several guests the
        // choice needs "*" and an item digit, in mode 3 or 4. Mode 4 without "I/" asks for both
        // even when there is one guest.
        if (m_extendedMode == 1 || m_extendedMode == 3 || askedWithI) {
            if (n == 1)
                chosen = 0;
            else if ((m_extendedMode == 3 || (m_extendedMode == 4 && askedWithI)) && sharer == u'*')
                chosen = selected;
        } else if (m_extendedMode == 4 && sharer == u'*') {
            chosen = selected;
        }
    }
    if (chosen && *chosen >= 0 && *chosen < n) {
        const ActionRecord &guest = items.at(*chosen);
        // The list gives way to six lines of 16 characters: the chosen guest's entry and DefRef2
        // to DefRef6, blank where the PMS sent none.
        QStringList six{entries.at(*chosen)};
        for (int i = 2; i <= 6; ++i)
            six.append(AlignLeft(upper(member(guest, qPrintable(QStringLiteral("DefRef%1").arg(i)))),
                                 QStringLiteral(" "), 16, true));
        entries = six;
    }
    if (m_extendedMode == 3 || m_extendedMode == 4) {
        // The number counts from 1 and stands where receivePosting reads it back: index 2 is
        // written as "3" and returns as list item "3". Without a choice each entry gets "*"
        // instead, which makes the next room posting ask again.
        if (chosen && !entries.isEmpty())
            entries[0][15] = QString::number(*chosen + 1).right(1).at(0);
        else if (!chosen)
            for (QString &entry : entries)
                entry[15] = u'*';
    }
    sendAnswer(request, body + entries.join(QString()), piResult);
}

void ParseVXAClass::answerPosting(qint32 &piResult)
{
    const QString request = takeRequest(attr(QStringLiteral("PostNum")), attr(QStringLiteral("WSNum")));
    if (request.isEmpty())
        return;
    const QChar kind = request.size() > m_headerLength + 2 ? request.at(m_headerLength + 2) : QChar();
    const bool ok = attr(QStringLiteral("AnswerStat")) == QLatin1String("OK");
    const QString clearText = AlignLeft(upper(attr(QStringLiteral("ClearText"))), QStringLiteral(" "), 15, true);
    QString body;
    // An accepted inquiry leaves the body empty, so nothing is sent, although its request has been
    // used up. Only a refusal reaches the workstation.
    if (kind == u'1') {
        if (!ok)
            body = QStringLiteral(" 1 ") + clearText;
    } else if (kind == u'2') {
        if (!ok) {
            body = QStringLiteral(" 2/") + clearText;
        } else {
            const QString room = attr(QStringLiteral("RoomNum"));
            const QString guest = attr(QStringLiteral("GuestName"));
            QString name;
            // If the PMS names only one of the two, the name typed at the workstation is echoed,
            // and a known room is put in front unless the name already has one: "SMITH" becomes
            // "1204/SMITH".
            if (!room.isEmpty() && !guest.isEmpty()) {
                name = room + u'/' + guest;
            } else {
                name = request.mid(m_headerLength + 24, 16).trimmed();
                if (name.indexOf(u'/') <= 0 && !room.isEmpty())
                    name = room.trimmed() + u'/' + name;
            }
            body = QStringLiteral(" 2") + AlignLeft(upper(name), QStringLiteral(" "), 16, true);
        }
    } else {
        monitor(MonErrMsg, m_className + QStringLiteral("/Send/ Parser - error parsing send record"));
        return;
    }
    if (!body.isEmpty())
        sendAnswer(request, body, piResult);
}

} // namespace qor
