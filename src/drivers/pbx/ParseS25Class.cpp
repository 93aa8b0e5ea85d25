// The S25 driver.
#include "drivers/pbx/ParseS25Class.h"

#include "drivers/pbx/GuestRecordFields.h"
#include "actions/XmlLogicModule.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "embedded/S25DriverTable.h"
#include "layers/FramingSupport.h"

namespace qor {

namespace {

const DriverTable &s25Table()
{
    static const DriverTable table(QStringLiteral("S25"), data::S25DriverTable, data::S25DriverTableSize);
    return table;
}

DriverProfile s25Profile()
{
    DriverProfile profile;
    profile.className = QStringLiteral("ParseS25Class");
    profile.version = QStringLiteral("1.0");
    profile.interfaceFamily = QStringLiteral("PB");
    profile.dataThrough = false;
    profile.keepUndelivered = false;
    return profile;
}

// The switch's pause between the steps of its terminal.
void pause()
{
    FramingSleep(1000, 100);
}

} // namespace

ParseS25Class::ParseS25Class(QObject *parent)
    : TerminalSessionDriver(s25Profile(), s25Table(), {LoginWait1, LoginWait2, SendWait1, SendWait5, Closed}, parent)
{}

ParseS25Class::~ParseS25Class() = default;

void ParseS25Class::initOptions()
{
    initSession();
    m_cosUnbar = option(QStringLiteral("_COS_Unbar"));
    m_cosBar = option(QStringLiteral("_COS_Bar"));
}

bool ParseS25Class::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("GuestIn")) {
        const ActionRecord in = outAction(action, true);
        const QString service = StripStar(GetRecAttr(in, QStringLiteral("ClassofService"))).toString().trimmed();
        bool numeric = service.isEmpty();
        const double number = numeric ? 0 : service.toDouble(&numeric);
        if (!numeric)
            throw RaisedError(Parse_Global, QString(),
                              QStringLiteral("ClassofService is no number: \"") + service + u'"');
        SendDataWithLogin(RecText(in, QStringLiteral("RoomNum")), number == 0 ? m_cosBar : m_cosUnbar, piResult);
    } else if (action == QLatin1String("GuestOut")) {
        const ActionRecord out = outAction(action, false);
        const QString share = DefaultIfEmpty(RecText(out, QStringLiteral("GuestShareflag")), QStringLiteral("N"));
        const QString swap = DefaultIfEmpty(RecText(out, QStringLiteral("SwapFlag")), QStringLiteral("N"));
        if (share == QLatin1String("N") || swap != QLatin1String("N"))
            SendDataWithLogin(RecText(out, QStringLiteral("RoomNum")), m_cosBar, piResult);
    } else {
        return false;
    }
    return true;
}

void ParseS25Class::SendDataWithLogin(const QString &room, const QString &classOfService, qint32 &piResult)
{
    runSession(
        [&](qint32 &attempts, qint32 &result) {
            switch (sessionState()) {
            case StartWithLogin:
                show("Send - State: Start_With_Login");
                if (!countStart(attempts, result))
                    break;
                stopTimer();
                clearBuffer();
                sendWithTimer(QString(QChar(0x01)), result);
                show("Send - State: Login_Wait_1");
                setState(LoginWait1);
                break;
            case LoginWait1:
                if (!awaited(QStringLiteral(">")))
                    break;
                stopTimer();
                clearBuffer();
                pause();
                sendWithTimer(QString(QChar(0x0f)), result);
                show("Send - State: Login_Wait_2");
                setState(LoginWait2);
                break;
            case LoginWait2:
                if (!awaited(QStringLiteral(">")))
                    break;
                stopTimer();
                clearBuffer();
                pause();
                show("Send - State: Start_Sending_Data");
                setState(StartSendingData);
                break;
            case StartSendingData:
                show("Send - State: Start_Sending_Data");
                stopTimer();
                clearBuffer();
                sendRecord(QStringLiteral("HBA"), result);
                pause();
                startTimer();
                show("Send - State: Send_Wait_1");
                setState(SendWait1);
                break;
            case StartWithoutLogin:
                show("Send - State: Start_WithoutLogin");
                ++attempts;
                setState(StartSendingData);
                break;
            case SendWait1:
                stopTimer();
                clearBuffer();
                sendRecord(room, result);
                pause();
                startTimer();
                show("Send - State: Send_Wait_2");
                setState(SendWait2);
                break;
            case SendWait2:
                sendWithTimer(QStringLiteral(",BG=") + classOfService + u';', result);
                show("Send - State: Send_Wait_3");
                setState(SendWait3);
                break;
            case SendWait3:
            case SendWait4:
                // The switch's echo of the room, then its answer.
                if (!awaited(room, true))
                    break;
                stopTimer();
                startTimer();
                show(sessionState() == SendWait3 ? "Send - State: Send_Wait_4" : "Send - State: Send_Wait_5");
                setState(sessionState() + 1);
                break;
            case SendWait5:
                if (!awaited(QStringLiteral(">")))
                    break;
                stopTimer();
                clearBuffer();
                closed();
                break;
            default:
                show("Send - State: Else");
                break;
            }
        },
        piResult);
}

} // namespace qor
