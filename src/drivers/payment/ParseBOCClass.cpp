// The BOC payment driver.
#include "drivers/payment/ParseBOCClass.h"

#include "actions/ActionAttributes.h"
#include "actions/XmlLogicModule.h"
#include "core/AmountFormat.h"
#include "core/EventLoop.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "drivers/payment/PaymentReplies.h"
#include "embedded/BocDriverTable.h"
#include "monitor/Masking.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"

#include <QCryptographicHash>

namespace qor {

namespace {

// Cards marked as debit cards that the driver remembers.
constexpr std::size_t IssuedLimit = 1000;
const QString CcAuthor = QStringLiteral("CcAuthor");
const QString CcSettl = QStringLiteral("CcSettl");
const QString DebitMark = QStringLiteral("*cds!");

const DriverTable &bocTable()
{
    static const DriverTable table(QStringLiteral("BOC"), data::BocDriverTable, data::BocDriverTableSize);
    return table;
}

DriverProfile bocProfile()
{
    DriverProfile profile;
    profile.className = QStringLiteral("ParseBOCClass");
    profile.version = QStringLiteral("1.8");
    profile.interfaceFamily = QStringLiteral("EF");
    profile.startRequestInXmlIn = true;
    profile.dataThrough = false;
    profile.keepUndelivered = false;
    profile.linkRequestType = 2;
    return profile;
}

QByteArray cardDigest(const QString &card)
{
    return QCryptographicHash::hash(card.trimmed().toUtf8(), QCryptographicHash::Sha256);
}

} // namespace

ParseBOCClass::ParseBOCClass(QObject *parent)
    : CardPaymentDriver(bocProfile(), bocTable(), QStringLiteral("Request unsuccessfull: BOC is currently busy"), parent)
    , m_request(GlobalActionRecord())
{
    m_fktLogo = QStringLiteral("BOC");
    // A waiting request goes once the outstanding one is released, which
    // its own send time-out does at the latest.
    m_boundedWait = false;
}

ParseBOCClass::~ParseBOCClass() = default;

void ParseBOCClass::initOptions()
{
    // The PMS gets the controller's own reply to a request that times out.
    initCardPayment();
}

// ------------------------------------------------------------- records

QString ParseBOCClass::RequestHead(const QString &wsNum, qint32 sequence, const QString &code, const QString &track2,
                                   const QString &card, const QString &expiry)
{
    const QChar fs(Fs);
    QString record = AlignLeft(wsNum.trimmed(), QStringLiteral(" "), 16) + QStringLiteral("  ") + QChar(0x02) + fs
                     + AlignRight(QString::number(sequence), QStringLiteral("0"), 2) + u' ' + code + fs;
    if (!track2.isEmpty())
        record += u'1' + QString(fs) + track2 + fs + fs;
    else
        record += u'0' + QString(fs) + card + fs + expiry + fs;
    return record;
}

QString ParseBOCClass::RequestTail(const QString &amountDigits, const QString &authCode)
{
    return AlignRight(amountDigits, QStringLiteral(" "), 12) + QChar(Fs) + AlignLeft(authCode, QStringLiteral(" "), 6)
           + QChar(Fs) + QChar(0x03) + QStringLiteral("F0AD");
}

std::optional<QString> ParseBOCClass::SepField(const QString &record, qsizetype start, int n)
{
    qsizetype at = start - 1;
    for (int i = 1; i <= n; ++i) {
        if (at < 0 || at >= record.size())
            return std::nullopt;
        const qsizetype sep = record.indexOf(QChar(Fs), at);
        QString field;
        if (sep >= 0) {
            field = record.mid(at, sep - at);
            if (field.isEmpty())
                return std::nullopt;
            at = sep + 1;
        } else {
            field = record.mid(at);
            at = record.size() + 1;
        }
        if (i == n)
            return field;
    }
    return std::nullopt;
}

QString ParseBOCClass::MaskCardFields(const QString &record, bool request)
{
    QString masked = record;
    const qsizetype start = request ? 1 : 28;
    const std::optional<QString> card = SepField(record, start, 4);
    if (card && !card->trimmed().isEmpty()) {
        QString maskChar;
        qint32 keepStart = 0, keepEnd = 0;
        // Track data carries the card number in front of its separator: all
        // of it is masked.
        const QString value = card->contains(u'=') ? QString(card->size(), u'X')
                                                   : MaskField(*card, FieldMaskKeepLast, QStringLiteral("D="), maskChar,
                                                               keepStart, keepEnd);
        masked.replace(*card, value);
    }
    if (request) {
        const std::optional<QString> expiry = SepField(record, start, 5);
        if (expiry && !expiry->trimmed().isEmpty()) {
            QString maskChar;
            qint32 keepStart = 0, keepEnd = 0;
            masked.replace(u'\x1c' + *expiry + u'\x1c',
                           u'\x1c' + MaskField(*expiry, FieldMaskDate, QStringLiteral("D="), maskChar, keepStart, keepEnd)
                               + u'\x1c');
        }
    }
    return masked;
}

QString ParseBOCClass::GetMonMask(const Variant &psBuffer)
{
    auto [line, record] = monitorLineAndRecord(psBuffer);
    return record.isEmpty() ? line : line.replace(record, MaskCardFields(record, false));
}

// ---------------------------------------------------- requests of the PMS

bool ParseBOCClass::sendAction(const QString &action, qint32 &piResult)
{
    if (takePmsConf(action))
        return true;
    if (action == QLatin1String("CancelRequest")) {
        endRequest();
        return true;
    }
    if (action == CcAuthor)
        authorisation(piResult);
    else if (action == CcSettl)
        settlement(piResult);
    else
        return false;
    return true;
}

bool ParseBOCClass::isDebitCard(const QString &cardType) const
{
    if (!HasValue(Variant(cardType)))
        return false;
    const QString key = m_fktLogo + QStringLiteral("_DebitCards");
    if (!ConfExist(m_driverPath, key))
        return false;
    for (const QString &item : ReadConf(m_driverPath, key).split(u','))
        if (item.trimmed() == cardType.trimmed())
            return true;
    return false;
}

qint32 ParseBOCClass::nextSequenceNum()
{
    const qint32 sequence = m_seqNum;
    m_seqNum = (m_seqNum + 1) % 100;
    return sequence;
}

void ParseBOCClass::markIssued(const QString &card)
{
    const QByteArray digest = cardDigest(card);
    if (wasIssued(card))
        return;
    m_issued.push_back(digest);
    if (m_issued.size() > IssuedLimit)
        m_issued.pop_front();
}

bool ParseBOCClass::wasIssued(const QString &card) const
{
    return std::find(m_issued.begin(), m_issued.end(), cardDigest(card)) != m_issued.end();
}

void ParseBOCClass::authorisation(qint32 &piResult)
{
    ActionRecord request = requestRecord();
    const QString card = text(request, "CreditcardNum");
    if (!HasValue(Variant(card)) || !HasValue(Variant(text(request, "TotalAmount"))))
        return answer(request, CcAuthor, QStringLiteral("RY"), QStringLiteral("Request unsuccessfull: Invalid request data"));
    if (!IsSingleWord(card) && !HasValue(Variant(text(request, "Track2"))))
        return answer(request, CcAuthor, QStringLiteral("RY"),
                      QStringLiteral("Request unsuccessfull: Invalid creditcard number"));
    if (isDebitCard(text(request, "CardType"))) {
        markIssued(card);
        SetRecAttr(request, QStringLiteral("AuthNum"), DebitMark);
        return answer(request, CcAuthor, QStringLiteral("OK"),
                      QStringLiteral("Debit card, press enter: nothing was authorised by the payment system"));
    }
    if (waits(CcAuthor))
        return;
    m_request = request;
    const QString ws = HasValue(Variant(text(request, "WSNum"))) ? text(request, "WSNum") : QStringLiteral("1");
    const qint32 sequence = nextSequenceNum();
    const QString track2 = HasText(Variant(text(request, "Track2")))
                               ? FormatTrack2(text(request, "Track2"), QString(), QString(), QStringLiteral("=")).trimmed()
                               : QString();
    const QString head = RequestHead(ws, sequence, QStringLiteral("30"), track2, card.trimmed(), text(request, "ExpyDate"));
    const QString second = text(request, "SecondAuth");
    const QString amount = (HasText(Variant(second)) ? second : text(request, "TotalAmount")).trimmed();
    QString digits;
    if (!AmountToField(amount, digits, 12, 2, false))
        return answer(request, CcAuthor, QStringLiteral("UR"), QStringLiteral("Request unsuccessfull: max. amount exceeded"));
    sendRequest(CcAuthor, head + RequestTail(digits.trimmed(), QString()), sequence, piResult);
}

void ParseBOCClass::settlement(qint32 &piResult)
{
    ActionRecord request = requestRecord();
    const QString card = text(request, "CreditcardNum");
    const QString total = text(request, "TotalAmount");
    if (!HasText(Variant(card)) || !HasText(Variant(total)))
        return answer(request, CcSettl, QStringLiteral("RY"), QStringLiteral("Request unsuccessfull: Invalid request data"));
    if (!IsSingleWord(card) && !HasValue(Variant(text(request, "Track2"))))
        return answer(request, CcSettl, QStringLiteral("RY"),
                      QStringLiteral("Request unsuccessfull: Invalid creditcard number"));
    const bool negative = total.contains(u'-');
    const QString negatives = option(QStringLiteral("_NegativeAmounts"));
    if (negative && negatives == QLatin1String("1"))
        return answer(request, CcSettl, QStringLiteral("UR"),
                      QStringLiteral("Request unsuccessfull: negative amounts are not supported."));
    if (negative && negatives == QLatin1String("2")) {
        SetRecAttr(request, QStringLiteral("TransNum"), DebitMark);
        return answer(request, CcSettl, QStringLiteral("OK"),
                      QStringLiteral("Void charge. Press enter. Nothing was refunded by the payment system."));
    }
    const QString auth = HasValue(Variant(text(request, "AuthNum"))) ? text(request, "AuthNum") : QStringLiteral(" ");
    const bool debit = isDebitCard(text(request, "CardType"));
    const bool marked = auth == DebitMark;
    // The marker stands for "no authorisation possible": it counts only for a
    // card that this driver marked so.
    if (marked && !debit && !wasIssued(card))
        return answer(request, CcSettl, QStringLiteral("UR"),
                      QStringLiteral("Request unsuccessfull: authorisation number not issued by this interface"));
    if (waits(CcSettl))
        return;
    m_request = request;
    QString code = QStringLiteral("10");
    QString authCode = auth.trimmed();
    if (debit || marked) {
        code = QStringLiteral("00");
        authCode.clear();
    } else if (negative) {
        code = QStringLiteral("02");
    }
    const QString ws = HasValue(Variant(text(request, "WSNum"))) ? text(request, "WSNum") : QStringLiteral("1");
    const qint32 sequence = nextSequenceNum();
    const QString track2 = HasText(Variant(text(request, "Track2")))
                               ? FormatTrack2(text(request, "Track2"), QString(), QString(), QStringLiteral("=")).trimmed()
                               : QString();
    const QString head = RequestHead(ws, sequence, code, track2, card.trimmed(), text(request, "ExpyDate"));
    QString digits;
    if (!AmountToField(QString(total.trimmed()).remove(u'-'), digits, 12, 2, false))
        return answer(request, CcSettl, QStringLiteral("UR"), QStringLiteral("Request unsuccessfull: max. amount exceeded"));
    sendRequest(CcSettl, head + RequestTail(digits.trimmed(), authCode), sequence, piResult);
}

void ParseBOCClass::sendRequest(const QString &action, const QString &record, qint32 sequence, qint32 &piResult)
{
    markSent();
    m_busy = true;
    m_pendingAction = action;
    m_sentSeq = sequence;
    sendRecord(record, piResult, MaskCardFields(record, true));
}

void ParseBOCClass::endRequest()
{
    m_busy = false;
    driverFree();
}

// ------------------------------------------------------ the system's answer

void ParseBOCClass::receiveRecord(const QString &record)
{
    if (!m_busy) {
        monitor(MonMessLvl2, QStringLiteral("Warning: received unexpected request reply"));
        return;
    }
    // Only the answer to the request outstanding now: a late one of a
    // request that was released carries another number.
    const QString expected = AlignRight(QString::number(m_sentSeq), QStringLiteral("0"), 2);
    if (record.mid(21, 2) != expected) {
        monitor(MonMessLvl2, QStringLiteral("Warning: received reply with sequence number ") + record.mid(21, 2)
                                 + QStringLiteral(", expected ") + expected + QStringLiteral(": record ignored"));
        return;
    }
    const QString code = record.mid(24, 2);
    const QString response = record.mid(27, 2);
    const bool chinese = option(QStringLiteral("_AnswerLanguage")) == QLatin1String("2");
    const QString answerText = SepField(record, 28, chinese ? 3 : 2).value_or(QString()).trimmed();
    QString action;
    if (code == QLatin1String("30") || code == QLatin1String("10") || code == QLatin1String("00")) {
        if (m_pendingAction == CcAuthor || m_pendingAction == CcSettl)
            action = m_pendingAction;
    } else if (code == QLatin1String("02")) {
        if (m_pendingAction == CcSettl)
            action = CcSettl;
    } else {
        monitor(MonMessLvl2, QStringLiteral("Warning: received unexpected record type: ") + code);
        return;
    }
    if (action.isEmpty()) {
        monitor(MonErrMsg, QStringLiteral("Error: unexpected request type in reply: ") + m_pendingAction);
        return;
    }
    ActionRecord reply = ReplyFromRequest(m_request, action);
    if (response != QLatin1String("00")) {
        SetRecAttr(reply, QStringLiteral("AnswerStat"), QStringLiteral("DN"));
        SetRecAttr(reply, QStringLiteral("ClearText"), answerText);
    } else {
        SetRecAttr(reply, QStringLiteral("AnswerStat"), QStringLiteral("OK"));
        SetRecAttr(reply, QStringLiteral("ClearText"), QString());
        if (action == CcAuthor) {
            if (const std::optional<QString> auth = SepField(record, 28, 10))
                SetRecAttr(reply, QStringLiteral("AuthNum"), auth->trimmed());
        } else if (const std::optional<QString> batch = SepField(record, 28, 6)) {
            QString transNum = batch->trimmed();
            if (const std::optional<QString> order = SepField(record, 28, 9))
                transNum += order->trimmed();
            SetRecAttr(reply, QStringLiteral("TransNum"), transNum);
        }
    }
    endRequest();
    raiseAction(reply);
}

} // namespace qor
