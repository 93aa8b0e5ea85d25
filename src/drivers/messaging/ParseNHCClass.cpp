// The NHC guest-messaging driver: options and timers, the two channels with
// their acknowledgement waits and heartbeat supervision, the record builders
// towards the message system and the records it sends.
#include "drivers/messaging/ParseNHCClass.h"

#include "actions/XmlLogicModule.h"
#include "core/CodePage.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/TimerControl.h"
#include "core/ValueTests.h"
#include "embedded/NhcDriverTable.h"
#include "layers/DriverHost.h"
#include "layers/FramingSupport.h"
#include "layers/SendResult.h"
#include "monitor/LinkStateNames.h"
#include "monitor/Masking.h"
#include "monitor/MonLineTags.h"

#include <QRegularExpression>

namespace qor {

namespace {

// Links the PMS to a message system over two channels, HI and LO, each with its own
// acknowledgement wait and heartbeat timers. sendAction turns PMS documents into fixed-width
// records; most wait until their channel is free before SendPacket frames them. receiveRecord
// sorts packets by kind into data, heartbeats and link ends, which stop the waits or raise actions
// to the PMS. Replies made while receiving are queued as DataThrough documents and come back
// through sendDataThrough. initOptions makes the timers, so it must precede linkStarted and the
// first record.
const QString kClass = QStringLiteral("ParseNHCClass");
const QString HI = QStringLiteral("HI");
const QString LO = QStringLiteral("LO");
// The kind is the fifth character of a packet, behind the two-letter channel mark and the two
// length bytes.
constexpr qint32 KindData = 1;
constexpr qint32 KindHeartbeat = 2;
constexpr qint32 KindLinkEnd = 3;
// The request types the PMS side reads for a posting inquiry and a data
// resynchronisation.
constexpr qint32 PostInquiryRequest = 224;
constexpr qint32 DataResyncRequest = 264;
// A message text record: its fixed part, the longest text, the code base.
constexpr qsizetype MessageFixedPart = 261;
// The length field of a message record has three digits, and 256 plus 743 gives 999, the largest
// it can hold.
constexpr qsizetype MessageTextMax = 743;
// The fixed part of 261 characters without its five-character head of function, type and length.
// The length field holds this plus the text length.
constexpr qint32 MessageCodeBase = 256;
// The step of the channel waits on the event loop, in seconds.
constexpr double WaitStepS = 1.0;

const DriverTable &nhcTable()
{
    // Built once on first use and shared by all drivers of this class.
    static const DriverTable table(QStringLiteral("NHC"), data::NhcDriverTable, data::NhcDriverTableSize);
    return table;
}

DriverProfile nhcProfile()
{
    DriverProfile profile;
    profile.className = kClass;
    profile.version = QStringLiteral("2.0");
    profile.interfaceFamily = QStringLiteral("MS");
    // The queue's DataThrough documents carry the record, its channel and
    // its packet kind.
    profile.dataThrough = false;
    profile.startRequestInXmlIn = true;
    return profile;
}

QString L(const QString &value, qint32 n)
{
    // "12" with n = 5 gives "12" and three blanks. The records have no separators, so a field must
    // fill its width exactly.
    return AlignLeft(value, QStringLiteral(" "), n, true);
}

QString R(const QString &value, qint32 n)
{
    // "1" with n = 2 gives a blank and "1".
    return AlignRight(value, QStringLiteral(" "), n, false);
}

QString sharerLetter(const QString &flag)
{
    // An empty flag counts as no sharer, so "A" is also the letter for a document that says
    // nothing about sharing.
    return flag.isEmpty() || flag == QLatin1String("N") ? QStringLiteral("A") : QStringLiteral("B");
}

// "yymmdd" as "mm/dd/yy"; a shorter date gives blanks.
QString usDate(const QString &date)
{
    // "240315" becomes "03/15/24". The blanks for a short date are eight as well, so the fields
    // behind it keep their places.
    if (date.size() < 6)
        return QString(8, u' ');
    return date.mid(2, 2) + u'/' + date.mid(4, 2) + u'/' + date.left(2);
}

QString orValue(const QString &value, const QString &fallback)
{
    return value.isEmpty() ? fallback : value;
}

QString byte(qint32 value)
{
    // Keeps the low eight bits only, so callers split a larger number into its high and low byte
    // first.
    return QString(QChar(char16_t(value & 0xFF)));
}

qint32 code(const QString &text, qsizetype index)
{
    // Past the end it gives -1, which no real character can give, so a missing byte differs from a
    // zero byte.
    return index < text.size() ? qint32(text.at(index).unicode() & 0xFF) : -1;
}

// Where the data of a kind-1 packet begins: after the sequence number on
// LO, right after the kind on HI.
qsizetype dataStart(const QString &channelMark)
{
    // Mark, length and kind take 2 + 2 + 1 = 5 characters, and the six-digit sequence number on LO
    // makes it 11.
    return channelMark == QLatin1String("LO") ? 11 : 5;
}

const QStringList &emptyDownloadTypes()
{
    // Download types that receiveData answers itself with a start and an end record, without
    // asking the PMS.
    static const QStringList types = {"C", "D", "E", "F", "H", "I", "J", "K", "L", "Y"};
    return types;
}

const QStringList &resyncDownloadTypes()
{
    // Download types for which receiveData asks the PMS for a data resynchronisation.
    static const QStringList types = {"A", "B", "M", "G"};
    return types;
}

} // namespace

ParseNHCClass::ParseNHCClass(QObject *parent) : DeviceDriverClass(nhcProfile(), nhcTable(), parent)
{
    m_fktLogo = QStringLiteral("NHC");
    m_hi.mark = HI;
    m_lo.mark = LO;
}

ParseNHCClass::~ParseNHCClass() = default;

ParseNHCClass::Channel &ParseNHCClass::channel(const QString &mark)
{
    // A mark other than LO falls back to HI here, while findChannel gives null for an unknown
    // mark, so that the state queries answer false.
    return mark == LO ? m_lo : m_hi;
}

const ParseNHCClass::Channel *ParseNHCClass::findChannel(const QString &mark) const
{
    if (mark == HI)
        return &m_hi;
    if (mark == LO)
        return &m_lo;
    return nullptr;
}

bool ParseNHCClass::ackWaitRunning(const QString &mark) const
{
    const Channel *c = findChannel(mark);
    return c && FramingTimerRunning(c->ackTimer);
}

bool ParseNHCClass::heartbeatLost(const QString &mark) const
{
    const Channel *c = findChannel(mark);
    return c && c->heartbeatLost;
}

bool ParseNHCClass::supervisionRunning(const QString &mark) const
{
    const Channel *c = findChannel(mark);
    // True while at least one of the two heartbeat timers runs; with both intervals switched off
    // it stays false.
    return c && (FramingTimerRunning(c->heartbeatWaitTimer) || FramingTimerRunning(c->linkEndTimer));
}

void ParseNHCClass::initOptions()
{
    // The five times are in milliseconds. Zero or less switches the wait or supervision concerned
    // off, since the timers are started for positive values only.
    m_ackRecordMs = numberOption(QStringLiteral("_ACKRecordTimeout"), std::nullopt);
    m_hi.heartbeatWaitMs = numberOption(QStringLiteral("_HI_HeartbeatWaitTimeout"), std::nullopt);
    m_hi.linkEndMs = numberOption(QStringLiteral("_HI_HeartbeatLinkEndTimeout"), std::nullopt);
    m_lo.heartbeatWaitMs = numberOption(QStringLiteral("_LO_HeartbeatWaitTimeout"), std::nullopt);
    m_lo.linkEndMs = numberOption(QStringLiteral("_LO_HeartbeatLinkEndTimeout"), std::nullopt);
    const QString source = kClass + QStringLiteral("/Init/");
    struct Made
    {
        Channel &c;
        const char *ack;
        const char *wait;
        const char *end;
    };
    for (const Made &m : {Made{m_hi, "ParseHIWaitForACK", "ParseHiHeartbeatWait", "ParseHiHeartbeatLinkEnd"},
                          Made{m_lo, "ParseLOWaitForACK", "ParseLoHeartbeatWait", "ParseLoHeartbeatLinkEnd"}}) {
        // The callbacks capture this pointer to the member channel and not m, which is gone when
        // the loop ends while the timers live on.
        Channel *c = &m.c;
        c->ackTimer = FramingTimer(*m_col, QLatin1String(m.ack), this, source, [this, c] { ackExpired(*c); });
        c->heartbeatWaitTimer
            = FramingTimer(*m_col, QLatin1String(m.wait), this, source, [this, c] { heartbeatWaitExpired(*c); });
        c->linkEndTimer = FramingTimer(*m_col, QLatin1String(m.end), this, source, [this, c] { linkEndExpired(*c); });
        c->heartbeatLost = false;
    }
    m_sequence = 0;
    m_heartbeatAnswer = 1;
    // A blank stands for no download request so far; a ":" record replaces it, and DataresyncStart
    // then sends it back.
    m_downloadType = QStringLiteral(" ");
}

// ---- Packets and the send queue ----

QString ParseNHCClass::BuildPacket(const QString &channel, qint32 kind, const QString &sequence, const QString &data)
{
    // The two length bytes, high one first, count kind, sequence and data but not the channel mark
    // or themselves. A body of 300 characters gives 1 and 44, as 1 * 256 + 44 = 300.
    const QString body = byte(kind) + sequence + data;
    return channel + byte(qint32(body.size()) / 256) + byte(qint32(body.size()) % 256) + body;
}

void ParseNHCClass::SendPacket(const QString &data, qint32 &piResult, const QString &channelMark, qint32 kind,
                               bool withSequence)
{
    QString sequence;
    if (withSequence) {
        // Number 42 goes out as "000042", and after 999999 the count starts again at 0, so that
        // six digits are enough. The number is used up even when the sending fails.
        sequence = QStringLiteral("%1").arg(m_sequence, 6, 10, QLatin1Char('0'));
        m_sequence = m_sequence >= 999999 ? 0 : m_sequence + 1;
    }
    const QString packet = BuildPacket(channelMark, kind, sequence, data);
    // A message text never shows in the clear where it carries card
    // numbers or passwords.
    QString shown;
    // Applies to message records that carry text behind the fixed part. The packet itself goes out
    // unchanged; the masked copy is handed over beside it for display and stays empty when nothing
    // was masked.
    if (kind == KindData && data.startsWith(u'-') && data.size() > MessageFixedPart) {
        const QString masked = data.left(MessageFixedPart) + MaskMessageText(data.mid(MessageFixedPart));
        if (masked != data)
            shown = BuildPacket(channelMark, kind, sequence, masked);
    }
    sendRecord(packet, piResult, shown);
}

void ParseNHCClass::QueueRecord(const QString &channelMark, const QString &record, const QString &kindText)
{
    monitor(MonMessLvl4, QStringLiteral("Write to send queue: ") + record);
    try {
        std::optional<ActionRecord> through = ActionRecord::create(QStringLiteral("Qor_Out_Action_DataThrough"));
        if (!through)
            throw RaisedError(Parse_Global, QString(), QStringLiteral("Error converting ActionType"));
        // The three attributes are the contract with sendDataThrough, which reads the record, its
        // channel and its kind from the same places.
        SetRecAttr(*through, QStringLiteral("ClearText"), record);
        SetRecAttr(*through, QStringLiteral("Cryptogram"), channelMark);
        SetRecAttr(*through, QStringLiteral("DefRef1"), kindText);
        if (!ActionTypeToXml(*through, m_xmlOut, CharSetArg()))
            throw RaisedError(Parse_Global, QString(), QStringLiteral("Error converting ActionType"));
        // The document goes through the host's own queue and returns as a later Send, so a reply
        // is not written to the line in the middle of receiving.
        if (DriverHost *h = host())
            h->Send(m_xmlOut.Xml(false), 0);
    } catch (const RaisedError &error) {
        // The error ends here, so the handling of the received packet goes on without the reply.
        reportError(error, QStringLiteral("QueueRecord"));
    }
}

void ParseNHCClass::sendDataThrough(qint32 &piResult)
{
    const QString record = attr(QStringLiteral("ClearText"));
    const QString channelMark = attr(QStringLiteral("Cryptogram"));
    const QString kindText = attr(QStringLiteral("DefRef1"));
    // Without a record or a kind there is nothing to send, and piResult stays as it was.
    if (!HasValue(Variant(record)) || !HasValue(Variant(kindText)))
        return;
    bool numeric = false;
    qint32 kind = kindText.trimmed().toInt(&numeric);
    // A kind that is no number is sent as data.
    if (!numeric)
        kind = KindData;
    Channel &c = channel(channelMark);
    if (channelMark == HI) {
        // Only a running acknowledgement wait holds a queued record back, not a lost heartbeat, so
        // an answer to a heartbeat does not depend on the lost mark. With the heartbeat wait
        // switched off the record goes out at once.
        if (m_hi.heartbeatWaitMs > 0 && !waitAckEnded(c, piResult))
            return;
        // A "," record closes a message block and is the one on HI that the system acknowledges,
        // so the wait starts with it.
        if (record.startsWith(u','))
            startAckWait(c);
    } else if (m_lo.heartbeatWaitMs > 0 && !waitAckEnded(c, piResult)) {
        return;
    }
    SendPacket(record, piResult, channelMark == LO ? LO : HI, kind, false);
}

// ---- Channels ----

void ParseNHCClass::startAckWait(Channel &c)
{
    // A wait that is already running begins again with the full time.
    if (m_ackRecordMs > 0)
        RestartFramingTimer(c.ackTimer, m_ackRecordMs);
}

void ParseNHCClass::stopAckWait(Channel &c)
{
    StopFramingTimer(c.ackTimer);
}

void ParseNHCClass::ackExpired(Channel &c)
{
    monitor(MonErrMsg,
            QStringLiteral("Error in communication: timeout waiting for acknowledgment packet (%1).").arg(c.mark));
    // An expired wait is reported and the channel becomes free; the record is not repeated.
    stopAckWait(c);
}

// Returns true as soon as busy is false, at once on a free channel. False means that the record
// was not sent and SendOtherError is set in piResult, so callers just return.
bool ParseNHCClass::waitWhile(Channel &c, const std::function<bool()> &busy, qint32 &piResult)
{
    // Each look lets the line's packets and the timers run, so an
    // acknowledgement, a heartbeat or an expiry ends the wait. A link that
    // falls meanwhile, or a stop, ends it too: the record then stays the
    // controller's as not delivered instead of waiting for ever.
    const auto gone = [this] { return FramingStopping(*this) || linkState() < LinkStartReq; };
    while (busy()) {
        if (gone()) {
            monitor(MonErrMsg, QStringLiteral("Channel %1 not free: record not sent.").arg(c.mark));
            piResult |= SendOtherError;
            return false;
        }
        // The condition is looked at again after each step of one second at most, and the loop
        // then asks busy afresh, since another record may have taken the channel in the meantime.
        FramingWait(
            *this, WaitStepS, [&] { return !busy() || gone(); }, 25);
    }
    return true;
}

bool ParseNHCClass::waitAckEnded(Channel &c, qint32 &piResult)
{
    // Looks at the acknowledgement alone; waitFree also waits until a heartbeat clears the lost
    // mark.
    return waitWhile(
        c, [&c] { return FramingTimerRunning(c.ackTimer); }, piResult);
}

bool ParseNHCClass::waitFree(Channel &c, qint32 &piResult)
{
    return waitWhile(
        c, [&c] { return FramingTimerRunning(c.ackTimer) || c.heartbeatLost; }, piResult);
}

void ParseNHCClass::startSupervision(Channel &c)
{
    // The two timers lead to different steps: the first blocks the channel for new records, the
    // second ends the link. Each can be switched off by itself.
    if (c.heartbeatWaitMs > 0)
        RestartFramingTimer(c.heartbeatWaitTimer, c.heartbeatWaitMs);
    if (c.linkEndMs > 0)
        RestartFramingTimer(c.linkEndTimer, c.linkEndMs);
}

void ParseNHCClass::stopSupervision(Channel &c)
{
    // Clearing the mark lets a record held in waitFree go on, so this is also the way back after a
    // lost heartbeat.
    c.heartbeatLost = false;
    StopFramingTimer(c.heartbeatWaitTimer);
    StopFramingTimer(c.linkEndTimer);
}

void ParseNHCClass::heartbeatWaitExpired(Channel &c)
{
    monitor(MonErrMsg,
            QStringLiteral("Error in communication: timeout waiting for heartbeat packet (%1-1).").arg(c.mark));
    // From here on waitFree holds records for this channel. The timer is stopped, so the loss is
    // reported once until supervision starts again.
    c.heartbeatLost = true;
    StopFramingTimer(c.heartbeatWaitTimer);
}

void ParseNHCClass::linkEndExpired(Channel &c)
{
    // The timer keeps running: while no heartbeat comes the line and the
    // check repeat every interval.
    monitor(MonErrMsg,
            QStringLiteral("Error in communication: timeout waiting for heartbeat packet (%1-2).").arg(c.mark));
    raiseLinkEnd();
}

void ParseNHCClass::raiseLinkRecord(const QString &name)
{
    CreateLinkXml(m_xmlIn, name);
    OnReceived(&m_xmlIn);
}

void ParseNHCClass::raiseLinkEnd()
{
    // The test keeps repeated expiries of the link-end timer from raising LinkEnd again once the
    // link is no longer alive.
    if (linkState() == LinkAlive)
        raiseLinkRecord(QStringLiteral("LinkEnd"));
}

void ParseNHCClass::answerHeartbeat(const QString &channelMark, const QString &echo)
{
    // The first byte is the flags byte, and its zero asks for no answer in return, so the two
    // sides do not answer each other without end. Then come the answer number, high byte first,
    // and the two echoed characters. Number 300 gives the bytes 1 and 44.
    const QString data = byte(0) + byte(m_heartbeatAnswer / 256) + byte(m_heartbeatAnswer % 256) + echo;
    // After 65535, the largest number two bytes hold, the count goes back to 1 and leaves out 0.
    m_heartbeatAnswer = m_heartbeatAnswer >= 65535 ? 1 : m_heartbeatAnswer + 1;
    QueueRecord(channelMark, data, QStringLiteral("2"));
}

void ParseNHCClass::sendLinkEnd(qint32 &piResult)
{
    // Sent straight away on both channels without waiting for an acknowledgement, so that a
    // blocked channel cannot delay the end of the link.
    const QString zeros = byte(0) + byte(0) + byte(0);
    SendPacket(zeros, piResult, HI, KindLinkEnd, false);
    SendPacket(zeros, piResult, LO, KindLinkEnd, false);
}

void ParseNHCClass::linkStarted()
{
    startSupervision(m_hi);
    startSupervision(m_lo);
}

void ParseNHCClass::linkEnded()
{
    // Supervision stops first, so that no heartbeat timer fires for a link that is already down.
    stopSupervision(m_hi);
    stopSupervision(m_lo);
    // The link ends whether or not the system takes these.
    qint32 word = 0;
    sendLinkEnd(word);
}

// ---- Records to the message system ----

void ParseNHCClass::sendOnLo(const QString &record, qint32 &piResult)
{
    if (!waitFree(m_lo, piResult))
        return;
    // Started before the packet goes out, so that an acknowledgement handled during the sending
    // finds a wait to stop. After the sending it would start too late and block the channel until
    // it expires.
    startAckWait(m_lo);
    SendPacket(record, piResult, LO, KindData, true);
}

void ParseNHCClass::NHC_SendCheckinNameChange(GuestValues g, const QString &psType, qint32 &piResult)
{
    // The guest number identifies the record in the message system. Without one nothing is sent
    // and piResult is unchanged, as in the other guest records.
    if (!HasText(Variant(g.value(QStringLiteral("GuestNum")))))
        return;
    if (!waitFree(m_lo, piResult))
        return;
    // The map was passed by value, so these defaults stay within this record and do not reach the
    // caller's values.
    for (const char *flag : {"GuestShareflag", "SwapFlag", "DoNotdisturb"})
        g[QLatin1String(flag)] = orValue(g.value(QLatin1String(flag)), QStringLiteral("N"));
    g[QStringLiteral("MessageLightstatus")]
        = orValue(g.value(QStringLiteral("MessageLightstatus")), QStringLiteral("0"));
    for (const char *name : {"GuestName", "GuestFirstname", "GuestTitle"})
        g[QLatin1String(name)] = orValue(g.value(QLatin1String(name)), QStringLiteral(" "));
    for (int i = 1; i <= 9; ++i) {
        const QString name = QStringLiteral("DefRef%1").arg(i);
        g[name] = orValue(g.value(name), QStringLiteral(" "));
    }
    const bool out = psType == QLatin1String("GuestOut");
    // A check-out clears the room fields; they still go out, filled with blanks.
    if (out)
        g[QStringLiteral("RoomNum")] = QString();
    // A check-in uses "$", or "#" when it is a swap, a check-out uses "$" as well, and other
    // changes use an apostrophe.
    const QString function
        = psType == QLatin1String("GuestIn")
              ? (g.value(QStringLiteral("SwapFlag")) == QLatin1String("Y") ? QStringLiteral("#") : QStringLiteral("$"))
          : out ? QStringLiteral("$")
                : QStringLiteral("'");
    const QString room = g.value(QStringLiteral("RoomNum"));
    // Filled to 160 characters so that the loop below can cut four pieces of 40 from it, even when
    // the value is short or empty.
    const QString defRef8 = AlignLeft(g.value(QStringLiteral("DefRef8")), QStringLiteral(" "), 160, false);
    // The first five characters are function, sharer letter and length. "453" is the sum of the
    // widths that follow, up to the do-not-disturb character, so a field that changes its width
    // needs this number changed too.
    QString record
        = function + sharerLetter(g.value(QStringLiteral("GuestShareflag"))) + QStringLiteral("453")
          + L(g.value(QStringLiteral("GuestNum")), 15) + L(g.value(QStringLiteral("GuestName")), 20)
          + L(g.value(QStringLiteral("GuestFirstname")), 15) + u' ' + L(g.value(QStringLiteral("GuestTitle")), 5)
          + L(room, 5) + L(out ? QStringLiteral("Check Out") : QStringLiteral("Check In"), 10) + L(room, 10)
          + L(langCode(g.value(QStringLiteral("GuestLanguage"))), 15) + L(g.value(QStringLiteral("DefRef1")), 30)
          + L(g.value(QStringLiteral("DefRef2")), 30) + L(g.value(QStringLiteral("DefRef3")), 20)
          + L(g.value(QStringLiteral("DefRef4")), 2) + L(g.value(QStringLiteral("DefRef5")), 10)
          + L(g.value(QStringLiteral("DefRef6")), 15) + L(g.value(QStringLiteral("DefRef7")), 30)
          + usDate(g.value(QStringLiteral("GuestArrival"))) + u' '
          + R(g.value(QStringLiteral("MessageLightstatus")) == QLatin1String("1") ? QStringLiteral("1")
                                                                                  : QStringLiteral("0"),
              2)
          + u' ' + R(QStringLiteral("0"), 2) + u' ' + R(QStringLiteral("0"), 2);
    for (int part = 0; part < 4; ++part)
        record += L(defRef8.mid(part * 40, 40), 40);
    // DefRef9 is cut but not padded, so it relies on the default blank set above to fill its
    // single place.
    record += QString(15, u' ') + L(vipCode(g.value(QStringLiteral("GuestVip"))), 1) + QString(10, u' ')
              + g.value(QStringLiteral("DefRef9")).left(1) + usDate(g.value(QStringLiteral("GuestDeparture")))
              + QString(7, u' ')
              + (g.value(QStringLiteral("DoNotdisturb")) == QLatin1String("1") ? QStringLiteral("Y")
                                                                               : QStringLiteral(" "));
    startAckWait(m_lo);
    SendPacket(record, piResult, LO, KindData, true);
}

void ParseNHCClass::NHC_SendDeleteGuest(const QString &psGuestNum, const QString &psSharerFlag, qint32 &piResult)
{
    if (!HasText(Variant(psGuestNum)))
        return;
    // "015" is the length of what follows, the guest number alone.
    sendOnLo(QStringLiteral("%") + sharerLetter(psSharerFlag) + QStringLiteral("015") + L(psGuestNum, 15), piResult);
}

void ParseNHCClass::NHC_SendStatusChange(const QString &psGuestNum, const QString &psRoomNum,
                                         const QString &psSharerFlag, const QString &psStatusString,
                                         const QString &psWakeTime, const QString &psDND, qint32 &piResult)
{
    if (!HasText(Variant(psGuestNum)))
        return;
    // "1" becomes "Y" and "0" stays "0"; without a value the place is blank, which differs from
    // switching it off.
    const QString dnd = psDND == QLatin1String("1")   ? QStringLiteral("Y")
                        : psDND == QLatin1String("0") ? QStringLiteral("0")
                                                      : QStringLiteral(" ");
    // The fields add up to the 48 in the head: 15 + 10 + 5 + 10 + 7 + 1. The room is given twice,
    // in a short and a long field.
    sendOnLo(QStringLiteral("(") + sharerLetter(psSharerFlag) + QStringLiteral("048") + L(psGuestNum, 15)
                 + L(orValue(psStatusString, QStringLiteral("Check In")), 10) + L(psRoomNum, 5) + L(psRoomNum, 10)
                 + L(psWakeTime, 7) + dnd,
             piResult);
}

void ParseNHCClass::NHC_SendMessageCount(const QString &psGuestNum, const QString &psSharerFlag,
                                         const QString &psMsgLight, qint32 &piResult)
{
    if (!HasText(Variant(psGuestNum)))
        return;
    // The PMS gives a lamp state and not a number of messages, so a lit lamp is sent as one
    // message and another state as none.
    const QString count
        = StripStar(Variant(psMsgLight)).toString() == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0");
    // The 24 characters are the guest number with 15 and three counts, each a blank and two
    // places.
    sendOnLo(QStringLiteral("/") + sharerLetter(psSharerFlag) + QStringLiteral("024") + L(psGuestNum, 15) + u' '
                 + R(count, 2) + u' ' + R(QStringLiteral("0"), 2) + u' ' + R(QStringLiteral("0"), 2),
             piResult);
}

void ParseNHCClass::NHC_SendDownloadStart_LO(const QString &psType, qint32 &piResult)
{
    // Cut to one character, since function, type and length must make exactly five.
    sendOnLo(QStringLiteral("!") + (psType.isEmpty() ? QStringLiteral(" ") : psType.left(1)) + QStringLiteral("000"),
             piResult);
}

void ParseNHCClass::NHC_SendDownloadEnd_LO(qint32 &piResult)
{
    sendOnLo(QStringLiteral("\" 005    0"), piResult);
}

void ParseNHCClass::NHC_SendMessageText(const QString &messageId, const QString &messageText, const QString &psGuestNum,
                                        qint32 &piResult)
{
    if (!HasText(Variant(psGuestNum)) || !HasText(Variant(messageText)))
        return;
    // A longer text is cut here, because the length field could not hold more than three digits.
    const QString text = messageText.left(MessageTextMax);
    // A text of 10 characters gives length 266 and a record of 271. No acknowledgement wait starts
    // here: the texts are parts of a block, and its closing record starts the wait.
    const QString record = QStringLiteral("-N")
                           + QStringLiteral("%1").arg(MessageCodeBase + qint32(text.size()), 3, 10, QLatin1Char('0'))
                           + L(psGuestNum, 15) + L(orValue(messageId, QStringLiteral(" ")), 15) + QString(10, u' ')
                           + QString(7 * 30, u' ') + QStringLiteral("  1") + QStringLiteral("  1") + text;
    SendPacket(record, piResult, HI, KindData, false);
}

void ParseNHCClass::sendMessageBlock(qint32 &piResult)
{
    const ActionRecord doc = outAction(QStringLiteral("GuestMessText"));
    const QString postNum = MemberText(doc, QStringLiteral("PostNum"));
    // PostNum brings back the request record that receiveData put into it, so its second character
    // is the type the system asked with. A shorter value gives a blank type.
    const QString type = postNum.size() >= 2 ? postNum.mid(1, 1) : QStringLiteral(" ");
    const QString guest = MemberText(doc, QStringLiteral("GuestNum"));
    if (!waitFree(m_hi, piResult))
        return;
    // A block is one "+" record, a "-" record for each message and one "," record. The channel is
    // waited for once, before the first of them.
    SendPacket(QStringLiteral("+") + type + QStringLiteral("015") + L(guest, 15), piResult, HI, KindData, false);
    const QList<ActionRecord> items = doc.itemList(QStringLiteral("GuestMessTextItem")).value_or(QList<ActionRecord>());
    // A single item without text stands for no messages: the opening and closing records are sent
    // without a text between them.
    const bool onlyEmpty = items.size() == 1 && MemberText(items.first(), QStringLiteral("MessageText")).isEmpty();
    if (!onlyEmpty) {
        for (const ActionRecord &item : items) {
            // Once a packet of the block did not get through, the rest of it
            // is not sent: the block goes again whole or not at all.
            if (IsSendFailed(piResult) || (piResult & SendCommFailed))
                return;
            NHC_SendMessageText(MemberText(item, QStringLiteral("MessageId")),
                                MemberText(item, QStringLiteral("MessageText")), guest, piResult);
        }
    }
    // The closing record is held back after a failure as well, so that the system does not take a
    // partial block as finished.
    if (IsSendFailed(piResult) || (piResult & SendCommFailed))
        return;
    // The wait is set before the closing record, so that an early acknowledgement is not missed.
    // The next block is then held in waitFree until it comes or the time runs out.
    startAckWait(m_hi);
    SendPacket(QStringLiteral(",") + type + QStringLiteral("020") + L(guest, 15) + QStringLiteral("    0"), piResult,
               HI, KindData, false);
}

void ParseNHCClass::sendGuestRecord(const QString &action, qint32 &piResult)
{
    // The values the records use, in the device's code page.
    static const char *const names[]
        = {"RoomNum",        "GuestNum",       "GuestName", "GuestFirstname", "GuestTitle", "GuestArrival",
           "GuestDeparture", "GuestShareflag", "DefRef1",   "DefRef2",        "DefRef3",    "DefRef4",
           "DefRef5",        "DefRef6",        "DefRef7",   "DefRef8",        "DefRef9",    "MessageLightstatus",
           "DoNotdisturb",   "GuestLanguage",  "GuestVip",  "SwapFlag"};
    GuestValues values;
    for (const char *name : names)
        values.insert(QLatin1String(name), attr(QLatin1String(name)));
    if (action == QLatin1String("GuestOut")) {
        // A departure is two records: the guest is deleted first, then the room record goes out as
        // "Check Out". If the first fails, the second is not sent.
        NHC_SendDeleteGuest(values.value(QStringLiteral("GuestNum")), values.value(QStringLiteral("GuestShareflag")),
                            piResult);
        if (IsSendFailed(piResult))
            return;
    }
    // After a deletion this record waits in waitFree until the deletion is acknowledged or its
    // wait expires, so the two keep their order on LO.
    NHC_SendCheckinNameChange(values, action, piResult);
}

bool ParseNHCClass::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("DataThrough")) {
        sendDataThrough(piResult);
    } else if (action == QLatin1String("GuestIn") || action == QLatin1String("GuestdataChange")
               || action == QLatin1String("GuestOut")) {
        sendGuestRecord(action, piResult);
    } else if (action == QLatin1String("RoomEquipment")) {
        const QString light = attr(QStringLiteral("MessageLightstatus"));
        // A document without a real lamp value sends nothing. The sharer flag is fixed to "N", so
        // the record carries the letter "A".
        if (IsRealValue(light))
            NHC_SendMessageCount(attr(QStringLiteral("GuestNum")), QStringLiteral("N"), light, piResult);
    } else if (action == QLatin1String("PostList")) {
        const ActionRecord list = outAction(QStringLiteral("PostList"));
        const QString postNum = MemberText(list, QStringLiteral("PostNum"));
        // The leading "=" shows that the list answers an inquiry of the message system, since
        // receiveData put the whole inquiry record into PostNum. A different list is reported and
        // dropped as handled.
        if (!postNum.startsWith(u'=')) {
            monitor(MonErrMsg, m_className + QStringLiteral("/Send/ - error parsing PostList"));
            return true;
        }
        const QList<ActionRecord> items = list.itemList(QStringLiteral("PostListItem")).value_or(QList<ActionRecord>());
        if (items.isEmpty())
            return true;
        // Only the first guest of the list is sent. The DefRef values not read here are filled
        // with blanks by the record builder.
        GuestValues values;
        for (const char *name :
             {"RoomNum", "GuestNum", "GuestName", "GuestFirstname", "GuestTitle", "GuestArrival", "GuestDeparture",
              "GuestShareflag", "DefRef1", "MessageLightstatus", "DoNotdisturb", "GuestLanguage", "GuestVip"})
            values.insert(QLatin1String(name), MemberText(items.first(), QLatin1String(name)));
        NHC_SendCheckinNameChange(values, QStringLiteral("GuestIn"), piResult);
    } else if (action == QLatin1String("PostAnswer")) {
        const QString postNum = attr(QStringLiteral("PostNum"));
        if (!postNum.startsWith(u'=')) {
            monitor(MonErrMsg, m_className + QStringLiteral("/Send/ - Unexpected PostAnswer"));
            return true;
        }
        // An inquiry the PMS did not answer with "OK" deletes the guest in the message system. The
        // number comes from the inquiry record in PostNum, 15 characters behind its five-character
        // head.
        if (attr(QStringLiteral("AnswerStat")) != QLatin1String("OK"))
            NHC_SendDeleteGuest(postNum.mid(5, 15).trimmed(), QString(), piResult);
    } else if (action == QLatin1String("GuestMessText")) {
        sendMessageBlock(piResult);
    } else if (action == QLatin1String("WakeupSet") || action == QLatin1String("WakeupClear")) {
        const QString time = attr(QStringLiteral("Time"));
        // "0730" becomes "07:30" and is padded to seven places; clearing sends seven zeros in the
        // same field.
        const QString wake
            = action == QLatin1String("WakeupSet") ? time.left(2) + u':' + time.mid(2, 2) : QStringLiteral("0000000");
        NHC_SendStatusChange(attr(QStringLiteral("GuestNum")), attr(QStringLiteral("RoomNum")), QStringLiteral("N"),
                             QString(), wake, QString(), piResult);
    } else if (action == QLatin1String("DataresyncStart")) {
        // Sends back the type of the last ":" request, so the system can match the download to it.
        NHC_SendDownloadStart_LO(m_downloadType, piResult);
    } else if (action == QLatin1String("DataresyncEnd")) {
        NHC_SendDownloadEnd_LO(piResult);
    } else {
        return false;
    }
    return true;
}

// ---- Records from the message system ----

bool ParseNHCClass::convertIn(const ActionRecord &record, bool withCodePage)
{
    try {
        // A conversion error, raised or returned, comes back as false, so each caller decides
        // whether to throw or to go on. The result is left in m_xmlIn for OnReceived.
        return ActionTypeToXml(record, m_xmlIn, withCodePage ? CharSetArg(m_parsePath) : CharSetArg());
    } catch (const RaisedError &) {
        return false;
    }
}

void ParseNHCClass::receiveRecord(const QString &record)
{
    // Packets that do not begin with a channel mark are dropped without a monitor line; the length
    // test follows because the kind is the fifth character.
    const QString channelMark = record.left(2);
    if (channelMark != HI && channelMark != LO)
        return;
    if (record.size() < 5) {
        monitor(MonErrMsg, QStringLiteral("Packet too short, ignored: \"") + record + u'"');
        return;
    }
    switch (code(record, 4)) {
    case KindData: {
        const qsizetype start = dataStart(channelMark);
        // This test guarantees at least one character of data, which receiveData reads without a
        // check of its own.
        if (record.size() <= start) {
            monitor(MonErrMsg, QStringLiteral("Data packet without data, ignored: \"") + record + u'"');
            return;
        }
        receiveData(channelMark, record.mid(start));
        break;
    }
    case KindHeartbeat:
        receiveHeartbeat(channelMark, record);
        break;
    case KindLinkEnd:
        // Raised whatever the link state is, unlike the link end of the heartbeat timer.
        raiseLinkRecord(QStringLiteral("LinkEnd"));
        break;
    default:
        break;
    }
}

void ParseNHCClass::receiveHeartbeat(const QString &channelMark, const QString &packet)
{
    Channel &c = channel(channelMark);
    // Any heartbeat proves the channel is alive, even one too short to answer, so the lost mark
    // goes and both timers start afresh before the packet is examined.
    stopSupervision(c);
    startSupervision(c);
    const qint32 flags = code(packet, 5);
    // The lowest bit asks for an answer. A missing flags byte is -1, whose lowest bit is set too,
    // so it has to be ruled out first.
    if (flags < 0 || (flags & 1) == 0)
        return;
    // The two characters to be echoed stand at offsets 6 and 7, so an answerable packet has at
    // least eight.
    if (packet.size() < 8) {
        monitor(MonErrMsg, QStringLiteral("Heartbeat too short to answer (%1 characters).").arg(packet.size()));
        return;
    }
    answerHeartbeat(channelMark, packet.mid(6, 2));
}

void ParseNHCClass::receiveData(const QString &channelMark, const QString &data)
{
    const QChar function = data.at(0);
    const QString type = data.mid(1, 1);
    const bool onHi = channelMark == HI;
    // Characters 6 to 20, counted from 1, lie right behind the five-character head. Most record
    // types have the guest number here; the "." record has the message number instead.
    const QString guest = GetFieldEx(data, 6, 15, false, false);
    if (function == u'3') {
        // An acknowledgement ends the wait of its own channel only, and it is not acknowledged in
        // turn.
        stopAckWait(channel(channelMark));
        return;
    }
    if (function == u'=') {
        ActionRecord inquiry = inAction(QStringLiteral("PostInquiry"));
        SetRecAttr(inquiry, QStringLiteral("PostInformation"), guest);
        // The whole record travels in PostNum, because sendAction later recognises the answer by
        // its "=" and takes the guest number from it.
        SetRecAttr(inquiry, QStringLiteral("PostNum"), data);
        SetRecAttr(inquiry, QStringLiteral("RequestType"), QString::number(PostInquiryRequest));
        // Converted before the acknowledgement, so that an inquiry that cannot be passed on raises
        // an error and stays unacknowledged.
        if (!convertIn(inquiry, false))
            throw RaisedError(Parse_Global, QString(), QStringLiteral("Error converting ActionType"));
        acknowledge();
        OnReceived(&m_xmlIn);
        return;
    }
    const QString handled = QStringLiteral(":*2$'.");
    if (!handled.contains(function)) {
        monitor(MonMessLvl2, QStringLiteral("Record not supported."));
        // An unknown record on HI is acknowledged like a known one, so that it does not stay open
        // at the sender, and then goes no further.
        if (onHi)
            acknowledge();
        return;
    }
    if (onHi)
        acknowledge();
    if (function == u':') {
        // Stored before the request is raised, because the PMS answers with DataresyncStart, which
        // needs the type.
        m_downloadType = type.isEmpty() ? QStringLiteral(" ") : type;
        if (resyncDownloadTypes().contains(type)) {
            ActionRecord resync = inAction(QStringLiteral("DataResync"));
            SetRecAttr(resync, QStringLiteral("RequestType"), QString::number(DataResyncRequest));
            raiseAction(resync);
        } else if (emptyDownloadTypes().contains(type)) {
            // Start and end go out directly after each other, which the system reads as a download
            // without records.
            QueueRecord(LO, QStringLiteral("!") + type + QStringLiteral("000"), QStringLiteral("1"));
            QueueRecord(LO, QStringLiteral("\" 000"), QStringLiteral("1"));
        }
    } else if (function == u'*' || function == u'2') {
        if (type == QLatin1String("N") || type == QLatin1String("G")) {
            ActionRecord request = inAction(QStringLiteral("GuestMessRequest"));
            SetRecAttr(request, QStringLiteral("GuestNum"), guest);
            SetRecAttr(request, QStringLiteral("RequestType"), QStringLiteral("0"));
            // The request record is kept in PostNum so that sendMessageBlock can take the type
            // from it for the answering block.
            SetRecAttr(request, QStringLiteral("PostNum"), data);
            raiseAction(request);
        } else if (type == QLatin1String("O")) {
            // Type "O" is answered here with an empty block, an opening and a closing record,
            // without asking the PMS.
            QueueRecord(HI, QStringLiteral("+O015") + L(guest, 15), QStringLiteral("1"));
            QueueRecord(HI, QStringLiteral(",O020") + L(guest, 15) + QStringLiteral("    0"), QStringLiteral("1"));
        }
    } else if (function == u'$' || function == u'\'') {
        if (type != QLatin1String("N") && type != QLatin1String("O"))
            return;
        if (data.size() < MessageFixedPart) {
            // Delivered all the same: a message is never lost for its form.
            monitor(MonErrMsg, QStringLiteral("Message record shorter than its fixed part (%1 of %2 characters).")
                                   .arg(data.size())
                                   .arg(MessageFixedPart));
        }
        const QString messageNum = GetFieldEx(data, 21, 15, false, false);
        // A changed message is handled as a deletion of the old one followed by the new text
        // below. The new text is raised even when the deletion could not be converted.
        if (function == u'\'' && HasText(Variant(messageNum))) {
            ActionRecord deletion = inAction(QStringLiteral("GuestMessDelete"));
            SetRecAttr(deletion, QStringLiteral("GuestNum"), guest);
            SetRecAttr(deletion, QStringLiteral("MessageId"), messageNum);
            if (convertIn(deletion, false))
                OnReceived(&m_xmlIn);
            else
                monitor(MonErrMsg, QStringLiteral("Error converting ActionType"));
        }
        ActionRecord message = inAction(QStringLiteral("GuestMess"));
        SetRecAttr(message, QStringLiteral("GuestNum"), guest);
        SetRecAttr(message, QStringLiteral("UserID"), GetFieldEx(data, 46, 30, false, false));
        SetRecAttr(message, QStringLiteral("GuestFormattedname"), GetFieldEx(data, 76, 30, false, false));
        // The text begins at character 262, the first behind the fixed part.
        SetRecAttr(message, QStringLiteral("MessageText"),
                   GetFieldEx(data, qint32(MessageFixedPart) + 1, qint32(MessageTextMax), false, false));
        raiseAction(message, QString(), true);
    } else if (function == u'.') {
        const QString messageNum = GetFieldEx(data, 6, 15, false, false);
        if (type != QLatin1String("N") || !HasText(Variant(messageNum)))
            return;
        ActionRecord deletion = inAction(QStringLiteral("GuestMessDelete"));
        // In this record the message number stands where others have the guest, so guest and room
        // are read from characters 111 and 126.
        SetRecAttr(deletion, QStringLiteral("MessageId"), messageNum);
        SetRecAttr(deletion, QStringLiteral("GuestNum"), GetFieldEx(data, 111, 15, false, false));
        SetRecAttr(deletion, QStringLiteral("RoomNum"), GetFieldEx(data, 126, 10, false, false));
        if (convertIn(deletion, false))
            OnReceived(&m_xmlIn);
        else
            monitor(MonErrMsg, QStringLiteral("Error converting ActionType"));
    }
}

// ---- Monitor ----

QString ParseNHCClass::MaskMessageText(const QString &text)
{
    // Digit runs as long as card numbers, and the value behind a password
    // or PIN label.
    QString maskChar;
    qint32 keepStart = 0, keepEnd = 0;
    // Digit runs are masked first, and the search for password labels then works on that result,
    // so both masks are in the text returned.
    QString masked = MaskField(text, FieldMaskDigitRuns, QStringLiteral("D="), maskChar, keepStart, keepEnd);
    static const QRegularExpression secret(
        QStringLiteral("\\b(password|passwort|kennwort|passcode|pwd|pin)(\\s*[:=]?\\s*)(\\S+)"),
        QRegularExpression::CaseInsensitiveOption);
    QString result;
    qsizetype at = 0;
    for (auto it = secret.globalMatch(masked); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Only the value is replaced, one X for each character, so the length and the label stay:
        // "PIN: 1234" becomes "PIN: XXXX". The separator is optional, so a word that merely begins
        // with a label is masked from there on, as "pinball" to "pinXXXX".
        result += masked.mid(at, m.capturedStart(3) - at) + QString(m.capturedLength(3), u'X');
        at = m.capturedEnd(3);
    }
    // The rest behind the last match, or the whole text when there was none.
    return result + masked.mid(at);
}

QString ParseNHCClass::GetMonMask(const Variant &psBuffer)
{
    const auto [line, packet] = monitorLineAndRecord(psBuffer);
    // Only data packets can hold a message text, so other lines are returned as they came.
    if (packet.size() < 5 || code(packet, 4) != KindData)
        return line;
    const qsizetype start = dataStart(packet.left(2));
    const QString data = packet.mid(start);
    // Message records in both directions are covered: "$" and the apostrophe from the system, "-"
    // towards it. Without text behind the fixed part there is nothing to mask.
    if (data.isEmpty() || !QStringLiteral("$'-").contains(data.at(0)) || data.size() <= MessageFixedPart)
        return line;
    const QString maskedData = data.left(MessageFixedPart) + MaskMessageText(data.mid(MessageFixedPart));
    if (maskedData == data)
        return line;
    QString shown = line;
    const qsizetype at = shown.indexOf(packet);
    // The line does not hold the packet in the same form, so it cannot be replaced in place. The
    // masked packet is then returned alone, rather than a line that might still show the text.
    if (at < 0)
        return packet.left(start) + maskedData;
    return shown.replace(at, packet.size(), packet.left(start) + maskedData);
}

} // namespace qor
