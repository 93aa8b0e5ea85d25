// The TP2 driver end to end: the real link controller with the layers the
// definitions create (TP2 driver, TP2 framing, serial transport) over a
// pseudo-terminal pair, against the command interface of a switch scripted
// in Python with pyserial: a check-in goes as one dialogue of login
// request, password request, password, prompt, command, prompt and logout.
#include "drivers/common/PtyLinkTest.h"

using namespace qor;
using namespace qortest;

namespace {

const char *const SwitchScript = R"PY(
CR, ETXB = b'\r', b'\x03'
password = sys.argv[2].encode('latin-1')
print('READY', flush=True)
logged_in, line = False, b''
deadline = time.time() + 30
while time.time() < deadline:
    b = port.read(1)
    if not b:
        continue
    if b == ETXB and not line:
        if not logged_in:
            port.write(b'\r\nP            PASSWORD:>')
        else:
            port.write(b'\r\n>'); print('DONE', flush=True); sys.exit(0)
        continue
    line += b
    if not line.endswith(CR):
        continue
    text, line = line[:-1], b''
    if not logged_in:
        if text != password:
            print('BAD PASSWORD', flush=True); sys.exit(2)
        logged_in = True
        print('LOGGED IN', flush=True)
    else:
        print('REC ' + text.decode('latin-1'), flush=True)
    time.sleep(0.1)
    port.write(b'\r\n>')
sys.exit(1)
)PY";

using Tp2PtyLinkTest = PtyLinkTest;

TEST_F(Tp2PtyLinkTest, ACheckInGoesAsOneLoginDialogue)
{
    ASSERT_NO_FATAL_FAILURE(startLink(
        QStringLiteral("<QOR5><GENERAL/><QOR1 Required=\"Y\" RefNum=\"5\" ObjCaption=\"Switch\">"
                       "<PARSE FktLogo=\"TP2\" XmlDecl=\"N\" XmlPackEmptyAttr=\"Y\" InLineSchema=\"N\" "
                       "Simulation=\"N\" ReInit_On_LnkErr=\"Y\"><TP2 TP2_PortSelection=\"1\" TP2_Password=\"tp2pw\" "
                       "TP2_AliveRequest_TimeOut=\"3000\" TP2_PasswordAnswer_TimeOut=\"3000\" "
                       "TP2_CommandTimeout=\"3000\"/></PARSE>"
                       "<PROT Layer2=\"LLC_TP2\" CheckSum=\"CKS_NONE\" RecBuffTimeOut=\"2000\" ReInit_On_ExpEnq=\"N\"/>"
                       "<COMM Layer1=\"COM\" Port=\"1\" Param=\"9600,N,8,1\" CheckState=\"N\"/><MON/></QOR1>"
                       "<PMS1/></QOR5>"),
        SwitchScript, {QStringLiteral("tp2pw")}));
    ASSERT_TRUE(deviceOutput(QStringLiteral("READY")).contains(QStringLiteral("READY")));
    form->Send(QStringLiteral("<GuestIn xmlns=\"x-schema:GuestInSchema_O\" RoomNum=\"101\" GuestName=\"Smith\"/>"),
               QOR5Form::PrioLink);
    const QString out = deviceOutput(QStringLiteral("DONE"));
    EXPECT_TRUE(out.contains(QStringLiteral("LOGGED IN"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("REC CHA STNASSN:OSTN=101,NATA=Y,NAME=Smith,COS#=26,DGI?=N;")))
        << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("DONE"))) << out.toStdString();
    EXPECT_EQ(form->LinkState(), LinkAlive);
    endLink();
}

} // namespace
