// The Guestlink pay-TV driver and, in its Grundig form, the Grundig driver.
#include "drivers/paytv/ParseTGLClass.h"

#include "actions/XmlLogicModule.h"
#include "core/AmountFormat.h"
#include "core/DateTimeFormat.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/Rounding.h"
#include "core/TextLayout.h"
#include "core/ValueTests.h"
#include "drivers/paytv/PayTvProfile.h"
#include "embedded/TglDriverTable.h"
#include "layers/BillDisplayChecks.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"

#include <cmath>

namespace qor {

namespace {

constexpr qint32 GuestlinkResync = 296;
constexpr qint32 GrundigResync = 288;

const DriverTable &tglTable()
{
    static const DriverTable table(QStringLiteral("TGL"), data::TglDriverTable, data::TglDriverTableSize);
    return table;
}

DriverProfile tglProfile(bool grundig)
{
    DriverProfile profile = grundig ? PayTvProfile(QStringLiteral("ParseGASClass"), QStringLiteral("2.5"), false)
                                    : PayTvProfile(QStringLiteral("ParseTGLClass"), QStringLiteral("3.1"), false);
    // Acknowledgements and refusals come back through the send road.
    profile.dataThrough = true;
    return profile;
}

} // namespace

ParseTGLClass::ParseTGLClass(QObject *parent) : ParseTGLClass(false, parent) {}

ParseTGLClass::ParseTGLClass(bool grundig, QObject *parent)
    : PayTvRecordCodec(tglProfile(grundig), tglTable(), 10000, true, parent)
    , m_grundig(grundig)
{}

ParseTGLClass::~ParseTGLClass() = default;

bool ParseTGLClass::Init(ObjPropertyCol &poComm)
{
    if (!DeviceDriverClass::Init(poComm))
        return false;
    if (m_grundig) {
        monitor(MonMessLvl3, QStringLiteral("AccountNumberLength: ") + QString::number(m_accountNumberLength));
        monitor(MonMessLvl3, QStringLiteral("GuestNameLength:     ") + QString::number(m_guestNameLength));
        monitor(MonMessLvl3, QStringLiteral("GroupNameLength:     ") + QString::number(m_groupNameLength));
        monitor(MonMessLvl3, QStringLiteral("MessageNumberLength: ") + QString::number(m_messageNumberLength));
    }
    return true;
}

void ParseTGLClass::initOptions()
{
    readTvRights();
    if (m_grundig) {
        TakeNumber(option(QStringLiteral("_AccountNumber_Length")), m_accountNumberLength);
        TakeNumber(option(QStringLiteral("_GuestName_Length")), m_guestNameLength);
        TakeNumber(option(QStringLiteral("_GroupName_Length")), m_groupNameLength);
        TakeNumber(option(QStringLiteral("_MessageNumber_Length")), m_messageNumberLength);
    }
    m_welcomeFlag = option(QStringLiteral("_Welcome_Display_Flag"));
    m_billDisplayUseDc = option(QStringLiteral("_Bill_Display_Use_DC"));
    if (!m_grundig)
        m_sendGuestGroupNum = option(QStringLiteral("_Send_GuestGroupNum"));
    readMessagePage();
    m_messMaxBlocks = pageBlocks(MessagePieceWidth);
    readBillViewMultiply();
    if (!m_grundig) {
        m_guestNumPad = m_fktLogo == QLatin1String("TGL_MDS") ? QStringLiteral(" ") : QStringLiteral("0");
        if (m_fktLogo == QLatin1String("TGL_OTT")) {
            const QString text = option(QStringLiteral("_Additional_INFO_Fields"));
            bool numeric = false;
            m_additionalInfoFields = text.trimmed().toInt(&numeric);
            if (!numeric)
                throw RaisedError(Parse_Global, QString(),
                                  m_fktLogo + QStringLiteral("_Additional_INFO_Fields is no number: \"") + text + u'"');
        }
    }
}

bool ParseTGLClass::schemaCondition(const QString &name) const
{
    if (name == QLatin1String("Grundig"))
        return m_grundig;
    if (name == QLatin1String("WakeupOrders"))
        return m_grundig || m_fktLogo != QLatin1String("TGL_MDS");
    if (name == QLatin1String("InfoFields"))
        return !m_grundig && m_additionalInfoFields == 1;
    return false;
}

void ParseTGLClass::sendDeviceRec(const QString &body, const QString &recNum, const QString &seqMark, qint32 &piResult)
{
    sendEnvelope(body, recNum, seqMark.isEmpty() ? LastBlock : seqMark, piResult);
}

QString ParseTGLClass::guestNumField(const QString &guestNum) const
{
    if (m_grundig)
        return Right(guestNum, m_accountNumberLength);
    return Right(guestNum, 6, m_guestNumPad);
}

bool ParseTGLClass::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("GuestIn")) {
        sendGuestIn(outAction(action), false, piResult);
    } else if (action == QLatin1String("GuestdataChange")) {
        sendGuestIn(outAction(action), true, piResult);
    } else if (action == QLatin1String("GuestOut")) {
        const ActionRecord guest = outAction(action);
        if (DefaultIfEmpty(Text(guest, "GuestShareflag"), QStringLiteral("N")) == QLatin1String("N"))
            sendOwnRec(QStringLiteral("CHKO") + Left(Text(guest, "RoomNum"), 6), piResult);
    } else if (action == QLatin1String("RoomEquipment")) {
        const ActionRecord room = outAction(action);
        if (HasRealValue(Value(room, "MessageLightstatus"))) {
            const QString number = nextSeqNum();
            sendDeviceRec(QStringLiteral("MSGW") + Left(Text(room, "RoomNum"), 6) + LampFlag(room), number, QString(),
                          piResult);
        }
    } else if (action == QLatin1String("WakeupSet") || action == QLatin1String("WakeupClear")) {
        const ActionRecord wakeup = outAction(action);
        const QString body = WakeupOrderBody(wakeup, action == QLatin1String("WakeupSet"));
        if (!body.isEmpty())
            sendOwnRec(body, piResult);
    } else if (!sendAnswer(action, piResult)) {
        return false;
    }
    return true;
}

void ParseTGLClass::sendGuestIn(const ActionRecord &guest, bool change, qint32 &piResult)
{
    if (!m_grundig && m_fktLogo == QLatin1String("TGL_MDS")) {
        // The movie system takes no check-in of a guest without pay TV.
        const Variant tvright = Value(guest, "Tvright");
        const QString right = StripStar(tvright).toString();
        const bool noPayTv = right == QLatin1String("1") || right == QLatin1String("0");
        if (HasValue(tvright) && noPayTv && (!change || !HasRealValue(tvright)))
            return;
    }
    if (m_grundig && change && HasText(Value(guest, "RoomOldNum"))) {
        sendOwnRec(QStringLiteral("MOVE") + Left(Text(guest, "GuestNum"), m_accountNumberLength)
                       + Left(Text(guest, "RoomNum"), 6),
                   piResult);
        return;
    }
    sendOwnRec(QStringLiteral("CHKI") + Left(Text(guest, "RoomNum"), 6), piResult);
}

void ParseTGLClass::sendPostList(qint32 &piResult)
{
    const std::optional<GuestList> list = lookUpList();
    if (!list)
        return;
    const qint32 nameWidth = m_grundig ? m_guestNameLength : 20;
    for (qsizetype i = 0; i < list->items.size(); ++i) {
        const ActionRecord &item = list->items.at(i);
        const QString mark = list->closes(i) ? LastBlock : BlockNumber(i);
        if (list->names)
            sendDeviceRec(QStringLiteral("NAME") + Left(list->room, 6) + guestNumField(Text(item, "GuestNum"))
                              + ShownName(item, nameWidth) + LampFlag(item),
                          list->seq, mark, piResult);
        else
            sendDeviceRec(infoBody(item, list->room), list->seq, mark, piResult);
    }
}

QString ParseTGLClass::infoBody(const ActionRecord &item, const QString &room) const
{
    QString group;
    if (m_grundig)
        group = QString(m_groupNameLength, u'0');
    else if (m_sendGuestGroupNum == QLatin1String("Y") && HasText(Value(item, "GuestGroupNum")))
        group = Left(Text(item, "GuestGroupNum").trimmed().right(5), 5);
    else
        group = QStringLiteral("00000");

    QString body = QStringLiteral("INFO") + Left(room, 6) + guestNumField(Text(item, "GuestNum"))
                   + ShownName(item, m_grundig ? m_guestNameLength : 20) + LampFlag(item) + group + VideoFlags(item)
                   + languageFlag(item) + welcomeFlag(item)
                   + AlignRight(tvRightsText(Value(item, "Tvright"), false, false), QStringLiteral(" "), 3);
    if (!m_grundig && m_additionalInfoFields == 1)
        body += AlignLeft(HasValue(Value(item, "DefRef2")) ? Text(item, "DefRef2") : QStringLiteral(" "),
                          QStringLiteral(" "), 3);
    return body;
}

void ParseTGLClass::sendPostAnswer(qint32 &piResult)
{
    const ActionRecord answer = outAction(QStringLiteral("PostAnswer"));
    const QString postNum = Text(answer, "PostNum");
    const QString recNum = postNum.left(4);
    const QString type = postNum.mid(8, 4).trimmed();
    const QString status = Text(answer, "AnswerStat");
    const bool ok = status == QLatin1String("OK");
    if (type == QLatin1String("STAT") || type == QLatin1String("LOOK")) {
        if (!ok)
            sendDeviceRec(ErrBody(status == QLatin1String("IA")   ? QStringLiteral("2")
                                  : status == QLatin1String("NG") ? QStringLiteral("3")
                                                                  : QStringLiteral("0")),
                          recNum, LastBlock, piResult);
    } else if (type == QLatin1String("DISP")) {
        if (!ok)
            sendDeviceRec(ErrBody(QStringLiteral("4")), recNum, LastBlock, piResult);
    } else if (type == QLatin1String("POST")) {
        // A charge the program could not book ("RY": try again) is not
        // acknowledged as taken, or it would be gone; one the PMS refused is.
        if (status == QLatin1String("RY"))
            sendDeviceRec(ErrBody(QStringLiteral("0")), recNum, LastBlock, piResult);
        else
            sendDeviceRec(QStringLiteral("VER "), recNum, LastBlock, piResult);
        if (!ok)
            monitor(MonErrMsg, m_className + QStringLiteral("/Send/ - Unsuccessfull Posting"));
    } else {
        monitor(MonErrMsg, m_className + QStringLiteral("/Send/ - Unexpected PostAnswer"));
    }
}

void ParseTGLClass::sendBill(qint32 &piResult)
{
    const ActionRecord bill = outAction(QStringLiteral("GuestBillBalance"));
    const QString recNum = Text(bill, "PostNum").left(4);
    QString status = Text(bill, "AnswerStat");
    if (!m_grundig && !HasValue(Value(bill, "AnswerStat")))
        status = QStringLiteral("OK");
    if (status != QLatin1String("OK")) {
        sendDeviceRec(ErrBody(QStringLiteral("4")), recNum, LastBlock, piResult);
        return;
    }
    if (CheckBillAmountLen(bill, 7, 8, m_billViewMultiply, false, true, 0, false, false)) {
        monitor(MonMessLvl2, QStringLiteral("Bill display not possible - maximum amount exceeded."));
        sendDeviceRec(ErrBody(QStringLiteral("0")), recNum, LastBlock, piResult);
        return;
    }
    qint32 counter = 1;
    qint64 total = 0;
    const QList<ActionRecord> items = bill.itemList(QStringLiteral("GuestBillItem")).value_or(QList<ActionRecord>());
    for (const ActionRecord &item : items) {
        const Variant amount = Value(item, "ItemAmount");
        if (!HasValue(amount) || NumberOf(Text(item, "ItemdisplayFlag")) != 1.0)
            continue;
        const QString mark = BlockNumber(counter++);
        QString text = amount.toString();
        if (HasNumber(amount, false))
            text = QString::number(RoundHalfEven(NumberOf(text) * m_billViewMultiply * 100.0) / 100.0, 'f', 2);
        QString digits;
        AmountToField(text, digits, 29, 2, false);
        const qint64 value = digits.toLongLong();
        total += value;
        const QString description
            = m_billDisplayUseDc == QLatin1String("Y") ? Text(item, "DepartmentCode") : Text(item, "ItemDescription");
        sendDeviceRec(QStringLiteral("ITEM") + AlignLeft(Text(item, "Date").mid(2, 4), QStringLiteral("0"), 4)
                          + Left(description, 12) + (value < 0 ? QStringLiteral("CR") : QStringLiteral("  "))
                          + Right(QString::number(std::llabs(value)), 7,
                                  m_grundig ? QStringLiteral("0") : QStringLiteral(" ")),
                      recNum, mark, piResult);
    }
    QString balance;
    if (!m_grundig)
        balance = Right(QString::number(total), 8);
    else if (total < 0)
        balance = u'-' + Right(QString::number(-total), 7, QStringLiteral("0"));
    else
        balance = Right(QString::number(total), 8, QStringLiteral("0"));
    sendDeviceRec(QStringLiteral("BAL ") + balance, recNum, LastBlock, piResult);
}

void ParseTGLClass::sendRemoteCheckout(qint32 &piResult)
{
    const ActionRecord answer = outAction(QStringLiteral("GuestRemoteChko"));
    sendDeviceRec(RemoteCheckoutBody(Text(answer, "AnswerStat"), QStringLiteral("5"), QStringLiteral("4")),
                  Text(answer, "PostNum").left(4), LastBlock, piResult);
}

void ParseTGLClass::sendMessages(qint32 &piResult)
{
    const ActionRecord messages = outAction(QStringLiteral("GuestMessText"));
    const QString recNum = Text(messages, "PostNum").left(4);
    const QList<ActionRecord> items
        = messages.itemList(QStringLiteral("GuestMessTextItem")).value_or(QList<ActionRecord>());
    if (items.isEmpty() || (items.size() == 1 && !HasValue(Value(items.first(), "MessageText")))) {
        sendDeviceRec(ErrBody(QStringLiteral("11")), recNum, LastBlock, piResult);
        return;
    }
    const qint32 idWidth = m_grundig ? m_messageNumberLength : 6;
    const QString guest = guestNumField(Text(messages, "GuestNum"));
    const QString name = ShownName(messages, 24);
    qint32 counter = 0;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const ActionRecord &item = items.at(i);
        const QString id = Right(Text(item, "MessageId"), idWidth);
        const QString date = Text(item, "Date");
        const QString header = QStringLiteral("MHDR") + guest + id + Left(MonthDayYear(date), 6)
                               + AlignLeft(Text(item, "Time"), QStringLiteral("0"), 6, true) + name
                               + QStringLiteral("NNNNNN");
        QString pending = header;
        QString pendingMark = BlockNumber(counter++);
        if (!m_grundig) {
            sendDeviceRec(header, recNum, pendingMark, piResult);
            pending = QStringLiteral("MCLR") + Right(Text(item, "MessageId"), 6) + QString(72, u' ');
            pendingMark = BlockNumber(counter++);
        }
        QStringList blocks;
        const qint32 count = packMessage(Text(item, "MessageText"), MessagePieceWidth, m_grundig, blocks);
        const qint32 shown = qMin(qint32(count), m_messMaxBlocks);
        for (qint32 j = 0; j < shown; ++j) {
            sendDeviceRec(pending, recNum, pendingMark, piResult);
            pending = QStringLiteral("MTXT") + id + AlignLeft(blocks.value(j), QStringLiteral(" "), MessagePieceWidth);
            pendingMark = BlockNumber(counter++);
        }
        if (i + 1 == items.size())
            pendingMark = LastBlock;
        sendDeviceRec(pending, recNum, pendingMark, piResult);
    }
}

// ---- Records from the TV system ----

QString ParseTGLClass::accountNumber(const QString &record, qint32 position) const
{
    if (m_grundig)
        return record.mid(position - 1, m_accountNumberLength).trimmed();
    return GetFieldEx(record, position, 6, true, true);
}

QString ParseTGLClass::messageNumber(const QString &record, qint32 position) const
{
    if (m_grundig)
        return record.mid(position - 1, m_messageNumberLength).trimmed();
    return GetFieldEx(record, position, 6, true, true);
}

void ParseTGLClass::receiveRecord(const QString &record)
{
    if (record.size() <= 8)
        return;
    const QString recNum = record.left(4);
    const QString type = record.mid(8, 4).trimmed();
    const QString room = record.mid(12, 6).trimmed();
    const qint32 account = m_grundig ? m_accountNumberLength : 6;

    static const QStringList roomTypes = {QStringLiteral("DISP"), QStringLiteral("LOOK"), QStringLiteral("STAT"),
                                          QStringLiteral("MSGR"), QStringLiteral("MSGD"), QStringLiteral("POST"),
                                          QStringLiteral("HSKP"), QStringLiteral("WKOD"), QStringLiteral("WKDE"),
                                          QStringLiteral("XCKO")};
    refuseWithoutRoom(roomTypes, type, room, recNum);

    if (type == QLatin1String("DISP")) {
        receiveBillDisplay(record, room, accountNumber(record, 19), recNum,
                           m_grundig ? QStringLiteral("Rec(DISP)") : QString());
    } else if (type == QLatin1String("LOOK") || type == QLatin1String("STAT")) {
        receiveRoomInquiry(record, recNum);
    } else if (type == QLatin1String("MSGR")) {
        ActionRecord request = inAction(QStringLiteral("GuestMessRequest"));
        SetRecAttr(request, QStringLiteral("RoomNum"), room);
        SetRecAttr(request, QStringLiteral("GuestNum"), accountNumber(record, 19));
        SetRecAttr(request, QStringLiteral("PostNum"), recNum);
        SetRecAttr(request, QStringLiteral("RequestType"), QStringLiteral("0"));
        raiseOrRefuse(request, recNum);
    } else if (type == QLatin1String("MSGD")) {
        ActionRecord deleted = inAction(QStringLiteral("GuestMessDelete"));
        SetRecAttr(deleted, QStringLiteral("GuestNum"), accountNumber(record, 13));
        SetRecAttr(deleted, QStringLiteral("MessageId"), messageNumber(record, 13 + account));
        raiseOrRefuse(deleted, recNum);
        sendAcknowledge(recNum);
    } else if (type == QLatin1String("POST")) {
        ActionRecord posting = chargeAction(record);
        SetRecAttr(posting, QStringLiteral("TotalAmount"), GetFieldEx(record, 33, 7, true, true));
        raiseOrRefuse(posting, recNum, true);
    } else if (type == QLatin1String("HSKP")) {
        receiveRoomStatus(record, recNum);
    } else if (type == QLatin1String("INIT")) {
        if (m_grundig || option(QStringLiteral("_DBSwap_Option")) == QLatin1String("0")) {
            ActionRecord resync = inAction(QStringLiteral("DataResync"));
            SetRecAttr(resync, QStringLiteral("Date"), GetDateYymmdd());
            SetRecAttr(resync, QStringLiteral("Time"), GetTimeHhnnss());
            SetRecAttr(resync, QStringLiteral("RequestType"),
                       QString::number(m_grundig ? GrundigResync : GuestlinkResync));
            raiseOrRefuse(resync, recNum);
        }
        sendAcknowledge(recNum);
    } else if (type == QLatin1String("WKOD") || type == QLatin1String("WKDE")) {
        receiveWakeupOrder(record, type, room, recNum, m_grundig ? QStringLiteral("U") : QStringLiteral("T"));
    } else if (type == QLatin1String("XCKO")) {
        ActionRecord checkout = inAction(QStringLiteral("GuestRemoteChko"));
        SetRecAttr(checkout, QStringLiteral("RoomNum"), room);
        SetRecAttr(checkout, QStringLiteral("GuestNum"), accountNumber(record, 19));
        const QString balance = m_grundig ? record.mid(18 + account, 8).trimmed() : GetFieldEx(record, 25, 8, true, true);
        bool numeric = false;
        const double value = balance.toDouble(&numeric);
        QString digits = QStringLiteral("0");
        if (numeric)
            digits = QString::number(RoundToIntegerOrOverflow<qint64>(value / m_billViewMultiply));
        SetRecAttr(checkout, QStringLiteral("BalanceAmount"), DigitsToAmount(digits, 2));
        SetRecAttr(checkout, QStringLiteral("PostNum"), recNum);
        raiseOrRefuse(checkout, recNum);
    } else if (type == QLatin1String("STRT") || type == QLatin1String("TEST")
               || (m_grundig && (type == QLatin1String("DGMD") || type == QLatin1String("MSGS")))) {
        sendAcknowledge(recNum);
    } else if (m_grundig && (type == QLatin1String("WKST") || type == QLatin1String("ROST"))) {
        sendRefusal(QStringLiteral("0"), recNum);
    } else if (!m_grundig && type == QLatin1String("DISF")) {
        if (m_fktLogo == QLatin1String("TGL_MDS"))
            sendRefusal(QStringLiteral("0"), recNum);
        else
            monitor(MonErrMsg, m_className + QStringLiteral("/Received/ - Unexpected RecordType:") + type);
    } else if (type == QLatin1String("ERR")) {
        monitor(MonErrMsg, QStringLiteral("Received error code:\"") + record.mid(12) + u'"');
    } else if (type != QLatin1String("VER")) {
        monitor(MonMessLvl3, m_className + QStringLiteral("/Received/ - Unexpected RecordType:") + type);
    }
}

} // namespace qor
