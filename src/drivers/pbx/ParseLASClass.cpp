// The LAS driver.
#include "drivers/pbx/ParseLASClass.h"

#include "actions/XmlLogicModule.h"
#include "core/DateTimeFormat.h"
#include "core/EventLoop.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "drivers/common/LinkRecordParking.h"
#include "embedded/LasDriverTable.h"
#include "layers/FramingSupport.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"

namespace qor {

namespace {

// The sum is 296, and swapRequest passes it on as decimal text.
constexpr qint32 ResyncRequestType = 8 | 32 | 256;
constexpr int LinkTestMs = 8000;
// A link test that the queue has not released after three periods is taken
// as lost, so that a dropped one does not stop the tests for good.
constexpr qint64 LinkTestStaleMs = 3 * LinkTestMs;
// Set in the result word by sendSwapEnd when a database swap did not get through completely.
constexpr qint32 DriverFailed = 0x40;

// The markers of the DataThrough actions the driver queues for itself.
const QString AliveRequest = QStringLiteral("AliveRequest");
// The markers return as the Cryptogram of a DataThrough action, and sendDataThrough recognises
// them by their exact text. A new marker needs a branch there, or it would be relayed to the
// switch as a record.
const QString StopOK = QStringLiteral("StopOK");
const QString SwapStartStop = QStringLiteral("SwapStartStop");

const DriverTable &lasTable()
{
    static const DriverTable table(QStringLiteral("LAS"), data::LasDriverTable, data::LasDriverTableSize);
    return table;
}

DriverProfile lasProfile()
{
    DriverProfile profile;
    profile.className = QStringLiteral("ParseLASClass");
    profile.version = QStringLiteral("1.9");
    profile.interfaceFamily = QStringLiteral("PB");
    profile.startRequestInXmlIn = true;
    // DataThrough carries the driver's own markers and records: handled below.
    profile.dataThrough = false;
    // What this driver keeps for the next link start are its own answers, through m_road in
    // sendDataThrough and closeLinkStart.
    profile.keepUndelivered = false;
    return profile;
}

// Bit of the state s in an assignment or removal set.
constexpr qint32 bit(qint32 s)
{
    // Valid for s from 0 to 30 only, which didStep checks before it calls. The set bit(1) | bit(2)
    // | bit(3) is 14.
    return 1 << s;
}

bool isLost(qint32 state)
{
    return state == LinkCommOff || state == LinkProtFail;
}

} // namespace

ParseLASClass::ParseLASClass(QObject *parent) : DeviceDriverClass(lasProfile(), lasTable(), parent) {}

ParseLASClass::~ParseLASClass()
{
    // The timer's callback holds this object, so it must not fire once the driver is gone. The
    // QPointer is null if the timer was destroyed earlier.
    if (m_sendTimer)
        m_sendTimer->setEnabled(false);
}

QChar ParseLASClass::SequenceChar(qint32 n)
{
    // The counter 2 gives code 47, 7 gives 127 and 11 gives 191, so from 8 on the character lies
    // beyond 7-bit ASCII. A counter out of range gives code 17.
    if (n < 2 || n > 11)
        return QChar(17);
    return QChar(16 * n + 15);
}

bool ParseLASClass::linkTestRunning() const
{
    return FramingTimerRunning(m_sendTimer);
}

void ParseLASClass::initOptions()
{
    const QString format = option(QStringLiteral("_RecordFormat"));
    bool numeric = false;
    m_recordFormat = format.trimmed().toInt(&numeric);
    // An empty option fails here too, because toInt() accepts no empty text. Every record width
    // depends on this number, so there is no default.
    if (!numeric)
        throw RaisedError(Parse_Global, QString(),
                          m_fktLogo + QStringLiteral("_RecordFormat is no number: \"") + format + u'"');
    // m_w1 is the width of room and direct-dial numbers, m_w2 that of the guest name. Format 0 has
    // the narrow fields; any other number selects the wide ones.
    m_w1 = m_recordFormat == 0 ? 5 : 7;
    m_w2 = m_recordFormat == 0 ? 15 : 27;
    m_seq = 2;
    m_swapPending = false;
    // The timer is made once and reused when the options are read again. It stays disabled here,
    // as link tests begin only with closeLinkStart.
    if (m_col && !m_sendTimer) {
        m_sendTimer = FramingTimer(*m_col, QStringLiteral("Parse"), this, m_className + QStringLiteral("/Init/"),
                                   [this] { moSendTimer_Timer(); });
    }
    if (m_sendTimer) {
        m_sendTimer->setEnabled(false);
        m_sendTimer->setInterval(LinkTestMs);
    }
}

// ------------------------------------------------------------ record fields

QString ParseLASClass::room(const QString &value) const
{
    // Room 312 becomes "00312" in format 0 and "0000312" otherwise. didStep uses the same form for
    // the direct-dial number.
    return AlignRight(value.trimmed(), QStringLiteral("0"), m_w1, true);
}

QString ParseLASClass::coverage() const
{
    return AlignLeft(option(QStringLiteral("_CoveragePath")), QStringLiteral(" "), 4, true);
}

QString ParseLASClass::nameField() const
{
    // The formatted name is preferred, then the plain name; without either the field is blank but
    // keeps its width, so that the fields behind it stay in place.
    QString name = attr(QStringLiteral("GuestFormattedname"));
    if (!HasValue(Variant(name)))
        name = attr(QStringLiteral("GuestName"));
    if (!HasValue(Variant(name)))
        name = QStringLiteral(" ");
    return AlignLeft(name, QStringLiteral(" "), m_w2, true);
}

QString ParseLASClass::languageField() const
{
    return AlignLeft(langCode(attr(QStringLiteral("GuestLanguage"))), QStringLiteral(" "), 2, true);
}

QString ParseLASClass::mwFlag() const
{
    return StripStar(Variant(attr(QStringLiteral("MessageLightstatus")))).toString() == QLatin1String("1")
               ? QStringLiteral("1")
               : QStringLiteral("0");
}

QString ParseLASClass::restrictionFlag(const QString &classOfService)
{
    // The sense is reversed: class of service 0 gives "1", restricted, and everything else, an
    // empty value included, gives "0".
    return StripStar(Variant(classOfService)).toString() == QLatin1String("0") ? QStringLiteral("1")
                                                                              : QStringLiteral("0");
}

QString ParseLASClass::flagOf(const QString &name) const
{
    const QString value = attr(name);
    // A missing flag counts as "N": the room is then not shared, and the action not part of a
    // database swap.
    return value.isEmpty() ? QStringLiteral("N") : value;
}

// ------------------------------------------------------------ to the switch

void ParseLASClass::relay(QString record, qint32 &piResult)
{
    // A record held back here returns before the counter moves, so it uses up no sequence
    // character.
    if (LinkRecordParking::holdsBack(host(), piResult))
        return;
    // The record texts carry a blank at this place, which is overwritten here; a kept record that
    // goes out later thus gets a fresh character too.
    if (record.size() >= 2)
        record[1] = SequenceChar(m_seq);
    // The counter runs from 2 to 11 and starts over, so a character repeats after ten records.
    if (++m_seq > 11)
        m_seq = 2;
    // While OnSend runs, the link test timer and a returning AliveRequest see this flag and send
    // nothing in between.
    m_sending = true;
    OnSend(record, piResult);
    m_sending = false;
    // The swap guard learns the result of each relayed record, from which sendSwapEnd later
    // decides whether the swap may be closed.
    m_swap.note(piResult);
}

void ParseLASClass::relaySwapRecord(const QString &record, qint32 &piResult)
{
    // The result word is left alone here; the failure is reported once, by sendSwapEnd, and not
    // for every room that follows.
    if (!m_swap.mayGo()) {
        monitor(MonMessLvl2, QStringLiteral("Database swap failed before: record held back: ") + record);
        return;
    }
    relay(record, piResult);
}

void ParseLASClass::sendStatus(const QString &code, qint32 &piResult)
{
    // Status records are nine characters long, for example "q STS3F  " before the sequence
    // character is put in.
    relay(QStringLiteral("q STS") + code + QStringLiteral("F  "), piResult);
}

void ParseLASClass::queue(const QString &record, qint32 priority)
{
    // The record is not sent at once: it comes back through the send queue as a DataThrough action
    // and leaves in sendDataThrough. Answers made while a record is being received take this way.
    queueOwnRecord(m_road, record, priority, true, QStringLiteral("QueueRecord"));
}

bool ParseLASClass::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("GuestIn"))
        sendGuestIn(piResult);
    else if (action == QLatin1String("GuestdataChange"))
        sendGuestdataChange(piResult);
    else if (action == QLatin1String("GuestOut"))
        sendGuestOut(piResult);
    else if (action == QLatin1String("RoomEquipment"))
        sendRoomEquipment(piResult);
    else if (action == QLatin1String("WakeupSet"))
        sendWakeup(true, piResult);
    else if (action == QLatin1String("WakeupClear"))
        sendWakeup(false, piResult);
    else if (action == QLatin1String("DataThrough"))
        sendDataThrough(piResult);
    else if (action == QLatin1String("DataresyncStart")) {
        // The requested swap has now begun, so the next request of the switch is accepted again,
        // even within the ignore window.
        m_swapPending = false;
        // The guard must start before the status record, so that the result of that record, noted
        // in relay, already belongs to this swap.
        m_swap.start();
        sendStatus(QStringLiteral("3"), piResult);
    } else if (action == QLatin1String("DataresyncEnd"))
        sendSwapEnd(piResult);
    else
        return false;
    return true;
}

void ParseLASClass::sendSwapEnd(qint32 &piResult)
{
    QString report;
    // Status 4 closes the swap only if the guard found it complete. Otherwise the switch gets no
    // end record, and the error is reported and marked in the result word.
    if (m_swap.finish(report)) {
        sendStatus(QStringLiteral("4"), piResult);
        return;
    }
    reportError(RaisedError(Parse_Global, QString(), report), QStringLiteral("Send"));
    piResult |= DriverFailed;
}

void ParseLASClass::sendCheckIn(const QString &roomNum, qint32 &piResult)
{
    if (!HasText(Variant(roomNum)))
        return;
    QString record = QStringLiteral("& CKI1") + room(roomNum) + coverage() + nameField() + QString(4, u' ')
                     + languageField() + u'n' + QString(2, u' ');
    // Format 0 needs one more blank to reach 40 characters: 6 + 5 + 4 + 15 + 4 + 2 + 1 + 2 + 1.
    if (m_recordFormat == 0)
        record += u' ';
    relay(record, piResult);
}

void ParseLASClass::sendRestriction(const QString &roomNum, const QString &classOfService, qint32 &piResult)
{
    if (!HasText(Variant(roomNum)))
        return;
    // In format 0 the parts add up to 15 characters. With the wide room number they make 17, and
    // the cut takes off just the two closing blanks.
    relay((QStringLiteral("% CR 1") + room(roomNum) + u' ' + restrictionFlag(classOfService) + QString(2, u' '))
              .left(15),
          piResult);
}

// One record describes the whole room during a database swap, restriction and lamp included, so no
// separate records for these follow it.
void ParseLASClass::sendRoomImage(bool occupied, qint32 &piResult)
{
    QString record = QStringLiteral("' RMI3") + room(attr(QStringLiteral("RoomNum")));
    if (occupied)
        record += u'1' + mwFlag() + u'0' + restrictionFlag(attr(QStringLiteral("ClassofService"))) + coverage()
                  + nameField() + QString(4, u' ') + languageField() + QString(4, u' ');
    else
        record += QStringLiteral("00 1") + coverage() + QString(m_w2 + 10, u' ');
    // The length is 44 in format 0, which fits exactly, and 56 otherwise, where two closing blanks
    // are dropped.
    relaySwapRecord(record.left(m_w2 + 29), piResult);
}

void ParseLASClass::didStep(const QString &roomNum, const QString &pools, const QString &statuses,
                            const QString &numbers, qint32 assign, qint32 remove, qint32 &piResult)
{
    if (!HasText(Variant(roomNum)) || !HasText(Variant(pools)) || !HasText(Variant(statuses))
        || !HasText(Variant(numbers)))
        return;
    // Each number's status is looked up in two bit sets, and removal wins if it is in both. With
    // assign 14, status 2 matches bit value 4 and gives VIP1, while status 0 matches nothing and
    // is skipped.
    for (const EquipmentEntry &entry : equipmentEntries(numbers, pools, statuses, true)) {
        const qint32 s = entry.status;
        QString code;
        // The range test comes first, as a shift by a negative count or by 32 and more is
        // undefined.
        if (s >= 0 && s < 31 && (remove & bit(s)) != 0)
            code = QStringLiteral("I VIP7");
        else if (s >= 0 && s < 31 && (assign & bit(s)) != 0)
            code = QStringLiteral("I VIP1");
        if (code.isEmpty() || entry.number.isEmpty())
            continue;
        relay(AlignLeft(code + room(roomNum) + room(entry.number), QStringLiteral(" "), 40), piResult);
    }
}

void ParseLASClass::sendGuestIn(qint32 &piResult)
{
    const QString roomNum = attr(QStringLiteral("RoomNum"));
    if (flagOf(QStringLiteral("SwapFlag")) == QLatin1String("Y")) {
        sendRoomImage(true, piResult);
    } else {
        sendCheckIn(roomNum, piResult);
        const QString classOfService = attr(QStringLiteral("ClassofService"));
        // A separate restriction record follows the check-in only for class 0; other classes send
        // none here.
        if (StripStar(Variant(classOfService)).toString() == QLatin1String("0"))
            sendRestriction(roomNum, classOfService, piResult);
    }
    // Direct-dial numbers go after the check-in, because the switch refuses them for a room that
    // is not checked in, as result 3 in receiveDidAnswer shows.
    didStep(roomNum, attr(QStringLiteral("EquipmentPoolId")), attr(QStringLiteral("EquipmentStatus")),
            attr(QStringLiteral("EquipmentNumber")), bit(1) | bit(2) | bit(3), 0, piResult);
}

void ParseLASClass::sendGuestdataChange(qint32 &piResult)
{
    const QString roomNum = attr(QStringLiteral("RoomNum"));
    const QString oldRoom = attr(QStringLiteral("RoomOldNum"));
    const QString pools = attr(QStringLiteral("EquipmentPoolId"));
    const QString statuses = attr(QStringLiteral("EquipmentStatus"));
    const QString numbers = attr(QStringLiteral("EquipmentNumber"));
    // Without an old room this is a plain change of guest data; with one it is a room move.
    if (!HasText(Variant(oldRoom))) {
        if (HasText(Variant(roomNum))) {
            QString record = QStringLiteral("( GIC1") + room(roomNum) + coverage() + nameField() + QString(4, u' ')
                             + languageField() + QString(2, u' ');
            if (m_recordFormat == 0)
                record += QString(2, u' ');
            relay(record, piResult);
        }
        // Here only status 1 assigns and status 0 removes; numbers with status 2 or 3 are left as
        // they are.
        didStep(roomNum, pools, statuses, numbers, bit(1), bit(0), piResult);
        return;
    }
    // The old room is settled before the move: its numbers with status 0 or 3 are removed and
    // those with status 2 assigned. The numbers of the new room follow after the move.
    didStep(oldRoom, attr(QStringLiteral("EquipmentOldPoolId")), attr(QStringLiteral("EquipmentOldStatus")),
            attr(QStringLiteral("EquipmentOldNumber")), bit(2), bit(0) | bit(3), piResult);
    // If the old room was shared, the guest is checked in at the new room and no move record is
    // sent, so the old room stays checked in.
    if (flagOf(QStringLiteral("GuestShareflagOld")) != QLatin1String("N")) {
        sendCheckIn(roomNum, piResult);
    } else {
        // The new room stands before the old one.
        QString record = QStringLiteral("$ RMC1") + room(roomNum) + room(oldRoom);
        if (m_recordFormat == 0)
            record += QString(2, u' ');
        relay(record, piResult);
    }
    didStep(roomNum, pools, statuses, numbers, bit(1) | bit(2) | bit(3), 0, piResult);
}

void ParseLASClass::sendGuestOut(qint32 &piResult)
{
    const QString roomNum = attr(QStringLiteral("RoomNum"));
    // The numbers are taken off while the room is still checked in, so this step stays ahead of
    // the check-out.
    didStep(roomNum, attr(QStringLiteral("EquipmentPoolId")), attr(QStringLiteral("EquipmentStatus")),
            attr(QStringLiteral("EquipmentNumber")), 0, bit(0) | bit(3), piResult);
    // In a swap the vacant image is sent whatever the share flag says. Otherwise a shared room
    // gets no check-out record, only the removals above.
    if (flagOf(QStringLiteral("SwapFlag")) == QLatin1String("Y"))
        sendRoomImage(false, piResult);
    else if (flagOf(QStringLiteral("GuestShareflag")) == QLatin1String("N"))
        relay((QStringLiteral(") CKO1") + room(roomNum) + QString(2, u' ')).left(13), piResult);
}

void ParseLASClass::sendRoomEquipment(qint32 &piResult)
{
    const QString roomNum = attr(QStringLiteral("RoomNum"));
    const QString classOfService = attr(QStringLiteral("ClassofService"));
    if (HasRealValue(Variant(classOfService)))
        sendRestriction(roomNum, classOfService, piResult);
    if (HasRealValue(Variant(attr(QStringLiteral("MessageLightstatus")))) && HasText(Variant(roomNum))) {
        const bool on = mwFlag() == QLatin1String("1");
        // Two digits change with the lamp: on for room 312 in format 0 gives "# MSG10031222  ",
        // off gives "# MSG20031232  ".
        relay((QStringLiteral("# MSG") + (on ? u'1' : u'2') + room(roomNum) + (on ? u'2' : u'3') + u'2'
               + QString(2, u' '))
                  .left(15),
              piResult);
    }
}

void ParseLASClass::sendWakeup(bool set, qint32 &piResult)
{
    // The record carries the time but no date. The blank field of room width behind "NNN" keeps
    // the time in its place in both formats.
    relay(QStringLiteral("H AWU") + (set ? u'1' : u'2') + room(attr(QStringLiteral("RoomNum")))
              + QStringLiteral("NNN") + QString(m_w1, u' ')
              + AlignLeft(attr(QStringLiteral("Time")).trimmed(), QStringLiteral("0"), 4) + QString(4, u' '),
          piResult);
}

void ParseLASClass::sendDataThrough(qint32 &piResult)
{
    const QString text = attr(QStringLiteral("Cryptogram"));
    if (text.isEmpty())
        return;
    if (text == AliveRequest) {
        // The request has left the queue whether or not a test can go now, so this comes before
        // the m_sending check; otherwise the next tests would wait until it counted as stale.
        m_road.pollBack();
        if (m_sending)
            return;
        // Stopping and starting around the record makes the next period count from the end of this
        // send.
        stopLinkTest();
        sendStatus(QStringLiteral("F"), piResult);
        startLinkTest();
        return;
    }
    // m_road is told of every returned text before the branches; its answer says whether the
    // driver itself had queued it.
    const bool own = m_road.back(text);
    if (text == StopOK) {
        sendStatus(QStringLiteral("6"), piResult);
    } else if (text == SwapStartStop) {
        // A start directly followed by an end is an empty swap, the immediate answer to the
        // switch's request. The real one comes later, through the action raised in swapRequest.
        sendStatus(QStringLiteral("3"), piResult);
        sendStatus(QStringLiteral("4"), piResult);
    } else {
        relay(text, piResult);
        // An answer of the driver's own that the link could not carry goes
        // again after the next link start.
        if (own)
            keepIfNotSent(m_road, text, piResult);
    }
}

void ParseLASClass::closeLinkStart(qint32 &piResult)
{
    // The link comes alive with the switch's answer to this link test.
    m_road.restart();
    sendStatus(QStringLiteral("F"), piResult);
    startLinkTest();
    // Kept answers go back into the queue behind the link test and are not relayed directly, so
    // one that fails again can be kept again.
    for (const QString &record : m_road.takeKept())
        queue(record, 4);
}

void ParseLASClass::linkEnded()
{
    // Only an end requested from this side sends status 5 and stops the tests here. When the
    // switch ends the link, receiveStatus answers with status 6.
    if (linkState() != LinkEndReq)
        return;
    stopLinkTest();
    // The result is dropped, as the link is ending and nothing would be repeated.
    qint32 word = 0;
    sendStatus(QStringLiteral("5"), word);
}

void ParseLASClass::startLinkTest()
{
    if (m_sendTimer) {
        m_sendTimer->setInterval(LinkTestMs);
        m_sendTimer->setEnabled(true);
    }
}

void ParseLASClass::stopLinkTest()
{
    if (m_sendTimer)
        m_sendTimer->setEnabled(false);
}

void ParseLASClass::moSendTimer_Timer()
{
    if (!m_sendTimer)
        return;
    // A lost link ends the link tests; the next link start begins them again.
    if (isLost(linkState())) {
        stopLinkTest();
        return;
    }
    // The timer stays enabled here, so the test is tried again one period later.
    if (m_sending)
        return;
    stopLinkTest();
    // No second test is queued while one is outstanding, unless that one is older than 24 seconds.
    // pollQueued runs only if the queue took the request, so a refused one does not block the
    // next.
    if (m_road.pollMayGo(LinkTestStaleMs) && queueRecord(AliveRequest, 0, true))
        m_road.pollQueued();
    startLinkTest();
}

// ----------------------------------------------------------- from the switch

void ParseLASClass::receiveRecord(const QString &record)
{
    // The first character selects the handler, so the record must hold at least one character.
    const QChar code = record.at(0);
    if (code == u'!' || code == u'"')
        receiveRoomStatus(record);
    else if (code == u'I')
        receiveDidAnswer(record);
    else if (code == u'q')
        receiveStatus(record);
    else
        monitor(MonMessLvl3, QStringLiteral("Record not supported"));
}

void ParseLASClass::receiveRoomStatus(const QString &record)
{
    // The user field of six characters follows the room: it starts at index 11 in format 0 and at
    // 13 otherwise. The letter F is removed as filler, so "12FFFF" gives "12".
    QString user = record.mid(6 + m_w1, 6);
    user.remove(u'F');
    ActionRecord action = inAction(QStringLiteral("RoomEquipment"));
    action.setMember(QStringLiteral("RoomStatus"), record.mid(5, 1));
    action.setMember(QStringLiteral("RoomNum"), GetField(record, 7, m_w1, true));
    action.setMember(QStringLiteral("UserID"), user.trimmed());
    // The acknowledgement is the received record itself with a new digit at index 5. Padding makes
    // sure that this index exists even for a short record.
    QString ack = AlignLeft(record, QStringLiteral(" "), 19);
    try {
        raiseAction(action);
    } catch (const RaisedError &) {
        // If the action fails, the switch still gets its answer, with 8 in place of 9, and the
        // error then goes on to the caller.
        ack[5] = u'8';
        queue(ack, 4);
        throw;
    }
    ack[5] = u'9';
    queue(ack, 4);
}

void ParseLASClass::receiveDidAnswer(const QString &record)
{
    const QString result = record.mid(5, 1);
    QString text;
    if (result == QLatin1String("3"))
        text = QStringLiteral("DID not assigned, room not checked in.");
    else if (result == QLatin1String("4"))
        text = QStringLiteral("DID not assigned, DID number not available.");
    else if (result == QLatin1String("5"))
        text = QStringLiteral("No action taken - DID removed at PBX console.");
    else if (result == QLatin1String("6"))
        text = QStringLiteral("No action taken - DID assigned at PBX console.");
    // Refusals are only written to the monitor and no action is raised; other results pass without
    // a line.
    if (!text.isEmpty())
        monitor(MonMessLvl2, text);
}

void ParseLASClass::receiveStatus(const QString &record)
{
    const QString status = record.mid(5, 1);
    if (status == QLatin1String("0")) {
        raiseLinkAliveWhileStarting();
    } else if (status == QLatin1String("1") || status == QLatin1String("2")) {
        // A swap request also proves that the link works, so it completes a link start just as
        // status 0 does.
        raiseLinkAliveWhileStarting();
        queue(SwapStartStop, 4);
        swapRequest();
    } else if (status == QLatin1String("5")) {
        // The answer is queued before the link end is passed on, and the link tests stop so that
        // none follows it.
        queue(StopOK, 4);
        stopLinkTest();
        CreateLinkXml(m_xmlIn, QStringLiteral("LinkEnd"));
        OnReceived(&m_xmlIn);
    }
}

void ParseLASClass::swapRequest()
{
    const qint32 window = numberOption(QStringLiteral("_IgnoreSwapRequest"), std::nullopt);
    // A negative option switches swap requests off altogether, and 0 accepts every one. With 60, a
    // request 30 seconds after the last accepted one is ignored while that one is still pending.
    if (window < 0)
        return;
    // The window is measured on the monotonic clock: midnight and a changed
    // clock neither shorten nor lengthen it.
    const qint64 now = EventLoop::current().monotonicMs();
    if (m_swapPending && window > 0 && now - m_lastSwapRequestMs < qint64(window) * 1000) {
        monitor(MonMessLvl2, QStringLiteral("Swap request will be ignored (previous request not finished)"));
        return;
    }
    // Noted before the action is raised. An ignored request does not get this far, so repeated
    // requests do not prolong the window.
    m_swapPending = true;
    m_lastSwapRequestMs = now;
    ActionRecord action = inAction(QStringLiteral("DataResync"));
    action.setMember(QStringLiteral("Date"), GetDateYymmdd());
    action.setMember(QStringLiteral("Time"), GetTimeHhnnss());
    action.setMember(QStringLiteral("RequestType"), QString::number(ResyncRequestType));
    raiseAction(action);
}

} // namespace qor
