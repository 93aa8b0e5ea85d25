// The ABC driver and its switch session.
#include "drivers/pbx/ParseABCClass.h"

#include "actions/XmlLogicModule.h"
#include "core/DateTimeFormat.h"
#include "core/EventLoop.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "layers/FramingSupport.h"
#include "layers/KeptLinkRecords.h"
#include "layers/SendResult.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonHooks.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"
#include "embedded/AbcDriverTable.h"

#include <limits>

namespace qor {

namespace {

// Turns hotel actions into records for the switch, runs a login session for each record, and turns
// the switch's charge and alarm lines into actions. sendAction() builds the records and
// SendSessionRecord() drives the session: it sends what m_state asks for, then pumps the event
// loop. While it pumps, receiveRecord() and the time-out timer move m_state on through
// sessionEvent() and moSendTimeout_Timer(). All sessions share this one state, so sendAction()
// waits for AbcIdle before it sends. Failures gather in piResult, from which
// KeepRecordAndEndLink() and closeLinkStart() decide whether the action is kept and repeated.
const QChar Tab(u'\t');
const QString Cr = QStringLiteral("\r");
// Openings of one session before the record counts as not delivered.
constexpr qint32 MaxOpenings = 6;
// Repeats of a record the switch answers with "e" within one session.
constexpr qint32 MaxResends = 5;
// Either of these bits in MonStartStopReq() ends the repeat loop of closeLinkStart().
constexpr qint32 StopOrRestart = 2 | 4;
// A command time-out that would leave a session without a way out.
constexpr qint32 DefaultCommandTimeout = 5000;

const DriverTable &abcTable()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for each driver object.
    static const DriverTable table(QStringLiteral("ABC"), data::AbcDriverTable, data::AbcDriverTableSize);
    return table;
}

DriverProfile abcProfile()
{
    DriverProfile profile;
    profile.className = QStringLiteral("ParseABCClass");
    profile.version = QStringLiteral("1.6");
    profile.interfaceFamily = QStringLiteral("PB");
    profile.startRequestInXmlIn = true;
    profile.dataThrough = false;
    profile.guardedSend = false;
    // This class does its own keeping, in KeepRecordAndEndLink().
    profile.keepUndelivered = false;
    return profile;
}

} // namespace

ParseABCClass::ParseABCClass(QObject *parent) : DeviceDriverClass(abcProfile(), abcTable(), parent) {}

ParseABCClass::~ParseABCClass()
{
    // The pointer is null when initOptions() never made a timer or when the timer is already gone.
    if (m_sendTimeout)
        m_sendTimeout->setEnabled(false);
}

qint16 ParseABCClass::shortOption(const QString &key) const
{
    // The range is tested before the value is narrowed: "40000" is a good 32-bit number but would
    // wrap to a negative qint16, so it raises an error. An empty option is no number and raises it
    // too.
    const QString text = option(key).trimmed();
    bool numeric = false;
    const qint32 v = text.toInt(&numeric);
    if (!numeric || v < std::numeric_limits<qint16>::min() || v > std::numeric_limits<qint16>::max())
        throw RaisedError(Parse_Global, QString(),
                          m_fktLogo + key + QStringLiteral(" is no 16-bit number: \"") + text + u'"');
    return qint16(v);
}

void ParseABCClass::initOptions()
{
    // Three behaviours hang on this value. "N" keeps nothing and reports the link alive at once,
    // "Y" repeats the kept action until it is delivered, and any other value offers it once per
    // link start.
    m_reInitOnLnkErr = ReadConf(m_parsePath, QStringLiteral("ReInit_On_LnkErr"));
    m_messageWaitingText = option(QStringLiteral("_MessageWaitingText"));
    m_commandTimeout = shortOption(QStringLiteral("_CommandTimeout"));
    m_chargeMode = shortOption(QStringLiteral("_ChargeMode"));
    m_checkinRecordSelector = shortOption(QStringLiteral("_CheckinRecordSelector"));
    m_dndRecordSelector = shortOption(QStringLiteral("_DndRecordSelector"));
    // The time-out is what moves a session on when the switch stays silent, so a value below 1 is
    // replaced instead of taken as "no time-out".
    if (m_commandTimeout < 1) {
        monitor(MonMessLvl2, m_fktLogo + QStringLiteral("_CommandTimeout ") + QString::number(m_commandTimeout)
                                 + QStringLiteral(" leaves a session without time-out: ")
                                 + QString::number(DefaultCommandTimeout) + QStringLiteral(" ms are used"));
        m_commandTimeout = DefaultCommandTimeout;
    }
    // The timer is made once. A later call finds it and only sets the interval anew below.
    if (m_col && !m_sendTimeout) {
        m_sendTimeout = FramingTimer(*m_col, QStringLiteral("Parse"), this, m_className + QStringLiteral("/Init/"),
                                     [this] { moSendTimeout_Timer(); });
    }
    if (m_sendTimeout) {
        m_sendTimeout->setInterval(m_commandTimeout);
        m_sendTimeout->setEnabled(false);
    }
    m_state = AbcIdle;
}

QString ParseABCClass::value(const QString &name) const
{
    // A missing action, a missing member and an empty member all give the same empty string, so
    // callers cannot tell them apart.
    if (!m_action)
        return QString();
    const std::optional<Variant> member = m_action->member(name);
    return member ? member->toString() : QString();
}

void ParseABCClass::startTimer()
{
    if (m_sendTimeout)
        m_sendTimeout->setEnabled(true);
}

void ParseABCClass::stopTimer()
{
    if (m_sendTimeout)
        m_sendTimeout->setEnabled(false);
}

void ParseABCClass::setState(AbcSessionState state, const QString &line)
{
    // The line is written before the state changes, so the log shows the transition ahead of
    // whatever the new state sends.
    monitor(MonMessLvl4, line);
    m_state = state;
}

// Pumps events until no session runs. The state turns idle at the very end of SendSessionRecord(),
// and a released driver stops waiting at once.
void ParseABCClass::waitForIdle()
{
    while (m_state != AbcIdle && !isReleased())
        EventLoop::current().pump(25);
}

QString ParseABCClass::displayName() const
{
    // The formatted name wins over the plain one, and a single blank stands in when both are
    // missing, so the name field is never empty.
    QString name = value(QStringLiteral("GuestFormattedname"));
    if (!HasValue(Variant(name)))
        name = value(QStringLiteral("GuestName"));
    if (!HasValue(Variant(name)))
        name = QStringLiteral(" ");
    // Stars become points before the cut to 17 characters, and the first character is raised last:
    // "smith*j" gives "Smith.j".
    name.replace(u'*', u'.');
    name = name.left(17);
    if (!name.isEmpty())
        name[0] = name.at(0).toUpper();
    return name;
}

bool ParseABCClass::sendAction(const QString &action, qint32 &piResult)
{
    // This is the text of the whole action. All its sessions hand on the same text, so what is
    // kept after a failure is the action and not the single record that failed.
    const QString psXmlOut = m_xmlOut.Xml(false);
    const auto room = [this] { return value(QStringLiteral("RoomNum")).trimmed(); };
    // Selector 1 reports check-in and check-out with "h3", any other value with "h5".
    const QString inOut = m_checkinRecordSelector == 1 ? QStringLiteral("h3") : QStringLiteral("h5");
    if (action == QLatin1String("GuestIn") || action == QLatin1String("GuestdataChange")) {
        m_action = outAction(action);
        waitForIdle();
        const QString name = displayName();
        // A check-in takes two sessions, first the room and then the name. A change of guest data
        // sends the name alone.
        if (action == QLatin1String("GuestIn"))
            SendSessionRecord(psXmlOut, inOut + Tab + room() + Tab + u'1', piResult);
        SendSessionRecord(psXmlOut, QStringLiteral("h4") + Tab + room() + Tab + name, piResult);
    } else if (action == QLatin1String("GuestOut")) {
        m_action = outAction(action);
        waitForIdle();
        // With a share flag other than "N" nothing is sent, yet the action counts as handled. An
        // empty flag is treated like "N".
        const QString share = value(QStringLiteral("GuestShareflag"));
        if (!share.isEmpty() && share != QLatin1String("N"))
            return true;
        SendSessionRecord(psXmlOut, inOut + Tab + room() + Tab + u'0', piResult);
        // The second record depends on the selector, since "h5" has already gone out when it is
        // not 1: the pair is "h3" and "h5" with selector 1, otherwise "h5" and "h4".
        if (m_checkinRecordSelector == 1)
            SendSessionRecord(psXmlOut, QStringLiteral("h5") + Tab + room() + Tab + u'0', piResult);
        else
            SendSessionRecord(psXmlOut, QStringLiteral("h4") + Tab + room() + Tab + u'0', piResult);
    } else if (action == QLatin1String("RoomEquipment")) {
        m_action = outAction(action);
        // Each attribute that is present gets a session of its own, so one action may send up to
        // three records or none.
        const QString cos = value(QStringLiteral("ClassofService"));
        if (HasRealValue(Variant(cos))) {
            waitForIdle();
            const double v = flagNumber(cos, QStringLiteral("ClassofService"));
            // Any number but 0 sends "1" here, while the lamp and do-not-disturb below need
            // exactly 1: a value of 2 gives "1" for the class of service but "0" for the lamp.
            SendSessionRecord(psXmlOut, QStringLiteral("h5") + Tab + room() + Tab + (v != 0 ? u'1' : u'0'), piResult);
        }
        const QString lamp = value(QStringLiteral("MessageLightstatus"));
        if (HasRealValue(Variant(lamp))) {
            waitForIdle();
            const double v = flagNumber(lamp, QStringLiteral("MessageLightstatus"));
            SendSessionRecord(psXmlOut,
                              QStringLiteral("h12") + Tab + room() + Tab
                                  + (v == 1 ? QStringLiteral("1") + Tab + m_messageWaitingText : QStringLiteral("0")),
                              piResult);
        }
        const QString dnd = value(QStringLiteral("DoNotdisturb"));
        if (HasRealValue(Variant(dnd))) {
            waitForIdle();
            bool on = flagNumber(dnd, QStringLiteral("DoNotdisturb")) == 1;
            // Selector 1 turns the meaning round, so DoNotdisturb 1 goes out as "h8" with "0".
            if (m_dndRecordSelector == 1)
                on = !on;
            SendSessionRecord(psXmlOut, QStringLiteral("h8") + Tab + room() + Tab + (on ? u'1' : u'0'), piResult);
        }
    } else if (action == QLatin1String("WakeupSet")) {
        m_action = outAction(action);
        waitForIdle();
        // Only the first four characters of the time are sent: "063000" becomes "0630".
        SendSessionRecord(
            psXmlOut, QStringLiteral("h6") + Tab + room() + Tab + u'1' + Tab + value(QStringLiteral("Time")).left(4),
            piResult);
    } else if (action == QLatin1String("WakeupClear")) {
        m_action = outAction(action);
        waitForIdle();
        SendSessionRecord(psXmlOut, QStringLiteral("h6") + Tab + room() + Tab + u'0', piResult);
    } else {
        // Tells the caller that this driver has no record for the action.
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- session

void ParseABCClass::SendSessionRecord(const QString &psXmlOut, const QString &record, qint32 &piResult)
{
    // Once one record of an action has failed, its remaining records are skipped, because the
    // whole action will be repeated. With "N" nothing is repeated, so the rest is still tried.
    if (m_reInitOnLnkErr != QLatin1String("N") && HasParseRecFlag(piResult))
        return;
    m_loginAttempts = 0;
    m_resends = 0;
    m_unanswered = false;
    // The counters belong to one record. They are cleared here and not at each opening, so that
    // reopening the session cannot reset its limits.
    m_state = AbcStartAgain;
    while (m_state != AbcClosed && m_loginAttempts < MaxOpenings && !isReleased()) {
        bool ended = false;
        switch (m_state) {
        // Idle can only appear inside the loop when initOptions() or the end of another session
        // has reset the shared state, so this session gives up.
        case AbcIdle:
            setState(AbcClosed, QStringLiteral("Send - State: Idle -> Closed"));
            ended = true;
            break;
        case AbcStartAgain:
            monitor(MonMessLvl4, QStringLiteral("Send - State: StartAgain"));
            // The count rises before the test, so CR goes out on passes 1 to 5. The sixth pass
            // sends nothing and marks the action to be kept.
            ++m_loginAttempts;
            if (m_loginAttempts < MaxOpenings) {
                // The record will be sent again in the new opening, so an answer missing from the
                // last one no longer counts.
                m_unanswered = false;
                OnSend(Cr, piResult);
                startTimer();
                setState(AbcOpening, QStringLiteral("Send - State: Opening"));
            } else {
                piResult |= SendKeepParseRec;
                ended = true;
            }
            break;
        case AbcOpen: {
            monitor(MonMessLvl4, QStringLiteral("Send - State: Open"));
            stopTimer();
            const QString text = record + Cr;
            // The record goes out one character per OnSend() call: "h6", TAB, "101", TAB, "0" and
            // CR make nine calls. The timer rests meanwhile, so the time-out measures the wait for
            // the answer and not the sending.
            for (const QChar c : text)
                OnSend(QString(c), piResult);
            startTimer();
            setState(AbcWaiting, QStringLiteral("Send - State: Waiting"));
            break;
        }
        // Reached after an answer, a refusal or a time-out alike. From here "*" ends the session,
        // and silence opens it again.
        case AbcClosing:
            monitor(MonMessLvl4, QStringLiteral("Send - State: Closing"));
            stopTimer();
            OnSend(QStringLiteral("h0") + Cr, piResult);
            startTimer();
            setState(AbcLogout, QStringLiteral("Send - State: Logout 7"));
            break;
        // A second way in when CR got no answer: a lone "h", which the switch has to answer with
        // "I". It does not count as an opening, so each opening may try both ways.
        case AbcLoginAfterTimeout:
            monitor(MonMessLvl4, QStringLiteral("Send - State: Login aftertimeout 8"));
            OnSend(QStringLiteral("h"), piResult);
            startTimer();
            setState(AbcLoginWait, QStringLiteral("Send - State: Login wait 9"));
            break;
        // The waiting states send nothing. They are left by an event or a time-out during the pump
        // below.
        default:
            break;
        }
        if (ended || m_state == AbcClosed)
            break;
        // Here the switch's characters and the timer get their turn. Without it m_state would not
        // move and the loop would spin.
        EventLoop::current().pump(100);
    }
    // A record whose answer never came is not taken for delivered, also
    // when the switch confirmed the logout: it is kept for the next start.
    if (m_state == AbcClosed && m_unanswered)
        piResult |= SendKeepParseRec;
    // Runs while the state is not yet idle, so an action held in waitForIdle() does not start
    // before this one is kept and the link end reported.
    KeepRecordAndEndLink(psXmlOut, piResult);
    stopTimer();
    monitor(MonMessLvl4, QStringLiteral("Send finished - State: Idle"));
    m_state = AbcIdle;
}

void ParseABCClass::sessionEvent(QChar event)
{
    // A star ends the session only while it is logging out. Elsewhere in a running session it
    // means that the login is lost, so the session opens again and sends the record anew.
    if (event == u'*') {
        switch (m_state) {
        case AbcOpening:
            setState(AbcStartAgain, QStringLiteral("Recvd '*' - State: Opening -> StartAgain"));
            break;
        case AbcClosing:
            setState(AbcClosed, QStringLiteral("Recvd '*' - State: Closed"));
            break;
        case AbcLogout:
            setState(AbcClosed, QStringLiteral("Recvd '*' - State: -> Closed"));
            break;
        case AbcIdle:
            monitor(MonMessLvl4, QStringLiteral("Recvd '*' - State: Idle"));
            break;
        default:
            setState(AbcStartAgain, QStringLiteral("Recvd '*' - State: StartAgain"));
            break;
        }
        return;
    }
    // An "h" and a CR both count as the answer to the record. m_unanswered stays false, so the
    // record is taken for delivered. The timer is left to the closing step, which stops it.
    if (event == u'h' && m_state == AbcWaiting) {
        setState(AbcClosing, QStringLiteral("Recvd 'h' - State: Closing"));
    } else if (event == u'\r' && m_state == AbcOpening) {
        setState(AbcOpen, QStringLiteral("Recvd 'CR' - State: Opening -> Open"));
    } else if (event == u'\r' && m_state == AbcWaiting) {
        setState(AbcClosing, QStringLiteral("Recvd 'CR' - State: Waiting -> Closing"));
    } else if (event == u'e' && m_state == AbcOpening) {
        // An "e" to the opening CR is taken as open just like a CR.
        stopTimer();
        setState(AbcOpen, QStringLiteral("Recvd 'e' - State: Opening -> Open"));
    } else if (event == u'e' && m_state == AbcWaiting) {
        // With selector 1 the record can go out six times in all, once and then MaxResends
        // repeats. With any other selector the first "e" closes the session.
        stopTimer();
        // A switch that answers every repeat with "e" must not keep the
        // record going round: after a few repeats the session closes.
        if (m_checkinRecordSelector == 1 && ++m_resends <= MaxResends)
            setState(AbcOpen, QStringLiteral("Recvd 'e' - State: Waiting -> Open"));
        else
            setState(AbcClosing, QStringLiteral("Recvd 'e' - State: Waiting -> Closing"));
    } else if (event == u'I' && m_state == AbcLoginWait) {
        // The login by "h" leads straight to sending the record, without another CR.
        stopTimer();
        setState(AbcOpen, QStringLiteral("Recvd 'I' - State: LoginWait_9 -> Open"));
    }
}

void ParseABCClass::moSendTimeout_Timer()
{
    switch (m_state) {
    case AbcOpening:
        // The timer stays on here; the login step that follows starts it in any case.
        setState(AbcLoginAfterTimeout, QStringLiteral("Timeout - State: Opening -> LoginAfterTimeout_8"));
        break;
    case AbcWaiting:
        stopTimer();
        // Only this time-out marks the record as unanswered. The mark counts if the logout is then
        // confirmed, and a new opening clears it.
        m_unanswered = true;
        setState(AbcClosing, QStringLiteral("Timeout - State: Waiting -> Closing"));
        break;
    case AbcLogout:
        stopTimer();
        // An unconfirmed logout starts the whole session again, so the record goes out once more
        // even if it was answered before. The openings are still counted, which ends this in the
        // end.
        setState(AbcStartAgain, QStringLiteral("Timeout - State: Logout_7 -> StartAgain"));
        break;
    case AbcLoginWait:
        stopTimer();
        setState(AbcStartAgain, QStringLiteral("Timeout - State: LoginWait_9 -> StartAgain"));
        break;
    default:
        monitor(MonMessLvl4, QStringLiteral("Timeout - State: Unchanged"));
        break;
    }
}

// ----------------------------------------------------------- kept record

void ParseABCClass::KeepRecordAndEndLink(const QString &psXmlOut, qint32 piResult)
{
    if (m_reInitOnLnkErr == QLatin1String("N"))
        return;
    // There is nothing to do before the link has reached its start state or when piResult carries
    // no failure.
    if (linkState() < LinkStart || !HasParseRecFlag(piResult))
        return;
    // A record already kept is not overwritten, so the oldest undelivered action is the one
    // offered again.
    if (!HasLinkParseRec(m_objName) && IsKeptLinkRecKind(m_objName, psXmlOut))
        SaveLinkParseRec(m_objName, psXmlOut);
    // The link end is fed in as if it had been received, whether or not a record was saved above.
    CreateLinkXml(m_xmlIn, QStringLiteral("LinkEnd"));
    OnReceived(&m_xmlIn);
}

void ParseABCClass::ResendKeptParseRec(qint32 &piResult)
{
    QString kept;
    if (GetLinkParseRec(m_objName, kept) && !kept.isEmpty()) {
        // The flag must go first, since SendSessionRecord() skips each record while it is set.
        piResult = ClearParseRecFlag(piResult);
        Send(kept, piResult);
    }
}

void ParseABCClass::ReportLinkAlive()
{
    raiseLinkAliveDroppingKept();
}

void ParseABCClass::closeLinkStart(qint32 &piResult)
{
    if (m_reInitOnLnkErr == QLatin1String("N")) {
        ReportLinkAlive();
        return;
    }
    // With "Y" the link is reported alive only after the kept action went through, so the loop
    // goes on as long as it fails. A stop request or release leaves without that report. Without a
    // kept action the first pass normally ends it.
    for (;;) {
        ResendKeptParseRec(piResult);
        if (m_reInitOnLnkErr != QLatin1String("Y") || !HasParseRecFlag(piResult)) {
            ReportLinkAlive();
            return;
        }
        if ((MonStartStopReq() & StopOrRestart) != 0 || isReleased())
            return;
    }
}

// ----------------------------------------------------------- from the switch

void ParseABCClass::receiveRecord(const QString &record)
{
    // One star anywhere decides the record, and the rest of it is dropped.
    if (record.contains(u'*')) {
        sessionEvent(u'*');
        return;
    }
    if (record.contains(QLatin1String("[<--|]"))) {
        qint32 word = 0;
        // The outcome of this reply goes into a word of its own, so it does not touch the result
        // of a running session.
        OnSend(QStringLiteral("\x1A"), word);
        return;
    }
    // Needs a record of at least one character.
    const QChar first = record.at(0);
    if (first == Tab)
        receiveCharge(record);
    else if (first == u'h' || first == u'\r' || first == u'e' || first == u'I')
        sessionEvent(first);
    else if (record.mid(15, 10) == QLatin1String("USER ALARM"))
        receiveAlarm(record);
}

void ParseABCClass::receiveCharge(const QString &record)
{
    // mid() counts from 0 and the field functions below from 1: the colon at 19 is the 20th
    // character, between the hour at 18 and the minute at 21.
    if (record.mid(19, 1) != QLatin1String(":") || record.mid(25, 1) != QLatin1String("H")
        || record.mid(28, 1) != QLatin1String("M")) {
        monitor(MonMessLvl2,
                QStringLiteral("Warning: received charge record with wrong format, record will be ignored"));
        return;
    }
    ActionRecord action = inAction(QStringLiteral("PostSimple"));
    action.setMember(QStringLiteral("RoomNum"), GetField(record, 2, 5, true));
    action.setMember(QStringLiteral("Date"), ExtractYymmdd(record, 11, 13, 15, true, QString()));
    action.setMember(QStringLiteral("Time"), ExtractHhnnss(record, 18, 21, 0));
    action.setMember(QStringLiteral("Duration"), ExtractHhnnss(record, 24, 27, 30));
    action.setMember(QStringLiteral("PostRoute"), record.mid(32, 5));
    QString charge = GetFieldEx(record, 39, 5, true, true);
    // Mode 1 posts money with the point taken out, so "12.50" becomes "1250". Otherwise the field
    // is passed on unchanged as meter pulses.
    if (m_chargeMode == 1) {
        charge.remove(u'.');
        action.setMember(QStringLiteral("TotalAmount"), charge.trimmed());
        action.setMember(QStringLiteral("PostType"), QStringLiteral("C"));
    } else {
        action.setMember(QStringLiteral("MeterPulse"), charge);
        action.setMember(QStringLiteral("PostType"), QStringLiteral("T"));
    }
    action.setMember(QStringLiteral("DialedDigits"), GetField(record, 45, 20));
    raiseAction(action);
}

void ParseABCClass::receiveAlarm(const QString &record)
{
    const QChar kind = record.size() > 26 ? record.at(26) : QChar();
    // isDigit() also accepts digits of other scripts, which the second test keeps out. A record
    // too short for the field gives a null character and ends here too.
    if (!kind.isDigit() || kind.unicode() > u'9')
        return;
    const QString code = GetFieldEx(record, 28, 3, true, true);
    // The first word from the 43rd character on: "214 ABC" gives "214".
    const QString extension = GetListItem(record.mid(42).trimmed(), 0, QStringLiteral(" "));
    // Kind 0 reports the code as a room status. Kinds 1 to 9 are minibar postings in which the
    // digit itself is the article number.
    if (kind == u'0') {
        ActionRecord action = inAction(QStringLiteral("RoomEquipment"));
        action.setMember(QStringLiteral("RoomNum"), extension);
        action.setMember(QStringLiteral("RoomStatus"), code);
        raiseAction(action);
        return;
    }
    ActionRecord action = inAction(QStringLiteral("PostSimple"));
    action.setMember(QStringLiteral("PostType"), QStringLiteral("M"));
    action.setMember(QStringLiteral("RoomNum"), extension);
    action.setMember(QStringLiteral("Date"), ExtractYymmdd(record, 7, 4, 1, true, QString()));
    action.setMember(QStringLiteral("Time"), ExtractHhnnss(record, 10, 13, 0));
    action.setMember(QStringLiteral("MinibarArtNum"), QString(kind));
    action.setMember(QStringLiteral("MinibarArticle"), code);
    raiseAction(action);
}

} // namespace qor
