// The CAX payment driver.
#include "drivers/payment/ParseCAXClass.h"

#include "actions/ActionAttributes.h"
#include "actions/ActionNames.h"
#include "actions/XmlLogicModule.h"
#include "core/AmountFormat.h"
#include "core/EventLoop.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/Rounding.h"
#include "core/ValueTests.h"
#include "drivers/payment/CposMessage.h"
#include "drivers/payment/PaymentReplies.h"
#include "embedded/CaxDriverTable.h"
#include "layers/DriverHost.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"

namespace qor {

namespace {

constexpr int ActivationRepeatMs = 30000;

const DriverTable &caxTable()
{
    static const DriverTable table(QStringLiteral("CAX"), data::CaxDriverTable, data::CaxDriverTableSize);
    return table;
}

DriverProfile caxProfile()
{
    DriverProfile profile;
    profile.className = QStringLiteral("ParseCAXClass");
    profile.version = QStringLiteral("1.12");
    profile.interfaceFamily = QStringLiteral("EF");
    profile.startRequestInXmlIn = true;
    profile.dataThrough = false;
    profile.keepUndelivered = false;
    profile.linkRequestType = 1026;
    return profile;
}

QString text(const ActionRecord &record, const char *name)
{
    return GetRecAttr(record, QString::fromLatin1(name)).toString();
}

QString quoted(const QString &value)
{
    return u'"' + value + u'"';
}

} // namespace

ParseCAXClass::ParseCAXClass(QObject *parent)
    : DeviceDriverClass(caxProfile(), caxTable(), parent)
    , m_request(GlobalActionRecord())
{
    m_fktLogo = QStringLiteral("CAX");
}

ParseCAXClass::~ParseCAXClass() = default;

void ParseCAXClass::initOptions()
{
    m_posId = option(QStringLiteral("_PosId"));
    // A 16-bit number by the regional settings: text that is no number, or
    // one beyond 16 bits, fails Init.
    m_currencyCode = QString::number(
        RoundToIntegerOrOverflow<qint16>(Variant(plainOption(QStringLiteral("CurrencyCode")).trimmed())));
    m_linkEndOnNightAudit = plainOption(QStringLiteral("LinkEndOnNightAudit")) == QLatin1String("Y");
    if (!m_lsTimer) {
        m_lsTimer = EventLoop::current().createTimer();
        m_lsTimer->setTickHandler([this] { lsTick(); });
    }
    m_lsTimer->setInterval(1000);
    m_lsTimer->setEnabled(false);
}

QString ParseCAXClass::tolerant(const QString &key) const
{
    return ConfExist(m_driverPath, key) ? ReadConf(m_driverPath, key) : QString();
}

bool ParseCAXClass::receiptOption(const QString &item) const
{
    return HasListItem(plainOption(QStringLiteral("ReceiptPrn")), item, QStringLiteral("|"));
}

QString ParseCAXClass::MinorUnits(const QString &amount)
{
    QString digits;
    AmountToField(amount.trimmed(), digits, 29, 2, false);
    digits = digits.trimmed();
    return digits.isEmpty() ? QStringLiteral("0") : digits;
}

QString ParseCAXClass::AnswerStatusOf(const QString &authResult)
{
    bool numeric = false;
    const qint32 result = authResult.trimmed().toInt(&numeric);
    if (!numeric)
        return QStringLiteral("NR");
    if (result >= 0 && result <= 99)
        return QStringLiteral("OK");
    if (result >= 100 && result <= 199)
        return QStringLiteral("RY");
    if (result >= 200 && result <= 299)
        return QStringLiteral("RF");
    if (result == 400)
        return QStringLiteral("FX");
    // 300 to 399, and every result the server does not list: never taken
    // for the request's own status.
    return QStringLiteral("DN");
}

QString ParseCAXClass::GetMonMask(const Variant &psBuffer)
{
    try {
        const QString record = monitorLineAndRecord(psBuffer).second;
        const bool cardholder = plainOption(QStringLiteral("ReceiptMask")) == QLatin1String("Y");
        return CposMessage::masked(record, cardholder).value_or(QStringLiteral("<MASKED-DATA>"));
    } catch (...) {
        return QStringLiteral("<MASKED-DATA>");
    }
}

qint32 ParseCAXClass::nextMsgNum()
{
    m_msgNum = m_msgNum >= 32767 ? 1 : qAbs(m_msgNum) + 1;
    return m_msgNum;
}

void ParseCAXClass::sendMessage(const CposMessage &message, qint32 &piResult)
{
    const QString record = message.text();
    OnSend(record, piResult, GetMonMask(Variant(record)));
}

void ParseCAXClass::commit(const QString &sequence, bool keep)
{
    CposMessage message(QStringLiteral("commitntf"), nextMsgNum());
    message.add(QStringLiteral("POSID"), m_posId);
    message.add(QStringLiteral("POSTrxSeqCnt"), sequence);
    message.add(QStringLiteral("POSTrxResult"), keep ? QStringLiteral("1") : QStringLiteral("0"));
    qint32 result = 0;
    sendMessage(message, result);
}

// ---------------------------------------------------------------- link

void ParseCAXClass::closeLinkStart(qint32 &piResult)
{
    Q_UNUSED(piResult);
    // Alive only once the server acknowledged the activation.
    m_lsTimer->setInterval(1000);
    m_lsTimer->setEnabled(true);
}

void ParseCAXClass::linkEnded()
{
    m_lsTimer->setEnabled(false);
    m_lsTimer->setInterval(1000);
    CposMessage message(QStringLiteral("posdeactntf"), nextMsgNum());
    message.add(QStringLiteral("POSID"), m_posId);
    qint32 result = 0;
    sendMessage(message, result);
}

void ParseCAXClass::lsTick()
{
    m_lsTimer->setEnabled(false);
    CposMessage message(QStringLiteral("posactntf"), nextMsgNum());
    message.add(QStringLiteral("POSID"), m_posId);
    qint32 result = 0;
    sendMessage(message, result);
    if (linkState() == 0) {
        m_lsTimer->setInterval(1000);
    } else {
        m_lsTimer->setInterval(ActivationRepeatMs);
        m_lsTimer->setEnabled(true);
    }
}

// ---------------------------------------------------- requests of the PMS

bool ParseCAXClass::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("CancelRequest")) {
        cancelRequest(piResult);
    } else if (action == QLatin1String("CpAuthor") || action == QLatin1String("CpSettl")
               || action == QLatin1String("CpPayOnly")) {
        transactionRequest(action, piResult);
    } else if (action == QLatin1String("NightauditEnd")) {
        CposMessage message(QStringLiteral("dayclosingreq"), nextMsgNum());
        message.add(QStringLiteral("POSID"), m_posId);
        sendMessage(message, piResult);
    } else if (action != QLatin1String("NightauditStart")) {
        return false;
    }
    return true;
}

void ParseCAXClass::cancelRequest(qint32 &piResult)
{
    ActionRecord cancel = GlobalActionRecord();
    XmlToActionType(m_xmlOut, cancel, CharSetArg());
    bool numeric = false;
    const qint32 flags = text(cancel, "RequestType").trimmed().toInt(&numeric);
    if (numeric && (flags & 1)) {
        m_cancel = cancel;
        m_cancelReceipt.clear();
        monitor(MonErrMsg,
                QStringLiteral("CancelRequest before reply detected --> may be ReqTimeOut is to short (typical 3min.)"));
    } else if (numeric && (flags & 2)) {
        monitor(MonMessLvl2, QStringLiteral("CancelRequest after reply detected --> try to send Reversal to Vendor"));
        CposMessage message(QStringLiteral("processtrxreq"), nextMsgNum());
        message.add(QStringLiteral("POSID"), m_posId);
        message.add(QStringLiteral("TrxAmtCurr"), m_currencyCode);
        message.add(QStringLiteral("PrnStatus"), QStringLiteral("1"));
        message.add(QStringLiteral("TrxType"), QStringLiteral("00"));
        message.add(QStringLiteral("POSTrxSeqCnt"), text(cancel, "SequenceNum"));
        message.add(QStringLiteral("UserID"), text(cancel, "WSNum"));
        message.add(QStringLiteral("TrxAmt"), MinorUnits(text(cancel, "TotalAmount")));
        sendMessage(message, piResult);
    }
}

void ParseCAXClass::transactionRequest(const QString &action, qint32 &piResult)
{
    ActionRecord request = GlobalActionRecord();
    XmlToActionType(m_xmlOut, request, CharSetArg());
    const QString cardType = text(request, "CardType");
    if (action == QLatin1String("CpAuthor") && HasValue(Variant(cardType))
        && HasListItem(tolerant(QStringLiteral("AuthFilter")), cardType, QStringLiteral("|"))) {
        monitor(MonMessLvl3, QStringLiteral("AuthFilter detectet for CardType=") + quoted(cardType)
                                 + QStringLiteral(" --> send automatic reply to PMS"));
        ActionRecord reply = ReplyFromRequest(request, action);
        // The server cannot authorise these cards: a reply that says it
        // was approved, only when the hotel chose so, and never with a
        // card number of the driver's making.
        if (tolerant(QStringLiteral("AuthFilter_LocalApproval")) == QLatin1String("Y")) {
            SetRecAttr(reply, QStringLiteral("AnswerStat"), QStringLiteral("OK"));
            SetRecAttr(reply, QStringLiteral("AuthNum"), QStringLiteral("LocalAuth"));
            SetRecAttr(reply, QStringLiteral("ClearText"),
                       QStringLiteral("Card type without authorisation: nothing was authorised by the payment server"));
        } else {
            SetRecAttr(reply, QStringLiteral("AnswerStat"), QStringLiteral("UR"));
            SetRecAttr(reply, QStringLiteral("ClearText"),
                       QStringLiteral("Request unsuccessfull: card type ") + cardType
                           + QStringLiteral(" cannot be authorised"));
        }
        raiseAction(reply);
        return;
    }
    const bool payOnly = action == QLatin1String("CpPayOnly")
                         || (action == QLatin1String("CpSettl") && text(request, "AuthNum") == QLatin1String("LocalAuth"));
    CposMessage message(QStringLiteral("processtrxreq"), nextMsgNum());
    message.add(QStringLiteral("POSID"), m_posId);
    message.add(QStringLiteral("TrxAmtCurr"), m_currencyCode);
    message.add(QStringLiteral("PrnStatus"), QStringLiteral("1"));
    message.add(QStringLiteral("POSTrxSeqCnt"), text(request, "SequenceNum"));
    message.add(QStringLiteral("UserID"), text(request, "WSNum"));
    const QString total = text(request, "TotalAmount").trimmed();
    const bool negative = HasNumber(Variant(total)) && total.toDouble() < 0;
    const QString absolute = QString(total).remove(u'-');
    const QString auth = text(request, "AuthNum");
    auto addCard = [&] {
        if (HasValue(Variant(text(request, "CreditcardNum"))) && HasValue(Variant(text(request, "ExpyDate")))) {
            message.add(QStringLiteral("PAN"), text(request, "CreditcardNum"));
            message.add(QStringLiteral("ExpDate"), text(request, "ExpyDate"));
            message.add(QStringLiteral("EntryMode"), QStringLiteral("01"));
        }
    };
    if (payOnly) {
        message.add(QStringLiteral("TrxAmt"), MinorUnits(absolute));
        message.add(QStringLiteral("TrxType"), negative ? QStringLiteral("04") : QStringLiteral("00"));
    } else if (action == QLatin1String("CpAuthor")) {
        const QString second = text(request, "SecondAuth");
        if (HasValue(Variant(second))) {
            const QString start = text(request, "StartDate");
            message.add(QStringLiteral("TrxType"), QStringLiteral("51"));
            message.add(QStringLiteral("StartDate"), start.size() >= 4 ? start.mid(2, 2) + start.left(2) : QString());
            message.add(QStringLiteral("OrigReservAmt"), MinorUnits(total));
            message.add(QStringLiteral("TrxAmt"), MinorUnits(second));
            message.add(QStringLiteral("ProtTrxRef"), auth.startsWith(u'X') ? auth.mid(1) : auth);
        } else {
            message.add(QStringLiteral("TrxType"), QStringLiteral("50"));
            message.add(QStringLiteral("TrxAmt"), MinorUnits(total));
        }
        addCard();
    } else {
        message.add(QStringLiteral("TrxAmt"), MinorUnits(absolute));
        message.add(QStringLiteral("OrigReservAmt"), MinorUnits(absolute));
        addCard();
        if (negative) {
            message.add(QStringLiteral("TrxType"), QStringLiteral("04"));
            message.add(QStringLiteral("ProtTrxRef"), auth.mid(1));
        } else if (auth.startsWith(u'X')) {
            message.add(QStringLiteral("TrxType"), QStringLiteral("01"));
            message.add(QStringLiteral("ProtTrxRef"), auth.mid(1));
        } else {
            message.add(QStringLiteral("TrxType"), QStringLiteral("07"));
            message.add(QStringLiteral("ProtTrxRef"), auth);
        }
    }
    QString replyName, requestName;
    if (GetActionReqType(Variant(ActionOutPrefix + action), replyName, requestName) == 3) {
        m_request = request;
        m_replyName = replyName.startsWith(ActionInPrefix) ? replyName.mid(ActionInPrefix.size()) : replyName;
        m_outstanding = true;
    }
    sendMessage(message, piResult);
}

// ------------------------------------------------------ the server's answers

void ParseCAXClass::receiveRecord(const QString &record)
{
    const std::optional<CposMessage> message = CposMessage::parse(record);
    if (!message || message->type().isEmpty())
        throw RaisedError(Parse_InvRecType, QString(), QStringLiteral("Received unsupported record type"));
    const QString type = message->type();
    if (type == QLatin1String("posactack")) {
        activationAck(*message);
    } else if (type == QLatin1String("posdeactack")) {
        m_lsTimer->setEnabled(false);
        m_lsTimer->setInterval(1000);
        CreateLinkXml(m_xmlIn, QStringLiteral("LinkEnd"));
        OnReceived(&m_xmlIn);
    } else if (type == QLatin1String("dayclosingresp")) {
        dayClosing(*message);
    } else if (type == QLatin1String("errntf")) {
        vendorError(*message);
    } else if (type == QLatin1String("trxstatusntf")) {
        statusNotice(*message);
    } else if (type == QLatin1String("reversalresp")) {
        reversalAnswer(*message);
    } else if (type == QLatin1String("processtrxresp")) {
        transactionAnswer(*message);
    } else {
        throw RaisedError(Parse_InvRecType, QString(),
                          QStringLiteral("Received unsupported record type:") + quoted(QStringLiteral("cpos:") + type));
    }
}

void ParseCAXClass::activationAck(const CposMessage &message)
{
    m_lsTimer->setEnabled(false);
    m_lsTimer->setInterval(1000);
    if (!message.hasApplicationSet())
        throw RaisedError(Parse_LinkState, QString(),
                          QStringLiteral("Received unsuccessful \"cpos:posactack\", Qor5 reconnect stoped"));
    CreateLinkXml(m_xmlIn, QStringLiteral("LinkAlive"));
    OnReceived(&m_xmlIn);
    for (const QString &application : message.applications()) {
        const QString key = QStringLiteral("AID_") + GetListItem(application, 0, QStringLiteral(" "));
        if (!HasValue(Variant(tolerant(key))))
            WriteConf(m_driverPath, key, true, QStringLiteral("??"));
    }
}

void ParseCAXClass::dayClosing(const CposMessage &message)
{
    monitor(MonMessLvl2, QStringLiteral("NightauditEnd(PMS) --> DayClosing(CAX) done"));
    if (const std::optional<QString> receipt = message.value(QStringLiteral("RctCont"));
        receipt && receiptOption(QStringLiteral("N")))
        print(*receipt, QString(), QStringLiteral("CaxDayClosingReceipt"));
    if (m_linkEndOnNightAudit) {
        m_lsTimer->setEnabled(false);
        m_lsTimer->setInterval(1000);
        CreateLinkXml(m_xmlIn, QStringLiteral("LinkEnd"));
        OnReceived(&m_xmlIn);
    }
}

bool ParseCAXClass::print(const QString &receipt, const QString &wsNum, const QString &title)
{
    DriverHost *h = host();
    return h && h->PrintReceipt(receipt, wsNum, title);
}

void ParseCAXClass::raiseReply(ActionRecord &reply)
{
    if (m_replyName == QLatin1String("CpUsage") || m_replyName == QLatin1String("CcUsage"))
        SetRecAttr(reply, QStringLiteral("CardUsage"), QStringLiteral("0"));
    raiseAction(reply);
}

void ParseCAXClass::vendorError(const CposMessage &message)
{
    const QString code = message.value(QStringLiteral("ErrCode")).value_or(QString());
    const QString errText = message.value(QStringLiteral("ErrText")).value_or(QString());
    monitor(MonMessLvl2, QStringLiteral("Received ErrorMessage from Vendor ErrorCode:") + quoted(code)
                             + QStringLiteral(" ErrorText:") + quoted(errText));
    if (!m_outstanding)
        return;
    m_outstanding = false;
    ActionRecord reply = ReplyFromRequest(m_request, m_replyName);
    SetRecAttr(reply, QStringLiteral("AnswerStat"), QStringLiteral("UR"));
    SetRecAttr(reply, QStringLiteral("ClearText"), errText + QStringLiteral(" (") + code + u')');
    raiseReply(reply);
}

void ParseCAXClass::statusNotice(const CposMessage &message)
{
    if (!m_outstanding)
        return;
    ActionRecord reply = ReplyFromRequest(m_request, m_replyName);
    if (const std::optional<QString> status = message.value(QStringLiteral("TrxStatusText")))
        SetRecAttr(reply, QStringLiteral("ClearText"), *status);
    SetRecAttr(reply, QStringLiteral("AnswerStat"), QString());
    SetRecAttr(reply, QStringLiteral("RequestType"), QStringLiteral("64"));
    raiseAction(reply);
}

void ParseCAXClass::transactionAnswer(const CposMessage &message)
{
    const QString sequence = message.value(QStringLiteral("POSTrxSeqCnt")).value_or(QString());
    const QString status = AnswerStatusOf(message.value(QStringLiteral("AuthResult")).value_or(QString()));
    const QString expected = text(m_request, "SequenceNum");
    // An answer for no request outstanding, or for another one: an approved
    // transaction of that number is rolled back at the server.
    if (!m_outstanding || expected != sequence) {
        if (status == QLatin1String("OK"))
            commit(sequence, false);
        throw RaisedError(Parse_ItemNotFound, QString(),
                          QStringLiteral("Received unexpected Reply: SequenceNum=") + quoted(sequence));
    }
    if (m_cancel && text(*m_cancel, "WSNum") == text(m_request, "WSNum")
        && text(*m_cancel, "GuestNum") == text(m_request, "GuestNum") && text(*m_cancel, "SequenceNum") == sequence) {
        m_outstanding = false;
        if (status == QLatin1String("OK"))
            commit(sequence, false);
        monitor(MonMessLvl2,
                QStringLiteral("Received Reply for already canceled Request: SequenceNum=") + quoted(sequence));
        m_cancelReceipt = message.value(QStringLiteral("RctCont")).value_or(QString());
        return;
    }
    m_outstanding = false;
    ActionRecord reply = ReplyFromRequest(m_request, m_replyName);
    SetRecAttr(reply, QStringLiteral("AnswerStat"), status);
    if (const std::optional<QString> pan = message.value(QStringLiteral("PAN"))) {
        const bool maskedPan = pan->contains(u'X', Qt::CaseInsensitive);
        if (!(maskedPan && HasValue(Variant(text(m_request, "CreditcardNum")))))
            SetRecAttr(reply, QStringLiteral("CreditcardNum"), *pan);
    }
    if (const std::optional<QString> expiry = message.value(QStringLiteral("ExpDate")))
        SetRecAttr(reply, QStringLiteral("ExpyDate"), *expiry);
    if (const std::optional<QString> aid = message.value(QStringLiteral("AID"))) {
        QString cardType;
        if (HasValue(Variant(*aid))) {
            cardType = tolerant(QStringLiteral("AID_") + *aid);
            if (!HasValue(Variant(cardType)))
                cardType = QStringLiteral("??");
        }
        SetRecAttr(reply, QStringLiteral("CardType"), cardType);
    }
    if (const std::optional<QString> replyText = message.value(QStringLiteral("ReplyText")))
        SetRecAttr(reply, QStringLiteral("ClearText"), *replyText);
    if (const std::optional<QString> trxNum = message.value(QStringLiteral("TrxNum")))
        SetRecAttr(reply, QStringLiteral("TransNum"), m_posId + u'/' + *trxNum);
    std::optional<QString> reference = message.value(QStringLiteral("ProtTrxRef"));
    if (!reference)
        reference = message.value(QStringLiteral("AuthCode"));
    if (reference)
        SetRecAttr(reply, QStringLiteral("AuthNum"), reference->startsWith(u'X') ? *reference : u'X' + *reference);
    const bool ok = status == QLatin1String("OK");
    const QString ws = text(reply, "WSNum");
    if (ok && (m_replyName == QLatin1String("CpSettl") || m_replyName == QLatin1String("CpPayOnly"))) {
        if (const std::optional<QString> receipt = message.value(QStringLiteral("RctCont"))) {
            if (!print(*receipt, ws, QStringLiteral("CaxMerchantReceipt"))) {
                commit(sequence, false);
                SetRecAttr(reply, QStringLiteral("AnswerStat"), QStringLiteral("UR"));
                SetRecAttr(reply, QStringLiteral("ClearText"), QStringLiteral("PrintOut not possible, Action refused"));
                raiseReply(reply);
                throw RaisedError(Parse_Global, QString(), QStringLiteral("PrintOut not possible, Action refused"));
            }
            if (const std::optional<QString> cardholder = message.value(QStringLiteral("CardholderRct"));
                cardholder && receiptOption(QStringLiteral("C")))
                print(*cardholder, ws, QStringLiteral("CaxCardHolderReceipt"));
        }
    }
    raiseReply(reply);
    if (ok)
        commit(sequence, true);
}

void ParseCAXClass::reversalAnswer(const CposMessage &message)
{
    const QString status = AnswerStatusOf(message.value(QStringLiteral("AuthResult")).value_or(QString()));
    if (status != QLatin1String("OK")) {
        OnError(Parse_Global, m_className + QStringLiteral("/Received/reversalresp"),
                QStringLiteral("Fatal Error: Reversal declined"), QStringLiteral("Please call your dealer"), 48);
        return;
    }
    const std::optional<QString> receipt = message.value(QStringLiteral("RctCont"));
    if (!receipt)
        return;
    if (!m_cancelReceipt.isEmpty()) {
        print(m_cancelReceipt + QStringLiteral("\r\n") + QString(37, u'_') + QStringLiteral("\r\n") + *receipt,
              text(m_request, "WSNum"), QStringLiteral("CaxReceipt"));
        m_cancelReceipt.clear();
    } else {
        print(*receipt, text(m_request, "WSNum"), QStringLiteral("CaxReceipt"));
    }
}

} // namespace qor
