// The A24 driver end to end: the real link controller with the layers the
// definitions create (A24 driver, BGT framing, serial transport) over a
// pseudo-terminal pair, against the switch's terminal scripted in Python
// with pyserial. A check-in logs in (FIN, the session prompt, the password
// prompt) and then types its class-of-service and name commands after the
// prompts; the switch checks the password it gets.
#include "drivers/common/PtyLinkTest.h"

using namespace qor;
using namespace qortest;

namespace {

const char *const TerminalScript = R"PY(
DC2, EM = 0x12, 0x19
def say(text):
    time.sleep(0.1)
    port.write(text.encode('latin-1'))
print('READY', flush=True)
line = b''
deadline = time.time() + 30
while time.time() < deadline:
    b = port.read(1)
    if not b:
        continue
    if b[0] == EM:
        print('REC EM', flush=True); line = b''
        say('\r\nMOT DE PASSE? >')
    elif b[0] == DC2:
        text = line.decode('latin-1'); line = b''
        print('REC ' + text, flush=True)
        if text == 'FIN':
            say('FIN SESSION\r\n')
        elif text == '':
            say('\r\n>')
        elif text.startswith('T '):
            say(text + '\r\n>')
        else:
            say('\r\n>')
            if text.startswith('MAN '):
                time.sleep(0.5)
                print('DONE', flush=True); sys.exit(0)
    else:
        line += b
sys.exit(1)
)PY";

using A24PtyLinkTest = PtyLinkTest;

TEST_F(A24PtyLinkTest, ACheckInLogsInAndTypesItsCommandsAfterThePrompts)
{
    ASSERT_NO_FATAL_FAILURE(startLink(
        QStringLiteral("<QOR5><GENERAL/><QOR1 Required=\"Y\" RefNum=\"5\" ObjCaption=\"Switch\">"
                       "<PARSE FktLogo=\"A24\" XmlDecl=\"N\" XmlPackEmptyAttr=\"Y\" InLineSchema=\"N\" "
                       "Simulation=\"N\" ReInit_On_LnkErr=\"Y\"><A24 A24_PortSelection=\"0\" "
                       "A24_CommandTimeout=\"3000\" A24_Login_Password=\"secret7\"/></PARSE>"
                       "<PROT Layer2=\"LLC_BGT\" CheckSum=\"CKS_NONE\" RecBuffTimeOut=\"500\" ReInit_On_ExpEnq=\"N\">"
                       "<LLC_BGT/></PROT>"
                       "<COMM Layer1=\"COM\" Port=\"1\" Param=\"9600,N,8,1\" CheckState=\"N\"/><MON/></QOR1>"
                       "<PMS1/></QOR5>"),
        TerminalScript));
    ASSERT_TRUE(deviceOutput(QStringLiteral("READY")).contains(QStringLiteral("READY")));

    form->Send(QStringLiteral("<GuestIn xmlns=\"x-schema:GuestInSchema_O\" RoomNum=\"101\" GuestName=\"Lee\"/>"),
               QOR5Form::PrioLink);
    const QString output = deviceOutput(QStringLiteral("DONE"));
    const QStringList steps
        = {"REC FIN", "REC EM", "REC secret7", "REC T 101,CS1=8", "REC MAN NFR=101,NOM=\"Lee", "DONE"};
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
