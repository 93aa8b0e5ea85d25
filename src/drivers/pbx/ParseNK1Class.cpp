// The NK1 driver and its man-machine login.
#include "drivers/pbx/ParseNK1Class.h"

#include "actions/XmlLogicModule.h"
#include "core/EventLoop.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "drivers/common/DriverSecret.h"
#include "layers/FramingSupport.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonHooks.h"
#include "monitor/MonLineTags.h"
#include "embedded/Nk1DriverTable.h"

namespace qor {

namespace {

constexpr int LoginWatchMs = 30000;
constexpr int AnswerWatchMs = 30000;
constexpr int WaitStepMs = 100;
constexpr qint32 QueuePriority = 4;
// Password prompts one login may answer before the link is ended.
constexpr qint32 MaxPasswordPrompts = 3;
constexpr qint32 StopOrRestart = 2 | 4;
const QString PasswordToken = QStringLiteral("SendPassword");
const QString EmptyFrameToken = QStringLiteral("SendEmptyFrame");

const DriverTable &nk1Table()
{
    static const DriverTable table(QStringLiteral("NK1"), data::Nk1DriverTable, data::Nk1DriverTableSize);
    return table;
}

DriverProfile nk1Profile()
{
    DriverProfile profile;
    profile.className = QStringLiteral("ParseNK1Class");
    profile.version = QStringLiteral("1.1");
    profile.interfaceFamily = QStringLiteral("PB");
    profile.startRequestInXmlIn = true;
    profile.dataThrough = false;
    profile.keepUndelivered = false;
    return profile;
}

} // namespace

ParseNK1Class::ParseNK1Class(QObject *parent)
    : DeviceDriverClass(nk1Profile(), nk1Table(), parent)
    , m_login([this](const QString &token, const QString &, qint32 &) { SendOutByQueue(token); },
              [this](const QString &line) { monitor(MonMessLvl4, line); })
{
    m_login.setTable(loginTable());
    m_login.setStep(MmiStarted);
}

ParseNK1Class::~ParseNK1Class()
{
    StopFramingTimer(m_initTimer);
    StopFramingTimer(m_sendTimer);
}

void ParseNK1Class::initOptions()
{
    const QString lengthKey = m_fktLogo + QStringLiteral("_RoomNumLenght");
    const QString lengthText = option(QStringLiteral("_RoomNumLenght")).trimmed();
    bool numeric = false;
    const int length = lengthText.toInt(&numeric);
    if (!numeric || length < 1 || length > 32767)
        throw RaisedError(Config_InvValue, QString(),
                          QStringLiteral("Invalid value of %1:\"%2\"").arg(lengthKey, lengthText));
    m_roomNumLen = qint16(length);
    m_password = ReadDriverSecret(m_driverPath, m_fktLogo + QStringLiteral("_Password"), DriverSecretPlaceholder, host());
    m_missingPasswordShown = false;
    if (m_col) {
        const QString source = m_className + QStringLiteral("/Init/");
        if (!m_initTimer)
            m_initTimer
                = FramingTimer(*m_col, QStringLiteral("ParseInit"), this, source, [this] { moInitTimer_Timer(); });
        if (!m_sendTimer)
            m_sendTimer
                = FramingTimer(*m_col, QStringLiteral("ParseSend"), this, source, [this] { moSendTimer_Timer(); });
    }
    StopFramingTimer(m_initTimer);
    StopFramingTimer(m_sendTimer);
    m_login.setTimer(m_initTimer);
    m_login.setStep(MmiStarted);
    m_sendState = SendIdle;
    m_passwordPrompts = 0;
    m_linkStartSent = false;
}

bool ParseNK1Class::stopRequested() const
{
    return (MonStartStopReq() & StopOrRestart) != 0 || isReleased();
}

QString ParseNK1Class::room(const QString &text) const
{
    return AlignLeft(text, QStringLiteral(" "), m_roomNumLen, true);
}

void ParseNK1Class::closeLinkStart(qint32 &piResult)
{
    Q_UNUSED(piResult);
    // The link comes alive once the login is through, or when the switch
    // never asks for a password, when the login watch runs out.
    m_passwordPrompts = 0;
    m_linkStartSent = true;
    if (m_login.step() == MmiReadyState)
        raiseLinkAliveWhileStarting();
    else
        RestartFramingTimer(m_initTimer, LoginWatchMs);
}

bool ParseNK1Class::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("DataThrough")) {
        const QString token = attr(QStringLiteral("Cryptogram"));
        if (token == PasswordToken)
            SendPassword(piResult);
        else if (token == EmptyFrameToken)
            sendRecord(QString(), piResult);
    } else if (action == QLatin1String("GuestIn")) {
        const ActionRecord record = outAction(action);
        QString cos = record.member(QStringLiteral("ClassofService")).value_or(Variant()).toString();
        if (!HasValue(Variant(cos)))
            cos = QStringLiteral("3");
        const bool checkOut = StripStar(Variant(cos)).toString() == QLatin1String("0");
        SendCategory(!checkOut, attr(QStringLiteral("RoomNum")), piResult);
    } else if (action == QLatin1String("GuestOut")) {
        QString share = attr(QStringLiteral("GuestShareflag"));
        QString swap = attr(QStringLiteral("SwapFlag"));
        if (share.isEmpty())
            share = QStringLiteral("N");
        if (swap.isEmpty())
            swap = QStringLiteral("N");
        if (share == QLatin1String("N") || swap == QLatin1String("Y"))
            SendCategory(false, attr(QStringLiteral("RoomNum")), piResult);
    } else if (action == QLatin1String("RoomEquipment")) {
        const QString roomNum = attr(QStringLiteral("RoomNum"));
        const QString cos = attr(QStringLiteral("ClassofService"));
        if (HasRealValue(Variant(cos)))
            SendCategory(flagNumber(cos, QStringLiteral("ClassofService")) != 0, roomNum, piResult);
        const QString lamp = attr(QStringLiteral("MessageLightstatus"));
        if (HasRealValue(Variant(lamp))) {
            const bool on = flagNumber(lamp, QStringLiteral("MessageLightstatus")) == 1;
            SendIt((on ? QStringLiteral("AMSG ") : QStringLiteral("DMSG ")) + room(roomNum), piResult);
        }
    } else if (action == QLatin1String("WakeupSet")) {
        const QString time = attr(QStringLiteral("Time"));
        SendIt(QStringLiteral("AWU  ") + room(attr(QStringLiteral("RoomNum"))) + u' '
                   + AlignRight(time.left(2), QStringLiteral("0"), 2) + u' '
                   + AlignRight(time.mid(2, 2), QStringLiteral("0"), 2),
               piResult);
    } else if (action == QLatin1String("WakeupClear")) {
        SendIt(QStringLiteral("CWU  ") + room(attr(QStringLiteral("RoomNum"))), piResult);
    }
    return true;
}

void ParseNK1Class::SendCategory(bool checkIn, const QString &roomNum, qint32 &piResult)
{
    const QString category = option(QStringLiteral("_CheckInOut_Category"));
    SendIt((checkIn ? QStringLiteral("CBEX ") : QStringLiteral("SBEX ")) + room(roomNum) + QStringLiteral("  ")
               + category,
           piResult);
}

void ParseNK1Class::SendIt(const QString &record, qint32 &piResult)
{
    try {
        m_sendState = StartSending;
        // Commands wait for the login; the login watch bounds the wait.
        if (m_login.step() != MmiReadyState && !FramingTimerRunning(m_initTimer))
            RestartFramingTimer(m_initTimer, LoginWatchMs);
        while (!stopRequested() && m_login.step() != MmiReadyState)
            EventLoop::current().pump(WaitStepMs);
        while (!stopRequested() && m_sendState != SendClosed) {
            switch (m_sendState) {
            case SendIdle:
                monitor(MonMessLvl4, QStringLiteral("Send - State: Idle"));
                m_sendState = SendClosed;
                break;
            case StartSending:
                monitor(MonMessLvl4, QStringLiteral("Send - State: StartSending"));
                StopFramingTimer(m_sendTimer);
                sendRecord(record, piResult);
                RestartFramingTimer(m_sendTimer, AnswerWatchMs);
                monitor(MonMessLvl4, QStringLiteral("Send - State: WaitForReply"));
                m_sendState = WaitForReply;
                break;
            case WaitForReply:
                break;
            default:
                monitor(MonMessLvl4, QStringLiteral("Send - State: Else"));
                break;
            }
            if (m_sendState != SendClosed)
                EventLoop::current().pump(WaitStepMs);
        }
        StopFramingTimer(m_sendTimer);
        monitor(MonMessLvl4, QStringLiteral("Send finished - State: Idle"));
        m_sendState = SendIdle;
    } catch (const RaisedError &error) {
        StopFramingTimer(m_sendTimer);
        m_sendState = SendIdle;
        reportError(error, QStringLiteral("SendIt"));
    }
}

void ParseNK1Class::SendOutByQueue(const QString &token)
{
    if (queueRecord(token, QueuePriority, false))
        monitor(MonMessLvl4, QStringLiteral("Wrote record to queue: ") + token);
}

void ParseNK1Class::SendPassword(qint32 &piResult)
{
    if (m_password.isEmpty())
        return;
    // The password never shows on the monitor or in the log.
    sendRecord(m_password, piResult, DriverSecretMask);
}

void ParseNK1Class::Received(const QString &psBuffer)
{
    // Any output of the switch ends the wait for the command sent. Output
    // that comes while a command still waits for the login (the prompt
    // itself) leaves that command to be sent.
    if (m_sendState == WaitForReply) {
        m_passwordPrompts = 0;
        m_sendState = SendClosed;
    }
    // Every record, the empty one too, goes to the login.
    try {
        m_login.feed(psBuffer);
    } catch (const RaisedError &error) {
        reportError(error, QStringLiteral("Received"));
    }
}

void ParseNK1Class::receiveRecord(const QString &record)
{
    Q_UNUSED(record); // Received hands every record to the login
}

PromptTable ParseNK1Class::loginTable()
{
    // A login that completes before the controller started the link brings
    // it up with the link start.
    const auto ready = [this](qint32 &) {
        if (m_linkStartSent && linkState() != LinkAlive) {
            CreateLinkXml(m_xmlIn, QStringLiteral("LinkAlive"));
            OnReceived(&m_xmlIn);
        }
        return true;
    };
    const auto passwordMayGo = [this](qint32 &) {
        const QString key = m_fktLogo + QStringLiteral("_Password");
        if (m_password.isEmpty()) {
            // Without a password of the site's own nothing is typed at the
            // prompt: the placeholder of the definitions is no password.
            if (!m_missingPasswordShown) {
                m_missingPasswordShown = true;
                reportError(RaisedError(Config_InvValue, QString(),
                                        QStringLiteral("The switch asks for the password, but ") + key
                                            + QStringLiteral(" is not configured")),
                            QStringLiteral("Received"));
            }
            return false;
        }
        if (++m_passwordPrompts > MaxPasswordPrompts) {
            StopFramingTimer(m_initTimer);
            reportError(RaisedError(Parse_Global, QString(),
                                    QStringLiteral("The switch refused the login %1 times: check %2; the link is ended")
                                        .arg(MaxPasswordPrompts)
                                        .arg(key)),
                        QStringLiteral("Received"));
            m_passwordPrompts = 0;
            CreateLinkXml(m_xmlIn, QStringLiteral("LinkEnd"));
            OnReceived(&m_xmlIn);
            return false;
        }
        return true;
    };
    const auto endLink = [this](qint32 &) {
        CreateLinkXml(m_xmlIn, QStringLiteral("LinkEnd"));
        OnReceived(&m_xmlIn);
        return true;
    };
    return {
        // The first output after the password completes the login.
        {.step = MmiPasswordSent,
         .on = prompt::anyText(),
         .check = ready,
         .timeout = PromptRow::StopTimer,
         .next = MmiReadyState},
        // The password goes through the send queue, in turn with the
        // commands; the login watch starts again.
        {.on = prompt::contains(QStringLiteral("OSL PLEASE")),
         .check = passwordMayGo,
         .answers = {PasswordToken},
         .timeout = LoginWatchMs,
         .next = MmiPasswordSent},
        {.on = prompt::contains(QStringLiteral("CATEGORY")), .answers = {EmptyFrameToken}},
        {.on = prompt::contains(QStringLiteral("MMI ALREADY IN USE")), .check = endLink},
        // The login watch ran out (the switch never asked, or never
        // answered): commands go ahead all the same.
        {.on = prompt::timedOut(), .check = ready, .timeout = PromptRow::StopTimer, .next = MmiReadyState},
    };
}

void ParseNK1Class::moInitTimer_Timer()
{
    try {
        m_login.timedOut();
    } catch (const RaisedError &error) {
        reportError(error, QStringLiteral("moInitTimer_Timer"));
    }
}

void ParseNK1Class::moSendTimer_Timer()
{
    StopFramingTimer(m_sendTimer);
    monitor(MonMessLvl4, QStringLiteral("Send - Timeout - State: Closed"));
    m_sendState = SendClosed;
}

} // namespace qor
