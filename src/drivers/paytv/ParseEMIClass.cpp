// The EMI pay-TV driver.
#include "drivers/paytv/ParseEMIClass.h"

#include "actions/XmlLogicModule.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "drivers/paytv/PayTvProfile.h"
#include "embedded/EmiDriverTable.h"
#include "monitor/MonLineTags.h"

namespace qor {

namespace {

const DriverTable &emiTable()
{
    static const DriverTable table(QStringLiteral("EMI"), data::EmiDriverTable, data::EmiDriverTableSize);
    return table;
}

DriverProfile emiProfile()
{
    DriverProfile profile = PayTvProfile(QStringLiteral("ParseEMIClass"), QStringLiteral("1.3"), false);
    profile.dataThrough = true;
    return profile;
}

// The refusals of PMS answers carry their two-character code as it is.
QString EmiErr(const char *code)
{
    return QStringLiteral("ERR ") + QLatin1String(code);
}

} // namespace

ParseEMIClass::ParseEMIClass(QObject *parent) : SRecordDriverClass(emiProfile(), emiTable(), 1000, parent) {}

ParseEMIClass::~ParseEMIClass() = default;

void ParseEMIClass::initOptions()
{
    readTvRights();
    m_welcomeFlag = option(QStringLiteral("_Welcome_Display_Flag"));
    m_chkiWelcomeFlag = option(QStringLiteral("_CHKI_Welcome_Display_Flag"));
    m_billUseDc = option(QStringLiteral("_Bill_Display_Use_DC"));
    readMessagePage();
    readBillViewMultiply();
    m_dbSwapOption = wholeOption(QStringLiteral("_DBSwap_Option"));
    m_initCount = 0;
}

bool ParseEMIClass::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("GuestIn")) {
        const ActionRecord guest = outAction(action);
        if (NoPayTv(Unstarred(guest, "Tvright"))
            || DefaultIfEmpty(Text(guest, "GuestShareflag"), QStringLiteral("N")) == QLatin1String("Y"))
            return true;
        const QString room = Left(Text(guest, "RoomNum"), 6);
        if (DefaultIfEmpty(Text(guest, "SwapFlag"), QStringLiteral("N")) != QLatin1String("Y"))
            sendOwn(QStringLiteral("CHKI") + room + m_chkiWelcomeFlag, piResult);
        else
            sendOwn(QStringLiteral("STAT") + room
                        + AlignRight(tvRightsCode(Value(guest, "Tvright")), QStringLiteral(" "), 3) + LampFlag(guest)
                        + QString(3, u' ') + QString(16, u'R'),
                    piResult);
    } else if (action == QLatin1String("GuestdataChange")) {
        const ActionRecord guest = outAction(action);
        if (!NoPayTv(Unstarred(guest, "Tvright")) && Text(guest, "GuestShareflag") != QLatin1String("Y"))
            sendOwn(QStringLiteral("CHKI") + Left(Text(guest, "RoomNum"), 6) + m_chkiWelcomeFlag, piResult);
    } else if (action == QLatin1String("GuestOut")) {
        const ActionRecord guest = outAction(action);
        if (DefaultIfEmpty(Text(guest, "GuestShareflag"), QStringLiteral("N")) == QLatin1String("N"))
            sendOwn(QStringLiteral("CHKO") + Left(Text(guest, "RoomNum"), 6), piResult);
    } else if (action == QLatin1String("RoomEquipment")) {
        const ActionRecord room = outAction(action);
        const QString roomField = Left(Text(room, "RoomNum"), 6);
        if (HasRealValue(Value(room, "Tvright")))
            sendOwn((NoPayTv(Unstarred(room, "Tvright")) ? QStringLiteral("CHKO") : QStringLiteral("CHKI")) + roomField,
                    piResult);
        if (HasRealValue(Value(room, "MessageLightstatus")))
            sendOwn(QStringLiteral("MSGW") + roomField + LampFlag(room), piResult);
    } else if (action == QLatin1String("WakeupSet") || action == QLatin1String("WakeupClear")) {
        const ActionRecord wakeup = outAction(action);
        const QString time = Text(wakeup, "Time");
        if (HasValue(Value(wakeup, "Time")) && time.size() > 3) {
            const QString zero = QStringLiteral("0");
            const QString when = action == QLatin1String("WakeupSet")
                                     ? Right(time.mid(0, 2), 2, zero) + Right(time.mid(2, 2), 2, zero)
                                     : QStringLiteral("9999");
            sendOwn(QStringLiteral("ALRM") + Left(Text(wakeup, "RoomNum"), 6) + when + QString(16, u'9'), piResult);
        }
    } else if (!sendAnswer(action, piResult)) {
        return false;
    }
    return true;
}

void ParseEMIClass::sendPostList(qint32 &piResult)
{
    Request request;
    QList<ActionRecord> items;
    if (!guestListOf({QStringLiteral("LOOK"), QStringLiteral("LOKX"), QStringLiteral("DISP"), QStringLiteral("STAT")},
                     request, items))
        return;
    const bool stat = request.type == QLatin1String("STAT");
    const QString room = Left(request.room, 6);
    const qsizetype n = items.size();
    for (qsizetype i = 0; i < n; ++i) {
        const ActionRecord &item = items.at(i);
        const QString part = ListPart(i, n, request.type, 1);
        const QString guest = room + Right(Text(item, "GuestNum"), 6);
        if (stat) {
            sendEnvelope(QStringLiteral("INFO") + guest + NameField(item, 20) + LampFlag(item) + QStringLiteral("00000")
                             + infoFlags(item),
                         request.seq, part, piResult);
            continue;
        }
        const bool adult = HasValue(Value(item, "VideoRight")) && Unstarred(item, "VideoRight") == QLatin1String("2");
        sendEnvelope(QStringLiteral("NAME") + guest + NameField(item, 35) + LampFlag(item) + QStringLiteral("   1")
                         + (adult ? u'5' : u'4'),
                     request.seq, part, piResult);
    }
}

void ParseEMIClass::sendPostAnswer(qint32 &piResult)
{
    const ActionRecord answer = outAction(QStringLiteral("PostAnswer"));
    const Request request = requestOf(Text(answer, "PostNum"));
    const bool ok = Text(answer, "AnswerStat") == QLatin1String("OK");
    const QString &t = request.type;
    if (t == QLatin1String("LOOK") || t == QLatin1String("LOKX") || t == QLatin1String("STAT")) {
        if (!ok)
            sendEnvelope(EmiErr("03"), request.seq, LastBlock, piResult);
    } else if (t == QLatin1String("DISP")) {
        if (!ok)
            sendEnvelope(EmiErr("02"), request.seq, LastBlock, piResult);
    } else if (t != QLatin1String("POST")) {
        monitor(MonErrMsg, m_className + QStringLiteral("/Send/ - Unexpected PostAnswer"));
    }
}

void ParseEMIClass::sendBill(qint32 &piResult)
{
    const ActionRecord bill = outAction(QStringLiteral("GuestBillBalance"));
    const QString seq = requestOf(Text(bill, "PostNum")).seq;
    const QList<BillLine> lines = billLines(bill, false);
    // An amount the fields cannot hold is refused rather than shown cut or
    // divided down.
    if (refuseLongBill(lines, EmiErr("02"), seq, piResult))
        return;
    qint32 part = 2;
    for (const BillLine &line : lines)
        sendEnvelope(ItemBody(QStringLiteral("ITEM0112"), line, 12, m_billUseDc == QLatin1String("Y")), seq,
                     BlockNumber(part++), piResult);
    const QString balance = BalanceField(lines);
    sendEnvelope(QStringLiteral("BAL ") + balance + balance, seq, LastBlock, piResult);
}

void ParseEMIClass::sendRemoteCheckout(qint32 &piResult)
{
    const ActionRecord answer = outAction(QStringLiteral("GuestRemoteChko"));
    const QString seq = requestOf(Text(answer, "PostNum")).seq;
    const QString status = Text(answer, "AnswerStat");
    QString body = EmiErr("00");
    if (status == QLatin1String("OK"))
        body = QStringLiteral("VER ");
    else if (status == QLatin1String("NG"))
        body = EmiErr("03");
    else if (status == QLatin1String("BM"))
        body = EmiErr("15");
    else if (status == QLatin1String("CD"))
        body = EmiErr("17");
    else if (status == QLatin1String("FX"))
        body = EmiErr("14");
    else if (status == QLatin1String("IA"))
        body = EmiErr("04");
    sendEnvelope(body, seq, LastBlock, piResult);
}

void ParseEMIClass::sendMessages(qint32 &piResult)
{
    const ActionRecord messages = outAction(QStringLiteral("GuestMessText"));
    const QString seq = requestOf(Text(messages, "PostNum")).seq;
    const QList<ActionRecord> items
        = messages.itemList(QStringLiteral("GuestMessTextItem")).value_or(QList<ActionRecord>());
    if (items.isEmpty() || (items.size() == 1 && !HasValue(Value(items.first(), "MessageText")))) {
        sendEnvelope(EmiErr("11"), seq, LastBlock, piResult);
        return;
    }
    const QString room = Left(Text(messages, "RoomNum"), 6);
    const QString name = NameField(messages, 35);
    qint32 part = 0;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const ActionRecord &item = items.at(i);
        const QString id = Right(Text(item, "MessageId"), 6);
        sendEnvelope(QStringLiteral("MHDR") + room + id + MonthDayYear(Text(item, "Date"))
                         + AlignLeft(Text(item, "Time"), QStringLiteral("0"), 6, true) + name + QString(7, u'N'),
                     seq, BlockNumber(part++), piResult);
        QString held = QStringLiteral("MCLR") + id + QString(83, u' ');
        QString heldPart = BlockNumber(part++);
        for (const QString &piece : messagePieces(Text(item, "MessageText"), 3)) {
            sendEnvelope(held, seq, heldPart, piResult);
            held = QStringLiteral("MTXT") + id + AlignLeft(piece, QStringLiteral(" "), 64);
            heldPart = BlockNumber(part++);
        }
        sendEnvelope(held, seq, i + 1 == items.size() ? LastBlock : heldPart, piResult);
    }
}

void ParseEMIClass::receiveMessageRequest(const QString &record, const QString &seq)
{
    ActionRecord request = inAction(QStringLiteral("GuestMessRequest"));
    SetRecAttr(request, QStringLiteral("GuestNum"), TrimLeadZeros(record.mid(12, 6).trimmed()));
    SetRecAttr(request, QStringLiteral("PostNum"), seq);
    SetRecAttr(request, QStringLiteral("RequestType"), QStringLiteral("0"));
    raiseOrRefuse(request, seq);
}

} // namespace qor
