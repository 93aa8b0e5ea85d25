// The M18 driver end to end: the real link controller with the layers the
// definitions create (M18 driver, M18 framing, serial transport) over a
// pseudo-terminal pair, against a switch scripted in Python with pyserial.
// A check-in reaches the switch as its plain command record; the switch's
// framed call record is acknowledged with ACK and comes back as a posting.
#include "drivers/common/PtyLinkTest.h"

using namespace qor;
using namespace qortest;

namespace {

const char *const M18Switch = R"PY(
call = ('$0' + ' ' * 11 + '0001 0101 26.01.05 16:15 000000012 ' + '0049301234'.ljust(20) + ' 01:02:03').ljust(80)
print('READY', flush=True)
plain = ''
sent = False
def on_control(byte):
    global plain, sent
    if byte == ACK and sent:
        print('ACKED', flush=True); sys.exit(0)
    plain += chr(byte)
    if 'I101 ' in plain and not sent:
        print('CMD I101', flush=True)
        time.sleep(0.2)
        port.write(frame(call)); sent = True
deadline = time.time() + 30
while time.time() < deadline:
    next_record(on_control)
sys.exit(1)
)PY";

using M18PtyLinkTest = PtyLinkTest;

TEST_F(M18PtyLinkTest, ACheckInGoesPlainAndAFramedCallComesBackAsAPosting)
{
    ASSERT_NO_FATAL_FAILURE(
        startLink(QStringLiteral(
                      "<QOR5><GENERAL/><QOR1 Required=\"Y\" RefNum=\"5\" ObjCaption=\"Switch\">"
                      "<PARSE FktLogo=\"M18\" XmlDecl=\"N\" XmlPackEmptyAttr=\"Y\" InLineSchema=\"N\" Simulation=\"N\"/>"
                      "<PROT Layer2=\"LLC_M18\" CheckSum=\"CKS_XOR\" ReInit_On_ExpEnq=\"N\" RecBuffTimeOut=\"500\" "
                      "RecMaxLength=\"64000\" MaxStackCount=\"32\"><LLC_M18 M18_IgnoreChecksum=\"N\"/></PROT>"
                      "<COMM Layer1=\"COM\" Port=\"1\" Param=\"9600,N,8,1\" CheckState=\"N\"/><MON/></QOR1>"
                      "<PMS1/></QOR5>"),
                  M18Switch));
    ASSERT_TRUE(deviceOutput(QStringLiteral("READY")).contains(QStringLiteral("READY")));

    form->Send(QStringLiteral("<GuestIn xmlns=\"x-schema:GuestInSchema_O\" RoomNum=\"101\"/>"), QOR5Form::PrioLink);
    const QString output = deviceOutput(QStringLiteral("ACKED"));
    EXPECT_TRUE(output.contains(QStringLiteral("CMD I101"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("ACKED"))) << output.toStdString();
    EXPECT_EQ(
        toPms(QStringLiteral("PostSimple")).toStdString(),
        R"(<PostSimple Date="260105" DialedDigits="0049301234" Duration="010203" MeterPulse="12" PostType="T" RoomNum="101" Time="161500"/>)");
    endLink();
}

} // namespace
