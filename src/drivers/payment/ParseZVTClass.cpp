// The ZVT terminal driver.
#include "drivers/payment/ParseZVTClass.h"

#include "actions/ActionAttributes.h"
#include "actions/XmlLogicModule.h"
#include "core/AmountFormat.h"
#include "core/CryptMethods.h"
#include "core/EventLoop.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/Rounding.h"
#include "core/ValueTests.h"
#include "drivers/payment/PaymentReplies.h"
#include "drivers/payment/ZvtTexts.h"
#include "embedded/ZvtDriverTable.h"
#include "layers/DriverHost.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"

#include <QRegularExpression>

namespace qor {

namespace {

constexpr qint32 AckPriority = 4;
constexpr int SendTimeoutTickMs = 20000;
// Requests that may wait for a busy terminal at a time.
constexpr qsizetype WaitingLimit = 100;
constexpr quint8 Dle = 0x10;
const QString Placeholder = QStringLiteral("[Jsuzo Lmitxepe]");
const QString ReceiptTitle = QStringLiteral("Receipt for EFT-Transaction");

const DriverTable &zvtTable()
{
    static const DriverTable table(QStringLiteral("ZVT"), data::ZvtDriverTable, data::ZvtDriverTableSize);
    return table;
}

DriverProfile zvtProfile()
{
    DriverProfile profile;
    profile.className = QStringLiteral("ParseZVTClass");
    profile.version = QStringLiteral("1.5");
    profile.interfaceFamily = QStringLiteral("EF");
    profile.startRequestInXmlIn = true;
    profile.dataThrough = false;
    profile.keepUndelivered = false;
    profile.linkRequestType = 2;
    return profile;
}

bool isHexText(const QString &text)
{
    static const QRegularExpression hexDigits(QStringLiteral("^([0-9A-Fa-f]{2})+$"));
    return hexDigits.match(text).hasMatch();
}

QString crlf()
{
    return QStringLiteral("\r\n");
}

QString text(const ActionRecord &record, const QString &name)
{
    return GetRecAttr(record, name).toString();
}

} // namespace

ParseZVTClass::ParseZVTClass(QObject *parent)
    : DeviceDriverClass(zvtProfile(), zvtTable(), parent)
    , m_saved(GlobalActionRecord())
    , m_waiting(WaitingLimit, [this](const OutstandingRequests::Request &request, OutstandingRequests::End) {
        waitingEnded(request);
    })
{
    m_fktLogo = QStringLiteral("ZVT");
}

ParseZVTClass::~ParseZVTClass() = default;

qint64 ParseZVTClass::nowMs() const
{
    return EventLoop::current().monotonicMs();
}

QString ParseZVTClass::AmountDigits(const QString &amount)
{
    QString clean = amount.trimmed();
    clean.remove(u'-');
    clean.remove(u'+');
    QString digits;
    AmountToField(clean, digits, 12, 2, true);
    digits.remove(u' ');
    return digits;
}

void ParseZVTClass::initOptions()
{
    m_reInit = ReadConf(m_parsePath, QStringLiteral("ReInit_On_LnkErr"));
    m_receiptHandling = option(QStringLiteral("_ReceiptPrintoutHandling"));
    bool numeric = false;
    m_lineWidth = option(QStringLiteral("_ReceiptLineWidth")).trimmed().toShort(&numeric);
    if (!numeric)
        throw RaisedError(Config_InvValue, QString(), QStringLiteral("Invalid receipt line width"));
    m_receipt.clear();

    // The password lives enciphered in the configuration; a plain one is
    // enciphered at the first start. Anything but six digits (the declared
    // placeholder included) leaves the terminal's password not configured.
    const QString key = m_fktLogo + QStringLiteral("_Password");
    const QString stored = option(QStringLiteral("_Password"));
    QString plain = stored;
    if (IsCrypted(Variant(stored))) {
        plain = DecryptText(stored, GetDefCryptParam());
    }
    static const QRegularExpression sixDigits(QStringLiteral("^[0-9]{6}$"));
    const bool valid = plain != Placeholder && sixDigits.match(plain).hasMatch();
    m_password = valid ? plain : QString();
    if (valid && !IsCrypted(Variant(stored))) {
        WriteConf(m_driverPath, key, true, EncryptText(plain, GetDefCryptParam(), 2));
        if (DriverHost *h = host())
            h->RefreshConfNode(m_driverPath);
    }
    if (!valid)
        monitor(MonErrMsg, QStringLiteral("Error: the terminal password (") + key
                               + QStringLiteral(") is not configured (six digits)"));

    if (!m_sendTimeout) {
        m_sendTimeout = EventLoop::current().createTimer();
        m_sendTimeout->setTickHandler([this] { timeoutTick(); });
    }
    m_sendTimeout->setInterval(SendTimeoutTickMs);
    m_sendTimeout->setEnabled(false);
}

// ------------------------------------------------------------ link records

void ParseZVTClass::linkEnded()
{
    if (m_sendTimeout)
        m_sendTimeout->setEnabled(false);
}

void ParseZVTClass::closeLinkStart(qint32 &piResult)
{
    if (m_sendTimeout)
        m_sendTimeout->setEnabled(true);
    if (m_busy && m_command == QLatin1String("CpPayOnly")) {
        // The new session does not end the payment: it stays until the
        // terminal's final message.
        monitor(MonErrMsg, QStringLiteral("Error: link start while a payment is in progress; its outcome is awaited"));
    } else {
        sendRegistration(piResult);
    }
    if (m_reInit == QLatin1String("N"))
        raiseLinkAliveWhileStarting();
}

// ------------------------------------------------------ commands to the PT

void ParseZVTClass::sendTerminal(const QByteArray &record, qint32 &piResult, bool mask, const QByteArray &monitorCopy)
{
    QString shown;
    if (!monitorCopy.isEmpty())
        shown = ZvtCodec::deviceText(monitorCopy);
    else if (mask)
        shown = ZvtCodec::deviceText(ZvtCodec::maskRecord(record));
    OnSend(ZvtCodec::deviceText(record), piResult, shown);
}

void ParseZVTClass::startCommand(const QString &name, const QByteArray &record, qint32 &piResult, bool mask,
                                 const QByteArray &monitorCopy)
{
    m_activityMs = nowMs();
    m_busy = true;
    m_inDoubt = false;
    m_command = name;
    m_record = record;
    sendTerminal(record, piResult, mask, monitorCopy);
}

void ParseZVTClass::queueTerminal(const QByteArray &record)
{
    // Travels through the send queue as hex digits: the record holds NULs,
    // which no document may carry.
    queueRecord(ZvtCodec::hex(record), AckPriority);
}

void ParseZVTClass::sendAck()
{
    queueTerminal(ZvtCodec::encode(QStringLiteral("8000"), QByteArray()));
}

void ParseZVTClass::sendNak()
{
    queueTerminal(ZvtCodec::encode(QStringLiteral("8401"), QByteArray()));
}

bool ParseZVTClass::passwordReady(const QString &command)
{
    if (!m_password.isEmpty())
        return true;
    monitor(MonErrMsg,
            QStringLiteral("Error: ") + command + QStringLiteral(" not sent, the terminal password is not configured"));
    return false;
}

QByteArray ParseZVTClass::withPassword(const QString &command, const QByteArray &after, QByteArray *monitorCopy) const
{
    const QByteArray password = ZvtCodec::fromHex(m_password);
    // The monitor never shows the password: its digits read "*" (0xAA).
    if (monitorCopy)
        *monitorCopy = ZvtCodec::encode(command, QByteArray(password.size(), char(0xAA)) + after);
    return ZvtCodec::encode(command, password + after);
}

void ParseZVTClass::sendRegistration(qint32 &piResult)
{
    if (!passwordReady(QStringLiteral("Registration")))
        return;
    const char config = m_receiptHandling == QLatin1String("T") ? char(0x38) : char(0xBE);
    QByteArray copy;
    const QByteArray record
        = withPassword(QStringLiteral("0600"), QByteArray(1, config) + QByteArray("\x09\x78", 2), &copy);
    startCommand(QStringLiteral("Registration"), record, piResult, false, copy);
}

void ParseZVTClass::runAdmin(const QString &command, qint32 &piResult)
{
    auto diagnosis = [&](char type) {
        const QByteArray tlv = QByteArray("\x1B\x01", 2) + QByteArray(1, type);
        startCommand(QStringLiteral("Diagnosis"), ZvtCodec::encode(QStringLiteral("0670"), ZvtCodec::tlvContainer(tlv)),
                     piResult, false);
    };
    auto passworded = [&](const QString &name, const QString &code, const QByteArray &after) {
        if (!passwordReady(name))
            return;
        QByteArray copy;
        const QByteArray record = withPassword(code, after, &copy);
        startCommand(name, record, piResult, false, copy);
    };
    if (command == QLatin1String("INITIALIZATION"))
        passworded(QStringLiteral("Initialization"), QStringLiteral("0693"), QByteArray());
    else if (command == QLatin1String("SELFTEST"))
        startCommand(QStringLiteral("Selftest"), ZvtCodec::encode(QStringLiteral("0679"), QByteArray()), piResult,
                     false);
    else if (command == QLatin1String("SET_TERMINAL_ID"))
        passworded(QStringLiteral("SetTerminalId"), QStringLiteral("061B"),
                   QByteArray(1, char(0x29))
                       + ZvtCodec::fromHex(option(QStringLiteral("_TerminalID")).trimmed().left(8)));
    else if (command == QLatin1String("END_OF_DAY") || command == QLatin1String("NightauditEnd"))
        passworded(QStringLiteral("NightauditEnd"), QStringLiteral("0650"), QByteArray());
    else if (command == QLatin1String("DIAGNOSIS"))
        diagnosis(0x01);
    else if (command == QLatin1String("EXT_DIAGNOSIS"))
        diagnosis(0x02);
    else if (command == QLatin1String("CONF_DIAGNOSIS"))
        diagnosis(0x03);
    else if (command == QLatin1String("EMV_CONF_DIAGNOSIS"))
        diagnosis(0x04);
    else if (command == QLatin1String("EP2_CONFIGURATION"))
        diagnosis(0x05);
}

// ------------------------------------------------- requests of the PMS side

bool ParseZVTClass::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("LinkPmsConf")) {
        if (const std::optional<qint32> seconds = numericWhole(attr(QStringLiteral("DefRef1"))))
            m_answerTimeoutS = *seconds;
    } else if (action == QLatin1String("DataThrough")) {
        dataThrough(piResult);
    } else if (action == QLatin1String("CancelRequest")) {
        cancel();
    } else if (action == QLatin1String("CpPayOnly")) {
        if (checkAmount(attr(QStringLiteral("TotalAmount"))))
            offer(Kind::Payment, action, piResult);
    } else if (action == QLatin1String("NightauditEnd")) {
        // Waits for a running payment like any menu command; it never
        // takes the terminal from under one.
        offer(Kind::Admin, action, piResult);
    } else {
        return false;
    }
    return true;
}

void ParseZVTClass::dataThrough(qint32 &piResult)
{
    const QString cryptogram = attr(QStringLiteral("Cryptogram"));
    if (!cryptogram.isEmpty()) {
        const QByteArray record = isHexText(cryptogram) ? ZvtCodec::fromHex(cryptogram) : ZvtCodec::bytesOf(cryptogram);
        const QString command = ZvtCodec::hex(record.left(2));
        if (command == QLatin1String("0600"))
            startCommand(QStringLiteral("Registration"), record, piResult, false,
                         record.size() >= 6 ? QByteArray(record).replace(3, 3, QByteArray(3, char(0xAA))) : record);
        else if (command == QLatin1String("8000") || command == QLatin1String("8401")
                 || command == QLatin1String("06B0"))
            sendTerminal(record, piResult, false, QByteArray());
    }
    if (attr(QStringLiteral("DefRef1")) == QLatin1String("EFT")
        && attr(QStringLiteral("DefRef2")) == QLatin1String("ADMIN") && !attr(QStringLiteral("DefRef3")).isEmpty())
        offer(Kind::Admin, QStringLiteral("DataThrough"), piResult);
}

void ParseZVTClass::offer(Kind kind, const QString &action, qint32 &piResult)
{
    if (!m_busy && m_waiting.size() == 0) {
        m_waiting.add(QString::number(++m_waitingCount), m_xmlOut.Xml(false), 0);
        startWaiting();
        Q_UNUSED(piResult);
        return;
    }
    const double limit = kind == Kind::Admin ? m_answerTimeoutS * 5.0 : m_answerTimeoutS * 0.5;
    // Whole milliseconds; a wait beyond 32 bits of them waits the longest.
    const qint32 limitMs = RoundToIntegerWithin<qint32>(limit * 1000.0).value_or(0);
    if (!m_waiting.add(QString::number(++m_waitingCount), m_xmlOut.Xml(false), limitMs)) {
        OutstandingRequests::Request refused{QString(), m_xmlOut.Xml(false), 0};
        waitingEnded(refused);
    }
    Q_UNUSED(action);
}

void ParseZVTClass::startWaiting()
{
    m_startPosted = false;
    while (!m_busy) {
        const std::optional<OutstandingRequests::Request> next = m_waiting.takeOldest();
        if (!next)
            return;
        qint32 result = 0;
        try {
            const QString action = loadXmlOut(next->record);
            if (action == QLatin1String("CpPayOnly")) {
                startPayment(result);
            } else if (action == QLatin1String("NightauditEnd")) {
                ActionRecord request = GlobalActionRecord();
                XmlToActionType(m_xmlOut, request, CharSetArg());
                m_saved = request;
                m_receipt.clear();
                m_fields.clearBmp();
                m_fields.clearTlv();
                runAdmin(action, result);
            } else {
                const QString command = attr(QStringLiteral("DefRef3"));
                if (command != QLatin1String("INITIALIZATION") && command != QLatin1String("SELFTEST")
                    && command != QLatin1String("SET_TERMINAL_ID")) {
                    ActionRecord request = GlobalActionRecord();
                    XmlToActionType(m_xmlOut, request, CharSetArg());
                    m_saved = request;
                }
                m_receipt.clear();
                runAdmin(command, result);
            }
        } catch (const RaisedError &error) {
            reportError(error, QStringLiteral("Send"));
        }
    }
}

void ParseZVTClass::waitingEnded(const OutstandingRequests::Request &request)
{
    // The terminal stayed busy for the whole wait (or too many wait).
    try {
        const QString action = loadXmlOut(request.record);
        if (action == QLatin1String("CpPayOnly")) {
            monitor(MonMessLvl2,
                    QStringLiteral("CpPayOnly request can't be executed. Qor is blocked by request ") + m_command);
            answerRefused(QStringLiteral("UR"), QStringLiteral("Request unsuccessfull: EFT system currently in use"));
        } else {
            const QString name = action == QLatin1String("DataThrough") ? attr(QStringLiteral("DefRef3")) : action;
            monitor(MonMessLvl2, QStringLiteral("PMS menu command (") + name
                                     + QStringLiteral(") can't be executed. Qor is blocked by request ") + m_command);
        }
    } catch (const RaisedError &error) {
        reportError(error, QStringLiteral("Send"));
    }
}

void ParseZVTClass::startPayment(qint32 &piResult)
{
    ActionRecord request = GlobalActionRecord();
    XmlToActionType(m_xmlOut, request, outCharSet(QStringLiteral("CpPayOnly")));
    m_receipt.clear();
    m_fields.clearBmp();
    m_fields.clearTlv();
    m_saved = request;
    const QByteArray data = QByteArray(1, char(0x04))
                            + ZvtCodec::fromHex(AmountDigits(text(request, QStringLiteral("TotalAmount"))))
                            + QByteArray("\x19\x40", 2) + ZvtCodec::tlvContainer(QByteArray());
    startCommand(QStringLiteral("CpPayOnly"), ZvtCodec::encode(QStringLiteral("0601"), data), piResult, true);
}

void ParseZVTClass::cancel()
{
    if (m_busy && m_command == QLatin1String("CpPayOnly")) {
        // The terminal may still charge the card: it is told to abort and
        // its final message decides.
        if (!m_inDoubt) {
            m_inDoubt = true;
            monitor(MonMessLvl2,
                    QStringLiteral("Cancel of CpPayOnly: abort sent, awaiting the terminal's final message"));
            queueTerminal(ZvtCodec::encode(QStringLiteral("06B0"), QByteArray()));
        }
        return;
    }
    resetTransaction();
}

// ----------------------------------------------------- messages of the PT

void ParseZVTClass::receiveRecord(const QString &record)
{
    if (!HasText(Variant(record)))
        return;
    if (!m_busy) {
        monitor(MonMessLvl3, QStringLiteral("Warning: received unexpected request reply(no pending request)"));
        return;
    }
    QString why;
    const std::optional<ZvtCodec::Apdu> apdu = ZvtCodec::decode(ZvtCodec::bytesOf(record), &why);
    if (!apdu) {
        monitor(MonMessLvl3, why);
        return;
    }
    const QString &c = apdu->command;
    if (c == QLatin1String("8000")) {
        return;
    } else if (c == QLatin1String("060F")) {
        completion();
    } else if (c == QLatin1String("061E")) {
        abort(*apdu);
    } else if (c == QLatin1String("06D1")) {
        m_activityMs = nowMs();
        if (m_command == QLatin1String("CpPayOnly") || m_command == QLatin1String("NightauditEnd")
            || m_command == QLatin1String("Diagnosis"))
            addReceiptLine(apdu->data);
        sendAck();
    } else if (c == QLatin1String("040F")) {
        statusInformation(*apdu);
    } else if (c == QLatin1String("04FF")) {
        intermediateStatus(*apdu);
    } else if (c.startsWith(QLatin1String("84"))) {
        errorReply(c.mid(2, 2));
    } else {
        monitor(MonMessLvl3, QStringLiteral("Warning: received unexpected reply for ") + m_command);
    }
}

void ParseZVTClass::completion()
{
    const QString n = m_command;
    if (n == QLatin1String("Registration")) {
        sendAck();
        resetTransaction();
        raiseLinkAliveWhileStarting();
    } else if (n == QLatin1String("Selftest") || n == QLatin1String("SetTerminalId")
               || n == QLatin1String("Initialization")) {
        sendAck();
        resetTransaction();
    } else if (n == QLatin1String("CpPayOnly")) {
        const QString receipt = m_receipt;
        finishPayment(QString());
        const QString wsNum = text(m_saved, QStringLiteral("WSNum"));
        sendAck();
        resetTransaction();
        if (m_receiptHandling == QLatin1String("D"))
            printReceipt(receipt, wsNum);
    } else if (n == QLatin1String("NightauditEnd") || n == QLatin1String("Diagnosis")) {
        sendAck();
        if (m_receiptHandling == QLatin1String("D") || m_receiptHandling == QLatin1String("N"))
            printReceipt(m_receipt, text(m_saved, QStringLiteral("WSNum")));
        m_receipt.clear();
        resetTransaction();
    } else {
        sendAck();
    }
}

void ParseZVTClass::abort(const ZvtCodec::Apdu &apdu)
{
    const QString n = m_command;
    if (n == QLatin1String("Registration")) {
        sendAck();
    } else if (n == QLatin1String("CpPayOnly")) {
        const QString code = ZvtCodec::hex(apdu.data.left(1));
        ZvtCodec::Lines lines;
        if (!m_fields.parseBmpList(apdu.data.mid(1), false, &lines))
            monitor(MonMessLvl3, QStringLiteral("Warning: error analyzing fields for ") + n);
        for (const ZvtCodec::Line &line : lines)
            monitor(line.type, line.text);
        finishPayment(errorText(code));
        resetTransaction();
        sendAck();
    } else if (isAdmin(n)) {
        resetTransaction();
        sendAck();
    } else {
        sendAck();
    }
}

void ParseZVTClass::statusInformation(const ZvtCodec::Apdu &apdu)
{
    if (m_command != QLatin1String("CpPayOnly") && m_command != QLatin1String("NightauditEnd"))
        return;
    m_activityMs = nowMs();
    ZvtCodec::Lines lines;
    const bool walked = m_fields.parseBmpList(apdu.data, true, &lines);
    for (const ZvtCodec::Line &line : lines)
        monitor(line.type, line.text);
    if (walked) {
        sendAck();
    } else {
        monitor(MonMessLvl3, QStringLiteral("Warning: error analyzing fields for ") + m_command);
        sendNak();
    }
}

void ParseZVTClass::intermediateStatus(const ZvtCodec::Apdu &apdu)
{
    // Progress of the terminal: the command's deadline moves on.
    m_activityMs = nowMs();
    const QString status = statusText(ZvtCodec::hex(apdu.data.left(1)));
    if (m_command == QLatin1String("Registration") || m_command == QLatin1String("NightauditEnd")) {
        monitor(MonMessLvl3, QStringLiteral("Status: ") + status);
    } else if (m_command == QLatin1String("CpPayOnly")) {
        ActionRecord answer = ReplyFromRequest(m_saved, QStringLiteral("CpPayOnly"));
        SetRecAttr(answer, QStringLiteral("AnswerStat"), QString());
        SetRecAttr(answer, QStringLiteral("RequestType"), QStringLiteral("64"));
        SetRecAttr(answer, QStringLiteral("ClearText"), status);
        raiseAction(answer);
    }
    sendAck();
}

void ParseZVTClass::errorReply(const QString &code)
{
    const QString n = m_command;
    monitor(MonMessLvl3,
            QStringLiteral("Warning: received error reply (") + errorText(code) + QStringLiteral(") for ") + n);
    if (n == QLatin1String("Registration")) {
        if (code == QLatin1String("1E")) {
            resetTransaction();
            raiseLinkAliveWhileStarting();
        }
    } else if (n == QLatin1String("CpPayOnly")) {
        if (m_inDoubt) {
            // The terminal refused the abort: the payment runs on.
            monitor(MonErrMsg,
                    QStringLiteral("Error: the terminal refused to abort CpPayOnly; its outcome is awaited"));
            return;
        }
        finishPayment(errorText(code));
        resetTransaction();
    } else if (isAdmin(n)) {
        resetTransaction();
    }
}

void ParseZVTClass::finishPayment(const QString &deniedText)
{
    ActionRecord answer = paymentAnswer();
    if (!deniedText.isNull()) {
        SetRecAttr(answer, QStringLiteral("AnswerStat"), QStringLiteral("DN"));
        SetRecAttr(answer, QStringLiteral("ClearText"), deniedText);
    }
    const QString status = text(answer, QStringLiteral("AnswerStat"));
    const QString header = QStringLiteral("Guestnum: ") + text(answer, QStringLiteral("GuestNum")) + crlf()
                           + QStringLiteral("Guestname: ") + text(answer, QStringLiteral("GuestFormattedname")) + crlf()
                           + QStringLiteral("Date/Time: ") + text(m_saved, QStringLiteral("Date")) + u' '
                           + text(m_saved, QStringLiteral("Time")) + crlf() + QStringLiteral("Status: ") + status
                           + crlf() + text(answer, QStringLiteral("ClearText"));
    SetRecAttr(answer, QStringLiteral("CrossReference1"), header + text(answer, QStringLiteral("CrossReference1")));
    if (m_inDoubt)
        reportLate(status == QLatin1String("OK") ? QStringLiteral("approved")
                                                 : QStringLiteral("not approved (") + status + u')');
    if (m_receiptHandling == QLatin1String("N")) {
        sendReceiptToPms();
        m_receipt.clear();
        SetRecAttr(m_saved, QStringLiteral("PrinterPort"), QString());
    }
    raiseAction(answer);
    m_receipt.clear();
}

void ParseZVTClass::reportLate(const QString &outcome)
{
    // A payment given up on (time-out or cancel) that the terminal still
    // ended: whoever runs the link must see it, a charged card above all.
    const QString line = QStringLiteral("Error: late result of CpPayOnly (GuestNum ")
                         + text(m_saved, QStringLiteral("GuestNum")) + QStringLiteral(", SequenceNum ")
                         + text(m_saved, QStringLiteral("SequenceNum")) + QStringLiteral(", TotalAmount ")
                         + text(m_saved, QStringLiteral("TotalAmount")) + QStringLiteral("): ") + outcome;
    monitor(MonErrMsg, line);
    OnError(Parse_ReqTimeOut, m_className + QStringLiteral("/Received/"), line, QString(), -1);
}

// ------------------------------------------------------------------ answers

ActionRecord ParseZVTClass::paymentAnswer()
{
    ActionRecord answer = ReplyFromRequest(m_saved, QStringLiteral("CpPayOnly"));
    fillFromFields(answer);
    return answer;
}

void ParseZVTClass::fillFromFields(ActionRecord &answer)
{
    SetRecAttr(answer, QStringLiteral("AnswerStat"), QStringLiteral("DN"));
    for (const char *name : {"ClearText", "CreditcardNum", "ExpyDate", "AuthNum", "TransNum", "CrossReference1"})
        SetRecAttr(answer, QString::fromLatin1(name), QString());
    if (const auto result = m_fields.bmp(QStringLiteral("27"))) {
        const QString code = ZvtCodec::hex(*result);
        if (code == QLatin1String("00"))
            SetRecAttr(answer, QStringLiteral("AnswerStat"), QStringLiteral("OK"));
        else
            SetRecAttr(answer, QStringLiteral("ClearText"), errorText(code));
    }
    QString trace, longTrace, aid, receiptNum, type, zvtTypeId;
    if (const auto v = m_fields.bmp(QStringLiteral("0B")))
        trace = ZvtCodec::hex(*v);
    if (const auto v = m_fields.bmp(QStringLiteral("22")))
        SetRecAttr(answer, QStringLiteral("CreditcardNum"), ZvtCodec::hex(*v).remove(u'F'));
    if (const auto v = m_fields.bmp(QStringLiteral("0E")))
        SetRecAttr(answer, QStringLiteral("ExpyDate"), ZvtCodec::hex(*v));
    if (const auto v = m_fields.bmp(QStringLiteral("3B")))
        aid = ZvtCodec::deviceText(*v);
    if (const auto v = m_fields.bmp(QStringLiteral("87")))
        receiptNum = ZvtCodec::hex(*v);
    if (const auto v = m_fields.bmp(QStringLiteral("8A")))
        type = ZvtCodec::hex(*v);
    if (const auto v = m_fields.bmp(QStringLiteral("06"))) {
        ZvtCodec::Lines lines;
        if (m_fields.parseTlvList(*v, true, &lines)) {
            if (const auto t = m_fields.tlv(QStringLiteral("1F2B")))
                longTrace = ZvtCodec::hex(*t);
            if (const auto t = m_fields.tlv(QStringLiteral("41")))
                zvtTypeId = ZvtCodec::hex(*t);
        } else {
            monitor(MonMessLvl3, QStringLiteral("Warning: error analyzing TLV fields for ") + m_command);
        }
        for (const ZvtCodec::Line &line : lines)
            monitor(line.type, line.text);
    }
    auto list = [](QString first, const QString &second) {
        if (!second.trimmed().isEmpty())
            first = first.isEmpty() ? second : first + u'|' + second;
        return first;
    };
    SetRecAttr(answer, QStringLiteral("AuthNum"), list(receiptNum, aid));
    SetRecAttr(answer, QStringLiteral("TransNum"), list(trace, longTrace));
    SetRecAttr(answer, QStringLiteral("CrossReference1"), m_fields.bmpListing() + m_fields.tlvListing());
    if (type == QLatin1String("FF"))
        type = zvtTypeId;
    SetRecAttr(answer, QStringLiteral("CardType"), cardType(type));
}

void ParseZVTClass::answerRefused(const QString &status, const QString &textOut)
{
    ActionRecord request = GlobalActionRecord();
    XmlToActionType(m_xmlOut, request, CharSetArg());
    SetRecAttr(request, QStringLiteral("AnswerStat"), status);
    SetRecAttr(request, QStringLiteral("ClearText"), textOut);
    raiseLocalAnswer(ReplyFromRequest(request, QStringLiteral("CpPayOnly")));
}

bool ParseZVTClass::checkAmount(const QString &amount)
{
    QString refusal;
    if (!HasNumber(Variant(amount), true))
        refusal = QStringLiteral("Request unsuccessfull: invalid amount");
    else if (amount.trimmed().toDouble() < 0 || amount.trimmed().startsWith(u'-'))
        refusal = amount.trimmed().toDouble() == 0 ? QString()
                                                   : QStringLiteral("Request unsuccessfull: invalid amount (< 0)");
    if (refusal.isEmpty()) {
        QString digits = amount.trimmed();
        digits.remove(u'-');
        digits.remove(u'+');
        QString field;
        AmountToField(digits, field, 12, 2, false);
        if (field.trimmed().size() > 12)
            refusal = QStringLiteral("Request unsuccessfull: max. amount exceeded");
    }
    if (refusal.isEmpty())
        return true;
    answerRefused(QStringLiteral("UR"), refusal);
    return false;
}

QString ParseZVTClass::configuredText(const QString &node, const QString &key) const
{
    // A configured text replaces the built-in one unless it is blank.
    try {
        if (ConfExist(node, key)) {
            const QString configured = ReadConf(node, key);
            if (!configured.trimmed().isEmpty())
                return configured;
        }
    } catch (const RaisedError &) {
    }
    return QString();
}

QString ParseZVTClass::statusText(const QString &code) const
{
    const QString configured = configuredText(m_driverPath + QStringLiteral("/StatusMessages"),
                                              m_fktLogo + QStringLiteral("_StatusMessage_") + code.left(2));
    return configured.isEmpty() ? ZvtTexts::status(code) : configured;
}

QString ParseZVTClass::errorText(const QString &code) const
{
    const QString configured = configuredText(m_driverPath + QStringLiteral("/ErrorMessages"),
                                              m_fktLogo + QStringLiteral("_ErrorMessage_") + code);
    return configured.isEmpty() ? ZvtTexts::result(code) : configured;
}

QString ParseZVTClass::cardType(const QString &zvtType) const
{
    const QString node = m_driverPath + QStringLiteral("/CardTypes");
    try {
        QString type = ReadConf(node, m_fktLogo + QStringLiteral("_Cardtype_Default"));
        const QString key = m_fktLogo + QStringLiteral("_Cardtype_") + zvtType.left(2);
        if (ConfExist(node, key))
            type = ReadConf(node, key);
        return type;
    } catch (const RaisedError &) {
        return QStringLiteral("XX");
    }
}

// ----------------------------------------------------------------- receipts

void ParseZVTClass::addReceiptLine(const QByteArray &data)
{
    if (data.size() <= 1) {
        m_receipt += crlf();
        return;
    }
    const quint8 attribute = quint8(data.at(0));
    if (attribute == 0xFF) {
        bool numeric = false;
        int count = ZvtCodec::hex(data.mid(1, 1)).toInt(&numeric, 10);
        if (!numeric)
            count = 1;
        for (int i = 0; i < count; ++i)
            m_receipt += crlf();
        return;
    }
    QString line = ZvtCodec::deviceText(data.mid(1));
    if (!(attribute & 0x80) && (attribute & 0x40) && line.size() < m_lineWidth) {
        const double pad = (m_lineWidth - 1 - line.size()) / 2.0;
        line.prepend(QString(RoundToInteger<qsizetype>(pad).value_or(0), u' '));
    }
    m_receipt += line + crlf();
    if (attribute != 0x80 && (attribute & 0x80))
        m_receipt += QChar(12);
}

void ParseZVTClass::sendReceiptToPms()
{
    if (m_receipt.trimmed().isEmpty()) {
        monitor(MonMessLvl2, QStringLiteral("Warning: print request for empty page"));
        return;
    }
    for (const QString &page : m_receipt.split(QChar(12))) {
        SetRecAttr(m_saved, QStringLiteral("AnswerStat"), QString());
        SetRecAttr(m_saved, QStringLiteral("AuthNum"), QString());
        SetRecAttr(m_saved, QStringLiteral("ClearText"), page);
        SetRecAttr(m_saved, QStringLiteral("PrinterPort"), QStringLiteral("0"));
        SetRecAttr(m_saved, QStringLiteral("RequestType"), QStringLiteral("64"));
        if (m_command != QLatin1String("CpPayOnly")) {
            monitor(MonMessLvl2, QStringLiteral("Warning: print request for unexpected command: ") + m_command);
            continue;
        }
        raiseAction(ReplyFromRequest(m_saved, QStringLiteral("CpPayOnly")));
    }
}

void ParseZVTClass::printReceipt(const QString &receipt, const QString &wsNum)
{
    if (!HasText(Variant(receipt))) {
        monitor(MonMessLvl2, QStringLiteral("Warning: print request for empty page"));
        return;
    }
    DriverHost *h = host();
    for (const QString &page : receipt.split(QChar(12))) {
        if (!HasText(Variant(page)))
            monitor(MonMessLvl2, QStringLiteral("Warning: print request for empty page (ignored)"));
        else if (h)
            h->PrintReceipt(page, wsNum, ReceiptTitle);
    }
}

// -------------------------------------------------------------- supervision

bool ParseZVTClass::isAdmin(const QString &command) const
{
    for (const char *name : {"NightauditEnd", "Diagnosis", "Selftest", "SetTerminalId", "Initialization"})
        if (command == QLatin1String(name))
            return true;
    return false;
}

void ParseZVTClass::resetTransaction()
{
    m_busy = false;
    m_inDoubt = false;
    m_command.clear();
    for (const char *name : {"AnswerStat", "CreditcardNum", "CrossReference1", "ExpyDate", "PathId", "PrinterPort",
                             "SecondAuth", "Track1", "Track2", "Track3", "UserID", "WSNum"})
        SetRecAttr(m_saved, QString::fromLatin1(name), QString());
    // What waited for the terminal starts from the loop, not inside the
    // handling of the terminal's message.
    if (m_waiting.size() > 0 && !m_startPosted) {
        m_startPosted = true;
        EventLoop::current().post([this] { startWaiting(); });
    }
}

void ParseZVTClass::timeoutTick()
{
    if (!m_busy)
        return;
    try {
        const qint64 limitMs = qint64(m_answerTimeoutS) * 1000 * (isAdmin(m_command) ? 10 : 1);
        if (nowMs() < m_activityMs + limitMs)
            return;
        if (m_command == QLatin1String("Registration")) {
            queueTerminal(m_record);
        } else if (m_command == QLatin1String("CpPayOnly")) {
            if (!m_inDoubt) {
                m_inDoubt = true;
                monitor(
                    MonMessLvl2,
                    QStringLiteral(
                        "Warning: command <CpPayOnly>timed out - abort sent, awaiting the terminal's final message"));
                queueTerminal(ZvtCodec::encode(QStringLiteral("06B0"), QByteArray()));
            }
        } else {
            const QString name = m_command;
            resetTransaction();
            monitor(MonMessLvl2, QStringLiteral("Warning: command <") + name + QStringLiteral(">timed out"));
        }
    } catch (const RaisedError &error) {
        reportError(error, QStringLiteral("moSendTimeout_Timer"));
    }
}

// -------------------------------------------------------------- monitor

QString ParseZVTClass::GetMonMask(const Variant &psBuffer)
{
    const auto [line, record] = monitorLineAndRecord(psBuffer);
    const QString masked = ZvtCodec::deviceText(ZvtCodec::maskRecord(ZvtCodec::bytesOf(record)));
    // The framing shows the record with its DLE characters doubled.
    QString searched = record;
    searched.replace(QChar(Dle), QString(2, QChar(Dle)));
    QString shown = line;
    for (const QString &form : {searched, record}) {
        if (!form.isEmpty() && shown.contains(form))
            return shown.replace(form, masked);
    }
    if (masked != record)
        return QStringLiteral("XXX") + masked + QStringLiteral("XXX");
    return line;
}

} // namespace qor
