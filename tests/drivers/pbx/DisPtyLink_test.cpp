// The DIS driver end to end: the real link controller with the layers the
// definitions create (DIS driver, ACOM framing, serial transport) over a
// pseudo-terminal pair, against a switch scripted in Python with pyserial.
// The switch's start record brings the link up and is answered, the
// enable requests are acknowledged, and a check-in goes as the class of
// service and, once the switch accepted it, the guest's name under the
// same record id.
#include "drivers/common/PtyLinkTest.h"

#include <string>

using namespace qor;
using namespace qortest;

namespace {

const char *const SwitchScript = R"PY(
def record(rid, message):
    return '%03d' % len(message) + '0100' + rid + message
print('READY', flush=True)
started = False
next_start = time.time()
deadline = time.time() + 30
while time.time() < deadline:
    if not started and time.time() >= next_start:
        port.write(frame(record('001', '000'))); next_start = time.time() + 2
    data = next_record()
    if data is None:
        continue
    text = data.decode('latin-1')
    rid, code = text[7:10], text[10:13]
    if code == '001':
        started = True
    elif code == '020':
        port.write(frame(record(rid, '026')))
    elif code == '064':
        port.write(frame(record(rid, '069')))
    elif code == '128':
        time.sleep(0.2)
        port.write(frame(record(rid, '12901101   A')))
    elif code == '112':
        time.sleep(0.3)
        print('DONE', flush=True); sys.exit(0)
sys.exit(1)
)PY";

using DisPtyLinkTest = PtyLinkTest;

TEST_F(DisPtyLinkTest, TheSwitchStartsTheLinkAndACheckInGoesInTwoSteps)
{
    ASSERT_NO_FATAL_FAILURE(startLinkInSteps(
        QStringLiteral("<QOR5><GENERAL/><QOR1 Required=\"Y\" RefNum=\"5\" ObjCaption=\"Switch\">"
                       "<PARSE FktLogo=\"DIS\" XmlDecl=\"N\" XmlPackEmptyAttr=\"Y\" InLineSchema=\"N\" "
                       "Simulation=\"N\"/>"
                       "<PROT Layer2=\"LLC_ACOM\" CheckSum=\"CKS_XOR\" RecBuffTimeOut=\"2000\" ReInit_On_ExpEnq=\"N\">"
                       "<LLC_ACOM LLC_IgnoreChecksum=\"Y\" LLC_ACKTimeOut=\"3000\" LLC_SendRetries=\"3\" "
                       "ACOM_StartupMode=\"0\" ACOM_XOFF_ACK=\"0\"/></PROT>"
                       "<COMM Layer1=\"COM\" Port=\"1\" Param=\"9600,N,8,1\" CheckState=\"N\"/><MON/></QOR1>"
                       "<PMS1/></QOR5>"),
        SwitchScript));
    form->Send(QStringLiteral("<GuestIn xmlns=\"x-schema:GuestInSchema_O\" RoomNum=\"101\" GuestName=\"Smith\" "
                              "ClassofService=\"1\"/>"),
               QOR5Form::PrioLink);
    const QString out = deviceOutput(QStringLiteral("DONE"));
    EXPECT_TRUE(out.contains(QStringLiteral("REC 0030001001001"))) << "START_OK " << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("12801101   A"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("11201101   20Smith               "))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("DONE"))) << out.toStdString();
    EXPECT_EQ(form->LinkState(), LinkAlive);
    endLink();
}

// DIS reads only a guest data change in the code page of its node: with
// ParseCharSet 850 the name of a check-in reaches the switch as the PMS
// sent it (the switch shows the name record's bytes in hexadecimal).
TEST_F(DisPtyLinkTest, ACheckInNameGoesAsThePmsSentItWhateverTheCodePage)
{
    std::string script = SwitchScript;
    const std::string done = "print('DONE', flush=True); sys.exit(0)";
    script.replace(script.find(done), done.size(), "print('HEX ' + data.hex(), flush=True); " + done);
    ASSERT_NO_FATAL_FAILURE(startLinkInSteps(
        QStringLiteral("<QOR5><GENERAL/><QOR1 Required=\"Y\" RefNum=\"5\" ObjCaption=\"Switch\">"
                       "<PARSE FktLogo=\"DIS\" XmlDecl=\"N\" XmlPackEmptyAttr=\"Y\" InLineSchema=\"N\" "
                       "Simulation=\"N\" ParseCharSet=\"850\" CharPlaceHolder_Def=\"|||\"/>"
                       "<PROT Layer2=\"LLC_ACOM\" CheckSum=\"CKS_XOR\" RecBuffTimeOut=\"2000\" ReInit_On_ExpEnq=\"N\">"
                       "<LLC_ACOM LLC_IgnoreChecksum=\"Y\" LLC_ACKTimeOut=\"3000\" LLC_SendRetries=\"3\" "
                       "ACOM_StartupMode=\"0\" ACOM_XOFF_ACK=\"0\"/></PROT>"
                       "<COMM Layer1=\"COM\" Port=\"1\" Param=\"9600,N,8,1\" CheckState=\"N\"/><MON/></QOR1>"
                       "<PMS1/></QOR5>"),
        script.c_str()));
    form->Send(QStringLiteral("<GuestIn xmlns=\"x-schema:GuestInSchema_O\" RoomNum=\"101\" GuestName=\"M&#xFC;ller\" "
                              "ClassofService=\"1\"/>"),
               QOR5Form::PrioLink);
    const QString out = deviceOutput(QStringLiteral("DONE"));
    // "Müller" as the program's text, byte 0xFC; code page 850 would give 0x81.
    EXPECT_TRUE(out.contains(QStringLiteral("4dfc6c6c6572"))) << out.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("4d816c6c6572"))) << out.toStdString();
    endLink();
}

} // namespace
