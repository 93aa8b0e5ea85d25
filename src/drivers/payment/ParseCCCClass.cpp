// The CCC payment driver.
#include "drivers/payment/ParseCCCClass.h"

#include "actions/ActionAttributes.h"
#include "actions/XmlLogicModule.h"
#include "core/AmountFormat.h"
#include "core/DateTimeFormat.h"
#include "core/EventLoop.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/Rounding.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "drivers/payment/PaymentReplies.h"
#include "embedded/CccDriverTable.h"
#include "monitor/LinkStateNames.h"
#include "monitor/Masking.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"

namespace qor {

namespace {

constexpr int TickMs = 1000;
// Requests that may wait for the pending record at a time.
constexpr std::size_t WaitingLimit = 100;
const QString Header = QStringLiteral("MORV");

const DriverTable &cccTable()
{
    static const DriverTable table(QStringLiteral("CCC"), data::CccDriverTable, data::CccDriverTableSize);
    return table;
}

DriverProfile cccProfile()
{
    DriverProfile profile;
    profile.className = QStringLiteral("ParseCCCClass");
    profile.version = QStringLiteral("2.7");
    profile.interfaceFamily = QStringLiteral("EF");
    profile.linkRecordsInXmlIn = true;
    profile.dataThrough = false;
    profile.keepUndelivered = false;
    profile.linkRequestType = 2;
    return profile;
}

// A request value as the record may carry it: its field separators "~"
// and "^" would end the field inside the value and open one of its making.
QString text(const ActionRecord &record, const char *name)
{
    QString value = GetRecAttr(record, QString::fromLatin1(name)).toString();
    value.replace(u'~', u'-');
    value.replace(u'^', u'-');
    return value;
}

bool isPayment(const QString &action)
{
    return action == QLatin1String("CcUsage") || action == QLatin1String("CcAuthor")
           || action == QLatin1String("CcSettl");
}

QString refusedText(QChar result)
{
    switch (result.unicode()) {
    case u'N':
        return QStringLiteral("Request unsuccessfull: Shift not open");
    case u'I':
        return QStringLiteral("Request unsuccessfull: Invalid data (check input)");
    case u'T':
        return QStringLiteral("Request unsuccessfull: Timeout on EFT system");
    case u'E':
        return QStringLiteral("Request unsuccessfull: File error");
    default:
        return QStringLiteral("Request unsuccessfull: Unknown error");
    }
}

} // namespace

ParseCCCClass::ParseCCCClass(QObject *parent)
    : DeviceDriverClass(cccProfile(), cccTable(), parent)
    , m_pendingRequest(GlobalActionRecord())
{
    m_fktLogo = QStringLiteral("CCC");
}

ParseCCCClass::~ParseCCCClass() = default;

qint64 ParseCCCClass::nowMs() const
{
    return EventLoop::current().monotonicMs();
}

QString ParseCCCClass::stamp() const
{
    return GetDateYymmdd() + GetTimeHhnnss();
}

void ParseCCCClass::initOptions()
{
    m_reInit = ReadConf(m_parsePath, QStringLiteral("ReInit_On_LnkErr"));
    m_aliveMode = option(QStringLiteral("_SendAliveRequest"));
    // Whole seconds in 16 bits by the regional settings: one beyond them, or
    // text that is no number, fails Init.
    m_aliveIntervalS
        = RoundToIntegerOrOverflow<qint16>(Variant(option(QStringLiteral("_TimespanAliveRequest")).trimmed()));
    m_deviceSelector = option(QStringLiteral("_DeviceID_Selector"));
    m_deviceIds.clear();
    for (const char *suffix : {"Default", "AR", "CN", "DP", "OT", "CO"}) {
        const QString key = m_fktLogo + QStringLiteral("_DeviceID_") + QLatin1String(suffix);
        m_deviceIds.append(ConfExist(m_driverPath, key) ? ReadConf(m_driverPath, key)
                                                        : m_deviceIds.value(0, QStringLiteral("0")));
    }
    m_lastAliveMs = nowMs();
    if (!m_timer) {
        m_timer = EventLoop::current().createTimer();
        m_timer->setTickHandler([this] { tick(); });
    }
    m_timer->setInterval(TickMs);
    m_timer->setEnabled(false);
}

// -------------------------------------------------------------- records

QString ParseCCCClass::TaggedField(const QString &record, const QString &startTag, const QString &endTag,
                                   qsizetype offset)
{
    const qsizetype at = record.indexOf(startTag);
    if (at < 0)
        return QString();
    const qsizetype start = at + offset;
    const qsizetype end = record.indexOf(endTag, start);
    if (end < 0 || start >= end)
        return QString();
    return record.mid(start, end - start);
}

QString ParseCCCClass::MaskCardData(const QString &record)
{
    const QString field = TaggedField(record, QStringLiteral("~C"), QStringLiteral("~"), 2);
    if (field.size() <= 2)
        return record;
    return MaskInText(record, field.mid(2), 2, QStringLiteral("~C") + field.left(2), QStringLiteral("D="),
                      QStringLiteral("X"), 25, 33);
}

QString ParseCCCClass::GetMonMask(const Variant &psBuffer)
{
    auto [line, record] = monitorLineAndRecord(psBuffer);
    return record.isEmpty() ? line : line.replace(record, MaskCardData(record));
}

QString ParseCCCClass::SignedCents(const QString &amount)
{
    QString digits;
    if (!HasNumber(Variant(amount.trimmed()), true))
        return QString();
    AmountToField(amount.trimmed(), digits, 29, 2, false);
    digits = digits.trimmed();
    if (!digits.startsWith(u'-') && !digits.startsWith(u'+'))
        digits.prepend(u'+');
    return digits;
}

QString ParseCCCClass::deviceId(const QString &requestType) const
{
    if (m_deviceSelector != QLatin1String("1"))
        return QStringLiteral("27");
    if (!HasNumber(Variant(requestType), true))
        return m_deviceIds.value(0);
    // The request type as a 16-bit number, by the regional settings and
    // rounded halves to even; one beyond 16 bits is an error, which gives
    // the fixed id.
    const std::optional<qint16> type = RoundToInteger<qint16>(Variant(requestType.trimmed()));
    if (!type)
        return QStringLiteral("27");
    const qint32 bits = qint32(*type) & 0x187;
    for (const auto &[bit, index] :
         {std::pair{0x1, 2}, std::pair{0x80, 5}, std::pair{0x2, 3}, std::pair{0x4, 4}, std::pair{0x100, 1}})
        if (bits & bit)
            return m_deviceIds.value(index);
    return m_deviceIds.value(0);
}

QString ParseCCCClass::cardData(const ActionRecord &request, bool cardCheck) const
{
    const QString track2 = text(request, "Track2");
    if (HasValue(Variant(track2)))
        return QStringLiteral("A") + FormatTrack2(track2, QString(), QString(), QStringLiteral("D")).trimmed();
    QString expiry = text(request, "ExpyDate");
    if (cardCheck && expiry.isEmpty())
        expiry = GetDateYymmdd().left(4);
    return QStringLiteral("M") + text(request, "CreditcardNum").trimmed() + u'D' + expiry;
}

void ParseCCCClass::sendRecord(const QString &action, const QString &record, qint32 &piResult, bool mask)
{
    m_sentMs = nowMs();
    m_pending = true;
    m_pendingAction = action;
    OnSend(record, piResult, mask ? MaskCardData(record) : QString());
}

void ParseCCCClass::reply(const ActionRecord &request, const QString &action, const QString &status,
                          const QString &textOut)
{
    if (!isPayment(action)) {
        monitor(MonErrMsg, QStringLiteral("Error: unexpected request type in reply to F/O: ") + action);
        return;
    }
    ActionRecord answer = ReplyFromRequest(request, action);
    SetRecAttr(answer, QStringLiteral("AnswerStat"), status);
    SetRecAttr(answer, QStringLiteral("ClearText"), textOut);
    if (action == QLatin1String("CcUsage"))
        SetRecAttr(answer, QStringLiteral("CardType"), QStringLiteral("0"));
    raiseAction(answer);
}

// ---------------------------------------------------- requests of the PMS

void ParseCCCClass::linkEnded()
{
    if (m_timer)
        m_timer->setEnabled(false);
}

void ParseCCCClass::closeLinkStart(qint32 &piResult)
{
    sendRecord(QStringLiteral("NightauditEnd"), QStringLiteral("3006") + Header + QStringLiteral("27N") + stamp(),
               piResult, false);
    if (m_reInit == QLatin1String("N"))
        raiseLinkAliveWhileStarting();
    m_lastAliveMs = nowMs();
    if (m_timer)
        m_timer->setEnabled(true);
}

bool ParseCCCClass::waitsForPending(const QString &action) const
{
    if (isPayment(action) || action == QLatin1String("NightauditEnd"))
        return true;
    if (action == QLatin1String("DataThrough")) {
        const QString command = attr(QStringLiteral("Cryptogram"));
        return command == QLatin1String("SendAlive")
               || (command == QLatin1String("AliveRequestPolling") && m_aliveMode == QLatin1String("S"));
    }
    return false;
}

bool ParseCCCClass::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("LinkPmsConf")) {
        if (const std::optional<qint32> seconds = numericWhole(attr(QStringLiteral("DefRef1"))))
            m_requestTimeoutS = *seconds;
        return true;
    }
    const bool known = isPayment(action) || action == QLatin1String("CancelRequest")
                       || action == QLatin1String("NightauditStart") || action == QLatin1String("NightauditEnd")
                       || action == QLatin1String("DataThrough");
    if (!known)
        return false;
    if (isPayment(action) && m_notResponding) {
        ActionRecord request = GlobalActionRecord();
        XmlToActionType(m_xmlOut, request, CharSetArg());
        reply(request, action, QStringLiteral("RY"),
              QStringLiteral("Request unsuccessfull: CCC currently not responding"));
        return true;
    }
    // One record at a time: the rest waits its turn, in order.
    if (m_pending && waitsForPending(action)) {
        if (m_waiting.size() >= WaitingLimit) {
            if (isPayment(action)) {
                ActionRecord request = GlobalActionRecord();
                XmlToActionType(m_xmlOut, request, CharSetArg());
                reply(request, action, QStringLiteral("RY"),
                      QStringLiteral("Request unsuccessfull: CCC is currently busy"));
            }
            return true;
        }
        m_waiting.push_back(m_xmlOut.Xml(false));
        return true;
    }
    if (action == QLatin1String("CancelRequest")) {
        m_notResponding = true;
        sendRecord(action, QStringLiteral("5000") + Header + QStringLiteral("27N"), piResult, false);
    } else if (action == QLatin1String("NightauditStart")) {
        // Accepted; the period ends with NightauditEnd.
    } else if (action == QLatin1String("NightauditEnd")) {
        sendRecord(QStringLiteral("NightauditStart"), QStringLiteral("3008") + Header + QStringLiteral("27N") + stamp(),
                   piResult, false);
    } else if (action == QLatin1String("DataThrough")) {
        const QString command = attr(QStringLiteral("Cryptogram"));
        if (command == QLatin1String("SendAlive")) {
            sendRecord(QStringLiteral("AliveRequest"), QStringLiteral("0000") + Header + QStringLiteral("27N"),
                       piResult, false);
            m_lastAliveMs = nowMs();
        } else if (command == QLatin1String("AliveRequestPolling")) {
            if (m_aliveMode == QLatin1String("T") && !m_pending)
                OnSend(QStringLiteral("000520") + stamp(), piResult, QString());
            else if (m_aliveMode == QLatin1String("S"))
                sendRecord(QStringLiteral("AliveRequest"), QStringLiteral("0000") + Header + QStringLiteral("27N"),
                           piResult, false);
            m_lastAliveMs = nowMs();
        } else if (command == QLatin1String("SendPeriodStart")) {
            sendRecord(QStringLiteral("NightauditEnd"),
                       QStringLiteral("3006") + Header + QStringLiteral("27N") + stamp(), piResult, false);
        }
    } else {
        payment(action, piResult);
    }
    return true;
}

void ParseCCCClass::payment(const QString &action, qint32 &piResult)
{
    ActionRecord request = GlobalActionRecord();
    XmlToActionType(m_xmlOut, request, CharSetArg());
    const bool check = action == QLatin1String("CcUsage");
    const QString card = text(request, "CreditcardNum");
    const QString total = text(request, "TotalAmount");
    if (!check && (!HasValue(Variant(card)) || !HasValue(Variant(total))))
        return reply(request, action, QStringLiteral("RY"),
                     QStringLiteral("Request unsuccessfull: Invalid request data"));
    if (!IsSingleWord(card) && !HasValue(Variant(text(request, "Track2"))))
        return reply(request, action, QStringLiteral("RY"),
                     QStringLiteral("Request unsuccessfull: Invalid creditcard number"));
    m_pendingRequest = request;

    QString authCode;
    const QString auth = text(request, "AuthNum");
    const bool authPresent = !check && HasValue(Variant(auth)) && !auth.startsWith(u'L');
    if (authPresent)
        authCode = auth.startsWith(u'A') ? QStringLiteral("A") + auth.mid(1) : QStringLiteral("M") + auth;
    authCode.remove(u' ');
    const QString usage = text(request, "CardUsage");
    const QString usageChar = usage == QLatin1String("3")   ? QStringLiteral("K")
                              : usage == QLatin1String("2") ? QStringLiteral("G")
                                                            : QStringLiteral("C");
    QString record = QStringLiteral("7000") + Header + deviceId(text(request, "RequestType")) + QStringLiteral("N^");
    if (check) {
        record += QStringLiteral("TONL~C?") + cardData(request, true) + u'~';
        sendRecord(action, record, piResult, true);
        return;
    }
    const bool settlement = action == QLatin1String("CcSettl");
    record += (settlement ? QStringLiteral("TRONL~C") : QStringLiteral("TOFL~C")) + usageChar + cardData(request, false)
              + u'~';
    QString amount = total.trimmed();
    if (!settlement && authPresent && HasValue(Variant(text(request, "SecondAuth"))))
        amount = text(request, "SecondAuth").trimmed();
    const QString cents = SignedCents(amount);
    record += cents + u'~';
    if (settlement) {
        if (authPresent && !amount.startsWith(u'-'))
            record += u'#' + authCode + u'~';
        const QString date = HasText(Variant(text(request, "Date"))) ? text(request, "Date") : GetDateYymmdd();
        const QString time = HasText(Variant(text(request, "Time"))) ? text(request, "Time") : GetTimeHhnnss();
        record += u'S' + date + time + u'~';
    }
    if (!HasValue(Variant(text(request, "Track2")))) {
        if (HasValue(Variant(text(request, "StartDate"))))
            record += u'D' + text(request, "StartDate").trimmed().left(4) + u'~';
        if (HasValue(Variant(text(request, "IssueNumber"))))
            record += u'I' + text(request, "IssueNumber").trimmed() + u'~';
    }
    if (cents.isEmpty() || cents.size() > 10)
        return reply(request, action, QStringLiteral("UR"),
                     QStringLiteral("Request unsuccessfull: max. amount exceeded"));
    sendRecord(action, record, piResult, true);
}

void ParseCCCClass::takeNextWaiting()
{
    if (m_takePosted || m_waiting.empty())
        return;
    // From the loop: a request never starts inside the handling of an answer.
    m_takePosted = true;
    EventLoop::current().post([this] {
        m_takePosted = false;
        while (!m_pending && !m_waiting.empty()) {
            const QString xml = m_waiting.front();
            m_waiting.pop_front();
            qint32 result = 0;
            DeviceDriverClass::Send(xml, result);
        }
    });
}

// ------------------------------------------------------ the server's answers

void ParseCCCClass::receiveRecord(const QString &record)
{
    m_notResponding = false;
    const QString code = record.left(4);
    const bool wasPending = m_pending;
    if (code == QLatin1String("7001")) {
        transactionAnswer(record);
    } else if (code == QLatin1String("7003")) {
        refusedAnswer(record);
    } else if (code == QLatin1String("0001")) {
        m_pending = false;
        monitor(MonMessLvl2, QStringLiteral("CCC Status: ") + record.mid(11, 4));
        raiseLinkAliveWhileStarting();
    } else if (code == QLatin1String("0006")) {
        raiseLinkAliveWhileStarting();
    } else if (code == QLatin1String("3007")) {
        m_pending = false;
        raiseLinkAliveWhileStarting();
    } else if (code == QLatin1String("3009")) {
        m_pending = false;
        queueCommand(QStringLiteral("SendPeriodStart"), 2);
    } else if (code == QLatin1String("5001")) {
        m_pending = false;
    } else {
        monitor(MonMessLvl2, QStringLiteral("Warning: received unexpected record type: ") + code);
        if (m_pending) {
            m_pending = false;
            reply(m_pendingRequest, m_pendingAction, QStringLiteral("RY"),
                  QStringLiteral("Request unsuccessfull: Received unexpected answer from CCC"));
        }
    }
    if (wasPending && !m_pending)
        takeNextWaiting();
}

void ParseCCCClass::transactionAnswer(const QString &record)
{
    if (!m_pending) {
        monitor(MonMessLvl2, QStringLiteral("Warning: received unexpected request reply"));
        return;
    }
    const QString status = record.mid(11, 4);
    if (status == QLatin1String("BBBB")) {
        m_pending = false;
        reply(m_pendingRequest, m_pendingAction, QStringLiteral("RY"),
              QStringLiteral("Request unsuccessfull: CCC is currently busy"));
        return;
    }
    const QString card = TaggedField(record, QStringLiteral("~C"), QStringLiteral("D"), 4);
    if (card != text(m_pendingRequest, "CreditcardNum")) {
        QString maskChar;
        qint32 keepStart = 13, keepEnd = 0;
        monitor(MonMessLvl2, QStringLiteral("Warning: received reply for different creditcard number: ")
                                 + MaskField(card, 0, QStringLiteral("D="), maskChar, keepStart, keepEnd));
        return;
    }
    auto field = [&](const char *tag) { return TaggedField(record, QLatin1String(tag), QStringLiteral("~"), 2); };
    if (status.startsWith(u'A')) {
        if (!isPayment(m_pendingAction)) {
            monitor(MonErrMsg, QStringLiteral("Error: unexpected request type in OK-reply to F/O: ") + m_pendingAction);
            return;
        }
        ActionRecord answer = ReplyFromRequest(m_pendingRequest, m_pendingAction);
        SetRecAttr(answer, QStringLiteral("AnswerStat"), QStringLiteral("OK"));
        if (m_pendingAction == QLatin1String("CcUsage")) {
            const QString cardField = field("~C");
            SetRecAttr(answer, QStringLiteral("CardUsage"),
                       CardUsageOfLetter(cardField.isEmpty() ? QChar() : cardField.at(0), QStringLiteral("0")));
            SetRecAttr(answer, QStringLiteral("CardType"), field("~(").left(2));
        } else {
            SetRecAttr(answer, QStringLiteral("ClearText"), QString());
            SetRecAttr(answer, QStringLiteral("IssueNumber"), field("~I").trimmed());
            if (m_pendingAction == QLatin1String("CcAuthor")) {
                SetRecAttr(answer, QStringLiteral("AuthNum"), field("~#").trimmed());
            } else {
                SetRecAttr(answer, QStringLiteral("TransNum"),
                           AlignLeft(field("~{").left(2), QStringLiteral("-"), 2, true)
                               + AlignLeft(field("~(").left(2), QStringLiteral("-"), 2, true) + field("~R").trimmed());
            }
        }
        m_pending = false;
        raiseAction(answer);
        return;
    }
    QString reason = QStringLiteral("Request denied:") + field("~[");
    const QString approval = TaggedField(record, QStringLiteral("~#"), QStringLiteral("~"), 3);
    if (status.startsWith(u'W') && !approval.isEmpty())
        reason += QStringLiteral(" - APPR. CODE ") + approval;
    m_pending = false;
    reply(m_pendingRequest, m_pendingAction, QStringLiteral("DN"), reason);
}

void ParseCCCClass::refusedAnswer(const QString &record)
{
    if (!m_pending) {
        monitor(MonMessLvl2, QStringLiteral("Warning: received unexpected request reply"));
        return;
    }
    const QString status = record.mid(11, 4);
    m_pending = false;
    if (status == QLatin1String("BBBB")) {
        reply(m_pendingRequest, m_pendingAction, QStringLiteral("RY"),
              QStringLiteral("Request unsuccessfull: CCC is currently busy"));
        return;
    }
    const QChar result = status.isEmpty() ? QChar() : status.at(0);
    reply(m_pendingRequest, m_pendingAction, QStringLiteral("RY"), refusedText(result));
    if (result == u'N')
        queueCommand(QStringLiteral("SendPeriodStart"), 2);
}

// ------------------------------------------------------------ timer, queue

void ParseCCCClass::queueCommand(const QString &command, qint32 priority)
{
    monitor(MonMessLvl4, QStringLiteral("Write to send queue: ") + command);
    queueRecord(command, priority);
}

void ParseCCCClass::tick()
{
    try {
        if (m_pending) {
            if (nowMs() < m_sentMs + qint64(m_requestTimeoutS) * 1000)
                return;
            // A payment that is not answered gets the controller's own
            // time-out reply; a silent server is marked as not responding.
            if (m_pendingAction == QLatin1String("AliveRequest") || m_pendingAction == QLatin1String("CancelRequest")
                || m_pendingAction == QLatin1String("NightauditEnd")) {
                m_notResponding = true;
                queueCommand(QStringLiteral("SendAlive"), 2);
                m_sentMs = nowMs();
            }
            m_pending = false;
            m_lastAliveMs += 10000;
            takeNextWaiting();
        } else if (m_aliveMode != QLatin1String("N") && nowMs() >= m_lastAliveMs + qint64(m_aliveIntervalS) * 1000) {
            queueCommand(QStringLiteral("AliveRequestPolling"), 0);
            m_lastAliveMs = nowMs();
        }
    } catch (const RaisedError &error) {
        reportError(error, QStringLiteral("moTimeoutCheck_Timer"));
    }
}

} // namespace qor
