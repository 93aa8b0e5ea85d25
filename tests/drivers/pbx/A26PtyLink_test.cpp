// The A26 driver end to end: the real link controller with the layers the
// definitions create (A26 driver, BLK framing, serial transport) over a
// pseudo-terminal pair, against the switch's command terminal scripted in
// Python with pyserial. The link start ends and opens the session, the
// switch asks for the password and the date, and a check-in then goes as
// its category command with the password the switch expects.
#include "drivers/common/PtyLinkTest.h"

using namespace qor;
using namespace qortest;

namespace {

const char *const TerminalScript = R"PY(
EM, DC4 = 25, 20
def say(text):
    time.sleep(0.1)
    port.write(text.encode('latin-1') + b'\r\n>')
print('READY', flush=True)
line = b''
deadline = time.time() + 30
while time.time() < deadline:
    b = port.read(1)
    if not b:
        continue
    if b[0] == EM:
        print('REC EM', flush=True); line = b''
        say('MOT DE PASSE?')
    elif b[0] == DC4:
        password = line.decode('latin-1'); line = b''
        print('LOGIN ' + ('OK' if password == 'secret7' else 'BAD ' + password), flush=True)
        say('NIVEAU 1')
    elif b == b';':
        command = (line + b).decode('latin-1'); line = b''
        print('REC ' + command, flush=True)
        if command == 'FIN;':
            say('FIN SESSION')
        else:
            say('OK')
        if command.startswith('CAT '):
            time.sleep(0.5)
            print('DONE', flush=True); sys.exit(0)
    else:
        line += b
sys.exit(1)
)PY";

using A26PtyLinkTest = PtyLinkTest;

TEST_F(A26PtyLinkTest, TheLoginDialogueOpensTheSessionAndACheckInFollows)
{
    ASSERT_NO_FATAL_FAILURE(startLink(
        QStringLiteral("<QOR5><GENERAL/><QOR1 Required=\"Y\" RefNum=\"5\" ObjCaption=\"Switch\">"
                       "<PARSE FktLogo=\"A26\" XmlDecl=\"N\" XmlPackEmptyAttr=\"Y\" InLineSchema=\"N\" "
                       "Simulation=\"N\" ReInit_On_LnkErr=\"Y\"><A26 A26_PortSelection=\"1\" "
                       "A26_CommandTimeout=\"3000\" A26_Login_Password=\"secret7\"/></PARSE>"
                       "<PROT Layer2=\"LLC_BLK\" CheckSum=\"CKS_NONE\" RecBuffTimeOut=\"1000\" "
                       "ReInit_On_ExpEnq=\"N\"><LLC_BLK BLK_SendStartCharacter=\"0\" BLK_SendStopCharacter=\"2\" "
                       "BLK_ReceiveStartCharacter=\"0\" BLK_ReceiveStopCharacter=\"9\" BLK_ReceiveOnTimeout=\"Y\" "
                       "BLK_InitialDelay=\"0\" BLK_InterbyteDelay=\"0\"/></PROT>"
                       "<COMM Layer1=\"COM\" Port=\"1\" Param=\"9600,N,8,1\" CheckState=\"N\"/><MON/></QOR1>"
                       "<PMS1/></QOR5>"),
        TerminalScript));
    ASSERT_TRUE(deviceOutput(QStringLiteral("READY")).contains(QStringLiteral("READY")));

    form->Send(QStringLiteral("<GuestIn xmlns=\"x-schema:GuestInSchema_O\" RoomNum=\"101\"/>"), QOR5Form::PrioLink);
    const QString output = deviceOutput(QStringLiteral("DONE"));
    const QStringList steps = {"REC FIN;", "REC EM", "LOGIN OK", "REC DAT DJ=", "REC CAT NA=101,CS=12;", "DONE"};
    qsizetype at = 0;
    for (const QString &step : steps) {
        const qsizetype found = output.indexOf(step, at);
        EXPECT_GE(found, 0) << step.toStdString() << " in order in " << output.toStdString();
        if (found >= 0)
            at = found;
    }
    EXPECT_EQ(form->LinkState(), LinkAlive);
    endLink();
}

} // namespace
