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

// The states of the session beside those every session has.
enum SessionState : qint32 {
    LoginWait1 = 2,
    LoginWait2 = 3,
    StartSendingData = 6,
    SendWait1 = 8,
    SendWait2 = 9,
    SendWait3 = 10,
    SendWait4 = 11,
    SendWait5 = 12,
    Closed = 13,
};

// The table is a local static, so it is built on the first call, and the reference returned stays
// valid for the rest of the program.
const DriverTable &s25Table()
{
    static const DriverTable table(QStringLiteral("S25"), data::S25DriverTable, data::S25DriverTableSize);
    return table;
}

} // namespace

ParseS25Class::ParseS25Class(QObject *parent)
    : TerminalSessionDriver(QStringLiteral("ParseS25Class"), s25Table(),
                            {LoginWait1, LoginWait2, SendWait1, SendWait5, Closed}, parent)
{}

ParseS25Class::~ParseS25Class() = default;

// initSession() runs before the two strings are read. The options then replace the defaults of the
// members, "11" and "9", whatever they contain.
void ParseS25Class::initOptions()
{
    initSession();
    m_cosUnbar = option(QStringLiteral("_COS_Unbar"));
    m_cosBar = option(QStringLiteral("_COS_Bar"));
}

// False tells the caller that the action is not handled here. A check-out that sends nothing still
// counts as handled and returns true.
bool ParseS25Class::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("GuestIn")) {
        const ActionRecord in = outAction(action);
        const QString service = StripStar(GetRecAttr(in, QStringLiteral("ClassofService"))).toString().trimmed();
        // An empty class of service skips the conversion and counts as 0, so a check-in without
        // one bars the room. "0" bars too, "2" unbars, and "A" ends in the error below before a
        // session is started.
        bool numeric = service.isEmpty();
        const double number = numeric ? 0 : service.toDouble(&numeric);
        if (!numeric)
            throw RaisedError(Parse_Global, QString(),
                              QStringLiteral("ClassofService is no number: \"") + service + u'"');
        SendDataWithLogin(RecText(in, QStringLiteral("RoomNum")), number == 0 ? m_cosBar : m_cosUnbar, piResult);
    } else if (action == QLatin1String("GuestOut")) {
        const ActionRecord out = outAction(action);
        const QString share = DefaultIfEmpty(RecText(out, QStringLiteral("GuestShareflag")), QStringLiteral("N"));
        const QString swap = DefaultIfEmpty(RecText(out, QStringLiteral("SwapFlag")), QStringLiteral("N"));
        // While another guest stays in a shared room, the extension must remain open. Share "Y"
        // with swap "N" therefore sends nothing, whereas share "N", or share "Y" with swap "Y",
        // bars the room. Empty flags were turned into "N" above.
        if (share == QLatin1String("N") || swap != QLatin1String("N"))
            SendDataWithLogin(RecText(out, QStringLiteral("RoomNum")), m_cosBar, piResult);
    } else {
        return false;
    }
    return true;
}

// The go steps link the states, not their order in the table. A session with login runs through
// both login waits to StartSendingData; one without login joins there directly, and both then
// share the path from SendWait1 to SendWait5. For room "101" and class "11" the texts sent after
// the login are "HBA", "101" and ",BG=11;". SendWait3 and SendWait4 each wait for the room, one
// for each echo, so dropping either would put the dialogue one echo behind the switch.
void ParseS25Class::SendDataWithLogin(const QString &room, const QString &classOfService, qint32 &piResult)
{
    namespace dg = dialogue;
    // The switch's echo of the room, then its answer.
    const DialogueTable table{
        {StartWithLogin,
         {dg::show(QStringLiteral("Start_With_Login")), dg::countStart(), dg::stopTimer(), dg::clear(),
          dg::sendTimed(QString(QChar(0x01))), dg::go(LoginWait1, QStringLiteral("Login_Wait_1"))}},
        {LoginWait1,
         {dg::await(QStringLiteral(">")), dg::stopTimer(), dg::clear(), dg::pause(),
          dg::sendTimed(QString(QChar(0x0f))), dg::go(LoginWait2, QStringLiteral("Login_Wait_2"))}},
        {LoginWait2,
         {dg::await(QStringLiteral(">")), dg::stopTimer(), dg::clear(), dg::pause(),
          dg::go(StartSendingData, QStringLiteral("Start_Sending_Data"))}},
        {StartSendingData,
         {dg::show(QStringLiteral("Start_Sending_Data")), dg::stopTimer(), dg::clear(),
          dg::send(QStringLiteral("HBA")), dg::pause(), dg::startTimer(),
          dg::go(SendWait1, QStringLiteral("Send_Wait_1"))}},
        {StartWithoutLogin,
         {dg::show(QStringLiteral("Start_WithoutLogin")), dg::countAttempt(), dg::go(StartSendingData)}},
        {SendWait1,
         {dg::stopTimer(), dg::clear(), dg::send(room), dg::pause(), dg::startTimer(),
          dg::go(SendWait2, QStringLiteral("Send_Wait_2"))}},
        {SendWait2,
         {dg::sendTimed(QStringLiteral(",BG=") + classOfService + u';'),
          dg::go(SendWait3, QStringLiteral("Send_Wait_3"))}},
        {SendWait3,
         {dg::awaitKeep(room), dg::stopTimer(), dg::startTimer(), dg::go(SendWait4, QStringLiteral("Send_Wait_4"))}},
        {SendWait4,
         {dg::awaitKeep(room), dg::stopTimer(), dg::startTimer(), dg::go(SendWait5, QStringLiteral("Send_Wait_5"))}},
        {SendWait5, {dg::await(QStringLiteral(">")), dg::stopTimer(), dg::clear(), dg::close()}},
    };
    runDialogue(table, piResult);
}

} // namespace qor
