// The OCV pay-TV driver.
#include "drivers/paytv/ParseOCVClass.h"

#include "actions/XmlLogicModule.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "drivers/paytv/PayTvProfile.h"
#include "embedded/OcvDriverTable.h"
#include "monitor/MonLineTags.h"

namespace qor {

namespace {

// The static inside is built on the first call and then shared by every instance of the driver, so
// the returned reference stays valid for the life of the program.
const DriverTable &ocvTable()
{
    static const DriverTable table(QStringLiteral("OCV"), data::OcvDriverTable, data::OcvDriverTableSize);
    return table;
}

DriverProfile ocvProfile()
{
    DriverProfile profile = PayTvProfile(QStringLiteral("ParseOCVClass"), QStringLiteral("3.2"), false);
    // The driver's own acknowledgements come back through the send road.
    profile.dataThrough = true;
    return profile;
}

// The largest message key there is; only a request for exactly that
// message finds it.
const QString LastMessageKey = QStringLiteral("999999");

} // namespace

ParseOCVClass::ParseOCVClass(QObject *parent) : SRecordDriverClass(ocvProfile(), ocvTable(), 1000, parent) {}

ParseOCVClass::~ParseOCVClass() = default;

// Reads the options into members once, so that the send methods can test plain flags. Until it has
// run, the defaults in the header apply, and there the European features are off.
void ParseOCVClass::initOptions()
{
    readTvRights();
    m_welcomeFlag = option(QStringLiteral("_Welcome_Display_Flag"));
    m_billUseDc = option(QStringLiteral("_Bill_Display_Use_DC"));
    m_guestNumAlign = option(QStringLiteral("_GuestNum_Alignment"));
    // Only an exact "N" turns these two features off; an empty or unexpected value leaves them on.
    m_extCheckin = option(QStringLiteral("_Use_Extended_Checkin")) != QLatin1String("N");
    m_euroFeatures = option(QStringLiteral("_Use_European_Features")) != QLatin1String("N");
    readMessagePage();
    readBillViewMultiply();
    m_dbSwapOption = wholeOption(QStringLiteral("_DBSwap_Option"));
    m_initCount = 0;
}

// With width 6 and a blank fill, "123" becomes "123   " under "L" and "   123" under anything
// else, an empty option included.
QString ParseOCVClass::GuestNumAlign(const QString &guestNum, const QString &fill, qint32 width, bool trim,
                                     qint32 codePage) const
{
    Q_UNUSED(trim);
    Q_UNUSED(codePage);
    return m_guestNumAlign == QLatin1String("L") ? Left(guestNum, width, fill) : Right(guestNum, width, fill);
}

// Returns true for each action named here, even when its data leads to no record, as with a
// wake-up without a time. The one false result comes when sendAnswer() does not take the action
// either.
bool ParseOCVClass::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("GuestIn")) {
        const ActionRecord guest = outAction(action);
        const QString room = Left(Text(guest, "RoomNum"), 6);
        // The number is used up even when a swap sends no CHKI.
        const QString seq = nextSeqNum();
        // A missing flag counts as "N". On a swap the check-in record is left out, but the inhibit
        // record below is still considered.
        if (DefaultIfEmpty(Text(guest, "SwapFlag"), QStringLiteral("N")) != QLatin1String("Y"))
            sendEnvelope(QStringLiteral("CHKI") + room, seq, LastBlock, piResult);
        // Check-in sends an INHB only to block pay-TV; an allowed guest gets none. A later change
        // has to send both states, see GuestdataChange.
        if (NoPayTv(Unstarred(guest, "Tvright")))
            sendOwn(QStringLiteral("INHB") + room + u'Y', piResult);
    } else if (action == QLatin1String("GuestdataChange")) {
        const ActionRecord guest = outAction(action);
        const QString room = Left(Text(guest, "RoomNum"), 6);
        sendOwn(QStringLiteral("CHKI") + room, piResult);
        // A missing right is taken as 3, so that a change still sends a definite inhibit state.
        const QString tvright = HasValue(Value(guest, "Tvright")) ? Unstarred(guest, "Tvright") : QStringLiteral("3");
        // Both Y and N are sent, because a change may lift an inhibit that an earlier record has
        // set.
        sendOwn(QStringLiteral("INHB") + room + (NoPayTv(tvright) ? u'Y' : u'N'), piResult);
    } else if (action == QLatin1String("GuestOut")) {
        const ActionRecord guest = outAction(action);
        // A guest flagged as sharing the room leaves without a CHKO. An empty flag counts as "N",
        // so the check-out is sent.
        if (DefaultIfEmpty(Text(guest, "GuestShareflag"), QStringLiteral("N")) == QLatin1String("N"))
            sendOwn(QStringLiteral("CHKO") + Left(Text(guest, "RoomNum"), 6), piResult);
    } else if (action == QLatin1String("RoomEquipment")) {
        const ActionRecord room = outAction(action);
        // Other equipment changes come without a lamp status; they send nothing but still count as
        // handled.
        if (HasRealValue(Value(room, "MessageLightstatus"))) {
            // Any status other than "1" switches the lamp off.
            const QString lamp = Unstarred(room, "MessageLightstatus") == QLatin1String("1") ? QStringLiteral("1")
                                                                                             : QStringLiteral("0");
            const QString roomField = Left(Text(room, "RoomNum"), 6);
            // The European form carries the same room and lamp state, followed by a "P" and 54
            // blanks, which must stay to keep the record's length.
            if (m_euroFeatures)
                sendOwn(QStringLiteral("MSGX") + roomField + lamp + u'P' + QString(54, u' '), piResult);
            else
                sendOwn(QStringLiteral("MSGW") + roomField + lamp, piResult);
        }
    } else if (action == QLatin1String("WakeupSet") || action == QLatin1String("WakeupClear")) {
        const ActionRecord wakeup = outAction(action);
        const QString time = Text(wakeup, "Time");
        // At least four characters are needed for hour and minute; a shorter time is dropped
        // without a record. From "073000" a set request writes "S0730" after the room, and a clear
        // request "D0730", so the seconds are lost.
        if (HasValue(Value(wakeup, "Time")) && time.size() > 3) {
            const QString zero = QStringLiteral("0");
            sendOwn(QStringLiteral("WAKE") + Left(Text(wakeup, "RoomNum"), 6)
                        + (action == QLatin1String("WakeupSet") ? u'S' : u'D') + Right(time.mid(0, 2), 2, zero)
                        + Right(time.mid(2, 2), 2, zero),
                    piResult);
        }
    } else if (!sendAnswer(action, piResult)) {
        return false;
    }
    return true;
}

// Answers a guest look-up with one record per guest under the sequence of the request. When
// guestListOf() reports false there is nothing to answer and the method ends.
void ParseOCVClass::sendPostList(qint32 &piResult)
{
    Request request;
    QList<ActionRecord> items;
    if (!guestListOf({QStringLiteral("LOOK"), QStringLiteral("LOKX"), QStringLiteral("DISP"), QStringLiteral("STAT")},
                     request, items))
        return;
    const QString &t = request.type;
    const QString room = Left(request.room, 6);
    const bool grps = option(QStringLiteral("_Use_GRPS_Record")) == QLatin1String("Y");
    // The group record goes out once, ahead of the guests, and takes its group from the first
    // guest alone. DISP requests never get one.
    if (grps && t != QLatin1String("DISP") && !items.isEmpty() && HasText(Value(items.first(), "GuestGroupNum")))
        sendOwn(QStringLiteral("GRPS") + room + Left(Text(items.first(), "GuestGroupNum"), 8) + QString(8, u' '),
                piResult);
    const qsizetype n = items.size();
    for (qsizetype i = 0; i < n; ++i) {
        const ActionRecord &item = items.at(i);
        const QString part = ListPart(i, n, t, 1);
        // This part is common to all the answer forms: room, guest number in 6, name in 20 and the
        // lamp flag. A change to its width moves every field behind it.
        const QString guest = room + GuestNumAlign(Text(item, "GuestNum"), QStringLiteral(" "), 6) + NameField(item, 20)
                              + LampFlag(item);
        // A status request gets INFO records, whatever the check-in option says, and skips the
        // name forms below.
        if (t == QLatin1String("STAT")) {
            sendEnvelope(QStringLiteral("INFO") + guest + QStringLiteral("00000") + infoFlags(item), request.seq, part,
                         piResult);
            continue;
        }
        // The record type is chosen by the check-in option first and by the request type second,
        // while the tail below looks at LOKX first. A LOKX request under extended check-in
        // therefore gives an ECKI record with the 38-character "P...N" tail, not the 26-character
        // one.
        QString body = (m_extCheckin                 ? QStringLiteral("ECKI")
                        : t == QLatin1String("LOKX") ? QStringLiteral("NAMX")
                                                     : QStringLiteral("NAME"))
                       + guest;
        if (t == QLatin1String("LOKX"))
            body += u'P' + QString(36, u' ') + u'N';
        else if (m_extCheckin)
            body += QString(24, u'0') + QStringLiteral("  ");
        sendEnvelope(body, request.seq, part, piResult);
    }
}

// Sends a record only for a refusal, under the sequence of the request it refuses. For an answer
// of OK to a look-up nothing is added here, as sendPostList() writes the guests.
void ParseOCVClass::sendPostAnswer(qint32 &piResult)
{
    const ActionRecord answer = outAction(QStringLiteral("PostAnswer"));
    const Request request = requestOf(Text(answer, "PostNum"));
    const bool ok = Text(answer, "AnswerStat") == QLatin1String("OK");
    const QString &t = request.type;
    if (t == QLatin1String("LOOK") || t == QLatin1String("LOKX") || t == QLatin1String("STAT")) {
        if (!ok)
            sendEnvelope(ErrBody(QStringLiteral("3")), request.seq, LastBlock, piResult);
    } else if (t == QLatin1String("DISP")) {
        // A refused bill view has its own code, 4, where the look-ups use 3.
        if (!ok)
            sendEnvelope(ErrBody(QStringLiteral("4")), request.seq, LastBlock, piResult);
    } else if (t != QLatin1String("POST")) {
        // A charge had its VER when it came; its answer needs no record.
        monitor(MonErrMsg, m_className + QStringLiteral("/Send/ - Unexpected PostAnswer"));
    }
}

// Sends the bill as ITEM blocks followed by the balance. A bill without lines gives the balance
// alone.
void ParseOCVClass::sendBill(qint32 &piResult)
{
    const ActionRecord bill = outAction(QStringLiteral("GuestBillBalance"));
    const QString seq = requestOf(Text(bill, "PostNum")).seq;
    const QList<BillLine> lines = billLines(bill, false);
    // The length is checked before the first ITEM, so a bill that is too long is refused as a
    // whole and not broken off midway.
    if (refuseLongBill(lines, ErrBody(QStringLiteral("4")), seq, piResult))
        return;
    // The ITEM blocks count from 2: three lines go out as 2, 3 and 4, and the balance then closes
    // the answer as the last block.
    qint32 part = 2;
    for (const BillLine &line : lines)
        sendEnvelope(ItemBody(QStringLiteral("ITEM"), line, 12, m_billUseDc == QLatin1String("Y")), seq,
                     BlockNumber(part++), piResult);
    sendEnvelope(QStringLiteral("BAL ") + BalanceField(lines), seq, LastBlock, piResult);
}

// Sends one message per request. The system pages through them by giving the key it had last, and
// the next higher key is looked up afresh each time, so nothing is remembered between requests.
void ParseOCVClass::sendMessages(qint32 &piResult)
{
    const ActionRecord messages = outAction(QStringLiteral("GuestMessText"));
    const QString postNum = Text(messages, "PostNum");
    const QString seq = requestOf(postNum).seq;
    // The request's PostNum holds the mode at offset 4 and a six-character message key from offset
    // 5. "T" asks for exactly that key; other modes ask for the one after it.
    const QString mode = postNum.mid(4, 1);
    const QString asked = postNum.mid(5, 6);
    // A blank key or a single "0" means that no message was seen yet. The lowest key is then
    // taken, even in mode "T".
    const bool first = asked.trimmed().isEmpty() || asked.trimmed() == QLatin1String("0");

    const QList<ActionRecord> items
        = messages.itemList(QStringLiteral("GuestMessTextItem")).value_or(QList<ActionRecord>());
    const ActionRecord *chosen = nullptr;
    QString chosenKey;
    for (const ActionRecord &item : items) {
        if (!HasValue(Value(item, "MessageText")) || !HasValue(Value(item, "MessageId")))
            continue;
        // The keys are compared as text, which gives the right order only because they share one
        // width.
        const QString key = Right(Text(item, "MessageId"), 6);
        bool take = false;
        // An exact request keeps the first match. Otherwise the smallest key above the asked one
        // wins, whatever the order of the list: with 000012, 000003 and 000007 and 000003 asked,
        // 000007 is chosen.
        if (!first && mode == QLatin1String("T"))
            take = !chosen && key == asked;
        else if (key < LastMessageKey && (first || key > asked))
            take = !chosen || key < chosenKey;
        if (take) {
            // The pointer leads into the local list, which must stay unchanged until the last
            // record is sent.
            chosen = &item;
            chosenKey = key;
        }
    }
    if (!chosen) {
        sendEnvelope(ErrBody(QStringLiteral("11")), seq, LastBlock, piResult);
        return;
    }
    const QString date = MonthDayYear(Text(*chosen, "Date"));
    // A time without seconds is filled with zeros at its end, "0730" to "073000".
    const QString time = AlignLeft(Text(*chosen, "Time"), QStringLiteral("0"), 6, true);
    sendEnvelope(QStringLiteral("MSG1") + GuestNumAlign(Text(messages, "GuestNum"), QStringLiteral(" "), 6) + chosenKey
                     + date + time + date + time + QStringLiteral("NNNNNN") + NameField(messages, 25) + u'U',
                 seq, BlockNumber(1), piResult);
    // The MSG1 head was block 1, so the text pieces follow from 2.
    qint32 part = 2;
    for (const QString &piece : messagePieces(Text(*chosen, "MessageText"), 3))
        sendEnvelope(QStringLiteral("MSG2") + AlignLeft(piece, QStringLiteral(" "), 64), seq, BlockNumber(part++),
                     piResult);
    // The blank MSG3 record ends the message as its last block, however many text pieces went
    // before.
    sendEnvelope(QStringLiteral("MSG3") + QString(75, u' '), seq, LastBlock, piResult);
}

} // namespace qor
