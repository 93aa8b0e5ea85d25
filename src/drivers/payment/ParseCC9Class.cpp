// The CC9 payment driver.
#include "drivers/payment/ParseCC9Class.h"

#include "actions/ActionAttributes.h"
#include "actions/XmlLogicModule.h"
#include "core/AmountFormat.h"
#include "core/DateTimeFormat.h"
#include "core/EventLoop.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/RegionalSettings.h"
#include "core/Rounding.h"
#include "core/ValueTests.h"
#include "drivers/payment/PaymentReplies.h"
#include "embedded/Cc9DriverTable.h"
#include "layers/DriverHost.h"
#include "monitor/LinkStateNames.h"
#include "monitor/Masking.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"

namespace qor {

namespace {

constexpr int TickMs = 1000;
const QChar Sep(u'|');

const DriverTable &cc9Table()
{
    static const DriverTable table(QStringLiteral("CC9"), data::Cc9DriverTable, data::Cc9DriverTableSize);
    return table;
}

DriverProfile cc9Profile()
{
    DriverProfile profile;
    profile.className = QStringLiteral("ParseCC9Class");
    profile.version = QStringLiteral("5.0");
    profile.interfaceFamily = QStringLiteral("EF");
    profile.startRequestInXmlIn = true;
    profile.dataThrough = false;
    profile.keepUndelivered = false;
    profile.linkRequestType = 1026;
    return profile;
}

// A value as a field may carry it: the separator inside a value would end
// the field there and open one of the value's making ("X|AD+9999.00").
QString safe(const QString &value)
{
    QString text = value;
    return text.replace(Sep, u'/');
}

QString field(const QString &tag, const QString &value)
{
    return tag + safe(value.trimmed()) + Sep;
}

QString timeStamp(const QString &date, const QString &time)
{
    const QString d = HasText(Variant(date)) ? date : GetDateYymmdd();
    const QString t = HasText(Variant(time)) ? time : GetTimeHhnnss();
    return field(QStringLiteral("S"), AlignLeft(d, QStringLiteral("0"), 6) + AlignLeft(t, QStringLiteral("0"), 6));
}

QString timeStampNow()
{
    return field(QStringLiteral("S"), GetDateYymmdd() + GetTimeHhnnss());
}

QString internalRef()
{
    return field(QStringLiteral("Q"), QStringLiteral("I") + (GetDateYymmdd() + GetTimeHhnnss()).right(8));
}

// The walk over the fields of one tag; -1 at the first missing or empty one.
qsizetype nextFieldValue(const QString &record, const QString &tag, qsizetype from, QString &value)
{
    if (from < 0 || from > record.size())
        return -1;
    const QString key = Sep + tag;
    const qsizetype at = record.indexOf(key, from);
    if (at < 0)
        return -1;
    const qsizetype start = at + key.size();
    qsizetype end = record.indexOf(Sep, start);
    if (end < 0)
        end = record.size() - 1;
    value = record.mid(start, end - start);
    if (value.isEmpty())
        return -1;
    return end;
}

// The replies of the record codes that answer a request.
QString replyAction(const QString &code)
{
    static const QHash<QString, QString> actions = {
        {QStringLiteral("8001"), QStringLiteral("CcUsage")},    {QStringLiteral("8011"), QStringLiteral("CcUsage")},
        {QStringLiteral("8101"), QStringLiteral("CcCurrency")}, {QStringLiteral("8201"), QStringLiteral("CcAuthor")},
        {QStringLiteral("8301"), QStringLiteral("CcAuthor")},   {QStringLiteral("8401"), QStringLiteral("CcSettl")},
        {QStringLiteral("8501"), QStringLiteral("CcPayOnly")},  {QStringLiteral("9201"), QStringLiteral("CpAuthor")},
        {QStringLiteral("9301"), QStringLiteral("CpAuthor")},   {QStringLiteral("9401"), QStringLiteral("CpSettl")},
        {QStringLiteral("9501"), QStringLiteral("CpPayOnly")},
    };
    return actions.value(code);
}

// The action of a record type the service names in "@".
QString actionOfType(const QString &type, bool chipOnly)
{
    static const QHash<QString, QString> chip = {
        {QStringLiteral("CP_PreAuth"), QStringLiteral("CpAuthor")},
        {QStringLiteral("CP_TopupAuth"), QStringLiteral("CpAuthor")},
        {QStringLiteral("CP_Settl"), QStringLiteral("CpSettl")},
        {QStringLiteral("CP_PayOnly"), QStringLiteral("CpPayOnly")},
    };
    static const QHash<QString, QString> card = {
        {QStringLiteral("CC_TopupAuth"), QStringLiteral("CcAuthor")},
        {QStringLiteral("CC_PreAuth"), QStringLiteral("CcAuthor")},
        {QStringLiteral("CC_Settl"), QStringLiteral("CcSettl")},
        {QStringLiteral("CC_PayOnly"), QStringLiteral("CcPayOnly")},
        {QStringLiteral("CC_TypeCheck"), QStringLiteral("CcUsage")},
        {QStringLiteral("CC_DCCCheck"), QStringLiteral("CcCurrency")},
    };
    const QString action = chip.value(type);
    if (!action.isEmpty() || chipOnly)
        return action;
    return card.value(type);
}

QString signedAmountOf(const QString &record, const QString &tag)
{
    const QString plus = ParseCC9Class::FieldValue(record, tag + u'+');
    if (HasText(Variant(plus)))
        return plus;
    const QString minus = ParseCC9Class::FieldValue(record, tag + u'-');
    return HasText(Variant(minus)) ? QStringLiteral("-") + minus : QString();
}

} // namespace

ParseCC9Class::ParseCC9Class(QObject *parent) : DeviceDriverClass(cc9Profile(), cc9Table(), parent)
{
    m_fktLogo = QStringLiteral("CC9");
}

ParseCC9Class::~ParseCC9Class() = default;

void ParseCC9Class::initOptions()
{
    m_reInit = ReadConf(m_parsePath, QStringLiteral("ReInit_On_LnkErr"));
    m_dccHandling = option(QStringLiteral("_DCC_Handling"));
    m_chipAndPinOnly = option(QStringLiteral("_ChipAndPinOnly"));
    m_allowTopUp = option(QStringLiteral("_AllowTopupAuth"));
    // 32-bit numbers by the regional settings, rounded; one beyond 32 bits,
    // or text that is no number, fails Init.
    m_aliveInterval = RoundToIntegerOrOverflow<qint32>(Variant(option(QStringLiteral("_SendAliveRecord")).trimmed()));
    m_periodStartTimeout
        = RoundToIntegerOrOverflow<qint32>(Variant(option(QStringLiteral("_PeriodStartTimeOut")).trimmed()));
    m_tickCount = 0;
    if (!m_timer) {
        m_timer = EventLoop::current().createTimer();
        m_timer->setTickHandler([this] { tick(); });
    }
    m_timer->setInterval(TickMs);
    m_timer->setEnabled(false);
}

bool ParseCC9Class::schemaCondition(const QString &name) const
{
    if (name == QLatin1String("CardNotPresent"))
        return m_chipAndPinOnly != QLatin1String("Y");
    if (name == QLatin1String("DccPms"))
        return m_dccHandling == QLatin1String("P");
    if (name == QLatin1String("DccService"))
        return m_dccHandling == QLatin1String("E");
    return false;
}

// ------------------------------------------------------------- link records

void ParseCC9Class::linkEnded()
{
    if (m_timer)
        m_timer->setEnabled(false);
}

void ParseCC9Class::closeLinkStart(qint32 &piResult)
{
    sendPeriodStart(QString(), piResult);
    if (m_reInit == QLatin1String("N"))
        raiseLinkAliveWhileStarting();
    if (m_timer)
        m_timer->setEnabled(true);
}

// ------------------------------------------------------ record building

QString ParseCC9Class::FieldValue(const QString &record, const QString &tag)
{
    QString value;
    return nextFieldValue(record, tag, 0, value) < 0 ? QString() : value;
}

QString ParseCC9Class::SignedAmount(const QString &amount, qint16 maxLength)
{
    QString rest = amount.trimmed();
    const QString sign = rest.startsWith(u'-') ? QStringLiteral("-") : QStringLiteral("+");
    rest.remove(u'-');
    rest.remove(u'+');
    return sign + FormatAmount(rest, QStringLiteral("#0.00##"), maxLength, QStringLiteral(".")).trimmed();
}

QString ParseCC9Class::header(const QString &code) const
{
    return AlignRight(code, QStringLiteral("0"), 4) + Sep
           + field(QStringLiteral("T"), QString::number(m_serviceTimeoutS))
           + field(QStringLiteral("OM"), QStringLiteral("2"));
}

QString ParseCC9Class::hotelField(const QString &pathId)
{
    return field(QStringLiteral("HI"), pathToHotel(pathId));
}

QString ParseCC9Class::request(const QString &name) const
{
    return attr(name);
}

QString ParseCC9Class::cardBlock(bool entryMode) const
{
    QString expiry = request(QStringLiteral("ExpyDate"));
    if (!HasText(Variant(expiry)))
        expiry = GetDateYymmdd().left(4);
    const QString track2 = request(QStringLiteral("Track2"));
    const bool swiped = !track2.isEmpty();
    QString block;
    if (entryMode)
        block += QStringLiteral("CE") + (swiped ? u'A' : u'M') + Sep;
    block += QStringLiteral("CP") + safe(request(QStringLiteral("CreditcardNum"))) + Sep + QStringLiteral("CX")
             + safe(expiry) + Sep;
    if (swiped)
        block += QStringLiteral("CT") + safe(FormatTrack2(track2, QString(), QString(), QStringLiteral("D"))) + Sep;
    return block;
}

QString ParseCC9Class::startOrIssue() const
{
    const QString issue = request(QStringLiteral("IssueNumber"));
    if (HasText(Variant(issue)))
        return field(QStringLiteral("CI"), issue);
    const QString start = request(QStringLiteral("StartDate"));
    return HasText(Variant(start)) ? field(QStringLiteral("CS"), start) : QString();
}

QString ParseCC9Class::cvvField()
{
    const QString cvv = request(QStringLiteral("CvvNum"));
    if (!HasText(Variant(cvv)))
        return QString();
    if (cvv.size() <= 6)
        return field(QStringLiteral("CV"), cvv);
    monitor(MonMessLvl2, QStringLiteral("Warning: CvvNum \"")
                             + MaskInText(QStringLiteral("|CV") + cvv, cvv, 4, QStringLiteral("|CV"),
                                          QStringLiteral("D="), QStringLiteral("X"), 25, 33)
                                   .mid(3)
                             + QStringLiteral("\" too long (max length = 6), field will not be sent!"));
    return QString();
}

QString ParseCC9Class::authField(const QString &authNum) const
{
    if (authNum.startsWith(u'A'))
        return field(QStringLiteral("#"), authNum);
    return field(QStringLiteral("#M"), authNum.startsWith(u'M') ? authNum.mid(1) : authNum);
}

QString ParseCC9Class::dccBlock() const
{
    if (m_dccHandling != QLatin1String("P") || request(QStringLiteral("CurrencyAvailableFlag")) != QLatin1String("Y"))
        return QString();
    QString rate = request(QStringLiteral("CurrencyRate"));
    rate.remove(u'-');
    rate.remove(u'+');
    rate.replace(GetNumSeparator(), QStringLiteral("."));
    return field(QStringLiteral("OD"), QStringLiteral("1"))
           + field(QStringLiteral("AD"), SignedAmount(request(QStringLiteral("ForeignTotal")), 16))
           + field(QStringLiteral("X"), rate) + field(QStringLiteral("$"), request(QStringLiteral("CurrencyCode")));
}

void ParseCC9Class::sendRecord(const QString &record, qint32 &piResult, bool mask)
{
    if (m_timer)
        m_timer->setEnabled(false);
    OnSend(record, piResult, mask ? MaskRecord(record) : QString());
    m_tickCount = 0;
    if (m_timer)
        m_timer->setEnabled(true);
}

void ParseCC9Class::sendOwnRecord(const QString &code, const QString &type, const QString &pathId, qint32 &piResult)
{
    sendRecord(header(code) + timeStampNow() + field(QStringLiteral("@"), type) + hotelField(pathId)
                   + field(QStringLiteral("W"), QStringLiteral("QOR1")) + internalRef(),
               piResult, false);
}

void ParseCC9Class::sendPeriodStart(const QString &pathId, qint32 &piResult)
{
    sendOwnRecord(QStringLiteral("3006"), QStringLiteral("PeriodStart"), pathId, piResult);
}

void ParseCC9Class::sendPayment(const QString &action, qint32 &piResult)
{
    const QString ws = request(QStringLiteral("WSNum"));
    const QString common = hotelField(request(QStringLiteral("PathId")))
                           + field(QStringLiteral("W"), HasText(Variant(ws)) ? ws : QStringLiteral("QOR1"))
                           + field(QStringLiteral("Q"), QStringLiteral("PMS") + request(QStringLiteral("SequenceNum")))
                           + field(QStringLiteral("NI"), request(QStringLiteral("GuestNum")));
    const QString name = HasText(Variant(request(QStringLiteral("GuestFormattedname"))))
                             ? request(QStringLiteral("GuestFormattedname"))
                             : request(QStringLiteral("GuestName"));
    const QString guest = field(QStringLiteral("ET"), request(QStringLiteral("KeyCoder")))
                          + (HasText(Variant(name)) ? field(QStringLiteral("NT"), name) : QString());
    const QString cardId = HasText(Variant(request(QStringLiteral("CardId"))))
                               ? QStringLiteral("CTK") + safe(request(QStringLiteral("CardId"))) + Sep
                               : QString();
    const QString stamp = timeStamp(request(QStringLiteral("Date")), request(QStringLiteral("Time")));
    const QString total = request(QStringLiteral("TotalAmount"));
    const bool topUp = HasText(Variant(request(QStringLiteral("AuthNum"))))
                       || HasText(Variant(request(QStringLiteral("SecondAuth"))));
    auto amount = [](const QString &tag, const QString &value) { return field(tag, SignedAmount(value, 16)); };
    auto topUpAmounts = [&] {
        const QString second = request(QStringLiteral("SecondAuth")).isEmpty() ? QStringLiteral("0")
                                                                               : request(QStringLiteral("SecondAuth"));
        return authField(request(QStringLiteral("AuthNum"))) + amount(QStringLiteral("AL"), second)
               + amount(QStringLiteral("ALT"), total);
    };
    auto settlementAuth
        = [&] { return total.trimmed().startsWith(u'-') ? QString() : authField(request(QStringLiteral("AuthNum"))); };
    QString record;
    if (action == QLatin1String("CcUsage")) {
        const bool withId = (request(QStringLiteral("RequestType")).toLongLong() & 4096) == 4096;
        record = header(withId ? QStringLiteral("8010") : QStringLiteral("8000")) + timeStampNow()
                 + field(QStringLiteral("@"), QStringLiteral("CC_TypeCheck")) + common + cardBlock(true);
    } else if (action == QLatin1String("CcCurrency")) {
        record = header(QStringLiteral("8100")) + timeStampNow()
                 + field(QStringLiteral("@"), QStringLiteral("CC_DCCCheck")) + common + cardBlock(true) + cardId
                 + amount(QStringLiteral("AL"), total);
    } else if (action == QLatin1String("CcAuthor")) {
        record = header(topUp ? QStringLiteral("8300") : QStringLiteral("8200"))
                 + field(QStringLiteral("@"), topUp ? QStringLiteral("CC_TopupAuth") : QStringLiteral("CC_PreAuth"))
                 + timeStampNow() + common + cardBlock(true) + startOrIssue() + cvvField() + cardId
                 + (topUp ? topUpAmounts() : amount(QStringLiteral("AL"), total)) + dccBlock();
    } else if (action == QLatin1String("CcSettl")) {
        record = header(QStringLiteral("8400")) + stamp + field(QStringLiteral("@"), QStringLiteral("CC_Settl"))
                 + common + cardBlock(true) + startOrIssue() + cvvField() + cardId + settlementAuth()
                 + amount(QStringLiteral("AL"), total) + dccBlock();
    } else if (action == QLatin1String("CcPayOnly")) {
        record = header(QStringLiteral("8500")) + stamp + field(QStringLiteral("@"), QStringLiteral("CC_PayOnly"))
                 + common + cardBlock(true) + startOrIssue() + cvvField() + amount(QStringLiteral("AL"), total)
                 + dccBlock();
    } else if (action == QLatin1String("CpAuthor")) {
        record = header(topUp ? QStringLiteral("9300") : QStringLiteral("9200"))
                 + field(QStringLiteral("@"), topUp ? QStringLiteral("CP_TopupAuth") : QStringLiteral("CP_PreAuth"))
                 + timeStampNow() + common + guest + cardId
                 + (topUp ? cardBlock(false) + startOrIssue() + topUpAmounts() : amount(QStringLiteral("AL"), total));
    } else if (action == QLatin1String("CpSettl")) {
        record = header(QStringLiteral("9400")) + stamp + field(QStringLiteral("@"), QStringLiteral("CP_Settl"))
                 + common + guest + cardId + cardBlock(false) + startOrIssue() + settlementAuth()
                 + amount(QStringLiteral("AL"), total);
    } else if (action == QLatin1String("CpPayOnly")) {
        const bool offer = option(QStringLiteral("_CpPayOnly_DCCFlag")) == QLatin1String("Y");
        record = header(QStringLiteral("9500")) + stamp + field(QStringLiteral("@"), QStringLiteral("CP_PayOnly"))
                 + (offer ? field(QStringLiteral("OD"), QStringLiteral("1")) : QString()) + common + guest
                 + amount(QStringLiteral("AL"), total);
    }
    sendRecord(record, piResult, true);
}

// ---------------------------------------------------- requests of the PMS

bool ParseCC9Class::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("LinkPmsConf")) {
        const std::optional<qint32> seconds = numericWhole(attr(QStringLiteral("DefRef1")));
        if (seconds && *seconds > 0)
            m_serviceTimeoutS = *seconds;
        const QString pathId = m_xmlOut.GetAttrNameVal(QStringLiteral("PathId")).isEmpty()
                                   ? QStringLiteral("1")
                                   : attr(QStringLiteral("PathId"));
        sendPeriodStart(pathId, piResult);
        return true;
    }
    if (action == QLatin1String("DataThrough")) {
        const QString command = attr(QStringLiteral("Cryptogram"));
        if (command == QLatin1String("SendAliveRequest"))
            sendOwnRecord(QStringLiteral("0000"), QStringLiteral("Alive"), QString(), piResult);
        else if (command == QLatin1String("SendPeriodStart"))
            sendPeriodStart(QString(), piResult);
        return true;
    }
    if (action == QLatin1String("CancelRequest")) {
        sendRecord(
            header(QStringLiteral("5000")) + timeStampNow() + field(QStringLiteral("@"), QStringLiteral("Cancel"))
                + hotelField(attr(QStringLiteral("PathId"))) + field(QStringLiteral("W"), attr(QStringLiteral("WSNum")))
                + field(QStringLiteral("Q"), attr(QStringLiteral("SequenceNum"))),
            piResult, false);
        return true;
    }
    if (action == QLatin1String("NightauditStart")) {
        sendOwnRecord(QStringLiteral("3010"), QStringLiteral("PeriodEndAndStart"), attr(QStringLiteral("PathId")),
                      piResult);
        return true;
    }
    if (action == QLatin1String("NightauditEnd")) {
        sendPeriodStart(attr(QStringLiteral("PathId")), piResult);
        return true;
    }
    const bool hasCardId = HasText(Variant(attr(QStringLiteral("CardId"))));
    auto cardCheck = [&] { return hasCardId || checkCardNum(attr(QStringLiteral("CreditcardNum"))); };
    auto amountCheck = [&] { return checkAmount(attr(QStringLiteral("TotalAmount"))); };
    bool go = false;
    if (action == QLatin1String("CcUsage"))
        go = checkCardNum(attr(QStringLiteral("CreditcardNum")));
    else if (action == QLatin1String("CcCurrency"))
        go = cardCheck();
    else if (action == QLatin1String("CcAuthor"))
        go = cardCheck() && amountCheck() && !rejectTopUp();
    else if (action == QLatin1String("CcSettl") || action == QLatin1String("CpSettl"))
        go = cardCheck() && amountCheck();
    else if (action == QLatin1String("CcPayOnly") || action == QLatin1String("CpPayOnly"))
        go = amountCheck();
    else if (action == QLatin1String("CpAuthor"))
        go = amountCheck() && !rejectTopUp();
    else
        return false;
    if (go)
        sendPayment(action, piResult);
    return true;
}

bool ParseCC9Class::checkAmount(const QString &amount)
{
    if (!HasText(Variant(amount))) {
        answerRefused(QStringLiteral("UR"), QStringLiteral("Request unsuccessfull: invalid amount"));
        return false;
    }
    if (SignedAmount(amount, qint16(amount.size() + 5)).size() > 20) {
        answerRefused(QStringLiteral("UR"), QStringLiteral("Request unsuccessfull: max. amount exceeded"));
        return false;
    }
    return true;
}

bool ParseCC9Class::checkCardNum(const QString &cardNum)
{
    if (IsSingleWord(cardNum))
        return true;
    answerRefused(QStringLiteral("RY"), QStringLiteral("Request unsuccessfull: Invalid creditcard number"));
    return false;
}

bool ParseCC9Class::rejectTopUp()
{
    if (m_allowTopUp != QLatin1String("N"))
        return false;
    const QString second = attr(QStringLiteral("SecondAuth"));
    if (!HasNumber(Variant(second), false))
        return false;
    answerRefused(QStringLiteral("UR"), TopUpRefusalText(attr(QStringLiteral("TotalAmount")), second));
    return true;
}

void ParseCC9Class::answerRefused(const QString &status, const QString &text)
{
    const QString action = m_xmlOut.GetElementName();
    ActionRecord request = GlobalActionRecord();
    XmlToActionType(m_xmlOut, request, CharSetArg());
    SetRecAttr(request, QStringLiteral("AnswerStat"), status);
    SetRecAttr(request, QStringLiteral("ClearText"), text);
    ActionRecord reply = ReplyFromRequest(request, action);
    if (action == QLatin1String("CcUsage") || action == QLatin1String("CcCurrency"))
        SetRecAttr(reply, QStringLiteral("CardType"), QStringLiteral("0"));
    raiseAction(reply);
}

// ------------------------------------------------------ the service's answers

void ParseCC9Class::receiveRecord(const QString &record)
{
    const qsizetype firstSep = record.indexOf(Sep);
    const QString code = firstSep < 0 ? record.chopped(1) : record.left(firstSep);
    if (code == QLatin1String("0001")) {
        const QString status = FieldValue(record, QStringLiteral("!"));
        monitor(MonMessLvl2,
                QStringLiteral("CC9 Status: ") + status
                    + (status == QLatin1String("A") ? QString() : FieldValue(record, QStringLiteral("["))));
        raiseLinkAliveWhileStarting();
    } else if (code == QLatin1String("3007") || code == QLatin1String("3011")) {
        raiseLinkAliveWhileStarting();
    } else if (code == QLatin1String("3009")) {
        queueCommand(QStringLiteral("SendPeriodStart"), 2);
    } else if (code == QLatin1String("5001") || code == QLatin1String("8311")) {
        // Nothing to answer.
    } else if (!replyAction(code).isEmpty() || code == QLatin1String("950") || code == QLatin1String("9999")) {
        answer(code, record);
    } else {
        monitor(MonMessLvl2, QStringLiteral("Warning: received unexpected record type: ") + code);
    }
}

void ParseCC9Class::answer(const QString &code, const QString &record)
{
    auto value = [&](const char *tag) { return FieldValue(record, QString::fromLatin1(tag)); };
    const QString status = value("!");
    ActionRecord reply = GlobalActionRecord();
    const QString q = value("Q");
    QString card = value("CP");
    if (card.startsWith(u'T') || card.startsWith(u'M'))
        card = card.mid(1);
    SetRecAttr(reply, QStringLiteral("PathId"), hotelToPath(value("HI")));
    SetRecAttr(reply, QStringLiteral("WSNum"), value("W"));
    SetRecAttr(reply, QStringLiteral("SequenceNum"), q.startsWith(QLatin1String("PMS")) ? q.mid(3) : QString());
    SetRecAttr(reply, QStringLiteral("GuestNum"), value("NI"));
    SetRecAttr(reply, QStringLiteral("ClearText"), value("["));

    QString action = replyAction(code);
    if (code == QLatin1String("950") || code == QLatin1String("9999")) {
        const bool error = code == QLatin1String("9999");
        if (error)
            monitor(MonMessLvl2, QStringLiteral("Error - Path : ") + text(reply, "PathId") + QStringLiteral("  WS: ")
                                     + value("W") + QStringLiteral("  SeqNum: ") + text(reply, "SequenceNum")
                                     + QStringLiteral("  G#: ") + value("NI") + QStringLiteral("  Status: ") + status
                                     + QStringLiteral("  Msg: ") + value("["));
        action = actionOfType(value("@"), !error);
        if (action.isEmpty())
            return;
        SetRecAttr(reply, QStringLiteral("AnswerStat"), error ? QStringLiteral("UR") : QString());
        if (!error)
            SetRecAttr(reply, QStringLiteral("RequestType"), QStringLiteral("64"));
        raiseAction(ReplyFromRequest(reply, action));
        return;
    }
    const bool approved = status == QLatin1String("A");
    SetRecAttr(reply, QStringLiteral("AnswerStat"), approved ? QStringLiteral("OK") : QStringLiteral("DN"));
    const bool chip = action.startsWith(QLatin1String("Cp"));
    if (action != QLatin1String("CpSettl"))
        SetRecAttr(reply, QStringLiteral("CreditcardNum"), card);
    if (action == QLatin1String("CcUsage") || action == QLatin1String("CcCurrency") || chip)
        SetRecAttr(reply, QStringLiteral("CardType"), cardType(value("CN")));
    if ((action == QLatin1String("CcUsage") && code == QLatin1String("8011")) || action == QLatin1String("CcAuthor")
        || action == QLatin1String("CcPayOnly") || action == QLatin1String("CpAuthor")
        || action == QLatin1String("CpPayOnly"))
        SetRecAttr(reply, QStringLiteral("CardId"), value("CTK"));
    if (action == QLatin1String("CpAuthor") || action == QLatin1String("CpPayOnly"))
        SetRecAttr(reply, QStringLiteral("ExpyDate"), value("CX"));
    if (action == QLatin1String("CcUsage") && approved)
        SetRecAttr(reply, QStringLiteral("CardUsage"),
                   CardUsageOfLetter(value("CU").isEmpty() ? QChar() : value("CU").at(0), QStringLiteral("1")));
    if (action == QLatin1String("CcAuthor")) {
        SetRecAttr(reply, QStringLiteral("AuthNum"), QStringLiteral("A") + value("#A"));
    } else if (action == QLatin1String("CpAuthor")) {
        if (HasText(Variant(value("#A"))))
            SetRecAttr(reply, QStringLiteral("AuthNum"), QStringLiteral("A") + value("#A"));
        else if (HasText(Variant(value("#M"))))
            SetRecAttr(reply, QStringLiteral("AuthNum"), QStringLiteral("M") + value("#M"));
    } else if ((action == QLatin1String("CcPayOnly") || action == QLatin1String("CpPayOnly")) && approved) {
        SetRecAttr(reply, QStringLiteral("AuthNum"), value("#A").trimmed());
    }
    const QString reference = value("R").trimmed();
    const QString s = value("#S");
    const QString transNum = HasText(Variant(s)) ? s.trimmed() + u'_' + reference : reference;
    if (approved
        && (action == QLatin1String("CcSettl") || action == QLatin1String("CcPayOnly")
            || action == QLatin1String("CpSettl")))
        SetRecAttr(reply, QStringLiteral("TransNum"), transNum);
    if (approved && action == QLatin1String("CpPayOnly")) {
        const QString auth = text(reply, "AuthNum");
        SetRecAttr(reply, QStringLiteral("TransNum"), HasText(Variant(auth)) ? auth + u'_' + reference : reference);
    }
    if (action.endsWith(QLatin1String("Settl")) || action.endsWith(QLatin1String("PayOnly")))
        for (int i = 1; i <= 9; ++i)
            SetRecAttr(reply, QStringLiteral("CrossReference") + QString::number(i),
                       FieldValue(record, QStringLiteral("TX") + QString::number(i)).trimmed());
    if (action == QLatin1String("CpAuthor")) {
        SetRecAttr(reply, QStringLiteral("IssueNumber"), value("CI").trimmed());
        SetRecAttr(reply, QStringLiteral("StartDate"), value("CS").trimmed());
        SetRecAttr(reply, QStringLiteral("Cryptogram"), value("EC"));
    }
    if (chip)
        SetRecAttr(reply, QStringLiteral("PaymentMethod"), value("CE"));
    if (chip) {
        const QString od = value("OD");
        if (HasText(Variant(od)))
            SetRecAttr(reply, QStringLiteral("CurrencyAvailableFlag"),
                       od == QLatin1String("1") ? QStringLiteral("Y") : QStringLiteral("N"));
    }
    const bool currencyCheck = action == QLatin1String("CcCurrency");
    if (currencyCheck) {
        SetRecAttr(reply, QStringLiteral("AnswerStat"), QStringLiteral("OK"));
        SetRecAttr(reply, QStringLiteral("CurrencyAvailableFlag"),
                   approved ? QStringLiteral("Y") : QStringLiteral("N"));
    }
    if ((currencyCheck && approved) || (chip && m_dccHandling == QLatin1String("E"))) {
        const QString foreign = signedAmountOf(record, QStringLiteral("AD"));
        if (HasText(Variant(foreign)))
            SetRecAttr(reply, QStringLiteral("ForeignTotal"), foreign);
        if (HasText(Variant(value("X"))))
            SetRecAttr(reply, QStringLiteral("CurrencyRate"), value("X"));
        SetRecAttr(reply, QStringLiteral("CurrencyCode"), value("$"));
    }

    // Receipts: authorisations by the print option, settlements and sales
    // when approved or when the option asks for all.
    const QString printOption = option(QStringLiteral("_PrintReceiptOption"));
    const QString replyStatus = text(reply, "AnswerStat");
    bool due = false;
    if (action.endsWith(QLatin1String("Author")))
        due = printOption == QLatin1String("A")
              || (printOption == QLatin1String("B") && replyStatus != QLatin1String("OK"));
    else if (action.endsWith(QLatin1String("Settl")) || action.endsWith(QLatin1String("PayOnly")))
        due = replyStatus == QLatin1String("OK") || printOption == QLatin1String("A")
              || printOption == QLatin1String("B") || printOption == QLatin1String("U");
    const ActionRecord out = ReplyFromRequest(reply, action);
    // Without a printer of the object the pages go to the PMS side before
    // the reply; with one they are printed after it.
    const QString printer = ReadConf(GetPrnPath(ConfObjRef(m_objName)), QStringLiteral("PrinterName"), true);
    const bool printerConfigured = !printer.isEmpty() && printer != QLatin1String("\\No Printer\\");
    const QString receipt = due ? receiptText(record) : QString();
    if (due && !printerConfigured)
        sendReceiptToPms(receipt, out);
    raiseAction(out);
    if (due && printerConfigured)
        printReceipt(receipt, text(out, "WSNum"), receiptTitle(action));
}

QString ParseCC9Class::text(const ActionRecord &record, const char *name)
{
    return GetRecAttr(record, QString::fromLatin1(name)).toString();
}

QString ParseCC9Class::cardType(const QString &serviceType)
{
    try {
        if (option(QStringLiteral("_Use_CardType_Translation")) == QLatin1String("N"))
            return serviceType.left(2);
        const QString node = m_driverPath + QStringLiteral("/CardTypes");
        QString type = ReadConf(node, m_fktLogo + QStringLiteral("_3C_Cardtype_Default"));
        QString code = serviceType.left(2);
        if (code == QLatin1String("??"))
            code = QStringLiteral("00");
        const QString key = m_fktLogo + QStringLiteral("_3C_Cardtype_") + code;
        if (ConfExist(node, key))
            type = ReadConf(node, key);
        return type;
    } catch (const RaisedError &) {
        return QStringLiteral("XX");
    }
}

QString ParseCC9Class::pathToHotel(const QString &pathId)
{
    try {
        if (option(QStringLiteral("_Use_HotelID_Translation")) == QLatin1String("N"))
            return HasText(Variant(pathId)) ? pathId : QStringLiteral("QOR1");
        const QString path = HasText(Variant(pathId)) ? pathId : QStringLiteral("1");
        const QString node = m_driverPath + QStringLiteral("/HotelIDs");
        const QString key = m_fktLogo + QStringLiteral("_3C_HotelID_") + path;
        if (ConfExist(node, key))
            return ReadConf(node, key);
        monitor(MonMessLvl2, QStringLiteral("Warning: HotelID not found for PathID \"") + path + u'"');
        return ReadConf(node, m_fktLogo + QStringLiteral("_3C_HotelID_Default"));
    } catch (const RaisedError &error) {
        reportError(error, QStringLiteral("ConvertPathIDToHotelID"));
        return QStringLiteral("QOR1");
    }
}

QString ParseCC9Class::hotelToPath(const QString &hotelId)
{
    try {
        if (option(QStringLiteral("_Use_HotelID_Translation")) == QLatin1String("N"))
            return hotelId;
        const QString prefix = m_fktLogo + QStringLiteral("_3C_HotelID_");
        const QString query = m_driverPath + QStringLiteral("/HotelIDs/@*");
        for (qint32 i = 0;; ++i) {
            QString name;
            const QString value = ReadConfItem(query, i, name);
            if (name.isEmpty())
                break;
            if (value == hotelId && name.startsWith(prefix) && name != prefix + QStringLiteral("Default"))
                return name.mid(prefix.size());
        }
        monitor(MonMessLvl2, QStringLiteral("Warning: PathID not found for HotelID \"") + hotelId + u'"');
        return QStringLiteral("1");
    } catch (const RaisedError &error) {
        reportError(error, QStringLiteral("ConvertHotelIDToPathID"));
        return QStringLiteral("1");
    }
}

// ----------------------------------------------------------------- receipts

QString ParseCC9Class::receiptText(const QString &record) const
{
    QString receipt;
    QString value;
    for (qsizetype at = nextFieldValue(record, QStringLiteral("PD"), 0, value); at >= 0;
         at = nextFieldValue(record, QStringLiteral("PD"), at, value)) {
        qsizetype digits = 0;
        while (digits < value.size() && value.at(digits).isDigit())
            ++digits;
        if (digits == 0)
            continue;
        const qsizetype caret = value.indexOf(u'^');
        const QString flags = caret >= 0 ? value.mid(digits, caret - digits) : value.mid(digits);
        const QString line = caret >= 0 ? value.mid(caret + 1) : QString();
        auto hasFlag = [&](const QString &flag) {
            for (qsizetype i = 0; i + 1 < flags.size(); i += 2)
                if (flags.mid(i, 2) == flag)
                    return true;
            return false;
        };
        QString prefix;
        if (hasFlag(QStringLiteral("LF")))
            prefix += QChar(10);
        if (hasFlag(QStringLiteral("FF")))
            prefix += QChar(12);
        receipt += prefix + line;
    }
    return receipt;
}

QString ParseCC9Class::receiptTitle(const QString &action)
{
    QString name = action;
    if (name.endsWith(QLatin1String("Author")))
        name.chop(2); // CcAuth, CpAuth
    return QStringLiteral("Receipt for EFT-Transaction (") + name + u')';
}

void ParseCC9Class::printReceipt(const QString &receipt, const QString &wsNum, const QString &title)
{
    if (!HasText(Variant(receipt))) {
        monitor(MonMessLvl2, QStringLiteral("Warning: print request for empty page"));
        return;
    }
    DriverHost *h = host();
    for (const QString &part : receipt.split(QChar(12))) {
        if (!HasText(Variant(part)))
            monitor(MonMessLvl2, QStringLiteral("Warning: print request for empty page (ignored)"));
        else if (h)
            h->PrintReceipt(part, wsNum, title);
    }
}

void ParseCC9Class::sendReceiptToPms(const QString &receipt, const ActionRecord &reply)
{
    if (!HasText(Variant(receipt))) {
        monitor(MonMessLvl2, QStringLiteral("Warning: print request for empty page (ignored)"));
        return;
    }
    ActionRecord page = reply;
    SetRecAttr(page, QStringLiteral("AuthNum"), QString());
    SetRecAttr(page, QStringLiteral("AnswerStat"), QString());
    SetRecAttr(page, QStringLiteral("RequestType"), QStringLiteral("64"));
    SetRecAttr(page, QStringLiteral("PrinterPort"), QStringLiteral("0"));
    for (const QString &part : receipt.split(QChar(12))) {
        if (!HasText(Variant(part))) {
            monitor(MonMessLvl2, QStringLiteral("Warning: print request for empty page (ignored)"));
            continue;
        }
        SetRecAttr(page, QStringLiteral("ClearText"), part);
        raiseAction(page);
    }
}

// ------------------------------------------------------------ timer, queue

void ParseCC9Class::tick()
{
    try {
        if (linkState() < LinkStart) {
            if (++m_tickCount >= m_periodStartTimeout) {
                queueCommand(QStringLiteral("SendPeriodStart"), 4);
                m_tickCount = 0;
            }
        } else if (m_aliveInterval > 0 && ++m_tickCount >= m_aliveInterval) {
            queueCommand(QStringLiteral("SendAliveRequest"), 0);
            m_tickCount = 0;
        }
    } catch (const RaisedError &error) {
        reportError(error, QStringLiteral("moSendTimeout_Timer"));
    }
}

void ParseCC9Class::queueCommand(const QString &command, qint32 priority)
{
    monitor(MonMessLvl4, QStringLiteral("Write to send queue: ") + command);
    queueRecord(command, priority);
}

// ------------------------------------------------------------------ monitor

QString ParseCC9Class::MaskRecord(const QString &record)
{
    struct Rule
    {
        const char *tag;
        qint32 type, keepStart, keepEnd;
    };
    static const Rule rules[] = {{"CP", 0, 25, 33}, {"CX", 9, 25, 33}, {"CT", 2, 25, 33},
                                 {"CV", 4, 25, 33}, {"PD", 7, 25, 33}, {"EC", 0, 20, 10}};
    QString masked = record;
    for (const Rule &rule : rules) {
        const QString tag = QString::fromLatin1(rule.tag);
        QString value;
        for (qsizetype at = nextFieldValue(record, tag, 0, value); at >= 0; at = nextFieldValue(record, tag, at, value))
            if (HasText(Variant(value)))
                masked = MaskInText(masked, value, rule.type, Sep + tag, QStringLiteral("D="), QStringLiteral("X"),
                                    rule.keepStart, rule.keepEnd);
    }
    return masked;
}

QString ParseCC9Class::GetMonMask(const Variant &psBuffer)
{
    auto [line, record] = monitorLineAndRecord(psBuffer);
    return record.isEmpty() ? line : line.replace(record, MaskRecord(record));
}

} // namespace qor
