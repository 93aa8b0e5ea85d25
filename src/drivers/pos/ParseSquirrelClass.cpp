// The Squirrel point-of-sale driver.
#include "drivers/pos/ParseSquirrelClass.h"

#include "actions/XmlLogicModule.h"
#include "core/AmountFormat.h"
#include "core/DateTimeFormat.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "drivers/pos/PosProfile.h"
#include "embedded/SqlDriverTable.h"
#include "monitor/MonLineTags.h"

namespace qor {

namespace {

// Translates between the register's fixed-width records and the PMS actions, with layouts that
// sqlRecords builds from the driver table. receiveRecord filters repeats and passes a record to
// inquire or post; sendAction passes the PMS's answers to answerList or answerPosting. The two
// directions share no pending request: PostNum leaves with a reply letter and the sequence, for
// inquiries also the room key, and its first character later picks the reply. The options read in
// initOptions decide the posting length, the request type and how the total is made.
const DriverTable &sqlTable()
{
    static const DriverTable table(QStringLiteral("SQL"), data::SqlDriverTable, data::SqlDriverTableSize);
    return table;
}

const FixedRecordTable &sqlRecords()
{
    // Calling sqlTable() here completes the table before the records made from it, so at program
    // end the records are also destroyed first.
    static const FixedRecordTable records(sqlTable());
    return records;
}

DriverProfile sqlProfile()
{
    DriverProfile profile = PosProfile(QStringLiteral("ParseSquirrelClass"), QStringLiteral("1.8"), true);
    profile.linkRequestType = 1;
    return profile;
}

const char *const AmountFields[] = {"Subtotal1",   "Subtotal2", "Subtotal3", "Subtotal4", "Subtotal5",
                                    "TotalAmount", "Tax1",      "Tax2",      "Tip",       "ServiceCharge1"};
// The parts that add up to the total when the register's total is not used.
const char *const PartFields[]
    = {"Subtotal1", "Subtotal2", "Subtotal3", "Subtotal4", "Subtotal5", "ServiceCharge1", "Tip", "Tax1", "Tax2"};
constexpr int GuestSlots = 9;
// The list has nine slots but is filled with at most four guests, the number inquire asks for in
// MaximumGuestsNum.
constexpr int FilledSlots = 4;

// An amount of the register: digits without a point; "0" for none.
QString amountOf(const QString &field)
{
    // "000001250" becomes "1250"; a blank field, one with other characters or one beyond 64 bits
    // ends as "0".
    const QString digits = TrimLeadZeros(field.trimmed());
    bool numeric = false;
    digits.toLongLong(&numeric);
    return numeric ? digits : QStringLiteral("0");
}

} // namespace

ParseSquirrelClass::ParseSquirrelClass(QObject *parent) : DeviceDriverClass(sqlProfile(), sqlTable(), parent) {}

ParseSquirrelClass::~ParseSquirrelClass() = default;

void ParseSquirrelClass::initOptions()
{
    m_requestType = option(QStringLiteral("_RequestType")).trimmed();
    m_sendCreditLimit = option(QStringLiteral("_SendCreditlimit")).trimmed() == QLatin1String("Y");
    m_totalFromParts = option(QStringLiteral("_Splitting_TotalAmount")).trimmed() == QLatin1String("0");
    // The width Tax2 takes up in a posting. post adds it to the expected length, so F grows from
    // 125 to 134 characters.
    m_taxWidth = option(QStringLiteral("_NumberOfSubtotals")).trimmed() == QLatin1String("9") ? 9 : 0;
    m_lastRest.clear();
}

qint32 ParseSquirrelClass::requestType() const
{
    if (m_requestType == QLatin1String("2"))
        return 16;
    if (m_requestType == QLatin1String("3"))
        return 20;
    return 4;
}

void ParseSquirrelClass::receiveRecord(const QString &record)
{
    const QString rest = record.mid(1);
    // Everything after the type character is compared, so an A record followed by a B record with
    // the same rest counts as a repeat, while a reused sequence with other content passes. A
    // dropped record leaves m_lastRest unchanged. A rest that is not empty also guarantees the
    // type character read below.
    if (rest.isEmpty() || rest == m_lastRest) {
        monitor(MonErrMsg, QStringLiteral("Record ignored. Message out of sequence"));
        return;
    }
    m_lastRest = rest;
    const QChar type = record.at(0);
    if (type == u'A' || type == u'B')
        inquire(record);
    else if (type == u'F' || type == u'G' || type == u'K')
        post(record);
    else
        monitor(MonMessLvl2, QStringLiteral("Received unexpected record type"));
}

void ParseSquirrelClass::inquire(const QString &record)
{
    const bool a = record.at(0) == u'A';
    const qint32 roomLength = a ? 8 : 12;
    ActionRecord inquiry = inAction(QStringLiteral("PostInquiry"));
    // Letter, sequence and key make 10 characters for A and 14 for B, the widths answerList pads
    // to. The key keeps its blanks here and loses them in PostInformation.
    SetRecAttr(inquiry, QStringLiteral("PostNum"),
               (a ? QStringLiteral("C") : QStringLiteral("D")) + record.mid(1, 1 + roomLength));
    SetRecAttr(inquiry, QStringLiteral("PostInformation"), record.mid(2, roomLength).trimmed());
    SetRecAttr(inquiry, QStringLiteral("RequestType"), Variant(requestType()));
    SetRecAttr(inquiry, QStringLiteral("MaximumGuestsNum"), Variant(qint16(4)));
    SetRecAttr(inquiry, QStringLiteral("Date"), GetDateYymmdd());
    SetRecAttr(inquiry, QStringLiteral("Time"), GetTimeHhnnss());
    raiseAction(inquiry);
}

void ParseSquirrelClass::post(const QString &record)
{
    const QChar type = record.at(0);
    const qint32 length = (type == u'F' ? 125 : type == u'G' ? 128 : 127) + m_taxWidth;
    const QString seq = record.mid(1, 1);
    // Checked before the layout is looked up, as the reads below count on the full length. K with
    // Tax2, for example, must have 127 + 9 = 136 characters.
    if (record.size() != length) {
        const QHash<QString, QString> values{{QStringLiteral("Seq"), seq},
                                             {QStringLiteral("Status"), QStringLiteral("0")},
                                             {QStringLiteral("Text"), QStringLiteral("Error, wrong format.")}};
        queueRecord(sqlRecords().write(QStringLiteral("PostingAnswer"), values, 0), 4);
        return;
    }
    const FixedRecordTable::InLayout *layout = sqlRecords().match(record);
    const std::optional<QHash<QString, QString>> fields = sqlRecords().read(*layout, record, m_taxWidth);
    ActionRecord posting = inAction(QStringLiteral("PostRequest"));
    // This copy has to come first: the settings below replace raw amounts, payment method and
    // other fields, and a later copy would undo them.
    for (auto it = fields->cbegin(); it != fields->cend(); ++it)
        SetRecAttr(posting, it.key(), it.value());
    for (const char *name : AmountFields)
        SetRecAttr(posting, QString::fromLatin1(name), amountOf(fields->value(QString::fromLatin1(name))));
    // The loop above has turned a missing Tax2 into "0"; emptied here, it goes out as not given
    // rather than as a tax of zero.
    if (m_taxWidth == 0)
        SetRecAttr(posting, QStringLiteral("Tax2"), QString());
    // The amounts are plain digits by now, so integers are added: 1000, 200 and 80 give "1280". An
    // emptied Tax2 does not convert and stays out of the sum.
    if (m_totalFromParts) {
        qint64 sum = 0;
        for (const char *name : PartFields) {
            bool numeric = false;
            const qint64 part = PosText(posting, name).toLongLong(&numeric);
            if (numeric)
                sum += part;
        }
        SetRecAttr(posting, QStringLiteral("TotalAmount"), QString::number(sum));
    }
    const bool k = type == u'K';
    if (type == u'F') {
        // The item number sits in position 24. A blank, or a character other than 1 to 3, selects
        // the first item.
        const QString guest = record.mid(23, 1);
        SetRecAttr(posting, QStringLiteral("PostListItemNum"),
                   guest == QLatin1String("1") || guest == QLatin1String("2") || guest == QLatin1String("3")
                       ? guest
                       : QStringLiteral("1"));
    } else {
        SetRecAttr(posting, QStringLiteral("PostListItemNum"), k ? QString() : QStringLiteral("1"));
    }
    // K is the type that keeps the payment method read from the record; it has no list item in
    // return and goes out with request type 1 whatever the option says.
    if (!k)
        SetRecAttr(posting, QStringLiteral("PaymentMethod"), QString());
    SetRecAttr(posting, QStringLiteral("PostInformation"), fields->value(QStringLiteral("RoomNum")));
    SetRecAttr(posting, QStringLiteral("PostNum"), u'O' + seq);
    SetRecAttr(posting, QStringLiteral("PostType"), QStringLiteral("C"));
    SetRecAttr(posting, QStringLiteral("RequestType"), Variant(k ? qint32(1) : requestType()));
    SetRecAttr(posting, QStringLiteral("Date"), ExtractYymmdd(record, 9, 6, 3, true, QString()));
    SetRecAttr(posting, QStringLiteral("Time"), ExtractHhnnss(record, 11, 14, 0));
    raiseAction(posting);
}

bool ParseSquirrelClass::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("PostList"))
        answerList(piResult);
    else if (action == QLatin1String("PostAnswer"))
        answerPosting(piResult);
    else if (action != QLatin1String("LinkPmsConf"))
        monitor(MonMessLvl3, m_className + QStringLiteral("/Send/ Parser is not configured to send this record"));
    return true;
}

void ParseSquirrelClass::answerList(qint32 &piResult)
{
    const ActionRecord list = outAction(QStringLiteral("PostList"));
    const QString postNum = PosText(list, "PostNum");
    const QChar kind = postNum.isEmpty() ? QChar() : postNum.at(0);
    if (kind != u'C' && kind != u'D') {
        monitor(MonErrMsg, m_className + QStringLiteral("/Send/ Error parsing send record"));
        return;
    }
    // Padding restores the full 10 or 14 characters should PostNum come back shorter, since the
    // slots follow at fixed places.
    QString answer = AlignLeft(postNum, QStringLiteral(" "), kind == u'C' ? 10 : 14, true);
    const QList<ActionRecord> items = list.itemList(QStringLiteral("PostListItem")).value_or(QList<ActionRecord>());
    const QString noLimit = QStringLiteral("999999999");
    for (int slot = 0; slot < GuestSlots; ++slot) {
        // A slot starts with the highest limit and no name, and keeps both when there is no guest
        // for it.
        QHash<QString, QString> values{{QStringLiteral("CreditLimit"), noLimit}};
        if (slot < FilledSlots && slot < items.size()) {
            const ActionRecord &item = items.at(slot);
            const QString limit = PosText(item, "CreditLimit");
            // Without the option the register is given the highest limit.
            if (m_sendCreditLimit && !limit.isEmpty()) {
                QString digits;
                const bool fits = AmountToField(limit.trimmed(), digits, 9, 2, true);
                // A limit is written when it converts and has no minus sign. A result of "0" is
                // written even if the conversion reports failure; otherwise the slot keeps noLimit
                // and the monitor gets a line.
                if (fits && !digits.contains(u'-'))
                    values[QStringLiteral("CreditLimit")] = digits;
                else if (digits == QLatin1String("0"))
                    values[QStringLiteral("CreditLimit")] = QStringLiteral("0");
                else
                    monitor(MonMessLvl3, QStringLiteral("Invalid credit limit amount."));
            }
            QString name = PosText(item, "GuestFormattedname");
            if (name.isEmpty())
                name = PosText(item, "GuestName");
            values[QStringLiteral("Name")] = name;
        }
        answer += sqlRecords().write(QStringLiteral("GuestSlot"), values, 0);
    }
    sendRecord(answer, piResult);
}

void ParseSquirrelClass::answerPosting(qint32 &piResult)
{
    const ActionRecord answer = outAction(QStringLiteral("PostAnswer"));
    const QString postNum = PosText(answer, "PostNum");
    const QChar kind = postNum.isEmpty() ? QChar() : postNum.at(0);
    const bool accepted = PosText(answer, "AnswerStat") == QLatin1String("OK");
    if (kind == u'C' || kind == u'D') {
        // An accepted inquiry gets no record here, as its guests go out through answerList. The
        // head of a refusal is the letter and sequence from PostNum.
        if (!accepted)
            sendRecord(sqlRecords().write(QStringLiteral("Refusal"),
                                          {{QStringLiteral("Head"), postNum.left(2)},
                                           {QStringLiteral("Text"), PosText(answer, "ClearText")}},
                                          0),
                       piResult);
        return;
    }
    if (kind != u'O') {
        monitor(MonErrMsg, m_className + QStringLiteral("/Send/ Error parsing send record"));
        return;
    }
    QString shown = PosText(answer, "ClearText");
    // The PMS's text is shown for a refusal. An accepted posting shows room and guest instead,
    // "204/-" for room 204 without a name.
    if (accepted) {
        const QString room = PosText(answer, "RoomNum");
        const QString guest = PosText(answer, "GuestName");
        shown = (room.isEmpty() ? QStringLiteral("-") : room) + u'/' + (guest.isEmpty() ? QStringLiteral("-") : guest);
    }
    // The same record type that post queues for a wrong length, so the register reads both kinds
    // of refusal alike, by status 0.
    sendRecord(sqlRecords().write(QStringLiteral("PostingAnswer"),
                                  {{QStringLiteral("Seq"), postNum.mid(1, 1)},
                                   {QStringLiteral("Status"), accepted ? QStringLiteral("1") : QStringLiteral("0")},
                                   {QStringLiteral("Text"), shown}},
                                  0),
               piResult);
}

} // namespace qor
