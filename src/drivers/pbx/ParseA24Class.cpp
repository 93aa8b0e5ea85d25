// The A24 driver.
#include "drivers/pbx/ParseA24Class.h"

#include "drivers/pbx/GuestRecordFields.h"
#include "actions/XmlLogicModule.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "drivers/common/DriverSecret.h"
#include "embedded/A24DriverTable.h"
#include "layers/FramingSupport.h"
#include "layers/SendResult.h"
#include "monitor/MonLineTags.h"

namespace qor {

namespace {

// The item's declared default, which asks for the password to be entered.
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

} // namespace

ParseA24Class::ParseA24Class(QObject *parent)
    : TerminalSessionDriver(a24Profile(), a24Table(), {LoginWait1, LoginWait4, SendWait1, SendWait4, Closed}, parent)
{}

ParseA24Class::~ParseA24Class() = default;

void ParseA24Class::initOptions()
{
    initSession();
    // The password is kept enciphered in the file and shown nowhere; the
    // declared placeholder counts as not configured.
    m_password
        = ReadDriverSecret(m_driverPath, m_fktLogo + QStringLiteral("_Login_Password"), DriverSecretPlaceholder, host());
    if (m_password.isEmpty())
        monitor(MonErrMsg, QStringLiteral("Error: the login password (") + m_fktLogo
                               + QStringLiteral("_Login_Password) is not configured"));
}

QString ParseA24Class::guestRecord(const ActionRecord &action, const QString &room) const
{
    const QString name = GuestNameOrElse(action, QStringLiteral(" "));
    return QStringLiteral("MAN NFR=") + room + QStringLiteral(",NOM=\"")
           + AlignLeft(name, QStringLiteral(" "), 17, true) + u','
           + AlignLeft(langCode(RecText(action, QStringLiteral("GuestLanguage"))), QStringLiteral(" "), 1, true)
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
        const QString room = RecText(guest, QStringLiteral("RoomNum")).trimmed();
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
        const QString share = DefaultIfEmpty(RecText(out, QStringLiteral("GuestShareflag")), QStringLiteral("N"));
        const QString swap = DefaultIfEmpty(RecText(out, QStringLiteral("SwapFlag")), QStringLiteral("N"));
        if (share == QLatin1String("N") || swap != QLatin1String("N")) {
            const QString room = RecText(out, QStringLiteral("RoomNum")).trimmed();
            SendDataWithLogin(classRecord(room, "16"), QStringLiteral("MAN NFR=-") + room + LineEnd, room, true,
                              piResult);
        }
    } else {
        return false;
    }
    return true;
}

void ParseA24Class::SendDataWithLogin(const QString &classRecord, const QString &secondRecord, const QString &room,
                                      bool checkOut, qint32 &piResult)
{
    runSession(
        [&](qint32 &attempts, qint32 &result) {
            switch (sessionState()) {
            case StartWithLogin:
                show("Send - State: Start_With_Login");
                if (!countStart(attempts, result))
                    break;
                if (m_password.isEmpty()) {
                    monitor(MonErrMsg, QStringLiteral("Error: no login without the password (") + m_fktLogo
                                           + QStringLiteral("_Login_Password), the action is not sent"));
                    result |= SendKeepParseRec;
                    setState(Closed);
                    break;
                }
                sendWithTimer(QStringLiteral("FIN") + LineEnd, result);
                show("Send - State: Login_Wait_1");
                setState(LoginWait1);
                break;
            case LoginWait1:
                if (!awaited(QStringLiteral("SESSION")))
                    break;
                clearBuffer();
                sendWithTimer(SessionAnswer, result);
                show("Send - State: Login_Wait_2");
                setState(LoginWait2);
                break;
            case LoginWait2:
                if (!awaited(QStringLiteral("MOT DE PASSE?"), true))
                    break;
                startTimer();
                show("Send - State: Login_Wait_3");
                setState(LoginWait3);
                break;
            case LoginWait3:
                if (!awaited(QStringLiteral(">")))
                    break;
                stopTimer();
                clearBuffer();
                FramingSleep(1000, 100);
                // The monitor shows the mask in the password's place.
                sendWithTimer(m_password, result, DriverSecretMask);
                sendWithTimer(LineEnd, result);
                show("Send - State: Login_Wait_4");
                setState(LoginWait4);
                break;
            case LoginWait4:
                if (!awaited(QStringLiteral(">"), true))
                    break;
                stopTimer();
                show("Send - State: Start_Sending_Data");
                setState(StartSendingData);
                break;
            case StartSendingData:
                show("Send - State: Start_Sending_Data");
                clearBuffer();
                sendWithTimer(LineEnd, result);
                show("Send - State: Send_Wait_1");
                setState(SendWait1);
                break;
            case StartWithoutLogin:
                show("Send - State: Start_WithoutLogin");
                ++attempts;
                setState(StartSendingData);
                break;
            case SendWait1:
                if (!awaited(QStringLiteral(">")))
                    break;
                clearBuffer();
                sendWithTimer(classRecord, result);
                show("Send - State: Send_Wait_2");
                setState(SendWait2);
                break;
            case SendWait2:
                if (!awaited(room, true))
                    break;
                startTimer();
                show("Send - State: Send_Wait_3");
                setState(SendWait3);
                break;
            case SendWait3:
                if (!awaited(QStringLiteral(">")))
                    break;
                clearBuffer();
                sendWithTimer(secondRecord, result);
                if (checkOut) {
                    closed();
                } else {
                    show("Send - State: Send_Wait_4");
                    setState(SendWait4);
                }
                break;
            case SendWait4:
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
