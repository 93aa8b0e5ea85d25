// The records of the pay-TV record family in their envelope: what the
// family's head ends send, what the driver sends them, and the options the
// family reads.
#include "drivers/paytv/PayTvRecordDriver.h"

#include "actions/XmlLogicModule.h"
#include "core/AmountFormat.h"
#include "core/DateTimeFormat.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/Rounding.h"
#include "core/TextLayout.h"
#include "core/ValueTests.h"
#include "layers/BillDisplayChecks.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"

#include <cmath>

namespace qor {

PayTvRecordDriver::PayTvRecordDriver(DriverProfile profile, const DriverTable &table, const PayTvRecordForm &form,
                                     QObject *parent)
    : PayTvRecordCodec(std::move(profile), table, 10000, true, parent)
    , m_form(form)
{}

PayTvRecordDriver::~PayTvRecordDriver() = default;

void PayTvRecordDriver::initOptions()
{
    readTvRights();
    m_welcomeFlag = option(QStringLiteral("_Welcome_Display_Flag"));
    initMemberOptions();
    m_billDisplayUseDc = option(QStringLiteral("_Bill_Display_Use_DC"));
    readMessagePage();
    m_messMaxBlocks = pageBlocks(m_form.messagePieceWidth);
    readBillViewMultiply();
}

void PayTvRecordDriver::sendEnveloped(const QString &body, const QString &seqNum, const QString &block,
                                      qint32 &piResult, bool wait)
{
    Q_UNUSED(wait);
    sendEnvelope(body, seqNum, block, piResult);
}

void PayTvRecordDriver::sendOwn(const QString &body, qint32 &piResult, bool wait)
{
    sendEnveloped(body, nextSeqNum(), LastBlock, piResult, wait);
}

QString PayTvRecordDriver::tvRightsField(const Variant &tvright) const
{
    if (!HasValue(tvright))
        return QStringLiteral("   ");
    return Right(tvRightsText(tvright), 3);
}

QString PayTvRecordDriver::checkInBody(const ActionRecord &guest, bool change)
{
    Q_UNUSED(change);
    const QString tvright = DefaultIfEmpty(Text(guest, "Tvright"), QStringLiteral("3"));
    const QString type = ValueIs(tvright, 0) || ValueIs(tvright, 1) ? QStringLiteral("CHKC") : QStringLiteral("CHKI");
    return type + Left(Text(guest, "RoomNum"), 6);
}

qint32 PayTvRecordDriver::resyncOnInit()
{
    return ResyncRequest;
}

bool PayTvRecordDriver::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("GuestIn") || action == QLatin1String("GuestdataChange")) {
        const QString body = checkInBody(outAction(action), action == QLatin1String("GuestdataChange"));
        if (!body.isEmpty())
            sendOwn(body, piResult, true);
    } else if (action == QLatin1String("GuestOut")) {
        const ActionRecord guest = outAction(action);
        // A guest who shares the room leaves the TV to the others.
        if (DefaultIfEmpty(Text(guest, "GuestShareflag"), QStringLiteral("N")) == QLatin1String("N"))
            sendOwn(QStringLiteral("CHKO") + Left(Text(guest, "RoomNum"), 6), piResult, true);
    } else if (action == QLatin1String("RoomEquipment")) {
        const ActionRecord room = outAction(action);
        if (HasRealValue(Value(room, "MessageLightstatus")))
            sendOwn(QStringLiteral("MSGW") + Left(Text(room, "RoomNum"), 6)
                        + YesNo(m_form.lampByText ? Unstarred(room, "MessageLightstatus") == QLatin1String("1")
                                                  : ValueIs(Text(room, "MessageLightstatus"), 1)),
                    piResult, false);
    } else if (action == QLatin1String("WakeupSet") || action == QLatin1String("WakeupClear")) {
        const ActionRecord wakeup = outAction(action);
        const QString body = WakeupOrderBody(wakeup, action == QLatin1String("WakeupSet"));
        if (!body.isEmpty())
            sendOwn(body, piResult, false);
    } else if (!sendAnswer(action, piResult)) {
        return false;
    }
    return true;
}

void PayTvRecordDriver::sendPostList(qint32 &piResult)
{
    const std::optional<GuestList> list = lookUpList();
    if (!list)
        return;
    for (qsizetype i = 0; i < list->items.size(); ++i) {
        const ActionRecord &item = list->items.at(i);
        const QString block
            = list->closes(i) ? LastBlock : BlockNumber(list->names || !m_form.infoFromOne ? i : i + 1);
        const QString guest = Text(item, "GuestNum");
        if (list->names)
            sendEnveloped(nameRecordType() + Left(list->room, 6)
                              + (m_form.nameWithLamp
                                     ? Right(guest, m_form.guestWidth) + ShownName(item, 20) + LampFlag(item)
                                     : Left(guest, m_form.guestWidth) + ShownName(item, 20) + u' ')
                              + nameRecordTail(),
                          list->seq, block, piResult, false);
        else
            sendEnveloped(infoBody(item, list->room), list->seq, block, piResult, false);
    }
}

QString PayTvRecordDriver::infoBody(const ActionRecord &item, const QString &room) const
{
    return QStringLiteral("INFO") + Left(room, 6)
           + Right(Text(item, "GuestNum"), m_form.guestWidth, m_form.infoGuestFill) + ShownName(item, 20)
           + LampFlag(item) + QStringLiteral("00000") + VideoFlags(item) + languageFlag(item) + welcomeFlag(item)
           + tvRightsField(Value(item, "Tvright"));
}

void PayTvRecordDriver::sendPostAnswer(qint32 &piResult)
{
    const ActionRecord answer = outAction(QStringLiteral("PostAnswer"));
    const QString postNum = Text(answer, "PostNum");
    const QString seqNum = postNum.left(4);
    const QString type = postNum.mid(8, 4).trimmed();
    const QString status = Text(answer, "AnswerStat");
    const bool ok = status == QLatin1String("OK");
    if (type == QLatin1String("STAT") || type == QLatin1String("LOOK")) {
        if (!ok)
            sendEnveloped(ErrBody(m_form.lookStatAlwaysNotFound ? QStringLiteral("3")
                                  : status == QLatin1String("IA")   ? QStringLiteral("2")
                                  : status == QLatin1String("NG") ? QStringLiteral("3")
                                                                  : QStringLiteral("0")),
                          seqNum, LastBlock, piResult, false);
    } else if (type == QLatin1String("DISP")) {
        if (!ok)
            sendEnveloped(ErrBody(QStringLiteral("4")), seqNum, LastBlock, piResult, false);
    } else if (type == QLatin1String("POST")) {
        // The device keeps nothing of a refused charge to offer again: it
        // is acknowledged and the refusal shown here.
        sendEnveloped(QStringLiteral("VER "), seqNum, LastBlock, piResult, false);
        if (!ok)
            monitor(MonErrMsg, m_className + QStringLiteral("/Send/ - Unsuccessfull Posting"));
    } else {
        monitor(MonErrMsg, m_className + QStringLiteral("/Send/ - Unexpected PostAnswer"));
    }
}

std::optional<QList<PayTvRecordDriver::BillLine>> PayTvRecordDriver::billLines(const ActionRecord &bill,
                                                                               bool signCounted, qint32 totalWidth,
                                                                               qint64 &total, qint32 itemWidth) const
{
    // The fields hold hundredths: an item's itemWidth characters, the total's
    // totalWidth. A bill that does not fit them is refused as a whole rather
    // than shown with its amounts cut to their last digits.
    total = 0;
    if (CheckBillAmountLen(bill, qint16(itemWidth), 8, m_billViewMultiply, signCounted, true, 0, false, false))
        return std::nullopt;
    QList<BillLine> lines;
    const QList<ActionRecord> items = bill.itemList(QStringLiteral("GuestBillItem")).value_or(QList<ActionRecord>());
    for (const ActionRecord &item : items) {
        const Variant amount = Value(item, "ItemAmount");
        if (!HasValue(amount) || !ValueIs(Text(item, "ItemdisplayFlag"), 1))
            continue;
        QString text = amount.toString();
        if (HasNumber(amount, false))
            text = QString::number(RoundHalfEven(NumberOf(text) * m_billViewMultiply * 100.0) / 100.0, 'f', 2);
        QString digits;
        AmountToField(text, digits, 29, 2, false);
        if (digits.size() - (!signCounted && digits.startsWith(u'-') ? 1 : 0) > itemWidth)
            return std::nullopt;
        total += digits.toLongLong();
        lines.append({item, digits,
                      m_billDisplayUseDc == QLatin1String("Y") ? Text(item, "DepartmentCode")
                                                               : Text(item, "ItemDescription")});
    }
    if (QString::number(total).size() > totalWidth)
        return std::nullopt;
    return lines;
}

QStringList PayTvRecordDriver::messagePieces(const QString &text, qint32 pieceWidth) const
{
    QStringList pieces;
    const qint32 count = packMessage(text, pieceWidth, true, pieces);
    return pieces.mid(0, qMin(count, m_messMaxBlocks));
}

void PayTvRecordDriver::sendBill(qint32 &piResult)
{
    const ActionRecord bill = outAction(QStringLiteral("GuestBillBalance"));
    const QString seqNum = Text(bill, "PostNum").left(4);
    if (m_form.billChecksStatus && Text(bill, "AnswerStat") != QLatin1String("OK")) {
        sendEnveloped(ErrBody(QStringLiteral("4")), seqNum, LastBlock, piResult, false);
        return;
    }
    qint64 total = 0;
    const std::optional<QList<BillLine>> lines = billLines(bill, !m_form.billCreditMark, 8, total);
    if (!lines) {
        monitor(MonMessLvl2, QStringLiteral("Bill display not possible - maximum amount exceeded."));
        sendEnveloped(ErrBody(m_form.billTooWideCode), seqNum, LastBlock, piResult, false);
        return;
    }
    qint32 counter = 1;
    for (const BillLine &line : *lines) {
        QString digits = line.digits;
        QString mark = QStringLiteral("  ");
        if (m_form.billCreditMark && digits.startsWith(u'-')) {
            mark = QStringLiteral("CR");
            digits.remove(0, 1);
        }
        sendEnveloped(QStringLiteral("ITEM") + AlignLeft(Text(line.item, "Date").mid(2, 4), QStringLiteral("0"), 4)
                          + Left(line.text, m_form.billTextWidth) + mark + Right(digits, 7),
                      seqNum, BlockNumber(counter++), piResult, false);
    }
    sendEnveloped(QStringLiteral("BAL ") + Right(QString::number(total), 8), seqNum, LastBlock, piResult, false);
}

void PayTvRecordDriver::sendRemoteCheckout(qint32 &piResult)
{
    const ActionRecord answer = outAction(QStringLiteral("GuestRemoteChko"));
    sendEnveloped(RemoteCheckoutBody(Text(answer, "AnswerStat"), m_form.remoteCheckoutNgCode, QStringLiteral("4")),
                  Text(answer, "PostNum").left(4), LastBlock, piResult, false);
}

void PayTvRecordDriver::sendMessages(qint32 &piResult)
{
    const ActionRecord messages = outAction(QStringLiteral("GuestMessText"));
    const QString seqNum = Text(messages, "PostNum").left(4);
    const QList<ActionRecord> items
        = messages.itemList(QStringLiteral("GuestMessTextItem")).value_or(QList<ActionRecord>());
    if (items.isEmpty() || (items.size() == 1 && !HasValue(Value(items.first(), "MessageText")))) {
        sendEnveloped(ErrBody(QStringLiteral("11")), seqNum, LastBlock, piResult, false);
        return;
    }
    const QString guest = Right(Text(messages, "GuestNum"), m_form.guestWidth);
    const QString name = ShownName(messages, 24);
    qint32 counter = 0;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const ActionRecord &item = items.at(i);
        const QString id = Right(Text(item, "MessageId"), 6);
        const QString date = Text(item, "Date");
        QString pending = QStringLiteral("MHDR") + guest + id + Left(MonthDayYear(date), 6)
                          + AlignLeft(Text(item, "Time"), QStringLiteral("0"), 6, true) + name
                          + QStringLiteral("NNNNNN");
        QString pendingBlock = BlockNumber(counter++);
        if (m_form.messageClear) {
            sendEnveloped(pending, seqNum, pendingBlock, piResult, false);
            pending = QStringLiteral("MCLR") + id + QString(72, u' ');
            pendingBlock = BlockNumber(counter++);
        }
        const QStringList blocks = messagePieces(Text(item, "MessageText"), MessagePieceWidth);
        for (const QString &block : blocks) {
            sendEnveloped(pending, seqNum, pendingBlock, piResult, false);
            pending = QStringLiteral("MTXT") + id + AlignLeft(block, QStringLiteral(" "), MessagePieceWidth);
            pendingBlock = BlockNumber(counter++);
        }
        if (i + 1 == items.size())
            pendingBlock = LastBlock;
        sendEnveloped(pending, seqNum, pendingBlock, piResult, false);
    }
}

// ---- Records from the head end ----

void PayTvRecordDriver::receiveMessageDelete(const QString &record, const QString &seqNum)
{
    const QString guest = record.mid(12, 6).trimmed();
    if (guest.isEmpty()) {
        sendRefusal(QStringLiteral("3"), seqNum);
        throw RaisedError(Parse_Global, QString(), QStringLiteral("Invalid guest number: \"") + record + u'"');
    }
    ActionRecord deleted = inAction(QStringLiteral("GuestMessDelete"));
    SetRecAttr(deleted, QStringLiteral("GuestNum"), TrimLeadZeros(guest));
    SetRecAttr(deleted, QStringLiteral("MessageId"), TrimLeadZeros(record.mid(18, 6).trimmed()));
    raiseOrRefuse(deleted, seqNum);
    sendAcknowledge(seqNum);
}

void PayTvRecordDriver::receiveRecord(const QString &record)
{
    if (record.size() < 9)
        return;
    const QString seqNum = record.left(4);
    const QString type = record.mid(8, 4).trimmed();
    const QString room = record.mid(12, 6).trimmed();

    static const QStringList roomTypes = {QStringLiteral("DISP"), QStringLiteral("LOOK"), QStringLiteral("STAT"),
                                          QStringLiteral("MSGR"), QStringLiteral("POST"), QStringLiteral("HSKP"),
                                          QStringLiteral("WKOD"), QStringLiteral("WKDE"), QStringLiteral("XCKO")};
    refuseWithoutRoom(roomTypes, type, room, seqNum);

    const qint32 guestWidth = m_form.guestWidth;
    if (type == QLatin1String("DISP")) {
        receiveBillDisplay(record, room, record.mid(18, guestWidth).trimmed(), seqNum, dispLabel());
    } else if (type == QLatin1String("ERR")) {
        monitor(MonErrMsg, QStringLiteral("Received error code:\"") + record.mid(12) + u'"');
    } else if (type == QLatin1String("HSKP")) {
        receiveRoomStatus(record, seqNum);
    } else if (type == QLatin1String("INIT")) {
        if (const qint32 requestType = resyncOnInit(); requestType != 0) {
            ActionRecord resync = inAction(QStringLiteral("DataResync"));
            SetRecAttr(resync, QStringLiteral("Date"), GetDateYymmdd());
            SetRecAttr(resync, QStringLiteral("Time"), GetTimeHhnnss());
            SetRecAttr(resync, QStringLiteral("RequestType"), QString::number(requestType));
            raiseOrRefuse(resync, seqNum);
        }
        sendAcknowledge(seqNum);
    } else if (type == QLatin1String("LOOK") || type == QLatin1String("STAT")) {
        receiveRoomInquiry(record, seqNum);
    } else if (type == QLatin1String("MSGD")) {
        receiveMessageDelete(record, seqNum);
    } else if (type == QLatin1String("MSGR")) {
        ActionRecord request = inAction(QStringLiteral("GuestMessRequest"));
        SetRecAttr(request, QStringLiteral("RoomNum"), TrimLeadZeros(room));
        SetRecAttr(request, QStringLiteral("GuestNum"), TrimLeadZeros(record.mid(18, guestWidth).trimmed()));
        SetRecAttr(request, QStringLiteral("PostNum"), seqNum);
        SetRecAttr(request, QStringLiteral("RequestType"), QStringLiteral("0"));
        raiseOrRefuse(request, seqNum);
    } else if (type == QLatin1String("POST")) {
        raiseOrRefuse(chargeAction(record), seqNum, true);
    } else if (type == QLatin1String("STRT") || type == QLatin1String("TEST")) {
        sendAcknowledge(seqNum);
    } else if (type == QLatin1String("WKOD") || type == QLatin1String("WKDE")) {
        receiveWakeupOrder(record, type, room, seqNum);
    } else if (type == QLatin1String("VER")) {
        acknowledged();
    } else if (type == QLatin1String("XCKO")) {
        QHash<QString, QString> fields;
        ActionRecord checkout = layoutAction(record, guestWidth, &fields);
        SetRecAttr(checkout, QStringLiteral("PostNum"), seqNum);
        QString balance = fields.value(QStringLiteral("BalanceAmount"));
        bool numeric = false;
        const double value = balance.toDouble(&numeric);
        if (numeric)
            balance = QString::number(RoundToIntegerOrOverflow<qint64>(value / m_billViewMultiply));
        SetRecAttr(checkout, QStringLiteral("BalanceAmount"), DigitsToAmount(balance, 2));
        raiseOrRefuse(checkout, seqNum);
    } else {
        monitor(MonMessLvl3, m_className + QStringLiteral("/Received/ - Unexpected RecordType:") + type);
    }
}

} // namespace qor
