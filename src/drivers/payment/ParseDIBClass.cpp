// The DIB payment driver.
#include "drivers/payment/ParseDIBClass.h"

#include "actions/ActionAttributes.h"
#include "actions/XmlLogicModule.h"
#include "core/AmountFormat.h"
#include "core/DateTimeFormat.h"
#include "core/EventLoop.h"
#include "core/ObjPropertyCol.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/Rounding.h"
#include "core/ValueTests.h"
#include "drivers/payment/DibRecord.h"
#include "drivers/payment/PaymentReplies.h"
#include "embedded/DibDriverTable.h"
#include "monitor/Masking.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"

namespace qor {

namespace {

// Turns card authorisations and settlements into DIB records and matches what comes back to the
// one outstanding request. payment() checks a request, keeps it in m_request and sends it;
// receiveRecord() then answers it by the record's status. m_requestKind holds the stage: an
// authorisation goes from StatusRequest to StatusEnable while it is polled, and sendCancel() moves
// a payment to CancelRequest. Polls and cancels that the driver starts itself pass through the
// record queue as text orders and come back into sendAction(). m_busy stays set until
// endRequest(), which lets the next request in.
constexpr int PollingTickMs = 3000;
const QString CcAuthor = QStringLiteral("CcAuthor");
const QString CcSettl = QStringLiteral("CcSettl");
const QString StatusRequest = QStringLiteral("StatusRequest");
const QString StatusEnable = QStringLiteral("StatusEnable");
const QString CancelKind = QStringLiteral("CancelRequest");
// The two orders are texts for the driver's own queue, not records for the system; sendAction()
// turns them into records when they come back.
const QString PollOrder = QStringLiteral("SendPollingRequest");
const QString CancelOrder = QStringLiteral("SendCancelRequest");
const QString InvalidData = QStringLiteral("Request unsuccessfull: invalid data (check input)");

const DriverTable &dibTable()
{
    // Built at the first call and kept for the life of the process, so the reference handed to the
    // base class stays valid.
    static const DriverTable table(QStringLiteral("DIB"), data::DibDriverTable, data::DibDriverTableSize);
    return table;
}

DriverProfile dibProfile()
{
    DriverProfile profile;
    profile.className = QStringLiteral("ParseDIBClass");
    profile.version = QStringLiteral("2.5");
    profile.interfaceFamily = QStringLiteral("EF");
    profile.startRequestInXmlIn = true;
    profile.dataThrough = false;
    profile.keepUndelivered = false;
    profile.linkRequestType = 2;
    return profile;
}

// Also tells whether the PMS request is still the pending action: sendCancel() puts CancelRequest
// in its place, and from then on this is false.
bool isPayment(const QString &action)
{
    return action == CcAuthor || action == CcSettl;
}

} // namespace

ParseDIBClass::ParseDIBClass(QObject *parent)
    : CardPaymentDriver(dibProfile(), dibTable(), QStringLiteral("Request unsuccessfull: DIB is currently busy"), parent)
    , m_request(GlobalActionRecord())
{
    // The prefix of the driver's configuration keys, as in DIB_TerminalID_AR.
    m_fktLogo = QStringLiteral("DIB");
}

ParseDIBClass::~ParseDIBClass() = default;

void ParseDIBClass::initOptions()
{
    m_terminalSelector = option(QStringLiteral("_TerminalID_Selector"));
    // Cleared first, so that a second call builds the list anew instead of appending to it.
    // terminalId() picks by position, so the order of the suffixes below must not change.
    m_terminalIds.clear();
    for (const char *suffix : {"Default", "AR", "CN", "CO", "DP", "OT"}) {
        const QString key = m_fktLogo + QStringLiteral("_TerminalID_") + QLatin1String(suffix);
        // A missing key takes the value of the Default entry, which is read first; a missing
        // Default finds the list still empty and becomes "0".
        m_terminalIds.append(ConfExist(m_driverPath, key) ? ReadConf(m_driverPath, key)
                                                          : m_terminalIds.value(0, QStringLiteral("0")));
        if (m_col)
            m_col->set(key, m_terminalIds.last());
    }
    // From the start, not only from the first link start: an outstanding
    // request must end even while the link has never come up.
    initCardPayment();
    // The timer is created once, but its interval is set and it is stopped at each call, so no
    // polling survives a new initialisation.
    if (!m_polling) {
        m_polling = EventLoop::current().createTimer();
        m_polling->setTickHandler([this] { pollingTick(); });
    }
    m_polling->setInterval(PollingTickMs);
    m_polling->setEnabled(false);
}

// ------------------------------------------------------------- fields

QString ParseDIBClass::ConvertAmount(const QString &amount, QString &sign)
{
    const QString value = amount.trimmed();
    sign = QStringLiteral("X");
    if (!HasNumber(Variant(value), true))
        return sign;
    QString digits;
    if (!AmountToField(value, digits, 29, 2, false) && digits.trimmed() == QLatin1String("0")) {
        sign = QStringLiteral("S");
        return QStringLiteral("0");
    }
    digits = digits.trimmed();
    // The sign is read before the sign characters are removed; afterwards only the digits are
    // counted against the limit of 29.
    const bool negative = digits.contains(u'-');
    digits.remove(u'-');
    digits.remove(u'+');
    if (digits.isEmpty() || digits.size() > 29)
        return sign;
    sign = negative ? QStringLiteral("C") : QStringLiteral("S");
    return digits;
}

std::optional<qint32> ParseDIBClass::RequestBits(const QString &requestType)
{
    const QString value = requestType.trimmed();
    if (!HasNumber(Variant(value), true))
        return std::nullopt;
    const std::optional<qint16> number = RoundToInteger<qint16>(Variant(value));
    if (!number)
        return std::nullopt;
    // 0x187 keeps the bits 1, 2, 4, 0x80 and 0x100 and drops the rest: 130 (0x82) stays 130, while
    // 8 becomes 0, which is a valid result and not the same as no result.
    return qint32(*number) & 0x187;
}

// The tests run in a fixed order and the first bit found decides: 129 (0x81) has the bits 1 and
// 0x80 and takes entry 2, not entry 3. A value that is no number takes the default entry, but a
// number that does not fit 16 bits gives ten zeros, as does a selector other than "1".
QString ParseDIBClass::terminalId(const QString &requestType) const
{
    if (m_terminalSelector != QLatin1String("1"))
        return QStringLiteral("0000000000");
    if (!HasNumber(Variant(requestType.trimmed()), true))
        return m_terminalIds.value(0);
    const std::optional<qint32> bits = RequestBits(requestType);
    if (!bits)
        return QStringLiteral("0000000000");
    if (*bits & 1)
        return m_terminalIds.value(2);
    if (*bits & 0x80)
        return m_terminalIds.value(3);
    if (*bits & 2)
        return m_terminalIds.value(4);
    if (*bits & 4)
        return m_terminalIds.value(5);
    if (*bits & 0x100)
        return m_terminalIds.value(1);
    return m_terminalIds.value(0);
}

// Bits are tested in the order that terminalId() uses, so the two fields of a record follow the
// same bit. For 6 (bits 2 and 4) the answer is "N", since 2 is tested before 4. Only bit 0x100
// looks at the configuration.
QString ParseDIBClass::presentFlag(const QString &requestType) const
{
    const std::optional<qint32> bits = RequestBits(requestType);
    if (!bits)
        return QStringLiteral("N");
    if (*bits & (1 | 0x80))
        return QStringLiteral("Y");
    if (*bits & 2)
        return QStringLiteral("N");
    if (*bits & 4)
        return QStringLiteral("Y");
    if (*bits & 0x100) {
        const QString key = m_fktLogo + QStringLiteral("_AR_PresentFlag");
        return ConfExist(m_driverPath, key) ? ReadConf(m_driverPath, key) : QStringLiteral("N");
    }
    return QStringLiteral("N");
}

QString ParseDIBClass::GetMonMask(const Variant &psBuffer)
{
    // When the record cannot be split off or masked, the whole line is replaced, so card data does
    // not reach the monitor through a failed masking.
    try {
        auto [line, record] = monitorLineAndRecord(psBuffer);
        // An empty record must skip the replacement: Qt finds an empty search text at every
        // position and would insert the masked text throughout the line.
        return record.isEmpty() ? line : line.replace(record, DibRecord::masked(record));
    } catch (...) {
        return QStringLiteral("<MASKED-DATA>");
    }
}

// ---------------------------------------------------- requests of the PMS

bool ParseDIBClass::sendAction(const QString &action, qint32 &piResult)
{
    if (takePmsConf(action))
        return true;
    // A cancel from the PMS is sent directly; the driver's own cancels arrive below as queued
    // orders.
    if (action == QLatin1String("CancelRequest")) {
        sendCancel(piResult);
        return true;
    }
    if (action == QLatin1String("DataThrough")) {
        // An order names the request it was queued for; one that comes back
        // after that request ended must not touch the next.
        const QStringList order = attr(QStringLiteral("Cryptogram")).split(u'|');
        // The second part is the serial that queueOrder() appended. With "SendPollingRequest|7"
        // and a current serial of 8 the order is dropped, yet counts as handled. The size test
        // lets an order without a serial through, and the first part exists even for an empty
        // text, because split() then returns one empty entry.
        if (order.size() > 1 && order[1] != QString::number(m_requestSerial))
            return true;
        if (order[0] == PollOrder)
            sendPoll(piResult);
        else if (order[0] == CancelOrder)
            sendCancel(piResult);
        return true;
    }
    if (!isPayment(action))
        return false;
    payment(action, piResult);
    return true;
}

// Checks come first and the wait last, so a request that cannot be sent is refused at once instead
// of after its turn in the queue.
void ParseDIBClass::payment(const QString &action, qint32 &piResult)
{
    ActionRecord request = requestRecord();
    const QString card = text(request, "CreditcardNum").trimmed();
    if (card.isEmpty() || !IsSingleWord(card) || !HasValue(Variant(text(request, "TotalAmount"))))
        return answer(request, action, QStringLiteral("RY"), QStringLiteral("Request unsuccessfull: Invalid request data"),
                      true);
    QString sign;
    const QString digits = ConvertAmount(text(request, "TotalAmount"), sign);
    // Eight digits are the limit, so 999999.99 still passes. Text that is no amount has come back
    // as the single character "X"; it gets past this test and is caught by the sign test that
    // follows.
    if (digits.size() > 8)
        return answer(request, action, QStringLiteral("UR"), QStringLiteral("Request unsuccessfull: max. amount exceeded"),
                      true);
    if (sign == QLatin1String("X"))
        return answer(request, action, QStringLiteral("UR"), QStringLiteral("Request unsuccessfull: invalid amount"), true);
    // The amount zero goes to the payment system like any other, unless the
    // hotel chose to let the driver answer it; that answer says so.
    if (digits.toLongLong() == 0 && option(QStringLiteral("_ZeroAmount_LocalApproval")) == QLatin1String("Y")) {
        if (action == CcAuthor) {
            SetRecAttr(request, QStringLiteral("AuthNum"), QStringLiteral("LOCAL_AUTH"));
            return answer(request, action, QStringLiteral("OK"),
                          QStringLiteral("Amount 0 approved locally: nothing was authorised by the payment system"), true);
        }
        return answer(request, action, QStringLiteral("OK"),
                      QStringLiteral("Amount 0 settled locally: nothing was settled by the payment system"), true);
    }
    // Nothing above has touched the members of the outstanding request. They may be overwritten
    // only once waits() has let this one through, because the answer to the outstanding one is
    // still built from them.
    if (waits(action))
        return;
    m_request = request;
    m_pendingAction = action;
    // The numbers of the previous transaction must go before the record is built:
    // transactionRecord() sets the new invoice number, and the transaction number stays empty
    // until the system assigns one.
    m_dibTransNum.clear();
    m_invoiceNum.clear();
    const QString record = transactionRecord(action, request);
    // An authorisation starts in the first of its two stages; a settlement has only one, so its
    // first approval is already the final answer.
    sendRequest(action == CcAuthor ? StatusRequest : CcSettl, record, piResult);
}

// Besides building the record this sets m_invoiceNum, by which receiveRecord() recognises the
// answer. It must therefore run for the request that is about to be sent and for no other.
QString ParseDIBClass::transactionRecord(const QString &action, const ActionRecord &request)
{
    const bool settlement = action == CcSettl;
    DibRecord::Transaction t;
    // A settlement carries the date and time of the request where given, an authorisation the
    // current ones.
    if (settlement) {
        const QString date = text(request, "Date").trimmed();
        const QString time = text(request, "Time").trimmed();
        t.dateTime = AlignLeft(DibRecord::monthDayYear(HasText(Variant(date)) ? date : GetDateYymmdd()),
                               QStringLiteral("0"), 6)
                     + AlignLeft(HasText(Variant(time)) ? time : GetTimeHhnnss(), QStringLiteral("0"), 6);
    } else {
        t.dateTime = DibRecord::monthDayYear(GetDateYymmdd()) + GetTimeHhnnss();
    }
    const QString card = text(request, "CreditcardNum").trimmed();
    const QString audit = text(request, "AudittrialNum").trimmed();
    // The invoice is ten characters wide. Audit number "4711" becomes "0000004711". Without one,
    // guest number "12345" is filled up with the last five digits of the card; if the card is
    // shorter than that, blanks fill the rest.
    if (HasText(Variant(audit))) {
        t.invoice = AlignRight(audit, QStringLiteral("0"), 10);
    } else {
        QString invoice = text(request, "GuestNum").trimmed();
        if (invoice.size() < 10)
            invoice += card.right(10 - invoice.size());
        t.invoice = AlignLeft(invoice, QStringLiteral(" "), 10);
    }
    // Kept with its padding, because the comparison with the answer is exact.
    m_invoiceNum = t.invoice;
    t.card = card;
    const QString expiry = text(request, "ExpyDate");
    // Swaps the two halves: "1226" becomes "2612".
    t.expiry = expiry.mid(2, 2) + expiry.left(2);
    const QString track = text(request, "Track2");
    if (HasValue(Variant(track))) {
        t.entryMode = QStringLiteral("2");
        // The semicolon and the question mark are the start and end marks of track 2, which the
        // request's value is sent with.
        t.track = u';' + track.trimmed() + u'?';
    } else {
        t.entryMode = QStringLiteral("M");
    }
    const QString requestType = text(request, "RequestType");
    t.present = presentFlag(requestType);
    t.amount = ConvertAmount(text(request, "TotalAmount"), t.sign);
    t.cardType = text(request, "CardType").trimmed();
    // approved() puts an underscore before the approval code that goes to the PMS, and it is taken
    // off again here: "_123456" is sent as "123456". LOCAL_AUTH is the driver's own mark for a
    // zero amount approved without the system, so it is not passed on as an approval code.
    if (settlement) {
        const QString auth = text(request, "AuthNum");
        if (!HasValue(Variant(auth)))
            t.approval = QStringLiteral(" ");
        else if (auth == QLatin1String("LOCAL_AUTH"))
            t.approval = QString();
        else if (auth.startsWith(u'_'))
            t.approval = auth.mid(1);
        else
            t.approval = auth;
    }
    t.merchant = text(request, "MerchantId").trimmed();
    t.terminal = terminalId(requestType);
    const QString name = text(request, "GuestName").trimmed();
    const QString formatted = text(request, "GuestFormattedname").trimmed();
    // The guest name is preferred, then the formatted name; a single blank stands in the field
    // when both are empty.
    t.name = !name.isEmpty() ? name : !formatted.isEmpty() ? formatted : QStringLiteral(" ");
    if (settlement) {
        const std::optional<qint32> bits = RequestBits(requestType);
        t.stayCode = (bits && (*bits & 2)) ? QStringLiteral("13") : QStringLiteral("11");
    } else {
        // Stay dates are switched on unless the option says "N", so a missing option leaves them
        // on.
        t.stayDates = option(QStringLiteral("_Auth_DepartureDate")) != QLatin1String("N");
        t.stayCode = QStringLiteral("11");
    }
    const QString arrival = text(request, "GuestArrival").trimmed();
    const QString departure = text(request, "GuestDeparture").trimmed();
    t.arrival = HasText(Variant(arrival)) ? DibRecord::monthDayYear(arrival) : QString();
    t.departure = HasText(Variant(departure)) ? DibRecord::monthDayYear(departure) : QString();
    return settlement ? DibRecord::settlement(t) : DibRecord::authorisation(t);
}

void ParseDIBClass::sendRequest(const QString &kind, const QString &record, qint32 &piResult)
{
    markSent();
    // From here on other requests wait. The new serial makes orders that are still queued for an
    // earlier request recognisable as outdated.
    m_busy = true;
    m_requestKind = kind;
    ++m_requestSerial;
    sendRecord(record, piResult, DibRecord::masked(record));
}

// With nothing outstanding, a cancel only frees the driver. A second cancel for the same request
// is ignored, so it neither sends another record nor restarts the countdown of the polls.
void ParseDIBClass::sendCancel(qint32 &piResult)
{
    if (!m_busy)
        return endRequest();
    if (m_requestKind == CancelKind)
        return;
    // Kind and action both change, so a record that still arrives for this request ends it without
    // another answer to the PMS. The serial stays as it is, because the polls that follow belong
    // to the same request.
    m_requestKind = CancelKind;
    m_pendingAction = CancelKind;
    const QString record = DibRecord::cancel(m_dibTransNum, m_invoiceNum, text(m_request, "MerchantId").trimmed());
    sendRecord(record, piResult, DibRecord::masked(record));
    // The cancel is followed by up to three polls. If no answer comes, ticks one to three queue a
    // poll each and the fourth, about twelve seconds after the cancel, ends the request.
    m_pollCount = 3;
    m_polling->setEnabled(true);
}

void ParseDIBClass::sendPoll(qint32 &piResult)
{
    const QString record = DibRecord::poll(m_dibTransNum, text(m_request, "MerchantId").trimmed());
    // Goes to the monitor as it is, since it is built from the transaction number and the merchant
    // id alone.
    sendRecord(record, piResult, record);
}

void ParseDIBClass::endRequest()
{
    // busy() reads this flag, so it must be cleared before driverFree() is called. The other
    // members keep their old values until the next request replaces them.
    m_busy = false;
    m_polling->setEnabled(false);
    driverFree();
}

// ------------------------------------------------------ the system's answers

void ParseDIBClass::receiveRecord(const QString &record)
{
    // A short record leaves before the timer is stopped, so it does not interrupt the polling.
    if (record.size() <= DibRecord::ShortRecord)
        return;
    m_polling->setEnabled(false);
    if (!m_busy) {
        monitor(MonMessLvl3, QStringLiteral("Record ignored: no pending request"));
        return;
    }
    if (DibRecord::invoice(record) != m_invoiceNum) {
        auto mask = [](const QString &value) {
            QString maskChar;
            // The invoice may contain the last digits of the card (see transactionRecord()), so
            // both numbers are masked in the monitor line.
            qint32 keepStart = 60, keepEnd = 0;
            return MaskField(value, FieldMaskKeepLast, QStringLiteral("D="), maskChar, keepStart, keepEnd);
        };
        monitor(MonMessLvl3, QStringLiteral("Record ignored: no corresponding request. (exp:") + mask(m_invoiceNum)
                                 + QStringLiteral(" rec:") + mask(DibRecord::invoice(record)) + u')');
        return;
    }
    // Whatever its status, a record with the right invoice completes a cancel.
    if (m_requestKind == CancelKind)
        return endRequest();
    if (!DibRecord::accepted(record)) {
        // The PMS has its answer now, but the driver stays busy until the queued cancel has run
        // its course, so a waiting request does not start in between.
        answer(m_request, m_pendingAction, QStringLiteral("DN"), InvalidData, true);
        return queueOrder(CancelOrder);
    }
    switch (DibRecord::status(record)) {
    case DibRecord::Status::Approved:
        return approved(record);
    case DibRecord::Status::Referral:
        answer(m_request, m_pendingAction, QStringLiteral("RF"), QStringLiteral("Request unsuccessfull: Referral"), true);
        // A referral is the one refusal in this list that ends at once, without a cancel at the
        // system.
        return endRequest();
    case DibRecord::Status::ExpiredCard:
        answer(m_request, m_pendingAction, QStringLiteral("DN"), QStringLiteral("Request unsuccessfull: Expired Card"),
               true);
        break;
    case DibRecord::Status::NetworkTimeout:
        answer(m_request, m_pendingAction, QStringLiteral("DN"),
               QStringLiteral("Request unsuccessfull: Network Timeout"), true);
        break;
    default:
        answer(m_request, m_pendingAction, QStringLiteral("DN"), QStringLiteral("Request unsuccessfull: Decline"), true);
        break;
    }
    queueOrder(CancelOrder);
}

void ParseDIBClass::approved(const QString &record)
{
    // The first approval of an authorisation only acknowledges it. It must bring a transaction
    // number, because the polls and a later cancel name the transaction by it; without one the
    // request is declined and ended. The approval that answers a poll finds the kind StatusEnable
    // and passes on to the reply below.
    if (m_pendingAction == CcAuthor && m_requestKind == StatusRequest) {
        const QString transNum = DibRecord::transNum(record).trimmed();
        if (transNum.isEmpty()) {
            answer(m_request, CcAuthor, QStringLiteral("DN"), InvalidData, true);
            return endRequest();
        }
        m_dibTransNum = transNum;
        m_requestKind = StatusEnable;
        m_pollCount = 3;
        m_polling->setEnabled(true);
        return;
    }
    if (!isPayment(m_pendingAction)) {
        monitor(MonErrMsg, QStringLiteral("Error: unexpected request type in OK-reply to F/O: ") + m_pendingAction);
        return;
    }
    // The action is copied and the reply built before endRequest(), since m_request and
    // m_pendingAction belong to the next request once the driver is free.
    const QString action = m_pendingAction;
    ActionRecord reply = ReplyFromRequest(m_request, action);
    SetRecAttr(reply, QStringLiteral("AnswerStat"), QStringLiteral("OK"));
    SetRecAttr(reply, QStringLiteral("ClearText"), QString());
    endRequest();
    // What the request brought goes back as the PMS sent it; only the
    // system's own fields come in its code page.
    if (action == CcAuthor) {
        // The underscore marks a code that came from the system; transactionRecord() removes it
        // when the settlement sends the code back.
        SetRecAttr(reply, QStringLiteral("AuthNum"), u'_' + deviceText(action, DibRecord::approval(record).trimmed()));
    } else {
        SetRecAttr(reply, QStringLiteral("CardType"), deviceText(action, DibRecord::cardType(record).trimmed()));
        SetRecAttr(reply, QStringLiteral("TransNum"), deviceText(action, DibRecord::invoice(record).trimmed()));
    }
    raiseLocalAnswer(reply);
}

// ------------------------------------------------------------ timers, queue

void ParseDIBClass::queueOrder(const QString &order)
{
    monitor(MonMessLvl4, QStringLiteral("Write to send queue: ") + order);
    // The serial ties the order to the current request. Going through the queue, it is carried out
    // when it comes back to sendAction(), not inside the handler that asked for it.
    queueRecord(order + u'|' + QString::number(m_requestSerial), 4, false);
}

// A cancel that is already under way is left alone here, because its own countdown in
// pollingTick() ends it.
void ParseDIBClass::sendTimeoutPassed()
{
    // The PMS gets the controller's own time-out reply; the system is told
    // to drop the transaction.
    if (isPayment(m_pendingAction))
        queueOrder(CancelOrder);
    else if (m_pendingAction != CancelKind)
        endRequest();
}

void ParseDIBClass::pollingTick()
{
    try {
        // While an authorisation waits for its final answer, polls are queued without a count; the
        // send time-out limits them. Only a cancel counts its polls down.
        if (m_requestKind == StatusEnable) {
            if (m_busy)
                queueOrder(PollOrder);
            else
                endRequest();
        } else if (m_requestKind == CancelKind) {
            if (m_pollCount < 1) {
                endRequest();
            } else {
                queueOrder(PollOrder);
                --m_pollCount;
            }
        } else {
            // In another stage there is nothing to poll for, so the tick ends the request, which
            // also stops the timer.
            endRequest();
        }
    } catch (const RaisedError &error) {
        // Errors are reported here, so that they do not leave the timer's handler.
        reportError(error, QStringLiteral("moPollingTimer_Timer"));
    }
}

} // namespace qor
