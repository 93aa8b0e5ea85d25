// The MNE pay-TV driver.
#include "drivers/paytv/ParseMNEClass.h"

#include "actions/XmlLogicModule.h"
#include "core/DateTimeFormat.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "drivers/paytv/PayTvProfile.h"
#include "embedded/MneDriverTable.h"
#include "monitor/MonLineTags.h"

namespace qor {

namespace {

const DriverTable &mneTable()
{
    static const DriverTable table(QStringLiteral("MNE"), data::MneDriverTable, data::MneDriverTableSize);
    return table;
}

DriverProfile mneProfile()
{
    DriverProfile profile = PayTvProfile(QStringLiteral("ParseMNEClass"), QStringLiteral("1.9"), false);
    profile.dataThrough = true;
    return profile;
}

constexpr qint32 ResyncRequest = 312;

} // namespace

ParseMNEClass::ParseMNEClass(QObject *parent) : SRecordDriverClass(mneProfile(), mneTable(), 10000, parent) {}

ParseMNEClass::~ParseMNEClass() = default;

void ParseMNEClass::initOptions()
{
    readTvRights();
    m_welcomeFlag = option(QStringLiteral("_Welcome_Display_Flag"));
    m_pageLength = wholeOption(QStringLiteral("_Message_Display_Page_Length"));
    m_pageWidth = wholeOption(QStringLiteral("_Message_Display_Page_Width"));
    m_groupFieldOption = wholeOption(QStringLiteral("_GroupField_Option"));
    readBillViewMultiply();
    const bool wide = wholeOption(QStringLiteral("_FieldLength")) == 1;
    m_guestNumWidth = wide ? 10 : 8;
    m_msgIdWidth = wide ? 10 : 6;
}

QString ParseMNEClass::buildCheckinRec(const ActionRecord &guest) const
{
    const QString room = Left(Text(guest, "RoomNum"), 6);
    if (option(QStringLiteral("_Use_Extended_Checkin")) != QLatin1String("Y"))
        return QStringLiteral("CHKI") + room;
    // A TV level that is no number is refused rather than guessed.
    const double level
        = HasValue(Value(guest, "Tvright")) ? flagNumber(Text(guest, "Tvright"), QStringLiteral("Tvright")) : 3;
    const QString flags = level == 0 || level == 1 ? QStringLiteral("NN")
                          : level == 2             ? QStringLiteral("YN")
                                                   : QStringLiteral("YY");
    return QStringLiteral("ECKI") + room + Left(flags, 20);
}

bool ParseMNEClass::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("GuestIn") || action == QLatin1String("GuestdataChange")) {
        sendOwn(buildCheckinRec(outAction(action)), piResult);
    } else if (action == QLatin1String("GuestOut")) {
        const ActionRecord guest = outAction(action);
        if (DefaultIfEmpty(Text(guest, "GuestShareflag"), QStringLiteral("N")) == QLatin1String("N")
            || option(QStringLiteral("_Checkout_Option")) == QLatin1String("1"))
            sendOwn(QStringLiteral("CHKO") + Left(Text(guest, "RoomNum"), 6), piResult);
    } else if (action == QLatin1String("RoomEquipment")) {
        const ActionRecord room = outAction(action);
        if (HasRealValue(Value(room, "MessageLightstatus")))
            sendOwn(QStringLiteral("MSGW") + Left(Text(room, "RoomNum"), 6) + LampFlag(room), piResult);
    } else if (action == QLatin1String("WakeupSet") || action == QLatin1String("WakeupClear")) {
        const ActionRecord wakeup = outAction(action);
        const QString date = Text(wakeup, "Date");
        const QString time = Text(wakeup, "Time");
        if (HasValue(Value(wakeup, "Date")) && HasValue(Value(wakeup, "Time")) && time.size() > 3 && date.size() > 5) {
            const QString zero = QStringLiteral("0");
            sendOwn(QStringLiteral("WAKE") + Left(Text(wakeup, "RoomNum"), 6)
                        + (action == QLatin1String("WakeupSet") ? u'S' : u'D') + Right(time.mid(0, 2), 2, zero)
                        + Right(time.mid(2, 2), 2, zero) + Right(date.mid(2, 2), 2, zero)
                        + Right(date.mid(4, 2), 2, zero) + Right(date.mid(0, 2), 2, zero),
                    piResult);
        }
    } else if (action == QLatin1String("DataresyncStart")) {
        outAction(action);
        sendOwn(QStringLiteral("INIT"), piResult);
    } else if (action == QLatin1String("NightauditStart")) {
        outAction(action);
        sendOwn(QStringLiteral("AUDS"), piResult);
    } else if (action == QLatin1String("NightauditEnd")) {
        outAction(action);
        sendOwn(QStringLiteral("AUDE"), piResult);
    } else if (!sendAnswer(action, piResult)) {
        return false;
    }
    return true;
}

void ParseMNEClass::sendPostList(qint32 &piResult)
{
    Request request;
    QList<ActionRecord> items;
    if (!guestListOf({QStringLiteral("LOOK"), QStringLiteral("DISP"), QStringLiteral("STAT")}, request, items))
        return;
    const bool stat = request.type == QLatin1String("STAT");
    const qsizetype n = items.size();
    for (qsizetype k = 0; k < n; ++k) {
        const ActionRecord &item = items.at(k);
        const QString part = ListPart(k, n, request.type, 0);
        const QString guest = Left(request.room, 6) + Left(Text(item, "GuestNum"), m_guestNumWidth)
                              + NameField(item, 20) + LampFlag(item);
        if (!stat) {
            sendEnvelope(QStringLiteral("NAME") + guest, request.seq, part, piResult);
            continue;
        }
        QString group = QString(20, u'0');
        if (m_groupFieldOption == 1 && HasValue(Value(item, "GuestGroupNum")))
            group = Text(item, "GuestGroupNum");
        else if (m_groupFieldOption == 2 && HasValue(Value(item, "DefRef2")))
            group = Text(item, "DefRef2");
        sendEnvelope(QStringLiteral("INFO") + guest + Left(group, 20) + infoFlags(item), request.seq, part, piResult);
    }
}

void ParseMNEClass::sendPostAnswer(qint32 &piResult)
{
    const ActionRecord answer = outAction(QStringLiteral("PostAnswer"));
    const Request request = requestOf(Text(answer, "PostNum"));
    const bool ok = Text(answer, "AnswerStat") == QLatin1String("OK");
    const QString &t = request.type;
    if (t == QLatin1String("STAT") || t == QLatin1String("LOOK")) {
        if (!ok)
            sendEnvelope(ErrBody(QStringLiteral("3")), request.seq, LastBlock, piResult);
    } else if (t == QLatin1String("POST")) {
        // The device's only acknowledgement of its charge, also of one the
        // PMS refused (which is then shown).
        sendEnvelope(QStringLiteral("VER "), request.seq, LastBlock, piResult);
        if (!ok)
            monitor(MonErrMsg, m_className + QStringLiteral("/Send/ - Unsuccessfull Posting"));
    } else if (t != QLatin1String("DISP")) {
        monitor(MonErrMsg, m_className + QStringLiteral("/Send/ - Unexpected PostAnswer"));
    }
}

void ParseMNEClass::sendBill(qint32 &piResult)
{
    const ActionRecord bill = outAction(QStringLiteral("GuestBillBalance"));
    const QString seq = requestOf(Text(bill, "PostNum")).seq;
    if (DefaultIfEmpty(Text(bill, "AnswerStat"), QStringLiteral("OK")) != QLatin1String("OK")) {
        sendEnvelope(ErrBody(QStringLiteral("4")), seq, LastBlock, piResult);
        return;
    }
    // An item without a display flag is shown, so it is measured too.
    const QList<BillLine> lines = billLines(bill, true);
    if (refuseLongBill(lines, ErrBody(QStringLiteral("0")), seq, piResult))
        return;
    qint32 part = 1;
    for (const BillLine &line : lines)
        sendEnvelope(ItemBody(QStringLiteral("ITEM"), line, 20,
                              option(QStringLiteral("_Bill_Display_Use_DC")) == QLatin1String("Y")),
                     seq, BlockNumber(part++), piResult);
    sendEnvelope(QStringLiteral("BAL ") + BalanceField(lines), seq, LastBlock, piResult);
}

void ParseMNEClass::sendMessages(qint32 &piResult)
{
    const ActionRecord messages = outAction(QStringLiteral("GuestMessText"));
    const QString seq = requestOf(Text(messages, "PostNum")).seq;
    const QList<ActionRecord> items
        = messages.itemList(QStringLiteral("GuestMessTextItem")).value_or(QList<ActionRecord>());
    if (items.isEmpty() || (items.size() == 1 && !HasText(Value(items.first(), "MessageText")))) {
        sendEnvelope(ErrBody(QStringLiteral("11")), seq, LastBlock, piResult);
        return;
    }
    const QString guest = Left(Text(messages, "GuestNum"), m_guestNumWidth);
    const QString name = NameField(messages, 24);
    qint32 part = 0;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const ActionRecord &item = items.at(i);
        const QString id = Right(Text(item, "MessageId"), m_msgIdWidth);
        sendEnvelope(QStringLiteral("MHDR") + guest + id + MonthDayYear(Text(item, "Date"))
                         + AlignLeft(Text(item, "Time"), QStringLiteral("0"), 6, true) + name
                         + QStringLiteral("NNNNNN"),
                     seq, BlockNumber(part++), piResult);
        QString held = QStringLiteral("MCLR") + id + QString(72, u' ');
        QString heldPart = BlockNumber(part++);
        for (const QString &piece : messagePieces(Text(item, "MessageText"), 4)) {
            sendEnvelope(held, seq, heldPart, piResult);
            held = QStringLiteral("MTXT") + id + AlignLeft(piece, QStringLiteral(" "), 64);
            heldPart = BlockNumber(part++);
        }
        sendEnvelope(held, seq, i + 1 == items.size() ? LastBlock : heldPart, piResult);
    }
}

bool ParseMNEClass::checkField(const QString &value, const QString &seq, const QString &code, const QString &text)
{
    if (HasText(value))
        return true;
    sendRefusal(code, seq);
    monitor(MonErrMsg, text);
    return false;
}

void ParseMNEClass::receiveRecord(const QString &record)
{
    if (record.size() <= 8)
        return;
    const QString seq = record.left(4);
    const QString type = record.mid(8, 4).trimmed();
    const QString room = record.mid(12, 6).trimmed();
    const qint32 w = m_guestNumWidth;
    auto roomOk = [&] { return checkField(room, seq, QStringLiteral("2"), QStringLiteral("Invalid room number")); };
    auto guestOk = [&](const QString &guest) {
        return checkField(guest, seq, QStringLiteral("5"), QStringLiteral("Invalid guest number"));
    };

    if (type == QLatin1String("DISP")) {
        const QString guest = GetFieldEx(record, 19, w, true, true);
        if (!roomOk() || !guestOk(guest))
            return;
        receiveBillDisplay(record, room, guest, seq);
    } else if (type == QLatin1String("HSKP")) {
        if (!roomOk())
            return;
        ActionRecord status = inAction(QStringLiteral("RoomEquipment"));
        SetRecAttr(status, QStringLiteral("RoomNum"), room);
        SetRecAttr(status, QStringLiteral("RoomStatus"), GetFieldEx(record, 19, 2, true, true));
        raiseOrRefuse(status, seq);
        sendAcknowledge(seq);
    } else if (type == QLatin1String("INIT")) {
        const bool resync = option(QStringLiteral("_DBSwap_Option")) == QLatin1String("0");
        sendAcknowledge(seq);
        if (resync) {
            ActionRecord data = inAction(QStringLiteral("DataResync"));
            SetRecAttr(data, QStringLiteral("Time"), GetTimeHhnnss());
            SetRecAttr(data, QStringLiteral("Date"), GetDateYymmdd());
            SetRecAttr(data, QStringLiteral("RequestType"), QString::number(ResyncRequest));
            raiseOrRefuse(data, seq);
        }
    } else if (type == QLatin1String("LOOK") || type == QLatin1String("STAT")) {
        if (!roomOk())
            return;
        ActionRecord inquiry = inAction(QStringLiteral("PostInquiry"));
        SetRecAttr(inquiry, QStringLiteral("PostInformation"), room);
        SetRecAttr(inquiry, QStringLiteral("MaximumGuestsNum"), QString::number(MaximumGuests));
        SetRecAttr(inquiry, QStringLiteral("PostNum"), RecordHead(record));
        SetRecAttr(inquiry, QStringLiteral("RequestType"), QString::number(RoomInquiry));
        raiseOrRefuse(inquiry, seq);
    } else if (type == QLatin1String("MSGD")) {
        const QString guest = GetFieldEx(record, 13, w, true, true);
        const QString message = GetFieldEx(record, 13 + w, m_msgIdWidth, true, true);
        if (!guestOk(guest) || !checkField(message, seq, QStringLiteral("11"), QStringLiteral("Invalid message id")))
            return;
        ActionRecord deleted = inAction(QStringLiteral("GuestMessDelete"));
        SetRecAttr(deleted, QStringLiteral("GuestNum"), guest);
        SetRecAttr(deleted, QStringLiteral("MessageId"), message);
        raiseOrRefuse(deleted, seq);
        sendAcknowledge(seq);
    } else if (type == QLatin1String("MSGR")) {
        if (!roomOk())
            return;
        ActionRecord request = inAction(QStringLiteral("GuestMessRequest"));
        SetRecAttr(request, QStringLiteral("RoomNum"), room);
        SetRecAttr(request, QStringLiteral("GuestNum"), GetFieldEx(record, 19, w, true, true));
        SetRecAttr(request, QStringLiteral("PostNum"), seq);
        SetRecAttr(request, QStringLiteral("RequestType"), QStringLiteral("0"));
        raiseOrRefuse(request, seq);
    } else if (type == QLatin1String("POST")) {
        if (!roomOk())
            return;
        const QString outlet = record.mid(18, 2).trimmed();
        if (outlet == QLatin1String("99"))
            monitor(MonMessLvl1Plain, QStringLiteral("Attention: Received credit postings!!!"));
        // No VER yet: the PMS side's answer brings it. The controller keeps
        // the charge while the PMS link is down, as every posting.
        ActionRecord posting = inAction(QStringLiteral("PostSimple"));
        SetRecAttr(posting, QStringLiteral("RoomNum"), room);
        SetRecAttr(posting, QStringLiteral("PostNum"), RecordHead(record));
        SetRecAttr(posting, QStringLiteral("PostType"), QStringLiteral("C"));
        SetRecAttr(posting, QStringLiteral("SalesOutlet"), outlet);
        SetRecAttr(posting, QStringLiteral("ClearText"), record.mid(20, 20).trimmed());
        SetRecAttr(posting, QStringLiteral("TotalAmount"), GetFieldEx(record, 41, 7, true, true));
        raiseOrRefuse(posting, seq, true);
    } else if (type == QLatin1String("STRT") || type == QLatin1String("TEST")) {
        sendAcknowledge(seq);
    } else if (type == QLatin1String("WAKE")) {
        if (!roomOk())
            return;
        const QString flag = record.mid(18, 1);
        if (flag != QLatin1String("S") && flag != QLatin1String("D")) {
            sendRefusal(QStringLiteral("0"), seq);
            monitor(MonErrMsg, QStringLiteral("Unknown Wakeup Order Flag."));
            return;
        }
        ActionRecord wakeup
            = inAction(flag == QLatin1String("S") ? QStringLiteral("WakeupSet") : QStringLiteral("WakeupClear"));
        SetRecAttr(wakeup, QStringLiteral("RoomNum"), room);
        SetRecAttr(wakeup, QStringLiteral("Date"), ExtractYymmdd(record, 28, 24, 26, true, QString()));
        SetRecAttr(wakeup, QStringLiteral("Time"), ExtractHhnnss(record, 20, 22, 0));
        raiseOrRefuse(wakeup, seq);
        sendAcknowledge(seq);
    } else if (type == QLatin1String("CONF")) {
        if (!roomOk())
            return;
        if (record.mid(18, 1) != QLatin1String("2"))
            return;
        const QString result = record.mid(19, 1);
        ActionRecord confirmed = inAction(QStringLiteral("WakeupResult"));
        SetRecAttr(confirmed, QStringLiteral("RoomNum"), room);
        SetRecAttr(confirmed, QStringLiteral("AnswerStat"),
                   result == QLatin1String("Y")   ? QStringLiteral("OK")
                   : result == QLatin1String("N") ? QStringLiteral("NR")
                                                  : QStringLiteral("UR"));
        raiseOrRefuse(confirmed, seq);
        sendAcknowledge(seq);
    } else if (type == QLatin1String("XCKO")) {
        const QString guest = GetFieldEx(record, 19, w, true, true);
        if (!roomOk() || !guestOk(guest))
            return;
        ActionRecord checkout = inAction(QStringLiteral("GuestRemoteChko"));
        SetRecAttr(checkout, QStringLiteral("PostNum"), seq);
        SetRecAttr(checkout, QStringLiteral("RoomNum"), room);
        SetRecAttr(checkout, QStringLiteral("GuestNum"), guest);
        SetRecAttr(checkout, QStringLiteral("BalanceAmount"), remoteBalance(record.mid(18 + w, 8)));
        raiseOrRefuse(checkout, seq);
    } else if (type == QLatin1String("VER")) {
        // An acknowledgement of ours needs no answer.
    } else if (type == QLatin1String("ERR")) {
        monitor(MonErrMsg, QStringLiteral("Received error code:\"") + record.mid(12) + u'"');
    } else {
        monitor(MonMessLvl3, m_className + QStringLiteral("/Received/ - Unexpected RecordType:") + type);
    }
}

} // namespace qor
