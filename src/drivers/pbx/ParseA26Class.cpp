// The A26 driver.
#include "drivers/pbx/ParseA26Class.h"

#include "actions/XmlLogicModule.h"
#include "core/AmountFormat.h"
#include "core/DateTimeFormat.h"
#include "core/EventLoop.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/TimerControl.h"
#include "core/ValueTests.h"
#include "drivers/common/DriverSecret.h"
#include "embedded/A26DriverTable.h"
#include "layers/DriverHost.h"
#include "layers/FramingSupport.h"
#include "layers/KeptLinkRecords.h"
#include "layers/SendResult.h"
#include "monitor/MonHooks.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"

namespace qor {

namespace {

// Password answers to one session opening.
constexpr qint32 MaxLoginAnswers = 3;
constexpr qint32 StartStopShutDown = 2;
constexpr qint32 StartStopRestart = 4;
const QString CmdStop = QStringLiteral("SendStopRequest");
const QString CmdStart = QStringLiteral("SendStartRequest");
const QString CmdLogin = QStringLiteral("SendStartOK");
const QString CmdDateTime = QStringLiteral("SendDateTime");

const DriverTable &a26Table()
{
    static const DriverTable table(QStringLiteral("A26"), data::A26DriverTable, data::A26DriverTableSize);
    return table;
}

DriverProfile a26Profile()
{
    DriverProfile profile;
    profile.className = QStringLiteral("ParseA26Class");
    profile.version = QStringLiteral("1.0");
    profile.interfaceFamily = QStringLiteral("PB");
    // DataThrough carries a command name, not a record.
    profile.dataThrough = false;
    profile.keepUndelivered = false;
    return profile;
}

bool isZero(const Variant &value)
{
    return StripStar(value).toString().trimmed() == QLatin1String("0");
}

} // namespace

ParseA26Class::ParseA26Class(QObject *parent)
    : DeviceDriverClass(a26Profile(), a26Table(), parent)
    , m_cycle(*this, [this](const QString &line) { monitor(MonMessLvl4, line); })
    , m_prompts([this](const QString &command, const QString &, qint32 &) { SendOutByQueue(command, 2); },
                [this](const QString &line) { monitor(MonMessLvl4, line); })
{
    m_prompts.setTable(promptTable());
}

ParseA26Class::~ParseA26Class()
{
    if (m_sendTimeout)
        m_sendTimeout->setEnabled(false);
}

void ParseA26Class::initOptions()
{
    m_reInitOnLnkErr = ReadConf(m_parsePath, QStringLiteral("ReInit_On_LnkErr"));
    m_portSelection = numberOption(QStringLiteral("_PortSelection"), std::nullopt);
    m_commandTimeout = qBound(0, numberOption(QStringLiteral("_CommandTimeout"), std::nullopt), 65535);
    // The password is kept enciphered in the file and shown nowhere.
    m_password = ReadDriverSecret(m_driverPath, m_fktLogo + QStringLiteral("_Login_Password"), QString(), host());
    if (pmsPort() && m_password.isEmpty())
        monitor(MonErrMsg, QStringLiteral("Error: the login password (") + m_fktLogo
                               + QStringLiteral("_Login_Password) is not configured"));
    if (m_col) {
        m_sendTimeout = FramingTimer(*m_col, QStringLiteral("Parse"), this, m_className + QStringLiteral("/Init/"),
                                     [this] { m_cycle.timerTick(); });
        m_cycle.setTimer(m_sendTimeout, m_commandTimeout);
    }
    m_sessionEndRequested = false;
    m_loginAnswers = 0;
    m_cycle.reset();
}

bool ParseA26Class::schemaCondition(const QString &name) const
{
    if (name == QLatin1String("pms"))
        return pmsPort();
    if (name == QLatin1String("charge"))
        return chargePort();
    return false;
}

bool ParseA26Class::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("DataThrough")) {
        SendCommRecord(attr(QStringLiteral("Cryptogram")), piResult);
        return true;
    }
    if (action != QLatin1String("GuestIn") && action != QLatin1String("GuestOut")
        && action != QLatin1String("RoomEquipment"))
        return false;
    const ActionRecord out = outAction(action);
    const QString room = GetRecAttr(out, QStringLiteral("RoomNum")).toString().trimmed();
    const QString category = QStringLiteral("CAT NA=") + room + QStringLiteral(",CS=");
    if (action == QLatin1String("GuestIn")) {
        SendIt(category + QStringLiteral("12;"), piResult);
    } else if (action == QLatin1String("GuestOut")) {
        const QString share = DefaultIfEmpty(GetRecAttr(out, QStringLiteral("GuestShareflag")).toString(), "N");
        const QString swap = DefaultIfEmpty(GetRecAttr(out, QStringLiteral("SwapFlag")).toString(), "N");
        if (share == QLatin1String("N") || swap != QLatin1String("N"))
            SendIt(category + QStringLiteral("16;"), piResult);
    } else {
        const Variant service = GetRecAttr(out, QStringLiteral("ClassofService"));
        if (HasRealValue(service)) {
            const QString cos = StripStar(service).toString().trimmed();
            const QString code = cos == QLatin1String("0")   ? QStringLiteral("16")
                                 : cos == QLatin1String("1") ? QStringLiteral("22")
                                 : cos == QLatin1String("2") ? QStringLiteral("21")
                                                             : QStringLiteral("12");
            SendIt(category + code + u';', piResult);
        }
        const Variant dnd = GetRecAttr(out, QStringLiteral("DoNotdisturb"));
        if (HasRealValue(dnd)) {
            if (isZero(dnd))
                SendIt(QStringLiteral("RNPD NA=") + room + u';', piResult);
            else
                SendIt(category + QStringLiteral("12;"), piResult);
        }
        const Variant lamp = GetRecAttr(out, QStringLiteral("MessageLightstatus"));
        if (HasRealValue(lamp))
            SendIt(QStringLiteral("LPS NA=") + room + QStringLiteral(",ALU=")
                       + (StripStar(lamp).toString().trimmed() == QLatin1String("1") ? u'+' : u'-') + u';',
                   piResult);
    }
    return true;
}

void ParseA26Class::SendIt(const QString &record, qint32 &piResult, const QString &monText)
{
    if (m_reInitOnLnkErr != QLatin1String("N") && HasParseRecFlag(piResult))
        return;
    if (chargePort())
        return;
    try {
        m_cycle.run([&](qint32 &result) { sendRecord(record, result, monText); }, piResult);
    } catch (const RaisedError &error) {
        reportError(error, QStringLiteral("SendIt"));
    }
}

void ParseA26Class::SendCommRecord(const QString &command, qint32 &piResult)
{
    if (command == CmdStop) {
        m_sessionEndRequested = true;
        SendIt(QStringLiteral("FIN;"), piResult);
    } else if (command == CmdStart) {
        m_loginAnswers = 0;
        SendIt(QString(QChar(25)), piResult);
    } else if (command == CmdLogin) {
        if (m_password.isEmpty())
            return;
        // The monitor shows the mask, never the password.
        SendIt(m_password + QChar(20), piResult, DriverSecretMask + QChar(20));
    } else if (command == CmdDateTime) {
        const QString date = GetDateYymmdd();
        const QString time = GetTimeHhnnss();
        SendIt(QStringLiteral("DAT DJ=") + date.mid(0, 2) + QStringLiteral(", DM=") + date.mid(2, 2)
                   + QStringLiteral(", DA=") + date.mid(4, 2) + QStringLiteral(", HH=") + time.mid(0, 2)
                   + QStringLiteral(", HM=") + time.mid(2, 2) + QStringLiteral(", HS=00;"),
               piResult);
    }
}

void ParseA26Class::SendOutByQueue(const QString &command, qint32 priority)
{
    if (queueRecord(command, priority, false))
        monitor(MonMessLvl4, QStringLiteral("Wrote record to queue: ") + command);
}

void ParseA26Class::RestartSession(qint32 &piResult)
{
    SendCommRecord(CmdStop, piResult);
    SendCommRecord(CmdStart, piResult);
}

void ParseA26Class::closeLinkStart(qint32 &piResult)
{
    for (;;) {
        piResult = ClearParseRecFlag(piResult);
        if (pmsPort())
            RestartSession(piResult);
        if (m_reInitOnLnkErr != QLatin1String("Y") || !HasParseRecFlag(piResult)) {
            raiseLinkAliveDroppingKept();
            return;
        }
        const qint32 request = MonStartStopReq();
        const DriverHost *h = host();
        if ((request & (StartStopShutDown | StartStopRestart)) != 0 || !h || h->ProtReInitOnExpEnq() == 2
            || isReleased())
            return;
    }
}

void ParseA26Class::linkEnded()
{
    if (!pmsPort())
        return;
    qint32 result = 0;
    SendCommRecord(CmdStop, result);
}

PromptTable ParseA26Class::promptTable()
{
    // The driver does not follow the switch's session: each prompt is
    // answered whenever it comes, through the send queue.
    const auto dateAsked = [this](qint32 &) {
        m_loginAnswers = 0;
        return true;
    };
    const auto passwordMayGo = [this](qint32 &) {
        if (m_password.isEmpty()) {
            monitor(MonErrMsg, QStringLiteral("Error: the login password (") + m_fktLogo
                                   + QStringLiteral("_Login_Password) is not configured"));
            return false;
        }
        if (++m_loginAnswers > MaxLoginAnswers) {
            monitor(MonErrMsg, QStringLiteral("Error: the switch refused the login password ")
                                   + QString::number(MaxLoginAnswers) + QStringLiteral(" times"));
            return false;
        }
        return true;
    };
    // A session end the driver asked for needs no new session.
    const auto endedBySwitch = [this](qint32 &) {
        const bool own = m_sessionEndRequested;
        m_sessionEndRequested = false;
        return !own;
    };
    return {
        {.on = prompt::contains(QStringLiteral("NIVEAU")), .check = dateAsked, .answers = {CmdDateTime}},
        {.on = prompt::contains(QStringLiteral("MOT DE PASSE?")), .check = passwordMayGo, .answers = {CmdLogin}},
        {.on = prompt::contains(QStringLiteral("FIN SESSION")), .check = endedBySwitch, .answers = {CmdStop, CmdStart}},
    };
}

void ParseA26Class::receiveRecord(const QString &record)
{
    if (chargePort()) {
        receiveCharge(record);
        return;
    }
    m_prompts.feed(record);
    // Any text of the switch answers the command in progress.
    m_cycle.answered();
}

void ParseA26Class::receiveCharge(const QString &record)
{
    if (record.mid(1, 1) != QLatin1String("1"))
        return;
    ActionRecord action = inAction(QStringLiteral("PostSimple"));
    action.setMember(QStringLiteral("RoomNum"), record.mid(4, 5).trimmed());
    action.setMember(QStringLiteral("DialedDigits"), record.mid(32, 23).trimmed());
    action.setMember(QStringLiteral("Duration"), SecToTime(StrToLong(GetField(record, 56, 5, true), 0), false));
    action.setMember(QStringLiteral("MeterPulse"), GetFieldEx(record, 61, 4, true, true));
    action.setMember(QStringLiteral("Time"), ExtractHhnnss(record, 80, 82, 84));
    action.setMember(QStringLiteral("Date"), GetDateYymmdd());
    action.setMember(QStringLiteral("PostType"), QStringLiteral("T"));
    raiseAction(action);
}

} // namespace qor
