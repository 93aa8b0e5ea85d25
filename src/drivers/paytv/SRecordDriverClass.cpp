// The envelope, options and shared record fields of the S-record pay-TV
// drivers.
#include "drivers/paytv/SRecordDriverClass.h"

#include "actions/XmlLogicModule.h"
#include "core/CheckedArithmetic.h"
#include "core/AmountFormat.h"
#include "core/DateTimeFormat.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/Rounding.h"
#include "core/TextLayout.h"
#include "core/ValueTests.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"

#include <cmath>
#include <cstdlib>

namespace qor {

namespace {

// The largest amounts the bill fields hold, in hundredths.
constexpr qint64 LargestItem = 9999999;
// Eight digits, the width BalanceField gives the total: 999999.99 still fits, 1000000.00 does not.
constexpr qint64 LargestTotal = 99999999;
// One digit fewer than the largest total, because the minus sign takes one of the eight places.
constexpr qint64 SmallestTotal = -9999999;

} // namespace

SRecordDriverClass::SRecordDriverClass(DriverProfile profile, const DriverTable &table, qint32 seqLimit,
                                       QObject *parent)
    : PayTvRecordCodec(std::move(profile), table, seqLimit, false, parent)
{}

SRecordDriverClass::~SRecordDriverClass() = default;

// Splits a PostNum by position: "00120001DISP101   " gives sequence "0012", type "DISP" and room
// "101". Characters 5 to 8, the part, are skipped. The sequence stays untrimmed so that it goes
// back just as it came.
SRecordDriverClass::Request SRecordDriverClass::requestOf(const QString &postNum)
{
    if (postNum.left(4).trimmed().isEmpty())
        throw RaisedError(Parse_Global, QString(),
                          QStringLiteral("Answer without its request: PostNum \"") + postNum
                              + QStringLiteral("\" names no request sequence"));
    return {postNum.left(4), postNum.mid(8, 4).trimmed(), postNum.mid(12, 6).trimmed()};
}

// The request and items are filled in before the type is checked, so the caller finds them set
// even when the result is false. A list without items gives an empty list, not an error.
bool SRecordDriverClass::guestListOf(const QStringList &types, Request &request, QList<ActionRecord> &items)
{
    const ActionRecord list = outAction(QStringLiteral("PostList"));
    request = requestOf(Text(list, "PostNum"));
    items = list.itemList(QStringLiteral("PostListItem")).value_or(QList<ActionRecord>());
    if (types.contains(request.type))
        return true;
    monitor(MonErrMsg, m_className + QStringLiteral("/Send/ - error parsing PostList"));
    return false;
}

// With three records counted from 1, a "LOOK" answer gets blocks 1, 2 and LastBlock, while a
// "DISP" answer gets 1, 2 and 3 because more records follow under the same sequence.
QString SRecordDriverClass::ListPart(qsizetype index, qsizetype count, const QString &type, qint32 first)
{
    if (index + 1 == count && type != QLatin1String("DISP"))
        return LastBlock;
    return BlockNumber(qint32(index) + first);
}

qint32 SRecordDriverClass::wholeOption(const QString &key) const
{
    const QString text = option(key);
    bool numeric = false;
    // The number must also fit 16 bits: "40000" fails the conversion and raises the same error as
    // text that is no number.
    const qint32 value = text.trimmed().toShort(&numeric);
    if (!numeric)
        throw RaisedError(Parse_Global, QString(), m_fktLogo + key + QStringLiteral(" is no number: \"") + text + u'"');
    return value;
}

QString SRecordDriverClass::NameField(const ActionRecord &record, qint32 width)
{
    return Left(guestShownName(Text(record, "GuestFormattedname"), Text(record, "GuestName")), width);
}

QString SRecordDriverClass::tvRightsCode(const Variant &tvright) const
{
    if (!HasValue(tvright))
        return QStringLiteral(" ");
    return tvRightsText(tvright, false, false);
}

QString SRecordDriverClass::infoFlags(const ActionRecord &item) const
{
    // The order and widths are the record layout. A missing TV right still fills its three places
    // with blanks, so the length of that field does not depend on the data.
    return VideoFlags(item) + languageFlag(item) + welcomeFlag(item)
           + AlignRight(tvRightsCode(Value(item, "Tvright")), QStringLiteral(" "), 3);
}

// Selects the items in bill order and converts each amount once, so that the size check, the lines
// and the balance all work on the same hundredths.
QList<SRecordDriverClass::BillLine> SRecordDriverClass::billLines(const ActionRecord &bill, bool flaglessShown) const
{
    QList<BillLine> lines;
    const QList<ActionRecord> items = bill.itemList(QStringLiteral("GuestBillItem")).value_or(QList<ActionRecord>());
    for (const ActionRecord &item : items) {
        const Variant amount = Value(item, "ItemAmount");
        if (!HasValue(amount))
            continue;
        const Variant flag = Value(item, "ItemdisplayFlag");
        // A flag that is present decides alone, and only the value 1 shows the item. flaglessShown
        // counts only for items without a flag.
        const bool shown = HasValue(flag) ? NumberOf(flag.toString()) == 1.0 : flaglessShown;
        if (!shown)
            continue;
        // An amount that is set but is no number keeps its line with 0. Otherwise 12.50 with a
        // multiplier of 2 becomes 2500.
        qint64 cents = 0;
        if (HasNumber(amount, false))
            cents = RoundToIntegerOrOverflow<qint64>(NumberOf(amount.toString()) * m_billViewMultiply * 100.0);
        lines.append({item, cents});
    }
    return lines;
}

bool SRecordDriverClass::BillFits(const QList<BillLine> &lines)
{
    for (const BillLine &line : lines) {
        // The lowest 64-bit value has no positive counterpart, so CheckedAbs can come back empty;
        // that counts as not fitting.
        const std::optional<qint64> size = CheckedAbs<qint64>(line.cents);
        if (!size || *size > LargestItem)
            return false;
    }
    // Summed only after each line has passed its own limit, which keeps the addition far from
    // overflow for a bill of ordinary length.
    const qint64 total = BillTotal(lines);
    return total <= LargestTotal && total >= SmallestTotal;
}

// Credits count with their sign: lines of 1250 and -300 give 950.
qint64 SRecordDriverClass::BillTotal(const QList<BillLine> &lines)
{
    qint64 total = 0;
    for (const BillLine &line : lines)
        total = AddOrOverflow<qint64>(total, line.cents);
    return total;
}

// Drops the year: "240315" becomes "0315".
QString SRecordDriverClass::ItemDate(const ActionRecord &item)
{
    return AlignLeft(Text(item, "Date").mid(2, 4), QStringLiteral("0"), 4);
}

QString SRecordDriverClass::ItemBody(const QString &head, const BillLine &line, qint32 textWidth, bool useDc)
{
    // The amount field carries no minus, since SignField in front of it already says credit: -1250
    // travels as "CR" and then 1250 right-aligned in 7. Run BillFits first, so that the digits fit
    // the field.
    const QString text = useDc ? Text(line.item, "DepartmentCode") : Text(line.item, "ItemDescription");
    return head + ItemDate(line.item) + Left(text, textWidth) + SignField(line.cents)
           + Right(QString::number(std::llabs(line.cents)), 7);
}

// Unlike an item line, the balance keeps its minus sign inside the field: -300 becomes "-300"
// right-aligned in 8.
QString SRecordDriverClass::BalanceField(const QList<BillLine> &lines)
{
    return Right(QString::number(BillTotal(lines)), 8);
}

// After true the request has had its closing block, so the caller must send no bill records under
// this sequence.
bool SRecordDriverClass::refuseLongBill(const QList<BillLine> &lines, const QString &errBody, const QString &seq,
                                        qint32 &piResult)
{
    if (BillFits(lines))
        return false;
    monitor(MonMessLvl2, QStringLiteral("Bill display not possible - maximum amount exceeded."));
    sendEnvelope(errBody, seq, LastBlock, piResult);
    return true;
}

void SRecordDriverClass::sendRemoteCheckoutAnswer(bool withCodePage, const QString &iaCode, qint32 &piResult)
{
    const ActionRecord answer = outAction(QStringLiteral("GuestRemoteChko"), withCodePage);
    // requestOf raises its error when the answer names no sequence, so nothing is sent in that
    // case.
    const QString seq = requestOf(Text(answer, "PostNum")).seq;
    sendEnvelope(RemoteCheckoutBody(Text(answer, "AnswerStat"), QStringLiteral("3"), iaCode), seq, LastBlock, piResult);
}

// Both results are two characters wide, so the amount behind them keeps its position.
QString SRecordDriverClass::SignField(qint64 cents)
{
    return cents < 0 ? QStringLiteral("CR") : QStringLiteral("  ");
}

// Reverses the multiplication of billLines: digits "2500" with a multiplier of 2 become 1250 and
// then 12.50. Digits that are no number, or a multiplier of 0, skip the division and go on as they
// came.
QString SRecordDriverClass::remoteBalance(const QString &digits) const
{
    bool numeric = false;
    const double value = digits.trimmed().toDouble(&numeric);
    QString whole = digits.trimmed();
    if (numeric && m_billViewMultiply != 0.0)
        whole = QString::number(RoundToIntegerOrOverflow<qint64>(value / m_billViewMultiply));
    return DigitsToAmount(whole, 2);
}

// Pieces beyond max are dropped without a monitor line. Blank text gives an empty list rather than
// one empty piece.
QStringList SRecordDriverClass::messagePieces(const QString &text, qint32 max) const
{
    if (text.trimmed().isEmpty())
        return {};
    QStringList pieces;
    const qint32 count = packMessage(text, MessagePieceWidth, true, pieces);
    return pieces.mid(0, qMin(count, max));
}

// Changes m_initCount under options 2 and 3, so it must be asked just once for an INIT.
bool SRecordDriverClass::resyncDue(qint32 option)
{
    switch (option) {
    case 1:
        return false;
    case 2:
        // The counter runs 1 to 9 and then back to 0, so starting from 0 the tenth INIT is the
        // first one to resync, and after it every tenth.
        m_initCount = m_initCount + 1 > 9 ? 0 : m_initCount + 1;
        return m_initCount == 0;
    case 3: {
        // Only the first INIT finds the counter at 0; from then on it stays at 1 and no further
        // resync is due.
        const bool first = m_initCount == 0;
        m_initCount = 1;
        return first;
    }
    default:
        return true;
    }
}

// This PostNum has its own layout: the sequence, one character of mode, then six of message
// number. requestOf would still read the sequence from it, but not a type or a room.
void SRecordDriverClass::receiveMessageRequest(const QString &record, const QString &seq)
{
    ActionRecord request = inAction(QStringLiteral("GuestMessRequest"));
    SetRecAttr(request, QStringLiteral("GuestNum"), TrimLeadZeros(record.mid(12, 6).trimmed()));
    // The mode and the message asked for come back in the answer.
    SetRecAttr(request, QStringLiteral("PostNum"), seq + record.mid(25, 1) + record.mid(18, 6));
    SetRecAttr(request, QStringLiteral("RequestType"), QStringLiteral("0"));
    raiseOrRefuse(request, seq);
}

void SRecordDriverClass::receiveStandard(const QString &record)
{
    // Eight characters hold only sequence and part. Without a type there is nothing to dispatch
    // on, so the record is dropped unanswered.
    if (record.size() <= 8)
        return;
    const QString seq = record.left(4);
    const QString type = record.mid(8, 4).trimmed();
    const QString room = record.mid(12, 6).trimmed();

    // MSGD and MSGR are left out because their characters 13 to 18 are read as a guest number, not
    // as a room.
    static const QStringList roomTypes = {QStringLiteral("DISP"), QStringLiteral("HSKP"), QStringLiteral("LOOK"),
                                          QStringLiteral("LOKX"), QStringLiteral("STAT"), QStringLiteral("POST"),
                                          QStringLiteral("WAKE"), QStringLiteral("CNFM"), QStringLiteral("XCKO")};
    refuseWithoutRoom(roomTypes, type, room, seq);

    if (type == QLatin1String("DISP")) {
        receiveBillDisplay(record, room, record.mid(18, 6).trimmed(), seq);
    } else if (type == QLatin1String("ERR")) {
        // Monitored only; an error record gets no acknowledgement.
        monitor(MonMessLvl2, QStringLiteral("Received error code:\"") + record.mid(12) + u'"');
    } else if (type == QLatin1String("HSKP")) {
        receiveRoomStatus(record, seq);
    } else if (type == QLatin1String("INIT")) {
        // The option decides only about the resync. An INIT for which none is due is still
        // acknowledged.
        if (resyncDue(m_dbSwapOption)) {
            ActionRecord resync = inAction(QStringLiteral("DataResync"));
            SetRecAttr(resync, QStringLiteral("Date"), GetDateYymmdd());
            SetRecAttr(resync, QStringLiteral("Time"), GetTimeHhnnss());
            SetRecAttr(resync, QStringLiteral("RequestType"), QString::number(resyncRequestType()));
            raiseOrRefuse(resync, seq);
        }
        sendAcknowledge(seq);
    } else if (type == QLatin1String("LOOK") || type == QLatin1String("LOKX") || type == QLatin1String("STAT")) {
        receiveRoomInquiry(record, seq);
    } else if (type == QLatin1String("MSGD")) {
        ActionRecord deleted = inAction(QStringLiteral("GuestMessDelete"));
        SetRecAttr(deleted, QStringLiteral("GuestNum"), TrimLeadZeros(record.mid(12, 6).trimmed()));
        SetRecAttr(deleted, QStringLiteral("MessageId"), TrimLeadZeros(record.mid(18, 6).trimmed()));
        raiseOrRefuse(deleted, seq);
        sendAcknowledge(seq);
    } else if (type == QLatin1String("MSGR")) {
        receiveMessageRequest(record, seq);
    } else if (type == QLatin1String("POST")) {
        // The charge goes to the PMS side like every posting (the controller
        // keeps it while the PMS link is down); the device has its VER now.
        raiseOrRefuse(chargeAction(record), seq, true);
        sendAcknowledge(seq);
    } else if (type == QLatin1String("STRT") || type == QLatin1String("TEST")) {
        sendAcknowledge(seq);
    } else if (type == QLatin1String("WAKE")) {
        const QString flag = record.mid(18, 1);
        QString action;
        if (flag == QLatin1String("S"))
            action = QStringLiteral("WakeupSet");
        else if (flag == QLatin1String("D"))
            action = QStringLiteral("WakeupClear");
        if (action.isEmpty()) {
            // The refusal must go out before the error is raised, because the throw skips the
            // acknowledgement below and the device would otherwise get no answer.
            sendRefusal(QStringLiteral("0"), seq);
            throw RaisedError(Parse_Global, QString(), QStringLiteral("Unknown Wakeup Order Flag"));
        }
        ActionRecord wakeup = inAction(action);
        SetRecAttr(wakeup, QStringLiteral("RoomNum"), room);
        SetRecAttr(wakeup, QStringLiteral("Time"), ExtractHhnnss(record, 20, 22, 0));
        raiseOrRefuse(wakeup, seq);
        sendAcknowledge(seq);
    } else if (type == QLatin1String("CNFM")) {
        // With "M" in this place no result is raised and the record is only acknowledged.
        if (record.mid(18, 1) != QLatin1String("M")) {
            const QString result = record.mid(19, 1);
            ActionRecord confirmed = inAction(QStringLiteral("WakeupResult"));
            SetRecAttr(confirmed, QStringLiteral("RoomNum"), room);
            // A result that is neither "1" nor "2", a missing one included, is passed on as "UR".
            SetRecAttr(confirmed, QStringLiteral("AnswerStat"),
                       result == QLatin1String("1")   ? QStringLiteral("OK")
                       : result == QLatin1String("2") ? QStringLiteral("NR")
                                                      : QStringLiteral("UR"));
            raiseOrRefuse(confirmed, seq);
        }
        sendAcknowledge(seq);
    } else if (type == QLatin1String("VER")) {
        // An acknowledgement of ours needs no answer.
    } else if (type == QLatin1String("XCKO")) {
        QHash<QString, QString> fields;
        // The layout fills the record first; PostNum and the balance are then set over it, the
        // balance after the multiplier has been taken out.
        ActionRecord checkout = layoutAction(record, 6, &fields);
        SetRecAttr(checkout, QStringLiteral("PostNum"), shortRef(record));
        SetRecAttr(checkout, QStringLiteral("BalanceAmount"),
                   remoteBalance(fields.value(QStringLiteral("BalanceAmount"))));
        // No acknowledgement follows here, since the device gets its answer from
        // sendRemoteCheckoutAnswer once the PMS has decided.
        raiseOrRefuse(checkout, seq);
    } else {
        // An unknown type leaves only a monitor line and is not answered.
        monitor(MonMessLvl3, m_className + QStringLiteral("/Received/ - Unexpected RecordType:") + type);
    }
}

} // namespace qor
