// The CBC pay-TV driver: the record family with 8-character rooms and
// guests, echoing answers and six-digit codes.
#include "drivers/paytv/ParseCBCClass.h"

#include "actions/XmlLogicModule.h"
#include "core/AmountFormat.h"
#include "core/DateTimeFormat.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/Rounding.h"
#include "core/ValueTests.h"
#include "drivers/paytv/PayTvProfile.h"
#include "embedded/CbcDriverTable.h"
#include "monitor/MonLineTags.h"

#include <cmath>

namespace qor {

namespace {

// The head of a request that travels with its action.
constexpr qint32 HeadWidth = 28;
constexpr qint32 PieceWidth = 38;

const DriverTable &cbcTable()
{
    static const DriverTable table(QStringLiteral("CBC"), data::CbcDriverTable, data::CbcDriverTableSize);
    return table;
}

DriverProfile cbcProfile()
{
    DriverProfile profile = PayTvProfile(QStringLiteral("ParseCBCClass"), QStringLiteral("2.3"), false);
    // Acknowledgements and refusals come back through the send road.
    profile.dataThrough = true;
    return profile;
}

PayTvRecordForm cbcForm()
{
    PayTvRecordForm form;
    form.messagePieceWidth = PieceWidth;
    form.tvRightsByText = true;
    return form;
}

// A room, guest or message number.
QString Id(const QString &text)
{
    return AlignRight(text, QStringLiteral(" "), 8, true);
}

// The echo of a request as it stands (not trimmed).
QString Echo(const QString &text)
{
    return AlignLeft(text, QStringLiteral(" "), 16, false);
}

} // namespace

ParseCBCClass::ParseCBCClass(QObject *parent) : PayTvRecordDriver(cbcProfile(), cbcTable(), cbcForm(), parent) {}

ParseCBCClass::~ParseCBCClass() = default;

void ParseCBCClass::sendOwnRecord(const QString &body, qint32 &piResult)
{
    sendEnveloped(body, nextSeqNum(), LastBlock, piResult, false);
}

void ParseCBCClass::ReplyErr(const QString &echo, const QString &code, const QString &seqNum, qint32 &piResult)
{
    sendEnveloped(QStringLiteral("ERR ") + Echo(echo) + AlignRight(code, QStringLiteral("0"), 6, true), seqNum,
                  LastBlock, piResult, false);
}

void ParseCBCClass::ReplyVer(const QString &echo, const QString &seqNum, qint32 &piResult)
{
    sendEnveloped(QStringLiteral("VER ") + Echo(echo), seqNum, LastBlock, piResult, false);
}

void ParseCBCClass::queueErr(const QString &echo, const QString &code, const QString &seqNum)
{
    queueAnswer(QStringLiteral("ERR ") + Echo(echo) + AlignRight(code, QStringLiteral("0"), 6, true), seqNum);
}

void ParseCBCClass::queueVer(const QString &echo, const QString &seqNum)
{
    queueAnswer(QStringLiteral("VER ") + Echo(echo), seqNum);
}

QString ParseCBCClass::nameBody(const QString &room, const ActionRecord &guest, const QString &welcome) const
{
    return QStringLiteral("NAME") + Id(room) + Id(Text(guest, "GuestNum")) + ShownName(guest, 30) + languageFlag(guest)
           + Left(Text(guest, "GuestGroupNum").trimmed(), 10) + QStringLiteral("      ") + welcome + u'Y'
           + VideoFlags(guest) + LampFlag(guest);
}

QString ParseCBCClass::infoBody(const QString &room, const ActionRecord &item) const
{
    return QStringLiteral("INFO") + Id(room) + Id(Text(item, "GuestNum")) + ShownName(item, 20) + LampFlag(item)
           + QStringLiteral("00000") + VideoFlags(item) + languageFlag(item) + welcomeFlag(item)
           + tvRightsField(Value(item, "Tvright"));
}

QString ParseCBCClass::hcfgBody(const QString &room, const Variant &tvright) const
{
    return QStringLiteral("HCFG") + Id(room) + Left(tvRightsText(tvright), 1) + QStringLiteral("  0");
}

void ParseCBCClass::sendRemoteCheckout(qint32 &piResult)
{
    const ActionRecord answer = outAction(QStringLiteral("GuestRemoteChko"));
    const QString postNum = Text(answer, "PostNum");
    if (Text(answer, "AnswerStat") == QLatin1String("OK"))
        ReplyVer(postNum.mid(12, 16), postNum.left(4), piResult);
    else
        ReplyErr(postNum.mid(12, 16), QStringLiteral("0"), postNum.left(4), piResult);
}

bool ParseCBCClass::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("GuestIn") || action == QLatin1String("GuestOut")) {
        const ActionRecord guest = outAction(action);
        // The guest number names the guest only in a shared room.
        const bool shared = DefaultIfEmpty(Text(guest, "GuestShareflag"), QStringLiteral("N")) != QLatin1String("N");
        sendOwnRecord((action == QLatin1String("GuestIn") ? QStringLiteral("CHKI") : QStringLiteral("CHKO"))
                          + Id(Text(guest, "RoomNum")) + (shared ? Id(Text(guest, "GuestNum")) : QString(8, u' ')),
                      piResult);
    } else if (action == QLatin1String("GuestdataChange")) {
        sendGuestdataChange(piResult);
    } else if (action == QLatin1String("RoomEquipment")) {
        const ActionRecord room = outAction(action);
        if (HasRealValue(Value(room, "MessageLightstatus")))
            sendOwnRecord(QStringLiteral("MSGW") + Id(Text(room, "RoomNum")) + Id(Text(room, "GuestNum"))
                              + LampFlag(room),
                          piResult);
    } else if (action == QLatin1String("WakeupSet")) {
        const ActionRecord wakeup = outAction(action);
        const QString date = Text(wakeup, "Date");
        const QString time = Text(wakeup, "Time");
        if (HasValue(Value(wakeup, "Date")) && HasValue(Value(wakeup, "Time")) && time.size() > 3 && date.size() > 5) {
            const QString zero = QStringLiteral("0");
            sendOwnRecord(QStringLiteral("SWUC") + Id(Text(wakeup, "RoomNum")) + u'T'
                              + AlignRight(time.mid(0, 2), zero, 2, true) + AlignRight(time.mid(2, 2), zero, 2, true)
                              + QStringLiteral("00"),
                          piResult);
        }
    } else if (!sendAnswer(action, piResult)) {
        return false;
    }
    return true;
}

void ParseCBCClass::sendGuestdataChange(qint32 &piResult)
{
    const ActionRecord guest = outAction(QStringLiteral("GuestdataChange"));
    const QString room = Text(guest, "RoomNum");
    if (HasText(Value(guest, "RoomOldNum"))) {
        sendOwnRecord(QStringLiteral("FORC") + Id(room) + Id(Text(guest, "GuestNum")) + Id(Text(guest, "RoomOldNum")),
                      piResult);
        return;
    }
    if (HasRealValue(Value(guest, "Tvright")))
        sendOwnRecord(hcfgBody(room, Value(guest, "Tvright")), piResult);
    sendOwnRecord(nameBody(room, guest, QStringLiteral("N")), piResult);
}

void ParseCBCClass::sendPostList(qint32 &piResult)
{
    const ActionRecord list = outAction(QStringLiteral("PostList"));
    const QString postNum = Text(list, "PostNum");
    const QString seqNum = postNum.left(4);
    const QString type = postNum.mid(8, 4).trimmed();
    const QString room = postNum.mid(12, 8).trimmed();
    const QList<ActionRecord> items = list.itemList(QStringLiteral("PostListItem")).value_or(QList<ActionRecord>());
    const auto block = [&items](qsizetype i) { return i + 1 == items.size() ? LastBlock : BlockNumber(i + 1); };
    if (type == QLatin1String("STAT")) {
        for (qsizetype i = 0; i < items.size(); ++i)
            sendEnveloped(infoBody(room, items.at(i)), seqNum, block(i), piResult, false);
    } else if (type == QLatin1String("LOOK")) {
        if (!items.isEmpty())
            sendOwnRecord(hcfgBody(room, Value(items.first(), "Tvright")), piResult);
        for (qsizetype i = 0; i < items.size(); ++i)
            sendEnveloped(nameBody(room, items.at(i), welcomeFlag(items.at(i))), seqNum, block(i), piResult, false);
    } else if (type == QLatin1String("DISP")) {
        for (const ActionRecord &item : items)
            sendEnveloped(nameBody(room, item, welcomeFlag(item)), seqNum, BlockNumber(0), piResult, false);
        ActionRecord request = inAction(QStringLiteral("GuestBillRequest"));
        SetRecAttr(request, QStringLiteral("RoomNum"), room);
        SetRecAttr(request, QStringLiteral("GuestNum"), postNum.mid(20, 8).trimmed());
        SetRecAttr(request, QStringLiteral("PostNum"), postNum);
        try {
            raiseAction(request);
        } catch (const RaisedError &) {
            qint32 fresh = 0;
            ReplyErr(postNum.mid(12, 16), QStringLiteral("3"), seqNum, fresh);
            throw;
        }
    } else {
        monitor(MonErrMsg, m_className + QStringLiteral("/Send/ - error parsing PostList"));
    }
}

void ParseCBCClass::sendPostAnswer(qint32 &piResult)
{
    const ActionRecord answer = outAction(QStringLiteral("PostAnswer"));
    const QString postNum = Text(answer, "PostNum");
    const QString seqNum = postNum.left(4);
    const QString type = postNum.mid(8, 4).trimmed();
    const QString echo = postNum.mid(12, 16);
    const bool ok = Text(answer, "AnswerStat") == QLatin1String("OK");
    if (type == QLatin1String("STAT") || type == QLatin1String("LOOK")) {
        if (!ok)
            ReplyErr(echo, QStringLiteral("3"), seqNum, piResult);
    } else if (type == QLatin1String("DISP")) {
        if (!ok)
            ReplyErr(echo, QStringLiteral("4"), seqNum, piResult);
    } else if (type == QLatin1String("POST")) {
        if (ok) {
            ReplyVer(echo, seqNum, piResult);
        } else {
            ReplyErr(echo, QStringLiteral("3"), seqNum, piResult);
            monitor(MonErrMsg, m_className + QStringLiteral("/Send/ - Unsuccessfull Posting"));
        }
    } else {
        monitor(MonErrMsg, m_className + QStringLiteral("/Send/ - Unexpected PostAnswer"));
    }
}

void ParseCBCClass::sendBill(qint32 &piResult)
{
    const ActionRecord bill = outAction(QStringLiteral("GuestBillBalance"));
    const QString postNum = Text(bill, "PostNum");
    const QString seqNum = postNum.left(4);
    qint64 total = 0;
    const std::optional<QList<BillLine>> lines = billLines(bill, false, 8, total, 8);
    if (!lines) {
        monitor(MonMessLvl2, QStringLiteral("Bill display not possible - maximum amount exceeded."));
        ReplyErr(postNum.mid(12, 16), QStringLiteral("4"), seqNum, piResult);
        return;
    }
    const QString ids = Id(Text(bill, "RoomNum")) + Id(Text(bill, "GuestNum"));
    const bool codeFirst = option(QStringLiteral("_Bill_Display_Use_DC")) == QLatin1String("Y");
    qint32 counter = 1;
    for (const BillLine &line : *lines) {
        QString digits = line.digits;
        const QChar sign = digits.toLongLong() > 0 ? u' ' : u'-';
        digits.remove(u'-');
        const QString description = Text(line.item, "ItemDescription");
        const QString code = Text(line.item, "DepartmentCode");
        sendEnveloped(QStringLiteral("TRAN") + ids + Left(Text(line.item, "Date"), 6, QStringLiteral("0"))
                          + Left(Text(line.item, "Time"), 6, QStringLiteral("0"))
                          + Left(codeFirst ? code : description, 20) + Left(codeFirst ? description : code, 20) + sign
                          + AlignRight(digits, QStringLiteral(" "), 8, true),
                      seqNum, BlockNumber(counter++), piResult, false);
    }
    sendEnveloped(QStringLiteral("BAL ") + ids + AlignRight(QString::number(total), QStringLiteral(" "), 8, true),
                  seqNum, LastBlock, piResult, false);
}

void ParseCBCClass::sendMessages(qint32 &piResult)
{
    const ActionRecord messages = outAction(QStringLiteral("GuestMessText"));
    const QString postNum = Text(messages, "PostNum");
    const QString seqNum = postNum.left(4);
    const QList<ActionRecord> items
        = messages.itemList(QStringLiteral("GuestMessTextItem")).value_or(QList<ActionRecord>());
    if (items.isEmpty() || (items.size() == 1 && !HasValue(Value(items.first(), "MessageText")))) {
        ReplyErr(postNum.mid(12, 16), QStringLiteral("11"), seqNum, piResult);
        return;
    }
    const QString ids = Id(Text(messages, "RoomNum")) + Id(Text(messages, "GuestNum"));
    const QString name = ShownName(messages, 30);
    qint32 counter = 0;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const ActionRecord &item = items.at(i);
        const QString stamp
            = MonthDayYear(Text(item, "Date")) + AlignLeft(Text(item, "Time"), QStringLiteral("0"), 6, true);
        QString pending = QStringLiteral("MSG1") + ids + Id(Text(item, "MessageId")) + stamp + stamp + name + u'U';
        QString pendingBlock = BlockNumber(counter++);
        for (const QString &piece : messagePieces(Text(item, "MessageText"), PieceWidth)) {
            sendEnveloped(pending, seqNum, pendingBlock, piResult, false);
            pending = QStringLiteral("MSG2") + ids + AlignLeft(piece, QStringLiteral(" "), PieceWidth);
            pendingBlock = BlockNumber(counter++);
        }
        if (i + 1 == items.size())
            pendingBlock = LastBlock;
        sendEnveloped(pending, seqNum, pendingBlock, piResult, false);
    }
}

// ---- Records from the head end ----

void ParseCBCClass::raiseOrRefuse(const ActionRecord &action, const QString &echo, const QString &seqNum,
                                  const QString &label, bool withCodePage)
{
    try {
        raiseAction(action, label, withCodePage);
    } catch (const RaisedError &) {
        queueErr(echo, QStringLiteral("0"), seqNum);
        throw;
    }
}

void ParseCBCClass::receiveRecord(const QString &record)
{
    if (record.size() < 9)
        return;
    const QString seqNum = record.left(4);
    const QString type = record.mid(8, 4).trimmed();
    const QString room = record.mid(12, 8).trimmed();
    const QString guest = record.mid(20, 8).trimmed();
    const QString echo = record.mid(12, 16);
    const QString head = RecordHead(record, HeadWidth);

    static const QStringList roomTypes = {QStringLiteral("DISP"), QStringLiteral("LOOK"), QStringLiteral("STAT"),
                                          QStringLiteral("HSKP"), QStringLiteral("MSGD"), QStringLiteral("MSGR"),
                                          QStringLiteral("POST"), QStringLiteral("XCKO"), QStringLiteral("WUCC")};
    if (roomTypes.contains(type) && room.isEmpty()) {
        queueErr(echo, QStringLiteral("3"), seqNum);
        throw RaisedError(Parse_Global, QString(), QStringLiteral("Invalid room number"));
    }

    if (type == QLatin1String("DISP")) {
        ActionRecord inquiry = inAction(QStringLiteral("PostInquiry"));
        SetRecAttr(inquiry, QStringLiteral("PostInformation"), guest);
        SetRecAttr(inquiry, QStringLiteral("MaximumGuestsNum"), QStringLiteral("1"));
        SetRecAttr(inquiry, QStringLiteral("RequestType"), QString::number(BillInquiry));
        SetRecAttr(inquiry, QStringLiteral("PostNum"), head);
        raiseOrRefuse(inquiry, echo, seqNum, QStringLiteral("Rec(DISP)"));
    } else if (type == QLatin1String("LOOK") || type == QLatin1String("STAT")) {
        ActionRecord inquiry = inAction(QStringLiteral("PostInquiry"));
        SetRecAttr(inquiry, QStringLiteral("PostInformation"), room);
        SetRecAttr(inquiry, QStringLiteral("MaximumGuestsNum"), QString::number(MaximumGuests));
        SetRecAttr(inquiry, QStringLiteral("RequestType"), QString::number(RoomInquiry));
        SetRecAttr(inquiry, QStringLiteral("PostNum"), head);
        raiseOrRefuse(inquiry, echo, seqNum, QStringLiteral("Rec(LOOK/STAT)"));
    } else if (type == QLatin1String("HSKP")) {
        // Its answers name the room alone.
        const QString own = Id(room) + QString(8, u' ');
        ActionRecord status = inAction(QStringLiteral("RoomEquipment"));
        SetRecAttr(status, QStringLiteral("RoomNum"), room);
        SetRecAttr(status, QStringLiteral("RoomStatus"), record.mid(20, 1));
        raiseOrRefuse(status, own, seqNum, QString());
        queueVer(own, seqNum);
    } else if (type == QLatin1String("INIT")) {
        queueVer(echo, seqNum);
        ActionRecord resync = inAction(QStringLiteral("DataResync"));
        SetRecAttr(resync, QStringLiteral("Date"), GetDateYymmdd());
        SetRecAttr(resync, QStringLiteral("Time"), GetTimeHhnnss());
        SetRecAttr(resync, QStringLiteral("RequestType"), QString::number(ResyncRequest));
        raiseOrRefuse(resync, echo, seqNum, QString());
    } else if (type == QLatin1String("MSGD")) {
        ActionRecord deleted = inAction(QStringLiteral("GuestMessDelete"));
        SetRecAttr(deleted, QStringLiteral("RoomNum"), room);
        SetRecAttr(deleted, QStringLiteral("GuestNum"), guest);
        SetRecAttr(deleted, QStringLiteral("MessageId"), record.mid(28, 8).trimmed());
        SetRecAttr(deleted, QStringLiteral("Date"), ExtractYymmdd(record, 41, 37, 39, true, QString()));
        SetRecAttr(deleted, QStringLiteral("Time"), ExtractHhnnss(record, 43, 45, 47));
        raiseOrRefuse(deleted, echo, seqNum, QStringLiteral("Rec(MSGD)"));
        queueVer(echo, seqNum);
    } else if (type == QLatin1String("MSGR")) {
        ActionRecord request = inAction(QStringLiteral("GuestMessRequest"));
        SetRecAttr(request, QStringLiteral("RoomNum"), room);
        SetRecAttr(request, QStringLiteral("GuestNum"), guest);
        SetRecAttr(request, QStringLiteral("PostNum"), head);
        SetRecAttr(request, QStringLiteral("RequestType"), QStringLiteral("0"));
        raiseOrRefuse(request, echo, seqNum, QStringLiteral("Rec(MSGR)"));
    } else if (type == QLatin1String("POST")) {
        ActionRecord posting = inAction(QStringLiteral("PostSimple"));
        SetRecAttr(posting, QStringLiteral("PostType"), QStringLiteral("C"));
        SetRecAttr(posting, QStringLiteral("PostNum"), head);
        SetRecAttr(posting, QStringLiteral("RoomNum"), room);
        SetRecAttr(posting, QStringLiteral("GuestNum"), guest);
        SetRecAttr(posting, QStringLiteral("SalesOutlet"), record.mid(28, 2).trimmed());
        SetRecAttr(posting, QStringLiteral("ClearText"), record.mid(30, 8).trimmed());
        SetRecAttr(posting, QStringLiteral("TotalAmount"),
                   DefaultIfEmpty(TrimLeadZeros(record.mid(38, 6).trimmed()), QStringLiteral("0")));
        raiseOrRefuse(posting, echo, seqNum, QStringLiteral("Rec(POST)"), true);
    } else if (type == QLatin1String("XCKO")) {
        ActionRecord checkout = inAction(QStringLiteral("GuestRemoteChko"));
        SetRecAttr(checkout, QStringLiteral("PostNum"), head);
        SetRecAttr(checkout, QStringLiteral("RoomNum"), room);
        SetRecAttr(checkout, QStringLiteral("GuestNum"), guest);
        QString balance = record.mid(28, 8).trimmed();
        bool numeric = false;
        const double value = balance.toDouble(&numeric);
        if (numeric)
            balance = QString::number(RoundToIntegerOrOverflow<qint64>(value / billViewMultiply()));
        SetRecAttr(checkout, QStringLiteral("BalanceAmount"), DigitsToAmount(balance, 2));
        raiseOrRefuse(checkout, echo, seqNum, QString());
    } else if (type == QLatin1String("WUCC")) {
        ActionRecord result = inAction(QStringLiteral("WakeupResult"));
        SetRecAttr(result, QStringLiteral("RoomNum"), room);
        SetRecAttr(result, QStringLiteral("AnswerStat"),
                   record.mid(20, 1) == QLatin1String("1") ? QStringLiteral("OK") : QStringLiteral("NR"));
        raiseAction(result, QStringLiteral("Rec(WUCC)"));
    } else if (type == QLatin1String("WKST")) {
        queueVer(echo, seqNum);
    } else if (type == QLatin1String("ROST")) {
        queueErr(echo, QStringLiteral("0"), seqNum);
    } else if (type == QLatin1String("STRT") || type == QLatin1String("TEST") || type == QLatin1String("DGMD")
               || type == QLatin1String("MSGS")) {
        queueVer(QString(), seqNum);
    } else if (type == QLatin1String("VER")) {
        // Nothing waits for it.
    } else if (type == QLatin1String("ERR")) {
        monitor(MonErrMsg, QStringLiteral("Received error code:\"") + record.mid(12) + u'"');
    } else {
        monitor(MonErrMsg, m_className + QStringLiteral("/Received/ - Unexpected RecordType:") + type);
    }
}

} // namespace qor
