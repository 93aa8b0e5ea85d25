// The Remanco and Omron point-of-sale driver.
#include "drivers/pos/ParseRC1Class.h"

#include "actions/XmlLogicModule.h"
#include "core/DateTimeFormat.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "drivers/pos/PosProfile.h"
#include "embedded/Rc1DriverTable.h"
#include "monitor/MonLineTags.h"

namespace qor {

namespace {

// Reads records whose fields end in "*" and raises them as PMS actions, then writes the PMS's
// answers in the same style. receiveRecord answers the short enquiries itself and hands postings
// to post, which walks the fields with nextField and a moving position. PostNum carries the
// received texts to the PMS and back, so answerList and answerPosting can echo them without stored
// request state. The guest lines answerList writes are the ones post later takes apart, so the two
// must change together. initOptions decides between Omron and Remanco, which affects the link
// request, the fields read and the payment check.
const DriverTable &rc1Table()
{
    static const DriverTable table(QStringLiteral("RC1"), data::Rc1DriverTable, data::Rc1DriverTableSize);
    return table;
}

DriverProfile rc1Profile()
{
    DriverProfile profile = PosProfile(QStringLiteral("ParseRC1Class"), QStringLiteral("1.0"), true);
    return profile;
}

// Blanks around the number are allowed; an empty text or a value beyond 64 bits is not a number.
bool isNumber(const QString &value)
{
    bool numeric = false;
    value.trimmed().toLongLong(&numeric);
    return numeric;
}

// "I/204" becomes "204". PostNum keeps the prefix, because the answers return the field as it was
// received.
QString withoutInvoicePrefix(const QString &value)
{
    return value.startsWith(QLatin1String("I/")) ? value.mid(2) : value;
}

// Leading zeros cut, "0" for zeros, trimmed.
QString number(const QString &field)
{
    // A blank field also ends up as "0", so a table or payment number read this way is not empty.
    return DefaultIfEmpty(TrimLeadZeros(field.trimmed()), QStringLiteral("0"));
}

// "1250" becomes "-1250" and "-300" becomes "300"; an empty or non-numeric text becomes "0".
QString negated(const QString &value)
{
    bool numeric = false;
    const qint64 n = value.toLongLong(&numeric);
    return numeric ? QString::number(-n) : QStringLiteral("0");
}

} // namespace

ParseRC1Class::ParseRC1Class(QObject *parent) : DeviceDriverClass(rc1Profile(), rc1Table(), parent) {}

ParseRC1Class::~ParseRC1Class() = default;

void ParseRC1Class::initOptions()
{
    const QString base = option(QStringLiteral("_RequestType")).trimmed();
    m_requestType = base == QLatin1String("2") ? 16 : base == QLatin1String("3") ? 20 : 4;
    m_voidTable = option(QStringLiteral("_TableNumForVoidPostings"));
    // "*" ends a field in these records, so as a marker it would split the guest line; "_" takes
    // its place.
    const QString flag = option(QStringLiteral("_UmlauteFlag")).replace(u'*', u'_').trimmed();
    // A blank stands for no marker; post and answerList both test for it before they use the flag.
    m_umlautFlag = flag.isEmpty() ? QChar(u' ') : flag.at(0);
    m_omron = m_fktLogo == QLatin1String("OMR");
    m_roomPayKnown = false;
    if (m_omron) {
        m_roomPaymethod = option(QStringLiteral("_RoomPaymethod"));
        m_roomPayKnown = !m_roomPaymethod.trimmed().isEmpty();
    }
    m_formattedNames = true;
}

// Takes "02I/204*" from position 3: the "*" is at index 7, the field is "I/204" and the position
// becomes 9. Two "*" in a row give an empty field, which differs from a missing one. When no "*"
// follows, the position stays where it was, so the next call fails too.
std::optional<QString> ParseRC1Class::nextField(const QString &record, qsizetype &position)
{
    const qsizetype end = record.indexOf(u'*', position - 1);
    if (end < position - 1) {
        monitor(MonMessLvl2, QStringLiteral("Warning: Required field is missing. Record will be ignored."));
        return std::nullopt;
    }
    const QString field = record.mid(position - 1, end - position + 1);
    position = end + 2;
    return field;
}

// A method counts as room payment if it equals the option or an entry of the PMS's list. The empty
// entry the list starts with cannot match, since an empty payment is turned away first.
bool ParseRC1Class::isRoomPayMethod(const QString &payment) const
{
    const QString value = payment.trimmed();
    if (value.isEmpty())
        return false;
    if (value == m_roomPaymethod)
        return true;
    for (const QString &item : m_roomPayList)
        if (item.trimmed() == value)
            return true;
    return false;
}

void ParseRC1Class::receiveRecord(const QString &record)
{
    if (record.startsWith(u'*')) {
        queueRecord(QStringLiteral("*"), 4);
        return;
    }
    // A type that matches none of the branches is dropped without a monitor line.
    const QString type = record.left(2);
    if (type == QLatin1String("00")) {
        queueRecord(QStringLiteral("50*"), 4);
    } else if (type == QLatin1String("05")) {
        queueRecord(QStringLiteral("55*"), 4);
    } else if (type == QLatin1String("02")) {
        qsizetype position = 3;
        const std::optional<QString> field = nextField(record, position);
        if (!field)
            return;
        ActionRecord inquiry = inAction(QStringLiteral("PostInquiry"));
        // The position is two past the "*", so this keeps the record up to the end of the field:
        // "02I/204". answerList reads the information from its third character on.
        SetRecAttr(inquiry, QStringLiteral("PostNum"), record.left(position - 2));
        SetRecAttr(inquiry, QStringLiteral("PostInformation"), withoutInvoicePrefix(field->trimmed()));
        SetRecAttr(inquiry, QStringLiteral("MaximumGuestsNum"), Variant(qint16(4)));
        SetRecAttr(inquiry, QStringLiteral("RequestType"), Variant(m_requestType + 8));
        raiseAction(inquiry);
    } else if (type == QLatin1String("03") || type == QLatin1String("04")) {
        post(record);
    }
}

// Reads a fixed head of 20 characters closed by "*" at position 21, then the fields. The head's
// "*" and the first four fields are mandatory; without them an error is raised before raiseAction,
// so no half-filled posting reaches the PMS. Later fields may be absent.
void ParseRC1Class::post(const QString &record)
{
    const QString missing = QStringLiteral("Error, record will be ignored, mandatory fields are missing.");
    ActionRecord posting = inAction(QStringLiteral("PostRequest"));
    SetRecAttr(posting, QStringLiteral("PostType"), QStringLiteral("C"));
    SetRecAttr(posting, QStringLiteral("RequestType"), Variant(m_requestType + 8));
    SetRecAttr(posting, QStringLiteral("Date"), ExtractYymmdd(record, 3, 5, 7, true, QString()));
    SetRecAttr(posting, QStringLiteral("Time"), ExtractHhnnss(record, 9, 11, 0));
    SetRecAttr(posting, QStringLiteral("SalesOutlet"), record.mid(12, 1));
    SetRecAttr(posting, QStringLiteral("CheckNum"), record.mid(13, 4).trimmed());
    SetRecAttr(posting, QStringLiteral("UserID"), GetFieldEx(record, 18, 3, false, false));
    if (record.mid(20, 1) != QLatin1String("*"))
        throw RaisedError(Parse_Global, QString(), missing);
    qsizetype position = 22;
    std::optional<QString> fields[4];
    for (auto &f : fields) {
        f = nextField(record, position);
        if (!f)
            throw RaisedError(Parse_Global, QString(), missing);
    }
    const QString room = fields[0]->trimmed();
    SetRecAttr(posting, QStringLiteral("PostInformation"), withoutInvoicePrefix(room));
    QString line = *fields[1];
    QString item = QStringLiteral("1");
    // answerList ends each guest line but the first with its number, so a line without a digit
    // means guest 1. The number is written last and must come off before the marker can be seen:
    // "MUELLER    _2" gives item 2, marked.
    if (!line.isEmpty() && line.back().isDigit()) {
        item = line.right(1);
        line.chop(1);
    }
    bool marked = false;
    if (m_umlautFlag != u' ' && !line.trimmed().isEmpty() && line.endsWith(m_umlautFlag)) {
        line.chop(1);
        marked = true;
    }
    const qsizetype slash = line.indexOf(u'/');
    // Takes off the room that answerList puts before the name in a search by name: "204/MILLER"
    // becomes "MILLER", while "SMITH/JONES" stays whole.
    if (slash > 0 && isNumber(line.left(slash)))
        line = line.mid(slash + 1);
    SetRecAttr(posting, QStringLiteral("PostListItemNum"), item);
    // A marked line holds a name changed by character conversion, which would not equal the PMS's
    // own spelling, so the name is left empty and the item number identifies the guest.
    SetRecAttr(posting, QStringLiteral("GuestName"), marked ? QString() : line.trimmed());
    const QString tip = fields[2]->trimmed();
    const QString total = fields[3]->trimmed();
    SetRecAttr(posting, QStringLiteral("Tip"), tip);
    SetRecAttr(posting, QStringLiteral("TotalAmount"), total);
    // The call moves the position past the fifth field, so that the next one reads the table.
    nextField(record, position); // not used
    const std::optional<QString> table = nextField(record, position);
    SetRecAttr(posting, QStringLiteral("TableNum"), table ? number(*table) : QString());
    if (m_omron) {
        QStringList extra;
        // k is the field's number in the record, counted from the room as 1. Reading stops at the
        // first missing field, and without a table field none is read.
        for (int k = 7; k <= 24; ++k) {
            const std::optional<QString> f = table ? nextField(record, position) : std::nullopt;
            if (!f)
                break;
            extra.append(number(*f));
        }
        // A field that was not read comes back empty: field 11 is entry 4 of the list, and value()
        // accepts an index past the end.
        const auto fieldAt = [&](int k) { return extra.value(k - 7); };
        SetRecAttr(posting, QStringLiteral("Covers"), fieldAt(7));
        SetRecAttr(posting, QStringLiteral("Subtotal1"), fieldAt(11));
        SetRecAttr(posting, QStringLiteral("Subtotal2"), fieldAt(12));
        SetRecAttr(posting, QStringLiteral("Subtotal3"), fieldAt(13));
        SetRecAttr(posting, QStringLiteral("ServiceCharge1"), fieldAt(14));
        SetRecAttr(posting, QStringLiteral("Tax1"), fieldAt(17));
        // The payment method is the last of the 18 fields, so it is present just when the loop ran
        // to its end.
        const QString payment = extra.size() >= 18 ? fieldAt(24) : QStringLiteral("-1");
        SetRecAttr(posting, QStringLiteral("PaymentMethod"), payment);
        // As long as no room payment method is known, each Omron posting takes this branch and
        // goes out without a guest.
        if (!m_roomPayKnown || !isRoomPayMethod(payment)) {
            SetRecAttr(posting, QStringLiteral("RequestType"), Variant(qint32(1)));
            SetRecAttr(posting, QStringLiteral("PostListItemNum"), QString());
            SetRecAttr(posting, QStringLiteral("GuestName"), QString());
        }
    } else {
        bool totalOk = false, tipOk = false;
        const qint64 t = total.toLongLong(&totalOk);
        const qint64 p = tip.toLongLong(&tipOk);
        // Remanco sends no split, so the subtotal is the total less the tip: 5000 and 500 give
        // 4500. A non-numeric amount counts as 0.
        SetRecAttr(posting, QStringLiteral("Subtotal1"), QString::number((totalOk ? t : 0) - (tipOk ? p : 0)));
    }
    // Both sides are compared as text after the leading zeros are cut from the table, so "0099"
    // meets an option "99". The option "-1" turns the check off. This has to follow the amounts
    // above, since it reads them back from the posting.
    if (m_voidTable != QLatin1String("-1") && table && number(*table) == m_voidTable) {
        QStringList names{QStringLiteral("TotalAmount"), QStringLiteral("Tip"), QStringLiteral("Subtotal1")};
        if (m_omron)
            names << QStringLiteral("ServiceCharge1") << QStringLiteral("Tax1") << QStringLiteral("Subtotal2")
                  << QStringLiteral("Subtotal3");
        for (const QString &name : names)
            SetRecAttr(posting, name, negated(GetRecAttr(posting, name).toString()));
    }
    // Built from the received texts, so a void keeps its original signs here.
    // "03*1234*204*500*5000" comes back in the answer, and answerPosting replaces the "03" with
    // "53".
    SetRecAttr(posting, QStringLiteral("PostNum"),
               record.left(2) + u'*' + record.mid(13, 4) + u'*' + room + u'*' + *fields[2] + u'*' + *fields[3]);
    raiseAction(posting);
}

bool ParseRC1Class::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("LinkPmsConf")) {
        const QString methods = attr(QStringLiteral("RoomPayMethod"));
        if (m_omron && !methods.isEmpty()) {
            m_roomPayList = methods.split(u',');
            m_roomPayKnown = true;
        }
        FollowFormattedNameFlag(attr(QStringLiteral("DefRef9")), m_formattedNames);
    } else if (action == QLatin1String("PostList")) {
        answerList(piResult);
    } else if (action == QLatin1String("PostAnswer")) {
        answerPosting(piResult);
    } else {
        return false;
    }
    return true;
}

// Writes "52", the inquiry's own text and one 13-wide entry per guest. An answer without guests
// raises an error instead of sending an empty list.
void ParseRC1Class::answerList(qint32 &piResult)
{
    const ActionRecord list = outAction(QStringLiteral("PostList"));
    const ActionRecord plain = unconvertedOutAction(QStringLiteral("PostList"));
    const QList<ActionRecord> items = list.itemList(QStringLiteral("PostListItem")).value_or(QList<ActionRecord>());
    const QList<ActionRecord> plainItems
        = plain.itemList(QStringLiteral("PostListItem")).value_or(QList<ActionRecord>());
    if (items.isEmpty())
        throw RaisedError(Parse_Global, QString(), QStringLiteral("PostList without PostListItem"));
    const QString information = PosText(list, "PostNum").mid(2);
    // After a search by room the terminal knows the room; after a search by name each named entry
    // starts with its own, as in "204/MILLER".
    const bool byName = !isNumber(information);
    QString answer = QStringLiteral("52") + information + u'*';
    for (qsizetype i = 0; i < items.size(); ++i) {
        const ActionRecord &item = items.at(i);
        // Without an unconverted counterpart the item is compared with itself and so gets no
        // marker.
        const ActionRecord &original = plainItems.value(i, item);
        QString name = byName ? PosText(item, "RoomNum") + u'/' : QString();
        bool marked = false;
        // The field is chosen once and read from both records, so that the comparison below sets
        // like against like.
        const char *field = m_formattedNames && !PosText(item, "GuestFormattedname").isEmpty() ? "GuestFormattedname"
                            : !PosText(item, "GuestName").isEmpty()                            ? "GuestName"
                                                                                               : nullptr;
        if (field) {
            name += PosText(item, field);
            const QString unconverted = PosText(original, field);
            marked = m_umlautFlag != u' ' && (unconverted.isEmpty() || unconverted != PosText(item, field));
        } else {
            name = QStringLiteral(" ");
        }
        name = name.toUpper();
        // The item number takes one column from the second guest on and the marker another, so a
        // marked second guest has 11 for the name. The number must stay one digit, which the
        // inquiry's limit of four guests provides for.
        const qint32 width = (i == 0 ? 13 : 12) - (marked ? 1 : 0);
        answer += AlignLeft(name, QStringLiteral(" "), width) + (marked ? QString(m_umlautFlag) : QString())
                  + (i == 0 ? QString() : QString::number(i + 1)) + u'*';
    }
    sendRecord(answer, piResult);
}

// A refusal is sent for inquiries and postings alike. On acceptance just a posting is answered; an
// inquiry gets its list from answerList.
void ParseRC1Class::answerPosting(qint32 &piResult)
{
    const ActionRecord answer = outAction(QStringLiteral("PostAnswer"));
    const QString postNum = PosText(answer, "PostNum");
    if (PosText(answer, "AnswerStat") != QLatin1String("OK")) {
        // A refusal of the PMS, also of a posting, is refused to the system.
        sendRecord(QStringLiteral("51")
                       + AlignLeft(PosText(answer, "ClearText").toUpper(), QStringLiteral(" "), 15, true) + u'*',
                   piResult);
    } else if (postNum.startsWith(QLatin1String("03")) || postNum.startsWith(QLatin1String("04"))) {
        sendRecord(QStringLiteral("53") + postNum.mid(2), piResult);
    }
}

} // namespace qor
