// The NWS payment driver.
#include "drivers/payment/ParseNWSClass.h"

#include "actions/ActionAttributes.h"
#include "actions/XmlLogicModule.h"
#include "core/AmountFormat.h"
#include "core/DateTimeFormat.h"
#include "core/EventLoop.h"
#include "core/RecordFields.h"
#include "core/Rounding.h"
#include "core/ValueTests.h"
#include "drivers/payment/PaymentReplies.h"
#include "embedded/NwsDriverTable.h"
#include "monitor/Masking.h"
#include "monitor/MonLineTags.h"

namespace qor {

namespace {

const QString CcAuthor = QStringLiteral("CcAuthor");
const QString CcSettl = QStringLiteral("CcSettl");

const DriverTable &nwsTable()
{
    static const DriverTable table(QStringLiteral("NWS"), data::NwsDriverTable, data::NwsDriverTableSize);
    return table;
}

DriverProfile nwsProfile()
{
    DriverProfile profile;
    profile.className = QStringLiteral("ParseNWSClass");
    profile.version = QStringLiteral("1.5");
    profile.interfaceFamily = QStringLiteral("EF");
    profile.startRequestInXmlIn = true;
    profile.dataThrough = false;
    profile.keepUndelivered = false;
    profile.linkRequestType = 2;
    return profile;
}

// Writes the value over the field (from 1); what does not fit is cut.
void put(QString &record, int position, int length, const QString &value)
{
    const QString part = value.left(length);
    record.replace(position - 1, part.size(), part);
}

QString textOf(const ActionRecord &record, const char *name)
{
    const QString value = GetRecAttr(record, QString::fromLatin1(name)).toString();
    return HasText(Variant(value)) ? value.trimmed() : QString();
}

// A field of an answer, trimmed; empty beyond the record's end.
QString answerField(const QString &record, int position, int length)
{
    return record.mid(position - 1, length).trimmed();
}

QString digitsOf(const QString &text)
{
    QString digits;
    for (QChar c : text)
        if (c.isDigit())
            digits.append(c);
    return digits;
}

} // namespace

ParseNWSClass::ParseNWSClass(QObject *parent)
    : CardPaymentDriver(nwsProfile(), nwsTable(), QStringLiteral("Request unsuccessfull: NWS is currently busy"), parent)
    , m_request(GlobalActionRecord())
{
    m_fktLogo = QStringLiteral("NWS");
    // A waiting request goes once the outstanding one is released, which
    // its own send time-out does at the latest.
    m_boundedWait = false;
}

ParseNWSClass::~ParseNWSClass() = default;

void ParseNWSClass::initOptions()
{
    // From the start and across link ends: an unanswered request is always
    // released; the PMS gets the controller's own time-out reply.
    initCardPayment();
}

QString ParseNWSClass::MaskCardFields(const QString &record)
{
    QString masked = record;
    const std::tuple<int, int, qint32> fields[] = {
        {66, 40, FieldMaskWhole}, {12, 19, FieldMaskKeepLast}, {31, 4, FieldMaskDate}};
    for (const auto &[position, length, kind] : fields) {
        const QString value = record.mid(position - 1, length).trimmed();
        if (value.isEmpty())
            continue;
        QString maskChar;
        qint32 keepStart = 0, keepEnd = 0;
        const QString field = record.mid(position - 1, length);
        const qsizetype at = field.indexOf(value);
        put(masked, position + int(at), int(value.size()),
            MaskField(value, kind, QStringLiteral("D="), maskChar, keepStart, keepEnd));
    }
    return masked;
}

QString ParseNWSClass::GetMonMask(const Variant &psBuffer)
{
    auto [line, record] = monitorLineAndRecord(psBuffer);
    return record.isEmpty() ? line : line.replace(record, MaskCardFields(record));
}

QString ParseNWSClass::AmountField(const QString &amount, QChar &sign)
{
    QString value = amount.trimmed();
    sign = value.startsWith(u'-') ? u'-' : u'+';
    value.remove(u'-');
    value.remove(u'+');
    QString digits;
    if (!HasNumber(Variant(value)) || !AmountToField(value, digits, 11, 2, true))
        sign = u'X';
    return AlignRight(digits.trimmed(), QStringLiteral("0"), 11);
}

// ---------------------------------------------------- requests of the PMS

bool ParseNWSClass::sendAction(const QString &action, qint32 &piResult)
{
    if (takePmsConf(action))
        return true;
    if (action == QLatin1String("CancelRequest")) {
        m_busy = false;
        driverFree();
        return true;
    }
    if (action != CcAuthor && action != CcSettl)
        return false;
    request(action, piResult);
    return true;
}

void ParseNWSClass::request(const QString &action, qint32 &piResult)
{
    ActionRecord request = requestRecord();
    if (!HasValue(Variant(text(request, "TotalAmount"))))
        return answer(request, action, QStringLiteral("RY"), QStringLiteral("Request unsuccessfull: Invalid amount."));
    const QString card = text(request, "CreditcardNum");
    if (card.trimmed().isEmpty() || !IsSingleWord(card.trimmed()))
        return answer(request, action, QStringLiteral("RY"),
                      QStringLiteral("Request unsuccessfull: Invalid creditcard number"));
    const QString record = buildRecord(action, request);
    if (record.isEmpty())
        return;
    if (waits(action))
        return;
    m_request = request;
    markSent();
    m_busy = true;
    m_pendingAction = action;
    sendRecord(record, piResult, MaskCardFields(record));
}

QString ParseNWSClass::buildRecord(const QString &action, const ActionRecord &request)
{
    const bool settlement = action == CcSettl;
    QChar sign;
    const QString second = text(request, "SecondAuth");
    const QString amount = AmountField(!settlement && HasText(Variant(second)) ? second : text(request, "TotalAmount"), sign);
    if (sign == u'X' || (!settlement && sign == u'-')) {
        answer(request, action, QStringLiteral("UR"),
               settlement ? QStringLiteral("Request unsuccessfull: max. amount exceeded")
                          : QStringLiteral("Request unsuccessfull: invalid amount or max. amount exceeded"));
        return QString();
    }
    QString record(RecordLength, u' ');
    put(record, 1, 1, settlement ? QStringLiteral("N") : QStringLiteral("Y"));
    const QString source = option(QStringLiteral("_TerminalID_Source")) == QLatin1String("K") ? textOf(request, "KeyCoder")
                                                                                             : textOf(request, "WSNum");
    put(record, 2, 8, AlignRight(digitsOf(source), QStringLiteral("0"), 8));
    put(record, 10, 1, !settlement ? QStringLiteral("A") : sign == u'-' ? QStringLiteral("R") : QStringLiteral("S"));
    const QString requestType = text(request, "RequestType").trimmed();
    const std::optional<qint16> type = RoundToInteger<qint16>(requestType.toDouble());
    const bool deposit = HasNumber(Variant(requestType), true) && type && (*type & 2);
    const QString mode = deposit                                         ? QStringLiteral("M")
                         : HasValue(Variant(text(request, "Track2"))) ? QStringLiteral("S")
                                                                        : QStringLiteral("K");
    put(record, 11, 1, mode);
    put(record, 12, 19, text(request, "CreditcardNum").trimmed());
    const QString expiry = textOf(request, "ExpyDate");
    put(record, 31, 4, expiry.isEmpty() ? GetDateYymmdd() : expiry);
    put(record, 35, 3, QStringLiteral("000"));
    if (mode != QLatin1String("S")) {
        if (HasValue(Variant(text(request, "StartDate"))))
            put(record, 38, 4, text(request, "StartDate"));
        put(record, 42, 2, text(request, "IssueNumber").trimmed());
    }
    put(record, 44, 11, amount);
    put(record, 55, 11, QStringLiteral("00000000000"));
    if (mode == QLatin1String("S"))
        put(record, 66, 40, FormatTrack2(text(request, "Track2"), QString(), QString(), QString()));
    put(record, 106, 8, textOf(request, "GuestNum"));
    if (settlement)
        put(record, 114, 17, textOf(request, "AudittrialNum"));
    else
        put(record, 114, 12, textOf(request, "WSNum"));
    if (option(QStringLiteral("_Send_MerchantID")) == QLatin1String("Y"))
        put(record, 134, 15, textOf(request, "MerchantId"));
    if (settlement) {
        put(record, 152, 1, QStringLiteral("A"));
        put(record, 153, 8, text(request, "AuthNum").trimmed());
    }
    return record;
}

// ------------------------------------------------------ the answers

bool ParseNWSClass::checkField(const QString &optionKey, const QString &received, const QString &expected,
                               const QString &warning)
{
    const QString check = option(optionKey);
    if (check == QLatin1String("N") || received == expected)
        return true;
    monitor(MonErrMsg, warning);
    return check != QLatin1String("Y");
}

void ParseNWSClass::receiveRecord(const QString &record)
{
    if (record.size() < MinAnswerLength) {
        monitor(MonMessLvl3, QStringLiteral("Record ignored: record too short"));
        return;
    }
    if (!m_busy) {
        monitor(MonMessLvl3, QStringLiteral("Record ignored: no pending request"));
        return;
    }
    // An answer that names another card answers another request: one that
    // was released before its answer came. It must not complete this one.
    const QString card = answerField(record, 12, 19);
    const QString expectedCard = text(m_request, "CreditcardNum").trimmed();
    const QString cardDigits = digitsOf(card);
    const bool otherCard = !card.isEmpty() && !cardDigits.isEmpty()
                           && !(card == expectedCard
                                || (card.contains(u'X', Qt::CaseInsensitive) && expectedCard.endsWith(cardDigits.right(4))));
    if (otherCard && option(QStringLiteral("_Check_CardNum")) != QLatin1String("Y")) {
        monitor(MonMessLvl2, QStringLiteral("Record ignored: answer for another creditcard number"));
        return;
    }
    const QChar id = record.at(0);
    if (id != u'Y' && id != u'*') {
        monitor(MonErrMsg, QStringLiteral("Warning: received unexpected processing id: ") + id);
        m_busy = false;
        driverFree();
        return answer(m_request, m_pendingAction, QStringLiteral("RY"),
                      QStringLiteral("Request unsuccessfull - unexpected processing id"));
    }
    const QString guest = answerField(record, 106, 8);
    const QString expectedGuest = text(m_request, "GuestNum").trimmed();
    if (!checkField(QStringLiteral("_Check_GuestNum"), guest, expectedGuest,
                    QStringLiteral("Warning: received unexpected guestnum, recd: ") + guest + QStringLiteral("  expd: ")
                        + expectedGuest)) {
        m_busy = false;
        driverFree();
        return answer(m_request, m_pendingAction, QStringLiteral("RY"),
                      QStringLiteral("Request unsuccessfull - guestnumber not matching"));
    }
    if (!checkField(QStringLiteral("_Check_CardNum"), card, expectedCard,
                    QStringLiteral("Warning: received unexpected creditcard number"))) {
        m_busy = false;
        driverFree();
        return answer(m_request, m_pendingAction, QStringLiteral("RY"),
                      QStringLiteral("Request unsuccessfull - creditcard number not matching"));
    }
    const QChar status = record.at(151);
    const QString from159 = record.mid(158, 62);
    const QString from167 = record.mid(166, 54);
    QString answerStat = QStringLiteral("DN");
    QString clearText;
    switch (status.unicode()) {
    case u'A':
    case u'P':
        answerStat = QStringLiteral("OK");
        break;
    case u'D':
        clearText = from167;
        break;
    case u'R':
        answerStat = QStringLiteral("RF");
        clearText = from167;
        break;
    case u'E':
    case u'V':
    case u'U':
    case u'L':
        clearText = from159;
        break;
    case u'Q':
        clearText = QStringLiteral("User quit - ") + from159;
        break;
    case u'X':
        clearText = QStringLiteral("Authorization error - ") + from159;
        break;
    case u'Y':
    case u'Z':
        clearText = QStringLiteral("Communication error - ") + from159;
        break;
    default:
        clearText = QStringLiteral("Request unsuccessfull: Received unexpected answer status from NWS: ") + status;
        monitor(MonMessLvl2, clearText);
        break;
    }
    ActionRecord reply = m_request;
    if (answerStat == QLatin1String("OK")) {
        if (m_pendingAction == CcAuthor) {
            QString auth = answerField(record, 153, 8);
            if (status == u'P' || auth.isEmpty()) {
                monitor(MonErrMsg, QStringLiteral("Warning: approval without authorisation number, answered as LocalAuth"));
                auth = QStringLiteral("LocalAuth");
            }
            SetRecAttr(reply, QStringLiteral("AuthNum"), auth);
            if (record.at(10) == u'S') {
                const QString start = answerField(record, 38, 4);
                if (!start.isEmpty() && start != QLatin1String("0000"))
                    SetRecAttr(reply, QStringLiteral("StartDate"), start);
                const QString issue = answerField(record, 42, 2);
                if (!issue.isEmpty())
                    SetRecAttr(reply, QStringLiteral("IssueNumber"), issue);
            }
        } else {
            SetRecAttr(reply, QStringLiteral("TransNum"), answerField(record, 114, 17));
        }
    }
    m_busy = false;
    driverFree();
    answer(reply, m_pendingAction, answerStat, clearText);
}

void ParseNWSClass::sendTimeoutPassed()
{
    m_busy = false;
    driverFree();
}

} // namespace qor
