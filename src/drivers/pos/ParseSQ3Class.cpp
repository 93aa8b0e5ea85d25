// The Squirrel V.3 point-of-sale driver.
#include "drivers/pos/ParseSQ3Class.h"

#include "actions/XmlLogicModule.h"
#include "core/AmountFormat.h"
#include "core/DateTimeFormat.h"
#include "core/RecordFields.h"
#include "core/Rounding.h"
#include "core/ValueTests.h"
#include "drivers/pos/PosProfile.h"
#include "embedded/Sq3DriverTable.h"
#include "monitor/MonLineTags.h"

namespace qor {

namespace {

// Turns the terminal's fixed-position records into PostInquiry and PostRequest actions, and the
// PMS's PostList and PostAnswer into fixed-width replies. receiveRecord drops repeated sequence
// characters and hands a record to inquire or post by its first character; sendAction picks
// answerList or answerPosting. No open request is kept between the two directions: reply letter,
// sequence and key travel in PostNum, whose first character decides the form of the reply. The
// options read in initOptions settle the posting length, the request types and the source of the
// total.
const DriverTable &sq3Table()
{
    static const DriverTable table(QStringLiteral("SQ3"), data::Sq3DriverTable, data::Sq3DriverTableSize);
    return table;
}

DriverProfile sq3Profile()
{
    DriverProfile profile = PosProfile(QStringLiteral("ParseSQ3Class"), QStringLiteral("1.6"), true);
    profile.linkRequestType = 1;
    return profile;
}

QString number(const QString &record, qint32 position, qint32 length)
{
    return GetFieldEx(record, position, length, true, true);
}

QString field(const QString &record, qint32 position, qint32 length)
{
    return record.mid(position - 1, length).trimmed();
}

QString left(const QString &value, qint32 length)
{
    return AlignLeft(value, QStringLiteral(" "), length, true);
}

} // namespace

ParseSQ3Class::ParseSQ3Class(QObject *parent) : DeviceDriverClass(sq3Profile(), sq3Table(), parent) {}

ParseSQ3Class::~ParseSQ3Class() = default;

void ParseSQ3Class::initOptions()
{
    const qint32 base = numberOption(QStringLiteral("_RequestType"), std::nullopt);
    // The base serves A inquiries; B inquiries and F and G postings use the base plus one. The
    // pairs are 16/17, 20/21 and, for other option values, 4/5.
    m_requestType = base == 2 ? 16 : base == 3 ? 20 : 4;
    m_sendCreditLimit = option(QStringLiteral("_SendCreditlimit")) == QLatin1String("Y");
    m_totalFromParts = numberOption(QStringLiteral("_Splitting_TotalAmount"), std::nullopt) == 0;
    m_enhanced = numberOption(QStringLiteral("_RecordFormat"), std::nullopt) == 1;
    // Lets the first record afterwards through, whatever sequence character it carries.
    m_lastSequence.clear();
}

bool ParseSQ3Class::schemaCondition(const QString &name) const
{
    if (name == QLatin1String("Enhanced"))
        return m_enhanced;
    if (name == QLatin1String("CreditLimit"))
        return m_sendCreditLimit;
    return true;
}

// "000001250" becomes "1250". A blank field, text such as "12.50" or a number too large for 64
// bits gives "0", so post can add up the results without testing them again.
QString ParseSQ3Class::GetAmountText(const QString &value)
{
    const QString digits = TrimLeadZeros(value.trimmed());
    bool numeric = false;
    digits.toLongLong(&numeric);
    return numeric ? digits : QStringLiteral("0");
}

void ParseSQ3Class::receiveRecord(const QString &record)
{
    const QString sequence = record.mid(1, 1);
    // A record without a second character is dropped too, and it empties m_lastSequence, so the
    // next record passes even with the sequence seen before. The test also guarantees the type
    // character read below.
    if (sequence.isEmpty() || sequence == m_lastSequence) {
        monitor(MonErrMsg, QStringLiteral("Record ignored. Message out of sequence"));
        m_lastSequence = sequence;
        return;
    }
    m_lastSequence = sequence;
    const QChar type = record.at(0);
    if (type == u'A' || type == u'B' || type == u'M')
        inquire(record, type);
    else if (type == u'F' || type == u'G' || type == u'K')
        post(record, type);
    else
        monitor(MonMessLvl2, QStringLiteral("Received unexpected record type"));
}

void ParseSQ3Class::inquire(const QString &record, QChar type)
{
    ActionRecord inquiry = inAction(QStringLiteral("PostInquiry"));
    const QString sequence = record.mid(1, 1);
    if (type == u'M') {
        SetRecAttr(inquiry, QStringLiteral("PostNum"), u'N' + sequence);
        SetRecAttr(inquiry, QStringLiteral("PostInformation"), field(record, 3, 30));
        // Numeric text other than zero ("1.5", "1e3") as a whole number,
        // halves to even; one beyond 16 bits is the overflow error.
        const Variant most(record.mid(32, 3).trimmed());
        SetRecAttr(inquiry, QStringLiteral("MaximumGuestsNum"),
                   Variant(HasNumber(most) ? RoundToIntegerOrOverflow<qint16>(most) : qint16(9)));
        SetRecAttr(inquiry, QStringLiteral("RequestType"), Variant(qint32(8)));
    } else {
        const bool a = type == u'A';
        // The key stays untrimmed in PostNum: C, the sequence and 8 characters make 10, D with 12
        // characters makes 14, the widths answerList pads to. PostInformation gets it trimmed.
        const QString key = record.mid(6, a ? 8 : 12);
        SetRecAttr(inquiry, QStringLiteral("SalesOutlet"), number(record, 3, 2));
        SetRecAttr(inquiry, QStringLiteral("PaymentMethod"), number(record, 5, 2));
        SetRecAttr(inquiry, QStringLiteral("PostNum"),
                   (a ? QStringLiteral("C") : QStringLiteral("D")) + sequence + key);
        SetRecAttr(inquiry, QStringLiteral("PostInformation"), key.trimmed());
        SetRecAttr(inquiry, QStringLiteral("RequestType"), Variant(a ? m_requestType : m_requestType + 1));
        SetRecAttr(inquiry, QStringLiteral("MaximumGuestsNum"), Variant(qint16(9)));
    }
    SetRecAttr(inquiry, QStringLiteral("Date"), GetDateYymmdd());
    SetRecAttr(inquiry, QStringLiteral("Time"), GetTimeHhnnss());
    raiseAction(inquiry);
}

// Reads the posting by position, counted from 1. The types differ ahead of the amounts, so c
// shifts the fields from the first subtotal on and g those from the total on; one set of offsets
// then serves F, G and K.
void ParseSQ3Class::post(const QString &record, QChar type)
{
    const qint32 c = type == u'F' ? 5 : type == u'G' ? 0 : 7;
    // Three more subtotals of 9 characters make 27. An F posting is then 5 + 27 + 182 = 214
    // characters long, against 187 without them.
    const qint32 g = m_enhanced ? c + 27 : c;
    const QString sequence = record.mid(1, 1);
    // Tested before the fields are read, because the offsets hold for this exact length. The
    // answer names the expected length, "Error in length:187" for a plain F posting, with status
    // 0.
    if (record.size() != g + 182) {
        queueRecord(u'O' + sequence + u'0' + left(QStringLiteral("Error in length:") + QString::number(g + 182), 20),
                    4);
        return;
    }
    ActionRecord posting = inAction(QStringLiteral("PostRequest"));
    SetRecAttr(posting, QStringLiteral("PostNum"), u'O' + sequence);
    SetRecAttr(posting, QStringLiteral("PostType"), QStringLiteral("C"));
    SetRecAttr(posting, QStringLiteral("SalesOutlet"), number(record, 3, 2));
    SetRecAttr(posting, QStringLiteral("PaymentMethod"), number(record, 5, 2));
    SetRecAttr(posting, QStringLiteral("Date"), ExtractYymmdd(record, 13, 7, 10, true, QString()));
    SetRecAttr(posting, QStringLiteral("Time"), ExtractHhnnss(record, 15, 18, 0));
    if (type == u'F') {
        SetRecAttr(posting, QStringLiteral("RequestType"), Variant(m_requestType + 1));
        SetRecAttr(posting, QStringLiteral("RoomNum"), field(record, 20, 8));
        SetRecAttr(posting, QStringLiteral("GuestNum"), field(record, 28, 9));
        SetRecAttr(posting, QStringLiteral("GuestName"), field(record, 37, 30));
    } else if (type == u'G') {
        SetRecAttr(posting, QStringLiteral("RequestType"), Variant(m_requestType + 1));
        SetRecAttr(posting, QStringLiteral("RoomNum"), field(record, 20, 12));
        SetRecAttr(posting, QStringLiteral("PostListItemNum"), QStringLiteral("1"));
    } else {
        SetRecAttr(posting, QStringLiteral("RequestType"), Variant(qint32(1)));
        SetRecAttr(posting, QStringLiteral("RoomNum"), field(record, 20, 19));
        SetRecAttr(posting, QStringLiteral("GuestName"), field(record, 39, 30));
    }
    QStringList parts;
    // The total is passed with part false, or the sum below would count it twice.
    const auto amount = [&](const QString &name, qint32 position, bool part) {
        const QString value = GetAmountText(record.mid(position - 1, 9));
        SetRecAttr(posting, name, value);
        if (part)
            parts.append(value);
    };
    for (int i = 0; i < 5; ++i)
        amount(QStringLiteral("Subtotal%1").arg(i + 1), c + 62 + i * 9, true);
    // Subtotal6 to Subtotal8 lie between Subtotal5 and the total. In an F posting they start at
    // 112, 121 and 130, and the total follows at g + 107 = 139.
    if (m_enhanced)
        for (int i = 0; i < 3; ++i)
            amount(QStringLiteral("Subtotal%1").arg(i + 6), c + 107 + i * 9, true);
    amount(QStringLiteral("TotalAmount"), g + 107, false);
    for (int i = 0; i < 3; ++i)
        amount(QStringLiteral("Tax%1").arg(i + 1), g + 116 + i * 9, true);
    amount(QStringLiteral("Tip"), g + 143, true);
    amount(QStringLiteral("ServiceCharge1"), g + 152, true);
    // Replaces the total taken from the record with the sum of subtotals, taxes, tip and service
    // charge: "1000", "80" and "150" give "1230".
    if (m_totalFromParts) {
        qint64 sum = 0;
        for (const QString &part : parts)
            sum += part.toLongLong();
        SetRecAttr(posting, QStringLiteral("TotalAmount"), QString::number(sum));
    }
    SetRecAttr(posting, QStringLiteral("Covers"), number(record, g + 161, 2));
    SetRecAttr(posting, QStringLiteral("UserID"), field(record, g + 163, 10));
    SetRecAttr(posting, QStringLiteral("CheckNum"), field(record, g + 173, 8));
    SetRecAttr(posting, QStringLiteral("ServingTime"), number(record, g + 181, 2));
    raiseAction(posting);
}

// Returns true even when nothing is sent: LinkPmsConf passes silently, and an unknown action
// leaves just a monitor line.
bool ParseSQ3Class::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("PostList"))
        answerList(piResult);
    else if (action == QLatin1String("PostAnswer"))
        answerPosting(piResult);
    else if (action != QLatin1String("LinkPmsConf"))
        monitor(MonMessLvl3, m_className + QStringLiteral("/Send/ Parser is not configured to send this record"));
    return true;
}

// Nine nines, the largest number the field holds, are given when the option is off, when the PMS
// names no limit or when the amount does not convert; the last case is also reported.
QString ParseSQ3Class::creditLimit(const ActionRecord &item)
{
    const QString limit = PosText(item, "CreditLimit");
    if (!m_sendCreditLimit || limit.isEmpty())
        return QStringLiteral("999999999");
    QString digits;
    if (!AmountToField(limit.trimmed(), digits, 9, 2, false)) {
        monitor(MonMessLvl3, QStringLiteral("Invalid credit limit amount."));
        return QStringLiteral("999999999");
    }
    return AlignRight(digits, QStringLiteral("0"), 9);
}

void ParseSQ3Class::answerList(qint32 &piResult)
{
    const ActionRecord list = outAction(QStringLiteral("PostList"));
    const QString postNum = PosText(list, "PostNum");
    const QChar letter = postNum.isEmpty() ? QChar() : postNum.at(0);
    const QList<ActionRecord> items = list.itemList(QStringLiteral("PostListItem")).value_or(QList<ActionRecord>());
    const auto entry = [&](const ActionRecord &item, bool room, bool guest) {
        QString name = PosText(item, "GuestFormattedname");
        if (name.isEmpty())
            name = PosText(item, "GuestName");
        return (room ? left(PosText(item, "RoomNum"), 8) : QString()) + creditLimit(item) + left(name, 30)
               + (guest ? left(PosText(item, "GuestNum"), 9) : QString());
    };
    QString reply;
    if (letter == u'C') {
        reply = AlignLeft(postNum, QStringLiteral(" "), 10);
        // The C reply has nine slots whatever the list holds. An empty slot is 9 nines and 39
        // blanks, the same 48 characters as a filled one (9 + 30 + 9). Items past the ninth are
        // left out.
        for (int k = 0; k < 9; ++k)
            reply
                += k < items.size() ? entry(items.at(k), false, true) : QStringLiteral("999999999") + QString(39, u' ');
    } else if (letter == u'D') {
        reply = AlignLeft(postNum, QStringLiteral(" "), 14)
                + (items.isEmpty() ? QStringLiteral("999999999") + QString(30, u' ')
                                   : entry(items.first(), false, false));
    } else if (letter == u'N') {
        // The N reply grows with the list, so the count comes first: two items give "000002" and
        // two entries of 56 characters, 120 characters in all with letter and sequence.
        reply = AlignLeft(postNum, QStringLiteral(" "), 2)
                + AlignRight(QString::number(items.size()), QStringLiteral("0"), 6);
        for (const ActionRecord &item : items)
            reply += entry(item, true, true);
    } else {
        monitor(MonErrMsg, m_className + QStringLiteral("/Send/ Error parsing send record"));
        return;
    }
    sendRecord(reply, piResult);
}

void ParseSQ3Class::answerPosting(qint32 &piResult)
{
    const ActionRecord answer = outAction(QStringLiteral("PostAnswer"));
    const QString postNum = PosText(answer, "PostNum");
    const QChar letter = postNum.isEmpty() ? QChar() : postNum.at(0);
    const QString sequence = postNum.mid(1, 1);
    const bool accepted = PosText(answer, "AnswerStat") == QLatin1String("OK");
    // For an inquiry just a refusal is sent from here. The guests of an accepted one go out
    // through answerList, so piResult is left as it was.
    if (letter == u'C' || letter == u'D') {
        if (!accepted)
            sendRecord(u'E' + sequence + left(PosText(answer, "ClearText"), 20), piResult);
    } else if (letter == u'N') {
        // A refused name inquiry gets a guest count of zero, the same reply answerList gives for
        // an empty list.
        if (!accepted)
            sendRecord(u'N' + sequence + QStringLiteral("000000"), piResult);
    } else if (letter == u'O') {
        // A posting the PMS refuses is refused to the terminal.
        QString shown = PosText(answer, "ClearText");
        // An accepted posting shows room and guest in place of the PMS's text, with "-" for an
        // empty one: room 204 without a name gives "204/-".
        if (accepted) {
            const QString room = PosText(answer, "RoomNum").trimmed();
            const QString guest = PosText(answer, "GuestName");
            shown = (room.isEmpty() ? QStringLiteral("-") : room) + u'/'
                    + (guest.isEmpty() ? QStringLiteral("-") : guest);
        }
        sendRecord(u'O' + sequence + (accepted ? u'1' : u'0') + left(shown, 20), piResult);
    } else {
        monitor(MonErrMsg, m_className + QStringLiteral("/Send/ Error parsing send record"));
    }
}

} // namespace qor
