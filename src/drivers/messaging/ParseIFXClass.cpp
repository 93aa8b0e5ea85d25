// The IFX guest-fax driver: the room records with their send cycle, the
// kept record and its link start, the charges and the refusals.
#include "drivers/messaging/ParseIFXClass.h"

#include "actions/XmlLogicModule.h"
#include "core/AmountFormat.h"
#include "core/CheckedArithmetic.h"
#include "core/DateTimeFormat.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/TimerControl.h"
#include "core/ValueTests.h"
#include "embedded/IfxDriverTable.h"
#include "layers/FramingSupport.h"
#include "layers/KeptLinkRecords.h"
#include "layers/SendResult.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"

namespace qor {

namespace {

// Carries room records to the fax system and its charges to the PMS, one room record at a time.
// sendCycle transmits and then loops while m_state is Waiting; receiveRecord closes that wait on
// an "AK", and moSendTimeout_Timer turns it back into StartAgain for the repetition. Both run
// while the loop sleeps, so m_state is what the three share. A document that stays unanswered goes
// through keepAndEnd and is read back by closeLinkStart. Replies to received records go by the
// queue. initOptions creates the timer and has to precede the first cycle.
const QString kClass = QStringLiteral("ParseIFXClass");
// The first five digits of a record count the characters after them: "AK" has two, hence 00002.
// The room records have 00007 for the two letters and a five-digit room.
const QString AckRecord = QStringLiteral("00002AK");
// A record is transmitted at most twice; the third start gives it up.
constexpr qint32 GiveUpAt = 3;
// The pause between two looks at m_state, so an answer or a time-out is noticed about a tenth of a
// second later at most.
constexpr int StepMs = 100;
// The shortest charge records, STX included.
constexpr qsizetype McLength = 50;
// Both lengths end with the four-digit sequence number that receiveCharge reads: offset 28 plus 4
// is 32 for "FC", offset 46 plus 4 is 50 for "MC".
constexpr qsizetype FcLength = 32;

const DriverTable &ifxTable()
{
    static const DriverTable table(QStringLiteral("IFX"), data::IfxDriverTable, data::IfxDriverTableSize);
    return table;
}

DriverProfile ifxProfile()
{
    DriverProfile profile;
    profile.className = kClass;
    profile.version = QStringLiteral("1.0");
    profile.interfaceFamily = QStringLiteral("MS");
    profile.startRequestInXmlIn = true;
    // The driver keeps an unanswered record itself.
    profile.keepUndelivered = false;
    return profile;
}

QString fiveDigits(const QString &number)
{
    // Room "123" becomes "00123", which keeps the fixed count of 7 in the room records true.
    return AlignRight(number, QStringLiteral("0"), 5, true);
}

} // namespace

ParseIFXClass::ParseIFXClass(QObject *parent) : DeviceDriverClass(ifxProfile(), ifxTable(), parent)
{
    m_fktLogo = QStringLiteral("IFX");
}

ParseIFXClass::~ParseIFXClass() = default;

QString ParseIFXClass::CheckInRecord(const QString &room)
{
    return QStringLiteral("00007CI") + fiveDigits(room);
}

QString ParseIFXClass::CheckOutRecord(const QString &room)
{
    return QStringLiteral("00007CO") + fiveDigits(room);
}

QString ParseIFXClass::RefusalRecord(const QString &requestNum)
{
    const QString body
        = QStringLiteral("FO00") + fiveDigits(requestNum) + QStringLiteral("ERROR : functionality not supported");
    // The length is worked out from the body: 4 characters of "FO00", 5 digits and 35 of text make
    // 44, so the record starts with "00044". A changed text needs no other change.
    return QStringLiteral("%1").arg(body.size(), 5, 10, QLatin1Char('0')) + body;
}

void ParseIFXClass::initOptions()
{
    // "N" keeps nothing, "Y" holds the link start until the kept record is answered, and another
    // value offers it once and then lets the link go alive.
    m_reInitOnLnkErr = ReadConf(m_parsePath, QStringLiteral("ReInit_On_LnkErr"));
    const QString timeout = option(QStringLiteral("_CommandTimeout"));
    bool numeric = false;
    const qint32 ms = timeout.trimmed().toInt(&numeric);
    // 0 would leave a wait for an answer without end.
    if (!numeric || ms < 1 || ms > 32767)
        throw RaisedError(Config_InvValue, QString(),
                          m_fktLogo + QStringLiteral("_CommandTimeout must be 1 to 32767 ms: \"") + timeout + u'"');
    m_commandTimeout = ms;
    // No charge seen yet. An unreadable sequence number is read as -2, so it does not match this
    // value and a first charge with such a number is still posted.
    m_lastSequence = -1;
    m_sendTimeout = FramingTimer(*m_col, QStringLiteral("Parse"), this, kClass + QStringLiteral("/Init/"),
                                 [this] { moSendTimeout_Timer(); });
    m_sendTimeout->setInterval(m_commandTimeout);
    // The timer stays off until sendCycle has transmitted a record and restarts it with the same
    // time-out.
    m_sendTimeout->setEnabled(false);
}

void ParseIFXClass::Send(const QString &psXmlOut, qint32 &piResult)
{
    m_currentDoc = psXmlOut;
    DeviceDriverClass::Send(psXmlOut, piResult);
}

bool ParseIFXClass::sendAction(const QString &action, qint32 &piResult)
{
    // Copied because the cycle below serves events while it waits: another Send may replace
    // m_currentDoc, and the wrong document would then be kept.
    const QString doc = m_currentDoc;
    if (action == QLatin1String("GuestIn")) {
        const ActionRecord in = outAction(action);
        sendCycle(doc, CheckInRecord(MemberText(in, QStringLiteral("RoomNum"))), piResult);
    } else if (action == QLatin1String("GuestOut")) {
        const ActionRecord out = outAction(action);
        const QString share = MemberText(out, QStringLiteral("GuestShareflag"));
        const QString swap = MemberText(out, QStringLiteral("SwapFlag"));
        // A sharer leaving sends nothing, since the room stays occupied, unless the departure is
        // part of a swap. The action counts as handled either way.
        if (share.isEmpty() || share == QLatin1String("N") || swap == QLatin1String("Y"))
            sendCycle(doc, CheckOutRecord(MemberText(out, QStringLiteral("RoomNum"))), piResult);
    } else if (action == QLatin1String("RoomEquipment")) {
        const ActionRecord equipment = outAction(action);
        const QString service = MemberText(equipment, QStringLiteral("ClassofService"));
        if (!IsRealValue(service))
            return true;
        const QString room = MemberText(equipment, QStringLiteral("RoomNum"));
        // Class "0" goes out as the check-in record and a different class as the check-out record.
        // Without a real value nothing is sent.
        const bool in = StripStar(Variant(service)).toString() == QLatin1String("0");
        sendCycle(doc, in ? CheckInRecord(room) : CheckOutRecord(room), piResult);
    } else if (action == QLatin1String("PostAnswer")) {
        // The acknowledgement is sent directly and not through sendCycle, because no "AK" is
        // awaited for it.
        const ActionRecord answer = outAction(action);
        // Only a charge the PMS booked is acknowledged: the fax system
        // sends the others again.
        if (MemberText(answer, QStringLiteral("AnswerStat")) == QLatin1String("OK"))
            sendRecord(AckRecord, piResult);
    } else {
        return false;
    }
    return true;
}

void ParseIFXClass::sendCycle(const QString &doc, const QString &record, qint32 &piResult)
{
    // One record at a time: a second waits until the first is done.
    while (m_state != Idle) {
        // m_state belongs to the other cycle here, so a stop marks this record as undelivered and
        // leaves the state alone.
        if (FramingStopping(*this)) {
            piResult |= SendKeepParseRec;
            return;
        }
        FramingSleep(StepMs, 25);
    }
    // An earlier record of the same result has failed, so this one is not tried. With "N" the
    // records go on independently of each other.
    if (m_reInitOnLnkErr != QLatin1String("N") && HasParseRecFlag(piResult))
        return;
    m_sendCount = 0;
    m_state = StartAgain;
    // Without an answer the count runs like this: 1 transmits, the time-out brings StartAgain, 2
    // transmits again, and after the next time-out 3 reaches GiveUpAt, which sets the keep flag
    // and closes without a transmission. The whole wait is therefore about twice the command
    // time-out.
    while (m_state != Idle && m_state != Closed && m_sendCount < GiveUpAt) {
        if (m_state == StartAgain) {
            monitor(MonMessLvl4, QStringLiteral("Send - State: StartAgain"));
            ++m_sendCount;
            if (m_sendCount >= GiveUpAt) {
                piResult |= SendKeepParseRec;
                m_state = Closed;
            } else {
                sendRecord(record, piResult);
                // Restarted after each transmission, so that the repetition gets a full time-out
                // of its own.
                RestartFramingTimer(m_sendTimeout, m_commandTimeout);
                monitor(MonMessLvl4, QStringLiteral("Send - State: Waiting"));
                m_state = Waiting;
            }
        }
        if (m_state == Closed || m_sendCount >= GiveUpAt)
            break;
        if (FramingStopping(*this)) {
            // A stop or the end of the link ends the wait: the record is
            // not taken as delivered.
            piResult |= SendKeepParseRec;
            m_state = Closed;
            break;
        }
        FramingSleep(StepMs, 25);
    }
    // Done while m_state is still not Idle, so that a second record waiting at the top cannot
    // start before this document is dealt with.
    keepAndEnd(doc, piResult);
    StopFramingTimer(m_sendTimeout);
    monitor(MonMessLvl4, QStringLiteral("Send finished - State: Idle"));
    m_state = Idle;
}

void ParseIFXClass::keepAndEnd(const QString &doc, qint32 piResult)
{
    keepActionOfFailedLogin(m_reInitOnLnkErr, doc, piResult);
}

void ParseIFXClass::moSendTimeout_Timer()
{
    // The timer callback transmits nothing itself: it sets the state, and the loop in sendCycle
    // repeats the record or gives up at its next look. An expiry in another state changes nothing.
    if (m_state == Waiting) {
        monitor(MonMessLvl4, QStringLiteral("Timeout - State: Waiting -> Closing"));
        m_state = StartAgain;
        StopFramingTimer(m_sendTimeout);
    } else {
        monitor(MonMessLvl4, QStringLiteral("Timeout - State: Unchanged"));
    }
}

void ParseIFXClass::closeLinkStart(qint32 &piResult)
{
    if (m_reInitOnLnkErr == QLatin1String("N")) {
        raiseLinkAliveDroppingKept();
        return;
    }
    for (;;) {
        QString kept;
        if (GetLinkParseRec(m_objName, kept)) {
            // sendCycle refuses to transmit while the flag is set, so it is cleared before the
            // kept document is offered again.
            piResult = ClearParseRecFlag(piResult);
            Send(kept, piResult);
        }
        if (m_reInitOnLnkErr != QLatin1String("Y") || !HasParseRecFlag(piResult))
            break;
        // "Y" holds the link start until the kept record went through.
        if (FramingStopping(*this) || linkState() < LinkStartReq)
            return;
    }
    raiseLinkAliveDroppingKept();
}

void ParseIFXClass::SendOutByQueue(const QString &record)
{
    queueRecord(record, 0, false);
}

void ParseIFXClass::receiveRecord(const QString &record)
{
    // Offset 6 lies behind the start character and the five length digits.
    const QString type = record.mid(6, 2);
    if (type == QLatin1String("AK")) {
        // A Waiting state becomes Closed and not Idle: the loop in sendCycle sees it, finishes its
        // own work and sets Idle itself, so no other record slips in between.
        if (m_state == Waiting) {
            monitor(MonMessLvl4, QStringLiteral("Recvd 'AK' record - State: Waiting -> Closed"));
            m_state = Closed;
        } else {
            m_state = Idle;
        }
        StopFramingTimer(m_sendTimeout);
    } else if (type == QLatin1String("MC") || type == QLatin1String("FC")) {
        receiveCharge(record, type == QLatin1String("FC"));
    } else if (type == QLatin1String("FR")) {
        // Start character, five length digits, "FR" and the five-digit request number make 13. The
        // number is returned in the refusal.
        if (record.size() < 13) {
            monitor(MonErrMsg, QStringLiteral("Resynchronisation request too short, ignored: \"") + record + u'"');
            return;
        }
        SendOutByQueue(RefusalRecord(record.mid(8, 5)));
    }
}

void ParseIFXClass::receiveCharge(const QString &record, bool fax)
{
    const qsizetype needed = fax ? FcLength : McLength;
    // Checked before a field is cut out, so that a truncated record cannot give a posting with
    // missing parts.
    if (record.size() < needed) {
        monitor(
            MonErrMsg,
            QStringLiteral("Charge record too short (%1 of %2 characters), ignored: \"").arg(record.size()).arg(needed)
                + record + u'"');
        return;
    }
    const QString sequenceText = fax ? record.mid(28, 4) : record.mid(46, 4);
    const qint32 sequence = StrToLong(sequenceText, -2);
    // The sequence number of the last charge shows a repetition. It gets its acknowledgement from
    // here, because no posting is raised that the PMS could answer.
    if (sequence == m_lastSequence) {
        monitor(MonMessLvl2,
                QStringLiteral("Warning: received charge record with same sequence number, record will be ignored"));
        SendOutByQueue(AckRecord);
        return;
    }
    m_lastSequence = sequence;
    ActionRecord posting = inAction(QStringLiteral("PostSimple"));
    // GetFieldEx counts from 1 and mid from 0: the room is characters 9 to 13, and the call type
    // at offset 13 is the character right after it.
    SetRecAttr(posting, QStringLiteral("RoomNum"), GetFieldEx(record, 9, 5, true, true));
    SetRecAttr(posting, QStringLiteral("PostCalltype"), record.mid(13, 1));
    if (fax) {
        // The fax record gives whole minutes: "0000003" is 3 minutes and goes to SecToTime as 180
        // seconds. Text that is no number counts as 0. The largest number of minutes that fits is
        // 35791394.
        const qint32 minutes = StrToLong(record.mid(14, 7), 0);
        // The seconds are a 32-bit number: minutes whose seconds do not fit
        // ("4e7" is a number) are the overflow error of the record.
        SetRecAttr(posting, QStringLiteral("Duration"), SecToTime(MultiplyOrOverflow<qint32>(minutes, 60), false));
        // Characters 29 to 32 are the same four that were read as the sequence number above, so a
        // fax posting shows that number as its text.
        SetRecAttr(posting, QStringLiteral("ClearText"), GetFieldEx(record, 29, 4, true, true));
        SetRecAttr(posting, QStringLiteral("TotalAmount"), GetFieldEx(record, 22, 7, true, true));
    } else {
        SetRecAttr(posting, QStringLiteral("Duration"), GetFieldEx(record, 15, 5, true, true));
        SetRecAttr(posting, QStringLiteral("ClearText"), GetFieldEx(record, 20, 20, false, false));
        SetRecAttr(posting, QStringLiteral("TotalAmount"), GetFieldEx(record, 40, 7, true, true));
    }
    SetRecAttr(posting, QStringLiteral("PostType"), QStringLiteral("C"));
    // Date and time are taken when the charge is received, not read from the record.
    SetRecAttr(posting, QStringLiteral("Date"), GetDateYymmdd());
    SetRecAttr(posting, QStringLiteral("Time"), GetTimeHhnnss());
    raiseAction(posting);
}

} // namespace qor
