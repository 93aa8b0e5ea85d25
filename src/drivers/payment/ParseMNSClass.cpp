// The MNS/MNC payment driver.
#include "drivers/payment/ParseMNSClass.h"

#include "actions/ActionAttributes.h"
#include "actions/ActionValue.h"
#include "actions/XmlLogicModule.h"
#include "core/AmountFormat.h"
#include "core/DateTimeFormat.h"
#include "core/EventLoop.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/Rounding.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "drivers/payment/MnsMessage.h"
#include "drivers/payment/PaymentReplies.h"
#include "embedded/MnsDriverTable.h"
#include "layers/DriverHost.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"

#include <algorithm>
#include <cmath>

namespace qor {

namespace {

// Exchanges XML messages with a payment server in one of three modes, which initOptions() picks:
// two EFT protocol versions and a courtesy-card mode. sendAction() checks a PMS request, refuses
// it if another is open and has a send method build the message; sendRequest() marks it pending,
// and receiveRecord() routes the reply by message kind and m_pendingAction. Replies do not name
// their request, so one that is given up leaves an entry in m_lateAnswers that catches its late
// reply. m_request and m_pendingAction must describe the pending request until endPending() runs.
const QString CpAuthor = QStringLiteral("CpAuthor");
const QString CpSettl = QStringLiteral("CpSettl");
const QString CpPayOnly = QStringLiteral("CpPayOnly");
const QString CcCourtesy = QStringLiteral("CcCourtesy");
const QString DataThrough = QStringLiteral("DataThrough");
// Courtesy requests are pending under these two names instead of CcCourtesy, because in courtesy
// mode one PMS request takes two exchanges and the replies must be told apart.
const QString CourtesyUsage = QStringLiteral("CcCourtesyUsage");
const QString CourtesyPosting = QStringLiteral("CcCourtesyPosting");
// Not an action of the PMS: it marks the driver's own message that tells the server the time-out.
const QString TimeoutSetting = QStringLiteral("TimeoutSetting");
const QString ReceiptTitle = QStringLiteral("Receipt for EFT-Transaction");
// The first two are bits tested in the request type of a courtesy request; the last is a value the
// driver writes into the messages that carry a receipt page.
constexpr qint32 ReadCardData = 128;
constexpr qint32 CardTypeCheckOnly = 4;
constexpr qint32 PrintoutNotification = 64;

const DriverTable &mnsTable()
{
    // Created at the first call and kept from then on, so the base class can hold on to the
    // reference.
    static const DriverTable table(QStringLiteral("MNS"), data::MnsDriverTable, data::MnsDriverTableSize);
    return table;
}

DriverProfile mnsProfile()
{
    DriverProfile profile;
    profile.className = QStringLiteral("ParseMNSClass");
    profile.version = QStringLiteral("3.9");
    profile.interfaceFamily = QStringLiteral("EF");
    profile.startRequestInXmlIn = true;
    profile.dataThrough = false;
    profile.keepUndelivered = false;
    profile.linkRequestType = 2;
    return profile;
}

QString textOf(const ActionRecord &record, const char *name)
{
    return GetRecAttr(record, QString::fromLatin1(name)).toString();
}

QString trimmedOf(const ActionRecord &record, const char *name)
{
    return textOf(record, name).trimmed();
}

bool hasText(const QString &text)
{
    return HasText(Variant(text));
}

void set(ActionRecord &record, const char *name, const QString &value)
{
    SetRecAttr(record, QString::fromLatin1(name), Variant(value));
}

// A reprint, a courtesy request and the time-out setting are no payments, although they use the
// same pending state.
bool isPayment(const QString &action)
{
    return action == CpAuthor || action == CpSettl || action == CpPayOnly;
}

// The request-type bits, halves to the even neighbour; 0 for an empty or
// non-numeric value and for one beyond 32 bits.
qint32 requestBits(const QString &requestType)
{
    bool numeric = false;
    const double value = requestType.trimmed().toDouble(&numeric);
    // The value is read as a floating-point number first, so "132.0" counts as 132. The fallback 0
    // means that no bit is set.
    return numeric ? RoundToInteger<qint32>(value).value_or(0) : 0;
}

} // namespace

ParseMNSClass::ParseMNSClass(QObject *parent)
    : CardPaymentDriver(mnsProfile(), mnsTable(), QStringLiteral("Request unsuccessfull: MNS is currently busy"), parent)
    , m_request(GlobalActionRecord())
{
    // Prefix of the configuration keys and also the switch between the product variants:
    // initOptions() selects courtesy mode when it reads "MNC".
    m_fktLogo = QStringLiteral("MNS");
    // The time-out announced to the server and the one its replies get.
    m_sendTimeoutS = 60;
}

ParseMNSClass::~ParseMNSClass() = default;

void ParseMNSClass::initOptions()
{
    m_reInitOnLnkErr = ReadConf(m_parsePath, QStringLiteral("ReInit_On_LnkErr"));
    m_receiptIdContent = option(QStringLiteral("_ReceiptId_Content"));
    // Receipt pages go to the PMS as messages unless the option turns this off with "Y"; with
    // notification off, paymentReply() prints them itself. The variant MNC never notifies.
    m_printoutNotify = m_fktLogo == QLatin1String("MNS")
                       && option(QStringLiteral("_DisablePrintoutNotification")) != QLatin1String("Y");
    // The prefix decides before the option does, so the protocol version has no effect in courtesy
    // mode. A version other than "1", or none, means EftV103.
    if (m_fktLogo == QLatin1String("MNC"))
        m_mode = Courtesy;
    else
        m_mode = option(QStringLiteral("_ProtocolVersion")) == QLatin1String("1") ? EftV105 : EftV103;
    // From Init on: an outstanding request always ends, link or no link.
    initCardPayment();
}

// Answers named conditions from the current mode and receipt setting, so it depends on
// initOptions() having run. A name it does not know counts as fulfilled.
bool ParseMNSClass::schemaCondition(const QString &name) const
{
    if (name == QLatin1String("Eft"))
        return m_mode != Courtesy;
    if (name == QLatin1String("Courtesy"))
        return m_mode == Courtesy;
    if (name == QLatin1String("Audit"))
        return m_receiptIdContent != QLatin1String("G");
    if (name == QLatin1String("V105"))
        return m_mode == EftV105;
    return true;
}

// The reprint is left out because it has no reply to the PMS, not even for a refusal.
bool ParseMNSClass::repliesTo(const QString &action) const
{
    return isPayment(action) || action == CcCourtesy;
}

QString ParseMNSClass::GetMonMask(const Variant &psBuffer)
{
    auto [line, record] = monitorLineAndRecord(psBuffer);
    // A plain text is masked as a whole. In an array only the record part is masked and put back
    // into the line; an empty record is skipped, since Qt would match it at every position.
    if (!psBuffer.isArray())
        return MnsMessage::Masked(line);
    return record.isEmpty() ? line : line.replace(record, MnsMessage::Masked(record));
}

// ------------------------------------------------------------- simulation

QString ParseMNSClass::SampleReply(const QString &schemaAction)
{
    const QString declaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>");
    const QString stamp = nowTimeStamp();
    // Only CpPayOnly gets a full terminal reply; the other actions get the answer to the time-out
    // setting.
    if (schemaAction != CpPayOnly)
        return declaration + QStringLiteral("<xEFTGlobalData TimeStamp=\"%1\"><EftData Timeout=\"300\"/></xEFTGlobalData>").arg(stamp);
    MnsMessage message(QStringLiteral("xLiteRs"), {{QStringLiteral("TimeStamp"), stamp}, {QStringLiteral("PosSeqNumber"), QStringLiteral("1")}});
    message.add(QStringLiteral("EftData"),
                {{QStringLiteral("Success"), QStringLiteral("OK")},
                 {QStringLiteral("Status"), QStringLiteral("0")},
                 {QStringLiteral("Message"), QStringLiteral("Approved")},
                 {QStringLiteral("Amount"), QStringLiteral("1000")},
                 {QStringLiteral("EFTId"), QStringLiteral("1")},
                 {QStringLiteral("PosTime"), stamp},
                 {QStringLiteral("EFTTime"), stamp},
                 {QStringLiteral("CardNumber"), QStringLiteral("999999******0000")},
                 {QStringLiteral("CardValid"), QStringLiteral("9912")},
                 {QStringLiteral("AID_Version"), QStringLiteral("1")},
                 {QStringLiteral("CardName"), QStringLiteral("TESTCARD")},
                 {QStringLiteral("UsageMethod"), QStringLiteral("1")},
                 {QStringLiteral("UsageMethodName"), QStringLiteral("Test")},
                 {QStringLiteral("UsageIsPayment"), QStringLiteral("1")},
                 {QStringLiteral("BranchCode"), QStringLiteral("1")},
                 {QStringLiteral("AppCrypt"), QStringLiteral("0000000000000000")},
                 {QStringLiteral("AuthCode"), QStringLiteral("123456")},
                 {QStringLiteral("CVM"), QStringLiteral("0")},
                 {QStringLiteral("EnableCheckPerson"), QStringLiteral("NO")},
                 {QStringLiteral("EnableSignature"), QStringLiteral("NO")},
                 {QStringLiteral("ManisonFileID"), QStringLiteral("1")}});
    // Receipt lines as the server separates them; written after the
    // attributes so that the references stay as they are.
    return message.text().replace(
        QStringLiteral("/></xLiteRs>"),
        QStringLiteral(" ControlReceipt=\"TEST RECEIPT&#xD;&#xA;CONTROL COPY\" CustomerReceipt=\"TEST RECEIPT&#xD;&#xA;CUSTOMER COPY\"/></xLiteRs>"));
}

// ------------------------------------------------------------- values

QString ParseMNSClass::AmountDigits(const QString &amount, bool &negative)
{
    QString value = amount.trimmed();
    // The sign must be read before the sign characters are removed. It later selects the
    // transaction code, while the amount is sent without it.
    negative = value.startsWith(u'-');
    value.remove(u'-');
    value.remove(u'+');
    if (!HasNumber(Variant(value), true))
        return QStringLiteral("0");
    QString digits;
    if (!AmountToField(value, digits, 20, 2, false) && digits.trimmed() == QLatin1String("0")) {
        // Beyond the range of the currency arithmetic: the size of the
        // amount still decides, so that it is refused, never sent as 0.
        bool numeric = false;
        // A non-zero number is recalculated in floating point. It may lose exact digits but keeps
        // its length: 10 to the power of 30 gives 33 digits, more than the 20 that checkAmount()
        // allows. A true zero stays "0".
        const double number = Variant(value).numericForm().value_or(0.0);
        numeric = number != 0.0;
        if (numeric)
            digits = QString::number(std::fabs(number) * 100.0, 'f', 0);
    }
    digits = digits.trimmed();
    return digits.isEmpty() ? QStringLiteral("0") : digits;
}

// "1226" becomes "2612". A short value is filled with zeros first, so "12" turns into "1200" and
// then "0012"; if the result is not four characters long, "0000" is returned.
QString ParseMNSClass::ExpiryToYymm(const QString &expiry)
{
    const QString four = AlignLeft(expiry.trimmed(), QStringLiteral("0"), 4);
    return four.size() == 4 ? four.mid(2, 2) + four.left(2) : QStringLiteral("0000");
}

// The code depends on mode, action and sign, and a negative amount is tested before a second
// authorisation. In EftV105 an authorisation is 400, one with a second amount 402, and a negative
// one 401 in either case. The result also names the receipt option that receiptEnabled() reads. An
// action that is no payment gives -1.
qint16 ParseMNSClass::TransactionCode(qint16 mode, const QString &action, bool negative, bool secondAuth)
{
    if (action == CpAuthor) {
        if (mode == EftV105)
            return negative ? 401 : secondAuth ? 402 : 400;
        return negative ? 101 : 100;
    }
    if (action == CpSettl)
        return negative ? 1 : mode == EftV105 ? 403 : 109;
    if (action == CpPayOnly)
        return negative ? 1 : 0;
    return -1;
}

// With setting "B", guest "123" and audit number "45" give "12345". Another setting, or empty
// numbers, give "0", so the field is never empty.
QString ParseMNSClass::receiptId(const QString &guest, const QString &audit) const
{
    QString id;
    if (m_receiptIdContent == QLatin1String("G"))
        id = guest.trimmed();
    else if (m_receiptIdContent == QLatin1String("A"))
        id = audit.trimmed();
    else if (m_receiptIdContent == QLatin1String("B"))
        id = guest.trimmed() + audit.trimmed();
    if (id.isEmpty())
        id = QStringLiteral("0");
    // A long id loses its beginning, so with "B" the audit number at the end is kept before the
    // guest number.
    return id.right(20);
}

QString ParseMNSClass::nowTimeStamp()
{
    // Date, time and three fixed zeros in the place of the milliseconds, 17 digits in all.
    return GetDateYyyymmdd() + GetTimeHhnnss() + QStringLiteral("000");
}

// Fills an empty date or time in the record passed in, so the message and the record agree on
// them. The request's date has no century, which is why GetCentury() goes in front.
QString ParseMNSClass::requestTimeStamp(ActionRecord &request)
{
    if (!hasText(textOf(request, "Date")))
        set(request, "Date", GetDateYymmdd());
    if (!hasText(textOf(request, "Time")))
        set(request, "Time", GetTimeHhnnss());
    return GetCentury() + textOf(request, "Date") + textOf(request, "Time") + QStringLiteral("000");
}

// ---------------------------------------------------- requests of the PMS

bool ParseMNSClass::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("LinkPmsConf")) {
        pmsConf(piResult);
        return true;
    }
    if (action == QLatin1String("CancelRequest")) {
        // The server is not told: its answer to the cancelled request may
        // still come.
        releaseUnanswered();
        return true;
    }
    if (action == DataThrough) {
        reprint(piResult);
        return true;
    }
    if (action == CcCourtesy) {
        courtesy(piResult);
        return true;
    }
    if (!isPayment(action))
        return false;
    payment(action, piResult);
    return true;
}

void ParseMNSClass::pmsConf(qint32 &piResult)
{
    const bool numeric = numericWhole(attr(QStringLiteral("DefRef1"))).has_value();
    takePmsConf(QStringLiteral("LinkPmsConf"));
    // Only a whole number in DefRef1 leads to a new announcement. Courtesy mode needs none,
    // because the header of its messages carries the time-out each time.
    if (!numeric || m_mode == Courtesy)
        return;
    // The server learns the new time-out once the outstanding request is
    // over, at the latest when its time-out has passed.
    if (paymentPending())
        m_timeoutSettingOwed = true;
    else
        sendTimeoutSetting(piResult);
}

bool ParseMNSClass::checkAmount(const ActionRecord &request, const QString &action, const QString &amount)
{
    // This test must come first: AmountDigits() turns text that is no number into "0", and the
    // request would go out with amount zero.
    if (!HasNumber(Variant(amount.trimmed()), true)) {
        answer(request, action, QStringLiteral("UR"), QStringLiteral("Request unsuccessfull: invalid amount"), true);
        return false;
    }
    bool negative = false;
    // The sign is not needed here, only the number of digits, since 20 is the most that is sent.
    if (AmountDigits(amount, negative).size() > 20) {
        answer(request, action, QStringLiteral("UR"), QStringLiteral("Request unsuccessfull: max. amount exceeded"), true);
        return false;
    }
    return true;
}

// Decides whether a new request is refused. A request sent while only the time-out setting is open
// takes over m_pending and m_pendingAction; the answer to the setting is then recognised by its
// kind.
bool ParseMNSClass::paymentPending() const
{
    // The time-out setting holds back no request of the PMS: its reply is
    // told apart from theirs and ends nothing else.
    return m_pending && m_pendingAction != TimeoutSetting;
}

// Refuses the request and returns true when its reply could not be told from another one. That is
// so while a request is open, and also while a released one of the same reply kind is still owed
// an answer: tookLateAnswer() would take the new request's reply for the late one.
bool ParseMNSClass::refusedBusy(const ActionRecord &request, const QString &action)
{
    // CcCourtesy is first sent as CourtesyUsage, whose reply kind depends on the mode.
    const QString kind = answerKind(action == CcCourtesy ? CourtesyUsage : action);
    if (paymentPending())
        monitor(MonMessLvl2, QStringLiteral("Warning: request refused while ") + m_pendingAction + QStringLiteral(" is pending"));
    else if (lateAnswerOwed(kind))
        monitor(MonMessLvl2, QStringLiteral("Warning: request refused while the answer to a released ")
                                 + m_lateAnswers.first().action + QStringLiteral(" may still come"));
    else
        return false;
    // Unlike a request that has to wait, this one gets its answer at once and is not kept.
    answer(request, action, QStringLiteral("UR"),
           QStringLiteral("Request unsuccessfull: ") + m_fktLogo + QStringLiteral(" is currently busy"), true);
    return true;
}

void ParseMNSClass::payment(const QString &action, qint32 &piResult)
{
    // Two forms of the same request are used: this one, prepared for the device, builds the
    // message, while asSent is used for refusals.
    ActionRecord request = requestRecord(action);
    // A refusal gives the PMS back its own values, not the device's form of
    // them.
    const ActionRecord asSent = requestAsSent();
    // Only a settlement needs the card number from the PMS; for the other two payments the reply
    // brings it.
    if (action == CpSettl && !IsSingleWord(textOf(request, "CreditcardNum")))
        return answer(asSent, action, QStringLiteral("RY"),
                      QStringLiteral("Request unsuccessfull: Invalid creditcard number"), true);
    if (!checkAmount(asSent, action, textOf(request, "TotalAmount")))
        return;
    // A second amount can be sent only in EftV105, which has a transaction code for it. In EftV103
    // a numeric one is refused with a text that names both amounts.
    if (action == CpAuthor && m_mode == EftV103) {
        const QString second = textOf(request, "SecondAuth").trimmed();
        if (HasNumber(Variant(second), false))
            return answer(asSent, action, QStringLiteral("UR"),
                          TopUpRefusalText(textOf(request, "TotalAmount"), second), true);
    }
    // The last check before sending. Up to here m_request is unchanged, so a refusal does not
    // disturb the request that is pending.
    if (refusedBusy(asSent, action))
        return;
    if (action == CpAuthor)
        sendAuthorisation(request, piResult);
    else if (action == CpSettl)
        sendSettlement(request, piResult);
    else
        sendPayOnly(request, piResult);
}

void ParseMNSClass::courtesy(qint32 &piResult)
{
    ActionRecord request = requestRecord(CcCourtesy);
    // A refusal gives the PMS back its own values, without the request type.
    ActionRecord refusal = requestAsSent();
    set(refusal, "RequestType", QString());
    // Outside courtesy mode the card has to be read at the terminal, so bit 128 is required:
    // request type 132 (128 + 4) passes, 4 alone is refused.
    if (m_mode != Courtesy && !(requestBits(textOf(request, "RequestType")) & ReadCardData))
        return answer(refusal, CcCourtesy, QStringLiteral("UR"),
                      QStringLiteral("Request unsuccessfull: invalid requesttype"), true);
    if (refusedBusy(refusal, CcCourtesy))
        return;
    if (m_mode == Courtesy)
        sendCourtesyIdentification(request, piResult);
    else
        sendCourtesyRequest(request, piResult);
}

// Reprints the last receipt through the terminal. A DataThrough whose DefRef1 is not "EFT" is none
// of this driver's business and is dropped without a monitor line.
void ParseMNSClass::reprint(qint32 &piResult)
{
    ActionRecord request = requestRecord(QStringLiteral("DataThrough"));
    if (trimmedOf(request, "DefRef1") != QLatin1String("EFT"))
        return;
    if (textOf(request, "DefRef3") != QLatin1String("REPRINT_RECEIPT")) {
        monitor(MonMessLvl2, QStringLiteral("Received unexpected request (DataThrough->DefRef3)"));
        return;
    }
    // The reply of a reprint is of the same kind as that of a payment, so it is held back by a
    // late answer in the same way.
    if (!paymentPending() && lateAnswerOwed(answerKind(DataThrough))) {
        monitor(MonMessLvl2, QStringLiteral("Warning: receipt reprint refused while the answer to a released ")
                                 + m_lateAnswers.first().action + QStringLiteral(" may still come"));
        return;
    }
    if (paymentPending()) {
        // A reprint has no reply to carry a refusal: the line says it.
        monitor(MonMessLvl2, QStringLiteral("Warning: receipt reprint refused while ") + m_pendingAction
                                 + QStringLiteral(" is pending"));
        return;
    }
    sendReprint(request, piResult);
}

// All messages to the server go through here. The pending state is set first and taken back when
// the send fails. m_request is not set here: a caller that sends a PMS request stores it
// beforehand.
void ParseMNSClass::sendRequest(const QString &action, const QString &message, qint32 &piResult, bool maskMonitor)
{
    m_pending = true;
    m_pendingAction = action;
    markSent();
    // piResult may already carry bits from earlier steps, so only those that this send adds are
    // judged. With 2 before and 6 after, the new bit is 4 and the request is released; bits that
    // were set before do not count as a failure of this send.
    const qint32 before = piResult;
    sendRecord(message, piResult, maskMonitor ? MnsMessage::Masked(message) : QString());
    // Not sent (by the transport, an expired enquiry, any other failure):
    // no reply can come, so the next request need not wait for one.
    if ((piResult & ~before) & (1 | 4 | 8))
        m_pending = false;
}

// Ends the current request and, if a time-out setting was held back, sends it. That makes
// m_pending true again and changes m_pendingAction, so callers must read the action before they
// call this.
void ParseMNSClass::endPending()
{
    m_pending = false;
    if (m_timeoutSettingOwed && m_mode != Courtesy) {
        // Cleared before the send, so one delay leads to one message. No caller waits for the
        // result, hence the local word.
        m_timeoutSettingOwed = false;
        qint32 word = 0;
        sendTimeoutSetting(word);
    }
}

void ParseMNSClass::sendTimeoutPassed()
{
    monitor(MonMessLvl3, QStringLiteral("No reply to ") + m_pendingAction + QStringLiteral(" within ")
                             + QString::number(m_sendTimeoutS) + QStringLiteral("s; request released"));
    releaseUnanswered();
}

// Gives the text that marks the reply to an action. It must agree with the branches of
// receiveRecord(); otherwise a late answer would be entered under a kind that never arrives.
QString ParseMNSClass::answerKind(const QString &action) const
{
    if (action == TimeoutSetting)
        return QStringLiteral("xEFTGlobalData");
    if (action == CourtesyPosting || (action == CourtesyUsage && m_mode == Courtesy))
        return QStringLiteral("EftResponse");
    return QStringLiteral("xLiteRs");
}

// Tests the same texts in the same order as receiveRecord(). An empty result means an unknown
// record, which matches no late answer.
QString ParseMNSClass::kindOf(const QString &message)
{
    // In the order the replies are told apart.
    for (const char *kind : {"xEFTGlobalData", "xLiteRs", "EftResponse"})
        if (message.contains(QLatin1String(kind)))
            return QLatin1String(kind);
    return QString();
}

void ParseMNSClass::releaseUnanswered()
{
    if (m_pending) {
        // The messages carry nothing that names their request, and the
        // server answers in order: the next answer of this kind is the
        // released request's. The server was told the send time-out, so
        // an answer later than that again is no longer waited for.
        constexpr qsizetype MaxOwed = 8;
        // The list holds at most eight entries; the oldest gives way, as its answer is the least
        // likely still to come.
        if (m_lateAnswers.size() >= MaxOwed)
            m_lateAnswers.removeFirst();
        // With the default time-out of 60 seconds the entry is valid for 60 seconds from now. It
        // must be added before endPending(), which may replace m_pendingAction.
        m_lateAnswers.append({answerKind(m_pendingAction), m_pendingAction, nowMs() + qint64(m_sendTimeoutS) * 1000});
    }
    endPending();
}

// Being const, this form skips expired entries instead of removing them, and it looks at late
// answers of every kind.
bool ParseMNSClass::lateAnswerOwed() const
{
    const qint64 now = nowMs();
    return std::any_of(m_lateAnswers.cbegin(), m_lateAnswers.cend(),
                       [now](const LateAnswer &late) { return now < late.untilMs; });
}

void ParseMNSClass::forgetStaleLateAnswers()
{
    const qint64 now = nowMs();
    // The exact counterpart of the test above: an entry counts while now is below untilMs and is
    // removed from that moment on.
    m_lateAnswers.removeIf([now](const LateAnswer &late) { return now >= late.untilMs; });
}

// Looks for one reply kind only, so a time-out setting whose answer is missing does not hold up
// payments.
bool ParseMNSClass::lateAnswerOwed(const QString &kind)
{
    forgetStaleLateAnswers();
    return std::any_of(m_lateAnswers.cbegin(), m_lateAnswers.cend(),
                       [&kind](const LateAnswer &late) { return late.kind == kind; });
}

// Takes a record for the answer to a released request and returns true when there is one, so that
// receiveRecord() stops there. Expired entries go first, because an old one would otherwise take
// the reply of the current request.
bool ParseMNSClass::tookLateAnswer(const QString &message)
{
    forgetStaleLateAnswers();
    const QString kind = kindOf(message);
    // Finds the oldest entry of the kind, which fits the order in which the server answers; one
    // record settles one entry.
    const auto late = std::find_if(m_lateAnswers.begin(), m_lateAnswers.end(),
                                   [&kind](const LateAnswer &owed) { return owed.kind == kind; });
    if (kind.isEmpty() || late == m_lateAnswers.end())
        return false;
    // Copied before the entry is erased, because the iterator is not valid afterwards.
    const QString action = late->action;
    m_lateAnswers.erase(late);
    if (!m_pending)
        monitor(MonMessLvl3, QStringLiteral("Warning: received unexpected request reply(no pending request)"));
    else
        monitor(MonMessLvl3, QStringLiteral("Warning: received late reply to ") + action
                                 + QStringLiteral(" after its time-out: reply ignored"));
    // The server answers: it is there.
    if (kind == QLatin1String("xEFTGlobalData"))
        raiseLinkAliveWhileStarting();
    return true;
}

namespace {

// An EFT request of the terminal server: the request's store and
// workstation, the receipt id, the time stamp, the amount (none: not
// written), the transaction code and the info text, then what the request
// adds.
QString liteRequest(const ActionRecord &request, const QString &stamp, const QString &receipt,
                    const std::optional<QString> &amount, qint16 code, const QString &info,
                    const MnsMessage::Attributes &more = {})
{
    MnsMessage message(QStringLiteral("xLiteRq"), {{QStringLiteral("TimeStamp"), stamp}});
    MnsMessage::Attributes data{{QStringLiteral("StoreId"), textOf(request, "PathId")},
                                {QStringLiteral("PosId"), textOf(request, "WSNum")},
                                {QStringLiteral("ReceiptId"), receipt},
                                {QStringLiteral("TimeStamp"), stamp}};
    // An absent amount leaves the attribute out, which is different from sending "0"; the reprint
    // and the courtesy request use this.
    if (amount)
        data.append({QStringLiteral("Amount"), *amount});
    data.append({QStringLiteral("TransactionCode"), QString::number(code)});
    data.append({QStringLiteral("Info"), info});
    message.add(QStringLiteral("PosData"), data + more);
    return message.text();
}

} // namespace

QString ParseMNSClass::requestReceiptId(const ActionRecord &request) const
{
    return receiptId(textOf(request, "GuestNum"), textOf(request, "AudittrialNum"));
}

// With a second amount, that amount is sent instead of the total: in EftV105 a total of 100 and a
// second amount of 25 are sent as "2500" with code 402.
void ParseMNSClass::sendAuthorisation(const ActionRecord &request, qint32 &piResult)
{
    m_request = request;
    const QString second = textOf(request, "SecondAuth");
    const bool withSecond = hasText(second);
    bool negative = false;
    const QString amount = AmountDigits(withSecond ? second : textOf(request, "TotalAmount"), negative);
    const qint16 code = TransactionCode(m_mode, CpAuthor, negative, withSecond);
    MnsMessage::Attributes more;
    // These two codes refer to an earlier authorisation. Its TransactionData went to the PMS in
    // the Cryptogram field (see paymentReply()) and is sent back from there.
    if (m_mode == EftV105 && (code == 401 || code == 402))
        more.append({QStringLiteral("TransactionData"), textOf(request, "Cryptogram")});
    sendRequest(CpAuthor,
                liteRequest(request, nowTimeStamp(), requestReceiptId(request), amount, code,
                            CpAuthor + u'_' + textOf(request, "SequenceNum"), more),
                piResult, true);
}

// Takes the request by value, because requestTimeStamp() may fill in its date and time for the
// message.
void ParseMNSClass::sendSettlement(ActionRecord request, qint32 &piResult)
{
    m_request = request;
    const QString stamp = requestTimeStamp(request);
    bool negative = false;
    const QString amount = AmountDigits(textOf(request, "TotalAmount"), negative);
    const QString cryptogram = textOf(request, "Cryptogram");
    const QString card = textOf(request, "CreditcardNum");
    const QString expiry = textOf(request, "ExpyDate");
    MnsMessage::Attributes more;
    // The stored transaction data is preferred in EftV105. Otherwise card and expiry are sent in
    // track form: card "1111" with expiry "1226" gives "1111=2612". Only a negative amount that
    // lacks the card or the expiry goes without either; a positive one without an expiry is sent
    // with "0000".
    if (m_mode == EftV105 && hasText(cryptogram))
        more.append({QStringLiteral("TransactionData"), cryptogram});
    else if (!((!hasText(card) || !hasText(expiry)) && negative))
        more.append({QStringLiteral("Track2Data"), card + u'=' + ExpiryToYymm(expiry)});
    sendRequest(CpSettl,
                liteRequest(request, stamp, requestReceiptId(request), amount,
                            TransactionCode(m_mode, CpSettl, negative, false),
                            CpSettl + u'_' + textOf(request, "SequenceNum") + u'_' + textOf(request, "AudittrialNum"),
                            more),
                piResult, true);
}

// Sends no card data, since card number, expiry and card type are taken from the reply.
void ParseMNSClass::sendPayOnly(ActionRecord request, qint32 &piResult)
{
    m_request = request;
    const QString stamp = requestTimeStamp(request);
    bool negative = false;
    const QString amount = AmountDigits(textOf(request, "TotalAmount"), negative);
    sendRequest(CpPayOnly,
                liteRequest(request, stamp, requestReceiptId(request), amount,
                            TransactionCode(m_mode, CpPayOnly, negative, false),
                            CpPayOnly + u'_' + textOf(request, "SequenceNum") + u'_' + textOf(request, "AudittrialNum")),
                piResult, true);
}

// Names no amount and no particular receipt. The code 14 appears again in reprintReply(), where it
// selects the receipt options, so both places must be changed together.
void ParseMNSClass::sendReprint(const ActionRecord &request, qint32 &piResult)
{
    m_request = request;
    sendRequest(DataThrough,
                liteRequest(request, nowTimeStamp(), receiptId(QStringLiteral("0"), QStringLiteral("0")), std::nullopt,
                            14, QStringLiteral("DataThrough_REPRINT_RECEIPT")),
                piResult, true);
}

// The form of the courtesy request for the two EFT modes: one exchange without an amount,
// completed by courtesyReply().
void ParseMNSClass::sendCourtesyRequest(ActionRecord request, qint32 &piResult)
{
    m_request = request;
    const QString stamp = requestTimeStamp(request);
    sendRequest(CourtesyUsage,
                liteRequest(request, stamp, requestReceiptId(request), std::nullopt, 10,
                            CcCourtesy + u'_' + textOf(request, "SequenceNum") + u'_' + textOf(request, "AudittrialNum")),
                piResult, true);
}

namespace {

MnsMessage::Attributes posHeader(const QString &messageId, const ActionRecord &request, const QString &stamp,
                                 const QString &receipt, qint32 timeoutS)
{
    return {{QStringLiteral("MessageId"), messageId},
            {QStringLiteral("StoreId"), textOf(request, "PathId")},
            {QStringLiteral("PosId"), textOf(request, "WSNum")},
            {QStringLiteral("CashierId"), QStringLiteral("1")},
            {QStringLiteral("TimeStamp"), stamp},
            {QStringLiteral("ReceiptId"), receipt},
            {QStringLiteral("TimeOut"), QString::number(timeoutS)},
            {QStringLiteral("ReTransmit"), QStringLiteral("0")},
            {QStringLiteral("TrnNumber"), textOf(request, "AudittrialNum")}};
}

} // namespace

// First of the two steps in courtesy mode: it asks what the card may be used for.
// identificationReply() then answers the PMS or goes on with sendCourtesyTransaction().
void ParseMNSClass::sendCourtesyIdentification(ActionRecord request, qint32 &piResult)
{
    m_request = request;
    // The audit number becomes the transaction number in the header, so the guest number takes its
    // place when it is missing.
    if (!hasText(textOf(request, "AudittrialNum")))
        set(request, "AudittrialNum", textOf(request, "GuestNum"));
    const QString stamp = requestTimeStamp(request);
    const QString track2 = textOf(request, "Track2");
    // Decides two fields together: the track is passed on as read, with CardReadByMCR "1", or is
    // put together from card number and expiry, with "0".
    const bool read = hasText(track2);
    const QString trackData = read ? track2
                                   : textOf(request, "CreditcardNum") + u'='
                                         + AlignLeft(textOf(request, "ExpyDate").trimmed(), QStringLiteral("0"), 4);
    MnsMessage message(QStringLiteral("PosRequest"), {{QStringLiteral("TimeStamp"), stamp}});
    message.add(QStringLiteral("PosHeader"),
                posHeader(QStringLiteral("xMgsIdentificationRq"), request, stamp,
                          requestReceiptId(request), m_sendTimeoutS));
    message.add(QStringLiteral("PosData"), {{QStringLiteral("CardTrack1Available"), QStringLiteral("0")},
                                            {QStringLiteral("CardTrack1Data"), QString()},
                                            {QStringLiteral("CardTrack2Available"), QStringLiteral("1")},
                                            {QStringLiteral("CardTrack2Data"), trackData},
                                            {QStringLiteral("CardTrack3Available"), QStringLiteral("0")},
                                            {QStringLiteral("CardTrack3Data"), QString()},
                                            {QStringLiteral("CardReadByMCR"), read ? QStringLiteral("1") : QStringLiteral("0")}});
    message.add(QStringLiteral("PosTrailer"), {{QStringLiteral("MessageChecksum"), QStringLiteral("0000")}});
    sendRequest(CourtesyUsage, message.text(), piResult, true);
}

// Second step in courtesy mode: posts the usage that the identification found. The new m_request
// already holds the card usage and type, so postingReply() can give them to the PMS.
void ParseMNSClass::sendCourtesyTransaction(ActionRecord request, const QString &usageMethod, qint32 &piResult)
{
    m_request = request;
    const QString stamp = requestTimeStamp(request);
    bool negative = false;
    MnsMessage message(QStringLiteral("PosRequest"), {{QStringLiteral("TimeStamp"), stamp}});
    message.add(QStringLiteral("PosHeader"),
                posHeader(QStringLiteral("xMgsTransactionRq"), request, stamp,
                          requestReceiptId(request), m_sendTimeoutS));
    message.add(QStringLiteral("PosData"),
                {{QStringLiteral("CardNumber"), trimmedOf(request, "CreditcardNum")},
                 {QStringLiteral("CardReadByMCR"), hasText(textOf(request, "Track2")) ? QStringLiteral("1") : QStringLiteral("0")},
                 {QStringLiteral("TransactionReferenceAvailable"), QStringLiteral("1")},
                 {QStringLiteral("TransactionReferenceData"), trimmedOf(request, "AudittrialNum")},
                 {QStringLiteral("Amount"), AmountDigits(textOf(request, "TotalAmount"), negative)},
                 {QStringLiteral("AuthorizationAlways"), QStringLiteral("0")},
                 {QStringLiteral("UsageMethod"), usageMethod.trimmed()},
                 {QStringLiteral("TransactionType"), QStringLiteral("0")},
                 {QStringLiteral("ExtendedType"), QStringLiteral("0")}});
    message.add(QStringLiteral("PosTrailer"), {{QStringLiteral("MessageChecksum"), QStringLiteral("0000")}});
    sendRequest(CourtesyPosting, message.text(), piResult, true);
}

void ParseMNSClass::sendTimeoutSetting(qint32 &piResult)
{
    MnsMessage message(QStringLiteral("xPOSGlobalData"), {{QStringLiteral("TimeStamp"), nowTimeStamp()}});
    message.add(QStringLiteral("PosData"), {{QStringLiteral("Timeout"), QString::number(m_sendTimeoutS)}});
    // The only message that is not masked for the monitor, as it holds nothing but a time stamp
    // and the time-out.
    sendRequest(TimeoutSetting, message.text(), piResult, false);
}

// In the EFT modes the link normally counts as alive when the answer to the time-out setting
// arrives. Courtesy mode has no such message, so the link is reported alive at once.
void ParseMNSClass::closeLinkStart(qint32 &piResult)
{
    if (m_mode == Courtesy) {
        raiseLinkAliveWhileStarting();
        return;
    }
    // A time-out setting that an outstanding request holds back goes out
    // when that request is over; the link does not wait for it.
    if (paymentPending())
        m_timeoutSettingOwed = true;
    else
        sendTimeoutSetting(piResult);
    // Here nothing will confirm the link soon: the setting is held back, or the configuration says
    // not to wait for its answer.
    if (m_reInitOnLnkErr == QLatin1String("N") || m_timeoutSettingOwed)
        raiseLinkAliveWhileStarting();
}

// ------------------------------------------------------ the replies

void ParseMNSClass::receiveRecord(const QString &record)
{
    if (!hasText(record))
        return;
    // The answer of a request released without it completes no other.
    if (tookLateAnswer(record))
        return;
    if (!m_pending) {
        monitor(MonMessLvl3, QStringLiteral("Warning: received unexpected request reply(no pending request)"));
        return;
    }
    if (record.contains(QLatin1String("xEFTGlobalData"))) {
        // Only the time-out setting is answered so; a late answer to an
        // earlier one must not end a payment that is still outstanding.
        if (m_pendingAction == TimeoutSetting)
            endPending();
        else
            monitor(MonMessLvl3, QStringLiteral("Warning: received unexpected request reply - request was ")
                                     + m_pendingAction);
        // The answer proves that the server is there, whether or not it belonged to the pending
        // action.
        raiseLinkAliveWhileStarting();
        return;
    }
    if (record.contains(QLatin1String("xLiteRs"))) {
        terminalReply(record);
        return;
    }
    // Both courtesy steps are answered with this kind, so the pending action decides which one it
    // is.
    if (record.contains(QLatin1String("EftResponse"))) {
        if (m_pendingAction == CourtesyUsage && m_mode == Courtesy)
            identificationReply(record);
        else if (m_pendingAction == CourtesyPosting)
            postingReply(record);
        else
            monitor(MonMessLvl3, QStringLiteral("Warning: received unexpected request reply - request was ")
                                     + m_pendingAction);
        return;
    }
    monitor(MonMessLvl3, QStringLiteral("Warning: received unknown record"));
}

// Payments, reprints and courtesy requests of the EFT modes share one reply kind, so the pending
// action selects the handler. A reply that fits none of them is only noted and leaves the request
// pending.
void ParseMNSClass::terminalReply(const QString &message)
{
    if (isPayment(m_pendingAction)) {
        bool negative = false;
        // Called for the sign alone; the digits are not used. The code is worked out again because
        // it is not stored with the request.
        AmountDigits(textOf(m_request, "TotalAmount"), negative);
        paymentReply(message, TransactionCode(m_mode, m_pendingAction, negative, hasText(textOf(m_request, "SecondAuth"))));
    } else if (m_pendingAction == DataThrough) {
        reprintReply(message);
    } else if (m_pendingAction == CourtesyUsage && m_mode != Courtesy) {
        courtesyReply(message);
    } else {
        monitor(MonMessLvl3, QStringLiteral("Warning: received unexpected request reply - request was ")
                                 + m_pendingAction);
    }
}

namespace {

QString cardNumberOf(const QString &message)
{
    QString card = MnsMessage::Attr(message, QStringLiteral("CardNumber"));
    // The masked places are removed, not replaced: "999999******0000" becomes "9999990000", which
    // is shorter than the real number.
    return card.remove(u'*');
}

QString expiryOf(const QString &message)
{
    const QString valid = MnsMessage::Attr(message, QStringLiteral("CardValid"));
    // A value without a single digit counts as missing. The expiry is then derived from the
    // current date moved on by AddDate(), so the PMS still gets a date in yyMM form.
    if (!GetDigits(valid).isEmpty())
        return valid;
    return AddDate(EventLoop::current().now(), 1, 0, 0).toString(QStringLiteral("yyMM"));
}

QString statusText(const QString &message)
{
    // Joins text and code, for example "Declined (5)".
    return MnsMessage::Attr(message, QStringLiteral("Message")) + QStringLiteral(" (")
           + MnsMessage::Attr(message, QStringLiteral("Status")) + u')';
}

} // namespace

void ParseMNSClass::raiseReply(const ActionRecord &reply)
{
    raiseAction(reply);
}

// Order matters in this method: the reply is built first, receipt notifications go out next, then
// the request is ended, the reply is raised and, without notification, the receipts are printed.
void ParseMNSClass::paymentReply(const QString &message, qint16 code)
{
    // Copied because endPending() may put the time-out setting in its place. The reply is built
    // from m_request before notifyPrintout() writes page text and printer port into it.
    const QString action = m_pendingAction;
    ActionRecord reply = ReplyFromRequest(m_request, action);
    const QString success = MnsMessage::Attr(message, QStringLiteral("Success"));
    const bool approved = success == QLatin1String("OK");
    // A settlement gives the PMS back its own card data; for the others the terminal read the
    // card.
    if (action != CpSettl) {
        set(reply, "CreditcardNum", cardNumberOf(message));
        set(reply, "ExpyDate", expiryOf(message));
        set(reply, "CardType", cardTypeOf(MnsMessage::Attr(message, QStringLiteral("ManisonFileID"))));
    }
    set(reply, "ClearText", MnsMessage::Attr(message, QStringLiteral("Message")));
    if (action != CpAuthor) {
        QString archive = MnsMessage::Attr(message, QStringLiteral("ArchiveRef"));
        // A longer reference loses its first twelve characters and keeps up to twenty after them,
        // so one of 32 characters is reduced to its last twenty.
        if (archive.size() > 20)
            archive = archive.mid(12, 20);
        set(reply, "TransNum", archive);
    }
    // A refused CpPayOnly gets neither field, while an authorisation gets both whatever its
    // result.
    if (action == CpAuthor || (action == CpPayOnly && approved)) {
        set(reply, "AuthNum", MnsMessage::Attr(message, QStringLiteral("AuthCode")));
        set(reply, "Track2", MnsMessage::Attr(message, QStringLiteral("Track2Data")));
    }
    if (action == CpPayOnly)
        set(reply, "CardUsage", usageMethodOf(MnsMessage::Attr(message, QStringLiteral("UsageMethod"))));
    // The PMS keeps this value and returns it with later requests; in EftV105 sendAuthorisation()
    // and sendSettlement() send it as TransactionData.
    if (action == CpAuthor)
        set(reply, "Cryptogram", MnsMessage::Attr(message, m_mode == EftV105 ? QStringLiteral("TransactionData")
                                                                            : QStringLiteral("AppCrypt")));
    const QString receipts[] = {
        MnsMessage::ReceiptText(MnsMessage::Attr(message, QStringLiteral("CustomerReceipt"), false)),
        MnsMessage::ReceiptText(MnsMessage::Attr(message, QStringLiteral("ControlReceipt"), false))};
    // Index 0 is the customer's copy and index 1 the control copy, in the same order as the texts
    // above.
    const bool enabled[] = {receiptEnabled(code, message, true), receiptEnabled(code, message, false)};
    // Must happen before endPending(), because notifyPrintout() refuses to work unless
    // m_pendingAction is still the payment.
    if (m_printoutNotify)
        for (int i = 0; i < 2; ++i)
            if (enabled[i])
                notifyPrintout(receipts[i]);
    // Only a refusal replaces the plain message with the text that includes the status code.
    if (approved) {
        set(reply, "AnswerStat", QStringLiteral("OK"));
    } else {
        set(reply, "AnswerStat", QStringLiteral("DN"));
        set(reply, "ClearText", statusText(message));
    }
    set(reply, "PrinterPort", QString());
    // Ended before the reply is raised, so a request that the PMS sends in response does not find
    // this one still pending.
    endPending();
    raiseReply(reply);
    if (!m_printoutNotify)
        for (int i = 0; i < 2; ++i)
            if (enabled[i])
                printReceipt(receipts[i]);
}

// Prints the copies that the options for code 14 allow. Nothing is raised to the PMS, whatever the
// result.
void ParseMNSClass::reprintReply(const QString &message)
{
    if (trimmedOf(m_request, "DefRef1") != QLatin1String("EFT"))
        return;
    if (textOf(m_request, "DefRef3") != QLatin1String("REPRINT_RECEIPT")) {
        monitor(MonMessLvl2, QStringLiteral("Received unexpected reply (DataThrough->DefRef3)"));
        return;
    }
    // The reprint is over with its reply: nothing else is to come for it.
    endPending();
    if (receiptEnabled(14, message, true))
        printReceipt(MnsMessage::ReceiptText(MnsMessage::Attr(message, QStringLiteral("CustomerReceipt"), false)));
    if (receiptEnabled(14, message, false))
        printReceipt(MnsMessage::ReceiptText(MnsMessage::Attr(message, QStringLiteral("ControlReceipt"), false)));
}

// Answers the courtesy request of the EFT modes in a single step, with card number and expiry set
// even when it is refused.
void ParseMNSClass::courtesyReply(const QString &message)
{
    ActionRecord reply = ReplyFromRequest(m_request, CcCourtesy);
    set(reply, "CreditcardNum", cardNumberOf(message));
    set(reply, "ExpyDate", expiryOf(message));
    set(reply, "RequestType", QString());
    if (MnsMessage::Attr(message, QStringLiteral("Success")) == QLatin1String("OK")) {
        set(reply, "AnswerStat", QStringLiteral("OK"));
        set(reply, "ClearText", QString());
        set(reply, "CardType", cardTypeOf(MnsMessage::Attr(message, QStringLiteral("ManisonFileID"))));
        set(reply, "CardUsage", usageMethodOf(MnsMessage::Attr(message, QStringLiteral("UsageMethod"))));
        // Padded to eight characters and cut into two and six: "AB123" gives "AB" and "123". The
        // padding is trimmed off again.
        const QString info = AlignLeft(MnsMessage::Attr(message, QStringLiteral("AdditionalInfo")), QStringLiteral(" "), 8);
        set(reply, "CrossReference1", info.left(2).trimmed());
        set(reply, "CrossReference2", info.mid(2, 6).trimmed());
    } else {
        set(reply, "AnswerStat", QStringLiteral("DN"));
        set(reply, "ClearText", statusText(message));
        set(reply, "CardUsage", QString());
        set(reply, "CardType", QString());
    }
    endPending();
    raiseReply(reply);
}

namespace {

// The usage method of the first usage element that is no payment.
std::optional<QString> courtesyUsage(const QString &message)
{
    // Splitting at each opening bracket yields one piece per tag, so the attributes of one usage
    // are not mixed up with those of the next.
    for (const QString &part : message.split(u'<')) {
        if (part.startsWith(QLatin1String("Usage"))
            && MnsMessage::Attr(part, QStringLiteral("UsageIsPayment")) == QLatin1String("0"))
            return MnsMessage::Attr(part, QStringLiteral("UsageMethod"));
    }
    // No value means that the card has no usage other than payment, which is different from a
    // usage with an empty method.
    return std::nullopt;
}

} // namespace

void ParseMNSClass::identificationReply(const QString &message)
{
    // Only the first 18 characters are compared, so the ending of the id does not matter. After a
    // mismatch the request stays pending until the right reply comes or its time-out passes.
    if (MnsMessage::Attr(message, QStringLiteral("MessageId")).left(18) != QLatin1String("xMgsIdentification")) {
        monitor(MonMessLvl3, QStringLiteral("Warning: received unexpected request reply (wrong MessageId)"));
        return;
    }
    const bool codesOk = MnsMessage::Attr(message, QStringLiteral("CompletionCode")) == QLatin1String("0")
                         && MnsMessage::Attr(message, QStringLiteral("OperationCode")) == QLatin1String("0");
    bool numeric = false;
    // A missing or non-numeric count is treated like a count below one: the card is not available.
    const double usages = MnsMessage::Attr(message, QStringLiteral("MaxUsages")).toDouble(&numeric);
    const std::optional<QString> usage = courtesyUsage(message);
    ActionRecord reply = ReplyFromRequest(m_request, CcCourtesy);
    // The reasons are ranked: an error code from the server comes first, then the missing usages,
    // then a card that has only payment usages.
    if (!codesOk || !numeric || usages < 1 || !usage) {
        set(reply, "AnswerStat", QStringLiteral("DN"));
        set(reply, "ClearText", !codesOk                  ? MnsMessage::Attr(message, QStringLiteral("CompletionMessage"))
                                : !numeric || usages < 1 ? QStringLiteral("Card not available in this configuration")
                                                         : QStringLiteral("Not a Courtesy Card"));
        set(reply, "CardUsage", QString());
        set(reply, "CardType", QString());
        endPending();
        return raiseReply(reply);
    }
    // With bit 4 the PMS asks only for the card type, so the identification answers it and no
    // usage is posted. Request type 132 includes this bit.
    if (requestBits(textOf(m_request, "RequestType")) & CardTypeCheckOnly) {
        set(reply, "AnswerStat", QStringLiteral("OK"));
        set(reply, "ClearText", QString());
        set(reply, "CardType", cardTypeOf(*usage));
        set(reply, "CardUsage", usageMethodOf(*usage));
        endPending();
        return raiseReply(reply);
    }
    // The card may be used: the usage is posted, and that reply answers.
    ActionValue posting(*ActionRecord::create(QStringLiteral("Qor_Out_Action_CcCourtesy")));
    CopyActionRec(ActionValue(m_request), posting);
    ActionRecord request = posting.record();
    set(request, "CardUsage", usageMethodOf(*usage));
    set(request, "CardType", cardTypeOf(*usage));
    qint32 word = 0;
    // The first step is not ended before this: the request remains pending while the action
    // changes to CourtesyPosting, so no other request can come between the two steps.
    sendCourtesyTransaction(request, *usage, word);
}

// Completes the second step. When the posting succeeds, usage and card type are those that
// identificationReply() stored in the request; a refusal clears the usage.
void ParseMNSClass::postingReply(const QString &message)
{
    // As in the identification, the ending of the id is ignored and a wrong id leaves the request
    // pending.
    if (MnsMessage::Attr(message, QStringLiteral("MessageId")).left(15) != QLatin1String("xMgsTransaction")) {
        monitor(MonMessLvl3, QStringLiteral("Warning: received unexpected request reply (wrong MessageId)"));
        return;
    }
    ActionRecord reply = ReplyFromRequest(m_request, CcCourtesy);
    if (MnsMessage::Attr(message, QStringLiteral("CompletionCode")) == QLatin1String("0")
        && MnsMessage::Attr(message, QStringLiteral("OperationCode")) == QLatin1String("0")) {
        set(reply, "AnswerStat", QStringLiteral("OK"));
        set(reply, "ClearText", QString());
    } else {
        set(reply, "AnswerStat", QStringLiteral("DN"));
        set(reply, "ClearText", MnsMessage::Attr(message, QStringLiteral("CompletionMessage")));
        set(reply, "CardUsage", QString());
    }
    endPending();
    raiseReply(reply);
}

// ------------------------------------------------------ receipts

bool ParseMNSClass::receiptEnabled(qint16 code, const QString &message, bool customerCopy)
{
    const auto yes = [&message](const char *name) {
        return MnsMessage::Attr(message, QLatin1String(name)).compare(QLatin1String("YES"), Qt::CaseInsensitive) == 0;
    };
    int position = 5;
    if (MnsMessage::Attr(message, QStringLiteral("Success")).compare(QLatin1String("OK"), Qt::CaseInsensitive) != 0)
        position = 1;
    else if (yes("EnableCheckPerson") || yes("EnableSignature"))
        position = 3;
    if (!customerCopy)
        ++position;
    if (m_fktLogo != QLatin1String("MNS"))
        return true;
    try {
        const QString flags = ReadConf(m_driverPath + QStringLiteral("/ReceiptPrinting"),
                                       m_fktLogo + QStringLiteral("_PrintReceiptOption_") + QString::number(code));
        // Only an "N" suppresses the receipt. With "YYYYNY" an approved payment without signature
        // prints the control copy (position 6) but not the customer's (position 5); a text that is
        // too short prints.
        return flags.size() < position || flags.at(position - 1) != u'N';
    } catch (const RaisedError &error) {
        // An unreadable option is reported and the receipt is printed, so a configuration error
        // does not lose it.
        reportError(error, QStringLiteral("IsReceiptPrintoutEnabled"));
        return true;
    }
}

// Sends a receipt to the PMS page by page, as replies of the pending payment with an empty answer
// status and request type 64, which sets them apart from the real answer that follows.
void ParseMNSClass::notifyPrintout(const QString &receipt)
{
    if (!hasText(receipt)) {
        monitor(MonMessLvl2, QStringLiteral("Warning: print request for empty page"));
        return;
    }
    // Character 12 is the form feed: a receipt with one of them makes two messages.
    for (const QString &page : receipt.split(QChar(12))) {
        if (!isPayment(m_pendingAction)) {
            monitor(MonMessLvl2, QStringLiteral("Warning: print request for unexpected command: ") + m_pendingAction);
            continue;
        }
        set(m_request, "AnswerStat", QString());
        set(m_request, "ClearText", page);
        // m_request itself is changed here, so these fields no longer hold what the PMS sent once
        // a page has gone out.
        SetRecAttr(m_request, QStringLiteral("PrinterPort"), Variant(0));
        SetRecAttr(m_request, QStringLiteral("RequestType"), Variant(PrintoutNotification));
        raiseReply(ReplyFromRequest(m_request, m_pendingAction));
    }
}

bool ParseMNSClass::printReceipt(const QString &receipt)
{
    // The variant MNC prints nothing, even though receiptEnabled() returns true for it.
    if (m_fktLogo != QLatin1String("MNS"))
        return false;
    if (!hasText(receipt)) {
        monitor(MonMessLvl2, QStringLiteral("Warning: print request for empty page"));
        return false;
    }
    DriverHost *controller = host();
    bool printed = false;
    // Without a host nothing is printed and the result stays false. The workstation comes from
    // m_request, which endPending() leaves in place.
    for (const QString &page : receipt.split(QChar(12)))
        printed = controller && controller->PrintReceipt(page, textOf(m_request, "WSNum"), ReceiptTitle);
    return printed;
}

// ------------------------------------------------ configuration look-ups

QString ParseMNSClass::cardTypeOf(const QString &key) const
{
    try {
        const QString path = m_driverPath + QStringLiteral("/CardTypes");
        // The key differs by variant: MNC looks up the usage method, as in MNC_UsageMethod_1, and
        // the others the file id, as in MNS_FileID_1. That is why identificationReply() passes a
        // usage method here.
        const QString family = m_fktLogo
                               + (m_fktLogo == QLatin1String("MNC") ? QStringLiteral("_UsageMethod_") : QStringLiteral("_FileID_"));
        // The default is read first and kept when the key has no entry of its own.
        QString type = ReadConf(path, family + QStringLiteral("Default"));
        if (ConfExist(path, family + key))
            type = ReadConf(path, family + key);
        return type;
    } catch (const RaisedError &) {
        // A configuration error must not stop the reply to a finished transaction, so a fixed type
        // is returned.
        return QStringLiteral("XX");
    }
}

// Translates the server's usage method into the card usage for the PMS, with the default for an
// unknown method. A configuration error gives an empty usage, and the reply still goes out.
QString ParseMNSClass::usageMethodOf(const QString &cardUsage) const
{
    try {
        const QString path = m_driverPath + QStringLiteral("/CardUsages");
        const QString family = m_fktLogo + QStringLiteral("_UsageMethod_");
        QString usage = ReadConf(path, family + QStringLiteral("Default"));
        if (ConfExist(path, family + cardUsage))
            usage = ReadConf(path, family + cardUsage);
        return usage;
    } catch (const RaisedError &) {
        return QString();
    }
}

} // namespace qor
