// The RSM point-of-sale driver.
#include "drivers/pos/ParseRSMClass.h"

#include "actions/XmlLogicModule.h"
#include "core/AmountFormat.h"
#include "core/DateTimeFormat.h"
#include "core/EventLoop.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/Timer.h"
#include "core/ValueTests.h"
#include "drivers/pos/PosProfile.h"
#include "embedded/RsmDriverTable.h"
#include "layers/DriverHost.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonHooks.h"
#include "monitor/MonLineTags.h"

namespace qor {

namespace {

// Keeps a numbered record exchange with the POS and turns its checks and error reports into PMS
// actions. Guest changes go out through sendNumbered, which counts 0 to 99 and can hold a record
// back while the POS's acknowledged number does not fit. The hold pumps the event loop, so
// receiveRecord runs meanwhile and changes the shared m_ackSeqNum and m_seqError. closeLinkStart
// repeats the enquiry until it is taken; Send starts the timer once LinkAlive has passed, and
// linkEnded stops it. A data resync sets both numbers back to 0.
constexpr int TickMs = 1000;
// Checked on each one-second tick, so an enquiry can go out about a second late.
constexpr qint64 AliveEveryMs = 60000;
constexpr int HoldStepMs = 50;
constexpr int StartRepeatMs = 1000;
// Either bit in piResult means that the POS did not take the record; closeLinkStart then tries
// again.
constexpr qint32 NotTaken = 4 | 8;
constexpr qint32 StopOrRestart = 2 | 4;

const DriverTable &rsmTable()
{
    static const DriverTable table(QStringLiteral("RSM"), data::RsmDriverTable, data::RsmDriverTableSize);
    return table;
}

DriverProfile rsmProfile()
{
    // DataThrough is the driver's own: a queued "EQ" goes out numbered.
    return PosProfile(QStringLiteral("ParseRSMClass"), QStringLiteral("1.1"), false);
}

QString field(const QString &record, qint32 position, qint32 length)
{
    return record.mid(position - 1, length).trimmed();
}

QString left(const QString &text, qint32 width, const QString &fill = QStringLiteral(" "))
{
    return AlignLeft(text, fill, width, true);
}

} // namespace

ParseRSMClass::ParseRSMClass(QObject *parent)
    : DeviceDriverClass(rsmProfile(), rsmTable(), parent)
    , m_sendTimer(EventLoop::current().createTimer())
{
    // Only the due time is set here; the timer stays off until Send has seen LinkAlive.
    m_nextAliveMs = EventLoop::current().monotonicMs() + AliveEveryMs;
    m_sendTimer->setInterval(TickMs);
    m_sendTimer->setEnabled(false);
    m_sendTimer->setTickHandler([this] { aliveTick(); });
}

// The tick handler holds this object's pointer, so the timer is stopped before the members go.
ParseRSMClass::~ParseRSMClass()
{
    m_sendTimer->setEnabled(false);
}

void ParseRSMClass::initOptions()
{
    m_dbSwapAtStartup = option(QStringLiteral("_DbSwapAtStartup"));
    // The longest wait in seconds for a sequence error; 0 or less turns the check off.
    m_checkSeqNum = numberOption(QStringLiteral("_CheckSeqNum"), std::nullopt);
    m_sendTimer->setInterval(TickMs);
    m_sendTimer->setEnabled(false);
    m_seqNum = 0;
    m_ackSeqNum = 0;
    m_seqError = false;
}

// ---------------------------------------------------------- numbered records

void ParseRSMClass::sendToPos(const QString &record, qint32 &piResult)
{
    // No tick can queue an enquiry while the record is being sent. The earlier state is restored,
    // not simply switched on, so a send before LinkAlive or from linkEnded does not start the
    // timer.
    const bool running = m_sendTimer->isEnabled();
    m_sendTimer->setEnabled(false);
    sendRecord(record, piResult);
    m_sendTimer->setEnabled(running);
}

// Appends the number in two digits, so 7 gives "EQ07". Enquiries pass false and repeat the current
// number, so they use up none.
void ParseRSMClass::sendNumbered(const QString &record, bool nextNumber, qint32 &piResult)
{
    if (nextNumber)
        nextSequenceNumber();
    sendToPos(record + AlignRight(QString::number(m_seqNum), QStringLiteral("0"), 2), piResult);
}

void ParseRSMClass::nextSequenceNumber()
{
    m_seqNum = m_seqNum >= 99 ? 0 : m_seqNum + 1;
    if (m_checkSeqNum <= 0)
        return;
    // The record is held when the acknowledged number is ahead of the new one, with the wrap at
    // 100 taken into account. Acknowledged 15 against a new 12 gives 3 and holds; 11 against 12
    // gives -1 and passes. Acknowledged 99 against a new 0 gives 99 and passes, as 99 is just
    // behind 0; 0 against 99 gives -99 and holds.
    const qint32 d = m_ackSeqNum - m_seqNum;
    if (!((d > 0 && d < 50) || d < -50))
        return;
    m_seqError = true;
    monitor(MonErrMsg, QStringLiteral("Sending delayed due to sequence error: %1/%2").arg(m_ackSeqNum).arg(m_seqNum));
    // The POS acknowledges meanwhile ("RM", "DB"), or the record goes out
    // after the configured wait all the same.
    EventLoop &loop = EventLoop::current();
    const qint64 deadline = loop.monotonicMs() + qint64(m_checkSeqNum) * 1000;
    // pump lets receiveRecord run inside this call, which is how m_seqError gets cleared; a plain
    // sleep would always last until the deadline.
    while (m_seqError && loop.monotonicMs() < deadline && !isReleased())
        loop.pump(HoldStepMs);
}

// ---------------------------------------------------------- from the PMS

void ParseRSMClass::Send(const QString &psXmlOut, qint32 &piResult)
{
    // The base class loads and handles the document first; the root element is read from m_xmlOut
    // afterwards, so the timer starts after LinkAlive has been processed.
    DeviceDriverClass::Send(psXmlOut, piResult);
    bool alive = false;
    try {
        m_xmlOut.SelectRootElement();
        alive = m_xmlOut.GetElementName() == QLatin1String("LinkAlive");
    } catch (const RaisedError &) {
        // A document that did not load has been reported by the frame.
    }
    if (!alive)
        return;
    try {
        if (m_dbSwapAtStartup == QLatin1String("Y"))
            requestDataResync();
        m_sendTimer->setEnabled(true);
    } catch (const RaisedError &error) {
        reportSendFailed(error, QStringLiteral("LinkAlive"), piResult);
    }
}

void ParseRSMClass::closeLinkStart(qint32 &piResult)
{
    // The POS takes the enquiry before the link is alive; it is repeated
    // until it does, unless the object stops, restarts, its framing gives up
    // at the first refusal or the line went down.
    for (;;) {
        // Bits left from the round before would make an accepted enquiry look refused.
        piResult = ClearFlag(piResult, NotTaken);
        sendNumbered(QStringLiteral("EQ"), false, piResult);
        const DriverHost *h = host();
        // Without a host, or with its setting at 0, the first attempt is final and the link start
        // is closed whatever the result.
        if (!h || h->ProtReInitOnExpEnq() == 0 || !(piResult & NotTaken)) {
            DeviceDriverClass::closeLinkStart(piResult);
            return;
        }
        // Leaves without the base class's closing step, so the caller sees the refusal bits still
        // set in piResult.
        if ((MonStartStopReq() & StopOrRestart) != 0 || h->ProtReInitOnExpEnq() == 2 || isReleased()
            || h->LinkState() <= LinkCommOn)
            return;
        // Waits by pumping, so that a stop request or a lost line can be noticed in the next
        // round.
        EventLoop::current().pump(StartRepeatMs);
    }
}

void ParseRSMClass::linkEnded()
{
    // Stopped first, so that sendToPos finds the timer off and leaves it off.
    m_sendTimer->setEnabled(false);
    qint32 result = 0;
    sendToPos(QStringLiteral("CD"), result);
}

bool ParseRSMClass::sendAction(const QString &action, qint32 &piResult)
{
    // Records queued by queueOwn come back here. An "EQ" gets its number now, not when it was
    // queued; others, such as "RM12", go out unchanged.
    if (action == QLatin1String("DataThrough")) {
        const QString record = attr(QStringLiteral("Cryptogram"));
        if (record == QLatin1String("EQ"))
            sendNumbered(record, false, piResult);
        else if (!record.isEmpty())
            sendToPos(record, piResult);
    } else if (action == QLatin1String("GuestIn") || action == QLatin1String("GuestdataChange")) {
        sendGuest(outAction(action), piResult);
    } else if (action == QLatin1String("GuestOut")) {
        const ActionRecord guest = outAction(action);
        const QString swap = PosText(guest, "SwapFlag");
        // A swap, any flag other than empty or "N", sends no checkout; sendGuest applies the same
        // rule.
        if (swap.isEmpty() || swap == QLatin1String("N"))
            sendCheckout(PosText(guest, "RoomNum"), PosText(guest, "GuestNum"), piResult);
    } else if (action == QLatin1String("PostAnswer")) {
        const ActionRecord answer = outAction(action);
        if (PosText(answer, "AnswerStat") == QLatin1String("OK")) {
            // PostNum is the number receiveCheck took from the end of the check, so check 42 is
            // acknowledged with "RM42" after the PMS has accepted it.
            sendToPos(QStringLiteral("RM") + PosText(answer, "PostNum").left(2), piResult);
        } else {
            // The POS has no refusal record: the check stays unacknowledged,
            // and the monitor says why.
            monitor(MonErrMsg,
                    QStringLiteral("Posting %1 refused by the PMS (%2): %3")
                        .arg(PosText(answer, "PostNum"), PosText(answer, "AnswerStat"), PosText(answer, "ClearText")));
        }
    } else if (action == QLatin1String("DataresyncStart")) {
        sendNumbered(QStringLiteral("DB"), true, piResult);
        // Reset after "DB" has gone out under its own number. The next record is then 1 against an
        // acknowledged 0, which passes the sequence check.
        m_seqNum = 0;
        m_ackSeqNum = 0;
    } else if (action == QLatin1String("DataresyncEnd")) {
        sendNumbered(QStringLiteral("XF"), true, piResult);
    }
    return true;
}

// Class of service "0" is handled as a checkout. Otherwise the record is "AD", room 5, guest
// number 7, name 16, "0", departure 6 and "1400", 41 characters before the two-digit number. A
// guest without a name gets a blank one and a guest without a departure date gets today's.
void ParseRSMClass::sendGuest(const ActionRecord &guest, qint32 &piResult)
{
    const QString room = PosText(guest, "RoomNum");
    const QString guestNum = PosText(guest, "GuestNum");
    if (PosText(guest, "ClassofService") == QLatin1String("0")) {
        const QString swap = PosText(guest, "SwapFlag");
        if (swap.isEmpty() || swap == QLatin1String("N"))
            sendCheckout(room, guestNum, piResult);
        return;
    }
    QString name = PosText(guest, "GuestFormattedname");
    if (name.isEmpty())
        name = PosText(guest, "GuestName");
    if (name.isEmpty())
        name = QStringLiteral(" ");
    QString departure = PosText(guest, "GuestDeparture");
    if (departure.isEmpty())
        departure = GetDateYymmdd();
    sendNumbered(QStringLiteral("AD") + left(room, 5) + left(guestNum, 7) + left(name, 16) + u'0'
                     + left(departure, 6, QStringLiteral("0")) + QStringLiteral("1400"),
                 true, piResult);
}

void ParseRSMClass::sendCheckout(const QString &room, const QString &guestNum, qint32 &piResult)
{
    sendNumbered(QStringLiteral("DF") + left(room, 5) + left(guestNum, 7), true, piResult);
}

// Used when the link comes alive, if the option asks for it, and when the POS sends "DB".
void ParseRSMClass::requestDataResync()
{
    ActionRecord resync = inAction(QStringLiteral("DataResync"));
    SetRecAttr(resync, QStringLiteral("RequestType"), Variant(qint32(264)));
    SetRecAttr(resync, QStringLiteral("Date"), GetDateYymmdd());
    SetRecAttr(resync, QStringLiteral("Time"), GetTimeHhnnss());
    raiseAction(resync);
}

void ParseRSMClass::queueOwn(const QString &record)
{
    if (queueRecord(record, 0, false))
        monitor(MonMessLvl4, QStringLiteral("Wrote record to queue: ") + record);
}

void ParseRSMClass::aliveTick()
{
    // Off during the handler, so ticks cannot overlap. The catch below keeps an error from leaving
    // the callback and makes sure the timer is switched on again.
    m_sendTimer->setEnabled(false);
    try {
        const qint64 now = EventLoop::current().monotonicMs();
        if (now >= m_nextAliveMs) {
            // Moved on before queueing, so a failed attempt is repeated after a minute and not on
            // the next tick.
            m_nextAliveMs = now + AliveEveryMs;
            queueOwn(QStringLiteral("EQ"));
        }
    } catch (const RaisedError &error) {
        reportError(error, QStringLiteral("moSendTimer_Timer"));
    }
    m_sendTimer->setEnabled(true);
}

// ---------------------------------------------------------- from the POS

void ParseRSMClass::receiveRecord(const QString &record)
{
    const QString type = record.left(2);
    if (type == QLatin1String("DB")) {
        m_seqError = false;
        // Treats everything sent so far as acknowledged. With the line above, this ends a running
        // hold and lets the next number pass.
        m_ackSeqNum = m_seqNum;
        requestDataResync();
    } else if (type == QLatin1String("RM")) {
        bool numeric = false;
        const qint32 number = record.mid(2, 2).toInt(&numeric);
        // An unreadable number leaves the last acknowledged one in place.
        if (numeric)
            m_ackSeqNum = number;
        if (m_seqError) {
            const qint32 d = m_ackSeqNum - m_seqNum;
            // The hold ends when the acknowledged number is behind the waiting one: 11 for 12
            // gives -1, and 99 for 0 gives 99. An equal number does not end it.
            if ((d > -50 && d < 0) || d > 50)
                m_seqError = false;
        }
    } else if (type == QLatin1String("ER")) {
        receiveError(record);
    } else if (type == QLatin1String("EQ")) {
        queueOwn(QStringLiteral("EQ"));
    } else if (type == QLatin1String("CT")) {
        receiveCheck(record);
    }
}

void ParseRSMClass::receiveError(const QString &record)
{
    // The number follows the 43-character text, at positions 46 and 47. The report is acknowledged
    // at once, without waiting for the PMS, unlike a check.
    queueOwn(QStringLiteral("RM") + record.mid(45, 2));
    ActionRecord error = inAction(QStringLiteral("RoomEquipment"));
    // One reading of the clock serves both the date and the time, so they cannot fall on different
    // sides of midnight.
    const QDateTime now = EventLoop::current().now();
    SetRecAttr(error, QStringLiteral("ClearText"),
               now.toString(QStringLiteral("yyyy.MM.dd  ")) + GetTimeStr(QStringLiteral("hh:nn:ss"), now)
                   + QStringLiteral(" : ") + field(record, 3, 43));
    SetRecAttr(error, QStringLiteral("PrinterPort"), QStringLiteral("0"));
    raiseAction(error);
}

// Unpacks the check's fixed positions and adds up the total itself. No "RM" is queued here; it
// follows from sendAction when the PMS answers OK.
void ParseRSMClass::receiveCheck(const QString &record)
{
    ActionRecord posting = inAction(QStringLiteral("PostSimple"));
    SetRecAttr(posting, QStringLiteral("RoomNum"), field(record, 3, 5));
    SetRecAttr(posting, QStringLiteral("GuestNum"), field(record, 8, 7));
    SetRecAttr(posting, QStringLiteral("SalesOutlet"), field(record, 15, 2));
    SetRecAttr(posting, QStringLiteral("Covers"),
               DefaultIfEmpty(TrimLeadZeros(field(record, 17, 2)), QStringLiteral("0")));
    SetRecAttr(posting, QStringLiteral("ServingTime"), field(record, 19, 2));
    SetRecAttr(posting, QStringLiteral("CheckNum"), field(record, 21, 6));
    qint64 total = 0;
    for (int i = 0; i < 3; ++i) {
        // The amounts start at 27, 36 and 45. "000001250" becomes "1250"; a field of zeros becomes
        // empty, is not numeric and adds nothing to the total.
        const QString amount = TrimLeadZeros(field(record, 27 + 9 * i, 9));
        SetRecAttr(posting, QStringLiteral("Subtotal%1").arg(i + 1), amount);
        bool numeric = false;
        const qint64 value = amount.toLongLong(&numeric);
        if (numeric)
            total += value;
    }
    SetRecAttr(posting, QStringLiteral("TotalAmount"), QString::number(total));
    // The record's own number, taken from its end; sendAction needs it back to acknowledge the
    // check.
    SetRecAttr(posting, QStringLiteral("PostNum"), record.right(2));
    SetRecAttr(posting, QStringLiteral("PostType"), QStringLiteral("C"));
    SetRecAttr(posting, QStringLiteral("Date"), GetDateYymmdd());
    SetRecAttr(posting, QStringLiteral("Time"), GetTimeHhnnss());
    raiseAction(posting);
}

} // namespace qor
