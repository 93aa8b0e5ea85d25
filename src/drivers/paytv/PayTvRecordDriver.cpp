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
#include "core/TextLayout.h"
#include "core/ValueTests.h"
#include "layers/BillDisplayChecks.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"

#include <cmath>

namespace qor {

namespace {

// The block number of a single record and of the last one of an answer.
const QString LastBlock = QStringLiteral("9999");
// Width of the text blocks of a message.
constexpr qint32 MessageBlockWidth = 64;

QString Text(const ActionRecord &record, const char *name)
{
    return GetRecAttr(record, QString::fromLatin1(name)).toString();
}

Variant Value(const ActionRecord &record, const char *name)
{
    return GetRecAttr(record, QString::fromLatin1(name));
}

QString Unstarred(const ActionRecord &record, const char *name)
{
    return StripStar(Value(record, name)).toString();
}

QString Left(const QString &text, qint32 width, const QString &fill = QStringLiteral(" "))
{
    return AlignLeft(text, fill, width, true);
}

QString Right(const QString &text, qint32 width, const QString &fill = QStringLiteral(" "))
{
    return AlignRight(text, fill, width, true);
}

QString Block(qsizetype counter)
{
    return Right(QString::number(counter), 4, QStringLiteral("0"));
}

QString ErrBody(const QString &code)
{
    return QStringLiteral("ERR ") + Right(code, 2);
}

double NumberOf(const QString &text)
{
    QString t = text.trimmed();
    t.replace(u',', u'.');
    return t.toDouble();
}

// The whole number of an option that holds one; otherwise the member keeps
// what it has.
void TakeNumber(const QString &text, qint32 &member)
{
    bool numeric = false;
    const qint32 value = text.trimmed().toInt(&numeric);
    if (numeric)
        member = value;
}

QString ShownName(const ActionRecord &guest, qint32 width)
{
    QString name;
    if (HasValue(Value(guest, "GuestFormattedname")))
        name = Text(guest, "GuestFormattedname");
    else if (HasValue(Value(guest, "GuestName")))
        name = Text(guest, "GuestName");
    return Left(name, width);
}

} // namespace

PayTvRecordDriver::PayTvRecordDriver(DriverProfile profile, const DriverTable &table, const PayTvRecordForm &form,
                                     QObject *parent)
    : DeviceDriverClass(std::move(profile), table, parent), m_form(form)
{}

PayTvRecordDriver::~PayTvRecordDriver() = default;

void PayTvRecordDriver::initOptions()
{
    const QString rightsPath = m_parsePath + QStringLiteral("/TVRights");
    m_tvNoRights = ReadConf(rightsPath, QStringLiteral("TVRights_NoRights"));
    m_tvNoPayTv = ReadConf(rightsPath, QStringLiteral("TVRights_NoPayTV"));
    m_tvNoAdult = ReadConf(rightsPath, QStringLiteral("TVRights_NoAdult"));
    m_tvAll = ReadConf(rightsPath, QStringLiteral("TVRights_All"));
    m_tvDefault = ReadConf(rightsPath, QStringLiteral("TVRights_Default"));
    m_welcomeDisplayFlag = option(QStringLiteral("_Welcome_Display_Flag"));
    initMemberOptions();
    m_billDisplayUseDc = option(QStringLiteral("_Bill_Display_Use_DC"));
    TakeNumber(option(QStringLiteral("_Message_Display_Page_Length")), m_messPageLength);
    TakeNumber(option(QStringLiteral("_Message_Display_Page_Width")), m_messPageWidth);
    // The page is counted in 16 bits: a larger one is a configuration
    // fault, not a wrapped number.
    const qint64 page = qint64(m_messPageLength) * m_messPageWidth;
    if (page > 32767 || page < -32768)
        throw RaisedError(Parse_Global, QString(),
                          QStringLiteral("Overflow: message page of ") + QString::number(page)
                              + QStringLiteral(" characters"));
    m_messMaxBlocks = qint32(std::nearbyint(double(page) / m_form.messagePieceWidth + 1));
    const QString multiply = plainOption(QStringLiteral("BillViewMultiply"));
    m_billViewMultiply = HasNumber(multiply, false) ? NumberOf(multiply) : AmountToMinor(1);
    ReadConfList(rightsPath, m_tvRights, QStringLiteral("TVRights"), m_tvDefault, 4);
}

QString PayTvRecordDriver::RecordHead(const QString &record, qint32 width)
{
    return AlignLeft(record, QStringLiteral(" "), width);
}

// 0000 to 9999 over every record type, wrapping after 9999.
QString PayTvRecordDriver::NextSeqNum()
{
    const QString text = Block(m_seqNum);
    m_seqNum = m_seqNum >= 9999 ? 0 : m_seqNum + 1;
    return text;
}

QString PayTvRecordDriver::linkStartProbe() const
{
    // The start record takes a number of its own; a repeat while the
    // framing starts again carries the same one.
    return const_cast<PayTvRecordDriver *>(this)->NextSeqNum() + LastBlock + QStringLiteral("STRT");
}

void PayTvRecordDriver::sendEnveloped(const QString &body, const QString &seqNum, const QString &block,
                                      qint32 &piResult, bool wait)
{
    Q_UNUSED(wait);
    sendRecord(Right(seqNum, 4, QStringLiteral("0")) + Right(block, 4, QStringLiteral("0")) + body, piResult);
}

void PayTvRecordDriver::sendOwn(const QString &body, qint32 &piResult, bool wait)
{
    sendEnveloped(body, NextSeqNum(), LastBlock, piResult, wait);
}

void PayTvRecordDriver::SendErrRecord(const QString &code, const QString &seqNum)
{
    queueRecord(Right(seqNum, 4, QStringLiteral("0")) + LastBlock + ErrBody(code), AnswerPriority, false);
}

void PayTvRecordDriver::SendVerRecord(const QString &seqNum)
{
    queueRecord(Right(seqNum, 4, QStringLiteral("0")) + LastBlock + QStringLiteral("VER "), AnswerPriority, false);
}

QString PayTvRecordDriver::tvRightsText(const Variant &tvright) const
{
    if (!HasValue(tvright))
        return QString();
    const QString value = StripStar(tvright).toString().trimmed();
    bool numeric = false;
    double number = value.toDouble(&numeric);
    if (m_form.tvRightsByText) {
        static const QStringList fixed = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
                                          QStringLiteral("3")};
        numeric = fixed.contains(value);
        number = fixed.indexOf(value);
    }
    if (numeric && number == 3)
        return m_tvAll;
    if (numeric && number == 2)
        return m_tvNoAdult;
    if (numeric && number == 1)
        return m_tvNoPayTv;
    if (numeric && number == 0)
        return m_tvNoRights;
    return GetArrayValue(value, m_tvRights, m_tvDefault);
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
        const QString body = checkInBody(outAction(action, false), action == QLatin1String("GuestdataChange"));
        if (!body.isEmpty())
            sendOwn(body, piResult, true);
    } else if (action == QLatin1String("GuestOut")) {
        const ActionRecord guest = outAction(action, false);
        // A guest who shares the room leaves the TV to the others.
        if (DefaultIfEmpty(Text(guest, "GuestShareflag"), QStringLiteral("N")) == QLatin1String("N"))
            sendOwn(QStringLiteral("CHKO") + Left(Text(guest, "RoomNum"), 6), piResult, true);
    } else if (action == QLatin1String("RoomEquipment")) {
        const ActionRecord room = outAction(action, false);
        if (HasRealValue(Value(room, "MessageLightstatus")))
            sendOwn(QStringLiteral("MSGW") + Left(Text(room, "RoomNum"), 6)
                        + yesNo(m_form.lampByText ? Unstarred(room, "MessageLightstatus") == QLatin1String("1")
                                                  : ValueIs(Text(room, "MessageLightstatus"), 1)),
                    piResult, false);
    } else if (action == QLatin1String("PostList")) {
        sendPostList(piResult);
    } else if (action == QLatin1String("PostAnswer")) {
        sendPostAnswer(piResult);
    } else if (action == QLatin1String("GuestBillBalance")) {
        sendBill(piResult);
    } else if (action == QLatin1String("GuestRemoteChko")) {
        sendRemoteCheckout(piResult);
    } else if (action == QLatin1String("GuestMessText")) {
        sendMessages(piResult);
    } else if (action == QLatin1String("WakeupSet") || action == QLatin1String("WakeupClear")) {
        const ActionRecord wakeup = outAction(action, false);
        const QString date = Text(wakeup, "Date");
        const QString time = Text(wakeup, "Time");
        if (HasValue(Value(wakeup, "Date")) && HasValue(Value(wakeup, "Time")) && time.size() > 3 && date.size() > 5) {
            const QString zero = QStringLiteral("0");
            sendOwn(QStringLiteral("WKOD") + Left(Text(wakeup, "RoomNum"), 6) + Right(time.mid(0, 2), 2, zero)
                        + Right(time.mid(2, 2), 2, zero) + Right(date.mid(2, 2), 2, zero)
                        + Right(date.mid(4, 2), 2, zero) + Right(date.mid(0, 2), 2, zero)
                        + (action == QLatin1String("WakeupSet") ? u'O' : u'C'),
                    piResult, false);
        }
    } else {
        return false;
    }
    return true;
}

void PayTvRecordDriver::sendPostList(qint32 &piResult)
{
    const ActionRecord list = outAction(QStringLiteral("PostList"), true);
    const QString postNum = Text(list, "PostNum");
    const QString seqNum = postNum.left(4);
    const QString type = postNum.mid(8, 4).trimmed();
    const QString room = postNum.mid(12, 6).trimmed();
    const QList<ActionRecord> items = list.itemList(QStringLiteral("PostListItem")).value_or(QList<ActionRecord>());
    const bool names = type == QLatin1String("DISP") || type == QLatin1String("LOOK");
    if (!names && type != QLatin1String("STAT")) {
        monitor(MonErrMsg, m_className + QStringLiteral("/Send/ - error parsing PostList"));
        return;
    }
    for (qsizetype i = 0; i < items.size(); ++i) {
        const ActionRecord &item = items.at(i);
        // The bill records end a DISP exchange, so its names never do.
        const bool last = i + 1 == items.size() && type != QLatin1String("DISP");
        const QString block = last ? LastBlock : Block(names || !m_form.infoFromOne ? i : i + 1);
        const QString guest = Text(item, "GuestNum");
        if (names)
            sendEnveloped(nameRecordType() + Left(room, 6)
                              + (m_form.nameWithLamp ? Right(guest, m_form.guestWidth) + ShownName(item, 20)
                                                           + lampFlag(item)
                                                     : Left(guest, m_form.guestWidth) + ShownName(item, 20) + u' ')
                              + nameRecordTail(),
                          seqNum, block, piResult, false);
        else
            sendEnveloped(infoBody(item, room), seqNum, block, piResult, false);
    }
}

QString PayTvRecordDriver::lampFlag(const ActionRecord &guest)
{
    return yesNo(Unstarred(guest, "MessageLightstatus") == QLatin1String("1"));
}

QString PayTvRecordDriver::videoFlags(const ActionRecord &guest)
{
    if (!HasValue(Value(guest, "VideoRight")))
        return QStringLiteral("  ");
    const QString v = Unstarred(guest, "VideoRight");
    return yesNo(v == QLatin1String("1") || v == QLatin1String("2")) + yesNo(v == QLatin1String("2"));
}

QString PayTvRecordDriver::infoBody(const ActionRecord &item, const QString &room) const
{
    return QStringLiteral("INFO") + Left(room, 6) + Right(Text(item, "GuestNum"), m_form.guestWidth, m_form.infoGuestFill)
           + ShownName(item, 20) + lampFlag(item) + QStringLiteral("00000") + videoFlags(item) + languageFlag(item)
           + welcomeFlag(item) + tvRightsField(Value(item, "Tvright"));
}

void PayTvRecordDriver::sendPostAnswer(qint32 &piResult)
{
    const ActionRecord answer = outAction(QStringLiteral("PostAnswer"), false);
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
            text = QString::number(std::round(NumberOf(text) * m_billViewMultiply * 100.0) / 100.0, 'f', 2);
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
    const qint16 count
        = PackLines(WrapText(text, qint16(m_messPageWidth), 0, true, true), pieces, qint16(pieceWidth),
                    qint16(m_messPageWidth), true);
    if (count < 0)
        throw RaisedError(Parse_Global, QString(),
                          QStringLiteral("Invalid message page width: ") + QString::number(m_messPageWidth));
    return pieces.mid(0, qMin(qint32(count), m_messMaxBlocks));
}

QString PayTvRecordDriver::languageFlag(const ActionRecord &item) const
{
    return HasValue(Value(item, "GuestLanguage")) ? Left(langCode(Text(item, "GuestLanguage")), 1) : QStringLiteral(" ");
}

QString PayTvRecordDriver::welcomeFlag(const ActionRecord &item) const
{
    if (m_welcomeDisplayFlag == QLatin1String("1"))
        return QStringLiteral("Y");
    if (m_welcomeDisplayFlag == QLatin1String("2"))
        return QStringLiteral("N");
    if (m_welcomeDisplayFlag == QLatin1String("3"))
        return yesNo(HasValue(Value(item, "DefRef1")) && Text(item, "DefRef1") == QLatin1String("0"));
    return QStringLiteral(" ");
}

QString PayTvRecordDriver::shownName(const ActionRecord &guest, qint32 width)
{
    return ShownName(guest, width);
}

Variant PayTvRecordDriver::attrValue(const ActionRecord &record, const char *name)
{
    return Value(record, name);
}

QString PayTvRecordDriver::attrText(const ActionRecord &record, const char *name)
{
    return Text(record, name);
}

QString PayTvRecordDriver::attrUnstarred(const ActionRecord &record, const char *name)
{
    return Unstarred(record, name);
}

void PayTvRecordDriver::sendBill(qint32 &piResult)
{
    const ActionRecord bill = outAction(QStringLiteral("GuestBillBalance"), true);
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
                      seqNum, Block(counter++), piResult, false);
    }
    sendEnveloped(QStringLiteral("BAL ") + Right(QString::number(total), 8), seqNum, LastBlock, piResult, false);
}

void PayTvRecordDriver::sendRemoteCheckout(qint32 &piResult)
{
    const ActionRecord answer = outAction(QStringLiteral("GuestRemoteChko"), false);
    const QString status = Text(answer, "AnswerStat");
    QString body = ErrBody(QStringLiteral("0"));
    if (status == QLatin1String("OK"))
        body = QStringLiteral("VER ");
    else if (status == QLatin1String("NG"))
        body = ErrBody(m_form.remoteCheckoutNgCode);
    else if (status == QLatin1String("BM"))
        body = ErrBody(QStringLiteral("7"));
    else if (status == QLatin1String("FX"))
        body = ErrBody(QStringLiteral("6"));
    else if (status == QLatin1String("IA"))
        body = ErrBody(QStringLiteral("4"));
    sendEnveloped(body, Text(answer, "PostNum").left(4), LastBlock, piResult, false);
}

void PayTvRecordDriver::sendMessages(qint32 &piResult)
{
    const ActionRecord messages = outAction(QStringLiteral("GuestMessText"), true);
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
        QString pending = QStringLiteral("MHDR") + guest + id + Left(monthDayYear(date), 6)
                          + AlignLeft(Text(item, "Time"), QStringLiteral("0"), 6, true) + name
                          + QStringLiteral("NNNNNN");
        QString pendingBlock = Block(counter++);
        if (m_form.messageClear) {
            sendEnveloped(pending, seqNum, pendingBlock, piResult, false);
            pending = QStringLiteral("MCLR") + id + QString(72, u' ');
            pendingBlock = Block(counter++);
        }
        const QStringList blocks = messagePieces(Text(item, "MessageText"), MessageBlockWidth);
        for (const QString &block : blocks) {
            sendEnveloped(pending, seqNum, pendingBlock, piResult, false);
            pending = QStringLiteral("MTXT") + id + AlignLeft(block, QStringLiteral(" "), MessageBlockWidth);
            pendingBlock = Block(counter++);
        }
        if (i + 1 == items.size())
            pendingBlock = LastBlock;
        sendEnveloped(pending, seqNum, pendingBlock, piResult, false);
    }
}

// ---- Records from the head end ----

// Raises the action; when it does not go through, the device is told so.
void PayTvRecordDriver::raiseOrRefuse(const ActionRecord &action, const QString &seqNum, bool withCodePage)
{
    try {
        raiseAction(action, QString(), withCodePage);
    } catch (const RaisedError &) {
        SendErrRecord(QStringLiteral("0"), seqNum);
        throw;
    }
}

void PayTvRecordDriver::receiveMessageDelete(const QString &record, const QString &seqNum)
{
    const QString guest = record.mid(12, 6).trimmed();
    if (guest.isEmpty()) {
        SendErrRecord(QStringLiteral("3"), seqNum);
        throw RaisedError(Parse_Global, QString(), QStringLiteral("Invalid guest number: \"") + record + u'"');
    }
    ActionRecord deleted = inAction(QStringLiteral("GuestMessDelete"));
    SetRecAttr(deleted, QStringLiteral("GuestNum"), TrimLeadZeros(guest));
    SetRecAttr(deleted, QStringLiteral("MessageId"), TrimLeadZeros(record.mid(18, 6).trimmed()));
    raiseOrRefuse(deleted, seqNum);
    SendVerRecord(seqNum);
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
    if (roomTypes.contains(type) && room.isEmpty()) {
        SendErrRecord(QStringLiteral("3"), seqNum);
        throw RaisedError(Parse_Global, QString(), QStringLiteral("Invalid room number"));
    }

    const qint32 guestWidth = m_form.guestWidth;
    if (type == QLatin1String("DISP")) {
        const QString guest = record.mid(18, guestWidth).trimmed();
        ActionRecord inquiry = inAction(QStringLiteral("PostInquiry"));
        SetRecAttr(inquiry, QStringLiteral("PostNum"), RecordHead(record));
        SetRecAttr(inquiry, QStringLiteral("PostInformation"), guest);
        SetRecAttr(inquiry, QStringLiteral("MaximumGuestsNum"), QString::number(MaximumGuests));
        SetRecAttr(inquiry, QStringLiteral("RequestType"), QString::number(BillInquiry));
        raiseAction(inquiry, dispLabel());
        ActionRecord request = inAction(QStringLiteral("GuestBillRequest"));
        SetRecAttr(request, QStringLiteral("RoomNum"), room);
        SetRecAttr(request, QStringLiteral("GuestNum"), guest);
        SetRecAttr(request, QStringLiteral("PostNum"), seqNum);
        raiseOrRefuse(request, seqNum);
    } else if (type == QLatin1String("ERR")) {
        monitor(MonErrMsg, QStringLiteral("Received error code:\"") + record.mid(12) + u'"');
    } else if (type == QLatin1String("HSKP")) {
        ActionRecord status = inAction(QStringLiteral("RoomEquipment"));
        SetRecAttr(status, QStringLiteral("RoomNum"), room);
        SetRecAttr(status, QStringLiteral("RoomStatus"), record.mid(18, 2).trimmed());
        raiseOrRefuse(status, seqNum);
        SendVerRecord(seqNum);
    } else if (type == QLatin1String("INIT")) {
        if (const qint32 requestType = resyncOnInit(); requestType != 0) {
            ActionRecord resync = inAction(QStringLiteral("DataResync"));
            SetRecAttr(resync, QStringLiteral("Date"), GetDateYymmdd());
            SetRecAttr(resync, QStringLiteral("Time"), GetTimeHhnnss());
            SetRecAttr(resync, QStringLiteral("RequestType"), QString::number(requestType));
            raiseOrRefuse(resync, seqNum);
        }
        SendVerRecord(seqNum);
    } else if (type == QLatin1String("LOOK") || type == QLatin1String("STAT")) {
        ActionRecord inquiry = inAction(QStringLiteral("PostInquiry"));
        SetRecAttr(inquiry, QStringLiteral("PostNum"), RecordHead(record));
        SetRecAttr(inquiry, QStringLiteral("PostInformation"), room);
        SetRecAttr(inquiry, QStringLiteral("RequestType"), QString::number(RoomInquiry));
        SetRecAttr(inquiry, QStringLiteral("MaximumGuestsNum"), QString::number(MaximumGuests));
        raiseOrRefuse(inquiry, seqNum);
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
        ActionRecord posting = inAction(QStringLiteral("PostSimple"));
        SetRecAttr(posting, QStringLiteral("PostType"), QStringLiteral("C"));
        SetRecAttr(posting, QStringLiteral("PostNum"), RecordHead(record));
        SetRecAttr(posting, QStringLiteral("RoomNum"), room);
        SetRecAttr(posting, QStringLiteral("SalesOutlet"), record.mid(18, 2).trimmed());
        SetRecAttr(posting, QStringLiteral("ClearText"), record.mid(20, 12).trimmed());
        SetRecAttr(posting, QStringLiteral("TotalAmount"),
                   DefaultIfEmpty(TrimLeadZeros(record.mid(32, 7).trimmed()), QStringLiteral("0")));
        raiseOrRefuse(posting, seqNum, true);
    } else if (type == QLatin1String("STRT") || type == QLatin1String("TEST")) {
        SendVerRecord(seqNum);
    } else if (type == QLatin1String("WKOD") || type == QLatin1String("WKDE")) {
        const QString flag = record.mid(28, 1);
        QString action;
        if (type == QLatin1String("WKDE"))
            action = QStringLiteral("WakeupResult");
        else if (flag == QLatin1String("O"))
            action = QStringLiteral("WakeupSet");
        else if (flag == QLatin1String("C"))
            action = QStringLiteral("WakeupClear");
        if (action.isEmpty()) {
            SendErrRecord(QStringLiteral("0"), seqNum);
            throw RaisedError(Parse_Global, QString(), QStringLiteral("Unknown Wakeup Order Flag - \"Rec(WKOD)\""));
        }
        ActionRecord wakeup = inAction(action);
        SetRecAttr(wakeup, QStringLiteral("RoomNum"), room);
        SetRecAttr(wakeup, QStringLiteral("Date"), ExtractYymmdd(record, 27, 23, 25, true, QString()));
        SetRecAttr(wakeup, QStringLiteral("Time"), ExtractHhnnss(record, 19, 21, 0));
        if (type == QLatin1String("WKDE"))
            SetRecAttr(wakeup, QStringLiteral("AnswerStat"),
                       flag == QLatin1String("D")   ? QStringLiteral("OK")
                       : flag == QLatin1String("T") ? QStringLiteral("NR")
                                                    : QStringLiteral("UR"));
        raiseOrRefuse(wakeup, seqNum);
        SendVerRecord(seqNum);
    } else if (type == QLatin1String("VER")) {
        acknowledged();
    } else if (type == QLatin1String("XCKO")) {
        ActionRecord checkout = inAction(QStringLiteral("GuestRemoteChko"));
        SetRecAttr(checkout, QStringLiteral("PostNum"), seqNum);
        SetRecAttr(checkout, QStringLiteral("RoomNum"), room);
        SetRecAttr(checkout, QStringLiteral("GuestNum"), record.mid(18, guestWidth).trimmed());
        QString balance = record.mid(18 + guestWidth, 8).trimmed();
        bool numeric = false;
        const double value = balance.toDouble(&numeric);
        if (numeric)
            balance = QString::number(qint64(std::nearbyint(value / m_billViewMultiply)));
        SetRecAttr(checkout, QStringLiteral("BalanceAmount"), DigitsToAmount(balance, 2));
        raiseOrRefuse(checkout, seqNum);
    } else {
        monitor(MonMessLvl3, m_className + QStringLiteral("/Received/ - Unexpected RecordType:") + type);
    }
}

} // namespace qor
