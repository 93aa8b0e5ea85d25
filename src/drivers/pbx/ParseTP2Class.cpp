// The TP2 driver: the command dialogue of the PMS port and the lines of
// the charge port.
#include "drivers/pbx/ParseTP2Class.h"

#include "actions/XmlLogicModule.h"
#include "core/DateTimeFormat.h"
#include "core/EventLoop.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "drivers/common/DriverSecret.h"
#include "layers/FramingSupport.h"
#include "layers/KeptLinkRecords.h"
#include "layers/SendResult.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonHooks.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"
#include "embedded/Tp2DriverTable.h"

#include <limits>

namespace qor {

namespace {

const QString Cr = QStringLiteral("\r");
const QString LoginKey = QString(QChar(0x03));
// What the monitor shows for the password.
const QString PasswordShown = QString(10, u'*') + Cr;
// Login requests of one dialogue before the command counts as not delivered.
constexpr qint32 MaxLoginPasses = 3;
// Commands that may wait for a running dialogue.
constexpr std::size_t WaitingLimit = 100;
constexpr qint32 StopOrRestart = 2 | 4;
constexpr qint32 WakeupRequestType = 16;

const DriverTable &tp2Table()
{
    static const DriverTable table(QStringLiteral("TP2"), data::Tp2DriverTable, data::Tp2DriverTableSize);
    return table;
}

DriverProfile tp2Profile()
{
    DriverProfile profile;
    profile.className = QStringLiteral("ParseTP2Class");
    profile.version = QStringLiteral("1.2");
    profile.interfaceFamily = QStringLiteral("PB");
    profile.dataThrough = false;
    profile.guardedSend = true;
    profile.keepUndelivered = false;
    return profile;
}

const char *stateName(qint32 state)
{
    static const char *const names[] = {"Idle",
                                        "SendLoginRequest",
                                        "WaitForLoginRequestAnswer",
                                        "SendPassword",
                                        "WaitForPasswordAnswer",
                                        "SendRecord",
                                        "WaitForRecordAnswer",
                                        "SendLogout",
                                        "WaitForLogoutAnswer",
                                        "Closed"};
    return state >= 0 && state <= 9 ? names[state] : "???";
}

QString memberText(const ActionRecord &record, const QString &name)
{
    return record.member(name).value_or(Variant()).toString();
}

QString orNo(const QString &flag)
{
    return flag.isEmpty() ? QStringLiteral("N") : flag;
}

using State = ParseTP2Class::DialogueState;

// How the switch's records move a dialogue on: the state that follows a
// password request and a prompt in each state but Idle, which ignores both.
struct RecordMove
{
    State state;
    State onPasswordRequest;
    State onPrompt;
    bool promptNamesNoState;
};
constexpr RecordMove RecordMoves[] = {
    {ParseTP2Class::SendLoginRequest, ParseTP2Class::SendPassword, ParseTP2Class::SendPassword, false},
    {ParseTP2Class::WaitForLoginRequestAnswer, ParseTP2Class::SendPassword, ParseTP2Class::SendPassword, false},
    {ParseTP2Class::SendPassword, ParseTP2Class::SendPassword, ParseTP2Class::SendPassword, false},
    {ParseTP2Class::WaitForPasswordAnswer, ParseTP2Class::SendPassword, ParseTP2Class::SendRecord, false},
    {ParseTP2Class::SendRecord, ParseTP2Class::SendPassword, ParseTP2Class::SendLogout, false},
    {ParseTP2Class::WaitForRecordAnswer, ParseTP2Class::SendPassword, ParseTP2Class::SendLogout, false},
    // The prompt that ends the logout names no state.
    {ParseTP2Class::SendLogout, ParseTP2Class::Closed, ParseTP2Class::Closed, true},
    {ParseTP2Class::WaitForLogoutAnswer, ParseTP2Class::Closed, ParseTP2Class::Closed, true},
    {ParseTP2Class::Closed, ParseTP2Class::Closed, ParseTP2Class::Closed, false},
};

// Where the answer watch sends a dialogue.
constexpr std::pair<State, qint32> TimeoutMoves[] = {
    {ParseTP2Class::Idle, PromptRow::SameStep},
    {ParseTP2Class::SendLoginRequest, PromptRow::SameStep},
    {ParseTP2Class::WaitForLoginRequestAnswer, ParseTP2Class::SendLoginRequest},
    {ParseTP2Class::SendPassword, PromptRow::SameStep},
    {ParseTP2Class::WaitForPasswordAnswer, ParseTP2Class::SendLoginRequest},
    {ParseTP2Class::SendRecord, PromptRow::SameStep},
    {ParseTP2Class::WaitForRecordAnswer, ParseTP2Class::SendLoginRequest},
    {ParseTP2Class::SendLogout, PromptRow::SameStep},
    {ParseTP2Class::WaitForLogoutAnswer, ParseTP2Class::Closed},
    {ParseTP2Class::Closed, ParseTP2Class::Idle},
};

QString named(qint32 state)
{
    return QLatin1String(stateName(state));
}

// A password request: "P" and, at the 14th character, "PASSWORD".
const PromptMatch PasswordRequest = prompt::parts({{0, QStringLiteral("P")}, {13, QStringLiteral("PASSWORD")}});
const PromptMatch SwitchPrompt = prompt::startsWith(QStringLiteral(">"));

} // namespace

ParseTP2Class::ParseTP2Class(QObject *parent)
    : DeviceDriverClass(tp2Profile(), tp2Table(), parent)
    , m_dialogue([this](const QString &answer, const QString &monText,
                        qint32 &piResult) { sendRecord(answer, piResult, monText); },
                 [this](const QString &line) { monitor(MonMessLvl4, line); })
{}

ParseTP2Class::~ParseTP2Class()
{
    StopFramingTimer(m_sendTimeout);
}

qint32 ParseTP2Class::timeoutOption(const QString &key, qint32 fallback)
{
    const qint32 ms = numberOption(key, std::nullopt);
    if (ms > 0)
        return ms;
    // A wait without end would hold every later command of the link.
    monitor(MonMessLvl2, m_fktLogo + key + QStringLiteral(" ") + QString::number(ms)
                             + QStringLiteral(" leaves the switch dialogue without time-out: ")
                             + QString::number(fallback) + QStringLiteral(" ms are used"));
    return fallback;
}

void ParseTP2Class::initOptions()
{
    m_reInitOnLnkErr = ReadConf(m_parsePath, QStringLiteral("ReInit_On_LnkErr"));
    const qint32 port = numberOption(QStringLiteral("_PortSelection"), std::nullopt);
    if (port < std::numeric_limits<qint16>::min() || port > std::numeric_limits<qint16>::max())
        throw RaisedError(Config_InvValue, QString(),
                          m_fktLogo + QStringLiteral("_PortSelection is no 16-bit number: ") + QString::number(port));
    m_portSelection = qint16(port);
    m_password = ReadDriverSecret(m_driverPath, m_fktLogo + QStringLiteral("_Password"), DriverSecretPlaceholder, host());
    m_checkinCos = option(QStringLiteral("_Checkin_COS"));
    m_checkoutCos = option(QStringLiteral("_Checkout_COS"));
    m_minibarCode = option(QStringLiteral("_MinibarAccessCode"));
    m_minibarLength = qint16(qBound(-32768, numberOption(QStringLiteral("_MinibarDataLength"), std::nullopt), 32767));
    m_roomstatusCode = option(QStringLiteral("_RoomstatusAccessCode"));
    m_wakeupCode = option(QStringLiteral("_WakeupAccessCode"));
    m_commandTimeout = timeoutOption(QStringLiteral("_CommandTimeout"), 60000);
    m_aliveTimeout = timeoutOption(QStringLiteral("_AliveRequest_TimeOut"), 10000);
    m_passwordTimeout = timeoutOption(QStringLiteral("_PasswordAnswer_TimeOut"), 20000);
    if (m_col && !m_sendTimeout)
        m_sendTimeout = FramingTimer(*m_col, QStringLiteral("Parse"), this, m_className + QStringLiteral("/Init/"),
                                     [this] { m_dialogue.timedOut(); });
    StopFramingTimer(m_sendTimeout);
    m_dialogue.setTimer(m_sendTimeout);
    m_dialogue.setStep(Idle);
    m_waiting.clear();
    if (pmsPort() && m_password.isEmpty())
        monitor(MonErrMsg, QStringLiteral("Error: ") + m_fktLogo
                               + QStringLiteral("_Password is not configured - no command can be sent to the switch"));
}

bool ParseTP2Class::schemaCondition(const QString &name) const
{
    if (name == QLatin1String("pms"))
        return pmsPort();
    if (name == QLatin1String("charge"))
        return chargePort();
    return true;
}

bool ParseTP2Class::stopRequested() const
{
    return MonStartStopReq() != 0 || isReleased();
}

// ----------------------------------------------------------- to the switch

bool ParseTP2Class::sendAction(const QString &action, qint32 &piResult)
{
    const QString psXmlOut = m_xmlOut.Xml(false);
    if (action == QLatin1String("GuestIn") || action == QLatin1String("GuestdataChange")) {
        const ActionRecord record = outAction(action);
        QString name = memberText(record, QStringLiteral("GuestFormattedname"));
        if (!HasValue(Variant(name)))
            name = memberText(record, QStringLiteral("GuestName"));
        if (!HasValue(Variant(name)))
            name = QStringLiteral(" ");
        SendCommRecord(psXmlOut, memberText(record, QStringLiteral("RoomNum")),
                       memberText(record, QStringLiteral("ClassofService")), name, piResult);
    } else if (action == QLatin1String("GuestOut")) {
        const ActionRecord record = outAction(action);
        if (orNo(memberText(record, QStringLiteral("GuestShareflag"))) == QLatin1String("N")
            || orNo(memberText(record, QStringLiteral("SwapFlag"))) != QLatin1String("N"))
            SendCommRecord(psXmlOut, memberText(record, QStringLiteral("RoomNum")), QStringLiteral("0"),
                           QStringLiteral("*"), piResult);
    } else if (action == QLatin1String("WakeupSet")) {
        const ActionRecord record = outAction(action);
        const QString time = memberText(record, QStringLiteral("Time"));
        if (!HasText(Variant(time))) {
            monitor(MonMessLvl2, QStringLiteral("Error: invalid wakeup time - record will not be sent."));
            return true;
        }
        SendIt(psXmlOut,
               QStringLiteral("CHA ALMDATA:WFEA=Y,WUNU=") + memberText(record, QStringLiteral("RoomNum")).trimmed()
                   + QStringLiteral(",ENDI=E,WTIM=") + AlignLeft(time, QStringLiteral("0"), 4, true) + u';',
               piResult);
    } else if (action == QLatin1String("WakeupClear")) {
        const ActionRecord record = outAction(action);
        SendIt(psXmlOut,
               QStringLiteral("CHA ALMDATA:WFEA=Y,WUNU=") + memberText(record, QStringLiteral("RoomNum")).trimmed()
                   + QStringLiteral(",ENDI=D;"),
               piResult);
    }
    // PostAnswer and the rest: nothing goes to the switch.
    return true;
}

void ParseTP2Class::SendCommRecord(const QString &psXmlOut, const QString &roomNum, const QString &cos,
                                   const QString &name, qint32 &piResult)
{
    QString text = name;
    for (const QChar c : {QChar(u' '), QChar(u','), QChar(u';')})
        text.replace(c, u'*');
    const QString classOfService
        = StripStar(Variant(cos)).toString() == QLatin1String("0") ? m_checkoutCos : m_checkinCos;
    SendIt(psXmlOut,
           QStringLiteral("CHA STNASSN:OSTN=") + roomNum.trimmed() + QStringLiteral(",NATA=Y,NAME=") + text
               + QStringLiteral(",COS#=") + classOfService + QStringLiteral(",DGI?=N;"),
           piResult);
}

void ParseTP2Class::SendIt(const QString &psXmlOut, const QString &record, qint32 &piResult)
{
    if (chargePort())
        return;
    if (m_dialogue.step() != Idle) {
        // A dialogue is running further down the stack: waiting here would
        // keep it from going on. The command takes its turn after it.
        if (m_waiting.size() >= WaitingLimit) {
            reportError(
                RaisedError(Parse_Global, QString(),
                            QStringLiteral("Too many commands wait for the switch, command refused: ") + record),
                QStringLiteral("SendIt"));
            piResult |= SendOtherError;
            return;
        }
        m_waiting.push_back({psXmlOut, record});
        monitor(MonMessLvl4, QStringLiteral("Send - waits for the running dialogue: ") + record);
        return;
    }
    RunDialogue(psXmlOut, record, piResult);
    if (!m_waiting.empty()) {
        QPointer<ParseTP2Class> self(this);
        EventLoop::current().post([self] {
            if (self)
                self->SendNextWaiting();
        });
    }
}

void ParseTP2Class::SendNextWaiting()
{
    if (m_waiting.empty() || m_dialogue.step() != Idle || isReleased())
        return;
    const Waiting next = m_waiting.front();
    m_waiting.pop_front();
    qint32 word = 0;
    SendIt(next.xml, next.record, word);
}

PromptTable ParseTP2Class::dialogueTable(const QString &record)
{
    const auto sendState = [](State state) { return QStringLiteral("Send - State: ") + named(state); };
    const auto loginPass = [this](qint32 &piResult) {
        if (++m_loginPasses < MaxLoginPasses)
            return true;
        piResult |= SendKeepParseRec;
        m_dialogue.setStep(Closed);
        return false;
    };
    const auto passwordKnown = [this](qint32 &piResult) {
        if (!m_password.isEmpty())
            return true;
        // The placeholder of the definitions is no password: the login
        // cannot succeed and the command is kept.
        monitor(MonErrMsg, QStringLiteral("Error: ") + m_fktLogo
                               + QStringLiteral("_Password is not configured - login not possible"));
        piResult |= SendKeepParseRec;
        m_dialogue.setStep(Closed);
        return false;
    };
    // A state that sends, its answer watch and the state that waits for the answer.
    const auto sending = [&](State state, const std::function<bool(qint32 &)> &check, const QString &answer,
                             const QString &monText, qint32 timeout, State waiting) {
        return PromptRow{.step = state,
                         .on = prompt::turn(),
                         .line = sendState(state),
                         .check = check,
                         .answers = {answer},
                         .monText = monText,
                         .timeout = timeout,
                         .nextLine = sendState(waiting),
                         .next = waiting};
    };
    PromptTable table{
        {.step = Idle, .on = prompt::turn(), .line = sendState(Idle), .next = Closed},
        sending(SendLoginRequest, loginPass, LoginKey, QString(), m_aliveTimeout, WaitForLoginRequestAnswer),
        sending(SendPassword, passwordKnown, m_password + Cr, PasswordShown, m_passwordTimeout, WaitForPasswordAnswer),
        sending(SendRecord, {}, record + Cr, QString(), m_commandTimeout, WaitForRecordAnswer),
        sending(SendLogout, {}, LoginKey, QString(), m_aliveTimeout, WaitForLogoutAnswer),
    };
    for (const RecordMove &move : RecordMoves) {
        table.append({.step = move.state,
                      .on = PasswordRequest,
                      .line = QStringLiteral("Received password request - State: ") + named(move.state)
                              + QStringLiteral(" -> ") + named(move.onPasswordRequest),
                      .timeout = PromptRow::KeepInterval,
                      .next = move.onPasswordRequest});
        table.append({.step = move.state,
                      .on = SwitchPrompt,
                      .line = QStringLiteral("Received prompt - State: ")
                              + (move.promptNamesNoState ? QStringLiteral("???") : named(move.state))
                              + QStringLiteral(" -> ") + named(move.onPrompt),
                      .timeout = PromptRow::KeepInterval,
                      .next = move.onPrompt});
    }
    for (const auto &[state, next] : TimeoutMoves) {
        const bool stays = next == PromptRow::SameStep;
        table.append(
            {.step = state,
             .on = prompt::timedOut(),
             .line = stays ? QStringLiteral("Timeout - State: Unchanged")
                           : QStringLiteral("Timeout - State: ") + named(state) + QStringLiteral(" -> ") + named(next),
             .timeout = next == Idle ? PromptRow::StopTimer : PromptRow::LeaveTimer,
             .next = stays ? PromptRow::SameStep : next});
    }
    return table;
}

void ParseTP2Class::RunDialogue(const QString &psXmlOut, const QString &record, qint32 &piResult)
{
    try {
        m_dialogue.setTable(dialogueTable(record));
        m_dialogue.setStep(SendLoginRequest);
        m_loginPasses = 0;
        while (m_dialogue.step() != Closed) {
            m_dialogue.turn(piResult);
            if (stopRequested())
                m_dialogue.setStep(Closed);
            if (m_dialogue.step() != Closed)
                EventLoop::current().pump(100);
        }
        keepActionOfFailedLogin(m_reInitOnLnkErr, psXmlOut, piResult);
        StopFramingTimer(m_sendTimeout);
        monitor(MonMessLvl4, QStringLiteral("Send finished - State: Idle"));
        m_dialogue.setStep(Idle);
    } catch (const RaisedError &error) {
        StopFramingTimer(m_sendTimeout);
        m_dialogue.setStep(Idle);
        reportError(error, QStringLiteral("SendIt"));
    }
}

// --------------------------------------------------------- the kept record

void ParseTP2Class::closeLinkStart(qint32 &piResult)
{
    if (chargePort())
        raiseLinkAliveDroppingKept();
    else
        SendKeptRecordAtStart(piResult);
}

void ParseTP2Class::SendKeptRecordAtStart(qint32 &piResult)
{
    if (m_reInitOnLnkErr == QLatin1String("N")) {
        raiseLinkAliveDroppingKept();
        return;
    }
    for (;;) {
        piResult = ClearParseRecFlag(piResult);
        QString kept;
        if (pmsPort() && GetLinkParseRec(m_objName, kept) && !kept.isEmpty())
            Send(kept, piResult);
        if (m_reInitOnLnkErr != QLatin1String("Y") || !HasParseRecFlag(piResult)) {
            raiseLinkAliveDroppingKept();
            return;
        }
        if ((MonStartStopReq() & StopOrRestart) != 0 || isReleased())
            return;
        // A dialogue that fails at once (no password) must not spin.
        FramingSleep(m_aliveTimeout, 100);
    }
}

// ---------------------------------------------------------- from the switch

void ParseTP2Class::receiveRecord(const QString &record)
{
    if (pmsPort())
        m_dialogue.feed(record);
    if (chargePort())
        receiveChargeLine(record);
}

void ParseTP2Class::receiveChargeLine(const QString &line)
{
    if (!line.startsWith(u'*') || line.size() <= 9)
        return;
    const QString roomNum = GetField(line, 2, 8);
    const QString kind = line.mid(66, 7);
    if (kind == QLatin1String("ROOM_ST")) {
        const auto matches = [&line](const QString &code) { return !code.isEmpty() && line.mid(24).startsWith(code); };
        if (matches(m_roomstatusCode)) {
            ActionRecord action = inAction(QStringLiteral("RoomEquipment"));
            SetRecAttr(action, QStringLiteral("RoomNum"), roomNum);
            SetRecAttr(action, QStringLiteral("RoomStatus"), line.mid(24 + m_roomstatusCode.size(), 1));
            raiseAction(action);
        } else if (matches(m_wakeupCode)) {
            const qsizetype at = 24 + m_wakeupCode.size();
            const QString time = line.mid(at, 2) + line.mid(at + 2, 2) + QStringLiteral("00");
            ActionRecord action = inAction(QStringLiteral("WakeupSet"));
            SetRecAttr(action, QStringLiteral("RoomNum"), roomNum);
            SetRecAttr(action, QStringLiteral("RequestType"), QString::number(WakeupRequestType));
            SetRecAttr(action, QStringLiteral("Time"), time);
            SetRecAttr(action, QStringLiteral("Date"), NextDateOfTime(time));
            raiseAction(action);
        } else if (matches(m_minibarCode)) {
            const QString data = line.mid(24 + m_minibarCode.size(), m_minibarLength);
            ActionRecord action = inAction(QStringLiteral("PostSimple"));
            SetRecAttr(action, QStringLiteral("RoomNum"), roomNum);
            if (m_minibarLength == 2 || m_minibarLength == 3 || (m_minibarLength == 4 && data.startsWith(u'9'))) {
                const qsizetype from = m_minibarLength == 4 ? 1 : 0;
                SetRecAttr(action, QStringLiteral("PostType"), QStringLiteral("M"));
                SetRecAttr(action, QStringLiteral("MinibarArtNum"), data.mid(from, 1));
                SetRecAttr(action, QStringLiteral("MinibarArticle"), data.mid(from + 1));
            } else if (m_minibarLength >= 4 && m_minibarLength <= 10) {
                SetRecAttr(action, QStringLiteral("PostType"), QStringLiteral("C"));
                SetRecAttr(action, QStringLiteral("SalesOutlet"), data.left(1).trimmed());
                SetRecAttr(action, QStringLiteral("TotalAmount"), data.mid(1).trimmed());
            } else {
                return;
            }
            SetRecAttr(action, QStringLiteral("Date"), GetDateYymmdd());
            SetRecAttr(action, QStringLiteral("Time"), GetTimeHhnnss());
            raiseAction(action);
        }
        return;
    }
    if (line.mid(66, 6) == QLatin1String("WUP_OK") || kind == QLatin1String("WUP_ALM")) {
        ActionRecord action = inAction(QStringLiteral("WakeupResult"));
        SetRecAttr(action, QStringLiteral("RoomNum"), roomNum);
        SetRecAttr(action, QStringLiteral("RequestType"), QString::number(WakeupRequestType));
        SetRecAttr(action, QStringLiteral("AnswerStat"),
                   kind == QLatin1String("WUP_ALM") ? QStringLiteral("NR") : QStringLiteral("OK"));
        SetRecAttr(action, QStringLiteral("Date"), GetDateYymmdd());
        SetRecAttr(action, QStringLiteral("Time"), ExtractHhnnss(line, 47, 50, 0));
        raiseAction(action);
        return;
    }
    if (line.mid(1, 8).contains(u'/'))
        return;
    ActionRecord action = inAction(QStringLiteral("PostSimple"));
    SetRecAttr(action, QStringLiteral("RoomNum"), roomNum);
    SetRecAttr(action, QStringLiteral("PostType"), QStringLiteral("T"));
    SetRecAttr(action, QStringLiteral("PostRoute"), GetField(line, 11, 5));
    SetRecAttr(action, QStringLiteral("DialedDigits"), GetField(line, 25, 16));
    SetRecAttr(action, QStringLiteral("Date"), GetDateYymmdd());
    SetRecAttr(action, QStringLiteral("Time"), ExtractHhnnss(line, 47, 50, 0));
    SetRecAttr(action, QStringLiteral("Duration"), ExtractHhnnss(line, 53, 56, 59).replace(u' ', u'0'));
    SetRecAttr(action, QStringLiteral("MeterPulse"), GetFieldEx(line, 62, 4, true, true));
    raiseAction(action);
}

} // namespace qor
