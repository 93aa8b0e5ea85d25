// The A24 driver.
#include "drivers/pbx/ParseA24Class.h"

#include "actions/XmlLogicModule.h"
#include "core/EventLoop.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/TimerControl.h"
#include "core/ValueTests.h"
#include "drivers/common/DriverSecret.h"
#include "embedded/A24DriverTable.h"
#include "layers/DriverHost.h"
#include "layers/FramingSupport.h"
#include "layers/KeptLinkRecords.h"
#include "layers/SendResult.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonHooks.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"

namespace qor {

namespace {

// Entries into the login state before the session gives up.
constexpr qint32 MaxAttempts = 5;
// The longest wait for an answer: a command time-out of 0 waits this long.
constexpr int LongestWaitMs = 65535;
constexpr qint32 StartStopShutDown = 2;
constexpr qint32 StartStopRestart = 4;
// The item's declared default, which asks for the password to be entered.
const QString PasswordPlaceholder = QStringLiteral("[Jsuzo Lmitxepe]");
const QString LineEnd = QString(QChar(0x12));
const QString SessionAnswer = QString(QChar(0x19));

const DriverTable &a24Table()
{
    static const DriverTable table(QStringLiteral("A24"), data::A24DriverTable, data::A24DriverTableSize);
    return table;
}

DriverProfile a24Profile()
{
    DriverProfile profile;
    profile.className = QStringLiteral("ParseA24Class");
    profile.version = QStringLiteral("1.0");
    profile.interfaceFamily = QStringLiteral("PB");
    profile.dataThrough = false;
    profile.keepUndelivered = false;
    return profile;
}

QString text(const ActionRecord &action, const QString &name)
{
    return GetRecAttr(action, name).toString();
}

} // namespace

ParseA24Class::ParseA24Class(QObject *parent) : DeviceDriverClass(a24Profile(), a24Table(), parent) {}

ParseA24Class::~ParseA24Class()
{
    if (m_sendTimeout)
        m_sendTimeout->setEnabled(false);
}

int ParseA24Class::timeoutMs() const
{
    return m_commandTimeout > 0 ? m_commandTimeout : LongestWaitMs;
}

void ParseA24Class::initOptions()
{
    m_reInitOnLnkErr = ReadConf(m_parsePath, QStringLiteral("ReInit_On_LnkErr"));
    m_commandTimeout = qBound(0, numberOption(QStringLiteral("_CommandTimeout"), std::nullopt), 65535);
    // The password is kept enciphered in the file and shown nowhere; the
    // declared placeholder counts as not configured.
    m_password
        = ReadDriverSecret(m_driverPath, m_fktLogo + QStringLiteral("_Login_Password"), PasswordPlaceholder, host());
    if (m_password.isEmpty())
        monitor(MonErrMsg, QStringLiteral("Error: the login password (") + m_fktLogo
                               + QStringLiteral("_Login_Password) is not configured"));
    if (m_col) {
        m_sendTimeout = FramingTimer(*m_col, QStringLiteral("Parse"), this, m_className + QStringLiteral("/Init/"),
                                     [this] { moSendTimeout_Timer(); });
        m_sendTimeout->setInterval(timeoutMs());
        StopFramingTimer(m_sendTimeout);
    }
    m_loginNeeded = true;
    m_buffer.clear();
    m_state = Idle;
}

void ParseA24Class::Send(const QString &psXmlOut, qint32 &piResult)
{
    m_currentXml = psXmlOut;
    DeviceDriverClass::Send(psXmlOut, piResult);
}

QString ParseA24Class::guestRecord(const ActionRecord &action, const QString &room) const
{
    QString name = text(action, QStringLiteral("GuestFormattedname"));
    if (!HasValue(Variant(name)))
        name = text(action, QStringLiteral("GuestName"));
    if (!HasValue(Variant(name)))
        name = QStringLiteral(" ");
    return QStringLiteral("MAN NFR=") + room + QStringLiteral(",NOM=\"") + AlignLeft(name, QStringLiteral(" "), 17, true)
           + u',' + AlignLeft(langCode(text(action, QStringLiteral("GuestLanguage"))), QStringLiteral(" "), 1, true)
           + QStringLiteral(".\"") + LineEnd;
}

bool ParseA24Class::sendAction(const QString &action, qint32 &piResult)
{
    const auto classRecord = [](const QString &room, const char *value) {
        return QStringLiteral("T ") + room + QStringLiteral(",CS1=") + QLatin1String(value) + LineEnd;
    };
    if (action == QLatin1String("GuestIn") || action == QLatin1String("GuestdataChange")) {
        const ActionRecord guest = outAction(action, true);
        // The switch echoes the room without blanks: the trimmed room is
        // what the session waits for.
        const QString room = text(guest, QStringLiteral("RoomNum")).trimmed();
        const char *value = "8";
        if (action == QLatin1String("GuestdataChange")) {
            const QString service = StripStar(GetRecAttr(guest, QStringLiteral("ClassofService"))).toString().trimmed();
            bool numeric = service.isEmpty();
            const double number = numeric ? 0 : service.toDouble(&numeric);
            if (!numeric)
                throw RaisedError(Parse_Global, QString(),
                                  QStringLiteral("ClassofService is no number: \"") + service + u'"');
            value = number == 0 ? "16" : "8";
        }
        SendDataWithLogin(classRecord(room, value), guestRecord(guest, room), room, false, piResult);
    } else if (action == QLatin1String("GuestOut")) {
        const ActionRecord out = outAction(action, false);
        const QString share = DefaultIfEmpty(text(out, QStringLiteral("GuestShareflag")), QStringLiteral("N"));
        const QString swap = DefaultIfEmpty(text(out, QStringLiteral("SwapFlag")), QStringLiteral("N"));
        if (share == QLatin1String("N") || swap != QLatin1String("N")) {
            const QString room = text(out, QStringLiteral("RoomNum")).trimmed();
            SendDataWithLogin(classRecord(room, "16"), QStringLiteral("MAN NFR=-") + room + LineEnd, room, true,
                              piResult);
        }
    } else {
        return false;
    }
    return true;
}

bool ParseA24Class::awaited(const QString &awaitedText, bool keepAfter)
{
    const qsizetype at = m_buffer.indexOf(awaitedText);
    if (m_buffer.isEmpty() || at < 0)
        return false;
    if (keepAfter)
        m_buffer = m_buffer.mid(at + awaitedText.size());
    return true;
}

void ParseA24Class::sendWithTimer(const QString &record, qint32 &piResult, const QString &monText)
{
    StopFramingTimer(m_sendTimeout);
    sendRecord(record, piResult, monText);
    RestartFramingTimer(m_sendTimeout, timeoutMs());
}

void ParseA24Class::SendDataWithLogin(const QString &classRecord, const QString &secondRecord, const QString &room,
                                      bool checkOut, qint32 &piResult)
{
    if (m_reInitOnLnkErr != QLatin1String("N") && HasParseRecFlag(piResult))
        return;
    try {
        while (m_state != Idle && !isReleased())
            EventLoop::current().pump(20);
        m_state = m_loginNeeded ? StartWithLogin : StartWithoutLogin;
        m_loginNeeded = true;
        m_buffer.clear();
        qint32 attempts = 0;
        while (m_state != Closed && attempts < MaxAttempts && !isReleased()) {
            step(classRecord, secondRecord, room, checkOut, attempts, piResult);
            if (MonStartStopReq() != 0 && m_state != Closed) {
                // A stop request ends the session; the action still counts
                // as not taken, so a kept one is not dropped.
                piResult |= SendKeepParseRec;
                m_state = Closed;
            }
            if (m_state != Closed && attempts <= MaxAttempts - 1)
                EventLoop::current().pump(100);
        }
        KeepRecOnLinkErr(piResult);
    } catch (const RaisedError &error) {
        StopFramingTimer(m_sendTimeout);
        m_state = Idle;
        reportError(error, QStringLiteral("SendDataWithLogin"));
        return;
    }
    StopFramingTimer(m_sendTimeout);
    monitor(MonMessLvl4, QStringLiteral("Send finished - State: Idle"));
    m_state = Idle;
}

void ParseA24Class::step(const QString &classRecord, const QString &secondRecord, const QString &room, bool checkOut,
                         qint32 &attempts, qint32 &piResult)
{
    const auto show = [this](const char *line) { monitor(MonMessLvl4, QLatin1String(line)); };
    switch (m_state) {
    case Idle:
        show("Send - State: Idle");
        m_state = Closed;
        break;
    case StartWithLogin:
        show("Send - State: Start_With_Login");
        ++attempts;
        if (attempts >= MaxAttempts || m_password.isEmpty()) {
            if (m_password.isEmpty())
                monitor(MonErrMsg, QStringLiteral("Error: no login without the password (") + m_fktLogo
                                       + QStringLiteral("_Login_Password), the action is not sent"));
            piResult |= SendKeepParseRec;
            m_state = Closed;
            break;
        }
        sendWithTimer(QStringLiteral("FIN") + LineEnd, piResult);
        show("Send - State: Login_Wait_1");
        m_state = LoginWait1;
        break;
    case LoginWait1:
        if (!awaited(QStringLiteral("SESSION")))
            break;
        m_buffer.clear();
        sendWithTimer(SessionAnswer, piResult);
        show("Send - State: Login_Wait_2");
        m_state = LoginWait2;
        break;
    case LoginWait2:
        if (!awaited(QStringLiteral("MOT DE PASSE?"), true))
            break;
        RestartFramingTimer(m_sendTimeout, timeoutMs());
        show("Send - State: Login_Wait_3");
        m_state = LoginWait3;
        break;
    case LoginWait3:
        if (!awaited(QStringLiteral(">")))
            break;
        StopFramingTimer(m_sendTimeout);
        m_buffer.clear();
        FramingSleep(1000, 100);
        // The monitor shows the mask in the password's place.
        sendWithTimer(m_password, piResult, DriverSecretMask);
        sendWithTimer(LineEnd, piResult);
        show("Send - State: Login_Wait_4");
        m_state = LoginWait4;
        break;
    case LoginWait4:
        if (!awaited(QStringLiteral(">"), true))
            break;
        StopFramingTimer(m_sendTimeout);
        show("Send - State: Start_Sending_Data");
        m_state = StartSendingData;
        break;
    case StartSendingData:
        show("Send - State: Start_Sending_Data");
        m_buffer.clear();
        sendWithTimer(LineEnd, piResult);
        show("Send - State: Send_Wait_1");
        m_state = SendWait1;
        break;
    case StartWithoutLogin:
        show("Send - State: Start_WithoutLogin");
        ++attempts;
        m_state = StartSendingData;
        break;
    case SendWait1:
        if (!awaited(QStringLiteral(">")))
            break;
        m_buffer.clear();
        sendWithTimer(classRecord, piResult);
        show("Send - State: Send_Wait_2");
        m_state = SendWait2;
        break;
    case SendWait2:
        if (!awaited(room, true))
            break;
        RestartFramingTimer(m_sendTimeout, timeoutMs());
        show("Send - State: Send_Wait_3");
        m_state = SendWait3;
        break;
    case SendWait3:
        if (!awaited(QStringLiteral(">")))
            break;
        m_buffer.clear();
        sendWithTimer(secondRecord, piResult);
        if (checkOut) {
            show("Send - State: Closed");
            m_loginNeeded = false;
            m_state = Closed;
        } else {
            show("Send - State: Send_Wait_4");
            m_state = SendWait4;
        }
        break;
    case SendWait4:
        if (!awaited(QStringLiteral(">")))
            break;
        StopFramingTimer(m_sendTimeout);
        m_buffer.clear();
        show("Send - State: Closed");
        m_loginNeeded = false;
        m_state = Closed;
        break;
    case Closed:
        break;
    }
}

void ParseA24Class::moSendTimeout_Timer()
{
    if (m_state >= LoginWait1 && m_state <= LoginWait4) {
        monitor(MonMessLvl2, QStringLiteral("Timeout - State: Login_Wait_X -> Start_With_Login"));
        m_state = StartWithLogin;
    } else if (m_state >= SendWait1 && m_state <= SendWait4) {
        monitor(MonMessLvl2, QStringLiteral("Timeout - State: Send_Wait_X -> Start_With_Login"));
        m_state = StartWithLogin;
    } else if (m_state == Closed) {
        monitor(MonMessLvl2, QStringLiteral("Timeout - State: Closed -> Idle"));
        m_state = Idle;
        StopFramingTimer(m_sendTimeout);
    } else {
        monitor(MonMessLvl2, QStringLiteral("Timeout - State: Start_With_Login"));
        if (m_state != Idle)
            m_state = StartWithLogin;
        else
            StopFramingTimer(m_sendTimeout);
    }
}

void ParseA24Class::receiveRecord(const QString &record)
{
    if (m_sendTimeout && !m_sendTimeout->isEnabled())
        RestartFramingTimer(m_sendTimeout, timeoutMs());
    m_buffer += record;
}

void ParseA24Class::KeepRecOnLinkErr(qint32 piResult)
{
    if (m_reInitOnLnkErr == QLatin1String("N") || linkState() < LinkStart || !HasParseRecFlag(piResult))
        return;
    if (!HasLinkParseRec(m_objName))
        SaveLinkParseRec(m_objName, m_currentXml);
    CreateLinkXml(m_xmlIn, QStringLiteral("LinkEnd"));
    OnReceived(&m_xmlIn);
}

void ParseA24Class::closeLinkStart(qint32 &piResult)
{
    if (m_reInitOnLnkErr == QLatin1String("N")) {
        RaiseLinkAlive();
        return;
    }
    for (;;) {
        QString kept;
        if (GetLinkParseRec(m_objName, kept)) {
            piResult = ClearParseRecFlag(piResult);
            Send(kept, piResult);
        }
        if (m_reInitOnLnkErr != QLatin1String("Y") || !HasParseRecFlag(piResult)) {
            RaiseLinkAlive();
            return;
        }
        if ((MonStartStopReq() & (StartStopShutDown | StartStopRestart)) != 0 || isReleased())
            return;
        // A pass that failed at once (no password) must not spin.
        EventLoop::current().pump(1000);
    }
}

void ParseA24Class::RaiseLinkAlive()
{
    ClearLinkParseRec(m_objName);
    CreateLinkXml(m_xmlIn, QStringLiteral("LinkAlive"));
    OnReceived(&m_xmlIn);
}

} // namespace qor
