// The DHS pay-TV driver.
#include "drivers/paytv/ParseDHSClass.h"

#include "actions/XmlLogicModule.h"
#include "core/DateTimeFormat.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "drivers/paytv/PayTvProfile.h"
#include "embedded/DhsDriverTable.h"
#include "monitor/MonLineTags.h"

namespace qor {

namespace {

const DriverTable &dhsTable()
{
    static const DriverTable table(QStringLiteral("DHS"), data::DhsDriverTable, data::DhsDriverTableSize);
    return table;
}

DriverProfile dhsProfile()
{
    DriverProfile profile = PayTvProfile(QStringLiteral("ParseDHSClass"), QStringLiteral("1.8"), false);
    profile.dataThrough = true;
    return profile;
}

constexpr qint32 ResyncRequest = 296;

} // namespace

ParseDHSClass::ParseDHSClass(QObject *parent) : SRecordDriverClass(dhsProfile(), dhsTable(), 1000, parent) {}

ParseDHSClass::~ParseDHSClass() = default;

QString ParseDHSClass::DhsErrBody(const QString &code)
{
    return QStringLiteral("ERR ") + AlignRight(code, QStringLiteral("0"), 2, true);
}

void ParseDHSClass::initOptions()
{
    readTvRights();
    m_welcomeFlag = option(QStringLiteral("_Welcome_Display_Flag"));
    m_billUseDc = option(QStringLiteral("_Bill_Display_Use_DC"));
    m_extCheckin = option(QStringLiteral("_Use_Extended_Checkin")) != QLatin1String("N");
    readBillViewMultiply();
}

void ParseDHSClass::sendLinkStartProbe(const QString &probe, qint32 &piResult)
{
    OnSend(probe, piResult);
    sendRecord(nextSeqNum() + LastBlock + QStringLiteral("RCVR") + QString(12, u' '), piResult);
}

QString ParseDHSClass::GetSyncNum()
{
    const QString text = BlockNumber(m_syncNum);
    m_syncNum = m_syncNum >= 9999 ? 1 : m_syncNum + 1;
    return text;
}

void ParseDHSClass::sendSync(const QString &status, const ActionRecord *guest, qint32 &piResult)
{
    const ActionRecord &record = *guest;
    const bool in = status == QLatin1String("O");
    m_syncRec = QStringLiteral("SYNC") + status + Left(Text(record, "RoomNum"), 6)
                + (in ? Left(Text(record, "GuestNum"), 6) : QString(6, u' '))
                + (in ? NameField(record, 40) : QString(40, u' ')) + QString(30, u' ');
    sendEnvelope(m_syncRec, m_initSeq.isEmpty() ? QStringLiteral("0000") : m_initSeq, GetSyncNum(), piResult);
}

bool ParseDHSClass::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("DataresyncStart")) {
        // The rooms follow as SYNC records; the start itself sends nothing.
    } else if (action == QLatin1String("DataresyncEnd")) {
        if (HasText(m_syncRec) && HasText(m_initSeq)) {
            sendEnvelope(m_syncRec, m_initSeq, LastBlock, piResult);
            m_syncRec.clear();
            m_initSeq.clear();
        }
    } else if (action == QLatin1String("GuestIn")) {
        const ActionRecord guest = outAction(action);
        if (DefaultIfEmpty(Text(guest, "SwapFlag"), QStringLiteral("N")) == QLatin1String("Y")) {
            sendSync(QStringLiteral("O"), &guest, piResult);
        } else {
            const QString room = Left(Text(guest, "RoomNum"), 6);
            sendOwn(QStringLiteral("CHKI") + Right(Text(guest, "GuestNum"), 6) + room + NameField(guest, 40), piResult);
            if (NoPayTv(Unstarred(guest, "Tvright")))
                sendOwn(QStringLiteral("INHB") + room + u'Y', piResult);
        }
    } else if (action == QLatin1String("GuestdataChange")) {
        const ActionRecord guest = outAction(action);
        sendOwn(QStringLiteral("CHKI") + Right(Text(guest, "GuestNum"), 6) + Left(Text(guest, "RoomNum"), 6)
                    + NameField(guest, 40),
                piResult);
    } else if (action == QLatin1String("GuestOut")) {
        const ActionRecord guest = outAction(action);
        if (DefaultIfEmpty(Text(guest, "SwapFlag"), QStringLiteral("N")) == QLatin1String("Y"))
            sendSync(QStringLiteral("E"), &guest, piResult);
        else if (DefaultIfEmpty(Text(guest, "GuestShareflag"), QStringLiteral("N")) == QLatin1String("N"))
            sendOwn(QStringLiteral("CHKO") + Left(Text(guest, "RoomNum"), 6), piResult);
    } else if (action == QLatin1String("RoomEquipment")) {
        const ActionRecord room = outAction(action);
        if (HasRealValue(Value(room, "Tvright")))
            sendOwn(QStringLiteral("INHB") + Left(Text(room, "RoomNum"), 6)
                        + (NoPayTv(Unstarred(room, "Tvright")) ? u'Y' : u'N'),
                    piResult);
    } else if (!sendAnswer(action, piResult)) {
        return false;
    }
    return true;
}

void ParseDHSClass::sendPostList(qint32 &piResult)
{
    Request request;
    QList<ActionRecord> items;
    if (!guestListOf({QStringLiteral("LOOK"), QStringLiteral("DISP"), QStringLiteral("STAT")}, request, items))
        return;
    const bool stat = request.type == QLatin1String("STAT");
    const QString room = Left(request.room, 6);
    const qsizetype n = items.size();
    for (qsizetype i = 0; i < n; ++i) {
        const ActionRecord &item = items.at(i);
        const QString part = ListPart(i, n, request.type, 1);
        QString body;
        if (stat)
            body = QStringLiteral("INFO") + room + Right(Text(item, "GuestNum"), 6) + NameField(item, 20)
                   + LampFlag(item) + QStringLiteral("00000") + infoFlags(item);
        else if (m_extCheckin)
            body = QStringLiteral("ECKI") + room + Left(Text(item, "GuestNum"), 6) + NameField(item, 20)
                   + LampFlag(item) + QString(24, u'0') + QStringLiteral("  ");
        else
            body = QStringLiteral("NAME") + room + Left(Text(item, "GuestNum"), 6) + NameField(item, 40);
        sendEnvelope(body, request.seq, part, piResult);
    }
}

void ParseDHSClass::sendPostAnswer(qint32 &piResult)
{
    const ActionRecord answer = outAction(QStringLiteral("PostAnswer"));
    const Request request = requestOf(Text(answer, "PostNum"));
    const bool ok = Text(answer, "AnswerStat") == QLatin1String("OK");
    const QString &t = request.type;
    if (t == QLatin1String("STAT") || t == QLatin1String("LOOK")) {
        if (!ok)
            sendEnvelope(DhsErrBody(QStringLiteral("3")), request.seq, LastBlock, piResult);
    } else if (t == QLatin1String("DISP")) {
        if (!ok)
            sendEnvelope(DhsErrBody(QStringLiteral("4")), request.seq, LastBlock, piResult);
    } else if (t == QLatin1String("POST") || t == QLatin1String("RETM")) {
        // The device's charge is acknowledged only once the PMS side took it.
        sendEnvelope(ok ? QStringLiteral("VER ") : DhsErrBody(QStringLiteral("4")), request.seq, LastBlock, piResult);
    } else {
        monitor(MonErrMsg, m_className + QStringLiteral("/Send/ - Unexpected PostAnswer"));
    }
}

void ParseDHSClass::sendBill(qint32 &piResult)
{
    const ActionRecord bill = outAction(QStringLiteral("GuestBillBalance"));
    const QString seq = requestOf(Text(bill, "PostNum")).seq;
    const QList<BillLine> lines = billLines(bill, false);
    if (refuseLongBill(lines, DhsErrBody(QStringLiteral("4")), seq, piResult))
        return;
    qint32 part = 2;
    for (const BillLine &line : lines)
        sendEnvelope(ItemBody(QStringLiteral("ITEM"), line, 60, m_billUseDc == QLatin1String("Y")), seq,
                     BlockNumber(part++), piResult);
    sendEnvelope(QStringLiteral("BAL ") + BalanceField(lines), seq, LastBlock, piResult);
    sendEnvelope(QStringLiteral("VER "), seq, LastBlock, piResult);
}

bool ParseDHSClass::checkRoom(const QString &room, const QString &seq)
{
    if (HasText(room))
        return true;
    sendRefusal(QStringLiteral("2"), seq);
    monitor(MonErrMsg, QStringLiteral("Invalid room number"));
    return false;
}

void ParseDHSClass::receivePosting(const QString &record, const QString &seq, const QString &room, bool withGuest)
{
    // A charge with a guest number has its fields six places later. No VER
    // yet: the PMS side's answer brings it, and the controller keeps the
    // charge while the PMS link is down, as every posting.
    const qint32 shift = withGuest ? 6 : 0;
    ActionRecord posting = inAction(QStringLiteral("PostSimple"));
    SetRecAttr(posting, QStringLiteral("PostType"), QStringLiteral("C"));
    SetRecAttr(posting, QStringLiteral("PostNum"), RecordHead(record));
    SetRecAttr(posting, QStringLiteral("RoomNum"), room);
    if (withGuest)
        SetRecAttr(posting, QStringLiteral("GuestNum"), GetFieldEx(record, 19, 6, true, true));
    SetRecAttr(posting, QStringLiteral("SalesOutlet"), GetFieldEx(record, 19 + shift, 2, true, true));
    SetRecAttr(posting, QStringLiteral("ClearText"), record.mid(20 + shift, 12).trimmed());
    SetRecAttr(posting, QStringLiteral("TotalAmount"), GetFieldEx(record, 33 + shift, 7, true, true));
    raiseOrRefuse(posting, seq);
}

QString ParseDHSClass::shortRef(const QString &record) const
{
    return GetFieldEx(record, 1, 4, false, false);
}

void ParseDHSClass::receiveRecord(const QString &record)
{
    if (record.size() <= 8)
        return;
    const QString seq = GetFieldEx(record, 1, 4, false, false);
    const QString type = GetFieldEx(record, 9, 4, false, false);
    const QString room = GetField(record, 13, 6, true);
    const QString guest = GetFieldEx(record, 19, 6, true, true);

    if (type == QLatin1String("DISP")) {
        if (!checkRoom(room, seq))
            return;
        receiveBillDisplay(record, room, guest, seq);
    } else if (type == QLatin1String("LOOK") || type == QLatin1String("STAT")) {
        if (!checkRoom(room, seq))
            return;
        receiveRoomInquiry(record, seq, room);
    } else if (type == QLatin1String("POST") || type == QLatin1String("RETM")) {
        if (checkRoom(room, seq))
            receivePosting(record, seq, room, type == QLatin1String("RETM"));
    } else if (type == QLatin1String("XCKO")) {
        if (!checkRoom(room, seq))
            return;
        ActionRecord checkout = inAction(QStringLiteral("GuestRemoteChko"));
        SetRecAttr(checkout, QStringLiteral("PostNum"), seq);
        SetRecAttr(checkout, QStringLiteral("RoomNum"), room);
        SetRecAttr(checkout, QStringLiteral("GuestNum"), guest);
        SetRecAttr(checkout, QStringLiteral("BalanceAmount"), remoteBalance(GetFieldEx(record, 25, 8, true, true)));
        raiseOrRefuse(checkout, seq);
    } else if (type == QLatin1String("INIT")) {
        // The rooms the PMS sends again are numbered under this sequence.
        m_syncNum = 1;
        m_syncRec.clear();
        m_initSeq = seq;
        ActionRecord resync = inAction(QStringLiteral("DataResync"));
        SetRecAttr(resync, QStringLiteral("Date"), GetDateYymmdd());
        SetRecAttr(resync, QStringLiteral("Time"), GetTimeHhnnss());
        SetRecAttr(resync, QStringLiteral("RequestType"), QString::number(ResyncRequest));
        raiseOrRefuse(resync, seq);
    } else if (type == QLatin1String("PASG")) {
        sendRefusal(QStringLiteral("0"), seq);
    } else if (type == QLatin1String("STRT") || type == QLatin1String("TEST")) {
        sendAcknowledge(seq);
    } else if (type == QLatin1String("ERR")) {
        monitor(MonMessLvl2, QStringLiteral("Received error code:\"") + record.mid(12) + u'"');
    } else if (type == QLatin1String("VER")) {
        // An acknowledgement of ours needs no answer.
    } else {
        monitor(MonMessLvl3, m_className + QStringLiteral("/Received/ - Unexpected RecordType:") + type);
    }
}

} // namespace qor
