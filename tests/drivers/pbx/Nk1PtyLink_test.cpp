// The NK1 driver end to end: the real link controller with the layers the
// definitions create (NK1 driver, BLK framing, serial transport) over a
// pseudo-terminal pair, against the man-machine port of a switch scripted
// in Python with pyserial. The switch prompts for the password; the link
// comes alive once it took the password, and a check-in then goes as its
// category command, answered by the switch's output.
#include "drivers/common/PtyLinkTest.h"

#include "core/CryptMethods.h"
#include "xml/XmlConfigModule.h"

using namespace qor;
using namespace qortest;

namespace {

const char *const MmiScript = R"PY(
CR = b'\r'
expected = sys.argv[2].encode('latin-1') + CR
print('READY', flush=True)
line, prompts, logged_in = b'', 0, False
next_prompt = time.time() + 1.5
deadline = time.time() + 30
while time.time() < deadline:
    if not logged_in and prompts < 3 and time.time() >= next_prompt:
        port.write(b'\r\nOSL PLEASE? '); prompts += 1; next_prompt = time.time() + 4
    b = port.read(1)
    if not b:
        continue
    line += b
    if not line.endswith(CR):
        continue
    if not logged_in:
        if line != expected:
            print('BAD PASSWORD', line, flush=True); sys.exit(2)
        logged_in = True
        print('LOGGED IN', flush=True)
        port.write(b'\r\nMMI READY\r\n< ')
    else:
        print('REC ' + line[:-1].decode('latin-1'), flush=True)
        port.write(b'\r\nEXECUTED\r\n< ')
        time.sleep(0.5)
        print('DONE', flush=True); sys.exit(0)
    line = b''
sys.exit(1)
)PY";

using Nk1PtyLinkTest = PtyLinkTest;

TEST_F(Nk1PtyLinkTest, TheLoginAnswersThePromptAndACheckInFollows)
{
    ASSERT_NO_FATAL_FAILURE(startLinkInSteps(
        QStringLiteral("<QOR5><GENERAL/><QOR1 Required=\"Y\" RefNum=\"5\" ObjCaption=\"Switch\">"
                       "<PARSE FktLogo=\"NK1\" XmlDecl=\"N\" XmlPackEmptyAttr=\"Y\" InLineSchema=\"N\" "
                       "Simulation=\"N\"><NK1 NK1_PortSelection=\"0\" NK1_RoomNumLenght=\"4\" "
                       "NK1_Password=\"pw4711\" NK1_CheckInOut_Category=\"1\"/></PARSE>"
                       "<PROT Layer2=\"LLC_BLK\" CheckSum=\"CKS_NONE\" RecBuffTimeOut=\"300\" ReInit_On_ExpEnq=\"N\">"
                       "<LLC_BLK BLK_SendStartCharacter=\"0\" BLK_SendStopCharacter=\"0\" "
                       "BLK_ReceiveStartCharacter=\"0\" BLK_ReceiveStopCharacter=\"*63,32\" "
                       "BLK_ReceiveOnTimeout=\"Y\" BLK_AllowEmptyRecords=\"Y\" "
                       "BLK_InitialDelay=\"0\" BLK_InterbyteDelay=\"0\"/></PROT>"
                       "<COMM Layer1=\"COM\" Port=\"1\" Param=\"9600,N,8,1\" CheckState=\"N\"/><MON/></QOR1>"
                       "<PMS1/></QOR5>"),
        MmiScript, {QStringLiteral("pw4711")}));
    ASSERT_TRUE(deviceOutput(QStringLiteral("LOGGED IN")).contains(QStringLiteral("LOGGED IN")))
        << output.toStdString();
    const QString stored = ReadConf(QStringLiteral("./QOR5/QOR1/PARSE/NK1"), QStringLiteral("NK1_Password"));
    EXPECT_TRUE(IsCrypted(Variant(stored)));

    form->Send(QStringLiteral("<GuestIn xmlns=\"x-schema:GuestInSchema_O\" RoomNum=\"101\"/>"), QOR5Form::PrioLink);
    const QString out = deviceOutput(QStringLiteral("DONE"));
    EXPECT_TRUE(out.contains(QStringLiteral("REC CBEX 101   1"))) << out.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("BAD PASSWORD"))) << out.toStdString();
    EXPECT_EQ(form->LinkState(), LinkAlive);
    endLink();
}

} // namespace
