// The envelope, the shared record layouts and the shared fields of the
// pay-TV record families.
#include "drivers/paytv/PayTvRecordCodec.h"

#include "actions/XmlLogicModule.h"
#include "core/AmountFormat.h"
#include "core/DateTimeFormat.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/Rounding.h"
#include "core/TextLayout.h"
#include "core/ValueTests.h"
#include "drivers/common/FixedRecordTable.h"
#include "embedded/PayTvRecordTable.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"

#include <cmath>

namespace qor {

namespace {

const FixedRecordTable &sharedRecords()
{
    static const DriverTable table(QStringLiteral("PayTvRecords"), data::PayTvRecordTable, data::PayTvRecordTableSize);
    static const FixedRecordTable records(table);
    return records;
}

} // namespace

const QString PayTvRecordCodec::LastBlock = QStringLiteral("9999");

PayTvRecordCodec::PayTvRecordCodec(DriverProfile profile, const DriverTable &table, qint32 seqLimit,
                                   bool trimmedEnvelope, QObject *parent)
    : DeviceDriverClass(std::move(profile), table, parent)
    , m_seqLimit(seqLimit)
    , m_trimmedEnvelope(trimmedEnvelope)
{}

PayTvRecordCodec::~PayTvRecordCodec() = default;

QString PayTvRecordCodec::RecordHead(const QString &record, qint32 width)
{
    return AlignLeft(record, QStringLiteral(" "), width);
}

QString PayTvRecordCodec::ErrBody(const QString &code)
{
    return QStringLiteral("ERR ") + Right(code, 2);
}

QString PayTvRecordCodec::linkStartProbe() const
{
    return nextSeqNum() + LastBlock + QStringLiteral("STRT");
}

QString PayTvRecordCodec::nextSeqNum() const
{
    const QString text = BlockNumber(m_seqNum);
    m_seqNum = m_seqNum + 1 >= m_seqLimit ? 0 : m_seqNum + 1;
    return text;
}

QString PayTvRecordCodec::BlockNumber(qint64 number)
{
    return Right(QString::number(number), 4, QStringLiteral("0"));
}

QString PayTvRecordCodec::envelope(const QString &body, const QString &seq, const QString &block) const
{
    const QString zero = QStringLiteral("0");
    return AlignRight(seq, zero, 4, m_trimmedEnvelope) + AlignRight(block, zero, 4, m_trimmedEnvelope) + body;
}

void PayTvRecordCodec::queueAnswer(const QString &body, const QString &seq, const QString &block)
{
    queueRecord(envelope(body, seq, block), AnswerPriority, false);
}

void PayTvRecordCodec::raiseOrRefuse(const ActionRecord &action, const QString &seq, bool withCodePage)
{
    try {
        raiseAction(action, QString(), withCodePage);
    } catch (const RaisedError &) {
        sendRefusal(QStringLiteral("0"), seq);
        throw;
    }
}

bool PayTvRecordCodec::sendAnswer(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("PostList"))
        sendPostList(piResult);
    else if (action == QLatin1String("PostAnswer"))
        sendPostAnswer(piResult);
    else if (action == QLatin1String("GuestBillBalance"))
        sendBill(piResult);
    else if (action == QLatin1String("GuestRemoteChko"))
        sendRemoteCheckout(piResult);
    else if (action == QLatin1String("GuestMessText") && answersMessages())
        sendMessages(piResult);
    else
        return false;
    return true;
}

std::optional<PayTvRecordCodec::GuestList> PayTvRecordCodec::lookUpList()
{
    const ActionRecord list = outAction(QStringLiteral("PostList"));
    const QString postNum = Text(list, "PostNum");
    GuestList guests;
    guests.seq = postNum.left(4);
    guests.type = postNum.mid(8, 4).trimmed();
    guests.room = postNum.mid(12, 6).trimmed();
    guests.items = list.itemList(QStringLiteral("PostListItem")).value_or(QList<ActionRecord>());
    guests.names = guests.type == QLatin1String("DISP") || guests.type == QLatin1String("LOOK");
    if (!guests.names && guests.type != QLatin1String("STAT")) {
        monitor(MonErrMsg, m_className + QStringLiteral("/Send/ - error parsing PostList"));
        return std::nullopt;
    }
    return guests;
}

ActionRecord PayTvRecordCodec::layoutAction(const QString &record, qint32 guestWidth, QHash<QString, QString> *fields)
{
    const FixedRecordTable::InLayout *layout = sharedRecords().match(record);
    if (!layout)
        throw RaisedError(Parse_Global, QString(), QStringLiteral("No record layout for \"") + record.mid(8, 4) + u'"');
    const QHash<QString, QString> values
        = sharedRecords().read(*layout, record, guestWidth).value_or(QHash<QString, QString>());
    ActionRecord action = inAction(layout->action);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        SetRecAttr(action, it.key(), it.value());
    if (fields)
        *fields = values;
    return action;
}

void PayTvRecordCodec::refuseWithoutRoom(const QStringList &types, const QString &type, const QString &room,
                                         const QString &seq)
{
    if (!types.contains(type) || HasText(room))
        return;
    sendRefusal(QStringLiteral("3"), seq);
    throw RaisedError(Parse_Global, QString(), QStringLiteral("Invalid room number"));
}

void PayTvRecordCodec::receiveRoomInquiry(const QString &record, const QString &seq,
                                          const std::optional<QString> &room)
{
    ActionRecord inquiry = layoutAction(record);
    if (room)
        SetRecAttr(inquiry, QStringLiteral("PostInformation"), *room);
    SetRecAttr(inquiry, QStringLiteral("PostNum"), requestRef(record));
    SetRecAttr(inquiry, QStringLiteral("RequestType"), QString::number(RoomInquiry));
    SetRecAttr(inquiry, QStringLiteral("MaximumGuestsNum"), QString::number(MaximumGuests));
    raiseOrRefuse(inquiry, seq);
}

void PayTvRecordCodec::receiveBillDisplay(const QString &record, const QString &room, const QString &guest,
                                          const QString &seq, const QString &label)
{
    ActionRecord inquiry = inAction(QStringLiteral("PostInquiry"));
    SetRecAttr(inquiry, QStringLiteral("PostNum"), requestRef(record));
    SetRecAttr(inquiry, QStringLiteral("PostInformation"), guest);
    SetRecAttr(inquiry, QStringLiteral("RequestType"), QString::number(BillInquiry));
    SetRecAttr(inquiry, QStringLiteral("MaximumGuestsNum"), QString::number(MaximumGuests));
    raiseAction(inquiry, label);
    ActionRecord request = inAction(QStringLiteral("GuestBillRequest"));
    SetRecAttr(request, QStringLiteral("RoomNum"), room);
    SetRecAttr(request, QStringLiteral("GuestNum"), guest);
    SetRecAttr(request, QStringLiteral("PostNum"), shortRef(record));
    raiseOrRefuse(request, seq);
}

void PayTvRecordCodec::receiveWakeupOrder(const QString &record, const QString &type, const QString &room,
                                          const QString &seq, const QString &notReached)
{
    const QString flag = record.mid(28, 1);
    QString action;
    if (type == QLatin1String("WKDE"))
        action = QStringLiteral("WakeupResult");
    else if (flag == QLatin1String("O"))
        action = QStringLiteral("WakeupSet");
    else if (flag == QLatin1String("C"))
        action = QStringLiteral("WakeupClear");
    if (action.isEmpty()) {
        sendRefusal(QStringLiteral("0"), seq);
        throw RaisedError(Parse_Global, QString(), QStringLiteral("Unknown Wakeup Order Flag - \"Rec(WKOD)\""));
    }
    ActionRecord wakeup = inAction(action);
    SetRecAttr(wakeup, QStringLiteral("RoomNum"), room);
    SetRecAttr(wakeup, QStringLiteral("Date"), ExtractYymmdd(record, 27, 23, 25, true, QString()));
    SetRecAttr(wakeup, QStringLiteral("Time"), ExtractHhnnss(record, 19, 21, 0));
    if (type == QLatin1String("WKDE")) {
        QString status = QStringLiteral("UR");
        if (flag == QLatin1String("D"))
            status = QStringLiteral("OK");
        else if (flag == notReached)
            status = QStringLiteral("NR");
        SetRecAttr(wakeup, QStringLiteral("AnswerStat"), status);
    }
    raiseOrRefuse(wakeup, seq);
    sendAcknowledge(seq);
}

void PayTvRecordCodec::receiveRoomStatus(const QString &record, const QString &seq)
{
    raiseOrRefuse(layoutAction(record), seq);
    sendAcknowledge(seq);
}

ActionRecord PayTvRecordCodec::chargeAction(const QString &record)
{
    ActionRecord posting = layoutAction(record);
    SetRecAttr(posting, QStringLiteral("PostType"), QStringLiteral("C"));
    SetRecAttr(posting, QStringLiteral("PostNum"), requestRef(record));
    return posting;
}

void PayTvRecordCodec::readTvRights()
{
    const QString rightsPath = m_parsePath + QStringLiteral("/TVRights");
    m_tvNoRights = ReadConf(rightsPath, QStringLiteral("TVRights_NoRights"));
    m_tvNoPayTv = ReadConf(rightsPath, QStringLiteral("TVRights_NoPayTV"));
    m_tvNoAdult = ReadConf(rightsPath, QStringLiteral("TVRights_NoAdult"));
    m_tvAll = ReadConf(rightsPath, QStringLiteral("TVRights_All"));
    m_tvDefault = ReadConf(rightsPath, QStringLiteral("TVRights_Default"));
    ReadConfList(rightsPath, m_tvRights, QStringLiteral("TVRights"), m_tvDefault, 4);
}

void PayTvRecordCodec::readBillViewMultiply()
{
    const QString multiply = plainOption(QStringLiteral("BillViewMultiply"));
    m_billViewMultiply = HasNumber(multiply, false) ? NumberOf(multiply) : AmountToMinor(1);
}

void PayTvRecordCodec::readMessagePage()
{
    TakeNumber(option(QStringLiteral("_Message_Display_Page_Length")), m_pageLength);
    TakeNumber(option(QStringLiteral("_Message_Display_Page_Width")), m_pageWidth);
}

qint32 PayTvRecordCodec::pageBlocks(qint32 pieceWidth) const
{
    // The page is counted in 16 bits on the device's side: a larger page is
    // a configuration fault, not a wrapped number.
    const qint64 page = qint64(m_pageLength) * m_pageWidth;
    if (page > 32767 || page < -32768)
        throw RaisedError(Parse_Global, QString(),
                          QStringLiteral("Overflow: message page of ") + QString::number(page)
                              + QStringLiteral(" characters"));
    return RoundToIntegerOrOverflow<qint32>(double(page) / pieceWidth + 1);
}

void PayTvRecordCodec::TakeNumber(const QString &text, qint32 &member)
{
    bool numeric = false;
    const qint32 value = text.trimmed().toInt(&numeric);
    if (numeric)
        member = value;
}

QString PayTvRecordCodec::Text(const ActionRecord &record, const char *name)
{
    return GetRecAttr(record, QString::fromLatin1(name)).toString();
}

Variant PayTvRecordCodec::Value(const ActionRecord &record, const char *name)
{
    return GetRecAttr(record, QString::fromLatin1(name));
}

QString PayTvRecordCodec::Unstarred(const ActionRecord &record, const char *name)
{
    return StripStar(Value(record, name)).toString();
}

QString PayTvRecordCodec::Left(const QString &text, qint32 width, const QString &fill)
{
    return AlignLeft(text, fill, width, true);
}

QString PayTvRecordCodec::Right(const QString &text, qint32 width, const QString &fill)
{
    return AlignRight(text, fill, width, true);
}

double PayTvRecordCodec::NumberOf(const QString &text)
{
    QString t = text.trimmed();
    t.replace(u',', u'.');
    return t.toDouble();
}

QString PayTvRecordCodec::LampFlag(const ActionRecord &record)
{
    return YesNo(Unstarred(record, "MessageLightstatus") == QLatin1String("1"));
}

QString PayTvRecordCodec::VideoFlags(const ActionRecord &guest)
{
    if (!HasValue(Value(guest, "VideoRight")))
        return QStringLiteral("  ");
    const QString v = Unstarred(guest, "VideoRight");
    return YesNo(v == QLatin1String("1") || v == QLatin1String("2")) + YesNo(v == QLatin1String("2"));
}

QString PayTvRecordCodec::ShownName(const ActionRecord &guest, qint32 width)
{
    QString name;
    if (HasValue(Value(guest, "GuestFormattedname")))
        name = Text(guest, "GuestFormattedname");
    else if (HasValue(Value(guest, "GuestName")))
        name = Text(guest, "GuestName");
    return Left(name, width);
}

QString PayTvRecordCodec::WakeupOrderBody(const ActionRecord &wakeup, bool set)
{
    const QString date = Text(wakeup, "Date");
    const QString time = Text(wakeup, "Time");
    if (!HasValue(Value(wakeup, "Date")) || !HasValue(Value(wakeup, "Time")) || time.size() <= 3 || date.size() <= 5)
        return QString();
    const QString zero = QStringLiteral("0");
    return QStringLiteral("WKOD") + Left(Text(wakeup, "RoomNum"), 6) + Right(time.mid(0, 2), 2, zero)
           + Right(time.mid(2, 2), 2, zero) + Right(date.mid(2, 2), 2, zero) + Right(date.mid(4, 2), 2, zero)
           + Right(date.mid(0, 2), 2, zero) + (set ? u'O' : u'C');
}

QString PayTvRecordCodec::RemoteCheckoutBody(const QString &status, const QString &ngCode, const QString &iaCode)
{
    if (status == QLatin1String("OK"))
        return QStringLiteral("VER ");
    if (status == QLatin1String("NG"))
        return ErrBody(ngCode);
    if (status == QLatin1String("BM"))
        return ErrBody(QStringLiteral("7"));
    if (status == QLatin1String("FX"))
        return ErrBody(QStringLiteral("6"));
    if (status == QLatin1String("IA"))
        return ErrBody(iaCode);
    return ErrBody(QStringLiteral("0"));
}

QString PayTvRecordCodec::languageFlag(const ActionRecord &item) const
{
    return HasValue(Value(item, "GuestLanguage")) ? Left(langCode(Text(item, "GuestLanguage")), 1)
                                                  : QStringLiteral(" ");
}

QString PayTvRecordCodec::welcomeFlag(const ActionRecord &item) const
{
    if (m_welcomeFlag == QLatin1String("1"))
        return QStringLiteral("Y");
    if (m_welcomeFlag == QLatin1String("2"))
        return QStringLiteral("N");
    if (m_welcomeFlag == QLatin1String("3"))
        return YesNo(HasValue(Value(item, "DefRef1")) && Text(item, "DefRef1") == QLatin1String("0"));
    return QStringLiteral(" ");
}

QString PayTvRecordCodec::tvRightsText(const Variant &tvright, bool byNumber, bool trimmed) const
{
    if (!HasValue(tvright))
        return QString();
    QString value = StripStar(tvright).toString();
    if (trimmed)
        value = value.trimmed();
    bool numeric = false;
    double number = 0;
    if (byNumber) {
        number = value.toDouble(&numeric);
    } else {
        static const QStringList fixed
            = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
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

qint32 PayTvRecordCodec::packMessage(const QString &text, qint32 pieceWidth, bool fillLast, QStringList &pieces) const
{
    const qint16 count = PackLines(WrapText(text, qint16(m_pageWidth), 0, true, true), pieces, qint16(pieceWidth),
                                   qint16(m_pageWidth), fillLast);
    if (count < 0)
        throw RaisedError(Parse_Global, QString(),
                          QStringLiteral("Invalid message page width: ") + QString::number(m_pageWidth));
    return count;
}

} // namespace qor
