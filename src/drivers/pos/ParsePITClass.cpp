// The POSitouch point-of-sale driver.
#include "drivers/pos/ParsePITClass.h"

#include "actions/XmlLogicModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "drivers/pos/PosProfile.h"
#include "embedded/PitDriverTable.h"
#include "monitor/MonLineTags.h"

namespace qor {

namespace {

// Turns fixed-position terminal records into PMS actions and the PMS's answers back into terminal
// records. receiveRecord picks by the two-digit type: an inquiry is raised at once, a posting is
// unpacked in post. No request is remembered in between: the record's first four characters travel
// as PostNum, and answerList and answerPosting cut the type and terminal out of the PostNum that
// comes back. initOptions sets the request type for inquiries, so it belongs before the first
// record.
const DriverTable &pitTable()
{
    static const DriverTable table(QStringLiteral("PIT"), data::PitDriverTable, data::PitDriverTableSize);
    return table;
}

DriverProfile pitProfile()
{
    DriverProfile profile = PosProfile(QStringLiteral("ParsePITClass"), QStringLiteral("1.5"), false);
    // The room payment methods (1) and the configuration flags (1024).
    profile.linkRequestType = 1025;
    return profile;
}

// Positions count from 1, hence the minus one: position 7, length 8 reads characters 7 to 14. A
// record that ends earlier gives a shorter or empty text, not an error.
QString trimmed(const QString &record, qint32 position, qint32 length)
{
    return record.mid(position - 1, length).trimmed();
}

// Leading zeros cut; a field of zeros keeps "0".
QString number(const QString &record, qint32 position, qint32 length)
{
    return GetFieldEx(record, position, length, true, true);
}

// A split amount: leading zeros cut, empty for zeros.
QString amount(const QString &record, qint32 position)
{
    return TrimLeadZeros(record.mid(position - 1, 10).trimmed());
}

QString field20(const QString &value)
{
    return AlignLeft(value, QStringLiteral(" "), 20, true);
}

} // namespace

ParsePITClass::ParsePITClass(QObject *parent) : DeviceDriverClass(pitProfile(), pitTable(), parent) {}

ParsePITClass::~ParsePITClass() = default;

void ParsePITClass::initOptions()
{
    const QString roomPay = option(QStringLiteral("_RoomPaymethod")).trimmed();
    m_roomPayKnown = !roomPay.isEmpty();
    if (m_roomPayKnown)
        m_roomPaymethod = roomPay;
    const QString requestType = option(QStringLiteral("_RequestType")).trimmed();
    // Inquiries add 8 to this base, so they go out as 24 for option 2, 28 for option 3 and 12
    // otherwise.
    m_requestType = requestType == QLatin1String("2") ? 16 : requestType == QLatin1String("3") ? 20 : 4;
    m_formattedNames = true;
}

// Searches the comma-separated option: with "3, 7" the payment "7" gives Y and "5" gives N. Texts
// are compared, and post passes the number with leading zeros cut, so an entry "07" does not match
// "7".
QString ParsePITClass::creditLimitOverride(const QString &payment) const
{
    // An option that cannot be read counts as no match, so the posting still goes out, with N.
    try {
        for (const QString &item : option(QStringLiteral("_CreditLimitOverride")).split(u','))
            if (item.trimmed() == payment && !payment.isEmpty())
                return QStringLiteral("Y");
    } catch (const RaisedError &) {
    }
    return QStringLiteral("N");
}

void ParsePITClass::receiveRecord(const QString &record)
{
    const QString type = record.left(2);
    if (type == QLatin1String("01")) {
        ActionRecord inquiry = inAction(QStringLiteral("PostInquiry"));
        // Type and terminal, for example "0107"; the answer methods need these four characters
        // back.
        SetRecAttr(inquiry, QStringLiteral("PostNum"), record.left(4));
        SetRecAttr(inquiry, QStringLiteral("PostInformation"), trimmed(record, 7, 8));
        SetRecAttr(inquiry, QStringLiteral("WSNum"), trimmed(record, 3, 2));
        SetRecAttr(inquiry, QStringLiteral("RequestType"), Variant(m_requestType + 8));
        // answerList writes as many guests as it is given, so the limit of six is set here, by the
        // request.
        SetRecAttr(inquiry, QStringLiteral("MaximumGuestsNum"), Variant(qint16(6)));
        raiseAction(inquiry);
    } else if (type == QLatin1String("02")) {
        post(record);
    } else {
        monitor(MonMessLvl2, QStringLiteral("Received unsupported record."));
    }
}

// Both formats share the layout up to the total at 66 to 75. In the short format the subtotals
// fill 76 to 125 and Tip starts at 136; in the long one they run to 245 and Tip starts at 256.
void ParsePITClass::post(const QString &record)
{
    const bool longFormat = trimmed(record, 5, 2) == QLatin1String("02");
    ActionRecord posting = inAction(QStringLiteral("PostRequest"));
    SetRecAttr(posting, QStringLiteral("PostInformation"), trimmed(record, 7, 8));
    const QString guest = number(record, 15, 2);
    SetRecAttr(posting, QStringLiteral("PostListItemNum"), guest == QLatin1String("0") ? QString() : guest);
    // The name is passed on just when the option is exactly N; an empty or other value blanks it.
    const bool ignoreName = option(QStringLiteral("_IgnoreGuestnameInPostRequest")) != QLatin1String("N");
    SetRecAttr(posting, QStringLiteral("GuestName"), ignoreName ? QString() : trimmed(record, 17, 20));
    SetRecAttr(posting, QStringLiteral("PostNum"), record.left(4));
    SetRecAttr(posting, QStringLiteral("WSNum"), trimmed(record, 3, 2));
    SetRecAttr(posting, QStringLiteral("SalesOutlet"), trimmed(record, 37, 2));
    SetRecAttr(posting, QStringLiteral("UserID"), trimmed(record, 39, 4));
    SetRecAttr(posting, QStringLiteral("PostRoute"), trimmed(record, 43, 4));
    SetRecAttr(posting, QStringLiteral("ServingTime"), trimmed(record, 47, 2));
    SetRecAttr(posting, QStringLiteral("CheckNum"), trimmed(record, 53, 4));
    SetRecAttr(posting, QStringLiteral("TableNum"), trimmed(record, 57, 4));
    SetRecAttr(posting, QStringLiteral("Covers"), number(record, 61, 2));
    const bool splitMatches = record.mid(62, 1) == QLatin1String("1");
    const QString payment = number(record, 64, 2);
    SetRecAttr(posting, QStringLiteral("PaymentMethod"), payment);
    SetRecAttr(posting, QStringLiteral("CreditlimitOverride"), creditLimitOverride(payment));
    SetRecAttr(posting, QStringLiteral("TotalAmount"), number(record, 66, 10));
    const bool totalOnly = option(QStringLiteral("_SplitMismatchTotal")) == QLatin1String("1");
    // With the option at 1, a posting whose flag at position 63 is not 1 carries its total alone;
    // the subtotals, discount, tip, service charge and taxes are not set.
    if (!totalOnly || splitMatches) {
        const int subtotals = longFormat ? 17 : 5;
        qint32 position = 76;
        // The loop leaves position right behind the last subtotal, so the next loop needs no case
        // for the format.
        for (int i = 1; i <= subtotals; ++i, position += 10)
            SetRecAttr(posting, QStringLiteral("Subtotal%1").arg(i), amount(record, position));
        for (const char *name : {"Discount1", "Tip", "ServiceCharge1", "Tax1", "Tax2", "Tax3", "Tax4"}) {
            SetRecAttr(posting, QString::fromLatin1(name), amount(record, position));
            position += 10;
        }
    }
    raiseAction(posting);
}

bool ParsePITClass::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("LinkPmsConf")) {
        const QString methods = attr(QStringLiteral("RoomPayMethod"));
        if (!methods.isEmpty()) {
            m_roomPayList = methods.split(u',');
            m_roomPayKnown = true;
        }
        FollowFormattedNameFlag(attr(QStringLiteral("DefRef9")), m_formattedNames);
    } else if (action == QLatin1String("PostList")) {
        answerList(piResult);
    } else if (action == QLatin1String("PostAnswer")) {
        answerPosting(piResult);
    } else {
        monitor(MonMessLvl4, m_className + QStringLiteral("/Send/ Parser is not configured to send this record"));
    }
    return true;
}

// For terminal 07 the reply is "010701", then a 20-wide name and "01" per guest. An empty or
// absent item list sends the header alone.
void ParsePITClass::answerList(qint32 &piResult)
{
    const ActionRecord list = outAction(QStringLiteral("PostList"));
    QString reply = QStringLiteral("01") + PosText(list, "PostNum").mid(2, 2) + QStringLiteral("01");
    for (const ActionRecord &item : list.itemList(QStringLiteral("PostListItem")).value_or(QList<ActionRecord>())) {
        QString name = m_formattedNames ? PosText(item, "GuestFormattedname") : QString();
        if (name.isEmpty())
            name = PosText(item, "GuestName");
        // Done before the padding, because upper case can lengthen a text ("ß" becomes "SS") and
        // the field has to stay 20 wide.
        if (option(QStringLiteral("_SendNameUppercase")) == QLatin1String("Y"))
            name = name.toUpper();
        reply += field20(name) + QStringLiteral("01");
    }
    sendRecord(reply, piResult);
}

// For terminal 07 an accepted posting sends "020701" and 20 blanks; a refused one sends "020702",
// the 20-wide text and "02". An unknown type sends nothing and is reported.
void ParsePITClass::answerPosting(qint32 &piResult)
{
    const ActionRecord answer = outAction(QStringLiteral("PostAnswer"));
    const QString postNum = PosText(answer, "PostNum");
    const QString terminal = postNum.mid(2, 2);
    const QString type = postNum.left(2);
    const bool accepted = PosText(answer, "AnswerStat") == QLatin1String("OK");
    if (type == QLatin1String("01")) {
        // An accepted inquiry gets its guests through answerList, so nothing is sent here.
        if (accepted)
            return;
        QString refusal = field20(PosText(answer, "ClearText"));
        if (option(QStringLiteral("_SendNameUppercase")) == QLatin1String("Y"))
            refusal = refusal.toUpper();
        sendRecord(QStringLiteral("01") + terminal + QStringLiteral("02") + refusal + QStringLiteral("02"), piResult);
    } else if (type == QLatin1String("02")) {
        // A posting the PMS refuses is refused to the terminal.
        sendRecord(accepted ? QStringLiteral("02") + terminal + QStringLiteral("01") + QString(20, u' ')
                            : QStringLiteral("02") + terminal + QStringLiteral("02")
                                  + field20(PosText(answer, "ClearText")) + QStringLiteral("02"),
                   piResult);
    } else {
        monitor(MonErrMsg, m_className + QStringLiteral("/Send/ Parser - error parsing send record"));
    }
}

} // namespace qor
