// The shared part of the three-digit pay-TV drivers.
#include "drivers/paytv/ThreeDigitDriver.h"

#include "actions/ActionAttributes.h"
#include "actions/XmlLogicModule.h"
#include "core/AmountFormat.h"
#include "core/CheckedArithmetic.h"
#include "core/DateTimeFormat.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/TimerControl.h"
#include "core/ValueTests.h"
#include "layers/BillDisplayChecks.h"
#include "layers/FramingSupport.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"

namespace qor {

namespace {

// Serves both as the fill character of the fields and as the fallback for missing values.
const QString Blank = QStringLiteral(" ");

Variant Value(const ActionRecord &record, const char *name)
{
    return GetRecAttr(record, QString::fromLatin1(name));
}

// A Y/N attribute whose default is N.
QString FlagN(const ActionRecord &record, const char *name)
{
    const Variant value = Value(record, name);
    // Only a missing value becomes "N"; other text comes back unchanged, so callers compare
    // against the letter they need.
    return HasValue(value) ? value.toString() : QStringLiteral("N");
}

// Four blocks of 30 blanks after "1", "0", "0" and "0": the fixed middle of
// the check-in record.
QString CheckinBlocks()
{
    // Four times one digit and 30 blanks, 124 characters in all. Changing a block moves each field
    // behind it in the check-in record.
    const QString blanks(30, u' ');
    return QStringLiteral("1") + blanks + u'0' + blanks + u'0' + blanks + u'0' + blanks;
}

// A date of the PMS made eight digits; today's when it has no value.
QString Date8(const QString &yymmdd)
{
    return DateToYyyymmdd(yymmdd);
}

} // namespace

ThreeDigitDriver::ThreeDigitDriver(DriverProfile profile, const DriverTable &table, QObject *parent)
    : DeviceDriverClass(std::move(profile), table, parent)
{}

ThreeDigitDriver::~ThreeDigitDriver()
{
    // The timer's callback holds a pointer to this driver, so no tick may come once the driver is
    // being destroyed.
    StopFramingTimer(m_dcSwapTimer);
}

QString ThreeDigitDriver::Text(const ActionRecord &record, const char *name)
{
    return Value(record, name).toString();
}

// The fallback replaces a missing value only; it is returned as given, without padding.
QString ThreeDigitDriver::ValueOr(const ActionRecord &record, const char *name, const QString &fallback)
{
    const Variant value = Value(record, name);
    return HasValue(value) ? value.toString() : fallback;
}

QString ThreeDigitDriver::Left(const QString &text, qint32 width)
{
    return AlignLeft(text, Blank, width, true);
}

QString ThreeDigitDriver::Right(const QString &text, const QString &fill, qint32 width)
{
    return AlignRight(text, fill, width, true);
}

// receiveRequest stores under this key and sendBill looks it up, so both must build it here.
// Trimming lets the blank-padded room "101     " of a device record match the "101" of the PMS.
QString ThreeDigitDriver::RequestKey(const QString &room, const QString &guest)
{
    // Room and guest kept apart, so that room 1 with guest 199 and room 11
    // with guest 99 are two requests.
    return room.trimmed() + u'/' + guest.trimmed();
}

QString ThreeDigitDriver::BillTypeFlags(const QString &request)
{
    // The type digit follows code, room and guest (3 + 8 + 8 characters), so it sits at index 19.
    // A shorter request, such as the bare "300" sendBill falls back on, means type 1.
    if (request.size() < 20)
        return QStringLiteral("YNNN");
    switch (request.at(19).unicode()) {
    case u'1':
        return QStringLiteral("YNNN");
    case u'2':
        return QStringLiteral("NYNN");
    case u'3':
        return QStringLiteral("NNYN");
    case u'4':
        return QStringLiteral("NNNY");
    case u'9':
        return QStringLiteral("YYYY");
    default:
        // An unknown digit selects no type, and sendBillView then sends no bill records.
        return QStringLiteral("NNNN");
    }
}

// Fixed layout of 62 characters: 3 for the record code, 8 room, 8 guest, 3 error code and 40 text.
QString ThreeDigitDriver::ErrorRecord(const QString &room, const QString &guest, const QString &code,
                                      const QString &text)
{
    return QStringLiteral("999") + Left(room, 8) + Left(guest, 8) + Left(code, 3) + Left(text, 40);
}

QString ThreeDigitDriver::RequestFlag(const ActionRecord &message)
{
    const Variant type = Value(message, "RequestType");
    // A missing RequestType counts as 0 and so ends as a blank.
    const qint64 bits = HasValue(type) ? WholeValue(QStringLiteral("RequestType"), type.toString()) : 0;
    // Bit 4 is tested first and wins: 4 and 12 give "Y", 8 gives "N", and 288 has neither bit and
    // gives a blank.
    if (bits & 4)
        return QStringLiteral("Y");
    if (bits & 8)
        return QStringLiteral("N");
    return Blank;
}

void ThreeDigitDriver::initOptions()
{
    m_optPath = m_driverPath;
    // Created once and kept, so a second call does not set up another timer. Without m_col there
    // is none yet.
    if (m_col && !m_dcSwapTimer)
        m_dcSwapTimer = FramingTimer(*m_col, QStringLiteral("DCSwap"), this, m_className + QStringLiteral("/Init/"),
                                     [this] { dcSwapTick(); });
    if (m_dcSwapTimer) {
        m_dcSwapTimer->setInterval(DCSwapIntervalMs);
        // The timer stays off until startDCSwap finds a live link and a list. Calling this again
        // also halts a swap that is under way.
        m_dcSwapTimer->setEnabled(false);
    }
}

// Entries with State 0 may still be in the queue but wait for nothing, so the queue's own count
// would be too high.
int ThreeDigitDriver::waitingRequests() const
{
    int waiting = 0;
    for (int i = 0; i < m_requests.count(); ++i)
        if (m_requests.at(i).State != 0)
            ++waiting;
    return waiting;
}

bool ThreeDigitDriver::dcSwapRunning() const
{
    return FramingTimerRunning(m_dcSwapTimer);
}

// ---- Link records ----

void ThreeDigitDriver::sendLinkStartRec(qint32 &piResult)
{
    // Read once, so that the two date fields of the record agree even when midnight passes in
    // between.
    const QString today = GetDateYyyymmdd();
    sendRecord(QStringLiteral("001") + today + GetTimeHhnnss() + today, piResult);
}

void ThreeDigitDriver::linkAliveUp(qint32 &piResult)
{
    // The start record goes out before the department swap is started, so the system hears of the
    // link first.
    sendLinkStartRec(piResult);
    startDCSwap();
}

void ThreeDigitDriver::takePmsConf()
{
    const Variant list = m_xmlOut.GetAttrNameVal(QStringLiteral("DefRef7"));
    if (HasValue(list)) {
        m_dcList = list.toString();
        startDCSwap();
    } else {
        // A swap already running is not stopped here. Its next ticks find a single empty item,
        // queue nothing and run out.
        m_dcList.clear();
    }
}

void ThreeDigitDriver::startDCSwap()
{
    // The link and the list can come in either order. Both linkAliveUp and takePmsConf call this,
    // and whichever comes second starts the swap.
    if (linkState() != LinkAlive || !HasText(Variant(m_dcList)))
        return;
    // Back to the first item, so a new list or a new link sends the departments from the
    // beginning, even in the middle of a swap.
    m_dcIndex = 0;
    RestartFramingTimer(m_dcSwapTimer, DCSwapIntervalMs);
}

// Sends the list one item a tick, which spaces the records out. For "12=Minibar|15=Phone" the
// first two ticks queue one record each and the third finds the index at 2, past the end, and does
// not restart the timer.
void ThreeDigitDriver::dcSwapTick()
{
    StopFramingTimer(m_dcSwapTimer);
    const QStringList items = m_dcList.split(u'|');
    if (m_dcIndex < 0 || m_dcIndex >= items.size())
        return;
    const QStringList parts = items.at(m_dcIndex).split(u'=');
    // Only an item with exactly one "=" is sent. Others are passed over but still use up their
    // tick.
    if (parts.size() == 2)
        queueRecord(QStringLiteral("02001") + Left(parts.at(0), 6) + Left(parts.at(1), 25), DepartmentPriority);
    ++m_dcIndex;
    RestartFramingTimer(m_dcSwapTimer, DCSwapIntervalMs);
}

// ---- Actions of the PMS ----

bool ThreeDigitDriver::sendAction(const QString &action, qint32 &piResult)
{
    // True means the action was handled here. For names not listed the result of sendOwnAction
    // decides.
    if (action == QLatin1String("LinkPmsConf")) {
        takePmsConf();
    } else if (action == QLatin1String("GuestIn")) {
        const ActionRecord guest = outAction(action);
        // Even a check-in can go out as a name change: checkinAsNameChange decides that from the
        // guest record.
        sendGuestIn(guest, checkinAsNameChange(guest), piResult);
    } else if (action == QLatin1String("GuestdataChange")) {
        const ActionRecord guest = outAction(action);
        // An old room number makes the change a move. Then the "104" record goes out alone,
        // without the guest's name or departure.
        if (HasText(Value(guest, "RoomOldNum")))
            sendRoomMove(guest, piResult);
        else
            sendGuestIn(guest, true, piResult);
    } else if (action == QLatin1String("GuestOut")) {
        sendGuestOut(piResult);
    } else if (action == QLatin1String("GuestRemoteChko")) {
        sendRemoteCheckout(piResult);
    } else if (action == QLatin1String("GuestBillBalance")) {
        sendBill(piResult);
    } else if (action == QLatin1String("GuestMess")) {
        sendMessage(piResult);
    } else if (action == QLatin1String("GuestMessDelete")) {
        sendMessageDelete(piResult);
    } else {
        // DataresyncStart, DataresyncEnd and PostAnswer send nothing.
        return sendOwnAction(action, piResult);
    }
    return true;
}

void ThreeDigitDriver::sendGuestIn(const ActionRecord &guest, bool nameChange, qint32 &piResult)
{
    // Check-in and data change are copied into one common action type, so that
    // SendCheckinNameChange can build the record for both. If the type cannot be created, the
    // error comes before anything is sent.
    std::optional<ActionRecord> global = ActionRecord::create(QStringLiteral("Qor_Gbl_Action"));
    if (!global)
        throw RaisedError(Parse_Global, QString(), QStringLiteral("Error converting ActionType"));
    ActionValue copy(*global);
    CopyActionRec(ActionValue(guest), copy);
    SendCheckinNameChange(copy.record(), nameChange ? QStringLiteral("GuestdataChange") : QStringLiteral("GuestIn"),
                          piResult);
}

// Builds the "100" or "101" record, whose shared part is 210 characters long, and adds checkinTail
// behind it. Equipment records follow separately, so the system knows the guest before it gets
// them.
void ThreeDigitDriver::SendCheckinNameChange(const ActionRecord &actGbl, const QString &psRecType, qint32 &piResult)
{
    const bool nameChange = psRecType == QLatin1String("GuestdataChange");
    const QString room = Text(actGbl, "RoomNum");
    const QString guest = Text(actGbl, "GuestNum");
    const Variant video = Value(actGbl, "VideoRight");
    // Without a VideoRight the guest has the right. When one is set, only the value 2 grants it.
    const bool videoRight = !HasValue(video) || ValueIs(video.toString(), 2);
    const QString record = (nameChange ? QStringLiteral("101") : QStringLiteral("100")) + Left(room, 8) + Left(guest, 8)
                           + Left(guestShownName(Text(actGbl, "GuestFormattedname"), Text(actGbl, "GuestName")), 40)
                           + GetDateYyyymmdd() + Date8(Text(actGbl, "GuestDeparture")) + CheckinBlocks()
                           + Left(ValueOr(actGbl, "GuestGroupNum", Blank), 10) + (videoRight ? u'1' : u'0')
                           + checkinTail(actGbl, nameChange);
    sendRecord(record, piResult);
    // Without pool numbers the guest has no equipment to report, and the check-in record stands
    // alone.
    if (!HasValue(Value(actGbl, "EquipmentPoolId")))
        return;
    // Lists shorter than the pool list, or a status that is no number, end
    // in a numbered error after the check-in record.
    const QList<EquipmentEntry> equipment = equipmentEntries(
        Text(actGbl, "EquipmentNumber"), Text(actGbl, "EquipmentPoolId"), Text(actGbl, "EquipmentStatus"), true);
    for (const EquipmentEntry &entry : equipment)
        if (entry.status >= 1 && entry.status <= 3)
            sendRecord(equipmentRecord(room, guest, entry.number), piResult);
}

// In both flags "0" stands for a shared room: "Y" gives "0", while "N" or no value gives "1". The
// old room's flag comes before the new one's.
void ThreeDigitDriver::sendRoomMove(const ActionRecord &guest, qint32 &piResult)
{
    sendRecord(QStringLiteral("104") + Left(Text(guest, "RoomNum"), 8) + Left(Text(guest, "GuestNum"), 8)
                   + Left(Text(guest, "RoomOldNum"), 8)
                   + (FlagN(guest, "GuestShareflagOld") != QLatin1String("N") ? u'0' : u'1')
                   + (FlagN(guest, "GuestShareflag") == QLatin1String("Y") ? u'0' : u'1'),
               piResult);
}

// The closing flag is "0" when the share flag is "Y" and "1" otherwise, a missing flag included.
void ThreeDigitDriver::sendGuestOut(qint32 &piResult)
{
    const ActionRecord guest = outAction(QStringLiteral("GuestOut"));
    sendRecord(QStringLiteral("102") + Left(Text(guest, "RoomNum"), 8) + Left(ValueOr(guest, "GuestNum", Blank), 8)
                   + (FlagN(guest, "GuestShareflag") == QLatin1String("Y") ? u'0' : u'1'),
               piResult);
}

void ThreeDigitDriver::sendMessage(qint32 &piResult)
{
    const ActionRecord message = outAction(QStringLiteral("GuestMess"));
    const QString date = ValueOr(message, "Date", GetDateYymmdd());
    // Filled to at least hours and minutes before it is cut up: "093015" is sent as "09:30", the
    // seconds are left out.
    const QString time = AlignLeft(ValueOr(message, "Time", GetTimeHhnnss()), QStringLiteral("0"), 4);
    const QString mark = messageMark(message);
    QString text = ValueOr(message, "MessageText", Blank).trimmed();
    // Cut before the length is written, so that the three-digit count matches the text behind it:
    // "Hello" goes out as "005Hello" and a blank text as "000".
    text.truncate(maxMessageLength());
    sendRecord(QStringLiteral("200") + Left(Text(message, "RoomNum"), 8) + Left(Text(message, "GuestNum"), 8)
                   + Left(ValueOr(message, "MessageId", QStringLiteral("0")), 8) + Date8(date) + time.left(2) + u':'
                   + time.mid(2, 2) + mark
                   + Left(guestShownName(Text(message, "GuestFormattedname"), Text(message, "GuestName")), 40)
                   + Right(QString::number(text.size()), QStringLiteral("0"), 3) + text,
               piResult);
}

void ThreeDigitDriver::sendMessageDelete(qint32 &piResult)
{
    const ActionRecord message = outAction(QStringLiteral("GuestMessDelete"));
    const QString date = ValueOr(message, "Date", GetDateYymmdd());
    // The delete record carries the time with seconds and without a colon, unlike sendMessage:
    // "0930" is filled up to "093000".
    const QString time = ValueOr(message, "Time", GetTimeHhnnss());
    const QString mark = messageMark(message);
    sendRecord(QStringLiteral("203") + Left(Text(message, "RoomNum"), 8) + Left(Text(message, "GuestNum"), 8)
                   + Left(ValueOr(message, "MessageId", QStringLiteral("0")), 8) + u'D' + Date8(date)
                   + AlignLeft(time, QStringLiteral("0"), 6) + mark,
               piResult);
}

// Shared by a refused check-out answer and a refused bill behind a check-out request, so the
// system sees the same error code for both.
void ThreeDigitDriver::refuseCheckout(const QString &room, const QString &guest, const QString &text, qint32 &piResult)
{
    sendRecord(ErrorRecord(room, guest, QStringLiteral("102"), text), piResult);
}

void ThreeDigitDriver::sendRemoteCheckout(qint32 &piResult)
{
    const ActionRecord answer = outAction(QStringLiteral("GuestRemoteChko"));
    const QString room = Text(answer, "RoomNum");
    const QString guest = Text(answer, "GuestNum");
    // Only an explicit "OK" checks the guest out; a missing status is a refusal here, whereas
    // sendBill takes it as "OK".
    if (Text(answer, "AnswerStat") == QLatin1String("OK"))
        sendRecord(QStringLiteral("401") + Left(room, 8) + Left(guest, 8) + u'0', piResult);
    else
        refuseCheckout(room, guest, Text(answer, "ClearText"), piResult);
}

// ---- Bill view and remote check-out ----

void ThreeDigitDriver::sendBill(qint32 &piResult)
{
    // Answers either a bill view or the first step of a remote check-out. The device record kept
    // by receiveRequest under the same room and guest tells which.
    const ActionRecord bill = outAction(QStringLiteral("GuestBillBalance"));
    const QString room = Text(bill, "RoomNum");
    const QString guest = Text(bill, "GuestNum");
    const bool ok = ValueOr(bill, "AnswerStat", QStringLiteral("OK")) == QLatin1String("OK");
    Variant kept;
    Variant ref(RequestKey(room, guest));
    qint32 state = 1;
    // Without a waiting request the answer shows the bill of type 1.
    QString request = QStringLiteral("300");
    if (m_requests.GetQueue(kept, ref, state, 0) > 0)
        request = kept.toString();
    // A check-out request first asks the PMS for the bill. With its balance the check-out itself
    // is raised now, and the system hears nothing until sendRemoteCheckout passes on the PMS's
    // answer.
    if (request.startsWith(QLatin1String("400"))) {
        if (!ok) {
            refuseCheckout(room, guest, Text(bill, "ClearText"), piResult);
            return;
        }
        ActionRecord checkout = inAction(QStringLiteral("GuestRemoteChko"));
        SetRecAttr(checkout, QStringLiteral("RoomNum"), room);
        SetRecAttr(checkout, QStringLiteral("GuestNum"), guest);
        SetRecAttr(checkout, QStringLiteral("BalanceAmount"), Value(bill, "BalanceAmount"));
        raiseAction(checkout);
        return;
    }
    // A failed answer to a bill view gets the bill's own refusal, not the check-out one.
    if (!ok) {
        refuseBill(room, guest, Text(bill, "ClearText"), piResult);
        return;
    }
    sendBillView(bill, request, piResult);
}

QString ThreeDigitDriver::formatBillAmount(const QString &amount, qint16 maxLength) const
{
    const std::optional<qint64> value = TextToCurrency(amount.trimmed());
    // Text that is no amount is handed on for formatting as it is, without the multiplier.
    if (!value)
        return FormatAmount(amount, QStringLiteral("#0.00"), maxLength, QStringLiteral("."));
    // A currency value counts ten-thousandths: "12.50" is 125000, back to 12.5 here, and with a
    // multiplier of 2 it is shown as "25.00".
    const std::optional<qint64> shown = DoubleToCurrency(double(*value) / 10000.0 * GetBillViewMultiply(m_optPath));
    if (!shown)
        throw RaisedError(Parse_Global, QString(), QStringLiteral("Overflow: bill amount \"") + amount + u'"');
    return FormatAmount(CurrencyToText(*shown), QStringLiteral("#0.00"), maxLength, QStringLiteral("."));
}

// Works in two phases: amounts, widths and total are checked first, and only then are records
// sent, because a record already sent cannot be taken back.
void ThreeDigitDriver::sendBillView(const ActionRecord &bill, const QString &request, qint32 &piResult)
{
    const QString room = Text(bill, "RoomNum");
    const QString guest = Text(bill, "GuestNum");
    const QList<ActionRecord> items = bill.itemList(QStringLiteral("GuestBillItem")).value_or(QList<ActionRecord>());
    // The displayed items and their sum; an amount that is no number ends
    // the answer before its first record, so the system never shows half a
    // bill.
    QList<const ActionRecord *> shown;
    // Filled side by side with the shown items. Those are pointers into items, so that list must
    // not change until the last record is sent.
    QList<qint64> amounts;
    for (const ActionRecord &item : items) {
        const Variant flag = Value(item, "ItemdisplayFlag");
        // An item without a flag is shown; one with a flag needs the value 1.
        if (HasValue(flag) && !ValueIs(flag.toString(), 1))
            continue;
        const std::optional<qint64> amount = TextToCurrency(Text(item, "ItemAmount").trimmed());
        if (!amount) {
            // The system gets its refusal before the error is raised, since the throw ends this
            // method.
            refuseBill(room, guest, QStringLiteral("invalid amount"), piResult);
            throw RaisedError(Parse_Global, QString(),
                              QStringLiteral("ItemAmount is no number: \"") + Text(item, "ItemAmount") + u'"');
        }
        amounts.append(*amount);
        shown.append(&item);
    }
    // The limits 12 and 13 are the widths of the amount fields in the "302" and "303" records
    // below; change them together.
    if (CheckBillAmountLen(bill, 12, 13, GetBillViewMultiply(m_optPath), true, true, 2, false, false)) {
        monitor(MonMessLvl2, QStringLiteral("Bill display not possible - maximum amount exceeded."));
        refuseBill(room, guest, QStringLiteral("maximum amount exceeded"), piResult);
        return;
    }
    // The total of the displayed items, a currency: a sum beyond it is the
    // overflow error, and the system gets the refusal instead of half a bill.
    qint64 total = 0;
    // The sum is taken before the multiplier, which formatBillAmount applies once to the total.
    // Multiplying here as well would count it twice.
    for (const qint64 amount : amounts) {
        const std::optional<qint64> sum = CheckedAdd<qint64>(total, amount);
        if (!sum) {
            refuseBill(room, guest, QStringLiteral("maximum amount exceeded"), piResult);
            RaiseIntegerOverflow();
        }
        total = *sum;
    }
    const QString flags = BillTypeFlags(request);
    const QString head = Left(room, 8) + Left(guest, 8);
    // All headers go first, then the items, then all totals. With "YYYY" that is four "301"
    // records, the "302" records and four "303" records.
    for (qint32 i = 1; i <= 4; ++i)
        if (flags.at(i - 1) == u'Y')
            sendRecord(QStringLiteral("301") + head + QString(8, u' ') + QString::number(i) + QString(30, u' '),
                       piResult);
    // Items are listed under type 1 only; the other types get a header and a total without lines.
    if (flags.at(0) == u'Y') {
        for (const ActionRecord *item : shown)
            sendRecord(QStringLiteral("302") + head + u'1' + Left(ValueOr(*item, "DepartmentCode", Blank), 3)
                           + Date8(Text(*item, "Date"))
                           + Right(formatBillAmount(Text(*item, "ItemAmount"), 12), Blank, 12)
                           + Left(ValueOr(*item, "ItemDescription", Blank), 25),
                       piResult);
    }
    // Types 2 to 4 have no lines, so their total is a fixed "0.00". For type 1, items of 10.00 and
    // 2.50 give "12.50" with a multiplier of 1, right-aligned in 13.
    for (qint32 i = 1; i <= 4; ++i)
        if (flags.at(i - 1) == u'Y')
            sendRecord(
                QStringLiteral("303") + head + QString::number(i)
                    + Right(i == 1 ? formatBillAmount(CurrencyToText(total), 13) : QStringLiteral("0.00"), Blank, 13)
                    + billTotalTail(i),
                piResult);
}

// ---- Records of the system ----

void ThreeDigitDriver::receiveRecord(const QString &record)
{
    // The first three characters choose the branch. Positions given to GetField count from 1 and
    // those of mid from 0, so the room at 4 is the text right behind the code.
    const QString code = record.left(3);
    if (code == QLatin1String("002")) {
        receiveResync(record);
    } else if (code == QLatin1String("005")) {
        // Answered through the queue rather than sent directly, with the priority for answers.
        queueRecord(QStringLiteral("003"), AnswerPriority);
    } else if (code == QLatin1String("202")) {
        ActionRecord deleted = inAction(QStringLiteral("GuestMessDelete"));
        SetRecAttr(deleted, QStringLiteral("RoomNum"), GetField(record, 4, 8, true));
        SetRecAttr(deleted, QStringLiteral("GuestNum"), GetField(record, 12, 8, true));
        SetRecAttr(deleted, QStringLiteral("MessageId"), GetField(record, 20, 8, true));
        SetRecAttr(deleted, QStringLiteral("Date"), ExtractYymmdd(record, 30, 32, 34, true, QString()));
        SetRecAttr(deleted, QStringLiteral("Time"), ExtractHhnnss(record, 36, 38, 40));
        raiseAction(deleted);
    } else if (code == QLatin1String("300") || code == QLatin1String("400")) {
        // Bill view and check-out share one path, because both begin by asking the PMS for the
        // bill.
        receiveRequest(record, code);
    } else if (code == QLatin1String("510") && takesRoomStatus()) {
        // In a driver that does not take room status, the record matches no later branch either
        // and is ignored.
        ActionRecord status = inAction(QStringLiteral("RoomEquipment"));
        SetRecAttr(status, QStringLiteral("RoomNum"), GetField(record, 4, 8, true));
        SetRecAttr(status, QStringLiteral("RoomStatus"), record.mid(11, 2).trimmed());
        raiseAction(status);
    } else if (code == QLatin1String("520")) {
        // The charge becomes a minibar posting of one article, and chargeArticle picks which one
        // from the record.
        ActionRecord charge = inAction(QStringLiteral("PostSimple"));
        SetRecAttr(charge, QStringLiteral("PostType"), QStringLiteral("M"));
        SetRecAttr(charge, QStringLiteral("RoomNum"), GetField(record, 4, 8, true));
        SetRecAttr(charge, QStringLiteral("MinibarArticle"), chargeArticle(record));
        SetRecAttr(charge, QStringLiteral("MinibarArtNum"), QStringLiteral("1"));
        SetRecAttr(charge, QStringLiteral("ClearText"), record.mid(25, 20).trimmed());
        SetRecAttr(charge, QStringLiteral("Date"), ExtractYymmdd(record, 53, 55, 57, true, QString()));
        SetRecAttr(charge, QStringLiteral("Time"), ExtractHhnnss(record, 59, 61, 63));
        raiseAction(charge);
    }
    // "003", "004", "500", "531", "801", "999" and any other code: nothing.
}

void ThreeDigitDriver::raiseResync(const QString &room)
{
    ActionRecord resync = inAction(QStringLiteral("DataResync"));
    SetRecAttr(resync, QStringLiteral("Date"), GetDateYymmdd());
    SetRecAttr(resync, QStringLiteral("Time"), GetTimeHhnnss());
    // Without a room the attribute is left out altogether rather than sent empty.
    if (!room.isEmpty())
        SetRecAttr(resync, QStringLiteral("RoomNum"), room);
    SetRecAttr(resync, QStringLiteral("RequestType"), QString::number(ResyncRequestType));
    raiseAction(resync);
}

// Keeps the raw device record under its room and guest and asks the PMS for the bill. sendBill
// later reads from that record whether it was a check-out and which bill type was wanted.
void ThreeDigitDriver::receiveRequest(const QString &record, const QString &code)
{
    const QString room = GetField(record, 4, 8, true);
    const QString guest = GetField(record, 12, 8, true);
    const QString key = RequestKey(room, guest);
    qint32 waiting = 0;
    // Requests of the same room and guest are not counted, since the new one replaces them. A
    // repeat is therefore accepted even when the limit is reached.
    for (int i = 0; i < m_requests.count(); ++i)
        if (m_requests.at(i).State != 0 && !QorQueueClass::MatchesActRef(m_requests.at(i).ActRef, key))
            ++waiting;
    if (waiting >= MaxWaitingRequests) {
        // Refused before it is stored, so the requests already waiting stay as they are.
        refuseRequest(record);
        throw RaisedError(Prot_Stack, QString(),
                          QStringLiteral("%1 requests wait for the PMS; request refused: ").arg(MaxWaitingRequests)
                              + record);
    }
    // A second request of the same room and guest takes the place of the
    // first.
    m_requests.SetQueue(Variant(record), Variant(key), false, 1, Variant(), nullptr, 0);
    // Raised only after the request is in the queue, so that an answer finds it there however soon
    // it comes.
    ActionRecord request = inAction(QStringLiteral("GuestBillRequest"));
    SetRecAttr(request, QStringLiteral("RoomNum"), room);
    SetRecAttr(request, QStringLiteral("GuestNum"), guest);
    // A check-out always asks the PMS. A bill view does so only with a type above "0"; a record
    // too short to hold one gives empty text, which compares lower.
    const bool raise = code == QLatin1String("400") || record.mid(19, 1) > QLatin1String("0");
    try {
        if (raise)
            raiseAction(request);
    } catch (const RaisedError &) {
        // Answered at once: nothing of the PMS will come for it.
        m_requests.ClearQueue(Variant(key));
        refuseRequest(record);
        throw;
    }
}

} // namespace qor
