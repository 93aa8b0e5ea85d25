// The MOV pay-TV driver: the record family in fixed-width records without
// envelope.
#include "drivers/paytv/ParseMOVClass.h"

#include "actions/XmlLogicModule.h"
#include "core/AmountFormat.h"
#include "core/DateTimeFormat.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/Rounding.h"
#include "core/ValueTests.h"
#include "drivers/paytv/PayTvProfile.h"
#include "embedded/MovDriverTable.h"
#include "monitor/MonLineTags.h"

#include <cmath>

namespace qor {

namespace {

// The line number of the closing records.
const QString LastLine = QStringLiteral("000099");
// The pieces of a message text.
constexpr qint32 PieceWidth = 64;

const DriverTable &movTable()
{
    static const DriverTable table(QStringLiteral("MOV"), data::MovDriverTable, data::MovDriverTableSize);
    return table;
}

DriverProfile movProfile()
{
    DriverProfile profile = PayTvProfile(QStringLiteral("ParseMOVClass"), QStringLiteral("2.0"), false);
    // Acknowledgements and refusals come back through the send road.
    profile.dataThrough = true;
    return profile;
}

QString Zeros(const QString &text, qint32 width)
{
    return AlignRight(text, QStringLiteral("0"), width, true);
}

QString Room(const QString &room)
{
    return Zeros(room, 6);
}

QString Guest(const QString &guest)
{
    return Zeros(guest, 7);
}

QString Line(qsizetype number)
{
    return Zeros(QString::number(number), 6);
}

} // namespace

ParseMOVClass::ParseMOVClass(QObject *parent) : PayTvRecordDriver(movProfile(), movTable(), PayTvRecordForm(), parent)
{}

ParseMOVClass::~ParseMOVClass() = default;

bool ParseMOVClass::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("GuestIn")) {
        const ActionRecord guest = outAction(action);
        sendRecord(QStringLiteral("CHKI") + Room(Text(guest, "RoomNum")) + Guest(Text(guest, "GuestNum")), piResult);
    } else if (action == QLatin1String("GuestdataChange")) {
        const ActionRecord guest = outAction(action);
        const QString ids = Room(Text(guest, "RoomNum")) + Guest(Text(guest, "GuestNum"));
        if (HasRealValue(Value(guest, "MessageLightstatus")))
            sendRecord(QStringLiteral("MSGW") + ids
                           + (Text(guest, "MessageLightstatus") == QLatin1String("1") ? u'1' : u'0'),
                       piResult);
        sendRecord(QStringLiteral("CHKI") + ids, piResult);
    } else if (action == QLatin1String("GuestOut")) {
        // The head end keeps its guests apart: every check-out is sent.
        const ActionRecord guest = outAction(action);
        sendRecord(QStringLiteral("CHKO") + Room(Text(guest, "RoomNum")) + Guest(Text(guest, "GuestNum")), piResult);
    } else if (action == QLatin1String("RoomEquipment")) {
        // The head end takes no room states.
    } else if (!sendAnswer(action, piResult)) {
        return false;
    }
    return true;
}

void ParseMOVClass::sendErr(const QString &echo, const QString &type, const QString &code, qint32 &piResult)
{
    sendRecord(QStringLiteral("ERR ") + Zeros(code, 6) + echo + type, piResult);
}

void ParseMOVClass::queueErr(const QString &echo, const QString &type, const QString &code)
{
    queueRecord(QStringLiteral("ERR ") + Zeros(code, 6) + echo + type, AnswerPriority, false);
}

void ParseMOVClass::queueVer(const QString &room, const QString &type, const QString &code)
{
    queueRecord(QStringLiteral("VER ") + Room(room) + Zeros(code, 6) + type, AnswerPriority, false);
}

QString ParseMOVClass::guestListBody(const QString &type, const QString &line, const QString &room,
                                     const ActionRecord &item) const
{
    const Variant video = Value(item, "VideoRight");
    const QString lamp = ValueIs(Text(item, "MessageLightstatus"), 1) ? QStringLiteral("Y") : QStringLiteral("N");
    if (type == QLatin1String("STAT")) {
        QString videoFlags = QStringLiteral("  ");
        if (HasValue(video))
            videoFlags = YesNo(ValueIs(video.toString(), 1) || ValueIs(video.toString(), 2))
                         + YesNo(ValueIs(video.toString(), 2));
        return QStringLiteral("INFO") + line + Room(room) + Guest(Text(item, "GuestNum")) + ShownName(item, 20) + lamp
               + QStringLiteral("00000") + videoFlags + languageFlag(item) + welcomeFlag(item)
               + tvRightsField(Value(item, "Tvright"));
    }
    // A guest without a video right counts as one who has all of them.
    const QString right = HasValue(video) ? video.toString() : QStringLiteral("2");
    const QString checkOut
        = StripStar(Variant(right)).toString() != QLatin1String("2") ? QStringLiteral("VCKO not allowed.") : QString();
    QString name = ShownName(item, 20).trimmed();
    if (name.isEmpty())
        name = QStringLiteral(" ");
    return (type == QLatin1String("DISP") ? QStringLiteral("FOLI") : QStringLiteral("NAME")) + line + Room(room)
           + Guest(Text(item, "GuestNum")) + Right(name, 20) + Right(checkOut, 30)
           + (lamp == QLatin1String("Y") ? u'U' : u'D') + u'Y' + YesNo(ValueIs(right, 1) || ValueIs(right, 2))
           + YesNo(ValueIs(right, 2));
}

void ParseMOVClass::sendPostList(qint32 &piResult)
{
    const ActionRecord list = outAction(QStringLiteral("PostList"));
    const QString postNum = Text(list, "PostNum");
    const QString type = postNum.left(4);
    const QString room = postNum.mid(4, 6).trimmed();
    const QString filter = TrimLeadZeros(postNum.mid(10, 7).trimmed());
    if (type != QLatin1String("DISP") && type != QLatin1String("LOOK") && type != QLatin1String("STAT")) {
        monitor(MonErrMsg, m_className + QStringLiteral("/Send/ - error parsing PostList"));
        return;
    }
    const QList<ActionRecord> items = list.itemList(QStringLiteral("PostListItem")).value_or(QList<ActionRecord>());
    bool sent = false;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const ActionRecord &item = items.at(i);
        if (!filter.isEmpty() && Text(item, "GuestNum").left(7) != filter)
            continue;
        QString line = Line(i + 1);
        if (!filter.isEmpty())
            line = Line(0);
        else if (type == QLatin1String("LOOK") && i + 1 == items.size())
            line = LastLine;
        sendRecord(guestListBody(type, line, room, item), piResult);
        sent = true;
    }
    if (!sent)
        sendErr(postNum.mid(4, 13), type, QStringLiteral("5"), piResult);
}

void ParseMOVClass::sendPostAnswer(qint32 &piResult)
{
    const ActionRecord answer = outAction(QStringLiteral("PostAnswer"));
    const QString postNum = Text(answer, "PostNum");
    const QString type = postNum.left(4);
    const bool ok = Text(answer, "AnswerStat") == QLatin1String("OK");
    if (type == QLatin1String("DISP") || type == QLatin1String("LOOK") || type == QLatin1String("STAT")) {
        if (!ok)
            sendErr(postNum.mid(4, 13), type, QStringLiteral("4"), piResult);
    } else if (type == QLatin1String("POST")) {
        sendRecord(QStringLiteral("VER ") + Room(postNum.mid(4, 6)) + Zeros(QStringLiteral("1"), 6) + type, piResult);
        if (!ok)
            monitor(MonErrMsg, m_className + QStringLiteral("/Send/ - Unsuccessfull Posting"));
    } else {
        monitor(MonErrMsg, m_className + QStringLiteral("/Send/ - Unexpected PostAnswer"));
    }
}

void ParseMOVClass::sendBill(qint32 &piResult)
{
    const ActionRecord bill = outAction(QStringLiteral("GuestBillBalance"));
    const QString postNum = DefaultIfEmpty(Text(bill, "PostNum"), QStringLiteral("DISP") + QString(13, u' '));
    const QString type = postNum.left(4);
    const QString echo = postNum.mid(4, 13);
    if (DefaultIfEmpty(Text(bill, "AnswerStat"), QStringLiteral("OK")) != QLatin1String("OK")) {
        sendErr(echo, type, QStringLiteral("4"), piResult);
        return;
    }
    qint64 total = 0;
    const std::optional<QList<BillLine>> lines = billLines(bill, false, 10, total);
    if (!lines) {
        monitor(MonMessLvl2, QStringLiteral("Bill display not possible - maximum amount exceeded."));
        sendErr(echo, type, QStringLiteral("1"), piResult);
        return;
    }
    qint32 line = 2;
    for (const BillLine &item : *lines) {
        QString digits = item.digits;
        const bool credit = digits.startsWith(u'-');
        if (credit)
            digits.remove(0, 1);
        const QString date = Text(item.item, "Date");
        sendRecord(QStringLiteral("TRAN") + Line(++line) + Left(date.mid(2, 2), 2, QStringLiteral("0")) + u'/'
                       + Left(date.mid(4, 2), 2, QStringLiteral("0")) + QString(8, u' ') + Left(item.text, 8)
                       + (credit ? u'C' : u'D') + Right(digits, 7),
                   piResult);
    }
    sendRecord(QStringLiteral("BAL ") + LastLine + Right(QString::number(total), 10), piResult);
}

void ParseMOVClass::sendRemoteCheckout(qint32 &piResult)
{
    const ActionRecord answer = outAction(QStringLiteral("GuestRemoteChko"));
    const QString postNum = Text(answer, "PostNum");
    const QString type = postNum.left(4);
    const QString echo = postNum.mid(4, 13);
    const QString status = Text(answer, "AnswerStat");
    if (status == QLatin1String("OK")) {
        sendRecord(QStringLiteral("XCDN") + echo, piResult);
        return;
    }
    QString code = QStringLiteral("0");
    if (status == QLatin1String("NG"))
        code = QStringLiteral("5");
    else if (status == QLatin1String("BM") || status == QLatin1String("CD") || status == QLatin1String("FX"))
        code = QStringLiteral("8");
    else if (status == QLatin1String("IA"))
        code = QStringLiteral("4");
    sendErr(echo, type, code, piResult);
}

void ParseMOVClass::sendMessages(qint32 &piResult)
{
    const ActionRecord messages = outAction(QStringLiteral("GuestMessText"));
    const QString ids = Room(Text(messages, "RoomNum")) + Guest(Text(messages, "GuestNum"));
    const QList<ActionRecord> items
        = messages.itemList(QStringLiteral("GuestMessTextItem")).value_or(QList<ActionRecord>());
    if (items.isEmpty() || (items.size() == 1 && !HasValue(Value(items.first(), "MessageText")))) {
        sendErr(ids, QStringLiteral("MSGR"), QStringLiteral("12"), piResult);
        return;
    }
    const QString name = ShownName(messages, 25);
    for (const ActionRecord &item : items) {
        const QString stamp
            = MonthDayYear(Text(item, "Date")) + AlignLeft(Text(item, "Time"), QStringLiteral("0"), 6, true);
        sendRecord(QStringLiteral("MSG1") + Line(1) + ids + stamp + stamp + QStringLiteral("NNNNNN") + name + u'U',
                   piResult);
        const QStringList pieces = messagePieces(Text(item, "MessageText"), PieceWidth);
        for (qsizetype j = 0; j < pieces.size(); ++j)
            sendRecord(QStringLiteral("MSG2") + Line(j + 2) + AlignLeft(pieces.at(j), QStringLiteral(" "), PieceWidth),
                       piResult);
        sendRecord(QStringLiteral("MSG3") + LastLine + QString(75, u' '), piResult);
    }
}

// ---- Records from the head end ----

void ParseMOVClass::refuse(const QString &echo, const QString &type, const QString &code, const QString &description)
{
    queueErr(echo, type, code);
    throw RaisedError(Parse_Global, QString(), description);
}

void ParseMOVClass::raiseOrRefuse(const ActionRecord &action, const QString &echo, const QString &type)
{
    try {
        raiseAction(action);
    } catch (const RaisedError &) {
        queueErr(echo, type, QStringLiteral("1"));
        throw;
    }
}

void ParseMOVClass::receiveRecord(const QString &record)
{
    const QString type = record.left(4);
    const QString room = TrimLeadZeros(record.mid(4, 6).trimmed());
    const QString guest = TrimLeadZeros(record.mid(10, 7).trimmed());
    const QString echo = record.mid(4, 13);
    const QString head = MovRecordHead(record);

    if (type == QLatin1String("DISP")) {
        if (room.isEmpty() || guest.isEmpty())
            refuse(echo, type, QStringLiteral("3"), QStringLiteral("Invalid room/register number."));
        ActionRecord inquiry = inAction(QStringLiteral("PostInquiry"));
        SetRecAttr(inquiry, QStringLiteral("PostNum"), head);
        SetRecAttr(inquiry, QStringLiteral("PostInformation"), guest);
        SetRecAttr(inquiry, QStringLiteral("RequestType"), QString::number(BillInquiry));
        SetRecAttr(inquiry, QStringLiteral("MaximumGuestsNum"), QString::number(MaximumGuests));
        raiseOrRefuse(inquiry, echo, type);
        ActionRecord request = inAction(QStringLiteral("GuestBillRequest"));
        SetRecAttr(request, QStringLiteral("RoomNum"), room);
        SetRecAttr(request, QStringLiteral("GuestNum"), guest);
        SetRecAttr(request, QStringLiteral("PostNum"), head);
        raiseOrRefuse(request, echo, type);
    } else if (type == QLatin1String("LOOK") || type == QLatin1String("STAT")) {
        if (room.isEmpty())
            refuse(echo, type, QStringLiteral("3"), QStringLiteral("Invalid room number"));
        ActionRecord inquiry = inAction(QStringLiteral("PostInquiry"));
        SetRecAttr(inquiry, QStringLiteral("PostNum"), head);
        SetRecAttr(inquiry, QStringLiteral("PostInformation"), room);
        SetRecAttr(inquiry, QStringLiteral("RequestType"), QString::number(RoomInquiry));
        SetRecAttr(inquiry, QStringLiteral("MaximumGuestsNum"), QString::number(MaximumGuests));
        raiseOrRefuse(inquiry, echo, type);
    } else if (type == QLatin1String("MSGR")) {
        if (room.isEmpty() || guest.isEmpty())
            refuse(echo, type, QStringLiteral("1"), QStringLiteral("Invalid room number"));
        ActionRecord request = inAction(QStringLiteral("GuestMessRequest"));
        SetRecAttr(request, QStringLiteral("RoomNum"), room);
        SetRecAttr(request, QStringLiteral("GuestNum"), guest);
        SetRecAttr(request, QStringLiteral("RequestType"), QStringLiteral("0"));
        raiseOrRefuse(request, echo, type);
    } else if (type == QLatin1String("MSGD")) {
        if (room.isEmpty() || guest.isEmpty())
            refuse(echo, type, QStringLiteral("3"), QStringLiteral("Invalid guest number"));
        ActionRecord deleted = inAction(QStringLiteral("GuestMessDelete"));
        SetRecAttr(deleted, QStringLiteral("RoomNum"), room);
        SetRecAttr(deleted, QStringLiteral("GuestNum"), guest);
        raiseOrRefuse(deleted, echo, type);
        queueVer(room, type, QStringLiteral("1"));
    } else if (type == QLatin1String("POST")) {
        if (room.isEmpty())
            refuse(echo, type, QStringLiteral("3"), QStringLiteral("Invalid room number"));
        ActionRecord posting = inAction(QStringLiteral("PostSimple"));
        SetRecAttr(posting, QStringLiteral("PostType"), QStringLiteral("C"));
        SetRecAttr(posting, QStringLiteral("PostNum"), head);
        SetRecAttr(posting, QStringLiteral("RoomNum"), room);
        SetRecAttr(posting, QStringLiteral("SalesOutlet"), record.mid(17, 2).trimmed());
        SetRecAttr(posting, QStringLiteral("ClearText"), record.mid(19, 8).trimmed());
        SetRecAttr(posting, QStringLiteral("TotalAmount"),
                   DefaultIfEmpty(TrimLeadZeros(record.mid(28, 6).trimmed()), QStringLiteral("0")));
        raiseOrRefuse(posting, echo, type);
    } else if (type == QLatin1String("XCKO")) {
        if (room.isEmpty() || guest.isEmpty())
            refuse(echo, type, QStringLiteral("1"), QStringLiteral("Invalid room number"));
        ActionRecord checkout = inAction(QStringLiteral("GuestRemoteChko"));
        SetRecAttr(checkout, QStringLiteral("PostNum"), head);
        SetRecAttr(checkout, QStringLiteral("RoomNum"), room);
        SetRecAttr(checkout, QStringLiteral("GuestNum"), guest);
        QString balance = record.mid(17, 8).trimmed();
        bool numeric = false;
        const double value = balance.toDouble(&numeric);
        balance = numeric ? QString::number(RoundToIntegerOrOverflow<qint64>(value / billViewMultiply()))
                          : QStringLiteral("0");
        SetRecAttr(checkout, QStringLiteral("BalanceAmount"), DigitsToAmount(balance, 2));
        raiseOrRefuse(checkout, echo, type);
    } else if (type == QLatin1String("HSKP")) {
        if (room.isEmpty())
            refuse(echo, type, QStringLiteral("3"), QStringLiteral("Invalid room number"));
        ActionRecord status = inAction(QStringLiteral("RoomEquipment"));
        SetRecAttr(status, QStringLiteral("RoomNum"), room);
        SetRecAttr(status, QStringLiteral("RoomStatus"),
                   DefaultIfEmpty(TrimLeadZeros(record.mid(10, 6).trimmed()), QStringLiteral("0")));
        raiseOrRefuse(status, echo, type);
        queueVer(room, type, QStringLiteral("3"));
    } else if (type == QLatin1String("INIT")) {
        queueVer(QStringLiteral("0"), type, QStringLiteral("1"));
        ActionRecord resync = inAction(QStringLiteral("DataResync"));
        SetRecAttr(resync, QStringLiteral("Date"), GetDateYymmdd());
        SetRecAttr(resync, QStringLiteral("Time"), GetTimeHhnnss());
        SetRecAttr(resync, QStringLiteral("RequestType"), QString::number(ResyncRequest));
        raiseAction(resync);
    } else if (type == QLatin1String("STRT") || type == QLatin1String("TEST")) {
        queueVer(QStringLiteral("0"), type, QStringLiteral("1"));
    } else if (type == QLatin1String("VER ")) {
        // Nothing waits for it.
    } else if (type == QLatin1String("ERR ")) {
        monitor(MonMessLvl2, QStringLiteral("Received error record:\"") + record.mid(3, 6) + u'"');
    } else {
        monitor(MonMessLvl3, m_className + QStringLiteral("/Received/ - Unexpected RecordType:") + type);
    }
}

} // namespace qor
