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

// The states of the session beside those every session has.
enum SessionState : qint32 {
    LoginWait1 = 2,
    LoginWait2 = 3,
    LoginWait3 = 4,
    LoginWait4 = 5,
    StartSendingData = 6,
    SendWait1 = 8,
    SendWait2 = 9,
    SendWait3 = 10,
    SendWait4 = 11,
    Closed = 12,
};

// The item's declared default, which asks for the password to be entered.
const QString LineEnd = QString(QChar(0x12));
const QString SessionAnswer = QString(QChar(0x19));

const DriverTable &a24Table()
{
    static const DriverTable table(QStringLiteral("A24"), data::A24DriverTable, data::A24DriverTableSize);
    return table;
}

} // namespace

ParseA24Class::ParseA24Class(QObject *parent)
    : TerminalSessionDriver(QStringLiteral("ParseA24Class"), a24Table(),
                            {LoginWait1, LoginWait4, SendWait1, SendWait4, Closed}, parent)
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
        const ActionRecord guest = outAction(action);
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
        const ActionRecord out = outAction(action);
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
    namespace dg = dialogue;
    const auto passwordKnown = [this](qint32 &result) {
        if (!m_password.isEmpty())
            return true;
        monitor(MonErrMsg, QStringLiteral("Error: no login without the password (") + m_fktLogo
                               + QStringLiteral("_Login_Password), the action is not sent"));
        result |= SendKeepParseRec;
        setState(Closed);
        return false;
    };
    const QList<DialogueOp> afterSecond = checkOut ? QList<DialogueOp>{dg::close()}
                                                   : QList<DialogueOp>{dg::go(SendWait4, QStringLiteral("Send_Wait_4"))};
    const DialogueTable table{
        {StartWithLogin,
         {dg::show(QStringLiteral("Start_With_Login")), dg::countStart(), dg::check(passwordKnown),
          dg::sendTimed(QStringLiteral("FIN") + LineEnd), dg::go(LoginWait1, QStringLiteral("Login_Wait_1"))}},
        {LoginWait1,
         {dg::await(QStringLiteral("SESSION")), dg::clear(), dg::sendTimed(SessionAnswer),
          dg::go(LoginWait2, QStringLiteral("Login_Wait_2"))}},
        {LoginWait2,
         {dg::awaitKeep(QStringLiteral("MOT DE PASSE?")), dg::startTimer(), dg::go(LoginWait3, QStringLiteral("Login_Wait_3"))}},
        // The monitor shows the mask in the password's place.
        {LoginWait3,
         {dg::await(QStringLiteral(">")), dg::stopTimer(), dg::clear(), dg::pause(), dg::sendTimed(m_password, DriverSecretMask),
          dg::sendTimed(LineEnd), dg::go(LoginWait4, QStringLiteral("Login_Wait_4"))}},
        {LoginWait4,
         {dg::awaitKeep(QStringLiteral(">")), dg::stopTimer(), dg::go(StartSendingData, QStringLiteral("Start_Sending_Data"))}},
        {StartSendingData,
         {dg::show(QStringLiteral("Start_Sending_Data")), dg::clear(), dg::sendTimed(LineEnd),
          dg::go(SendWait1, QStringLiteral("Send_Wait_1"))}},
        {StartWithoutLogin, {dg::show(QStringLiteral("Start_WithoutLogin")), dg::countAttempt(), dg::go(StartSendingData)}},
        {SendWait1,
         {dg::await(QStringLiteral(">")), dg::clear(), dg::sendTimed(classRecord), dg::go(SendWait2, QStringLiteral("Send_Wait_2"))}},
        {SendWait2, {dg::awaitKeep(room), dg::startTimer(), dg::go(SendWait3, QStringLiteral("Send_Wait_3"))}},
        {SendWait3, QList<DialogueOp>{dg::await(QStringLiteral(">")), dg::clear(), dg::sendTimed(secondRecord)} + afterSecond},
        {SendWait4, {dg::await(QStringLiteral(">")), dg::stopTimer(), dg::clear(), dg::close()}},
    };
    runDialogue(table, piResult);
}

} // namespace qor
